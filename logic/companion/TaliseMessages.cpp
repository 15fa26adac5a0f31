// The companion's messages: level events and commands (id 2), hits (id 1)
// and cinematic and save notifications (id 7); her reaction to hits and her
// defeat, which hands her to the defeat track and tells the camera.
#include <cmath>

#include "GlobalStateLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIarrays.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIsound.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/combat/ActorManager.h"
#include "logic/combat/CombatMgr.h"
#include "logic/companion/Talise.h"
#include "logic/companion/TaliseEntry.h"
#include "logic/companion/TaliseShared.h"
#include "logic/managers/SectorManager.h"
#include "logic/shared/Global.h"

using namespace Talise;

namespace {

using GS = SlotsGlobalState;

constexpr int32_t kHurtId = 1, kEventId = 2, kNotifyId = 7, kCameraId = 120;
constexpr int32_t kMovementTrack = 2, kHeadTrack = 3, kActorList = 0, kCompanionType = 2;
constexpr int32_t kModeBusy = 4, kModeHeld = 6, kCarrierReport = 64, kHiddenEntry = 2, kSolidElement = 1;
constexpr int32_t kJoinAction = 79, kDefeatAction = 75, kProtestLimit = 2;
constexpr float kPi = 3.141593f, kQuarter = 0.785398f;
const char *const kNoSender = "Talise : message sender is NULL";
const char *const kNotHurt = "Talise->ProcessHurtMessages : Message ID is not Hurt type.";

float Now() { return AI_EvalFunc_TIMEGet_C(); }
// The bound is inclusive. A stamp still at zero counts as an event at clock zero, so with a 15
// second gap the test fails at clock 10 and passes from 15 on.
bool Since(float time, float seconds) { return Now() - time >= seconds; }

bool HeroSees(float range, float height) {
    int32_t sees = 0;
    Talise_fn_CanSeeHero(Me(), &sees, range, 1, height);
    return sees != 0;
}

// An entry she doesn't have is skipped silently.
void HideEntry(int32_t entry, int32_t hide) {
    if (OBJ_tdst_GameObject *object = AI_EvalFunc_FindEntry_C(Me(), entry)) AI_EvalFunc_OBJHiddenSet_C(object, hide);
}

// In mode 3 the particles use her last position and sight with a surface of 0. In mode 1 they need
// collision report 64, which gives the surface, and they start at entry 4 for code 218 or entry 5
// for 219. Other modes make none.
void Footstep(int32_t code) {
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *me = Me(), *global = Object(K_Global);
    if (!global) return;
    if (S::mi_Mode(self) == 3) {
        Global::fn_GenerateFootStepParticles(global, 5, 0, &S::mv_LastPosition(self), &S::mv_Sight(self));
    } else if (S::mi_Mode(self) == 1 && AI_EvalFunc_COLReportExists_C(me, kCarrierReport)) {
        const int32_t surface = AI_EvalFunc_COLReportSurfaceTypeGet_C(me, kCarrierReport);
        const Vec down{0.0f, 0.0f, -1.0f};
        const Vec at = Position(AI_EvalFunc_FindEntry_C(me, code == 218 ? 4 : 5));
        Global::fn_GenerateFootStepParticles(global, 0, surface, &at, &down);
    }
}

// Commands 303 and 304: run flags, the sender as goal, and her place at once.
void PlaceAtSender(uint32_t sender) {
    AI_tdst_Instance *self = Self();
    RunFlags();
    S::mo_Goal(self) = sender;
    S::mo_InteractionTarget(self) = 0;
    const Vec at = Position(AIModel_ResolveRef(sender));
    AI_EvalFunc_OBJPosSet_C(Me(), &at);
    AI_EvalFunc_COLZoneOffsetSet_C(Me(), &at);
}

// Tracks 2 and 3 are cleared because a movement track left running would choose a new action over
// action 1 on its next pass. The defeat track uses slot 2 as well, so the clear stops whichever of
// the two is there.
void SwitchOff() {
    OBJ_tdst_GameObject *me = Me();
    Freeze();
    AI_EvalFunc_ACTActionSet_C(me, 1);
    AI_EvalFunc_AITrackClear_C(kMovementTrack);
    AI_EvalFunc_AITrackClear_C(kHeadTrack);
    AI_EvalFunc_OBJHiddenSet_C(me, 1);
    if (OBJ_tdst_GameObject *actors = Object(K_ActorManager)) Actor_Manager_RemoveActor(actors, kActorList, me);
    Sector_Manager_fn_RemoveIO(Object(K_SectorManager), me);
}

// Does nothing in the defeat mode or while she watches an actor. The greeting is considered only
// when she runs with the hero as her goal, but the arrival time is stamped for each call that gets
// past the first test.
void HeroComes() {
    AI_tdst_Instance *self = Self();
    if (S::mi_Mode(self) == kModeBusy || S::mo_WatchedActor(self)) return;
    const bool following = AIModel_ResolveRef(S::mo_Goal(self)) == Hero() && (S::mi_MoveFlags(self) & C_Run);
    if (following) {
        const float greet = S::mf_GreetTime(self), cooldown = S::mf_GreetCooldown(self);
        // With both times at zero, an arrival at 100 s stores 100 in both. One at 140 s passes
        // both tests and leaves 100 and 140; one at 150 s passes the first but not the second, so
        // neither time changes. The times are stored even when the voice is busy or the hero can't
        // see her.
        if (greet == 0.0f || Since(greet, 30.0f)) {
            if (Since(cooldown, 30.0f)) {
                if (AI_EvalFunc_SNDVoiceIdle_C() && HeroSees(40.0f, 1.5f)) Speak(13, 2, 0.0f, 1.0f, true);
                S::mf_GreetTime(self) = cooldown != 0.0f ? cooldown : Now();
                S::mf_GreetCooldown(self) = Now();
            }
        } else {
            // An arrival less than 30 seconds after the stored greeting time clears both times, so
            // the next arrival starts again from zero.
            S::mf_GreetTime(self) = S::mf_GreetCooldown(self) = 0.0f;
        }
    }
    S::mf_HeroArrivalTime(self) = Now();
}

void HitElsewhere(const AI_tdst_Message &message) {
    AI_tdst_Instance *self = Self();
    if (IsOfModel(AIModel_ResolveRef(message.st_Second.ul_Word), K_RemarkModel)) {
        HeroSays(24, 2, 0.1f);
        Speak(25, 0, 0.1f, 1.0f, true);
    } else if (AI_EvalFunc_MATHRandFloat_C(0.0f, 1.0f) < 0.25f && HeroSees(40.0f, 1.5f)) {
        Speak(5, 2, 0.1f, 1.0f);
    }
    // The older time must be overwritten before the newer one is, or both slots would hold the
    // present time.
    S::mf_LastHitTimes(self, 0) = S::mf_LastHitTimes(self, 1);
    S::mf_LastHitTimes(self, 1) = Now();
}

// The protest for her hurt count, with a sigh first one time in four.
void Protest() {
    const int32_t count = S::mi_HurtCount(Self());
    const int32_t line = count == 2 ? 19 : count == 3 ? 20 : count == 4 || count == 5 ? 21 : 18;
    if (AI_EvalFunc_MATHRandFloat_C(0.0f, 1.0f) < 0.25f) {
        Speak(23, 2, 0.0f, 1.5f);
        Speak(line, 0, 0.1f, 1.5f, true);
    } else {
        Speak(line, 2, 0.1f, 1.0f);
    }
    // Talise_fn_TakeHit reads this stamp too. It runs straight after the protest for the same hit,
    // finds less than a second gone and leaves the life warning out.
    S::mf_LastWarning(Self()) = Now();
}

// The hold of a cinematic: no collisions, gravity or speed, frozen in place.
void Hold() {
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *me = Me();
    const Vec none{};
    // Notification 3 puts this flag back with the two masks swapped.
    AI_EvalFunc_COLCobFlagsSetMask_C(me, 0, kSolidElement);
    AI_EvalFunc_DYNGravitySet_C(me, &none);
    AI_EvalFunc_DYNSpeedSet_C(me, &none);
    S::mi_Mode(self) = kModeHeld;
    S::mi_BehaviourCode(self) = 6000;
    // This flag and the empty movement track are both tested by notification 3 before it releases
    // her, so the two lines below and above the clear belong together.
    S::mi_Held(self) = 1;
    AI_EvalFunc_AITrackClear_C(kMovementTrack);
    Talise_fn_SetAttachedAction(me, 0);
}

// Her carrying entries' fixed local matrices.
void CarryingMatrices() {
    struct Matrix {
        int32_t entry;
        Vec rows[4];
    };
    static const Matrix kMatrices[] = {
        {8, {{-0.1357f, 0.0074f, 0.0055f}, {0.9760f, 0.0728f, 0.2050f}, {0.0758f, -0.9980f, -0.0027f},
             {0.2040f, 0.0218f, -0.9588f}}},
        {7, {{0.0342f, 0.0013f, 0.0066f}, {0.9848f, 0.0f, -0.1736f}, {0.0f, 1.0f, 0.0f}, {0.1736f, 0.0f, 0.9848f}}},
    };
    for (const Matrix &m : kMatrices)
        if (OBJ_tdst_GameObject *entry = AI_EvalFunc_FindEntry_C(Me(), m.entry))
            AI_EvalFunc_OBJLocalMatrixSet_C(entry, &m.rows[0], &m.rows[1], &m.rows[2], &m.rows[3]);
}

// A free ray from 1 m above the point along the reach.
bool Free(const Vec &from, const Vec &reach) {
    const Vec origin{from.x, from.y, from.z + 1.0f};
    // No object returned means that the ray met nothing.
    return AI_EvalFunc_COLRayCast_C(Me(), &origin, &reach, -1, 0, 0, 1) == nullptr;
}

// Step 5 of a hit: the step back, or to a free side.
void Evade() {
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *me = Me();
    const Vec at = Position(me), sight = FlatUnit(S::mv_Sight(self));
    // The first ray starts half a metre behind her and reaches two more, so it covers the stretch
    // from 0.5 to 2.5 m at her back.
    const Vec behind{at.x - 0.5f * sight.x, at.y - 0.5f * sight.y, at.z};
    int32_t action = 0;
    if (Free(behind, {-2.0f * sight.x, -2.0f * sight.y, 0.0f})) {
        action = 71;
    } else {
        const Vec z{0.0f, 0.0f, 1.0f};
        Vec side{};
        // Up crossed with her sight gives the side: a sight of (1, 0, 0) yields (0, 1, 0). That
        // side is tried first, with action 72, and its opposite second, with 73, each over one
        // metre.
        AI_EvalFunc_MATHVecCross_C(&z, &sight, &side);
        side = FlatUnit(side);
        if (Free(at, side))
            action = 72;
        else if (Free(at, {-side.x, -side.y, 0.0f}))
            action = 73;
    }
    // With all three ways blocked no action is set, yet the behaviour code still becomes 5006.
    if (action) AI_EvalFunc_ACTActionSet_C(me, action);
    S::mi_BehaviourCode(self) = 5006;
}

} // namespace

