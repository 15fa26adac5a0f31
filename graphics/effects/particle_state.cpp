// Particle states, instances and the pool; see particle_state.h.
#include "graphics/effects/particle_state.h"

#include <cstring>

#include "base/memory/allocator.h"
#include "graphics/engine_links.h"
#include "graphics/visual.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"

// Hands out particles in blocks of 32 and keeps, for each visual, a state with an array of emitter
// instances. The state is rebuilt when its stamp differs from the generator's; Particle_GetState
// and ParticleState_Ready both check this before handing it out. An instance owns its pool run,
// its second rotations and its emitter handle, so the code that moves or drops instances must
// leave one owner for each. Here only ParticlePool_Clear points the pool at its static array, so
// it has to come before the first allocation.
ParticlePool ParticleGen_gst_Pool;
int32_t ParticleGen_gl_NextInstanceId = ParticleGen_C_FirstId;

namespace {

Particle g_particles[ParticlePool_C_Blocks * ParticlePool_C_BlockSize];

// Rounds up to whole blocks: 32 particles take (32 + 31) / 32 = 1 block, 33 take 2.
int BlocksFor(int n) { return (n + ParticlePool_C_BlockSize - 1) / ParticlePool_C_BlockSize; }

// Block b is bit b % 32 of word b / 32, so block 37 is bit 5 of word 1. Blocks past the pool's end
// are ignored.
void MarkBlocks(int first, int count, bool used) {
    for (int b = first; b < first + count && b < ParticlePool_C_Blocks; ++b) {
        const uint32_t bit = 1u << (b % 32);
        uint32_t &word = ParticleGen_gst_Pool.aul_Used[b / 32];
        word = used ? word | bit : word & ~bit;
    }
}

// The handle is nulled after its release, so a second call on the same instance releases nothing.
void ReleaseHandle(ParticleInstance *instance) {
    if (instance->h_Emitter) Handle_Release(instance->h_Emitter);
    instance->h_Emitter = nullptr;
}

void FreeInstance(ParticleInstance *instance, int32_t particlesPerInstance) {
    ParticleInstance_ReleaseRun(instance, particlesPerInstance);
    Mem_Free(instance->pul_SecondRotations);
    instance->pul_SecondRotations = nullptr;
}

} // namespace

// The quaternion's 16 bytes span the 12 bytes of motion data and the rotation word after them; the
// assertion fails if a layout change separates the two.
MATH_tdst_Quaternion Particle_GetOrientation(const Particle *particle) {
    MATH_tdst_Quaternion q;
    static_assert(offsetof(Particle, ul_Rotation) - offsetof(Particle, st_Velocity) + 4 == sizeof q);
    std::memcpy(&q, &particle->st_Velocity, sizeof q);
    return q;
}

// Overwrites the velocity union and ul_Rotation together, so a particle given an orientation has
// no velocity or spin left.
void Particle_SetOrientation(Particle *particle, const MATH_tdst_Quaternion *orientation) {
    std::memcpy(&particle->st_Velocity, orientation, sizeof *orientation);
}

// First fit: a used block resets the run. With blocks 0 and 2 used, a request for 40 particles
// needs 2 blocks, passes over block 1 alone and takes 3 and 4, returning particle 96. The
// particles keep whatever contents they had.
Particle *ParticlePool_Alloc(int n) {
    if (n <= 0) return nullptr;
    const int wanted = BlocksFor(n);
    int run = 0, first = 0;
    for (int b = 0; b < ParticlePool_C_Blocks; ++b) {
        if (ParticleGen_gst_Pool.aul_Used[b / 32] & (1u << (b % 32))) {
            run = 0;
            continue;
        }
        if (run++ == 0) first = b;
        if (run == wanted) {
            MarkBlocks(first, wanted, true);
            return ParticleGen_gst_Pool.pst_Particles + first * ParticlePool_C_BlockSize;
        }
    }
    return nullptr;
}

// The count must round to the same number of blocks as the one allocated, since the pool does not
// record run lengths. Null or a pointer outside the pool is ignored.
void ParticlePool_Free(Particle *first, int n) {
    if (!first || n <= 0) return;
    const auto index = first - ParticleGen_gst_Pool.pst_Particles;
    if (index < 0 || index >= ParticlePool_C_Blocks * ParticlePool_C_BlockSize) return;
    MarkBlocks(int(index / ParticlePool_C_BlockSize), BlocksFor(n), false);
}

// Marks all blocks free without visiting the instances, so a run still held by one could be handed
// out again.
void ParticlePool_Clear() {
    std::memset(ParticleGen_gst_Pool.aul_Used, 0, sizeof ParticleGen_gst_Pool.aul_Used);
    ParticleGen_gst_Pool.pst_Particles = g_particles;
}

