// The companion cue's tracks.
#include "logic/combat/CompanionCue.h"

#include <iterator>

#include "CompanionCueLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/companion/Talise.h"
#include "logic/shared/AIModel.h"

namespace {

// An event (id 2) carries 206 or 207 in its integer, while 110 and 111 are tested here as message
// ids. kOrders uses 110 and 111 the other way, as the code inside an event.
constexpr int32_t kEvent = 2, kStartNotice = 110, kStopNotice = 111, kPressed = 206, kReleased = 207;
constexpr int32_t kAiByte = 130, kCompanionEntry = 1;

// The order of each kind: from the order sender (else the cue), about the order object (kind 1), its code.
struct Order {
    bool fromCue, withObject;
    int32_t code;
};
// Indexed by mi_OrderKind, so moving a row changes what a cue's kind sends. Kinds 0 and 1 share
// code 300 and differ in the second object; kind 3 sends code 110 with the cue itself as sender.
constexpr Order kOrders[] = {{false, false, 300}, {false, true, 300}, {false, false, 301},
                             {true, false, 110},  {true, false, 111}, {false, false, 303}};

enum { kKeySend, kKeyStop };
// The rows stand in the order of the enum above, which indexes them.
RefCache<2> g_refs({{{'\'', CompanionCue_C_SendKey}, {'\'', CompanionCue_C_StopKey}}});

} // namespace

int CompanionCue_InitTrack() {
    OBJ_tdst_GameObject *cue = AI_gpst_CurrentGameObject;
    AI_EvalFunc_MSGEnable_C(cue);
    AI_EvalFunc_AIByteSet_C(cue, kAiByte);
    return AIModel_C_TrackDone;
}

// Empties the queue before acting: of several starts and stops in one step, the one read last
// decides the function put on track 2, though each accepted start is counted.
int CompanionCue_MessageTrack() {
    g_refs.Refresh();
    OBJ_tdst_GameObject *cue = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    AI_tdst_Function *choice = nullptr;
    bool chosen = false;
    while (AI_EvalFunc_MSGCount_C(cue) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(cue);
        const bool start = (message.i_Id == kEvent && message.i_Int1 == kPressed) || message.i_Id == kStartNotice;
        const bool stop = (message.i_Id == kEvent && message.i_Int1 == kReleased) || message.i_Id == kStopNotice;
        if (start) {
            // A limit of -1 means no limit. With a limit of 2 the counts 0 and 1 pass and the
            // third start is refused, leaving any earlier choice of this step as it was.
            const int32_t limit = SlotsCompanionCue::mi_TriggerLimit(self);
            if (limit == -1 || SlotsCompanionCue::mi_TriggerCount(self) < limit) {
                SlotsCompanionCue::mi_TriggerCount(self) += 1;
                choice = g_refs.Function(kKeySend);
                chosen = true;
            }
        } else if (stop) {
            choice = g_refs.Function(kKeyStop);
            chosen = true;
        }
    }
    if (chosen) {
        // SendTrack measures its delay from this time, so another accepted start during the wait
        // begins the delay again.
        SlotsCompanionCue::mf_TriggerTime(self) = AI_EvalFunc_TIMEGet_C();
        AI_EvalFunc_AITrackChange_C(2, choice);
    }
    return AIModel_C_TrackDone;
}

int CompanionCue_SendTrack() {
    OBJ_tdst_GameObject *cue = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!AI_EvalFunc_TIMEElapsed_C(SlotsCompanionCue::mf_TriggerTime(self), SlotsCompanionCue::mf_Delay(self))) return AIModel_C_TrackDone;
    const int32_t kind = SlotsCompanionCue::mi_OrderKind(self);
    OBJ_tdst_GameObject *companion = AI_EvalFunc_AIGlobalGet_C(kCompanionEntry);
    // Without a companion, or with a kind outside the table, nothing is sent, yet the track is
    // still cleared below and the trigger is spent.
    if (companion && kind >= 0 && kind < int32_t(std::size(kOrders))) {
        const Order &order = kOrders[kind];
        AI_tdst_Message message{};
        message.st_Sender = Ref32::Of(order.fromCue ? cue : AIModel_ResolveRef(SlotsCompanionCue::mo_OrderSender(self)));
        if (order.withObject) message.st_Second = Ref32::Of(AIModel_ResolveRef(SlotsCompanionCue::mo_OrderObject(self)));
        message.i_Int1 = order.code;
        message.i_Id = kEvent;
        AI_EvalFunc_MSGSend_C(companion, &message);
    }
    // Clearing the track makes it one order per trigger; until the delay has passed the early
    // return leaves the track in place.
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

int CompanionCue_ReleaseTrack() {
    if (OBJ_tdst_GameObject *companion = AI_EvalFunc_AIGlobalGet_C(kCompanionEntry))
        Talise_fn_RemoveInteractionPoint(companion, AIModel_Ref(AI_gpst_CurrentGameObject));
    return AIModel_C_TrackDone;
}

namespace {

const AI_tdst_CompiledRow kRows[] = {{CompanionCue_C_MessageKey, CompanionCue_MessageTrack},
                                     {CompanionCue_C_SendKey, CompanionCue_SendTrack},
                                     {CompanionCue_C_InitKey, CompanionCue_InitTrack},
                                     {CompanionCue_C_ReleaseKey, CompanionCue_ReleaseTrack}};
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr, SlotsCompanionCue::Info().ul_Words};

} // namespace

// The list is registered by address, which its static storage keeps valid.
void CompanionCue_RegisterTracks() { AI_RegisterCompiledList(&g_list); }
