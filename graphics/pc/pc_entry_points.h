// The PC renderer's entry points as the graphics kit calls them: the driver
// slots that Display_SetDefaultCallbacks stores, the letterbox bars and the
// default render state the world render asks for, the renderer's per-frame
// passes, and the reset of the per-object shader key. Main thread only.
#pragma once

#include <cstdint>

#include "graphics/pc/pc_shader_state.h"
#include "sdk/MATHs/MATHmatrix.h"

struct DisplayData;
struct DisplayCamera;
struct GFX_tdst_Fog;
struct GeometryStripData;
struct GeometryElement;
struct Geometry;
struct OBJ_tdst_Visual;
class PCVertexBufferBase;
struct PCNamedTexture;

int PCGraphics_Init(void *window, DisplayData *display);
int PCGraphics_Close(DisplayData *display);
void PCGraphics_Clear(uint32_t flags, uint32_t colour);
void PCGraphics_DrawRect(float x, float y, float width, float height, uint32_t colour, uint32_t blendMode);
void PCGraphics_Flip();
void PCGraphics_SetMatrix(const MATH_tdst_Matrix *matrix);
void PCGraphics_SetCamera(const DisplayCamera *camera);
void PCGraphics_DrawElement(void *element, const MATH_tdst_Vector *positions, const void *uv, int vertexCount);
// Driver requests (fog, palette refresh, picture uploads, and the ids the PC
// ignores or warns on).
// Name map: Xbox_l_Request = PCGraphics_Request (the driver table's request entry).
intptr_t PCGraphics_Request(uint32_t id, intptr_t argument);
void PCGraphics_SetRenderFlags(int32_t texture, uint32_t layerFlags, uint32_t alphaWord);
void PCGraphics_DrawSprites(void *sprites, const MATH_tdst_Vector *positions, int vertexCount);
int PCGraphics_LoadTexture(DisplayData *display, void *texture, void *fileInfo, int number);
int PCGraphics_LoadPalette(DisplayData *display, void *palette, int number);
void PCGraphics_SetTexturePalette(DisplayData *display, int texture, int pixelTexture, int palette, int sharedTexture);
void PCGraphics_UnloadTexture(DisplayData *display, int number);
void PCGraphics_UnloadPalette(DisplayData *display, int number);
void PCGraphics_SetRenderTarget(int target, int clear);

// Post-processing, then the two cinema bars of f_LetterboxHeight.
void PCGraphics_DrawLetterbox(DisplayData *display);
// The render-state cache back to an untextured opaque material, everything sent again.
void PCGraphics_SetDefaultRenderState();

// The kit's current light (Light_gst_Lighting, in the object's space) into
// the vertex shader's next light slot. type: 1 directional, 2 attenuated
// directional, 3 omni, 4 spot; at most 4 lights between two switches of the
// lighting. Declared with the vertex lighting (graphics/vertex_lighting.h).
// A 2D quad of the menus rotated about its centre by angle radians.
void PCGraphics_DrawRotatedQuad(float x0, float y0, float x1, float y1, float ua, float va, float ub, float vb,
                                uint32_t colour0, uint32_t colour1, uint32_t colour2, uint32_t colour3, float angle,
                                uint32_t blendMode, const PCNamedTexture *texture);
// Whether post-processing effect `query` is allowed by the video options.
int32_t PCGraphics_GetCaps(uint32_t query);
void PCGraphics_DrawPoints(void *sprites, const MATH_tdst_Vector *positions);
void PCGraphics_SetFog(const GFX_tdst_Fog *fog);
// Strips from two rows of vertices (a modifier's height grid).
void PCGraphics_DrawStripPairs(const GeometryStripData *strips, const MATH_tdst_Vector *positions);
// Binds a geometry's device buffer in the draw mode of its vertex format,
// stream 1 the visual's light-data object (PCStream::SetGeometryDrawMode).
// True without a device buffer (its elements draw from the arrays); false
// when no declaration reads it: its indexed elements must not be drawn.
bool PCGraphics_BindGeometryStreams(Geometry *geometry, const OBJ_tdst_Visual *visual);
// Second pass of an object's elements with its per-vertex light stream: each
// element that has an index list is drawn again over the object's vertex
// buffer (stream 0) and the light stream (stream 1).
void PCGraphics_DrawLightData(PCVertexBufferBase *lightStream, PCVertexBufferBase *vertices,
                              const GeometryElement *elements, int32_t elementCount);

// Per-frame passes after a view's objects: the shadow receivers; then the
// glow-mask replay, the occlusion queries and the water pass, each when its
// video option and capability are on.
void PCGraphics_RenderShadowReceivers();
void PCGraphics_RenderOptionalPasses();

// Gives back the shared vertex buffers of the driver's own draws (driver close).
void PCGraphics_ReleaseDrawBuffers();

// Back to the default per-object shader key (bone count 0).
void PCShaderState_ResetKey();
