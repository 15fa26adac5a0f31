/*
 * Steers a flow through nine positions and shows where it ends by switching particle emitters. The
 * message track hands lever events to fn_ForgePuzzleEvent, which begins a turn and steps the
 * valve, or ends the turn; when no turn is pending, TraceFlow works out the new end from the four
 * settings. The pending count, flow position, valve settings and timed-pipe list live in the
 * puzzle's instance, shared by the procedures and tracks. Init must run first, as it fills the
 * emitter table that MoveFlow indexes.
 */
#include "logic/objects/ForgePuzzle.h"

#include <array>
#include <iterator>

#include "ForgePuzzleLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIparticles.h"
#include "logic/shared/AIModel.h"

namespace forge_puzzle {

using S = SlotsForgePuzzle;

using W = ForgePuzzleLayout;

RefCache<1> g_refs(std::array<AIModel_tdst_Key, 1>{{{'\'', ForgePuzzle_C_TimedPipesKey}}});

constexpr int32_t kActive = 0x40, kSuspended = 0x40000, kTimedPipes = 10, kValves = 4;
constexpr float kPipeTime = 1.0f;
// kInitValues holds the very settings that TraceFlow follows to position 8: 2 lets the flow past
// valve 0, 4 past valve 1, 3 past valve 2, and 1 at valve 3 ends at 8.
constexpr int32_t kSettings[4] = {3, 3, 2, 2}, kInitValues[4] = {2, 4, 3, 1};
constexpr int32_t kEvent = 2, kStart = 110, kStop = 111, kTurnUp = 239, kTurnDown = 240, kReleased = 207;
constexpr int32_t kTimedPipesTrack = 4, kSolved = 8;

// Per valve: its lever and companion; the flow position a turn cuts back to
// when the flow runs past it (above the threshold); the setting before the
// turn that lights the branch's first two pipes, and the one that lights all three.
struct Valve {
    uint32_t lever, companion;
    int32_t threshold, cutTo;
    int32_t twoPipes, threePipes;
    uint32_t pipes[3];
};
// Row order is valve order, matching the setting index and TraceFlow's switches. Valve 0's
// threshold of -1 lies below positions 0 to 8, so its turn acts wherever the flow ends; valve 2
// acts only on a flow past 4, that is at 5 to 8.
constexpr Valve kValveTable[kValves] = {
    {W::mo_Valve0Lever, W::mo_Valve0Companion, -1, 0, 3, 2, {W::mo_Position1Emitter, W::mo_Valve0PipeA, W::mo_Valve0PipeB}},
    {W::mo_Valve1Lever, W::mo_Valve1Companion, 2, 2, 3, 4, {W::mo_Position3Emitter, W::mo_Valve1PipeA, W::mo_Valve1PipeB}},
    {W::mo_Valve2Lever, W::mo_Valve2Companion, 4, 4, 2, 3, {W::mo_Position5Emitter, W::mo_Valve2PipeA, W::mo_Valve2PipeB}},
    {W::mo_Valve3Lever, W::mo_Valve3Companion, 6, 6, 2, 1, {W::mo_Position7Emitter, W::mo_Valve3PipeA, W::mo_Valve3PipeB}},
};

void EmitterOff(uint32_t ref) {
    if (OBJ_tdst_GameObject *emitter = AIModel_ResolveRef(ref))
        AI_EvalFunc_GFXParticleFlagsSetMask_C(emitter, kSuspended, 0);
}

void EmitterOn(uint32_t ref) {
    if (OBJ_tdst_GameObject *emitter = AIModel_ResolveRef(ref))
        AI_EvalFunc_GFXParticleFlagsSetMask_C(emitter, kActive, kSuspended);
}

// The flow ends at the position: its emitter alone of the two lights.
void MoveFlow(AI_tdst_Instance *self, int32_t position) {
    // A reference into the instance, so the assignment at the end stores the new position. The
    // range test guards the table read against an old position outside 0 to 8; the new position
    // gets no such test, so callers must pass one in range.
    int32_t &current = S::mi_FlowPosition(self);
    if (current >= 0 && current < 9)
        EmitterOff(S::mo_FlowEmitters(self, current));
    EmitterOn(S::mo_FlowEmitters(self, position));
    current = position;
}

// Where the flow from the source ends with the current settings; -1 when
// valve 0 lets nothing through.
int32_t TraceFlow(AI_tdst_Instance *self) {
    // Walks the valves from the source and stops at the first one that doesn't pass the flow on.
    // The starting settings 3, 3, 2, 2 end at once at 1; 2, 3, 2, 2 passes valve 0 and ends at 3;
    // 2, 4, 3, 1 passes three valves and reaches 8.
    switch (S::mi_ValveSetting(self, 0)) {
    case 3: return 1;
    case 2: break;
    default: return -1;
    }
    switch (S::mi_ValveSetting(self, 1)) {
    case 1:
    case 2: return 2;
    case 3: return 3;
    default: break;
    }
    switch (S::mi_ValveSetting(self, 2)) {
    case 2: return 5;
    case 3: break;
    default: return 4;
    }
    switch (S::mi_ValveSetting(self, 3)) {
    case 1: return kSolved;
    case 2: return 7;
    default: return 6;
    }
}

// The valve whose lever sent the event, or -1.
int32_t ValveOf(AI_tdst_Instance *self, uint32_t sender) {
    // A zero sender matches no valve; without that test it would match a lever slot left at 0.
    for (int32_t v = 0; v < kValves; ++v)
        if (sender && S::ref(self, kValveTable[v].lever) == sender)
            return v;
    return -1;
}

int Init() {
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self))
        return AIModel_C_TrackDone;
    S::mi_PendingTurns(self) = 0;
    // Agrees with what TraceFlow gives for kSettings, so the stored position and the lit emitter
    // match the valves before any turn.
    S::mi_FlowPosition(self) = 1;
    for (int32_t i = 0; i < 4; ++i) {
        S::mi_ValveSetting(self, i) = S::mi_PreviousSetting(self, i) = kSettings[i];
        S::mi_InitValues(self, i) = kInitValues[i];
    }
    const uint32_t positions[] = {
        S::mo_Position0Emitter(self), S::mo_Position1Emitter(self), S::mo_Position2Emitter(self),
        S::mo_Position3Emitter(self), S::mo_Position4Emitter(self), S::mo_Position5Emitter(self),
        S::mo_Position6Emitter(self), S::mo_Position7Emitter(self), S::mo_Position8Emitter(self)};
    // Flow position n's emitter, for the message track to switch.
    for (int32_t i = 0; i < 9; ++i)
        S::mo_FlowEmitters(self, i) = positions[i];
    const uint32_t network[] = {
        S::mo_Position0Emitter(self), S::mo_Position1Emitter(self), S::mo_Valve0PipeA(self), S::mo_Valve0PipeB(self),
        S::mo_Position2Emitter(self), S::mo_Position3Emitter(self), S::mo_Valve1PipeA(self), S::mo_Valve1PipeB(self),
        S::mo_Position4Emitter(self), S::mo_Position5Emitter(self), S::mo_Valve2PipeA(self), S::mo_Valve2PipeB(self),
        S::mo_Position6Emitter(self), S::mo_Position7Emitter(self), S::mo_Valve3PipeA(self), S::mo_Valve3PipeB(self),
        S::mo_Position8Emitter(self)};
    // All 17 go dark before position 1 is lit, since the network list holds that emitter too.
    for (uint32_t ref : network)
        EmitterOff(ref);
    if (OBJ_tdst_GameObject *first = AIModel_ResolveRef(S::mo_Position1Emitter(self)))
        AI_EvalFunc_GFXParticleFlagsSetMask_C(first, kActive, kSuspended);
    AI_EvalFunc_MSGEnable_C(AI_gpst_CurrentGameObject);
    return AIModel_C_TrackDone;
}