// Drains the whole queue in one pass. Each message is copied before it is handed on, so the
// handlers don't work on the queue's own storage. The loop relies on MSGGetLast lowering the
// count, and messages with other ids are dropped.
int Talise_MessageTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    OBJ_tdst_GameObject *me = Me();
    while (AI_EvalFunc_MSGCount_C(me) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(me);
        int32_t handled = 0;
        switch (message.i_Id) {
        case kNotifyId: Talise_ProcessNotifyMessages(me, &handled, &message); break;
        case kHurtId: Talise_ProcessHurtMessages(me, &handled, &message); break;
        case kEventId: Talise_ProcessEventMessages(me, &handled, &message); break;
        default: break;
        }
    }
    return AIModel_C_TrackDone;
}

// Sets handled to 1 ahead of the switch, and the default case takes it back to 0. Self() is read
// only after the scope has been opened on the companion, an order the hurt, hit, defeat and
// notification procedures keep too.
void Talise_ProcessEventMessages(OBJ_tdst_GameObject *companion, int32_t *handled, const AI_tdst_Message *message) {
    if (Talise_IsAbsent(companion)) {
        *handled = 0;
        return;
    }
    S::Procedure scope(companion);
    AI_tdst_Instance *self = Self();
    const uint32_t sender = message->st_Sender.ul_Word;
    const int32_t code = message->i_Int1;
    // A missing sender is only traced; the command is still carried out.
    if (!sender) AIModel_Trace(kNoSender);
    // The footstep codes are served here and aren't cases of the switch, so its default then sets
    // handled to 0 for them.
    if (code == 218 || code == 219) Footstep(code);
    *handled = 1;
    switch (code) {
    case 110: Talise_fn_ResetMoveState(companion); break;
    case 111: SwitchOff(); break;
    case 300:
        WalkFlags();
        S::mo_Goal(self) = sender;
        S::mf_ArrivalDistance(self) = 0.5f;
        if (message->i_Int2 == 1000) {
            S::mi_MoveFlags(self) |= C_Hurt;
            S::mf_HurtTime(self) = Now();
        }
        // The target is cleared first and set again only for a known interaction model. With an
        // unknown one she still walks to the sender, but as to a plain goal.
        S::mo_InteractionTarget(self) = 0;
        if (IsInteractionModel(AIModel_ResolveRef(message->st_Second.ul_Word)))
            S::mo_InteractionTarget(self) = message->st_Second.ul_Word;
        else
            AIModel_Trace("Talise : Unknown interaction type");
        PlanPathToObject(sender);
        break;
    // Unlike 300, this runs her there, accepts arrival at twice the distance and drops any
    // interaction.
    case 301:
        RunFlags();
        S::mo_Goal(self) = sender;
        S::mf_ArrivalDistance(self) = 1.0f;
        S::mo_InteractionTarget(self) = 0;
        PlanPathToObject(sender);
        break;
    case 303: PlaceAtSender(sender); break;
    case 304:
        // Adds to 303 a reset of her move state before the placement and a planned path after it.
        // The reset has to stay first, so that the flags and goal PlaceAtSender writes are the
        // ones the plan finds.
        Talise_fn_ResetMoveState(companion);
        PlaceAtSender(sender);
        PlanPathToObject(sender);
        break;
    // Shows the entry that Talise_fn_TakeHit hides.
    case 320: HideEntry(kHiddenEntry, 0); break;
    case 330: HeroComes(); break;
    case 331:
        if (S::mi_Mode(self) == kModeBusy) break;
        // The arrival distance changes whether or not she is seen; only the line depends on the
        // hero's view.
        S::mf_ArrivalDistance(self) = 0.5f;
        if (HeroSees(40.0f, 1.5f)) Speak(8, 2, 1.0f, 1.0f);
        break;
    // Accepted without effect, so handled stays 1 instead of falling to the default.
    case 333: break;
    case 336:
        // The time is tested first to save the sight ray, and the stamp is renewed only when the
        // line is spoken, so an unseen try doesn't restart the 15 seconds. Codes 341, 353 and 354
        // follow the same pattern.
        if (Since(S::mf_Line31Time(self), 15.0f) && HeroSees(40.0f, 1.5f)) {
            Speak(31, 2, 0.1f, 1.0f);
            S::mf_Line31Time(self) = Now();
        }
        break;
    case 337: Speak(15, 0, 0.1f, 1.0f); break;
    case 338: HitElsewhere(*message); break;
    case 339:
        if (Distance(S::mv_LastPosition(self), Position(Hero())) < 2.0f && HeroSees(2.0f, 1.5f)) {
            Speak(29, 0, 2.0f, 1.0f);
            HeroSays(16, 0, 0.1f);
            int32_t ignored = 0;
            Talise_fn_TryDodge(companion, &ignored);
        }
        break;
    case 340:
        // Seen at under 8 m she and the hero both speak; from 8 m up to the 40 m limit she alone
        // does, with another line.
        if (!HeroSees(40.0f, 1.5f)) break;
        if (Distance(S::mv_LastPosition(self), Position(Hero())) < 8.0f) {
            Speak(10, 2, 2.0f, 1.0f);
            HeroSays(9, 0, 0.1f);
        } else {
            Speak(11, 0, 0.1f, 1.0f);
        }
        break;
    case 341:
        if (Since(S::mf_Line32Time(self), 45.0f) && HeroSees(40.0f, 1.5f)) {
            Speak(32, 0, 1.5f, 1.0f);
            S::mf_Line32Time(self) = Now();
        }
        break;
    case 353:
    case 354:
        if (S::mi_Mode(self) != kModeBusy && Since(S::mf_Line5Time(self), 25.0f) && HeroSees(20.0f, 3.0f)) {
            Speak(5, 0, 0.5f, 1.0f);
            S::mf_Line5Time(self) = Now();
        }
        break;
    default: *handled = 0; break;
    }
}

