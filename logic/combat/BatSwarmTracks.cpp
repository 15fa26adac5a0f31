// The bat swarm's tracks: initialisation, messages (waves, leaving, kill-all,
// save), generation, the wake and the control of the attacks, kills and
// scatters against the hero.
#include <algorithm>
#include <iterator>

#include "BatSwarmLayout.h"
#include "VantorLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIparticles.h"
#include "ai/builtins/AIrecorder.h"
#include "ai/builtins/AIsound.h"
#include "ai/builtins/AItype31.h"
#include "ai/builtins/AIview.h"
#include "base/memory/address32.h"
#include "logic/combat/BatSwarm.h"
#include "logic/combat/FlightSteering.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/HurtWord.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

using namespace VectorOps;
using B = SlotsBatSwarm;

namespace {

constexpr int32_t kSaveId = 7, kEventId = 2, kHurtId = 1, kWaveId = 110, kLeaveId = 111, kWaveEvent = 206,
                  kLeaveEvent = 207, kKillEvent = 527, kKillAll = 0x32000000, kPerFrame = 3;
// The first three are values of mi_Mode. Waving is 0, so a slot still holding 0 reads as a wave in
// flight and StartWave would skip the set-up; BatSwarm_InitTrack therefore stores kIdleMode.
constexpr int32_t kWaving = 0, kLeaving = 1, kIdleMode = 2, kIdentity = 0x10000, kShownFlag = 0x10000000;
// kIdle and kAttacking are bits of mi_SwarmFlags and describe a swarm that is up, unlike
// kIdleMode, which means that no wave is on. kAllKilled and kFewLeft are values of mi_SwarmEnd.
constexpr int32_t kIdle = 1, kAttacking = 2, kSwordOn = 8, kHeroStill = 1, kAllKilled = 2, kFewLeft = 1;
constexpr int32_t kSoundGroup = 2, kExtended = 256 | 4096 | 32;
// Names ending in 2 hold squared distances, compared with dot products to spare a square root:
// 0.49 is a reach of 0.7.
constexpr float kKillGap = 0.05f, kBlade = 0.3f, kKillReach2 = 0.49f, kFirstInterval = 2.0f,
                kShortestInterval = 1.2f, kHangingInterval = 3.0f, kIdleFor = 2.0f, kSwingsLast = 3.0f,
                kAfterSwings = 0.7f;
constexpr MATH_tdst_Vector kX{1.0f, 0.0f, 0.0f}, kY{0.0f, 1.0f, 0.0f}, kZ{0.0f, 0.0f, 1.0f};

// These are positions in g_batSwarmRefs, so a new key needs its row at the same place in the
// table; kKeys, kept last, gives the table its size.
enum {
    kKeyHero,
    kKeyCamera,
    kKeyEffect1,
    kKeyEffect2,
    kKeyEffect3,
    kKeyGenerate,
    kKeyWake,
    kKeyFlight,
    kKeyControl,
    kKeyWakeSound,
    kKeyEndSound,
    kKeyKillSound,
    kKeys
};
RefCache<kKeys> g_batSwarmRefs({{{'(', AIModel_C_Key_Hero},
                                 {'(', AIModel_C_Key_Camera},
                                 {'(', 0x24018e74},
                                 {'(', 0x24018e75},
                                 {'(', 0x24018e76},
                                 {'\'', BatSwarm_C_GenerateKey},
                                 {'\'', BatSwarm_C_WakeKey},
                                 {'\'', BatSwarm_C_FlightKey},
                                 {'\'', BatSwarm_C_ControlKey},
                                 {'/', 0xf00500ed},
                                 {'/', 0xf00500ee},
                                 {'/', 0xf0030107}}});

OBJ_tdst_GameObject *Me() { return AI_gpst_CurrentGameObject; }
float Now() { return AI_EvalFunc_TIMEGet_C(); }
AI_tdst_Function *Track(int key) { return g_batSwarmRefs.Function(key); }
int32_t Alive(AI_tdst_Instance *self) { return std::clamp(B::mi_Alive(self), 0, BatSwarm_C_Bats); }

// Null for no hero, no instance or an instance of another layout. The hero's slots are read
// through this check, and callers have to handle the null.
AI_tdst_Instance *HeroVars(OBJ_tdst_GameObject *hero) {
    AI_tdst_Instance *vars = hero ? AI_InstanceOf(hero) : nullptr;
    return vars && SlotsVantor::Fits(vars) ? vars : nullptr;
}
// Without readable hero variables the state is 0, which is neither kHeroStill nor a hanging state,
// so the ordinary attack and swing rules apply.
int32_t HeroState(OBJ_tdst_GameObject *hero) {
    AI_tdst_Instance *vars = HeroVars(hero);
    return vars ? SlotsVantor::mi_BhvClass(vars) : 0;
}
bool Hanging(int32_t state) { return state == 7 || state == 8 || state == 9 || state == 15; }
// A sword whose collision flag is off counts as no sword, which is how BatSwarm_Control tells a
// swing from a sword merely carried.
OBJ_tdst_GameObject *ActiveSword(OBJ_tdst_GameObject *hero) {
    AI_tdst_Instance *vars = HeroVars(hero);
    OBJ_tdst_GameObject *sword = vars ? AIModel_ResolveRef(SlotsVantor::mo_Sword(vars)) : nullptr;
    return sword && (AI_EvalFunc_COLFirstCobFlagsGet_C(sword) & kSwordOn) ? sword : nullptr;
}

void Play(OBJ_tdst_GameObject *swarm, int sound) {
    AI_EvalFunc_SNDPlayForced_C(swarm, kSoundGroup, g_batSwarmRefs.Value(sound));
}

// The three effect objects move to the bat and each leaves a particle instance there.
void Burst(const MATH_tdst_Vector &at) {
    for (int key : {kKeyEffect1, kKeyEffect2, kKeyEffect3}) {
        OBJ_tdst_GameObject *effect = g_batSwarmRefs.Object(key);
        if (!effect) continue;
        AI_EvalFunc_OBJPosSet_C(effect, &at);
        AI_EvalFunc_GFXParticleAddInstance_C(effect, &at, &kX, &kY, &kZ, nullptr);
    }
}

void HurtHero(OBJ_tdst_GameObject *hero, OBJ_tdst_GameObject *swarm, float damage) {
    if (!hero) return;
    AI_tdst_Message hurt{};
    hurt.st_Sender = Ref32::Of(swarm);
    hurt.i_Id = kHurtId;
    hurt.i_Int1 = Hurt_WordPack({.i_Type = 4, .i_SubCode = 1, .i_Direction = 5, .i_BlockType = 2});
    hurt.f_Float1 = damage;
    AI_EvalFunc_MSGSend_C(hero, &hurt);
}

// Called every frame while its cause lasts, which keeps pushing mf_ModeTime forward, so the idle
// period runs from the last such call. resetSwings is false when the swings themselves were the
// cause: their count must survive until its own time limit clears it.
void GoIdle(AI_tdst_Instance *self, float now, bool resetSwings) {
    B::mf_ModeTime(self) = now;
    // Swaps the two bits and leaves the others alone, so the swarm doesn't idle and attack at
    // once.
    B::mi_SwarmFlags(self) = (B::mi_SwarmFlags(self) & ~kAttacking) | kIdle;
    B::mf_SwarmParamC(self) = 9.0f, B::mf_SwarmParamA(self) = 3.0f, B::mf_SwarmParamB(self) = 10.0f;
    if (!resetSwings) return;
    B::mi_SwingActive(self) = B::mi_SwingCount(self) = 0;
    B::mf_SwingTime(self) = now;
}

// Every bat is killed (the later ones move down as each goes, so the first is taken each time).
void KillAll(OBJ_tdst_GameObject *swarm, AI_tdst_Instance *self) {
    while (Alive(self) > 0) {
        Burst(B::mv_BatPosition(self, 0));
        int32_t removed = 0;
        BatSwarm_fn_RemoveBat(swarm, &removed, 0, 1);
    }
    Play(swarm, kKeyEndSound);
    B::mi_Flying(self) = 0;
    B::mi_Mode(self) = kIdleMode;
    // Track 1 holds generation and then the wake, track 2 the flight, track 3 the control; all
    // three stop because no bat is left for them.
    for (int32_t track : {1, 2, 3}) AI_EvalFunc_AITrackClear_C(track);
}

// The swarm has no bat left: it stops, idle.
void EndFlight(OBJ_tdst_GameObject *swarm, AI_tdst_Instance *self) {
    Play(swarm, kKeyEndSound);
    B::mi_Flying(self) = 0;
    B::mi_Mode(self) = kIdleMode;
    AI_EvalFunc_AITrackClear_C(2);
    AI_EvalFunc_AITrackClear_C(3);
}

// Steers bat k; false when a leaving bat went above the screen's top and was removed.
bool Steer(OBJ_tdst_GameObject *swarm, AI_tdst_Instance *self, OBJ_tdst_GameObject *hero, int32_t k, float dt) {
    const float scale = B::mf_SteerScale(self) * 0.25f;
    // A reference into the bat's slot. Once RemoveBat has run it names the next bat's velocity, so
    // nothing may be written through it after that.
    MATH_tdst_Vector &v = B::mv_BatVelocity(self, k);
    MATH_tdst_Vector s{};
    BatSwarm_fn_Separation(swarm, &s, k, B::mf_Separation2(self));
    v = Add(v, Scale(Flight_Clamp(s, scale), dt * 60.0f));
    const MATH_tdst_Vector at = B::mv_BatPosition(self, k);
    MATH_tdst_Vector target{};
    if (B::mi_Mode(self) == kLeaving) {
        // A leaving bat heads for a random point near the camera, raised by mv_LeaveDrift. The
        // drift grows by one unit a second, so the target climbs until the bat passes the top of
        // the screen.
        const MATH_tdst_Vector local{AI_EvalFunc_MATHRandFloat_C(-2.0f, 2.0f), 0.0f, AI_EvalFunc_MATHRandFloat_C(-2.0f, 2.0f)};
        if (OBJ_tdst_GameObject *camera = g_batSwarmRefs.Object(kKeyCamera)) AI_EvalFunc_MATHPointToGlobal_C(camera, &local, &target);
        target = Add(target, B::mv_LeaveDrift(self));
    } else {
        const MATH_tdst_Vector heroAt = PositionOf(hero), away = Sub(at, heroAt);
        // An idle swarm keeps its distance: a bat closer than 4 units (16 squared) is also pushed
        // away from the hero.
        if ((B::mi_SwarmFlags(self) & kIdle) && Dot(away, away) < 16.0f)
            v = Add(v, Scale(Flight_Clamp(away, scale), dt * 60.0f));
        MATH_tdst_Vector heroSpeed{};
        if (hero) AI_EvalFunc_DYNSpeedGet_C(hero, &heroSpeed);
        // Aims half a second ahead of the hero and one unit up: a hero at (10, 0, 0) moving at (4,
        // 0, 0) gives the target (12, 0, 1).
        target = Add(Add(heroAt, Scale(heroSpeed, 0.5f)), kZ);
    }
    // The copy is needed because Seek clears its output before reading the velocity; passing v for
    // both would lose the speed.
    const MATH_tdst_Vector before = v;
    BatSwarm_fn_Seek(swarm, &v, &target, &before, k);
    if (B::mi_Mode(self) != kLeaving) return true;
    MATH_tdst_Vector screen{};
    AI_EvalFunc_VIEWPosToScreen_C(0, &at, &screen);
    if (screen.y >= 0.0f) return true;
    int32_t removed = 0;
    // Killed is 0, so a bat that got away doesn't add to the saved count.
    BatSwarm_fn_RemoveBat(swarm, &removed, k, 0);
    return false;
}

// Moves bat j by its velocity: held to the speed limits, slowed by the hero, turned away from walls.
void Move(OBJ_tdst_GameObject *swarm, AI_tdst_Instance *self, OBJ_tdst_GameObject *hero, int32_t j, float dt) {
    MATH_tdst_Vector &v = B::mv_BatVelocity(self, j);
    MATH_tdst_Vector &at = B::mv_BatPosition(self, j);
    // A zero vector has no direction for the ray or the limits below, so a bat not yet steered
    // stays where it is.
    if (IsZero(v)) return;
    v = Flight_LimitSpeed(v, B::mf_MinSpeed(self), B::mf_MaxSpeed(self));
    // Looks half a unit ahead plus a small part for the frame: with dt at 1/60 and a steer scale
    // of 1 the ray is about 0.52 long.
    const MATH_tdst_Vector reach = Scale(Unit(v), dt * B::mf_SteerScale(self) + 0.5f);
    if (OBJ_tdst_GameObject *hit = AI_EvalFunc_COLRayCast_C(hero ? hero : swarm, &at, &reach, -1, 0, 0, 1)) {
        // The hero only slows a bat, to 0.7 of its speed, so it can keep pressing in. Anything
        // else sends it off along the surface normal at half speed, 8 becoming 4.
        if (hit == hero) {
            v = Scale(v, 0.7f);
        } else {
            MATH_tdst_Vector normal{};
            AI_EvalFunc_COLRayHitNormalGet_C(swarm, &normal);
            v = Scale(Unit(normal), 0.5f * Length(v));
        }
    }
    v = Scale(v, B::mf_SeekGain(self));
    at = Add(at, Scale(v, dt));
    const MATH_tdst_Vector flat = Flat(v);
    // Flying straight up or down gives no heading to build axes from, so the element keeps its
    // last matrix.
    if (IsZero(flat)) return;
    const MATH_tdst_Vector forward = Unit(flat), side = Unit({forward.y, -forward.x, 0.0f}); // forward x up
    AI_EvalFunc_MDFType31MatrixSet_C(swarm, j, &at, &side, &forward, &kZ);
}

// A wave: false (and the node slot left at its restart) when it cannot start.
bool StartWave(OBJ_tdst_GameObject *swarm, AI_tdst_Instance *self) {
    if (B::mi_Mode(self) == kWaving) AIModel_Trace("BatSwarm : wave asked for while the swarm is flying");
    if (!AI_EvalFunc_OBJIdentityFlagsTest_C(swarm, kIdentity)) {
        AIModel_Trace("BatSwarm : the swarm object has no modifier identity flag");
        return false;
    }
    const int32_t remaining = B::mi_LevelTotal(self) - B::mi_Killed(self);
    // Three or fewer bats are not worth a wave, because BatSwarm_Control gives up below 4. With a
    // level total of 20 and 17 killed the remainder is 3 and nothing starts.
    if (remaining <= 3) return false;
    // A repeated request changes nothing, but the true result lets the message loop go on to the
    // next message.
    if (B::mi_Mode(self) == kWaving) return true;
    // The leave message cleared the control track while the flight went on, so it is put back
    // here. From idle mode the wake track starts it instead.
    if (B::mi_Mode(self) == kLeaving) AI_EvalFunc_AITrackChange_C(3, Track(kKeyControl));
    B::mi_Mode(self) = kWaving;
    // The smallest limit wins: 12 remaining, a wave limit of 20 and 15 elements give a wave of 12.
    B::mi_WaveTotal(self) = std::min({remaining, B::mi_WaveMost(self), BatSwarm_C_Bats});
    AI_EvalFunc_MDFType31ParamSet_C(swarm, B::mi_WaveTotal(self));
    BatSwarm_fn_ShowLinked(swarm, 1);
    AI_EvalFunc_AITrackChange_C(1, Track(kKeyGenerate));
    return true;
}

} // namespace

