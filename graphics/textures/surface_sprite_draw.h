// Drawing of a geometry element's surface sprites: the quads a surface sprite
// texture scatters over the element's faces.
//
// Each triangle of the element becomes a set of interpolated keys (position
// lifted along the normals, fade, the four colour channels as 0-255 values,
// grid coordinates u and v = texture coordinates x 32); the keys are clipped
// to the view's four sides, cut at 0.01 and at the far distance, split into a
// fading far band and a near band, and walked row by row (integer u) and cell
// by cell (integer v). Every cell gets one quad, jittered and sized through
// three 256-entry tables (built from the engine generator on the first draw,
// mirrored around entry 128) indexed by a hash of the row and the cell, so a
// cell always draws the same quad. Quads go to the driver through requests 18
// (before the element), 19 (one quad record each) and 20 (after); the PC
// driver does not carry these out. Nothing is allocated per cell: new clip
// keys come from a pool of 32 in the draw context. Main thread only.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct DisplayData;
struct Geometry;
struct GeometryElement;
struct MaterialLayer;
struct TEX_tdst_SpriteRecord;

// Driver requests of a surface sprite layer.
constexpr uint32_t DRV_C_Request_SpritesBegin = 18;
constexpr uint32_t DRV_C_Request_SpriteQuad = 19;
constexpr uint32_t DRV_C_Request_SpritesEnd = 20;

constexpr int GFX_C_SpriteGrid = 32;
constexpr int GFX_C_SpriteScratchKeys = 32;
constexpr int GFX_C_SpritePolygon = 32;
constexpr int GFX_C_SpriteTable = 256;

// Key floats: position, fade, colour channels 0-3 (channel 3 the alpha), grid
// u and v, the distance to the plane being clipped against, a spare.
enum GFX_tdeSpriteKey {
    GFX_Key_X,
    GFX_Key_Y,
    GFX_Key_Z,
    GFX_Key_Fade,
    GFX_Key_C0,
    GFX_Key_C1,
    GFX_Key_C2,
    GFX_Key_Alpha,
    GFX_Key_U,
    GFX_Key_V,
    GFX_Key_Distance,
    GFX_Key_Spare,
    GFX_Key_Count
};
constexpr int GFX_C_KeyValues = 11; // the key operations' span

struct GFX_tdst_SpriteKey {
    float af[GFX_Key_Count];
};

// Request 19's record: four corners in the drawn object's space, then the colour.
struct GFX_tdst_SpriteQuad {
    MATH_tdst_Vector ast_Corners[4];
    uint32_t ul_Color;
};

struct GFX_tdst_SpritePlane {
    MATH_tdst_Vector st_Normal;
    float f_Distance;
};

struct GFX_tdst_SpriteContext {
    DisplayData *pst_Display;
    Geometry *pst_Geometry;
    uint32_t ul_LayerFlags;
    uint16_t auw_UV[3], auw_Vertex[3]; // the current triangle
    const MATH_tdst_Vector *pst_Vertices;
    const float (*pst_UV)[2];
    int32_t l_NbUV; // entries readable through pst_UV
    int32_t l_Grid;
    GFX_tdst_SpriteKey ast_Corners[3];
    GFX_tdst_SpriteKey *apst_Near[GFX_C_SpritePolygon], *apst_Far[GFX_C_SpritePolygon];
    int32_t l_NbNear, l_NbFar;
    GFX_tdst_SpriteKey ast_Scratch[GFX_C_SpriteScratchKeys];
    int32_t l_NextScratch;
    bool b_PoolExhausted;
    uint32_t ul_Quads;
    float f_CellSize, f_ScaledCellSize;
    float f_Projection; // cos / sin of the half field of view
    float f_Near, f_Far;
    float f_FadeSlope;
    int32_t l_Row;
    float f_QuadSize;
    MATH_tdst_Vector st_EdgeU, st_EdgeV;
    GFX_tdst_SpriteKey st_GradientV;
    const TEX_tdst_SpriteRecord *pst_Record;
    MATH_tdst_Vector st_AxisX, st_AxisY;
    GFX_tdst_SpritePlane ast_Planes[5]; // four sides, then the view direction
    const MaterialLayer *pst_Layer;
};

// The jitter and size tables (empty until the first draw).
extern float GFX_gaf_SpriteJitterU[GFX_C_SpriteTable];
extern float GFX_gaf_SpriteJitterV[GFX_C_SpriteTable];
extern float GFX_gaf_SpriteScale[GFX_C_SpriteTable];

// Scatters the layer's quads over the element, for the current display.
void GFX_DrawSurfaceSprites(Geometry *geometry, GeometryElement *element, MaterialLayer *layer);
void GFX_SpriteTriangle(GFX_tdst_SpriteContext *context);
// Splits a polygon at distance t (key distances against t): the part at or
// below t into the near output, the rest into the far output, each with its
// count stored in the context. A pool run dry leaves both outputs empty.
void GFX_SplitKeysByPlane(GFX_tdst_SpriteContext *context, GFX_tdst_SpriteKey **nearOut, GFX_tdst_SpriteKey **farOut,
                          GFX_tdst_SpriteKey *const *polygon, int32_t count, float t);
// The grid rows of one clipped polygon.
void GFX_SpriteRows(GFX_tdst_SpriteContext *context, GFX_tdst_SpriteKey *const *polygon, int32_t count);
// The cells of the current row between two keys.
void GFX_SpriteSpan(GFX_tdst_SpriteContext *context, const GFX_tdst_SpriteKey *a, const GFX_tdst_SpriteKey *b);

// Over the first eleven floats: out = a t + b; out = (b - a) t;
// out = (a + (b - a) t - c) w; out = a + (b - a) t.
void GFX_Key_MulAdd(GFX_tdst_SpriteKey *out, const GFX_tdst_SpriteKey *a, const GFX_tdst_SpriteKey *b, float t);
void GFX_Key_EdgeDelta(GFX_tdst_SpriteKey *out, const GFX_tdst_SpriteKey *a, const GFX_tdst_SpriteKey *b, float t);
void GFX_Key_Gradient(GFX_tdst_SpriteKey *out, const GFX_tdst_SpriteKey *a, const GFX_tdst_SpriteKey *b,
                      const GFX_tdst_SpriteKey *c, float t, float w);
void GFX_Key_Lerp(GFX_tdst_SpriteKey *out, const GFX_tdst_SpriteKey *a, const GFX_tdst_SpriteKey *b, float t);
