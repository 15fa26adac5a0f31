// Particle generators on test-world objects: the object gets a visual (when
// it has none) holding a generator of its own, enabled and emitting nothing by
// itself, so the built-ins the models call act on a real generator; what they
// did is read back from the generator and the object's particle state.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJidentity.h"
#include "engine/OBJects/OBJstruct.h"
#include "graphics/effects/particle_generator.h"
#include "graphics/effects/particle_state.h"
#include "graphics/graphic_object.h"

// The object's generator, made for it (instance capacity grows to 33).
inline ParticleGenerator *GiveParticleGenerator(OBJ_tdst_GameObject *object, int32_t particles = 8) {
    // A world that never set up the kit's type table has no use counting on any row.
    if (!GFX_gast_TypeTable[GRO_C_TypeParticleGenerator].pfn_Retain) GFX_InitTypeTable();
    if (GFX_gast_TypeTable[GRO_C_TypeParticleGenerator].pfn_Load != ParticleGen_Load) ParticleGen_Register();
    const uint32_t identity = object->ul_IdentityFlags;
    if (!OBJ_pst_GetVisual(object))
        OBJ_ChangeIdentityFlags(object, identity | OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu, identity);
    auto *g = static_cast<ParticleGenerator *>(Mem_AllocZeroed(sizeof(ParticleGenerator)));
    GraphicObject_Init(&g->st_Header, GRO_C_TypeParticleGenerator);
    g->l_ParticlesPerInstance = particles;
    g->l_InstanceCapacity = 1;
    g->ul_Flags = ParticleGen_Flag_On;
    g->l_ImpactSound = -1;
    OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(object);
    GRO_Release(visual->pst_GraphicObject);
    visual->pst_GraphicObject = g;
    GRO_AddRef(g);
    return g;
}

// The positions of the instances added to the object's generator, in the order added.
inline std::vector<MATH_tdst_Vector> AddedInstances(OBJ_tdst_GameObject *object) {
    ParticleState *state = Particle_GetState(object);
    std::vector<std::pair<int32_t, MATH_tdst_Vector>> byId;
    for (int i = 1; state && i < state->l_NumInstances; ++i)
        byId.emplace_back(state->pst_Instances[i].l_Id, state->pst_Instances[i].st_Matrix.T);
    std::sort(byId.begin(), byId.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<MATH_tdst_Vector> at;
    for (const auto &[id, position] : byId) at.push_back(position);
    return at;
}