// Sorts a hit by its kind and sub-kind: two pairs lead straight to defeat, kinds 4 and 6 with
// sub-kind 1 are ordinary hits, and the rest leave handled at 0. A wrong message id is only
// traced.
void Talise_ProcessHurtMessages(OBJ_tdst_GameObject *companion, int32_t *handled, const AI_tdst_Message *message) {
    if (Talise_IsAbsent(companion)) {
        *handled = 0;
        return;
    }
    S::Procedure scope(companion);
    AI_tdst_Instance *self = Self();
    *handled = 0;
    if (message->i_Id != kHurtId) AIModel_Trace(kNotHurt);
    // Once defeat has begun, further hits are swallowed and reported as handled.
    if (S::mi_Mode(self) == kModeBusy) {
        *handled = 1;
        return;
    }
    // The low four bits are the kind and the next four the sub-kind: 0x14 reads as kind 4,
    // sub-kind 1, and 0xC1 as kind 1, sub-kind 12.
    const int32_t kind = AI_BitFieldGet(message->i_Int1, 0, 4), sub = AI_BitFieldGet(message->i_Int1, 4, 4);
    OBJ_tdst_GameObject *sender = AIModel_ResolveRef(message->st_Sender.ul_Word);
    if (kind == 1 && sub == 12) {
        Talise_fn_StartDefeat(companion, -2);
        AI_EvalFunc_DYNHighFlagClear_C(companion);
        *handled = 1;
    } else if (kind == 1 && sub == 2 && sender) {
        // A first float of exactly 2000 says that the message carries the point itself; otherwise
        // the sender's position serves.
        const Vec point = message->f_Float1 == 2000.0f
                              ? Vec{message->af_Vector1[0], message->af_Vector1[1], message->af_Vector1[2]}
                              : Position(sender);
        const Vec up{0.0f, 0.0f, 1.0f};
        // The slot is cleared before the turn is set up and Talise_fn_StartDefeat comes last,
        // because that call puts the defeat track into the same slot and a later clear would
        // remove it.
        AI_EvalFunc_AITrackClear_C(kMovementTrack);
        Talise_fn_SetNbBhv_OrientToObjectTransitions(companion, 1);
        Talise_fn_TransitionToBhv_OrientToObject(companion, 0, &point, &S::mv_Sight(self), &up, 0.1f, 125, 1, 0, 0,
                                                 126);
        Talise_fn_StartOrientBehaviour(companion, 0, 0);
        Talise_fn_StartDefeat(companion, -1);
    } else if ((kind == 4 || kind == 6) && sub == 1) {
        S::mf_AlertTime(self) = 1.0f;
        if (sender && sender == Hero()) {
            // Only hits by the hero count. The first two leave her at his side; the third makes 3,
            // passes the limit of 2, and she joins the combat with him as the watched actor.
            S::mi_HurtCount(self) += 1;
            if (S::mi_HurtCount(self) > kProtestLimit) {
                S::mo_WatchedActor(self) = AIModel_Ref(sender);
                Talise_fn_JoinCombat(companion, kJoinAction);
            }
        }
        // Read after the block above, so a hero who has just become her watched actor still hears
        // the protest. Another watched actor silences it.
        OBJ_tdst_GameObject *watched = AIModel_ResolveRef(S::mo_WatchedActor(self));
        if (Since(S::mf_LastWarning(self), 2.0f) && (!watched || watched == Hero())) Protest();
        Talise_fn_TakeHit(companion, message);
        *handled = 1;
    }
}