int TimedPipes() {
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self))
        return AIModel_C_TrackDone;
    // A new turn moves mf_LastTurn and so restarts the wait: turns at 10.0 and 10.6 keep this
    // track waiting until after 11.6.
    if (!(AI_EvalFunc_TIMEGet_C() > S::mf_LastTurn(self) + kPipeTime))
        return AIModel_C_TrackDone;
    for (int32_t i = 0; i < kTimedPipes && S::mo_TimedPipes(self, i); ++i)
        EmitterOff(S::mo_TimedPipes(self, i));
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

const AI_tdst_CompiledRow kRows[] = {
    {ForgePuzzle_C_InitKey, ::ForgePuzzle_InitTrack},
    {ForgePuzzle_C_TimedPipesKey, ::ForgePuzzle_TimedPipesTrack},
    {ForgePuzzle_C_MessageKey, ::ForgePuzzle_MessageTrack},
};
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr, S::Info().ul_Words};

int Message() {
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    if (!S::Fits(Self()))
        return AIModel_C_TrackDone;
    while (AI_EvalFunc_MSGCount_C(me) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(me);
        if (message.i_Id == kEvent)
            fn_ForgePuzzleEvent(me, AIModel_ResolveRef(message.st_Sender.ul_Word), message.i_Int1);
    }
    return AIModel_C_TrackDone;
}

} // namespace forge_puzzle

void Forge_fn_SendMessage(OBJ_tdst_GameObject *puzzle, int32_t id, int32_t value, uint32_t target) {
    OBJ_tdst_GameObject *object = AIModel_ResolveRef(target);
    if (!object)
        return;
    AI_tdst_Message message{};
    AI_EvalFunc_MSGClear_C(&message);
    message.i_Id = id;
    message.i_Int1 = value;
    message.st_Sender.ul_Word = AIModel_Ref(puzzle);
    AI_EvalFunc_MSGSend_C(object, &message);
}

