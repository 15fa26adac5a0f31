/*
 * Turns an angle received by message into on and off messages for three target objects. The start
 * track only refreshes the references and moves the exit trigger to its track. The relay track
 * empties the queue, drops what is not an angle message from the configured sender, and passes the
 * float to Relay, which chooses a sector and calls Switch.
 */
#include "logic/story/LevelEvent_330027FF.h"

#include <array>

#include "LevelEvent_330027FFLayout.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AImaths.h"
#include "logic/shared/AIModel.h"
#include "logic/story/LevelEventModel.h"
#include "logic/story/LevelEvent_7B01FA85.h"

namespace angle_relay {

using S = SlotsLevelEvent_330027FF;

enum { kExitTrigger, kKeys };
RefCache<kKeys> g_angleRelayRefs(std::array<AIModel_tdst_Key, kKeys>{{{'\'', LevelEvent_7B01FA85_C_ExitTriggerKey}}});

constexpr int32_t kAngleMessage = 206, kOn = 206, kOff = 207, kExitTrack = 2;
constexpr float kTwoPi = 6.283185f;

OBJ_tdst_GameObject *Me() { return AI_gpst_CurrentGameObject; }

void Switch(int32_t target, int32_t kind) {
    OBJ_tdst_GameObject *object = AIModel_ResolveRef(S::ao_Targets(Self(), target));
    if (!object) return;
    AI_tdst_Message message{};
    message.st_Sender.ul_Word = AIModel_Ref(Me());
    message.i_Id = LevelEvent_C_EventId;
    message.i_Int1 = kind;
    AI_EvalFunc_MSGSend_C(object, &message);
}

// Uses the cached reference, so both tracks call Refresh before they can get here.
void ExitTriggerOnTrack2() { AI_EvalFunc_AITrackChange_C(kExitTrack, g_angleRelayRefs.Function(kExitTrigger)); }

void Relay(float angle) {
    float a = AI_EvalFunc_MATHFloatMod_C(angle, kTwoPi);
    // The remainder can be negative for a negative angle: -0.2 becomes about 6.083, which lies in
    // the sector around zero.
    if (a < 0.0f) a += kTwoPi;
    // This sector wraps past zero, hence the "or": the limits are 20 and 340 degrees. Target 2
    // gets no message here.
    if (a < 0.349066f || a > 5.93412f) {
        Switch(0, kOn);
        Switch(1, kOff);
    } else if (a > 1.22173f && a < 1.919862f) {
        Switch(1, kOn);
        Switch(0, kOff);
        Switch(2, kOff);
    } else if (a > 2.792527f && a < 3.490659f) {
        Switch(2, kOn);
        Switch(1, kOff);
        ExitTriggerOnTrack2();
    }
}

} // namespace angle_relay

using namespace angle_relay;

int LevelEvent_330027FF_StartTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    g_angleRelayRefs.Refresh();
    ExitTriggerOnTrack2();
    return AIModel_C_TrackDone;
}

int LevelEvent_330027FF_RelayTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    g_angleRelayRefs.Refresh();
    while (AI_EvalFunc_MSGCount_C(Me()) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(Me());
        if (message.i_Id != LevelEvent_C_EventId || message.i_Int1 != kAngleMessage) continue;
        if (AIModel_ResolveRef(message.st_Sender.ul_Word) != AIModel_ResolveRef(S::mo_Sender(Self()))) continue;
        Relay(message.f_Float1);
    }
    return AIModel_C_TrackDone;
}
