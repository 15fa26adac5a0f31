// The blades modifier (type 23): a field of thin camera-facing quads (grass,
// fur, hair) grown from the owner's geometry.
//
// After the owner's geometry is drawn, Unapply lays the blades out by one of
// six kinds (grid, seeded scatter, disc, stored list, skinned entries,
// staggered grid), varies them by gradient noise, builds their vertices into
// the field's own geometry and records the field with the display's current
// matrix in the type's frame table (128 fields). The world render calls
// MDF_Blades_DrawFrame at the end of each view: it draws the recorded fields
// with their material (none: nothing drawn) and advances the wind clock that
// animates the noise, which restarts from 0 after a frame without fields.
// Arrays are made on the first build and rebuilt only when the kind, the
// counts or the ground-quad bits change. A field of more vertices than the
// kit's colour array holds is refused with a logged line. Copies own every array.
// Main thread.
#pragma once

#include <cstdint>

#include "engine/modifiers/MDFstruct.h"
#include "sdk/MATHs/MATHmatrix.h"

struct Geometry;
struct GraphicObject;

constexpr uint32_t MDF_C_TypeBlades = 23;
constexpr uint32_t MDF_C_Blades_FrameTable = 128;
// A field's vertex colours go through the kit's colour array (15000 vertices,
// within the 16-bit vertex indices).
constexpr uint64_t MDF_C_Blades_MaxVertices = 15000;

// Blade flags (bits 0 to 11 are the scripts').
constexpr uint32_t MDF_C_Blades_Ground = 0x0001;
constexpr uint32_t MDF_C_Blades_GroundByView = 0x0004;
constexpr uint32_t MDF_C_Blades_OneGround = 0x0008;
constexpr uint32_t MDF_C_Blades_WindWidth = 0x0020;
constexpr uint32_t MDF_C_Blades_WindLength = 0x0040;
constexpr uint32_t MDF_C_Blades_WindBase = 0x0080;
constexpr uint32_t MDF_C_Blades_WindTip = 0x0100;
constexpr uint32_t MDF_C_Blades_WindShade = 0x0200;
constexpr uint32_t MDF_C_Blades_GroundFacesCamera = 0x0400;
constexpr uint32_t MDF_C_Blades_GroundPlainWidth = 0x0800;
constexpr uint32_t MDF_C_Blades_FadeAlongAxis = 0x1000;
constexpr uint32_t MDF_C_Blades_World = 0x4000;

// Kind-4 reference flags (low half of count B).
constexpr int32_t MDF_C_Blades_RefBone = 1, MDF_C_Blades_RefObject = 2;

// The noise and size values by their script number.
enum MDF_tdeBladesParam : uint32_t {
    MDF_Blades_Length,
    MDF_Blades_LengthNoiseAmp,
    MDF_Blades_LengthNoiseFreq,
    MDF_Blades_Width,
    MDF_Blades_WidthNoiseAmp,
    MDF_Blades_WidthNoiseFreq,
    MDF_Blades_BaseJitterAmp,
    MDF_Blades_BaseJitterFreq,
    MDF_Blades_TipJitterAmp,
    MDF_Blades_TipJitterFreq,
    MDF_Blades_Shade,
    MDF_Blades_ShadeNoiseAmp,
    MDF_Blades_ShadeNoiseFreq,
    MDF_Blades_ParamCount
};

// Base colour, tip colour, ground colour.
constexpr uint32_t MDF_C_Blades_Colours = 3;

struct MDF_tdst_Blade {
    MATH_tdst_Vector st_Base;
    MATH_tdst_Vector st_Direction; // base to tip; unit length for kind 4
    float f_Size;                  // the tip is base + size x direction
};

struct MDF_tdst_BladeEntry {
    MATH_tdst_Vector st_Position;
    uint8_t auc_Bones[4];
    uint8_t auc_Weights[4]; // 0..255
};

// What the arrays were built for: another kind, count or ground-quad choice rebuilds them.
struct MDF_tdst_BladesBuild {
    uint32_t ul_Kind;
    int32_t l_A, l_B;
    uint32_t ul_Ground; // the Ground and OneGround bits
    uint32_t ul_Entries;
};

struct MDF_tdst_BladesData {
    uint32_t ul_Kind;
    uint32_t ul_Flags;
    int32_t l_A; // columns; kind 1 the seed; kind 4 a stored signed 16-bit value
    int32_t l_B; // rows; kind 1 the count; kind 4 reference flags (low half) and bone number (high half)
    OBJ_tdst_GameObject *pst_Reference;
    MDF_tdst_BladeEntry *dst_Entries;
    uint32_t ul_NbEntries;
    float af_Params[MDF_Blades_ParamCount];
    uint32_t aul_Colours[MDF_C_Blades_Colours];
    MDF_tdst_Blade *dst_Blades;
    uint32_t ul_NbBlades;
    uint32_t ul_Identifier;
    MATH_tdst_Vector st_Normal, st_EdgeU, st_EdgeV;
    Geometry *pst_Geometry; // the built field: vertices, colours, the 4 UVs, blade and ground elements
    GraphicObject *pst_Material;
    uint32_t ul_MaterialKey;
    uint8_t uc_Rebuild;
    uint8_t uc_RefusalLogged; // a field too large is logged once a build
    MDF_tdst_BladesBuild st_Built;
};

void MDF_Blades_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source);
void MDF_Blades_Destroy(MDF_tdst_Modifier *modifier);
void MDF_Blades_Unapply(MDF_tdst_Modifier *modifier, void *geometry);
uint32_t MDF_Blades_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor);
void MDF_Blades_MarkUsedTextures(MDF_tdst_Modifier *modifier, uint8_t *usedTextures);

// The end of a view: every recorded field drawn, the wind clock advanced, the table emptied.
void MDF_Blades_DrawFrame();
// Lays the blades out on the geometry for the wind clock t (the first step of Unapply).
void MDF_Blades_Layout(MDF_tdst_BladesData *data, Geometry *geometry, float t, OBJ_tdst_GameObject *owner);
// Builds the field's vertices, colours and triangles from the laid-out blades
// for the display's current matrix; false when the field cannot be built.
bool MDF_Blades_Build(MDF_tdst_BladesData *data, float t, OBJ_tdst_GameObject *owner);
// The shared clock and table, for the tests and the bench.
float MDF_Blades_WindClock();
void MDF_Blades_SetWindClock(float t);
uint32_t MDF_Blades_Recorded();
