// The bird's ground tracks, wounds, glow and hit particles; see HoverFlyerGround.h.
#include "logic/combat/HoverFlyerGround.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "HoverFlyerLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaterials.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AImodifiers.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIparticles.h"
#include "base/memory/address32.h"
#include "logic/combat/HoverFlyer.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"

using namespace VectorOps;

namespace {

using B = SlotsHoverFlyer;

// Ground actions.
constexpr int32_t kStand = 0, kPeck = 28, kLook = 29, kWalkRight = 32, kWalkLeft = 33, kPauseA = 35, kPauseB = 36,
                  kPushed = 37;
// kFirstWound turns a sub-material number into an index of the wound words: sub-material 6 is
// stored at index 4, and kWounds is the count of those words.
constexpr int32_t kDying = 4, kOnGround = 2, kWounds = 6, kFirstWound = 2, kBodyEffect = 0;
constexpr MATH_tdst_Vector kUp{0.0f, 0.0f, 1.0f};

// These values index the rows of g_groundRefs below, so a new key has to be added at the same
// place in both lists; kKeyWalk is 3 and names the fourth row.
enum {
    kKeyBird, kKeyParticlesA, kKeyParticlesB, kKeyWalk, kKeyAfterBump, kKeyTurn, kKeyAfterTurn, kKeyAfterAction,
    kKeyKnockedDown, kKeys
};
RefCache<kKeys> g_groundRefs({{{'*', HoverFlyer_C_ModelKey},
                               {'(', HoverFlyer_C_HitParticlesAKey},
                               {'(', HoverFlyer_C_HitParticlesBKey},
                               {'\'', HoverFlyer_C_WalkTrackKey},
                               {'\'', HoverFlyer_C_AfterBumpTrackKey},
                               {'\'', HoverFlyer_C_TurnTrackKey},
                               {'\'', HoverFlyer_C_AfterTurnTrackKey},
                               {'\'', HoverFlyer_C_AfterGroundActionKey},
                               {'\'', HoverFlyer_C_KnockedDownTrackKey}}});

// Tracks get no bird argument, so they take the current object here, while the procedures above
// them are handed theirs.
OBJ_tdst_GameObject *Me() { return AI_gpst_CurrentGameObject; }
AI_tdst_Function *Track(int key) { return g_groundRefs.Function(key); }
float Now() { return AI_EvalFunc_TIMEGet_C(); }
bool Finished(OBJ_tdst_GameObject *bird) { return AI_EvalFunc_ACTActionFinished_C(bird) != 0; }
void Act(OBJ_tdst_GameObject *bird, int32_t action) { AI_EvalFunc_ACTActionSet_C(bird, action); }

// The null tests come before the model test, and the instance must also fit the bird's layout,
// because callers go on to write the other bird's words.
bool IsBird(OBJ_tdst_GameObject *object) {
    const auto *model = Mem_WordTo<AI_tdst_Model>(g_groundRefs.Value(kKeyBird));
    return object && model && AI_EvalFunc_AIModelIs_C(object, model) && B::Fits(AI_InstanceOf(object));
}

// The walking action of the other direction.
int32_t OtherWalk(int32_t walk) { return walk == kWalkRight ? kWalkLeft : kWalkRight; }

// A fresh wait of 2 to 4 s from now.
void NewWait(AI_tdst_Instance *self) {
    B::mf_WaitStart(self) = Now();
    B::mf_WaitDelay(self) = AI_EvalFunc_MATHRandFloat_C(2.0f, 4.0f);
}
// The comparison is strict, so a bird is still waiting at the exact moment its delay is reached.
bool WaitOver(AI_tdst_Instance *self) { return Now() - B::mf_WaitStart(self) > B::mf_WaitDelay(self); }

// Every ground track hands a bird in network flight mode to the flight between nodes.
bool Flies(OBJ_tdst_GameObject *bird, AI_tdst_Instance *self) {
    // Order 1.0 sets this word and order 3.0 clears it, both in VellBird_fn_ProcessLevelEvent. On
    // true the caller must return at once, since the flight has taken over the bird.
    if (!B::mi_Engaged(self)) return false;
    VellBird_fn_FlyToNextNode(bird);
    return true;
}

OBJ_tdst_GameObject *Body(AI_tdst_Instance *self) { return AIModel_ResolveRef(B::mo_Body(self)); }

// Wound n (2..7) shown: layer 0 of sub-material n, its state 1 (its glow starts).
void Show(AI_tdst_Instance *self, int32_t n) {
    // n is a sub-material number and must lie in 2 to 7, as it is used unchecked for the index
    // below. State 1 is what makes VellBird_fn_UpdateWoundGlow pick the wound up.
    AI_EvalFunc_MATLayerActiveSet_C(Body(self), n, 0, 1);
    B::ai_Wounds(self, n - kFirstWound) = 1;
}

// The first wound of the list not shown yet; false when all are.
bool ShowFirstFree(AI_tdst_Instance *self, const std::array<int32_t, 4> &order) {
    // Any state but 0 counts as shown, including 5, so a wound whose glow has ended is passed over
    // and is not lit a second time. The list order is the order of preference.
    for (const int32_t n : order)
        if (!B::ai_Wounds(self, n - kFirstWound)) {
            Show(self, n);
            return true;
        }
    return false;
}

// One step of wound i's glow; true when its state changed (the next wound's turn comes this frame).
bool GlowStep(OBJ_tdst_GameObject *body, AI_tdst_Instance *self, int32_t i) {
    // Both are references into the bird's words, so the assignments below are what carries the
    // glow from one frame to the next.
    int32_t &state = B::ai_Wounds(self, i);
    float &start = B::af_WoundGlowStart(self, i);
    const int32_t n = i + kFirstWound;
    const float now = Now();
    // The states are tested with separate ifs rather than an else chain, so a state set here is
    // worked on in the same call. A wound in state 1 enables its modifier, sets parameter 10 to
    // full and writes its first rise value of 0 at once.
    if (state == 1) {
        AI_EvalFunc_MDFType23KeyEnable_C(body, n, 1);
        start = now;
        AI_EvalFunc_MDFType23ParamSet_C(body, n, 10, 1.0f);
        state = 2;
    }
    if (state == 2) {
        // The rise is linear and clamped at 1: 0.25 s after the start it is 0.5, and from 0.5 s on
        // it is 1.0.
        const float rise = std::min((now - start) / 0.5f, 1.0f);
        AI_EvalFunc_MDFType23ParamSet_C(body, n, 0, rise);
        if (rise < 1.0f) return false;
        start = now;
        state = 3;
        // Leaving here lets the fully risen value stand for this frame; the fall begins with the
        // next call, measured from the start time just stored.
        return true;
    }
    if (state == 3) {
        // The fall starts at 0.5, not at 1.0, and drops by 0.2 each tenth of a second, so it meets
        // the 0.1 floor after about 0.2 s: 0.5 - 0.2 / 0.5 = 0.1.
        const float fall = std::max(0.5f - (now - start) / 0.5f, 0.1f);
        AI_EvalFunc_MDFType23ParamSet_C(body, n, 0, fall);
        if (fall > 0.1f) return false;
        start = now;
        state = 4;
    }
    if (state == 4) {
        // Parameter 0 stays at its floor while parameter 10 goes from 1 to 0 over one second. The
        // modifier is switched off once that reaches 0, and state 5 takes the wound out of later
        // updates.
        const float fade = std::max(1.0f - (now - start), 0.0f);
        AI_EvalFunc_MDFType23ParamSet_C(body, n, 10, fade);
        if (fade > 0.0f) return false;
        AI_EvalFunc_MDFType23KeyEnable_C(body, n, 0);
        state = 5;
    }
    return true;
}

} // namespace

