// The geometry record and what the world's display order, the lighting and the
// collision objects read of it (collision reads its points and triangles as
// they stand).
//
// The loader checks every count against the bytes left and clamps indices; the
// skin and device-buffer blocks (textures/geometry_blocks.*) are checked whole
// before anything is made from them: weights of vertices beyond the geometry
// are dropped, a device-buffer block whose sizes or indices do not fit is
// refused with a logged line naming the key (the geometry draws from its
// arrays), an inline element table that disagrees with the elements refuses
// the geometry, and skins beyond the 50 bones of the vertex shader's palette
// are skinned on the processor. Index lists are made only over a vertex
// buffer. Device buffers and lightmap streams made while loading keep their
// data and are uploaded at their first draw, on the render thread. Lightmap
// pages and the light-draw queue (textures/lightmap.*): a page is freed with
// its last visual; a visual's lightmap stream is a PCVertexBuffer counted by
// its references; the queue holds 512 objects a frame and refuses more with
// one logged line. tools/datakit's geometry_blocks_writer writes skins,
// device-buffer blocks (inline with their element table, or keyed) and
// lightmap streams; gao_writer the visual's colour-block and vertex-data keys.
// The geometry's render and skinning read the game object drawn, so they are
// the engine's (engine/render/object_draw.h); row 1 gets its render through
// GFX_gst_EngineLinks when it is registered.
#pragma once

#include <cstdint>
#include <cstring>

#include "graphics/graphic_object.h"
#include "sdk/MATHs/MATHmatrix.h"
#include "sdk/MATHs/MATHvector.h"

struct GraphicObject;

// The geometry's sort value: larger values draw first among equals.
int32_t GEO_GetSortValue(const GraphicObject *geometry);

// The triangle elements of a geometry and the sub-material index of each.
int32_t GEO_GetTriangleElementCount(const GraphicObject *geometry);
int32_t GEO_GetTriangleElementMaterial(const GraphicObject *geometry, int32_t element);
// The geometry's vertex count and its normals (null when it has none).
int32_t GEO_GetVertexCount(const GraphicObject *geometry);
const MATH_tdst_Vector *GEO_GetNormals(const GraphicObject *geometry);

// The geometry record (graphic-object type 1) as the display driver and the
// material layers read it; the geometry loader fills it.
class PCElementIndices;
class PCVertexBuffer;
struct DisplayData;

// A bone of a skin: the skeleton number that moves it, its bind matrix and
// its weight words (n words, then four zero words; null when n is 0).
struct GEO_tdst_Bone {
    uint16_t uw_Index;
    MATH_tdst_Matrix st_BindMatrix;
    uint16_t uw_NumberOfWeights;
    uint32_t *p_Weights;
};

// The bones are stored last first: the block's first bone is at B - 1.
struct GEO_tdst_Skin {
    uint16_t uw_Header;
    uint16_t uw_NumberOfBones;
    GEO_tdst_Bone **dpst_Bones;
};

// A weight word is the weight as a float and, in its low 16 bits, the vertex
// index; sprite words are the size and the centre vertex the same way.
inline float GEO_WordAsFloat(uint32_t word) {
    float value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}
inline uint32_t GEO_WordIndex(uint32_t word) { return word & 0xFFFF; }

struct GeometryTriangle {
    uint16_t auw_Index[3]; // vertex indices a, b, c
    uint16_t auw_UV[3];    // texture-coordinate indices of a, b, c
    uint32_t ul_Flags;     // smoothing and flags; -1 in the extra last entry
};
static_assert(sizeof(GeometryTriangle) == 16);

struct GeometryStripPair {
    uint16_t uw_Vertex, uw_UV;
};

struct GeometryStrip {
    uint32_t ul_NbVertices;
    GeometryStripPair *pst_Pairs;
};

constexpr uint32_t GEO_C_StripsPresent = 0x1;

struct GeometryStripData {
    uint32_t ul_Flags; // GEO_C_StripsPresent
    uint32_t ul_NbStrips;
    GeometryStrip *pst_Strips;
    GeometryStripPair *pst_AllPairs; // one block holding every strip's pairs, in strip order
    uint32_t aul_Cleared[3];
};

struct GeometryElement {
    int32_t l_NbTriangles;
    int32_t l_MaterialId; // sub-material index into the visual's multi-material
    GeometryTriangle *dst_Triangle;
    GeometryStripData *pst_Strips;
    PCElementIndices *p_DeviceIndices;
};