void ParticleState_Create(OBJ_tdst_Visual *visual) {
    auto *state = static_cast<ParticleState *>(Mem_AllocZeroed(sizeof(ParticleState)));
    // No generator stamp of 0 or more equals -1, so the first sync with one builds the instances.
    state->l_Stamp = -1;
    visual->pst_ParticleData = state;
    auto *graphic = static_cast<GraphicObject *>(visual->pst_GraphicObject);
    if (graphic && graphic->pst_Type->l_Type == GRO_C_TypeParticleGenerator)
        ParticleState_Sync(reinterpret_cast<ParticleGenerator *>(graphic), state);
}

void ParticleState_Sync(ParticleGenerator *generator, ParticleState *state) {
    if (state->l_Stamp == generator->l_ChangeStamp) return;
    // Must run before l_ParticlesPerInstance is replaced: the old count decides how many pool
    // blocks each instance gives back.
    ParticleState_Free(state);
    // The default of one instance is written back to the generator itself, not just to this state.
    if (generator->l_InstanceCapacity == 0) generator->l_InstanceCapacity = 1;
    state->l_Capacity = generator->l_InstanceCapacity;
    state->l_ParticlesPerInstance = generator->l_ParticlesPerInstance;
    if (state->l_ParticlesPerInstance != 0 && state->l_Capacity > 0) {
        state->pst_Instances = static_cast<ParticleInstance *>(
            Mem_AllocZeroed(uint32_t(state->l_Capacity) * sizeof(ParticleInstance)));
        ParticleInstance &first = state->pst_Instances[0];
        state->l_NumInstances = 1;
        // Id 1 lies below the counter's first value of 2, so no added instance shares it.
        first.l_Id = 1;
        Matrix_SetIdentity(&first.st_Matrix);
        // Type 0 makes ParticleInstance_Frame follow the object's matrix instead of this identity.
        first.st_Matrix.lType = 0;
        first.l_ToEmit = state->l_ParticlesPerInstance;
        ReleaseHandle(&first);
    }
    state->l_Stamp = generator->l_ChangeStamp;
}

ParticleState *ParticleState_Ready(OBJ_tdst_Visual *visual, ParticleGenerator *generator) {
    if (!visual->pst_ParticleData) ParticleState_Create(visual);
    auto *state = static_cast<ParticleState *>(visual->pst_ParticleData);
    ParticleState_Sync(generator, state);
    return state;
}

// l_Stamp is left as it was, so a later sync rebuilds only if the generator's stamp has changed.
void ParticleState_Free(ParticleState *state) {
    if (!state) return;
    for (int i = 0; i < state->l_NumInstances; ++i)
        FreeInstance(&state->pst_Instances[i], state->l_ParticlesPerInstance);
    Mem_Free(state->pst_Instances);
    state->pst_Instances = nullptr;
    state->l_NumInstances = 0;
    state->l_Capacity = 0;
}

void ParticleState_Destroy(void *state) {
    if (!state) return;
    ParticleState_Free(static_cast<ParticleState *>(state));
    Mem_Free(state);
}

// Unlike ParticleState_Ready this never creates a state; a visual without one gives null.
ParticleState *Particle_GetState(OBJ_tdst_GameObject *object) {
    ParticleGenerator *generator = Particle_GetGenerator(object);
    if (!generator) return nullptr;
    auto *state = static_cast<ParticleState *>(GFX_gst_EngineLinks.pfnpst_ObjectVisual(object)->pst_ParticleData);
    if (state) ParticleState_Sync(generator, state);
    return state;
}

void ParticleInstance_ReleaseRun(ParticleInstance *instance, int32_t particlesPerInstance) {
    ParticlePool_Free(instance->pst_Particles, particlesPerInstance);
    instance->pst_Particles = nullptr;
    instance->uw_NumParticles = 0;
    ReleaseHandle(instance);
}

// With type 0 and no object matrix, the answer falls back to the instance's own matrix.
const MATH_tdst_Matrix *ParticleInstance_Frame(const ParticleInstance *instance, OBJ_tdst_GameObject *object) {
    if (instance->st_Matrix.lType != 0) return &instance->st_Matrix;
    const MATH_tdst_Matrix *own = object ? GFX_gst_EngineLinks.pfnpst_ObjectMatrix(object, -1) : nullptr;
    return own ? own : &instance->st_Matrix;
}

