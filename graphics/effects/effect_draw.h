// What the effect types share around their drawing: the frame delta, the
// main loop's running flag, the owner's visibility, the engine generator's
// random share, the size limit of the scratch geometry, the quad layout most
// types draw and the render-flag change around a draw of the scratch object.
#pragma once

#include <cstdint>

#include "base/memory/allocator.h"
#include "sdk/MATHs/MATHvector.h"

struct SpecialEffect;

// The scratch geometry indexes its vertices in 16 bits.
constexpr int Effect_C_MaxScratchVertices = 65536;

// A zeroed record of the type from the default allocator.
template <class T> T *Effect_NewRecord() { return static_cast<T *>(Mem_AllocZeroed(sizeof(T))); }
// A zeroed array of n records, or null for n = 0.
template <class T> T *Effect_NewArray(int n) {
    return n > 0 ? static_cast<T *>(Mem_AllocZeroed(uint32_t(n) * sizeof(T))) : nullptr;
}
// The array made n long: what fits of the old one is kept, the rest zeroed;
// the old array is freed, n = 0 gives null.
template <class T> T *Effect_ResizeArray(T *old, int oldCount, int n) {
    T *array = Effect_NewArray<T>(n);
    for (int i = 0; i < oldCount && i < n; ++i) array[i] = old[i];
    Mem_Free(old);
    return array;
}

float Effect_FrameDelta();
// Simulations advance only while the main loop turns.
bool Effect_LoopRunning();
// Drawn unless the owner's visibility byte is 0 (an effect without owner is drawn).
bool Effect_OwnerShown(const SpecialEffect *effect);
// The engine generator's next value as a share in [0, 1].
float Effect_Random();
// count (negative taken as 0) when count x perItem vertices fit the scratch
// geometry; otherwise a logged line naming what and -1, so the caller keeps
// its old size.
int Effect_FitCount(int count, int perItem, const char *what);

// Quad q of the scratch mesh: vertices and texture coordinates 4q to 4q + 3
// ((0,0), (1,0), (1,1), (0,1)), one colour for the four, triangles 2q and
// 2q + 1 over (0,1,2) and (2,3,0) with texture indices equal to the vertex ones.
void Effect_PutQuad(int q, const MATH_tdst_Vector corners[4], uint32_t colour);
// Reserves one quad with colours, puts it, material index 0, and draws it.
void Effect_DrawQuad(const MATH_tdst_Vector corners[4], uint32_t colour);
// Draws the scratch object with the display's render flags losing clear and
// gaining set, restored afterwards.
void Effect_DrawScratchFlagged(uint32_t clear, uint32_t set);
// The usual change: bits 0x100 and 0x20 off, 0x800 on.
constexpr uint32_t Effect_C_DrawClear = 0x120, Effect_C_DrawSet = 0x800;

// The pixel frame the screen-space types place themselves in: the display
// camera's viewport origin in whole pixels and its size in pixels.
struct EffectScreenFrame {
    float x, y, w, h;
};
EffectScreenFrame Effect_ScreenFrame();
// The world point of a pixel point at a depth (the display camera unchanged).
MATH_tdst_Vector Effect_ScreenToWorld(float x, float y, float depth);

inline MATH_tdst_Vector Effect_VecAdd(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline MATH_tdst_Vector Effect_VecSub(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline MATH_tdst_Vector Effect_VecScale(const MATH_tdst_Vector &a, float s) { return {a.x * s, a.y * s, a.z * s}; }
