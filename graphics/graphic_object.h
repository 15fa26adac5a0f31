// Graphic objects, materials, lights and per-vertex data as game objects see
// them: shared records of the graphics kit, each with a use count that every
// holder raises once and drops once. The kit is not built yet: these are seams
// (nothing is counted, no light is made, every type is 0).
#pragma once

struct WOR_tdst_World;

constexpr int GRO_C_TypeParticleGenerator = 11;

void GRO_AddRef(void *graphicObject);
void GRO_Release(void *graphicObject);
void GEO_VertexDataAddRef(void *vertexData);
void GEO_VertexDataRelease(void *vertexData);

// The graphic object's kind; 0 for null.
int GRO_GetType(const void *graphicObject);
// Back to the state it had when loaded (a visual's graphic object and material).
void GRO_Reinit(void *graphicObject);
// A new light graphic object, or null.
void *GRO_CreateLight();
void GFX_FreeParticleData(void *particleData);
// Empties the world's three effect lists.
void GFX_DestroyWorldEffects(WOR_tdst_World *world, int mode);
