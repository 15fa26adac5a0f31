// Materials: how the faces of a geometry are painted.
//
// A single material (graphic-object type 5) holds a colour, flags and a
// linked list of texture layers; each layer names a texture of the global
// texture list and says where its vertex colours come from, how it blends,
// where its texture coordinates come from and how they are scaled, offset,
// scrolled and rotated. A multi-material (type 4) is an array of single
// materials chosen per geometry element by the element's sub-material index;
// it holds no use of its sub-materials of its own but forwards retains and
// releases to them. Both are shared, reference-counted graphic objects loaded
// once per key. From each single material the kit derives a word of render
// flags telling the draw code which vertex data it needs and whether the
// material is transparent. Main thread only.
#pragma once

#include <cstdint>

#include "graphics/graphic_object.h"

// Material::ul_Flags.
constexpr uint32_t MAT_C_NoDepthWrite = 0x40;
constexpr uint32_t MAT_C_PrivateCopy = 0x100;
// The flags every material file of version 1 and below gets.
constexpr uint32_t MAT_C_OldFlags = 0x1A;

// MaterialLayer::ul_Flags.
constexpr uint32_t MAT_C_Layer_RenderFlag100 = 0x8;
constexpr uint32_t MAT_C_Layer_WritesDepth = 0x10;
constexpr uint32_t MAT_C_Layer_Transparent = 0x40;
constexpr uint32_t MAT_C_Layer_DrawTwice = 0x100;
constexpr uint32_t MAT_C_Layer_NoDepthWrite = 0x200;
constexpr uint32_t MAT_C_Layer_OwnAlpha = 0x400;
constexpr uint32_t MAT_C_Layer_Inactive = 0x800;
constexpr uint32_t MAT_C_Layer_CombineWithPrevious = 0x1000;
constexpr uint32_t MAT_C_Layer_UScroll = 0x40000000;
constexpr uint32_t MAT_C_Layer_VScroll = 0x80000000;
constexpr int MAT_C_Layer_ColorModeShift = 13;   // 3 bits
constexpr int MAT_C_Layer_BlendModeShift = 16;   // 4 bits
constexpr int MAT_C_Layer_UVSourceShift = 20;    // 4 bits

// MaterialLayer::ul_Anim.
constexpr uint32_t MAT_C_Anim_SpeedMask = 0x7FFF; // tenths of a degree per second
constexpr uint32_t MAT_C_Anim_Rotating = 0x8000;
constexpr uint32_t MAT_C_Anim_FrameMask = 0xF0000;
constexpr int MAT_C_Anim_FrameShift = 16;
constexpr int MAT_C_Anim_AlphaRefShift = 24;

// Material::ul_RenderFlags.
constexpr uint32_t MAT_C_Render_LitColors = 0x1;
constexpr uint32_t MAT_C_Render_LightData = 0x2;
constexpr uint32_t MAT_C_Render_MaterialColor = 0x4;
constexpr uint32_t MAT_C_Render_Grey = 0x8;
constexpr uint32_t MAT_C_Render_VertexColors = 0x10;
constexpr uint32_t MAT_C_Render_Normals = 0x20;
constexpr uint32_t MAT_C_Render_Transparent = 0xC0;
constexpr uint32_t MAT_C_Render_Layer8 = 0x100;
constexpr uint32_t MAT_C_Render_NoDepthWrite = 0x600;

// The words that stand for scale 1 and offset 0.
constexpr uint32_t MAT_C_UVIdentity = 0;
constexpr uint32_t MAT_C_UVIdentityOld = 0x08001000;
constexpr uint32_t MAT_C_UVOne = 0x3F800000;

// Version of the single-material file format the data kit writes.
constexpr uint32_t MAT_C_CurrentVersion = 6;
constexpr int32_t MAT_C_MaxSubMaterials = 255;

struct MaterialLayer {
    int16_t w_Texture; // texture list index, -1 none
    uint16_t uw_Params;
    uint32_t ul_Flags;
    uint32_t ul_UWord, ul_VWord;
    uint32_t ul_Anim;
    float f_UScroll, f_VScroll;
    float f_Rotation; // radians
    MaterialLayer *pst_Next;
};