// Codes 1 and 2 try their own wound first, 6 or 7, and then the first free one of 2 to 5; codes 5
// and 6 take the first free one of their list. VellBird_fn_InitVisuals has already marked wound 6,
// so after it a first hit with code 1 shows wound 2. When no candidate is free nothing changes.
void VellBird_fn_ShowWound(OBJ_tdst_GameObject *bird, int32_t direction) {
    B::Procedure scope(bird);
    AI_tdst_Instance *self = Self();
    static constexpr std::array<int32_t, 4> kGeneral{2, 3, 4, 5}, kRight{2, 3, 6, 7}, kLeft{4, 5, 6, 7};
    switch (direction) {
    case 1:
        if (!B::ai_Wounds(self, 6 - kFirstWound)) Show(self, 6);
        else ShowFirstFree(self, kGeneral);
        break;
    case 2:
        if (!B::ai_Wounds(self, 7 - kFirstWound)) Show(self, 7);
        else ShowFirstFree(self, kGeneral);
        break;
    case 5: ShowFirstFree(self, kRight); break;
    case 6: ShowFirstFree(self, kLeft); break;
    // Other direction codes leave no wound, though VellBird_fn_PlayHitParticles still plays its
    // particles for them.
    default: break;
    }
}

void VellBird_fn_PlayHitParticles(OBJ_tdst_GameObject *bird, int32_t direction) {
    B::Procedure scope(bird);
    g_groundRefs.Refresh();
    MATH_tdst_Vector a{}, b{}, s{};
    AI_EvalFunc_OBJAxisGetA_C(bird, &a);
    AI_EvalFunc_OBJAxisGetB_C(bird, &b);
    AI_EvalFunc_OBJSightGet_C(bird, &s);
    // This order stands for code 5 and for codes not named below. Code 1 swaps the first two axes,
    // 2 swaps and negates them, and 6 negates them in place; the third axis is the same for all.
    MATH_tdst_Vector axes[3] = {b, s, a};
    if (direction == 1) axes[0] = s, axes[1] = b;
    else if (direction == 2) axes[0] = Scale(s, -1.0f), axes[1] = Scale(b, -1.0f);
    else if (direction == 6) axes[0] = Scale(b, -1.0f), axes[1] = Scale(s, -1.0f);
    const MATH_tdst_Vector at = Add(PositionOf(bird), kUp);
    // The first two emitters are shared references, the third belongs to this bird. Each is tested
    // by itself, so one that does not resolve leaves the others playing.
    for (OBJ_tdst_GameObject *source : {g_groundRefs.Object(kKeyParticlesA), g_groundRefs.Object(kKeyParticlesB),
                                        AIModel_ResolveRef(B::mo_HitParticles(Self()))})
        if (source) AI_EvalFunc_GFXParticleAddInstance_C(source, &at, &axes[0], &axes[1], &axes[2], nullptr);
}

