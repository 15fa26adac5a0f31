/*
 * Leads from an object index to a live object, from there to its script instance and then to a
 * single word of it. The accessors check that the instance exists and fits its layout before they
 * touch a word; a failed check ends in a null, a 0 or the shared scratch word, so word readers
 * need no test of their own. The object cache and the scratch word are the state held here.
 */
#include "logic/managers/HintShared.h"

#include "CameraLayout.h"
#include "GlobalStateLayout.h"
#include "VantorLayout.h"
#include "ai/AIinterp.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"

namespace {

// Rows stand in the order of Hint_tden_Object, because the enum value is used as the index; a new
// object needs its row and its enumerator at the same place.
RefCache<Hint_Object_Count> g_hintObjects({{{'(', AIModel_C_Key_HintManager},
                                            {'(', AIModel_C_Key_GlobalState},
                                            {'(', AIModel_C_Key_Hero},
                                            {'(', AIModel_C_Key_Camera},
                                            {'(', AIModel_C_Key_Global},
                                            {'(', AIModel_C_Key_CombatManager},
                                            {'(', AIModel_C_Key_ActorManager},
                                            {'(', AIModel_C_Key_IOListManager},
                                            {'(', AIModel_C_Key_Hud}}});

// What a missing object's word reads as; written back to 0 at every use.
int32_t g_hintScratch = 0;

// One word serves all misses: a value written through it is gone at the next miss, so a caller
// should not keep the reference.
int32_t &Scratch() {
    g_hintScratch = 0;
    return g_hintScratch;
}

} // namespace

OBJ_tdst_GameObject *Hint_Object(Hint_tden_Object which) {
    g_hintObjects.Refresh();
    return g_hintObjects.Object(which);
}

AI_tdst_Instance *Hint_Instance(Hint_tden_Object which) {
    OBJ_tdst_GameObject *object = Hint_Object(which);
    return object ? AI_InstanceOf(object) : nullptr;
}

int32_t *Hint_Counter(int32_t entry) {
    if (entry < 0 || entry >= Hint_C_CountedEntries) return nullptr;
    AI_tdst_Instance *state = Hint_Instance(Hint_Object_GlobalState);
    if (!state || !SlotsGlobalState::Fits(state)) return nullptr;
    return &SlotsGlobalState::at_HintCounters(state, entry);
}

int32_t Hint_CounterValue(int32_t entry) {
    const int32_t *counter = Hint_Counter(entry);
    return counter ? *counter : 0;
}

int32_t Hint_CameraHint() {
    AI_tdst_Instance *camera = Hint_Instance(Hint_Object_Camera);
    return camera && SlotsCamera::Fits(camera) ? SlotsCamera::ViewMode(camera) : 0;
}

int32_t &Hint_GlobalStateWord(uint32_t word) {
    AI_tdst_Instance *state = Hint_Instance(Hint_Object_GlobalState);
    if (!state || !SlotsGlobalState::Fits(state)) return Scratch();
    return SlotsGlobalState::i32(state, word);
}

int32_t &Hint_HeroWord(uint32_t word) {
    AI_tdst_Instance *hero = Hint_Instance(Hint_Object_Hero);
    if (!hero || !SlotsVantor::Fits(hero)) return Scratch();
    return SlotsVantor::i32(hero, word);
}
