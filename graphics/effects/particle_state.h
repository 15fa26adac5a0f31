// The particles of one game object: a state held by its visual record, its
// emitter instances, and the process-wide pool their particles come from.
//
// Every visual gets a state when it is made (ParticleState_Create); the state
// is rebuilt from the generator (ParticleState_Sync) whenever the generator's
// change stamp differs from the state's, which drops every particle and every
// instance but a fresh first one. Each instance takes whole 32-particle
// blocks of ParticleGen_gst_Pool (320 blocks, one bitmap bit each), so
// emission allocates nothing per particle; a full pool leaves the instance
// without particles until its next emission. Instance ids come from one
// counter that starts at 2 and wraps to 2 at 0x8000000. Main thread only.
#pragma once

#include <cstdint>

#include "graphics/effects/particle_generator.h"
#include "sdk/MATHs/MATHmatrix.h"
#include "sdk/MATHs/MATHquat.h"
#include "sdk/MATHs/MATHvector.h"

struct LOA_tdst_Handle;

// Particle::ul_Flags.
constexpr uint32_t Particle_Flag_Birth = 0x1;
constexpr uint32_t Particle_Flag_Death = 0x2;
constexpr uint32_t Particle_Flag_Captured = 0x4;
constexpr uint32_t Particle_Flag_Static = 0x8;
constexpr uint32_t Particle_Flag_CornerTurns = 0x30; // quarter turns of a static particle's corners
constexpr int Particle_C_FrameShift = 8;             // bits 8-14: atlas frame
constexpr uint32_t Particle_Flag_Frame = 0x7F00;
constexpr uint32_t Particle_Flag_Backwards = 0x8000;
constexpr int Particle_C_TimerShift = 16; // bits 16-23: atlas frame timer, 1/120 s
constexpr uint32_t Particle_Flag_Timer = 0xFF0000;
constexpr uint32_t Particle_Flag_Attached = 0x10000000;
constexpr uint32_t Particle_Flag_SkeletonRelative = 0x20000000;

// The 12 bytes of motion data, read by what the particle is.
struct Particle_tdst_Attached {
    float f_PushSpeed;
    uint16_t uw_Triangle;
    uint8_t uc_Element;
    uint8_t auc_Weights[3];
};
struct Particle_tdst_SkeletonRelative {
    int16_t aw_Local[3]; // value x 32767
    uint8_t uc_Matrix;
};
struct Particle_tdst_Spiral {
    float f_RadiusPerRadian;
    float f_Angle;
    float f_Height;
};

struct Particle {
    uint32_t ul_Flags;
    MATH_tdst_Vector st_Pos;
    union {
        MATH_tdst_Vector st_Velocity;
        Particle_tdst_Attached st_Attached;
        Particle_tdst_SkeletonRelative st_Skeleton;
        Particle_tdst_Spiral st_Spiral;
    };
    // High 16 bits the angle in 1/65536 turns, bit 15 the spin's sign, bits 0-14
    // its magnitude per simulated frame.
    uint32_t ul_Rotation;
    float f_InvDuration;
    float f_TimeLeft;
    float f_SizeA;
    float f_SizeB;
};

// A static particle keeps its orientation in the motion data and the rotation word.
MATH_tdst_Quaternion Particle_GetOrientation(const Particle *particle);
void Particle_SetOrientation(Particle *particle, const MATH_tdst_Quaternion *orientation);

struct ParticleInstance {
    MATH_tdst_Matrix st_Matrix; // type word 0: the game object's own matrix
    int32_t l_Id;
    float f_EmitAccumulator;
    int32_t l_ToEmit;
    MATH_tdst_Matrix st_LocalMatrix;
    LOA_tdst_Handle *h_Emitter;
    MATH_tdst_Vector st_PrevPosition;
    uint8_t uc_Flags; // bit 0: st_PrevPosition is valid
    uint16_t uw_NumParticles;
    Particle *pst_Particles;
    uint32_t *pul_SecondRotations; // two words per particle
    float f_SimAccumulator;
};

struct ParticleState {
    ParticleInstance *pst_Instances;
    int32_t l_NumInstances;
    int32_t l_ParticlesPerInstance;
    int32_t l_Capacity;
    int32_t l_Stamp; // -1: never built
    uint32_t ul_LastFrame;
};

constexpr int ParticlePool_C_Blocks = 320;
constexpr int ParticlePool_C_BlockSize = 32;
constexpr int ParticlePool_C_Words = ParticlePool_C_Blocks / 32;
constexpr int32_t ParticleGen_C_MaxInstances = 33;
constexpr int32_t ParticleGen_C_FirstId = 2;
constexpr int32_t ParticleGen_C_IdWrap = 0x8000000;

struct ParticlePool {
    Particle *pst_Particles; // the static array, set by the registration
    uint32_t aul_Used[ParticlePool_C_Words];
};
extern ParticlePool ParticleGen_gst_Pool;
extern int32_t ParticleGen_gl_NextInstanceId;

// The first particle of ceil(n / 32) consecutive free blocks, or null.
Particle *ParticlePool_Alloc(int n);
void ParticlePool_Free(Particle *first, int n);
void ParticlePool_Clear();

// Per object.
void ParticleState_Create(OBJ_tdst_Visual *visual);
void ParticleState_Sync(ParticleGenerator *generator, ParticleState *state);
// The visual's state brought up to the generator: made first when the visual
// has none (a visual may get its generator after it was made).
ParticleState *ParticleState_Ready(OBJ_tdst_Visual *visual, ParticleGenerator *generator);
// Frees the instances' particles, rotations, handles and array; the record stays.
void ParticleState_Free(ParticleState *state);
// ParticleState_Free, then the record itself (a visual being freed).
void ParticleState_Destroy(void *state);
// The object's state synchronised with its generator; null without either.
ParticleState *Particle_GetState(OBJ_tdst_GameObject *object);

// Instances.
int32_t ParticleGen_AddInstance(ParticleGenerator *generator, OBJ_tdst_GameObject *object,
                                const MATH_tdst_Vector *position, const MATH_tdst_Vector *axis1,
                                const MATH_tdst_Vector *axis2, const MATH_tdst_Vector *axis3,
                                OBJ_tdst_GameObject *emitter);
void ParticleGen_RemoveInstance(ParticleState *state, int32_t id);
void ParticleGen_RemoveFinishedInstances(ParticleGenerator *generator, ParticleState *state);
void ParticleGen_AllocParticles(ParticleGenerator *generator, ParticleState *state, int index);
int32_t ParticleGen_GetNextInstanceId();
// Gives back an instance's particle run and releases its emitter handle.
void ParticleInstance_ReleaseRun(ParticleInstance *instance, int32_t particlesPerInstance);
// The instance's emitter frame: st_Matrix, or the object's matrix when its type word is 0.
const MATH_tdst_Matrix *ParticleInstance_Frame(const ParticleInstance *instance, OBJ_tdst_GameObject *object);