// Wounds are stepped from the lowest index up, and the first one still in the middle of a ramp
// ends the loop, so later wounds wait for it. The ramps follow the clock and not the number of
// calls, so a wound that has started and then waits still has its time running.
void VellBird_fn_UpdateWoundGlow(OBJ_tdst_GameObject *bird) {
    B::Procedure scope(bird);
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *body = Body(self);
    if (!body) {
        AIModel_Trace("Graphic object (Pelvis) is invalid");
        return;
    }
    for (int32_t i = 0; i < kWounds; ++i) {
        const int32_t state = B::ai_Wounds(self, i);
        // Wounds not shown and wounds already done must be skipped before the step, so that
        // neither holds up the ones after it.
        if (state == 0 || state == 5) continue;
        if (!GlowStep(body, self, i)) return;
    }
}

void VellBird_fn_InitVisuals(OBJ_tdst_GameObject *bird) {
    B::Procedure scope(bird);
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *body = Body(self);
    if (!body) return;
    AI_EvalFunc_MDFType23KeyEnable_C(body, -1, 0);
    AI_EvalFunc_MDFType23KeyEnable_C(body, 1, 1);
    AI_EvalFunc_MATLayerActiveSet_C(body, 6, 0, 1);
    AI_EvalFunc_MDFType23ParamSet_C(body, 2, 10, 1.0f);
    // This records the layer switched on above as a shown wound, which starts its glow on the next
    // update and makes a hit with code 1 look for another wound.
    B::ai_Wounds(self, 6 - kFirstWound) = 1;
    AI_EvalFunc_MDFType28ParamSet_C(body, kBodyEffect, 7, 1.8f);
    AI_EvalFunc_MDFType28ParamSet_C(body, kBodyEffect, 8, 2.7f);
    // Two draws, the second kept: the generator's sequence stays the one the level expects.
    AI_EvalFunc_MDFType28ParamSet_C(body, kBodyEffect, 9, AI_EvalFunc_MATHRandFloat_C(0.0f, 2.0f));
    AI_EvalFunc_MDFType28ParamSet_C(body, kBodyEffect, 9, AI_EvalFunc_MATHRandFloat_C(0.0f, 2.0f));
    // Each row is a parameter number and its value, so {5, 7.0f} sets parameter 5 to 7. With 7, 8
    // and 9 set above, parameters 0 to 11 are covered.
    static constexpr struct {
        int32_t number;
        float value;
    } kValues[] = {{0, 1.5f}, {1, 10.0f}, {6, 3.0f}, {5, 7.0f}, {10, 0.3f}, {11, 0.5f}, {3, 10.0f}, {4, 0.1f}, {2, 0.1f}};
    for (const auto &v : kValues) AI_EvalFunc_MDFType28ParamSet_C(body, kBodyEffect, v.number, v.value);
    AI_EvalFunc_MATLayerActiveSet_C(body, 1, 0, 1);
    AI_EvalFunc_MDFType28FlagSet_C(body, kBodyEffect, 1, 1);
}

