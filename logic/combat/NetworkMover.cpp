// The network mover's set-up and clean-up tracks and its two procedures.
#include "logic/combat/NetworkMover.h"

#include <algorithm>
#include <iterator>

#include "NetworkMoverLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIparticles.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaterials.h"
#include "ai/builtins/AInetwork.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "base/memory/address32.h"
#include "logic/hero/VantorEffects.h"
#include "logic/shared/AIModel.h"

namespace {

// Keeps up to five copies of the mover's templates and feeds the hero a closeness value. The
// set-up track empties the copy words and stores the network's root; spawning then fills free
// words and points each copy's generator at that root, and the clean-up track destroys what the
// words still refer to. All of this state lives in the mover's instance words, so set-up has to
// run before the first spawn. The carrier's tracks are registered in the same list.
constexpr int32_t kCopies = 5, kHeroEntry = 0, kGeneratorEntry = 0;
constexpr float kNear2 = 9.0f, kFar2 = 100.0f;
constexpr MATH_tdst_Vector kUp{0.0f, 0.0f, 1.0f};

} // namespace

void NetworkMover_fn_SpawnCopies(OBJ_tdst_GameObject *mover) {
    SlotsNetworkMover::Procedure scope(mover);
    AI_tdst_Instance *self = Self();
    MATH_tdst_Vector at{}, sight{};
    AI_EvalFunc_OBJPosGet_C(mover, &at);
    AI_EvalFunc_OBJSightGet_C(mover, &sight);
    for (int32_t i = 0; i < kCopies; ++i) {
        OBJ_tdst_GameObject *source = AIModel_ResolveRef(SlotsNetworkMover::ao_Templates(self, i));
        // A word whose object no longer resolves counts as free, so calling this again replaces
        // lost copies and leaves live ones alone. A failed duplication leaves the word free for
        // the next call.
        if (!source || AIModel_ResolveRef(SlotsNetworkMover::ao_Copies(self, i))) continue;
        OBJ_tdst_GameObject *copy = AI_EvalFunc_OBJDuplicate_C(source, &at, source);
        if (!copy) continue;
        SlotsNetworkMover::ao_Copies(self, i) = AIModel_Ref(copy);
        AI_EvalFunc_OBJWorldReset_C(copy);
        AI_EvalFunc_OBJRotationSet_C(copy, &sight, &kUp);
        // A generator's reference is an object whose matrix it copies: the
        // network word (34) is no object, so the generators take the object
        // that stands for the network, its root (23).
        if (OBJ_tdst_GameObject *generator = AI_EvalFunc_FindEntry_C(copy, kGeneratorEntry))
            AI_EvalFunc_GFXParticleRefObjectSet_C(generator, AIModel_ResolveRef(SlotsNetworkMover::mo_NetworkRoot(self)));
    }
}

void NetworkMover_fn_FeedHeroProximity(OBJ_tdst_GameObject *mover) {
    SlotsNetworkMover::Procedure scope(mover);
    OBJ_tdst_GameObject *hero = AI_EvalFunc_AIGlobalGet_C(kHeroEntry);
    if (!hero) return;
    // The fade is linear in the squared distance, which avoids a square root: at 5 units d2 is 25
    // and the value is 1 - 16/91, about 0.82. The clamp keeps it between 0 and 1.
    const float d2 = std::clamp(AI_EvalFunc_OBJDistSquared_C(mover, hero), kNear2, kFar2);
    Vantor_fn_RaiseProximity(hero, 1.0f - (d2 - kNear2) / (kFar2 - kNear2));
}

int NetworkMover_SetUpTrack() {
    OBJ_tdst_GameObject *mover = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    AI_EvalFunc_MSGEnable_C(mover);
    // The words are only zeroed and nothing is destroyed, so running this while copies live would
    // lose the references the clean-up needs.
    for (int32_t i = 0; i < kCopies; ++i) SlotsNetworkMover::ao_Copies(self, i) = 0;
    if (auto *network = Mem_WordTo<NET_tdst_Network>(SlotsNetworkMover::mi_Network(self)))
        SlotsNetworkMover::mo_NetworkRoot(self) = AIModel_Ref(AI_EvalFunc_NETRootGet_C(network));
    else
        AIModel_Trace("NetworkMover : no network");
    return AIModel_C_TrackDone;
}

int NetworkMover_CleanUpTrack() {
    AI_tdst_Instance *self = Self();
    for (int32_t i = 0; i < kCopies; ++i) {
        OBJ_tdst_GameObject *copy = AIModel_ResolveRef(SlotsNetworkMover::ao_Copies(self, i));
        if (!copy) continue;
        const int result = OBJ_Destroy_C(copy);
        // Any other result is handed back with this word still set, so a later run skips the words
        // already cleared and tries the same copy again.
        if (result != AIModel_C_TrackDone) return result;
        SlotsNetworkMover::ao_Copies(self, i) = 0;
    }
    return AIModel_C_TrackDone;
}

namespace {

const AI_tdst_CompiledRow kRows[] = {{NetworkMover_C_SetUpKey, NetworkMover_SetUpTrack},
                                     {NetworkMover_C_CleanUpKey, NetworkMover_CleanUpTrack},
                                     {NetworkCarrier_C_StartKey, NetworkCarrier_Start},
                                     {NetworkCarrier_C_MessagesKey, NetworkCarrier_Messages},
                                     {NetworkCarrier_C_TravelKey, NetworkCarrier_Travel},
                                     {NetworkCarrier_C_BeginTravelKey, NetworkCarrier_BeginTravel}};
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr, SlotsNetworkMover::Info().ul_Words};

} // namespace

void NetworkMover_RegisterTracks() { AI_RegisterCompiledList(&g_list); }
