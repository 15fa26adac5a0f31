// Two modifier types that hand their owner to a service of another subsystem.
//
// The particle source (type 30) makes another object's particle generator
// (the emitter's visual) emit from the owner: each time the owner has been
// drawn its Unapply points the generator at the owner and runs the
// generator's emission and particle step on the vertices just drawn, so
// particles leave a skinned or deformed surface where it is shown. From then
// on the generator's own drawing neither emits nor steps (it keeps those bits
// after the modifier is gone). An emitter whose visual holds no generator
// does nothing.
//
// The voice list (type 35) registers a numbered list of voice sound events
// for its owner with the voice manager at load and removes it at destroy,
// only when the manager accepted it (it takes at most 19 lists).
// Main thread; Load may run on the world loader thread.
#pragma once

#include <cstdint>

#include "engine/modifiers/MDFstruct.h"

struct ParticleGenerator;

// ul_Flags of the particle source: particles stick to the owner's surface.
constexpr uint32_t MDF_C_ParticleSource_Surface = 0x1;

struct MDF_tdst_ParticleSourceData {
    uint32_t ul_Flags;
    uint32_t ul_Value; // stored, never read
    OBJ_tdst_GameObject *pst_Emitter; // none: the modifier does nothing
};

struct MDF_tdst_VoiceListData {
    uint32_t ul_ListId;
    uint32_t ul_Count;
    uint32_t *pul_Sounds; // event handle words when resolved at load, else the stored editor ids
    uint32_t ul_Registered; // 1 when the voice manager took the list at load
};

void MDF_ParticleSource_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source);
void MDF_ParticleSource_Unapply(MDF_tdst_Modifier *modifier, void *subject);
uint32_t MDF_ParticleSource_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor);
// The generator emits from source's drawn vertices (on its triangles when surface is set).
void MDF_ParticleSource_Drive(ParticleGenerator *generator, OBJ_tdst_GameObject *emitter,
                              OBJ_tdst_GameObject *source, bool surface);

void MDF_VoiceList_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source);
void MDF_VoiceList_Destroy(MDF_tdst_Modifier *modifier);
uint32_t MDF_VoiceList_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor);