int BatSwarm_InitTrack() {
    OBJ_tdst_GameObject *swarm = Me();
    AI_tdst_Instance *self = Self();
    if (!B::Fits(self)) return AIModel_C_TrackDone;
    if (!AI_EvalFunc_OBJIdentityFlagsTest_C(swarm, kIdentity))
        AIModel_Trace("BatSwarm : the swarm object has no modifier identity flag");
    if (AI_EvalFunc_OBJExtFlagsTest_C(swarm, kExtended) != kExtended)
        AIModel_Trace("BatSwarm : the swarm object lacks extended flags 256, 4096 or 32");
    if (B::mi_OwnerKey(self) == -1) AIModel_Trace("BatSwarm : no owner key, the killed count is not saved");
    AI_EvalFunc_OBJControlFlagsSetMask_C(swarm, kShownFlag, 0);
    B::mf_SteerScale(self) = 1.0f;
    B::mi_Mode(self) = kIdleMode;
    // The slot comes in as a plain distance and is squared in place, 12 becoming 144, to match the
    // squared gap in the wake track. Running this twice on the same value would square it again.
    B::mf_WakeDistance2(self) *= B::mf_WakeDistance2(self);
    BatSwarm_fn_LoadState(swarm);
    AI_EvalFunc_MSGEnable_C(swarm);
    AI_EvalFunc_AIByteSet_C(swarm, 30);
    // The links are copied from the modifier's words into the swarm's own slots. This has to come
    // before ShowLinked below, which reads those slots.
    for (int32_t i = 0; i < AI_C_Type31Linked; ++i)
        B::ao_Linked(self, i) = AIModel_Ref(AI_EvalFunc_MDFType31WordGet_C(swarm, i));
    AI_EvalFunc_MDFType31ParamSet_C(swarm, 0);
    BatSwarm_fn_ShowLinked(swarm, 1);
    return AIModel_C_TrackDone;
}