struct GeometrySpriteList {
    uint32_t ul_NbSprites;
    int32_t l_MaterialId;
    // One word a sprite: its low 16 bits index the centre vertex; read as a float it is the size.
    uint32_t *pul_Sprites;
    float f_SizeScale;
    float f_Stretch; // horizontal stretch
};

struct GEO_tdst_UV {
    float fU, fV;
};

struct Geometry {
    GraphicObject st_Header;
    int32_t l_NbPoints;
    MATH_tdst_Vector *dst_Point;
    MATH_tdst_Vector *dst_Normal; // or null
    uint32_t *dul_Colors;         // the count word, the colours after it; or null
    int32_t l_NbUVs;
    GEO_tdst_UV *dst_UV;
    int32_t l_NbElements;
    GeometryElement *dst_Element;
    GEO_tdst_Skin *pst_Skin;
    uint32_t ul_ElementOptions; // bit 0: the elements carry strips
    int32_t l_NbSprites;
    GeometrySpriteList *dst_Sprites;
    uint32_t ul_GeoFlags;
    int32_t l_VertexFormat;
    PCVertexBuffer *p_DeviceBuffers;
    int32_t l_NoDeviceBuffer;
    // Floats 0-5 of the last bounding volume the engine computed from these
    // points, for the object that showed it then.
    float af_LastVolume[6];
};

constexpr uint32_t GEO_C_ElementStrips = 0x1; // ul_ElementOptions
constexpr uint32_t GEO_C_SkinMarker = 0xC0DE2002;
constexpr uint32_t GEO_C_OptionDeviceBuffers = 0x4; // file options word: a device-buffer block ends the file
constexpr int32_t GEO_C_MaxSpriteLists = 256;
constexpr int32_t GEO_C_VertexFormatSkinned = 3; // skinned in the vertex shader

// The geometry a graphic object is, or null for another kind.
inline const Geometry *GEO_AsGeometry(const GraphicObject *object) {
    return object && object->pst_Type->l_Type == GRO_C_TypeGeometry ? reinterpret_cast<const Geometry *>(object)
                                                                     : nullptr;
}

// Fills row 1 (geometry) of the graphic-object table.
void GEO_Register();

// A geometry of the given counts on row 1, arrays allocated with normals,
// without device buffer.
Geometry *Geometry_Create(int32_t vertices, int32_t uvs, int32_t elements, int32_t colors);
// Positions and (when withNormals) normals for l_NbPoints, the colour block
// (colors + 4 words: the count word set, then white colours; none for 0),
// texture coordinates for l_NbUVs and zeroed elements for l_NbElements.
void Geometry_AllocArrays(Geometry *geometry, bool withNormals, int32_t colors);
// Triangle array of count + 1 entries, the last one's final word -1; strips null.
void Element_AllocTriangles(GeometryElement *element);
void Element_Free(GeometryElement *element);
void Geometry_Free(Geometry *geometry);
int Geometry_Release(GraphicObject *object);
GraphicObject *Geometry_Duplicate(GraphicObject *object);
GraphicObject *Geometry_Load(const GraphicObject *header, LOA_tdst_Cursor *cursor, OBJ_tdst_GameObject *context,
                             uint32_t version);
int Geometry_Query(OBJ_tdst_Visual *visual, GraphicObject **out);
void Geometry_MarkTextures(GraphicObject *object, uint8_t *usedTextures, GraphicObject *material);
// The file's flags word converted into ul_GeoFlags.
uint32_t Geometry_ConvertFlags(uint32_t fileFlags);
// Normals recomputed from positions (the flipped winding when render flag
// 0x8000 is set); nothing without positions or normals.
void Geometry_ComputeNormals(Geometry *geometry, const MATH_tdst_Vector *positions, bool flipped);
void Skin_Free(GEO_tdst_Skin *skin);
// The water option is on and the machine has both shader models 1.1.
bool GFX_WaterShaderAvailable();
// The occlusion option (video option 6) is on and the device has occlusion
// queries: the flares' visibility is measured (the flare-test switch).
bool GFX_OcclusionTestAvailable();
// A geometry: itself; a level-of-detail set: its first level when that is a
// geometry; else null. A face set is no geometry of its own: its draw lends
// the shared geometry its elements (graphics/minor_objects.h).
Geometry *GraphicObject_GetGeometry(GraphicObject *object);
// The colour count of the geometry's colour block (0 without one).
inline int32_t Geometry_ColorCount(const Geometry *geometry) {
    return geometry->dul_Colors ? int32_t(geometry->dul_Colors[0]) : 0;
}
