// The griffin's watch, launch, set-up, registration and per-frame tracks and
// its action change.
#include "logic/combat/VellGriffin.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

#include "VellGriffinLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIinput.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/combat/ActorManager.h"
#include "logic/combat/CombatManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace vell_griffin {

using G = SlotsVellGriffin;

// Register works on this object and does not look at the current one, so the track can be run from
// another actor.
constexpr uint32_t kRegistered = 0x3300115c;
// The position here is the weapon index used throughout. Entry i is stored in mo_Weapon(i) and
// rides body entry kBodyEntries[i], so the two tables must be reordered together. PlaceWeapons
// also mounts indices 0 and 11 by rules of their own.
constexpr uint32_t kWeaponKeys[VellGriffin_C_Weapons] = {0x0a000799, 0x0a00079a, 0x33000e8c, 0x0a00079b,
                                                         0x33000e8d, 0x0a00079c, 0x0a00079d, 0x0a00079e,
                                                         0x33000e94, 0x33000e95, 0x33000e96, 0x33000e97};
// Passed to FindEntry in Init: weapon 0 rides entry 30, weapon 1 entry 2 and weapon 11 entry 13.
constexpr int32_t kBodyEntries[VellGriffin_C_Weapons] = {30, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13};
constexpr int32_t kLooking = 2, kLaunched = 4, kFighter = 1, kEnemyList = 1, kLaunchButton = 1;
// Angles are in radians: kQuarter is 90 degrees and kTurnLimit 30. Gravity is negative because up
// is +z.
constexpr float kQuarter = 1.570796f, kTurnLimit = 0.523599f, kNear = 5.0f, kGravity = -25.0f;
constexpr MATH_tdst_Vector kUp{0.0f, 0.0f, 1.0f};

// The first five names must keep the order of the initialiser list below. The weapons take the
// last twelve places, which makes kKeys 5 + 12 = 17.
enum { kKeyWatch, kKeyPull, kKeyCombat, kKeyActors, kKeyRegistered, kKeyWeapons, kKeys = kKeyWeapons + VellGriffin_C_Weapons };
// Entries keyed with a quote are read through Function(), those keyed with a parenthesis through
// Object() or Value(). The tracks that read the cache call Refresh() first.
RefCache<kKeys> g_griffinRefs([] {
    std::array<AIModel_tdst_Key, kKeys> keys{{{'\'', VellGriffin_C_Watch16Key},
                                              {'\'', VellGriffin_C_PullKey},
                                              {'(', AIModel_C_Key_CombatManager},
                                              {'(', AIModel_C_Key_ActorManager},
                                              {'(', kRegistered}}};
    for (int32_t i = 0; i < VellGriffin_C_Weapons; ++i) keys[kKeyWeapons + i] = {'(', kWeaponKeys[i]};
    return keys;
}());

OBJ_tdst_GameObject *Me() { return AI_gpst_CurrentGameObject; }

// The turning action by the signed angle to the hero: ahead within 30 degrees, then by side and by quarter.
int32_t TurnAction(float a) {
    // Exactly 30 degrees still counts as ahead and exactly 90 as the near quarter. For example 0.3
    // gives 6, -1.0 gives 7, 1.0 gives 8, -2.0 gives 9 and 2.0 gives 10.
    if (std::fabs(a) <= kTurnLimit) return 6;
    if (a < -kQuarter) return 9;
    if (a > kQuarter) return 10;
    return a < 0.0f ? 7 : 8;
}

