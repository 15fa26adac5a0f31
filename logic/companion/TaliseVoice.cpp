// The companion's voice, the conversation cycle with the hero, her idle
// behaviour and the sidestep.
#include "logic/companion/TaliseVoice.h"

#include <cmath>

#include "TaliseLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIsound.h"
#include "logic/camera/CameraRequests.h"
#include "logic/companion/Talise.h"
#include "logic/companion/TaliseEntry.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/WellKnown.h"

namespace {

using S = SlotsTalise;

// kModeFallen is the mode in which Talise_fn_TryDodge refuses to start. kTalkAction also serves as
// the mark that a talk is under way, because Talise_fn_Talk, Talise_fn_EndTalk and
// Talise_fn_SetAttachedAction test the attached object's current action against it.
constexpr int32_t kTalkAction = 22, kModeFallen = 4, kDodgeAction = 95;
constexpr float kNearLimit = 8.0f, kFirstLineAfter = 5.0f, kSecondLineAfter = 8.0f, kBackAfter = 1.5f;
constexpr float kRestartAfter = 30.0f;
// kAbove and kBelow are both magnitudes; the lower limit is negated where it is compared. 0x400 is
// 1024, which a float holds exactly, so the cast back to int32_t in Talise_fn_IdleBehaviour loses
// nothing.
constexpr float kCrowdRadius = 1.5f, kAbove = 1.75f, kBelow = 0.5f, kHeroZone = 0x400;
constexpr float kRemarkWindow = 3.0f, kRemarkPause = 5.0f, kRemarkRange = 40.0f;
constexpr float kProbeHeight = 0.75f, kProbeStart = 0.41f, kProbeLength = 1.5f;

// These index g_voiceRefs, so their order must follow its initialiser: the Global model first,
// then the camera.
enum { kKeyGlobal, kKeyCamera };
RefCache<2> g_voiceRefs({{{'(', AIModel_C_Key_Global}, {'(', AIModel_C_Key_Camera}}});

// Her attached object while no cinematic runs, else null: talk is silent in cinematics.
OBJ_tdst_GameObject *TalkingHead(AI_tdst_Instance *self) {
    OBJ_tdst_GameObject *attached = AIModel_ResolveRef(S::mo_AttachedObject(self));
    if (!attached) return nullptr;
    // Stays 0 when the Global model does not resolve, so her talk is then not held back. Callers
    // refresh g_voiceRefs before they come here.
    int32_t cinematic = 0;
    if (OBJ_tdst_GameObject *global = g_voiceRefs.Object(kKeyGlobal)) Global::fni_IsCounterPositive(global, &cinematic);
    return cinematic > 0 ? nullptr : attached;
}

void Speak(OBJ_tdst_GameObject *me, AI_tdst_Instance *self, int32_t line, int32_t mode, float parameter,
           float duration) {
    // The duration times the talk action alone. The voice call below is made even when
    // Talise_fn_Talk returns early, for instance because nothing is attached to her.
    Talise_fn_Talk(me, duration);
    AI_EvalFunc_SNDPlayVoice_C(me, S::mi_VoiceBank(self), line, mode, parameter);
}

// The hero's lines come from her voice bank, so both sides of an exchange stay in the same set.
// Without a hero the line is dropped.
void HeroSays(AI_tdst_Instance *self, int32_t line, int32_t mode, float parameter) {
    if (OBJ_tdst_GameObject *hero = AIModel_ResolveRef(1))
        AI_EvalFunc_SNDPlayVoice_C(hero, S::mi_VoiceBank(self), line, mode, parameter);
}

// The closing lines of the conversation by her voice bank, then the camera is told.
void ClosingLines(OBJ_tdst_GameObject *me, AI_tdst_Instance *self, float parameter34) {
    const int32_t bank = S::mi_VoiceBank(self);
    // The bank decides who closes first: she does in banks 1 to 4, the hero in 5 and 6. The
    // caller's parameter reaches banks 3 and 4 alone; with 1.0 passed in, bank 3 plays at 1.0 and
    // bank 2 still at 0.1. Any other bank says nothing, yet the camera is told all the same.
    if (bank == 1 || bank == 2 || bank == 3 || bank == 4) {
        const float parameter = bank >= 3 ? parameter34 : 0.1f;
        Speak(me, self, 3, 0, parameter, 1.0f);
        HeroSays(self, 2, 0, parameter);
    } else if (bank == 5 || bank == 6) {
        HeroSays(self, 2, 0, 0.1f);
        Speak(me, self, 3, 0, 0.1f, 1.0f);
    }
    if (OBJ_tdst_GameObject *camera = g_voiceRefs.Object(kKeyCamera)) Camera_fn_CompanionChatDone(camera);
}

bool SideIsFree(OBJ_tdst_GameObject *me, const MATH_tdst_Vector &at, const MATH_tdst_Vector &direction) {
    const MATH_tdst_Vector from{at.x + kProbeStart * direction.x, at.y + kProbeStart * direction.y,
                                at.z + kProbeHeight};
    const MATH_tdst_Vector reach{kProbeLength * direction.x, kProbeLength * direction.y, 0.0f};
    if (AI_EvalFunc_COLRayCast_C(me, &from, &reach, -1, 0, 0, 1)) return false;
    const MATH_tdst_Vector end{from.x + reach.x, from.y + reach.y, from.z}, down{0.0f, 0.0f, -kProbeLength};
    return AI_EvalFunc_COLRayCast_C(me, &end, &down, -1, 0, 0, 1) != nullptr;
}

} // namespace

