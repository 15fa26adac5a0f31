/*
 * Moves the hero to a set destination shortly after being asked, then reports the move. Messages
 * stamps the request time and puts Relocate on track 2; Relocate keeps its track until the delay
 * is over and a destination resolves, then does everything in one pass and clears the track. The
 * two share the request time held in the instance. The move uses up the destination, so a new one
 * must be set for the next. The hero, rewind manager, relay, linked object and registry are
 * optional: what does not resolve is skipped.
 */
#include "logic/objects/RelocationPoint.h"

#include <array>
#include <iterator>

#include "IO_RelocationPointLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIsound.h"
#include "logic/objects/IOListManager.h"
#include "logic/objects/VCRManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace relocation_point {

using S = SlotsIO_RelocationPoint;

// The order must match the key list of g_pointRefs below, as Object and Function are called with
// these values.
enum { kHero, kRewind, kRelay, kRegistry, kRelocateRow, kKeys };
RefCache<kKeys> g_pointRefs(std::array<AIModel_tdst_Key, kKeys>{{{'(', AIModel_C_Key_Hero},
                                                                  {'(', AIModel_C_Key_RewindManager},
                                                                  {'(', AIModel_C_Key_FeedbackRelay},
                                                                  {'(', AIModel_C_Key_IOListManager},
                                                                  {'\'', IO_RelocationPoint_C_RelocateKey}}});

constexpr int32_t kActivate = 110, kLevelEvent = 2, kHeroMoved = 254, kRelayCommand = 8, kEventCode = 352,
                  kHeroDynamicsFlag = 0x40000, kSounds = 5;
constexpr float kSettle = 0.1f, kRewindLockOut = 20.0f, kRelayDelay = 0.9f;

// The sender stays as MSGClear leaves it; callers that want one fill in st_Sender before sending.
AI_tdst_Message Message(int32_t id, int32_t first, int32_t second) {
    AI_tdst_Message message{};
    AI_EvalFunc_MSGClear_C(&message);
    message.i_Id = id;
    message.i_Int1 = first;
    message.i_Int2 = second;
    return message;
}

// An event of 0 marks an empty slot. Kinds 1 and 2 are played on this object, other kinds go to
// SNDStatePlay, which takes no object.
void PlaySounds(OBJ_tdst_GameObject *me, AI_tdst_Instance *self) {
    for (int32_t i = 0; i < kSounds; ++i) {
        const int32_t kind = S::mi_SoundKind(self, i);
        const uint32_t event = uint32_t(S::mi_SoundEvent(self, i));
        if (!event)
            continue;
        if (kind == 1 || kind == 2)
            AI_EvalFunc_SNDCall_C(me, kind, event);
        else
            AI_EvalFunc_SNDStatePlay_C(kind, event);
    }
}

int Messages() {
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self))
        return AIModel_C_TrackDone;
    g_pointRefs.Refresh();
    while (AI_EvalFunc_MSGCount_C(me) > 0) {
        if (AI_EvalFunc_MSGGetLast_C(me)->i_Id != kActivate)
            continue;
        // Each further 110 stamps the time anew, so the delay counts from the latest request:
        // asked at 5.00 s and again at 5.06 s, the move waits until about 5.16 s.
        S::mf_RequestTime(self) = AI_EvalFunc_TIMEGet_C();
        AI_EvalFunc_AITrackChange_C(2, g_pointRefs.Function(kRelocateRow));
    }
    return AIModel_C_TrackDone;
}

// Not built: the trap procedure a relocation runs on the object of word 5, no rule given: the relocation names it,
// but the model it points to has no trap procedure and nothing says what it does. Nothing runs on that object.
int Relocate() {
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self))
        return AIModel_C_TrackDone;
    g_pointRefs.Refresh();
    OBJ_tdst_GameObject *destination = AIModel_ResolveRef(S::mo_Destination(self));
    // Returning here leaves the track set, so the test is made again on the next run. A request
    // with no destination therefore waits until one is set.
    if (!destination || AI_EvalFunc_TIMEGet_C() - S::mf_RequestTime(self) < kSettle)
        return AIModel_C_TrackDone;
    if (OBJ_tdst_GameObject *hero = g_pointRefs.Object(kHero)) {
        AI_EvalFunc_DYNFlagsSetMask_C(hero, kHeroDynamicsFlag, 0);
        const MATH_tdst_Vector at = VectorOps::PositionOf(destination);
        AI_EvalFunc_OBJPosSet_C(hero, &at);
        AI_EvalFunc_COLZoneOffsetSet_C(hero, &at);
        // Cleared here and in the branch without a hero, so a later 110 cannot reuse the old
        // destination.
        S::mo_Destination(self) = 0;
        AI_EvalFunc_OBJWorldListsLeave_C(hero);
        AI_tdst_Message moved = Message(kLevelEvent, kHeroMoved, S::mi_HeroValue(self));
        AI_EvalFunc_MSGSend_C(hero, &moved);
    } else {
        S::mo_Destination(self) = 0;
    }
    if (OBJ_tdst_GameObject *rewind = g_pointRefs.Object(kRewind))
        VCR_Manager_fn_SetNegativeTimeAvailable(rewind, kRewindLockOut);
    if (OBJ_tdst_GameObject *relay = g_pointRefs.Object(kRelay)) {
        AI_tdst_Message command = Message(kRelayCommand, kActivate, S::mi_RelayValue(self));
        // The sender is the object named in mo_RelayObject, not this point as in the two messages
        // below.
        command.st_Sender.ul_Word = S::mo_RelayObject(self);
        AI_EvalFunc_MSGSendDelayed_C(relay, &command, kRelayDelay);
    }
    if (OBJ_tdst_GameObject *linked = AIModel_ResolveRef(S::mo_Linked(self))) {
        AI_tdst_Message notice = Message(kActivate, 0, 0);
        notice.st_Sender.ul_Word = AIModel_Ref(me);
        AI_EvalFunc_MSGSend_C(linked, &notice);
    }
    OBJ_tdst_GameObject *registry = g_pointRefs.Object(kRegistry);
    // Only -1 means that there is no event; 0 is a number like the others and is sent.
    if (S::mi_EventNumber(self) != -1 && registry) {
        AI_tdst_Message event = Message(kLevelEvent, kEventCode, S::mi_EventNumber(self));
        event.st_Sender.ul_Word = AIModel_Ref(me);
        IOListManager::fn_NotifyListeners(registry, &event);
    }
    PlaySounds(me, self);
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

const AI_tdst_CompiledRow kRows[] = {
    {IO_RelocationPoint_C_MessageKey, ::IO_RelocationPoint_MessageTrack},
    {IO_RelocationPoint_C_RelocateKey, ::IO_RelocationPoint_RelocateTrack},
};
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr, S::Info().ul_Words};

} // namespace relocation_point

int IO_RelocationPoint_MessageTrack() { return relocation_point::Messages(); }
int IO_RelocationPoint_RelocateTrack() { return relocation_point::Relocate(); }
void IO_RelocationPoint_RegisterTracks() { AI_RegisterCompiledList(&relocation_point::g_list); }