// A pass measures the hero's angle from the rest direction, changes the action if the current one
// allows it, poses the head, and only then looks at the launch button. The distance is the one
// difference between the two watch tracks.
int Watch(float launchDistance) {
    g_griffinRefs.Refresh();
    OBJ_tdst_GameObject *me = Me();
    AI_tdst_Instance *self = Self();
    if (!G::Fits(self)) return AIModel_C_TrackDone;
    OBJ_tdst_GameObject *hero = AI_EvalFunc_AIGlobalGet_C(0);
    // Kept for UpdateAxisPoint, which reads the hero from this slot.
    G::mo_Hero(self) = AIModel_Ref(hero);
    // The height stays in v for the distance test below, while the angle uses the flattened
    // direction.
    const MATH_tdst_Vector v = VectorOps::Sub(VectorOps::PositionOf(hero), G::mv_WatchCentre(self));
    // The hero straight above the watch centre has no horizontal direction: angle 0.
    const MATH_tdst_Vector flat = VectorOps::Unit(VectorOps::Flat(v));
    const float a = VectorOps::IsZero(flat) ? 0.0f : AI_EvalFunc_MATHVecAngle_C(&G::mv_RestDirection(self), &flat, &kUp);
    // The ratio runs from -1 to 1 and stops at a quarter turn. An angle of -0.785 gives about
    // -0.5; an angle of 2.5 gives 1, while TurnAction still receives the full 2.5 and answers 10.
    G::mf_HeadRatio(self) = std::clamp(a, -kQuarter, kQuarter) / kQuarter;
    // An action that has flag 1 plays to its end before another is chosen; one without it can be
    // replaced on any pass.
    if (!AI_EvalFunc_ACTActionFlagTest_C(me, 1) || AI_EvalFunc_ACTActionFinished_C(me)) {
        if (VectorOps::Length(v) < kNear)
            VellGriffin_fn_PlayTurnAction(me, TurnAction(a));
        else
            VellGriffin_fn_SetAction(me, kLooking);
    }
    // SetAction has already updated this word, so the head can be posed in the same pass that goes
    // back to looking.
    if (G::mi_Action(self) == kLooking) {
        const float ratio = G::mf_HeadRatio(self);
        AI_EvalFunc_ANIPlayerReset_C(me);
        // One side channel is weighted per pass: a ratio of -0.5 puts 0.5 on channel 1, and 0.5
        // puts 0.5 on channel 2. Straight ahead falls to channel 2 with weight 0.
        if (ratio < 0.0f)
            AI_EvalFunc_ANIChannelWeightSet_C(me, 1, -ratio);
        else
            AI_EvalFunc_ANIChannelWeightSet_C(me, 2, ratio);
        AI_EvalFunc_ANIPlayerFlagSet_C(me, 1);
        AI_EvalFunc_ANIPoseApply_C(me);
    }
    if (!AI_EvalFunc_INOButtonPressed_C(0, kLaunchButton)) return AIModel_C_TrackDone;
    VellGriffin_fn_ApplyAnchor(AIModel_ResolveRef(G::mo_Anchor(self)), me);
    OBJ_tdst_GameObject *reference = AIModel_ResolveRef(G::mo_LaunchReference(self));
    // The launch place lies short of the reference along x and shares its y and z. With a distance
    // of 16 and a reference at (100, 20, 3) it is (84, 20, 3), and the +x facing set below looks
    // back at the reference.
    const MATH_tdst_Vector place = VectorOps::Sub(VectorOps::PositionOf(reference), {launchDistance, 0.0f, 0.0f});
    AI_EvalFunc_OBJPosSet_C(me, &place);
    AI_EvalFunc_COLZoneOffsetSet_C(me, &place);
    const MATH_tdst_Vector along{1.0f, 0.0f, 0.0f};
    AI_EvalFunc_OBJRotationSet_C(me, &along, &kUp);
    VellGriffin_fn_SetAction(me, kLaunched);
    G::mi_Resisting(self) = 0;
    G::mf_LaunchTime(self) = G::mf_LaunchTimeB(self) = AI_EvalFunc_TIMEGet_C();
    // The arguments are the bits to set, then the bits to clear, so this clears flag 1.
    AI_EvalFunc_COLCobFlagsSetMask_C(me, 0, 1);
    AI_EvalFunc_COLInstanceFlags_C(me, 0, 255);
    // The pull takes over as the current track, so the place, action and resistance word it starts
    // from are written first.
    AI_EvalFunc_AITrackCurChange_C(g_griffinRefs.Function(kKeyPull));
    return AIModel_C_TrackDone;
}

int Init() {
    g_griffinRefs.Refresh();
    OBJ_tdst_GameObject *me = Me();
    AI_tdst_Instance *self = Self();
    if (!G::Fits(self)) return AIModel_C_TrackDone;
    AI_EvalFunc_MSGEnable_C(me);
    AI_EvalFunc_DYNHighFlagSet_C(me);
    AI_EvalFunc_DYNFlagsSetMask_C(me, 4, 0);
    const MATH_tdst_Vector gravity{0.0f, 0.0f, kGravity};
    AI_EvalFunc_DYNGravitySet_C(me, &gravity);
    // The slots must be filled before the weapons are switched off below, since
    // SetWeaponActivation reaches the objects through mo_Weapon.
    for (int32_t i = 0; i < VellGriffin_C_Weapons; ++i) {
        G::mo_Weapon(self, i) = g_griffinRefs.Value(kKeyWeapons + i);
        G::mo_BodyEntry(self, i) = AIModel_Ref(AI_EvalFunc_FindEntry_C(me, kBodyEntries[i]));
    }
    VellGriffin_fn_SetWeaponActivation(me, -1, 0);
    VellGriffin_fn_SetState(me, kLooking);
    AI_EvalFunc_OBJTimeFactorSet_C(me, 1.0f);
    // The watch starts in its 16-unit form; the 15-unit one is reached through its own key.
    AI_EvalFunc_AITrackChange_C(2, g_griffinRefs.Function(kKeyWatch));
    return AIModel_C_TrackDone;
}

