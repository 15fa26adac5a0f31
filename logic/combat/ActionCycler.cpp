// The action cycler: each action track plays its action (step 0), waits for
// its end or its hold (step 1), then sets the state and hands track 2 on.
// As the sentinel, its walk, rest and startle tracks watch one or two objects
// (horizontal distances, compared squared) and start the alarm, leaving or
// alerted behaviour; another model alerts it through Sentinel_fn_Alert.
#include "logic/combat/ActionCycler.h"

#include <iterator>

#include "ActionCyclerLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/EnemyUtilities.h"

namespace {

// Runs an object as a state machine on track 2. Each track keeps its place in a step word, playing
// its action on one call and testing for the end on later ones, then hands on by writing the next
// state, clearing the step and swapping the track function. Restart messages and alerts arrive
// from outside: a restart hands on at once, while an alert only leaves a mark that the walk and
// rest tracks read when their action ends. The keys used for handing on are the ones registered in
// the table at the end.
constexpr uint32_t kMessages = 0x70001ae9, kOpening = 0x70001aef, kOpen = 0x70001af0, kClosing = 0x70001af1,
                   kAfterHold = 0x70001af2, kRestart = 0x70001af7, kClosed = 0x70001af8, kHoldOpen = 0x70001af9,
                   kHoldClosed = 0x70001b02, kHero = 0x70001b04;
constexpr int32_t kCommand = 7, kRestartCommand = 3;

// The order must match the rows of the reference cache below, since a key is used as an index into
// it; a new key needs a row at the same position and a larger cache size.
enum { kKeyOpen, kKeyClosing, kKeyAfterHold, kKeyRestart, kKeyClosed, kKeyHoldOpen, kKeyOpening };
RefCache<7> g_actionCyclerRefs({{{'\'', kOpen},
                     {'\'', kClosing},
                     {'\'', kAfterHold},
                     {'\'', kRestart},
                     {'\'', kClosed},
                     {'\'', kHoldOpen},
                     {'\'', kOpening}}});

// Clearing the step makes the next track play its action first; left at 1, it would test for the
// end of an action it never started. The cache must have been refreshed beforehand, as the tracks
// that hand on do on entry.
void HandOn(AI_tdst_Instance *self, int32_t state, int key) {
    SlotsActionCycler::mi_State(self) = state;
    SlotsActionCycler::mi_Step(self) = 0;
    AI_EvalFunc_AITrackChange_C(2, g_actionCyclerRefs.Function(key));
}

bool ActionCyclerFinished() { return AI_EvalFunc_ACTActionFinished_C(AI_gpst_CurrentGameObject) != 0; }

// Step 0 plays the action (once start allows it); step 1 hands on once done answers true.
template <typename Start, typename Done, typename Next> int TwoSteps(int32_t action, Start start, Done done, Next next) {
    g_actionCyclerRefs.Refresh();
    AI_tdst_Instance *self = Self();
    if (SlotsActionCycler::mi_Step(self) == 0) {
        // The step stays 0 on refusal, so start is asked again on the next call until it agrees.
        if (!start(self)) return AIModel_C_TrackDone;
        AI_EvalFunc_ACTActionSet_C(AI_gpst_CurrentGameObject, action);
        SlotsActionCycler::mi_Step(self) = 1;
        return AIModel_C_TrackDone;
    }
    if (done(self)) next(self);
    return AIModel_C_TrackDone;
}

bool Always(AI_tdst_Instance *) { return true; }
bool ActionDone(AI_tdst_Instance *) { return ActionCyclerFinished(); }
// Used as a start test that always agrees, so the time is stamped once, on the call that plays the
// action.
bool StampHold(AI_tdst_Instance *self) {
    SlotsActionCycler::mf_HoldStart(self) = AI_EvalFunc_TIMEGet_C();
    return true;
}

using Sentinel = SlotsActionCycler;
constexpr int32_t kAlarmed = 3, kLeaving = 4, kAlerted = 5, kResting = 1;
// Squares of 2, 5 and 8, to compare without a root. An object 3 away gives 9: too far for the near
// limit, inside the noticed one.
constexpr float kNear2 = 4.0f, kNoticed2 = 25.0f, kFar2 = 64.0f;

// The squared horizontal distance from the sentinel to the watched object; false when none is set.
bool WatchedDistance2(uint32_t watched, float *out) {
    OBJ_tdst_GameObject *object = AIModel_ResolveRef(watched);
    // The output is left unwritten here, so callers must test the result before reading it.
    if (!object) return false;
    MATH_tdst_Vector own, other;
    AI_EvalFunc_OBJPosGet_C(AI_gpst_CurrentGameObject, &own);
    AI_EvalFunc_OBJPosGet_C(object, &other);
    Enemy_fn_DistanceSquared2D(AI_gpst_CurrentGameObject, out, &own, &other);
    return true;
}
bool WatchedWithin(AI_tdst_Instance *self, float limit2) {
    float d2 = 0.0f;
    return (WatchedDistance2(Sentinel::mo_WatchedA(self), &d2) && d2 < limit2) ||
           (WatchedDistance2(Sentinel::mo_WatchedB(self), &d2) && d2 < limit2);
}
// Both watched objects beyond the limit: without a second one the sentinel never leaves by distance.
bool BothWatchedBeyond(AI_tdst_Instance *self, float limit2) {
    float a2 = 0.0f, b2 = 0.0f;
    // With limit 64, objects 9 and 7 away give 81 and 49, so the answer is false: one object still
    // in range is enough to hold the sentinel.
    return WatchedDistance2(Sentinel::mo_WatchedA(self), &a2) && a2 > limit2 && WatchedDistance2(Sentinel::mo_WatchedB(self), &b2) &&
           b2 > limit2;
}
void RaiseAlarm(AI_tdst_Instance *self) { HandOn(self, kAlarmed, kKeyOpening); }

} // namespace