int VellBird_IdleTrack() {
    OBJ_tdst_GameObject *bird = Me();
    AI_tdst_Instance *self = Self();
    if (!B::Fits(self)) return AIModel_C_TrackDone;
    g_groundRefs.Refresh();
    if (Flies(bird, self)) return AIModel_C_TrackDone;
    // Another bird's VellBird_AfterBumpTrack puts this action on the bird from outside. It is
    // tested before the wait, so that a new idle action does not replace the push.
    if (AI_EvalFunc_ACTCurrentActionGet_C(bird) == kPushed) {
        AI_EvalFunc_AITrackChange_C(2, Track(kKeyTurn));
        return AIModel_C_TrackDone;
    }
    if (WaitOver(self)) {
        // Draws 0 to 2 pick an action in place and the rest try to walk. A bird with side 0 has
        // been given no walking actions by its set-down, so it pauses instead.
        switch (AI_EvalFunc_MATHRandInt_C(0, 5)) {
        case 0: Act(bird, kPeck); break;
        case 1: Act(bird, kLook); break;
        case 2: Act(bird, kStand); break;
        default:
            if (B::mi_Side(self)) {
                B::mi_WalkCount(self) = 0;
                Act(bird, B::mi_WalkAction(self));
                AI_EvalFunc_AITrackChange_C(2, Track(kKeyWalk));
            } else {
                Act(bird, kPauseB);
            }
        }
        NewWait(self);
    }
    // Coming back to standing restarts the wait, so the 2 to 4 s run from the end of an action and
    // not from its beginning.
    if (Finished(bird)) {
        NewWait(self);
        Act(bird, kStand);
    }
    return AIModel_C_TrackDone;
}

// The ray is cast on each frame, but the action changes only when the current step has finished. A
// bird met halfway through a step is therefore kept in mo_Bumped until the step ends.
int VellBird_WalkTrack() {
    OBJ_tdst_GameObject *bird = Me();
    AI_tdst_Instance *self = Self();
    if (!B::Fits(self)) return AIModel_C_TrackDone;
    g_groundRefs.Refresh();
    if (Flies(bird, self)) return AIModel_C_TrackDone;
    MATH_tdst_Vector side{};
    AI_EvalFunc_OBJAxisGetB_C(bird, &side);
    const MATH_tdst_Vector origin = Add(PositionOf(bird), kUp);
    // Side 2 walks the other way, so its ray points against the axis; either way it reaches 1.5
    // units from a point one unit above the bird.
    const MATH_tdst_Vector ray = Scale(side, B::mi_Side(self) == 2 ? -1.5f : 1.5f);
    OBJ_tdst_GameObject *met = AI_EvalFunc_COLRayCast_C(bird, &origin, &ray, -1, 0, 0, 1);
    if (IsBird(met) && met != bird) {
        B::mo_Bumped(self) = AIModel_Ref(met);
        // Rewritten on each frame the ray meets a bird, so the half second in
        // VellBird_AfterBumpTrack counts from the last contact.
        B::mf_WaitStart(self) = Now();
    }
    if (!Finished(bird)) return AIModel_C_TrackDone;
    ++B::mi_WalkCount(self);
    // Whatever the ray meets ends the walk, not just a bird. If it is something else mo_Bumped
    // stays 0, and the next track plays its bump with nobody to push.
    if (met || B::mo_Bumped(self)) {
        Act(bird, B::mi_BumpAction(self));
        AI_EvalFunc_AITrackChange_C(2, Track(kKeyAfterBump));
    } else {
        Act(bird, B::mi_WalkAction(self));
    }
    return AIModel_C_TrackDone;
}