int BatSwarm_MessageTrack() {
    OBJ_tdst_GameObject *swarm = Me();
    AI_tdst_Instance *self = Self();
    if (!B::Fits(self)) return AIModel_C_TrackDone;
    g_batSwarmRefs.Refresh();
    // Drains the queue in one frame, apart from the early return for a refused wave, which leaves
    // the rest for a later run.
    while (AI_EvalFunc_MSGCount_C(swarm) > 0) {
        const AI_tdst_Message m = *AI_EvalFunc_MSGGetLast_C(swarm);
        const bool event = m.i_Id == kEventId;
        if (m.i_Id == kSaveId && m.i_Int1 == 1) {
            BatSwarm_fn_SaveState(swarm);
        } else if (event && m.i_Int1 == kKillEvent && uint32_t(m.i_Int2) == uint32_t(kKillAll)) {
            // With no bat alive the kill-all does nothing, so the end sound isn't played and the
            // mode stays as it is.
            if (Alive(self) > 0) KillAll(swarm, self);
        } else if (m.i_Id == kWaveId || (event && m.i_Int1 == kWaveEvent)) {
            // No further message is taken this frame when no wave starts.
            if (!StartWave(swarm, self)) return AIModel_C_TrackDone;
        } else if ((m.i_Id == kLeaveId || (event && m.i_Int1 == kLeaveEvent)) && B::mi_Mode(self) == kWaving) {
            // Accepted only while waving, so a second leave message, or one to an idle swarm, is
            // ignored.
            B::mi_Mode(self) = kLeaving;
            // The separation radius shrinks from the wake's 3 units to 1, so the bats may bunch up
            // on their way out.
            B::mf_Separation2(self) = 1.0f;
            B::mf_MinSpeed(self) = 3.0f, B::mf_MaxSpeed(self) = 10.0f;
            // Generation or wake and the control stop, so no attack or sword kill happens during
            // the exit. Track 2 stays, since the flight carries the bats away.
            AI_EvalFunc_AITrackClear_C(1);
            AI_EvalFunc_AITrackClear_C(3);
        }
    }
    return AIModel_C_TrackDone;
}