int ActionCycler_OpeningTrack() {
    return TwoSteps(4, Always, ActionDone, [](AI_tdst_Instance *self) {
        // The open word picks the branch. While it is set the chain runs open, closing, hold,
        // startle and back here; closing has cleared it by then, so the second pass goes to the
        // closed track instead.
        if (SlotsActionCycler::mi_Open(self))
            HandOn(self, 4, kKeyOpen);
        else
            HandOn(self, 1, kKeyClosed);
    });
}

int ActionCycler_OpenTrack() {
    return TwoSteps(2, Always, ActionDone, [](AI_tdst_Instance *self) {
        if (SlotsActionCycler::mi_Open(self))
            HandOn(self, 5, kKeyClosing);
        else
            HandOn(self, 0, kKeyRestart);
    });
}

int ActionCycler_ClosingTrack() {
    // Serves as the start test, so action 8 waits for the delay. The open word is cleared on the
    // call that lets it start, before the action has played.
    const auto delayPassed = [](AI_tdst_Instance *self) {
        if (!AI_EvalFunc_TIMEElapsed_C(SlotsActionCycler::mf_DelayStart(self), SlotsActionCycler::mf_Delay(self))) return false;
        SlotsActionCycler::mi_Open(self) = 0;
        return true;
    };
    return TwoSteps(8, delayPassed, ActionDone, [](AI_tdst_Instance *self) { HandOn(self, 2, kKeyHoldOpen); });
}

int ActionCycler_HoldOpenTrack() {
    // The hold is timed from the moment action 6 was set, and its end does not depend on that
    // action having finished.
    const auto held = [](AI_tdst_Instance *self) {
        return AI_EvalFunc_TIMEElapsed_C(SlotsActionCycler::mf_HoldStart(self), SlotsActionCycler::mf_HoldOpen(self)) != 0;
    };
    return TwoSteps(6, StampHold, held, [](AI_tdst_Instance *self) { HandOn(self, 6, kKeyAfterHold); });
}

int ActionCycler_HoldClosedTrack() {
    // Shares the start stamp with the other hold track but has its own duration.
    const auto held = [](AI_tdst_Instance *self) {
        return AI_EvalFunc_TIMEElapsed_C(SlotsActionCycler::mf_HoldStart(self), SlotsActionCycler::mf_HoldClosed(self)) != 0;
    };
    return TwoSteps(4, StampHold, held, [](AI_tdst_Instance *self) { HandOn(self, 6, kKeyAfterHold); });
}

int ActionCycler_MessageTrack() {
    g_actionCyclerRefs.Refresh();
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    // Drains the whole queue in one call; anything but command 7 with value 3 is dropped, and a
    // second restart merely repeats the same hand-on.
    while (AI_EvalFunc_MSGCount_C(me) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(me);
        if (message.i_Id == kCommand && message.i_Int1 == kRestartCommand) HandOn(self, 0, kKeyRestart);
    }
    return AIModel_C_TrackDone;
}