int VellBird_AfterBumpTrack() {
    OBJ_tdst_GameObject *bird = Me();
    AI_tdst_Instance *self = Self();
    if (!B::Fits(self)) return AIModel_C_TrackDone;
    g_groundRefs.Refresh();
    if (Flies(bird, self)) return AIModel_C_TrackDone;
    OBJ_tdst_GameObject *other = AIModel_ResolveRef(B::mo_Bumped(self));
    // The half second delays the push after the contact. A stale or empty reference fails IsBird,
    // and the track then simply waits for its own action to end.
    if (IsBird(other) && Now() - B::mf_WaitStart(self) > 0.5f) {
        AI_tdst_Instance *vars = AI_InstanceOf(other);
        Act(other, kPushed);
        // These words belong to the other bird: its wait is restarted with a fixed 2 s, and its
        // own track sees the push through the action set above.
        B::mf_WaitStart(vars) = Now();
        B::mf_WaitDelay(vars) = 2.0f;
        MATH_tdst_Vector mine{}, theirs{};
        AI_EvalFunc_OBJSightGet_C(bird, &mine);
        AI_EvalFunc_OBJSightGet_C(other, &theirs);
        const int32_t walk = B::mi_WalkAction(self);
        // Left and right depend on the way a bird faces. If this one walks with 32 and the two
        // face each other (dot -1), the other gets 33 and moves the same way in the world; facing
        // alike (dot 1) it gets 32 too.
        B::mi_WalkAction(vars) = Dot(mine, theirs) < 0.0f ? OtherWalk(walk) : walk;
        // Clearing the reference makes the push happen once, as this track can run on through
        // several pauses.
        B::mo_Bumped(self) = 0;
    }
    if (!Finished(bird)) return AIModel_C_TrackDone;
    // After either pause the bird stays in this track and draws again when the pause ends; only
    // the default branch walks it back and leaves.
    switch (AI_EvalFunc_MATHRandInt_C(0, 3)) {
    case 0: Act(bird, kPauseB); break;
    case 1: Act(bird, kPauseA); break;
    default:
        Act(bird, B::mi_OtherWalkAction(self));
        AI_EvalFunc_AITrackChange_C(2, Track(kKeyAfterTurn));
    }
    return AIModel_C_TrackDone;
}

// The current action serves as the state, so no extra word is needed. With walking action 32 a
// pushed bird plays 37, 32, 35 and then 33, each step begun when the one before has finished, and
// the last one hands over to the after-turn track.
int VellBird_TurnTrack() {
    OBJ_tdst_GameObject *bird = Me();
    AI_tdst_Instance *self = Self();
    if (!B::Fits(self) || !Finished(bird)) return AIModel_C_TrackDone;
    g_groundRefs.Refresh();
    const int32_t action = AI_EvalFunc_ACTCurrentActionGet_C(bird), walk = B::mi_WalkAction(self);
    if (action == kPushed) {
        Act(bird, walk);
    } else if (action == walk) {
        Act(bird, kPauseA);
    } else if (action == kPauseA) {
        Act(bird, OtherWalk(walk));
        B::mi_WalkCount(self) = 1;
        AI_EvalFunc_AITrackChange_C(2, Track(kKeyAfterTurn));
    }
    return AIModel_C_TrackDone;
}

