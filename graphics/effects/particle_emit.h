// Particle emission and simulation over the records of particle_state.h.
//
// Once per displayed frame the generator's render steps every live particle
// (ParticleGen_Simulate) and then emits the new ones (ParticleGen_Emit).
// Physics runs in whole 1/60-s steps and carries the rest of the frame over;
// a step works only on the particles live when it began, so a generator that
// is its own death child waits for the next frame for the particles it just
// made. Colours and sizes are not stored: the drawing derives them from the
// phase and the time left. Random numbers come from the engine's generator
// (MATH_rand, Math_RandomFloat). A phase of duration 0 keeps an inverse of
// 0, shapes and velocity modes that set nothing set zero, and a blast of a
// particle at its centre gives it no speed. Main thread only.
#pragma once

#include <cstdint>

#include "graphics/effects/particle_state.h"

struct OBJ_tdst_GameObject;

// The frame that takes world positions into one skeleton matrix's space, and that matrix's index.
extern MATH_tdst_Matrix ParticleGen_gst_SkeletonFrame;
extern uint8_t ParticleGen_guc_SkeletonIndex;
// Floor impacts that could play the sound; every period-th plays it.
extern uint32_t ParticleGen_gul_FloorHits;
extern uint32_t ParticleGen_gul_FloorHitPeriod;

// Emits what is due for every instance; forced > 0 emits that many per
// instance (as far as room allows). display: the emitter mesh's positions
// are the display's transformed vertices.
void ParticleGen_Emit(OBJ_tdst_GameObject *object, ParticleGenerator *generator, ParticleState *state, float dt,
                      int forced, int display);
// Advances every live particle by dt and retires finished instances; may switch the generator off.
void ParticleGen_Simulate(OBJ_tdst_GameObject *object, ParticleGenerator *generator, ParticleState *state, float dt,
                          int display);
// One static particle in the first instance (never in its last slot).
void ParticleGen_AddParticleAt(ParticleGenerator *generator, OBJ_tdst_GameObject *object,
                               const MATH_tdst_Vector *position, const MATH_tdst_Vector *axis1,
                               const MATH_tdst_Vector *axis2, const MATH_tdst_Vector *axis3, uint32_t extraFlags);
// Attached and skeleton-relative particles become free ones at rest.
void ParticleGen_DetachParticles(ParticleGenerator *generator, ParticleState *state, int display);
// Every particle's velocity toward (strength above 0) or away from the centre.
void ParticleGen_Blast(ParticleState *state, const MATH_tdst_Vector *centre, float strength, float falloff,
                       float jitter);
void ParticleGen_SetSkeletonFrame(const MATH_tdst_Matrix *frame, int index);
