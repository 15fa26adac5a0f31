// Particle generators on the recording driver: generators made in memory
// (or loaded from the data kit's bytes) and kit objects whose visuals hold
// them, each with a particle state; the pool is registered and empty, the
// random generator seeded and the instance counter back at 2.
#pragma once

#include <vector>

#include "base/memory/allocator.h"
#include "graphics/effects/particle_generator.h"
#include "graphics/effects/particle_state.h"
#include "tests/graphics/effects/effect_fixture.h"

struct ParticleKit : EffectTypes {
    std::vector<ParticleGenerator *> generators;

    ParticleKit() {
        ParticleGen_Register();
        ParticleGen_gl_NextInstanceId = ParticleGen_C_FirstId;
    }
    ~ParticleKit() override {
        for (KitObject &kit : objects) ParticleState_Destroy(kit.visual.pst_ParticleData);
        for (ParticleGenerator *g : generators) Mem_Free(g);
        ParticleGen_gpst_TriggerObject = nullptr;
    }
    // An enabled generator of the capacity with nothing else set.
    ParticleGenerator *Generator(int32_t particles = 32, uint32_t flags = ParticleGen_Flag_On) {
        auto *g = static_cast<ParticleGenerator *>(Mem_AllocZeroed(sizeof(ParticleGenerator)));
        GraphicObject_Init(&g->st_Header, GRO_C_TypeParticleGenerator);
        g->l_ParticlesPerInstance = particles;
        g->l_InstanceCapacity = 1;
        g->ul_Flags = flags;
        g->l_ImpactSound = -1;
        g->uc_AtlasColumns = g->uc_AtlasRows = 1;
        Matrix_SetIdentity(&g->st_ReferenceMatrix);
        generators.push_back(g);
        return g;
    }
    // A visible object at the position whose visual holds the generator, with its state.
    OBJ_tdst_GameObject *Holder(ParticleGenerator *g, const MATH_tdst_Vector &at = {0, 0, 0}) {
        OBJ_tdst_GameObject *object = VisibleOwner(at);
        KitObject *kit = KitObjects()[object];
        kit->visual.pst_GraphicObject = &g->st_Header;
        ParticleState_Create(&kit->visual);
        return object;
    }
    static ParticleState *State(OBJ_tdst_GameObject *object) { return Particle_GetState(object); }
};
