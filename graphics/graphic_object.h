// Graphic objects: the kit's shared drawable resources and the table of
// their 14 kinds.
//
// Every graphic object starts with a pointer to its kind's row and a use
// count. The row holds the kind's operations; code outside a kind calls it
// only through the row. GFX_Init fills the rows with the defaults, then each
// kind's registration overwrites the slots it needs; the table never changes
// afterwards. An object is made with use count 0; holders retain and release
// it through the row, and the release that brings the count to 0 or below
// frees it (after removing its address from the key loader's tables).
// Game objects reach graphic objects through their visual record
// (graphics/visual.h); the engine draws a game object through its row
// (engine/render/object_draw.h). Main thread only; loading runs while the
// world loader holds control.
#pragma once

#include <cstdint>

struct WOR_tdst_World;
struct OBJ_tdst_GameObject;
struct OBJ_tdst_Visual;
struct LOA_tdst_Cursor;
struct GraphicObjectType;

constexpr int GRO_C_TypeBare = 0;
constexpr int GRO_C_TypeGeometry = 1;
constexpr int GRO_C_TypeLight = 2;
constexpr int GRO_C_TypeMultiMaterial = 4;
constexpr int GRO_C_TypeMaterial = 5;
constexpr int GRO_C_TypeValues = 6;
constexpr int GRO_C_TypeLOD = 8;
constexpr int GRO_C_TypeText = 10;
constexpr int GRO_C_TypeParticleGenerator = 11;
constexpr int GRO_C_TypeFaceSet = 12;
constexpr int GRO_C_TypeSurfaceParams = 13;
constexpr int GRO_C_TypeCount = 14;

struct GraphicObject {
    GraphicObjectType *pst_Type; // the row's first word is the kind's id
    int32_t l_UseCount;
};

struct GraphicObjectType {
    int32_t l_Type;
    GraphicObject *(*pfn_Create)(int type);
    // (file header, cursor past it, load context: the game object being loaded, version)
    GraphicObject *(*pfn_Load)(const GraphicObject *header, LOA_tdst_Cursor *cursor, OBJ_tdst_GameObject *context,
                               uint32_t version);
    GraphicObject *(*pfn_Duplicate)(GraphicObject *object);
    int (*pfn_Release)(GraphicObject *object); // the remaining count
    void (*pfn_MarkTextures)(GraphicObject *object, uint8_t *usedTextures, GraphicObject *material);
    // Non-zero when the visual is to be drawn now; out: the object to draw.
    int (*pfn_Query)(OBJ_tdst_Visual *visual, GraphicObject **out);
    void (*pfn_Render)(OBJ_tdst_GameObject *object); // null: never drawn
    GraphicObject *(*pfn_Retain)(GraphicObject *object);
    void (*pfn_Reset)(GraphicObject *object);
    uint32_t (*pfn_MaterialFlags)(GraphicObject *object, int subMaterial);
};

// The level-of-detail set (type 8): up to six graphic objects, most detailed first.
constexpr int GRO_C_MaxLevels = 6;
struct GraphicObjectLOD {
    GraphicObject st_Header;
    uint8_t uc_NbLevels;
    uint8_t uc_CurrentLevel;
    uint8_t auc_Threshold[GRO_C_MaxLevels]; // decreasing
    GraphicObject *apst_Level[GRO_C_MaxLevels];
};

extern GraphicObjectType GFX_gast_TypeTable[GRO_C_TypeCount];
// Size of the last graphic-object file read (the material loader tests it).
extern uint32_t GFX_gul_LastFileSize;

// The 14 rows with their defaults (the first step of GFX_Init).
void GFX_InitTypeTable();
GraphicObject *GraphicObject_Init(GraphicObject *object, int type);
// Name map: GraphicObject_Create = GraphicObject_CreateByType.
GraphicObject *GraphicObject_CreateByType(int type);
// Reads the type id and the version; ids of 14 or more give row 0. Returns
// the bytes consumed (8), or 0 with a logged line when the data is shorter.
uint32_t GraphicObject_ReadHeader(GraphicObject *header, LOA_tdst_Cursor *cursor, uint32_t *version);
GraphicObject *GraphicObject_Retain(GraphicObject *object);
int GraphicObject_Release(GraphicObject *object);
// The release of a registered kind: nothing (the count is answered) unless the
// object's row is the kind's own.
int GraphicObject_ReleaseOfKind(GraphicObject *object, int type);
int GraphicObject_DefaultQuery(OBJ_tdst_Visual *visual, GraphicObject **out);
// Key-loader callback for graphic-object files (given the file's archive
// position); null when the file is refused.
void *GFX_LoadGraphicObject(uint32_t position);
// Loads one graphic-object file image; null when it is refused.
GraphicObject *GFX_LoadGraphicObjectData(const void *data, uint32_t length, OBJ_tdst_GameObject *context);

// Name map: Visual_CopyFrom = Visual_Copy.
void Visual_Copy(const OBJ_tdst_Visual *source, OBJ_tdst_Visual *destination);
// Frees the per-object vertex colours, gives back the lightmap page and
// releases the light-data object, leaving the three null.
void Visual_ClearLighting(OBJ_tdst_Visual *visual);

// What game objects call for the graphic objects, materials and lights they
// hold; every call accepts null.
void GRO_AddRef(void *graphicObject);
void GRO_Release(void *graphicObject);
// The kind's id; 0 for null.
int GRO_GetType(const void *graphicObject);
// Back to the state it had when loaded.
void GRO_Reinit(void *graphicObject);
// A new light graphic object.
void *GRO_CreateLight();

void GEO_VertexDataAddRef(void *vertexData);
void GEO_VertexDataRelease(void *vertexData);
// Empties the world's three effect lists.
void GFX_DestroyWorldEffects(WOR_tdst_World *world, int mode);
// Gives back one use of a lightmap page.
void LIGHT_ReleasePage(void *page);