void Forge_fn_TurnValve(OBJ_tdst_GameObject *puzzle, int32_t valve, int32_t code) {
    using namespace forge_puzzle;
    S::Procedure scope(puzzle);
    AI_tdst_Instance *self = Self();
    int32_t &setting = S::mi_ValveSetting(self, valve);
    S::mi_PreviousSetting(self, valve) = setting;
    // Wraps at both ends: up from 4 gives 1, down from 1 gives 4.
    if (code == kTurnUp)
        setting = setting + 1 > 4 ? 1 : setting + 1;
    else if (code == kTurnDown)
        setting = setting - 1 < 1 ? 4 : setting - 1;
}

void Forge_fn_OpenTimedPipes(OBJ_tdst_GameObject *puzzle, int32_t valve) {
    using namespace forge_puzzle;
    S::Procedure scope(puzzle);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    int32_t slot = 0;
    while (slot < kTimedPipes && S::mo_TimedPipes(self, slot))
        ++slot;
    if (slot == kTimedPipes)
        AIModel_Trace("Out of space in TimedPipes");
    // Counted even when the flow doesn't reach this valve, because the release that follows takes
    // one off whatever happened here.
    ++S::mi_PendingTurns(self);
    const Valve &row = kValveTable[valve];
    // From the starting state, a turn of valve 0 finds the flow at 1, above -1, moves it to 0 and,
    // with the setting still 3, lights two pipes. A turn of valve 1 finds 1 not above 2 and lights
    // nothing.
    if (S::mi_FlowPosition(self) > row.threshold) {
        MoveFlow(self, row.cutTo);
        const int32_t setting = S::mi_ValveSetting(self, valve);
        const int32_t pipes = setting == row.twoPipes ? 2 : setting == row.threePipes ? 3 : 0;
        // A full list keeps the turn's pipes lit without storing them.
        for (int32_t i = 0; i < pipes; ++i) {
            const uint32_t pipe = S::ref(self, row.pipes[i]);
            if (slot < kTimedPipes)
                S::mo_TimedPipes(self, slot++) = pipe;
            EmitterOn(pipe);
        }
    }
    // The count already includes this turn, so 2 means another one was still pending when it
    // began.
    if (S::mi_PendingTurns(self) >= 2)
        AI_EvalFunc_AITrackChange_C(kTimedPipesTrack, g_refs.Function(0));
}

void Forge_fn_ReleaseTurn(OBJ_tdst_GameObject *puzzle) {
    using namespace forge_puzzle;
    S::Procedure scope(puzzle);
    AI_tdst_Instance *self = Self();
    int32_t &pending = S::mi_PendingTurns(self);
    // With two turns pending, the first release just drops the count to 1; the second one traces
    // the flow.
    if (--pending > 0)
        return;
    // A release no turn began leaves no debt for the next turn to pay.
    pending = 0;
    for (int32_t i = 0; i < kTimedPipes; ++i)
        S::mo_TimedPipes(self, i) = 0;
    const int32_t end = TraceFlow(self);
    // With no end or an unchanged one the stored position stays as it is, and a puzzle already at
    // 8 doesn't send its solved messages a second time.
    if (end < 0 || end == S::mi_FlowPosition(self))
        return;
    MoveFlow(self, end);
    if (end != kSolved)
        return;
    for (const Valve &row : kValveTable)
        Forge_fn_SendMessage(puzzle, kStop, 0, S::ref(self, row.lever));
    Forge_fn_SendMessage(puzzle, kStart, 0, S::mo_SolvedTarget0(self));
    Forge_fn_SendMessage(puzzle, kStart, 0, S::mo_SolvedTarget1(self));
}

void fn_ForgePuzzleEvent(OBJ_tdst_GameObject *puzzle, OBJ_tdst_GameObject *sender, int32_t event) {
    using namespace forge_puzzle;
    S::Procedure scope(puzzle);
    AI_tdst_Instance *self = Self();
    const int32_t valve = ValveOf(self, AIModel_Ref(sender));
    if (valve < 0)
        return;
    const uint32_t companion = S::ref(self, kValveTable[valve].companion);
    if (event == kTurnUp || event == kTurnDown) {
        S::mf_LastTurn(self) = AI_EvalFunc_TIMEGet_C();
        // Order matters: the pending count is tested before OpenTimedPipes raises it, so the first
        // of overlapping turns alone starts its companion, and OpenTimedPipes reads the setting
        // before TurnValve steps it.
        if (S::mi_PendingTurns(self) == 0)
            Forge_fn_SendMessage(puzzle, kStart, 0, companion);
        Forge_fn_OpenTimedPipes(puzzle, valve);
        Forge_fn_TurnValve(puzzle, valve, event);
    } else if (event == kReleased) {
        Forge_fn_SendMessage(puzzle, kStop, 0, companion);
        Forge_fn_ReleaseTurn(puzzle);
    }
}

// The model keeps its code in a namespace of its own; its entry points forward.
int ForgePuzzle_InitTrack() { return forge_puzzle::Init(); }
int ForgePuzzle_TimedPipesTrack() { return forge_puzzle::TimedPipes(); }
int ForgePuzzle_MessageTrack() { return forge_puzzle::Message(); }
void ForgePuzzle_RegisterTracks() { AI_RegisterCompiledList(&forge_puzzle::g_list); }