// Returns the new instance's id, or -1 without an instance array or when the array is full and may
// not grow. It may move the array and reorder instances, so pointers and indices into it do not
// survive the call.
int32_t ParticleGen_AddInstance(ParticleGenerator *generator, OBJ_tdst_GameObject *object,
                                const MATH_tdst_Vector *position, const MATH_tdst_Vector *axis1,
                                const MATH_tdst_Vector *axis2, const MATH_tdst_Vector *axis3,
                                OBJ_tdst_GameObject *emitter) {
    ParticleState *state = Particle_GetState(object);
    if (!state || !state->pst_Instances) return -1;
    if (state->l_NumInstances >= state->l_Capacity) {
        ParticleGen_RemoveFinishedInstances(generator, state);
        if (state->l_NumInstances >= state->l_Capacity) {
            // The limit is tested before growing by two: a capacity of 31 grows to 33, and a full
            // array of 33 refuses.
            if (state->l_Capacity >= ParticleGen_C_MaxInstances) return -1;
            const int32_t grown = state->l_Capacity + 2;
            auto *instances = static_cast<ParticleInstance *>(Mem_AllocZeroed(uint32_t(grown) * sizeof(ParticleInstance)));
            // The byte copy passes the runs, rotations and handles to the new array, so only the
            // old array itself is freed.
            std::memcpy(instances, state->pst_Instances, size_t(state->l_Capacity) * sizeof(ParticleInstance));
            Mem_Free(state->pst_Instances);
            state->pst_Instances = instances;
            state->l_Capacity = grown;
        }
    }
    GFX_gst_EngineLinks.pfnv_SetNothingToDraw(object, false);
    ParticleInstance &instance = state->pst_Instances[state->l_NumInstances++];
    instance = ParticleInstance{};
    instance.l_Id = ParticleGen_gl_NextInstanceId++;
    if (ParticleGen_gl_NextInstanceId >= ParticleGen_C_IdWrap) ParticleGen_gl_NextInstanceId = ParticleGen_C_FirstId;
    instance.l_ToEmit = state->l_ParticlesPerInstance;
    instance.h_Emitter = emitter ? Handle_Acquire(emitter) : nullptr;
    // Without a first axis the instance copies the object's current orientation and takes only its
    // translation from position; it does not follow the object afterwards.
    if (!axis1 || Vec3_IsNull(axis1)) {
        const MATH_tdst_Matrix *own = GFX_gst_EngineLinks.pfnpst_ObjectMatrix(object, -1);
        if (own) instance.st_Matrix = *own;
        else Matrix_SetIdentity(&instance.st_Matrix);
        instance.st_Matrix.T = *position;
        instance.st_Matrix.lType |= MATH_Ci_Translation;
    } else {
        const MATH_tdst_Vector unit{1.0f, 1.0f, 1.0f};
        Matrix_Build(&instance.st_Matrix, axis1, axis2, axis3, position, &unit, MATH_Ci_Translation | MATH_Ci_Rotation);
    }
    instance.st_LocalMatrix = instance.st_Matrix;
    return instance.l_Id;
}

void ParticleGen_RemoveInstance(ParticleState *state, int32_t id) {
    for (int i = 0; i < state->l_NumInstances; ++i) {
        if (state->pst_Instances[i].l_Id != id) continue;
        FreeInstance(&state->pst_Instances[i], state->l_ParticlesPerInstance);
        const int last = state->l_NumInstances - 1;
        if (i != last) {
            // The last instance fills the gap, and its old slot is cleared so that its run and
            // handle are not owned twice.
            state->pst_Instances[i] = state->pst_Instances[last];
            state->pst_Instances[last] = ParticleInstance{};
        }
        --state->l_NumInstances;
        return;
    }
}

void ParticleGen_RemoveFinishedInstances(ParticleGenerator *generator, ParticleState *state) {
    if (!(generator->ul_Flags & ParticleGen_Flag_Burst)) return;
    // Starts at 1 to keep the first instance. After a removal i stays put, because the former last
    // instance now sits in that slot and is still to be tested.
    for (int i = 1; i < state->l_NumInstances;) {
        const ParticleInstance &instance = state->pst_Instances[i];
        if (instance.l_ToEmit == 0 && instance.uw_NumParticles == 0) ParticleGen_RemoveInstance(state, instance.l_Id);
        else ++i;
    }
}

// Expects the instance to hold no run, since pst_Particles is overwritten without being freed. The
// pointer is null when the pool has no long enough gap.
void ParticleGen_AllocParticles(ParticleGenerator *generator, ParticleState *state, int index) {
    ParticleInstance &instance = state->pst_Instances[index];
    instance.pst_Particles = ParticlePool_Alloc(state->l_ParticlesPerInstance);
    Mem_Free(instance.pul_SecondRotations);
    instance.pul_SecondRotations = nullptr;
    if (generator->ul_Flags & ParticleGen_Flag_Mesh)
        instance.pul_SecondRotations = static_cast<uint32_t *>(Mem_Allocate(8u * uint32_t(state->l_ParticlesPerInstance)));
}

int32_t ParticleGen_GetNextInstanceId() { return ParticleGen_gl_NextInstanceId; }