void Talise_fn_TakeHit(OBJ_tdst_GameObject *companion, const AI_tdst_Message *message) {
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    AI_tdst_Instance *self = Self();
    // Done ahead of the mode test, so the entry is hidden even when the rest is skipped.
    HideEntry(kHiddenEntry, 1);
    if (S::mi_Mode(self) == kModeBusy) return;
    OBJ_tdst_GameObject *sender = AIModel_ResolveRef(message->st_Sender.ul_Word);
    const bool fromHero = sender && sender == Hero();
    const Vec here = Position(companion);
    const Vec to = Position(sender);
    const Vec dir = FlatUnit({to.x - here.x, to.y - here.y, 0.0f});
    const Vec z{0.0f, 0.0f, 1.0f};
    // The signed angle about the vertical from her sight to the sender; the sign later tells the
    // two sides apart.
    const float a = AI_EvalFunc_MATHVecAngle_C(&S::mv_Sight(self), &dir, &z), size = std::fabs(a);
    // Life is tested before it is lowered. At life 1 a hit brings her to 0 with an ordinary
    // reaction, and the next hit starts the defeat.
    if (S::mi_LifeLevel(self) < 1) {
        if (fromHero) HeroSays(26, 2, 0.1f);
        Talise_fn_StartDefeat(companion, kDefeatAction);
        return;
    }
    if (!fromHero && Since(S::mf_LastWarning(self), 1.0f)) SpeakLifeWarning();
    // At life 1 to 3, with dodging enabled, about half the hits that aren't the hero's end in a
    // step aside and cost no life.
    if (S::mi_LifeLevel(self) < 4 && AI_EvalFunc_MATHRandFloat_C(0.0f, 1.0f) > 0.5f && S::mi_DodgeEnabled(self) &&
        !fromHero) {
        Evade();
        return;
    }
    S::mi_LifeLevel(self) -= 1;
    S::mf_LifeChanged(self) = Now();
    // Within 45 degrees of straight ahead or straight behind gives reaction 33. Between them the
    // sign decides: an angle of 1.5 gives 34 and -1.5 gives 35.
    const int32_t reaction = size < kQuarter || size + kQuarter > kPi ? 33 : a > 0.0f ? 34 : 35;
    AI_EvalFunc_ACTActionSet_C(companion, reaction);
    S::mf_AlertTime(self) = 1.0f;
    S::mi_BehaviourCode(self) = 5006;
}