int BatSwarm_Generate() {
    OBJ_tdst_GameObject *swarm = Me();
    AI_tdst_Instance *self = Self();
    if (!B::Fits(self)) return AIModel_C_TrackDone;
    g_batSwarmRefs.Refresh();
    // Makes up to three bats a run to spread the cost: a total of 10 takes four runs of 3, 3, 3
    // and 1. The run that completes the wave goes straight on to the hand-over below.
    if (B::mi_Generated(self) < B::mi_WaveTotal(self)) {
        int32_t made = 0;
        if (B::mi_GenerationMode(self) == 1) BatSwarm_fn_GenerateInSphere(swarm, &made, kPerFrame);
        else BatSwarm_fn_GenerateUnderCeiling(swarm, &made, kPerFrame);
        B::mi_Generated(self) += made;
    }
    if (B::mi_Generated(self) < B::mi_WaveTotal(self)) return AIModel_C_TrackDone;
    // Different start frames keep the three linked animations from playing in step.
    const float frames[] = {0.0f, 5.0f, 10.0f};
    for (int32_t i = 0; i < 3; ++i)
        if (OBJ_tdst_GameObject *animated = AIModel_ResolveRef(B::ao_Linked(self, i + 1)))
            AI_EvalFunc_ANIPlayerFrameSet_C(animated, 0, frames[i], 0);
    AI_EvalFunc_AITrackChange_C(1, Track(kKeyWake));
    return AIModel_C_TrackDone;
}

