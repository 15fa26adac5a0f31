// Drawing particle generators: row 11's render operation.
//
// Once per display frame (several views of one frame simulate once) the
// render steps and emits the object's particles (particle_emit.h), then draws
// every live particle: as quads built in the effect core's scratch geometry,
// with colours and sizes derived from each particle's phase, or, for mesh
// particles, by drawing the generator's mesh object once per particle with
// its matrix put back afterwards. Generators marked for sorting go to the
// depth-sorted list first and are drawn from there. The scratch geometry's
// texture indices are 16 bits wide, so every atlas frame draws; atlases keep
// at most 255 frames. Main thread, inside the display's drawing of a world.
#pragma once

#include <cstdint>

#include "graphics/effects/particle_state.h"

struct DisplayData;
struct OBJ_tdst_GameObject;

void ParticleGen_Render(OBJ_tdst_GameObject *object);
// The two quad half-axes of the instance's particles; true when they are
// already scaled by the generator's constant sizes.
bool ParticleGen_SelectAxes(OBJ_tdst_GameObject *object, const ParticleGenerator *generator,
                            const ParticleInstance *instance, const DisplayData *display, MATH_tdst_Vector *axisA,
                            MATH_tdst_Vector *axisB);
void ParticleGen_DrawBillboards(OBJ_tdst_GameObject *object);
void ParticleGen_DrawMeshes(OBJ_tdst_GameObject *object);
