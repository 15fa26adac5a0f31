/*
 * Waits for a start message and then puts a lever mechanism into its final state. RegisterTracks
 * adds the two tracks to the compiled scripts; Init stores the skeleton entries, enables messages
 * and changes track 0 to the message track, which calls Trigger for a matching message. Init has
 * to run first, because Trigger reads the entries it stores.
 */
#include "logic/story/LevelEvent_700000D9.h"

#include <array>
#include <iterator>

#include "LevelEvent_700000D9Layout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/objects/RotatingLever.h"
#include "logic/shared/AIModel.h"

namespace lever_lock {

using S = SlotsLevelEvent_700000D9;

enum { kMessageTrack, kKeys };
RefCache<kKeys> g_leverLockRefs(std::array<AIModel_tdst_Key, kKeys>{{{'\'', LevelEvent_700000D9_C_MessageKey}}});

constexpr int32_t kStart = 110, kEvent = 2, kPressed = 206, kFirstEntry = 3, kSecondEntry = 2;
constexpr float kHalfTurn = 3.141593f, kLocked = -1.0f;

OBJ_tdst_GameObject *Me() { return AI_gpst_CurrentGameObject; }

void SendStart(OBJ_tdst_GameObject *to) {
    if (!to)
        return;
    AI_tdst_Message message{};
    message.st_Sender.ul_Word = AIModel_Ref(Me());
    message.i_Id = kStart;
    AI_EvalFunc_MSGSend_C(to, &message);
}

void Trigger() {
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *mechanism = AIModel_ResolveRef(S::mo_Mechanism(self));
    // Attached object 0 goes to skeleton entry 3 and object 1 to entry 2. Without the mechanism
    // the entry stays null and both are skipped, but the turn and the lever lock below still take
    // place.
    for (int32_t i = 0; i < 2; ++i) {
        OBJ_tdst_GameObject *object = AIModel_ResolveRef(S::mo_Attached(self, i));
        OBJ_tdst_GameObject *entry = mechanism ? AI_EvalFunc_FindEntry_C(mechanism, S::mi_Entries(self, i)) : nullptr;
        if (object && entry)
            AI_EvalFunc_OBJHierarchyAttach_C(object, entry);
    }
    if (OBJ_tdst_GameObject *turned = AIModel_ResolveRef(S::mo_Turned(self)))
        AI_EvalFunc_OBJRotateAroundZ_C(turned, kHalfTurn);
    // Both receivers are optional, since SendStart returns on null.
    SendStart(AIModel_ResolveRef(S::mo_DoneReceiver(self)));
    SendStart(mechanism);
    for (int32_t i = 0; i < 2; ++i) {
        OBJ_tdst_GameObject *lever = AIModel_ResolveRef(S::mo_Levers(self, i));
        // The first empty slot ends the loop, so slot 0 has to hold a lever for the one in slot 1
        // to be locked.
        if (!lever)
            break;
        IO_RotatingLever_fn_SetRotationLimits(lever, kLocked, kLocked);
    }
}

int Init() {
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self))
        return AIModel_C_TrackDone;
    g_leverLockRefs.Refresh();
    S::mi_Entries(self, 0) = kFirstEntry;
    S::mi_Entries(self, 1) = kSecondEntry;
    AI_EvalFunc_MSGEnable_C(Me());
    AI_EvalFunc_AITrackChange_C(0, g_leverLockRefs.Function(kMessageTrack));
    return AIModel_C_TrackDone;
}

int Messages() {
    if (!S::Fits(Self()))
        return AIModel_C_TrackDone;
    while (AI_EvalFunc_MSGCount_C(Me()) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(Me());
        // Id 110 alone is enough, while id 2 counts only with 206 in i_Int1: id 2 with 207 is
        // taken off the queue and has no effect.
        if (message.i_Id == kStart || (message.i_Id == kEvent && message.i_Int1 == kPressed))
            Trigger();
    }
    return AIModel_C_TrackDone;
}

const AI_tdst_CompiledRow kRows[] = {
    {LevelEvent_700000D9_C_InitKey, ::LevelEvent_700000D9_InitTrack},
    {LevelEvent_700000D9_C_MessageKey, ::LevelEvent_700000D9_MessageTrack},
};
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr, S::Info().ul_Words};

} // namespace lever_lock

// The script keeps its code in a namespace of its own; its entry points forward.
int LevelEvent_700000D9_InitTrack() { return lever_lock::Init(); }
int LevelEvent_700000D9_MessageTrack() { return lever_lock::Messages(); }
void LevelEvent_700000D9_RegisterTracks() { AI_RegisterCompiledList(&lever_lock::g_list); }
