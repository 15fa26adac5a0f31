// Material layer rendering and texture-coordinate generation.
//
// A geometry element, or a sprite list, is drawn once per active layer of its
// material. Before each pass the kit chooses the vertex colours the driver
// will use (the layer's colour mode), the layer's alpha, the texture
// coordinates (the geometry's own, transformed by the layer's UV transform,
// or generated on the processor) and hands the layer's texture, flags and
// alpha reference to the driver (SetRenderFlags) before the draw (DrawElement
// or DrawSprites). Everything passes through the current display's work
// buffer: ul_Color, pul_DrawColors, ul_ColorXor and pst_DrawUV. The PC
// renderer generates most coordinates in its vertex shader from the layer
// flags; the kit's own generators run only for surface sprite textures and
// UV source 10. The world matrices of the object drawn and of its skeleton's
// bones come from the engine (GFX_gst_EngineLinks). Main thread only.
#pragma once

#include <cstdint>

struct DisplayData;
struct GraphicObject;
struct Geometry;
struct GeometryElement;
struct GeometrySpriteList;
struct Material;
struct MaterialLayer;
struct OBJ_tdst_GameObject;

// The material may be null (the default material) or a multi-material.
void Layer_DrawElement(Geometry *geometry, GraphicObject *material, GeometryElement *element);
void Layer_DrawSprites(Geometry *geometry, GraphicObject *material, GeometrySpriteList *sprites);
// While set, sprite draws take each point's colour from this array (by point
// number) wherever their colour mode would take the lit or object colours;
// null returns to those.
void Layer_SetSpriteColours(uint32_t *colours);
void Layer_DrawTriangles(DisplayData *display, Geometry *geometry, Material *material, GeometryElement *element);
void Layer_DrawSpriteLayers(DisplayData *display, Geometry *geometry, Material *material, GeometrySpriteList *sprites);
void Layer_SetupUV(Geometry *geometry, GeometryElement *element, MaterialLayer *layer);
// The matrix of the planar projection space of `params` (bits 6-7; bits 8-10
// the bone), transposed for the renderer: rows are the matrix's columns.
void Layer_GetProjectionMatrix(const DisplayData *display, OBJ_tdst_GameObject *object, uint16_t params,
                               float out[4][4]);

// Layer flags' UV sources (bits 20-23).
enum : uint32_t {
    UV_C_Object = 0,
    UV_C_ObjectPerVertex = 1,
    UV_C_Normals = 2,
    UV_C_ShadeFacing = 3,
    UV_C_Specular = 4,
    UV_C_Keep = 5,
    UV_C_Planar = 6,
    UV_C_Corners = 7,
    UV_C_DepthHeight = 8,
    UV_C_NormalsAlways = 10,
};