int ActionCycler_HeroTrack() {
    SlotsActionCycler::mo_Hero(Self()) = AIModel_Ref(AI_EvalFunc_AIGlobalGet_C(0));
    return AIModel_C_TrackDone;
}

int Sentinel_Walk() {
    g_actionCyclerRefs.Refresh();
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    if (Sentinel::mi_SentinelStep(self) == 0) {
        AI_EvalFunc_ACTActionSet_C(me, 5);
        Sentinel::mi_SentinelStep(self) = 1;
        return AIModel_C_TrackDone;
    }
    if (!ActionCyclerFinished()) {
        // In mid-walk only an object closer than 2 raises the alarm; the wider limit of 5 counts
        // once the action has ended.
        if (WatchedWithin(self, kNear2)) RaiseAlarm(self);
        return AIModel_C_TrackDone;
    }
    // An alert wins over the distance test. With neither, the walk action is played again and the
    // step stays at 1.
    if (Sentinel::mi_Alerted(self))
        HandOn(self, kAlerted, kKeyClosing);
    else if (WatchedWithin(self, kNoticed2))
        RaiseAlarm(self);
    else
        AI_EvalFunc_ACTActionSet_C(me, 5);
    return AIModel_C_TrackDone;
}

int Sentinel_Rest() {
    g_actionCyclerRefs.Refresh();
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    if (Sentinel::mi_SentinelStep(self) == 0 || !ActionCyclerFinished()) {
        // The same action set again restarts it only once it has finished.
        AI_EvalFunc_ACTActionSet_C(me, 3);
        Sentinel::mi_SentinelStep(self) = 1;
        return AIModel_C_TrackDone;
    }
    // A pending rest, marked by the startle track, blocks both the alert and the distance test
    // until its time is up. The track then hands on to itself through the closed key, which sets
    // the resting state.
    if (Sentinel::mi_RestPending(self)) {
        if (AI_EvalFunc_TIMEElapsed_C(Sentinel::mf_RestStart(self), Sentinel::mf_RestDuration(self))) {
            Sentinel::mi_RestPending(self) = 0;
            HandOn(self, kResting, kKeyClosed);
        } else {
            AI_EvalFunc_ACTActionSet_C(me, 3);
        }
        return AIModel_C_TrackDone;
    }
    // Reached only with the action finished and no rest pending, so an alert that comes in earlier
    // waits in its word.
    if (Sentinel::mi_Alerted(self) || BothWatchedBeyond(self, kFar2)) HandOn(self, kLeaving, kKeyOpen);
    return AIModel_C_TrackDone;
}

int Sentinel_Startle() {
    return TwoSteps(7, Always, ActionDone, [](AI_tdst_Instance *self) {
        // Marked before the alarm, so that the next rest is a timed one.
        Sentinel::mi_RestPending(self) = 1;
        RaiseAlarm(self);
    });
}

void Sentinel_fn_Alert(OBJ_tdst_GameObject *sentinel) {
    Sentinel::Procedure scope(sentinel);
    AI_tdst_Instance *self = Self();
    Sentinel::mf_AlertTime(self) = AI_EvalFunc_TIMEGet_C();
    const int32_t state = Sentinel::mi_SentinelState(self);
    // State 0 gives 1.0 and leaving gives 0.5; any other state, such as resting, gives 0.
    Sentinel::mf_AlertFactor(self) = state == 0 ? 1.0f : state == kLeaving ? 0.5f : 0.0f;
    Sentinel::mi_Alerted(self) = 1;
}

namespace {

// The after-hold, restart and closed keys lead to the sentinel's startle, walk and rest, so
// handing on with one of them runs those functions.
const AI_tdst_CompiledRow kRows[] = {{kMessages, ActionCycler_MessageTrack},   {kOpening, ActionCycler_OpeningTrack},
                                     {kOpen, ActionCycler_OpenTrack},          {kClosing, ActionCycler_ClosingTrack},
                                     {kHoldOpen, ActionCycler_HoldOpenTrack},  {kHoldClosed, ActionCycler_HoldClosedTrack},
                                     {kHero, ActionCycler_HeroTrack},          {kAfterHold, Sentinel_Startle},
                                     {kRestart, Sentinel_Walk},                {kClosed, Sentinel_Rest}};
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr, SlotsActionCycler::Info().ul_Words};

} // namespace

// The list is registered by address, so it and its rows have static storage.
void ActionCycler_RegisterTracks() { AI_RegisterCompiledList(&g_list); }