void Talise_fn_Talk(OBJ_tdst_GameObject *companion, float duration) {
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    g_voiceRefs.Refresh();
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *head = TalkingHead(self);
    // A talk already running is left alone: saving again would store the talk action itself as the
    // one to return to, and Talise_fn_EndTalk could never leave it.
    if (!head || AI_EvalFunc_ACTCurrentActionGet_C(head) == kTalkAction) return;
    S::mi_AttachedSavedAction(self) = AI_EvalFunc_ACTCurrentActionGet_C(head);
    AI_EvalFunc_ACTActionSet_C(head, kTalkAction);
    S::mf_TalkEnd(self) = AI_EvalFunc_TIMEGet_C() + duration;
}

void Talise_fn_EndTalk(OBJ_tdst_GameObject *companion) {
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    g_voiceRefs.Refresh();
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *head = TalkingHead(self);
    // Another action has replaced the talk action, so there is nothing to hand back. A talk begun
    // at time 10 for 3.0 is ended by the first call at 13 or later that gets a head from
    // TalkingHead; during a cinematic it waits.
    if (!head || AI_EvalFunc_ACTCurrentActionGet_C(head) != kTalkAction) return;
    if (AI_EvalFunc_TIMEGet_C() < S::mf_TalkEnd(self)) return;
    AI_EvalFunc_ACTActionSet_C(head, S::mi_AttachedSavedAction(self));
    S::mf_TalkEnd(self) = 0.0f;
}

void Talise_fn_SetAttachedAction(OBJ_tdst_GameObject *companion, int32_t action) {
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    g_voiceRefs.Refresh();
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *head = TalkingHead(self);
    if (!head) return;
    // During a talk the new action replaces the saved one. Setting it on the object at once would
    // cut the talk short, and Talise_fn_EndTalk would then find no talk action to end.
    if (AI_EvalFunc_ACTCurrentActionGet_C(head) == kTalkAction)
        S::mi_AttachedSavedAction(self) = action;
    else
        AI_EvalFunc_ACTActionSet_C(head, action);
}

// A small state machine. State 0 waits for the hero to stay near and opens; state 1 waits for him
// to leave or to stay longer; state 2 waits for his return; state 3 is over and rests until he has
// been away long enough.
void Talise_fn_ChatWithHero(OBJ_tdst_GameObject *companion) {
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    g_voiceRefs.Refresh();
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *hero = AIModel_ResolveRef(1);
    int32_t inView = 0;
    if (OBJ_tdst_GameObject *camera = g_voiceRefs.Object(kKeyCamera)) Camera_fn_IsCompanionOnScreen(camera, &inView);
    // Starting at the limit makes a missing hero count as away, since 8 < 8 is false. A missing
    // camera leaves inView at 0 with the same result.
    float distance = kNearLimit;
    if (hero) {
        const MATH_tdst_Vector a = Position(hero), b = Position(companion);
        distance = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    }
    // Whether the hero was near on the run before: read before the away branch clears it.
    const bool wasNear = S::mi_WasNear(self) != 0;
    const bool near = inView && distance < kNearLimit;
    const float dt = AI_EvalFunc_TIMEGetDt_C();
    if (near) {
        S::mf_AwayTime(self) = 0.0f;
        S::mf_NearTime(self) += dt;
    } else {
        S::mi_WasNear(self) = 0;
        S::mf_NearTime(self) = 0.0f;
        S::mf_AwayTime(self) += dt;
    }
    const int32_t bank = S::mi_VoiceBank(self);
    switch (S::mi_ChatState(self)) {
    case 0:
        // The near time keeps growing while another voice plays, so the opening line comes as soon
        // as the voice is idle. Clearing it afterwards makes state 1 count its 8 from the opening
        // line.
        if (S::mf_NearTime(self) > kFirstLineAfter && AI_EvalFunc_SNDVoiceIdle_C()) {
            Speak(companion, self, 1, 0, 0.1f, 1.0f);
            if (bank == 5 || bank == 6) HeroSays(self, 0, 0, 1.0f);
            S::mf_NearTime(self) = 0.0f;
            S::mi_ChatState(self) = 1;
        }
        break;
    case 1:
        // This needs the change from near to away, which is why the earlier value was kept. Banks
        // 1 and 2 let the hero remark on leaving; the state moves on whether or not a line was
        // played.
        if (wasNear && !near) {
            if ((bank == 1 || bank == 2) && AI_EvalFunc_SNDVoiceIdle_C()) HeroSays(self, 0, 0, 0.1f);
            S::mf_NearTime(self) = 0.0f;
            S::mi_ChatState(self) = 2;
        } else if (S::mf_NearTime(self) > kSecondLineAfter) {
            ClosingLines(companion, self, 0.1f);
            S::mi_ChatState(self) = 3;
        }
        break;
    case 2:
        if (S::mf_NearTime(self) > kBackAfter) {
            ClosingLines(companion, self, 1.0f);
            S::mi_ChatState(self) = 3;
        }
        break;
    default:
        break;
    }
    // Applies in whatever state the talk stopped, so a conversation left half way also begins anew
    // after more than 30 away.
    if (S::mf_AwayTime(self) > kRestartAfter) S::mi_ChatState(self) = 0;
    S::mi_WasNear(self) = near;
}