// The action also works as a code: zero and above is an action to play, while negative values keep
// the current one. Of those, -2 sets the camera message's first integer to 1, and -1 leaves it at
// 0. The mode test makes a second call do nothing, so the camera is told once per defeat.
void Talise_fn_StartDefeat(OBJ_tdst_GameObject *companion, int32_t action) {
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    AI_tdst_Instance *self = Self();
    if (S::mi_Mode(self) == kModeBusy) return;
    AI_tdst_Message message{};
    AI_EvalFunc_MSGClear_C(&message);
    message.i_Id = kCameraId;
    message.st_Sender.ul_Word = AIModel_Ref(companion);
    message.i_Int1 = action == -2 ? 1 : 0;
    const Vec at = Position(companion);
    Vec sight{};
    AI_EvalFunc_OBJSightGet_C(companion, &sight);
    message.af_Vector1[0] = at.x, message.af_Vector1[1] = at.y, message.af_Vector1[2] = at.z;
    message.af_Vector2[0] = sight.x, message.af_Vector2[1] = sight.y, message.af_Vector2[2] = sight.z;
    if (OBJ_tdst_GameObject *camera = Object(K_Camera)) AI_EvalFunc_MSGSend_C(camera, &message);
    // She leaves the combat manager only if the global state marks her as fighting.
    AI_tdst_Instance *state = GlobalStateVars();
    if (state && GS::mi_CompanionFights(state))
        if (OBJ_tdst_GameObject *combat = Object(K_CombatManager))
            CombatMgr_fn_RemoveActor(combat, kCompanionType, AIModel_Ref(companion));
    S::mf_DefeatTime(self) = Now();
    // This mode is what makes later hits, and a repeated start of defeat, turn back.
    S::mi_Mode(self) = kModeBusy;
    S::mi_DefeatStep(self) = 0;
    if (action >= 0) AI_EvalFunc_ACTActionSet_C(companion, action);
    // Replaces whatever runs in the movement slot, so the movement track can't pick a new action
    // over the defeat.
    AI_EvalFunc_AITrackChange_C(kMovementTrack, Function(K_DefeatTrack));
    AI_EvalFunc_SNDVoiceStop_C();
}

