// The small graphic-object kinds: the level-of-detail set (type 8, its record
// GraphicObjectLOD in graphic_object.h), the geometry face set (type 12), the
// four-value object (type 6) and the two-texture parameter object (type 13).
//
// A level-of-detail set draws one of its levels, chosen by the drawn object's
// detail byte, in its own place in the visual; it holds one use of every
// level for each use of its own. A face set draws a shared geometry with
// triangle elements of its own: it lends them to the geometry for the draw,
// which then keeps the geometry's normals as they are (they belong to every
// holder of the geometry). It draws only while its element count is the
// geometry's (a mismatch is logged once), never without a geometry, and its
// vertex and texture-coordinate indices are clamped into the geometry the
// first time they meet it. The other two kinds are loaded, counted and (type
// 13) mark their textures; the kit never draws them. A file shorter than its
// version's layout is refused with a logged line. tools/datakit's
// minor_objects_writer writes all four. Main thread; loading while the world
// loader holds control.
#pragma once

#include <cstdint>

#include "graphics/graphic_object.h"

struct Geometry;
struct GeometryElement;

// The geometry face set (type 12).
struct GraphicObjectFaceSet {
    GraphicObject st_Header;
    Geometry *pst_Geometry; // resolved by key; null for key 0 or -1
    GeometryElement *dst_Element;
    int32_t l_NbElements;
    const Geometry *pst_Clamped;  // the geometry the indices were last clamped into
    uint8_t uc_MismatchLogged;    // the element-count mismatch was logged
};

// The four-value object (type 6): the file's words, read by consumers outside the kit.
struct GraphicObjectValues {
    GraphicObject st_Header;
    uint32_t aul_Word[4];
};

// The two-texture parameter object (type 13); defaults are a version-0 file's.
struct GraphicObjectSurfaceParams {
    GraphicObject st_Header;
    uint32_t ul_WordA;
    int32_t al_Integer[6];
    uint32_t ul_WordB;
    uint32_t aul_First[4];
    uint32_t aul_Second[4];
    uint32_t ul_WordC;
    float f_Factor1;
    float af_Scale[2];
    float f_Factor2;
    int16_t w_FirstTexture, w_SecondTexture; // texture numbers, -1 for none
};

// Row registrations, called by GFX_Init (rows 8 and 6 with the other kinds,
// rows 12 and 13 after the depth list).
void Lod_Register();
void ValueObject_Register();
void FaceSet_Register();
void SurfaceParams_Register();

// The level a detail value chooses: the first of levels 0 .. count - 2 whose
// threshold is below it, else the last; -1 for a set without levels.
int Lod_ChooseLevel(const GraphicObjectLOD *set, uint8_t detail);

GraphicObject *Lod_Load(const GraphicObject *header, LOA_tdst_Cursor *cursor, OBJ_tdst_GameObject *context,
                        uint32_t version);
GraphicObject *Lod_Retain(GraphicObject *object);
int Lod_Release(GraphicObject *object);
int Lod_Query(OBJ_tdst_Visual *visual, GraphicObject **out);
void Lod_Render(OBJ_tdst_GameObject *object);
void Lod_MarkTextures(GraphicObject *object, uint8_t *usedTextures, GraphicObject *material);

GraphicObject *FaceSet_Load(const GraphicObject *header, LOA_tdst_Cursor *cursor, OBJ_tdst_GameObject *context,
                            uint32_t version);
int FaceSet_Release(GraphicObject *object);
int FaceSet_Query(OBJ_tdst_Visual *visual, GraphicObject **out);
void FaceSet_Render(OBJ_tdst_GameObject *object);

GraphicObject *ValueObject_Load(const GraphicObject *header, LOA_tdst_Cursor *cursor, OBJ_tdst_GameObject *context,
                                uint32_t version);
int ValueObject_Release(GraphicObject *object);
int ValueObject_Query(OBJ_tdst_Visual *visual, GraphicObject **out);

GraphicObject *SurfaceParams_Load(const GraphicObject *header, LOA_tdst_Cursor *cursor, OBJ_tdst_GameObject *context,
                                  uint32_t version);
int SurfaceParams_Release(GraphicObject *object);
int SurfaceParams_Query(OBJ_tdst_Visual *visual, GraphicObject **out);
void SurfaceParams_MarkTextures(GraphicObject *object, uint8_t *usedTextures, GraphicObject *material);
