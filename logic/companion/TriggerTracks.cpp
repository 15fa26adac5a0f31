// The movie trigger's tracks.
#include "logic/companion/TriggerTracks.h"

#include <iterator>

#include "GlobalLayout.h"
#include "GlobalStateLayout.h"
#include "MovieTriggerLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AImovies.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/objects/LevelFlow.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"

namespace {

using M = SlotsMovieTrigger;

constexpr int32_t kSeriesLater[] = {10, 110, 820};
constexpr int32_t kSeriesGlobal = 830, kKindNumbered = 1;

// Indices into g_triggerTracksRefs, in the order of its initialiser.
enum { kTriggerTracksKeyGlobal, kKeyRun };
RefCache<2> g_triggerTracksRefs({{{'(', AIModel_C_Key_Global}, {'\'', MovieTrigger_C_RunKey}}});

// A half of the trigger word: 0 matches anything.
bool Matches(int32_t wanted, int32_t value) { return wanted == 0 || wanted == value; }

// Marks the trigger as fired before choosing a route, so it counts as spent whichever branch is
// taken. The number is the series plus ten per index: series 110 with index 2 gives 130.
void Fire(AI_tdst_Instance *self) {
    M::mi_Fired(self) = 1;
    const int32_t series = M::mi_MovieSeries(self), number = series + 10 * M::mi_MovieIndex(self);
    const int32_t kind = M::mi_MovieKind(self);
    // The series matter for this kind alone; another kind goes straight to the play call, even
    // with series 10 or 830.
    if (kind == kKindNumbered) {
        for (int32_t later : kSeriesLater)
            if (series == later) {
                if (AI_tdst_Instance *state = LevelFlow_State()) SlotsGlobalState::mi_PendingCinematic(state) = number;
                return;
            }
        if (series == kSeriesGlobal) {
            if (g_triggerTracksRefs.Object(kTriggerTracksKeyGlobal))
                SlotsGlobal::mi_PendingMovie(AIModel_GetRefInstance(g_triggerTracksRefs.Value(kTriggerTracksKeyGlobal))) = number;
            return;
        }
    }
    AI_EvalFunc_VIDPlayNumbered_C(kind, number, 1, 0);
}

} // namespace

int MovieTrigger_IdleTrack() {
    g_triggerTracksRefs.Refresh();
    AI_EvalFunc_AITrackChange_C(0, g_triggerTracksRefs.Function(kKeyRun));
    return AIModel_C_TrackDone;
}

int MovieTrigger_RunTrack() {
    g_triggerTracksRefs.Refresh();
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    const uint32_t word = uint32_t(M::mi_TriggerWord(self));
    // The low half is the message id, the high half its first integer: 0x00020007 gives id 7 and
    // first 2.
    const int32_t id = int32_t(word & 0xffff), first = int32_t(word >> 16);
    // Cleared before sending, so one notice goes out once. A target that does not resolve is
    // skipped.
    if (M::mi_Pending(self)) {
        M::mi_Pending(self) = 0;
        for (uint32_t target : {M::mo_TargetA(self), M::mo_TargetB(self)})
            if (OBJ_tdst_GameObject *object = AIModel_ResolveRef(target)) AI_EvalFunc_MSGSendSimple_C(object, id, first);
    }
    // Empties the whole queue and relies on MSGGetLast taking the message off it. Messages that do
    // not match, or that come when the trigger is disabled or has fired, are consumed too.
    while (AI_EvalFunc_MSGCount_C(me) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(me);
        if (!Matches(id, message.i_Id) || !Matches(first, message.i_Int1)) continue;
        if (!M::mi_Fired(self) && M::mi_Enabled(self)) Fire(self);
    }
    return AIModel_C_TrackDone;
}

namespace {

const AI_tdst_CompiledRow kRows[] = {{MovieTrigger_C_IdleKey, MovieTrigger_IdleTrack},
                                     {MovieTrigger_C_RunKey, MovieTrigger_RunTrack}};
// The row count follows the table, so a new track needs just its row in kRows.
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr, SlotsMovieTrigger::Info().ul_Words};

} // namespace

void TriggerTracks_Register() { AI_RegisterCompiledList(&g_list); }
