// The trail modifier (type 9): ribbons behind moving points of the owner.
//
// For each element the trail samples a point of the owner (an attachment
// matrix moved by an offset) into a ring of eight slots; its Apply, run when
// the owner is drawn, queues the trail, and the world render's trail pass of
// each view (MDF_Trail_DrawQueued, after objects and effects) samples and draws
// every queued trail through one shared geometry: 8 pairs of points and 14
// triangles, or 32 pairs and 56 triangles when smoothed. The shared geometry,
// the queue of at most 32 trails and the frame counter are made on the first
// Create or Load (no device call: the geometry keeps no device buffer).
// A trail's own material (by key) is a use its object takes when it is
// prepared or copied, like its visual's, and gives back with the trail.
// Drawing runs on the main thread.
#pragma once

#include <cstdint>

#include "engine/modifiers/MDFstruct.h"
#include "sdk/MATHs/MATHvector.h"

struct GraphicObject;
struct Geometry;

constexpr uint32_t MDF_C_TrailType = 9;
constexpr uint32_t MDF_C_TrailSlots = 8;
constexpr uint32_t MDF_C_TrailQueue = 32;

constexpr uint32_t MDF_C_Trail_Smooth = 0x01;
constexpr uint32_t MDF_C_Trail_World = 0x02;
constexpr uint32_t MDF_C_Trail_RefQueued = 0x08;
constexpr uint32_t MDF_C_Trail_Centred = 0x10;
constexpr uint32_t MDF_C_Trail_SwapUV = 0x20;

struct MDF_tdst_TrailElement {
    uint32_t ul_Index; // attachment index; the key a built-in sets the width by
    float f_Width;
};

struct MDF_tdst_TrailSlot {
    MATH_tdst_Vector A, B;
};

struct MDF_tdst_TrailData {
    uint32_t ul_Flags;
    uint32_t ul_NbElements;
    uint32_t ul_Head; // slot of the next sample; after a draw, of the oldest
    uint32_t ul_Mode; // 0-6: how the side of a sample is chosen
    uint32_t ul_MaterialKey;
    GraphicObject *pst_Material;
    MDF_tdst_TrailElement *dst_Element;
    OBJ_tdst_GameObject *pst_Owner;
    MDF_tdst_TrailSlot *dst_Ring; // 8 slots an element
    float f_Period;
    float f_Elapsed;
    uint32_t ul_Identifier;
    uint32_t ul_LastDrawn;
    MATH_tdst_Vector st_Offset;
};

void MDF_Trail_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source);
void MDF_Trail_Destroy(MDF_tdst_Modifier *modifier);
void MDF_Trail_Apply(MDF_tdst_Modifier *modifier, void *subject);
uint32_t MDF_Trail_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor);
void MDF_Trail_MarkUsedTextures(MDF_tdst_Modifier *modifier, uint8_t *usedTextures);
// The trail pass of a view: every queued trail sampled and drawn once.
void MDF_Trail_DrawQueued();
// One trail; the pass's frame counter tells whether it was drawn last frame.
void MDF_Trail_Draw(MDF_tdst_TrailData *data);
// Position and side of a sample of the owner's attachment index.
void MDF_Trail_GetPoint(OBJ_tdst_GameObject *owner, uint32_t index, uint32_t mode, const MATH_tdst_Vector *reference,
                        const MATH_tdst_Vector *offset, MATH_tdst_Vector *position, MATH_tdst_Vector *side);
// The shared geometry every trail draws through (made when first needed).
Geometry *MDF_Trail_SharedGeometry();
// Frees the shared geometry; the next trail makes it again.
void MDF_Trail_FreeShared();