void Talise_ProcessNotifyMessages(OBJ_tdst_GameObject *companion, int32_t *handled, const AI_tdst_Message *message) {
    if (Talise_IsAbsent(companion)) {
        *handled = 0;
        return;
    }
    S::Procedure scope(companion);
    AI_tdst_Instance *self = Self();
    *handled = 1;
    switch (message->i_Int1) {
    case 2:
        // The hold needs both notifications, 2 and 8, in one batch: the one handled first finds
        // the other still queued. Either alone sets only the matrices, and for 2 the count.
        if (AI_EvalFunc_MSGFind_C(companion, kNotifyId, 8) >= 0) Hold();
        S::mi_HeldCount(self) += 1;
        CarryingMatrices();
        break;
    case 8:
        if (AI_EvalFunc_MSGFind_C(companion, kNotifyId, 2) >= 0) Hold();
        CarryingMatrices();
        break;
    case 3:
        // Release needs an empty movement slot as well as the held flag; if another track has
        // started since, she is left to it. The matrices and the count are dealt with either way.
        if (!AI_EvalFunc_AITrackGet_C(kMovementTrack) && S::mi_Held(self)) {
            AI_EvalFunc_COLCobFlagsSetMask_C(companion, kSolidElement, 0);
            Talise_fn_ResumeNormal(companion, 1);
            Talise_fn_SetAttachedAction(companion, 0);
            S::mi_Held(self) = 0;
        }
        CarryingMatrices();
        S::mi_HeldCount(self) -= 1;
        break;
    case 1: Talise_fn_SaveState(companion); break;
    default: *handled = 0; break;
    }
}