int BatSwarm_WakeTrack() {
    OBJ_tdst_GameObject *swarm = Me();
    AI_tdst_Instance *self = Self();
    if (!B::Fits(self)) return AIModel_C_TrackDone;
    g_batSwarmRefs.Refresh();
    OBJ_tdst_GameObject *hero = g_batSwarmRefs.Object(kKeyHero);
    MATH_tdst_Vector home{};
    AI_EvalFunc_OBJInitPosGet_C(swarm, &home);
    // Measured from the initial position, since the swarm object itself follows bat 0 once it has
    // flown.
    const MATH_tdst_Vector gap = Sub(PositionOf(hero), home);
    // Generation mode 1, the sphere, wakes at once; in other modes the track waits, run after run,
    // for a hero inside the distance.
    if (!(hero && Dot(gap, gap) < B::mf_WakeDistance2(self)) && B::mi_GenerationMode(self) != 1)
        return AIModel_C_TrackDone;
    // With 10 bats alive a group is 4: bats 0 to 3 get state 1, bats 4 to 7 state 2, and 8 and 9
    // state 3.
    const int32_t alive = Alive(self), group = alive / 3 + 1;
    for (int32_t k = 0; k < alive; ++k) AI_EvalFunc_MDFType31IntSet_C(swarm, k, std::min(k / group + 1, 3));
    B::mf_Separation2(self) = 9.0f, B::mf_MinSpeed(self) = 3.0f, B::mf_MaxSpeed(self) = 10.0f;
    B::mf_WakeTime(self) = Now();
    B::mi_SwarmFlags(self) |= kIdle;
    Play(swarm, kKeyWakeSound);
    B::mi_Flying(self) = 1;
    // Clears the track this function runs on, so the wake happens once per wave, then starts
    // flight and control together.
    AI_EvalFunc_AITrackClear_C(1);
    AI_EvalFunc_AITrackChange_C(2, Track(kKeyFlight));
    AI_EvalFunc_AITrackChange_C(3, Track(kKeyControl));
    return AIModel_C_TrackDone;
}

