// The skin block and the device-buffer block of a geometry file.
//
// The skin block follows the skin marker in the geometry stream: a header
// word, the bone count B, then B bones (skeleton number, weight count n, bind
// matrix, n weight words), stored into the skin last first. The device-buffer
// block ends a geometry of version 7 or later: a ready-made vertex buffer and,
// per element, its triangles' 16-bit indices, handed to the renderer's buffer
// manager so the geometry draws from device memory. Both are read by the
// geometry loader (main thread, or the world loader while it holds control);
// the buffers are uploaded at their first draw, on the render thread.
#pragma once

#include <cstdint>

struct Geometry;
struct LOA_tdst_Cursor;

// Builds the skin into the geometry; the bytes consumed, or 0 (with a logged
// line naming the key) when the block does not fit its file, no skin kept.
// Weights of vertices beyond the geometry's vertex count are dropped.
uint32_t GEO_ReadSkin(LOA_tdst_Cursor *cursor, Geometry *geometry);
// Reads the block (inline at the cursor in compact streamed mode when
// inlineFlag is set, else the archive file of key). A block whose sizes,
// counts or indices do not fit is refused with a logged line naming the key:
// the geometry keeps no device buffer and draws from its arrays. False when
// the geometry's own element table (inline) could not be read.
bool GEO_ReadDeviceBuffers(Geometry *geometry, LOA_tdst_Cursor *cursor, uint32_t key, int inlineFlag);
struct GeometryElement;

// Gives back the element's index list.
void GEO_FreeElementIndices(GeometryElement *element);
// Gives back the device buffer and every element's index list.
void GEO_FreeDeviceBuffers(Geometry *geometry);