void Talise_fn_IdleBehaviour(OBJ_tdst_GameObject *companion) {
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    g_voiceRefs.Refresh();
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *hero = AIModel_ResolveRef(1);
    int32_t ignored = 0;
    if (hero && AI_EvalFunc_COLReportOtherGet_C(companion, int32_t(kHeroZone)) == hero) {
        Talise_fn_TryDodge(companion, &ignored);
        return;
    }
    if (hero) {
        const MATH_tdst_Vector h = Position(hero), me = Position(companion);
        const float across = std::hypot(h.x - me.x, h.y - me.y), dz = h.z - me.z;
        // Catches the hero standing over or under her, not beside her: within 1.5 across, a height
        // difference of 2.0 or -0.6 makes her dodge, while 0.3 lets the chat go on.
        if (across < kCrowdRadius && (dz > kAbove || dz < -kBelow)) {
            Talise_fn_TryDodge(companion, &ignored);
            return;
        }
    }
    Talise_fn_ChatWithHero(companion);
    const float now = AI_EvalFunc_TIMEGet_C();
    if (S::mf_RemarkArmed(self) == 0.0f || !hero) return;
    // The remark has to fall within 3 of its trigger and at least 5 after the last one. If she
    // cannot see the hero it stays armed and is tried again on the next run inside that window.
    if (AI_EvalFunc_TIMEElapsed_C(S::mf_RemarkTime(self), kRemarkWindow)) return;
    if (!AI_EvalFunc_TIMEElapsed_C(S::mf_LastIdleLine(self), kRemarkPause)) return;
    int32_t sees = 0;
    Talise_fn_CanSeeHero(companion, &sees, kRemarkRange, 1, 1.5f);
    if (!sees) return;
    if (AI_EvalFunc_SNDVoiceIdle_C() && AI_EvalFunc_MATHRandFloat_C(0.0f, 0.2f) < 1.0f)
        Speak(companion, self, 7, 0, 1.0f, 3.0f);
    // Spent once she has seen him, even when a busy voice kept the line from being played.
    S::mf_RemarkArmed(self) = 0.0f;
    S::mf_LastIdleLine(self) = now;
}

void Talise_fn_TryDodge(OBJ_tdst_GameObject *companion, int32_t *out) {
    *out = 0;
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    AI_tdst_Instance *self = Self();
    if (S::mi_Mode(self) == kModeFallen || !S::mi_DodgeEnabled(self)) return;
    const int32_t action = AI_EvalFunc_ACTCurrentActionGet_C(companion);
    // A dodge already under way must not restart, or its start time and saved sight would be
    // overwritten.
    if (action == 89 || action == 2 || action == kDodgeAction) return;
    OBJ_tdst_GameObject *hero = AIModel_ResolveRef(1);
    if (!hero) return;
    const MATH_tdst_Vector me = Position(companion), h = Position(hero);
    MATH_tdst_Vector d{h.x - me.x, h.y - me.y, 0.0f};
    AI_EvalFunc_MATHVecHorizNormalize_C(&d);
    const MATH_tdst_Vector side{-d.y, d.x, 0.0f}; // (0, 0, 1) x d
    // Tried in this order, and the first free one wins: straight away from the hero, then the two
    // sides. With the hero along (1, 0) these are (-1, 0), (0, 1) and (0, -1). If none is free,
    // nothing changes.
    const MATH_tdst_Vector ways[] = {{-d.x, -d.y, 0.0f}, side, {-side.x, -side.y, 0.0f}};
    for (const MATH_tdst_Vector &way : ways) {
        if (!SideIsFree(companion, me, way)) continue;
        AI_EvalFunc_OBJSightGet_C(companion, &S::mv_DodgeFromSight(self));
        // The stored direction is the reverse of the step: for the way (-1, 0) it holds (1, 0).
        S::mv_MoveDirection(self) = {-way.x, -way.y, 0.0f};
        AI_EvalFunc_ACTActionSet_C(companion, kDodgeAction);
        S::mf_DodgeStart(self) = AI_EvalFunc_TIMEGet_C();
        S::mi_DodgePending(self) = 1;
        return;
    }
}

// Running again while still armed just restarts the time window that Talise_fn_IdleBehaviour
// checks.
int Talise_RemarkTriggerTrack() {
    AI_tdst_Instance *self = Self();
    S::mf_RemarkArmed(self) = 1.0f;
    S::mf_RemarkTime(self) = AI_EvalFunc_TIMEGet_C();
    return AIModel_C_TrackDone;
}