int Register() {
    g_griffinRefs.Refresh();
    OBJ_tdst_GameObject *registered = g_griffinRefs.Object(kKeyRegistered);
    if (!registered) return AIModel_C_TrackDone;
    // The two managers are independent: if one does not resolve, the object is still entered in
    // the other.
    if (OBJ_tdst_GameObject *combat = g_griffinRefs.Object(kKeyCombat)) {
        int32_t added = 0;
        CombatMgr_fn_bAddActor(combat, &added, kFighter, registered);
    }
    if (OBJ_tdst_GameObject *actors = g_griffinRefs.Object(kKeyActors)) Actor_Manager_AddActor(actors, kEnemyList, registered);
    return AIModel_C_TrackDone;
}

int PerFrame() {
    OBJ_tdst_GameObject *me = Me();
    if (!G::Fits(Self())) return AIModel_C_TrackDone;
    // Placing comes first so that the hit test sees the weapons where the body has them this
    // frame.
    VellGriffin_fn_PlaceWeapons(me);
    VellGriffin_fn_CheckForWeaponCollision(me);
    // The frame asks for the axis point last and keeps nothing of it.
    MATH_tdst_Vector axisPoint;
    VellGriffin_fn_UpdateAxisPoint(me, &axisPoint);
    return AIModel_C_TrackDone;
}

} // namespace vell_griffin

void VellGriffin_fn_SetAction(OBJ_tdst_GameObject *griffin, int32_t action) {
    SlotsVellGriffin::Procedure scope(griffin);
    AI_tdst_Instance *self = Self();
    // Saved before the last line overwrites mi_Action.
    SlotsVellGriffin::mi_PreviousAction(self) = SlotsVellGriffin::mi_Action(self);
    SlotsVellGriffin::mf_ActionTime(self) = AI_EvalFunc_TIMEGet_C();
    AI_EvalFunc_ACTActionSet_C(griffin, action);
    // -1 stands for no pending transition. A request for 4 with a transition leading to 7 stores
    // 7; without one it stores 4. Clearing bit 31 keeps the stored number comparable with plain
    // action numbers such as kLooking.
    const int32_t pending = AI_EvalFunc_ACTTransitionPending_C(griffin) ? AI_EvalFunc_ANIRecordValueGet_C(griffin) : -1;
    SlotsVellGriffin::mi_Action(self) = (pending >= 0 ? pending : action) & 0x7fffffff;
}

void VellGriffin_fn_PlayTurnAction(OBJ_tdst_GameObject *griffin, int32_t action) { VellGriffin_fn_SetAction(griffin, action); }

// Depends on Watch having stored the hero. With the centre at the origin and a rest direction of
// (1, 0, 0), a hero at (1, 3, 0) gives (1, 0, 0), and one at (5, 3, 0) gives the segment's end,
// (2, 0, 0).
void VellGriffin_fn_UpdateAxisPoint(OBJ_tdst_GameObject *griffin, MATH_tdst_Vector *out) {
    SlotsVellGriffin::Procedure scope(griffin);
    AI_tdst_Instance *self = Self();
    const MATH_tdst_Vector centre = SlotsVellGriffin::mv_WatchCentre(self), axis = SlotsVellGriffin::mv_RestDirection(self);
    const MATH_tdst_Vector a = VectorOps::AddScaled(centre, axis, -2.0f), b = VectorOps::AddScaled(centre, axis, 2.0f);
    const MATH_tdst_Vector hero = VectorOps::PositionOf(AIModel_ResolveRef(SlotsVellGriffin::mo_Hero(self)));
    AI_EvalFunc_MATHSegClosestPoint_C(&hero, &a, &b, out);
}

int VellGriffin_Init() { return vell_griffin::Init(); }
int VellGriffin_Register() { return vell_griffin::Register(); }
int VellGriffin_Watch16() { return vell_griffin::Watch(16.0f); }
int VellGriffin_Watch15() { return vell_griffin::Watch(15.0f); }
int VellGriffin_PerFrame() { return vell_griffin::PerFrame(); }

namespace {

// Ties each track key to its function; a new track needs a row here to be found by key. The count
// below follows the table by itself.
const AI_tdst_CompiledRow kGriffinRows[] = {
    {VellGriffin_C_InitKey, VellGriffin_Init},         {VellGriffin_C_Watch16Key, VellGriffin_Watch16},
    {VellGriffin_C_Watch15Key, VellGriffin_Watch15},   {VellGriffin_C_PerFrameKey, VellGriffin_PerFrame},
    {VellGriffin_C_RegisterKey, VellGriffin_Register}, {VellGriffin_C_PullKey, VellGriffin_Pull}};
// Registered by address, hence an object of static lifetime and not a local.
AI_tdst_CompiledList g_griffinList{kGriffinRows, int32_t(std::size(kGriffinRows)), nullptr,
                                   SlotsVellGriffin::Info().ul_Words};

} // namespace

void VellGriffin_RegisterTracks() { AI_RegisterCompiledList(&g_griffinList); }