int BatSwarm_FlightTrack() {
    OBJ_tdst_GameObject *swarm = Me();
    AI_tdst_Instance *self = Self();
    if (!B::Fits(self)) return AIModel_C_TrackDone;
    g_batSwarmRefs.Refresh();
    OBJ_tdst_GameObject *hero = g_batSwarmRefs.Object(kKeyHero);
    if (AI_tdst_Instance *heroVars = HeroVars(hero)) SlotsVantor::i_Var388(heroVars) = 1;
    const float dt = AI_EvalFunc_TIMEGetDt_C();
    // The drift builds up only while leaving and is zeroed otherwise, so each departure starts
    // with the target at the camera's height.
    if (B::mi_Mode(self) == kLeaving) B::mv_LeaveDrift(self).z += dt;
    else B::mv_LeaveDrift(self) = {};
    // The step count is fixed at the start, while the live count is checked again on each pass
    // because Steer can remove a bat.
    for (int32_t steps = std::min(Alive(self), BatSwarm_C_Bats); steps > 0 && Alive(self) > 0; --steps) {
        // The control track can remove bats between frames, so a stored index that is now out of
        // range falls back to 0.
        const int32_t k = B::mi_NextSteer(self) < Alive(self) ? std::max(B::mi_NextSteer(self), 0) : 0;
        if (!Steer(swarm, self, hero, k, dt)) {
            if (Alive(self) == 0) {
                EndFlight(swarm, self);
                return AIModel_C_TrackDone;
            }
            // With 5 bats, losing bat 2 steers index 2 again, which is the former bat 3; losing
            // bat 4 wraps round to 0.
            B::mi_NextSteer(self) = k < Alive(self) ? k : 0; // the next bat moved into k
            continue;
        }
        B::mi_NextSteer(self) = k + 1 < Alive(self) ? k + 1 : 0;
    }
    // Moving waits until all steering is done, so the separation of each bat is worked out from
    // positions of the same moment.
    for (int32_t j = 0; j < Alive(self); ++j) Move(swarm, self, hero, j, dt);
    if (Alive(self) > 0) AI_EvalFunc_OBJPosSet_C(swarm, &B::mv_BatPosition(self, 0));
    return AIModel_C_TrackDone;
}