// Flinch in HoverFlyerLife.cpp starts this track. Once the flinch has played, the bird gets a new
// wait between its two perch delays, 1 to 2 s as HoverFlyer_fn_Init sets them, before its combat
// state is set up again.
int VellBird_RecoverTrack() {
    OBJ_tdst_GameObject *bird = Me();
    AI_tdst_Instance *self = Self();
    if (!B::Fits(self) || !Finished(bird)) return AIModel_C_TrackDone;
    B::mf_WaitStart(self) = Now();
    B::mf_WaitDelay(self) = AI_EvalFunc_MATHRandFloat_C(B::mf_PerchDelayMin(self), B::mf_PerchDelayMax(self));
    Enemy_fn_InitCombatState(bird);
    return AIModel_C_TrackDone;
}

int VellBird_GroundActionEndTrack() {
    OBJ_tdst_GameObject *bird = Me();
    AI_tdst_Instance *self = Self();
    if (!B::Fits(self)) return AIModel_C_TrackDone;
    g_groundRefs.Refresh();
    // The trace only reports; the track goes on in the same way whether the word is set or clear.
    if (!B::mi_PerchBlocked(self)) AIModel_Trace("VellBird : the ground action ends with word 14 clear");
    if (!Finished(bird)) return AIModel_C_TrackDone;
    B::mi_State(self) = kDying;
    AI_EvalFunc_AITrackChange_C(2, Track(kKeyAfterAction));
    return AIModel_C_TrackDone;
}

// VellBird_fn_ProcessHurt starts this track with the absorbing action. When that ends the bird is
// set upright and its body state goes from absorbed to on the ground, so a later hurt no longer
// takes the absorbed branch.
int VellBird_AbsorbEndTrack() {
    OBJ_tdst_GameObject *bird = Me();
    AI_tdst_Instance *self = Self();
    if (!B::Fits(self) || !Finished(bird)) return AIModel_C_TrackDone;
    g_groundRefs.Refresh();
    AI_EvalFunc_OBJBankingSet_C(bird, &kUp);
    B::mi_BodyState(self) = kOnGround;
    B::mf_AttackStartTime(self) = Now();
    // This replaces the track that is running, where the others name slot 2.
    AI_EvalFunc_AITrackCurChange_C(Track(kKeyKnockedDown));
    return AIModel_C_TrackDone;
}

int VellBird_LandingEndTrack() {
    OBJ_tdst_GameObject *bird = Me();
    AI_tdst_Instance *self = Self();
    if (!B::Fits(self) || !Finished(bird)) return AIModel_C_TrackDone;
    // Body state 0 ends the special handling of a bird on the ground and has to be in place before
    // the combat state is set up.
    B::mi_BodyState(self) = 0;
    Enemy_fn_InitCombatState(bird);
    return AIModel_C_TrackDone;
}

int VellBird_EmptyTrack() {
    AIModel_Trace("VellBird : empty track");
    return AIModel_C_TrackDone;
}

namespace {
// Each row ties a track key to its function. Two keys share VellBird_GroundActionEndTrack, so a
// change there affects both.
const AI_tdst_CompiledRow kGroundRows[] = {
    {HoverFlyer_C_IdleTrackKey, VellBird_IdleTrack},
    {HoverFlyer_C_WalkTrackKey, VellBird_WalkTrack},
    {HoverFlyer_C_AfterBumpTrackKey, VellBird_AfterBumpTrack},
    {HoverFlyer_C_TurnTrackKey, VellBird_TurnTrack},
    {HoverFlyer_C_RecoverTrackKey, VellBird_RecoverTrack},
    {HoverFlyer_C_RetrieveTrackKey, VellBird_GroundActionEndTrack},
    {HoverFlyer_C_RetrieveStandingTrackKey, VellBird_GroundActionEndTrack},
    {HoverFlyer_C_AbsorbEndTrackKey, VellBird_AbsorbEndTrack},
    {HoverFlyer_C_WallingTrackKey, VellBird_LandingEndTrack},
    {HoverFlyer_C_EmptyTrackKey, VellBird_EmptyTrack},
};
AI_tdst_CompiledList g_groundList{kGroundRows, int32_t(std::size(kGroundRows)), nullptr, B::Info().ul_Words};
} // namespace

void HoverFlyerGround_RegisterTracks() { AI_RegisterCompiledList(&g_groundList); }