struct Material {
    GraphicObject st_Header;
    uint32_t ul_Diffuse; // ABGR
    uint32_t ul_Flags;
    MaterialLayer *pst_FirstLayer;
    uint32_t ul_RenderFlags;
};

struct MultiMaterial {
    GraphicObject st_Header;
    int32_t l_NumberOfSubMaterials;
    GraphicObject **dpst_SubMaterials; // entries may be null
    uint32_t ul_MultiFlags;            // answered for sub-material index -1
};

// A texture coordinate (u, v) becomes (a u + c v + e, b u + d v + f).
struct MaterialUVTransform {
    float a, b, c, d;
    float e, f;
};

// Colour 0xFFFFFFFF, no layer, render flags 0x10: for elements without a material.
extern Material MAT_gst_DefaultMaterial;

// Sets up the default material and the slots of rows 4 and 5 (a step of GFX_Init).
void MAT_Register();

Material *Material_Create(int type);
GraphicObject *Material_Load(const GraphicObject *header, LOA_tdst_Cursor *cursor, OBJ_tdst_GameObject *context,
                             uint32_t version);
// The remaining count; at 0 or below the layers give back their textures.
int Material_Release(GraphicObject *material);
uint32_t Material_GetFlags(GraphicObject *material, int subMaterial);

MultiMaterial *MultiMaterial_Create(int type);
MultiMaterial *MultiMaterial_CreateEmpty();
// A count above 255 gives 0.
void MultiMaterial_SetCount(MultiMaterial *multi, int32_t count);
GraphicObject *MultiMaterial_Load(const GraphicObject *header, LOA_tdst_Cursor *cursor, OBJ_tdst_GameObject *context,
                                  uint32_t version);
GraphicObject *MultiMaterial_Retain(GraphicObject *multi);
int MultiMaterial_Release(GraphicObject *multi);
uint32_t MultiMaterial_GetFlags(GraphicObject *multi, int subMaterial);

// Null material: 0x11. A multi-material with index -1 and a geometry: the
// flags of its triangle elements' sub-materials OR-ed, bits 0x40 and 0x200
// AND-ed.
uint32_t Material_GetRenderFlags(GraphicObject *material, int subMaterial, const GraphicObject *geometry);
int Material_IsTransparent(GraphicObject *material, int subMaterial, const GraphicObject *geometry);
// A deep copy (flag 0x100 on single materials), null for null.
GraphicObject *Material_Duplicate(GraphicObject *material);
// Copies colour, flags, render flags and layers (each layer takes one more
// use of its texture); use count 0.
Material *Material_Copy(const Material *material);
void Material_MarkTexturesUsed(GraphicObject *material, uint8_t *usedTextures);
// The single material that sub-material index selects (the last one for an
// index beyond the count); null when there is none or the index is refused
// (below 0, or a multi-material without sub-materials).
Material *Material_GetSubMaterialData(GraphicObject *material, int subMaterial);
// Layer number N of that single material; null beyond the list.
MaterialLayer *Material_GetLayer(GraphicObject *material, int subMaterial, int layer);
void Material_ComputeRenderFlags(Material *material);

// Packed UV words: bits 31-17 the upper bits of the float scale, bits 15-0
// the upper half of the float offset (written through bits 15-1), bits 16
// and 0 of both words a static rotation of 16 steps of 22.5 degrees.
void MaterialLayer_SetScale(uint32_t *word, float scale);
void MaterialLayer_SetOffset(uint32_t *word, float offset);
void MaterialLayer_SetPacked(uint32_t *uWord, uint32_t *vWord, float fractionOfTurn);
float MaterialLayer_GetPacked(uint32_t uWord, uint32_t vWord);
float MaterialLayer_GetScale(uint32_t word);
float MaterialLayer_GetOffset(uint32_t word);
// True when the layer's UV scale is trivial: both words 1.0 (stored as U word
// 0 by the loader) or either word 0.
bool MaterialLayer_IsIdentity(const MaterialLayer *layer);
// The layer's transform for this frame; scrolling and rotation advance once
// per display frame by the engine's time step (GFX_gst_EngineLinks: the frame
// time, negative while the time recorder plays back).
void MaterialLayer_UpdateUVTransform(MaterialLayer *layer, MaterialUVTransform *out);
