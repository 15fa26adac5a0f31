// The looping sound's track, the self-removing track and the owner's list removal.
#include "logic/combat/SmallModels.h"

#include <array>
#include <iterator>

#include "LoopSoundLayout.h"
#include "NodeListOwnerLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIsound.h"
#include "logic/shared/AIModel.h"

namespace {

// Plays a sound for as long as its object is not silenced, lets a track remove itself after one
// run, and takes an object out of an owner's list of ten references.
constexpr int32_t kEffectsGroup = 2, kListed = 10;
RefCache<1> g_sound(std::array<AIModel_tdst_Key, 1>{{{'/', LoopSound_C_EventKey}}});

} // namespace

void NodeListOwner_fn_RemoveListed(OBJ_tdst_GameObject *owner, uint32_t object) {
    using S = SlotsNodeListOwner;
    S::Procedure scope(owner);
    AI_tdst_Instance *self = AI_gpst_CurrentInstance;
    OBJ_tdst_GameObject *wanted = AIModel_ResolveRef(object);
    // Empty entries resolve to null as well, so without this return a null object would match
    // them.
    if (!wanted) return;
    // Resolved objects are compared, not the stored words, and the loop does not stop at a match,
    // so duplicates go too. Entries are zeroed in place, which leaves gaps.
    for (int32_t i = 0; i < kListed; ++i)
        if (AIModel_ResolveRef(S::ao_Listed(self, i)) == wanted) S::ao_Listed(self, i) = 0;
}

int LoopSound_Track() {
    g_sound.Refresh();
    // The word is read on each run, so setting it stops further play requests.
    if (!SlotsLoopSound::mi_Silenced(AI_gpst_CurrentInstance))
        AI_EvalFunc_SNDPlayForced_C(AI_gpst_CurrentGameObject, kEffectsGroup, g_sound.Value(0));
    return AIModel_C_TrackDone;
}

int SelfRemoving_Track() {
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

namespace {

const AI_tdst_CompiledRow kSmallModelsRows[] = {{LoopSound_C_TrackKey, LoopSound_Track},
                                     {SelfRemoving_C_TrackKey, SelfRemoving_Track}};
// Both tracks are registered with the word count of SlotsLoopSound.
AI_tdst_CompiledList g_smallModelsList{kSmallModelsRows, int32_t(std::size(kSmallModelsRows)), nullptr, SlotsLoopSound::Info().ul_Words};

} // namespace

void SmallModels_RegisterTracks() { AI_RegisterCompiledList(&g_smallModelsList); }
