/*
 * Plays one sound when a message switches the reminder on, then a second one at intervals until a
 * message switches it off. The start track resets the instance's state and puts the listener on
 * track 0. The listener turns messages into a running flag and into the presence of the reminder
 * function on track 4. Sounds go through the player slot, so the player track has to fill it
 * before one can be heard.
 */
#include "logic/story/LevelEvent_7000049D.h"

#include <array>

#include "LevelEvent_7000049DLayout.h"
#include "VantorLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIsound.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"

namespace sound_reminder {

using S = SlotsLevelEvent_7000049D;

enum { kHero, kListener, kReminder, kKeys };
RefCache<kKeys> g_reminderRefs(std::array<AIModel_tdst_Key, kKeys>{{{'(', AIModel_C_Key_Hero},
                                                                    {'\'', LevelEvent_7000049D_C_ListenerKey},
                                                                    {'\'', LevelEvent_7000049D_C_ReminderKey}}});

constexpr int32_t kStartId = 110, kStopId = 111, kEventId = 2, kOn = 206, kOff = 207;
constexpr int32_t kListenerTrack = 0, kReminderTrack = 4, kVoiceGroup = 1;
constexpr float kInterval = 5.0f;

OBJ_tdst_GameObject *Me() { return AI_gpst_CurrentGameObject; }

void Play(int32_t sound) {
    if (OBJ_tdst_GameObject *player = AIModel_ResolveRef(S::mo_Player(Self())))
        AI_EvalFunc_SNDCall_C(player, kVoiceGroup, uint32_t(sound));
}

// The hero's word 227 holds the reminders while non-zero.
bool Held() {
    // A hero that is missing or whose slots do not fit counts as not holding, so the reminders go
    // on.
    AI_tdst_Instance *hero = AI_InstanceOf(g_reminderRefs.Object(kHero));
    return hero && SlotsVantor::Fits(hero) && SlotsVantor::mi_MoveClass(hero) != 0;
}

} // namespace sound_reminder

using namespace sound_reminder;

int LevelEvent_7000049D_StartTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    g_reminderRefs.Refresh();
    S::mi_Running(Self()) = 0;
    S::mf_LastReminder(Self()) = 0.0f;
    AI_EvalFunc_AITrackChange_C(kListenerTrack, g_reminderRefs.Function(kListener));
    AI_EvalFunc_MSGEnable_C(Me());
    return AIModel_C_TrackDone;
}

int LevelEvent_7000049D_PlayerTrack() {
    if (S::Fits(Self())) S::mo_Player(Self()) = AIModel_Ref(AI_EvalFunc_AIGlobalGet_C(0));
    return AIModel_C_TrackDone;
}

int LevelEvent_7000049D_ListenerTrack() {
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_reminderRefs.Refresh();
    // Drains the queue in one run, so a start and a stop waiting together both take effect in the
    // order they are read.
    while (AI_EvalFunc_MSGCount_C(Me()) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(Me());
        if (message.i_Id == kStartId || (message.i_Id == kEventId && message.i_Int1 == kOn)) {
            // A repeated start neither replays the start sound nor puts the reminder on its track
            // again.
            if (S::mi_Running(self)) continue;
            Play(S::mi_StartSound(self));
            AI_EvalFunc_AITrackChange_C(kReminderTrack, g_reminderRefs.Function(kReminder));
            S::mi_Running(self) = 1;
        } else if (message.i_Id == kStopId || (message.i_Id == kEventId && message.i_Int1 == kOff)) {
            S::mi_Running(self) = 0;
            AI_EvalFunc_AITrackClear_C(kReminderTrack);
        }
    }
    return AIModel_C_TrackDone;
}

int LevelEvent_7000049D_ReminderTrack() {
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_reminderRefs.Refresh();
    float &last = S::mf_LastReminder(self);
    if (Held()) {
        // Zero marks a stopped clock: the first run after the hold only sets the time, so a full
        // interval passes before the next sound.
        last = 0.0f;
        return AIModel_C_TrackDone;
    }
    const float now = AI_EvalFunc_TIMEGet_C();
    if (last != 0.0f) {
        // The interval must be exceeded: with the last time at 12.0, a run at 17.0 stays silent
        // and one at 17.1 plays.
        if (!(now > last + kInterval)) return AIModel_C_TrackDone;
        Play(S::mi_ReminderSound(self));
    }
    last = now;
    return AIModel_C_TrackDone;
}