// Order matters here: sword kills first, then the check for too few bats, then the idle or attack
// timing, and last the swing count, which can send the swarm back to idle for the next frame.
int BatSwarm_Control() {
    OBJ_tdst_GameObject *swarm = Me();
    AI_tdst_Instance *self = Self();
    if (!B::Fits(self)) return AIModel_C_TrackDone;
    g_batSwarmRefs.Refresh();
    OBJ_tdst_GameObject *hero = g_batSwarmRefs.Object(kKeyHero);
    OBJ_tdst_GameObject *sword = ActiveSword(hero);
    const float now = Now();
    if ((B::mi_SwarmFlags(self) & kAttacking) && sword && now - B::mf_LastKillTime(self) >= kKillGap) {
        MATH_tdst_Vector axis{};
        AI_EvalFunc_OBJAxisGetA_C(sword, &axis);
        // Two points 0.3 either way along the sword's axis stand for the blade; a bat closer than
        // 0.7 to one of them is hit.
        const MATH_tdst_Vector at = PositionOf(sword), ends[] = {Add(at, Scale(axis, kBlade)), Sub(at, Scale(axis, kBlade))};
        for (int32_t k = 0; k < Alive(self); ++k) {
            const MATH_tdst_Vector bat = B::mv_BatPosition(self, k);
            const MATH_tdst_Vector a = Sub(bat, ends[0]), b = Sub(bat, ends[1]);
            if (Dot(a, a) >= kKillReach2 && Dot(b, b) >= kKillReach2) continue;
            Burst(bat);
            Play(swarm, kKeyKillSound);
            int32_t removed = 0;
            BatSwarm_fn_RemoveBat(swarm, &removed, k, 1);
            // Starts the 0.05 s gap, which holds kills to about 20 a second however many bats the
            // blade touches.
            B::mf_LastKillTime(self) = now;
            break; // one bat a frame
        }
        if (Alive(self) == 0) {
            Play(swarm, kKeyEndSound);
            B::mi_SwarmActive(self) = 0;
            B::mi_SwarmEnd(self) = kAllKilled;
            AI_EvalFunc_AITrackClear_C(2);
            AI_EvalFunc_AITrackCurClear_C();
            return AIModel_C_TrackDone;
        }
    }
    // With three or fewer bats the control track ends itself: no more attacks or sword kills,
    // while the flight track goes on moving the rest.
    if (Alive(self) < 4) {
        B::mi_SwarmEnd(self) = kFewLeft;
        AI_EvalFunc_AITrackCurClear_C();
        return AIModel_C_TrackDone;
    }
    AI_tdst_Instance *heroVars = HeroVars(hero);
    // Repeated each frame while the hero's controls are off, so the swarm stays idle for a full 2
    // s after they return.
    if (heroVars && SlotsVantor::mb_ControlsEnabled(heroVars) == 0) GoIdle(self, now, true);
    // Idle is tested first and wins if both bits are set, as can happen after the wake track adds
    // kIdle.
    if (B::mi_SwarmFlags(self) & kIdle) {
        if (now - B::mf_ModeTime(self) >= kIdleFor) {
            // Starting the attack clock here puts the first hit at least 2 s after the swarm turns
            // to attack.
            B::mf_ModeTime(self) = B::mf_LastAttackTime(self) = now;
            B::mf_AttackInterval(self) = kFirstInterval;
            B::mf_SwarmParamC(self) = 0.25f, B::mf_SwarmParamA(self) = 2.0f, B::mf_SwarmParamB(self) = 10.0f;
            B::mi_SwarmFlags(self) = (B::mi_SwarmFlags(self) & ~kIdle) | kAttacking;
        }
    } else if (B::mi_SwarmFlags(self) & kAttacking) {
        const MATH_tdst_Vector p = Add(PositionOf(hero), kZ);
        bool near = false;
        for (int32_t k = 0; k < Alive(self); ++k) {
            const MATH_tdst_Vector d = Sub(B::mv_BatPosition(self, k), p);
            near = near || Dot(d, d) < 1.0f;
        }
        // With no bat within 1 unit of the point above the hero, both clock and interval start
        // over, so bats must stay close for 2 s without a break before they hurt.
        if (!near) {
            B::mf_AttackInterval(self) = kFirstInterval;
            B::mf_LastAttackTime(self) = now;
        }
        const int32_t state = HeroState(hero);
        // A hero in the still state is spared, but the clock runs on, so a hit that fell due
        // meanwhile lands as soon as the state changes and a bat is still near.
        if (now - B::mf_LastAttackTime(self) >= B::mf_AttackInterval(self) && state != kHeroStill) {
            B::mf_LastAttackTime(self) = now;
            // Hits come faster while the bats stay close: the interval goes 2, 1.75, 1.5, 1.25 and
            // then stays at 1.2. A hanging hero gets 3 s between hits instead.
            B::mf_AttackInterval(self) =
                Hanging(state) ? kHangingInterval : std::max(B::mf_AttackInterval(self) - 0.25f, kShortestInterval);
            // The damage is the number of live bats, so 12 bats deal 12 and each kill weakens the
            // next hit.
            HurtHero(hero, swarm, float(Alive(self)));
        }
    }
    const int32_t limit = Hanging(HeroState(hero)) ? 1 : 2;
    // mi_SwingActive marks a swing already counted: a sword that stays active for many frames
    // counts once, and must go inactive before the next one counts.
    if (!sword) B::mi_SwingActive(self) = 0;
    else if (!B::mi_SwingActive(self) && B::mi_SwingCount(self) < limit) {
        B::mi_SwingActive(self) = 1;
        ++B::mi_SwingCount(self);
        B::mf_SwingTime(self) = now;
    }
    // Clearing the count before the test below is what ends the repeated GoIdle calls. With no new
    // swings the swarm goes idle 0.7 s after the last counted one, is held there until 3 s and
    // attacks again at about 5 s.
    if (now - B::mf_SwingTime(self) >= kSwingsLast) B::mi_SwingCount(self) = 0;
    if (B::mi_SwingCount(self) >= limit && now - B::mf_SwingTime(self) >= kAfterSwings) GoIdle(self, now, false);
    return AIModel_C_TrackDone;
}

namespace {

// The tracks change to one another by key through g_batSwarmRefs, so each track key used there
// needs its row here.
const AI_tdst_CompiledRow kRows[] = {{BatSwarm_C_MessageKey, BatSwarm_MessageTrack},
                                     {BatSwarm_C_InitKey, BatSwarm_InitTrack},
                                     {BatSwarm_C_WakeKey, BatSwarm_WakeTrack},
                                     {BatSwarm_C_FlightKey, BatSwarm_FlightTrack},
                                     {BatSwarm_C_GenerateKey, BatSwarm_Generate},
                                     {BatSwarm_C_ControlKey, BatSwarm_Control}};
// Registered by address, so the list and its rows have static storage. The last field gives the
// word count of the slot layout that the tracks check with B::Fits.
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr, B::Info().ul_Words};

} // namespace

void BatSwarm_RegisterTracks() { AI_RegisterCompiledList(&g_list); }