// Answers 1 or 0 through out, with 0 for an absent companion or a missing hero. Without checkSight
// the range alone decides, and a distance equal to it still counts.
void Talise_fn_CanSeeHero(OBJ_tdst_GameObject *companion, int32_t *out, float range, int32_t checkSight, float height) {
    if (Talise_IsAbsent(companion)) {
        *out = 0;
        return;
    }
    S::Procedure scope(companion);
    *out = 0;
    OBJ_tdst_GameObject *hero = Hero();
    if (!hero) return;
    const Vec me = Position(companion), from = Position(hero);
    if (Distance(me, from) > range) return;
    if (!checkSight) {
        *out = 1;
        return;
    }
    // The ray starts the given height above the hero's position and aims 0.75 above hers. On level
    // ground with height 1.5 its vertical part is 0.75 - 1.5 = -0.75. Only a ray that meets her
    // own object counts as seeing her.
    const Vec origin{from.x, from.y, from.z + height};
    const Vec reach{me.x - origin.x, me.y - origin.y, me.z + 0.75f - origin.z};
    OBJ_tdst_GameObject *caster = Object(K_Camera);
    *out = AI_EvalFunc_COLRayCast_C(caster ? caster : hero, &origin, &reach, -1, 0, 0, 1) == companion;
}
