// The griffin's twelve weapons (switched by index, placed on the body each
// frame, hurting what meets them once an attack, at most five objects) and
// its pull of the hero, which the player resists by holding a button.
#include <algorithm>
#include <cmath>

#include "VantorLayout.h"
#include "VellGriffinLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIinput.h"
#include "ai/builtins/AIobjmove.h"
#include "base/memory/address32.h"
#include "engine/OBJects/OBJmessages.h"
#include "engine/collision/COLbv.h"
#include "logic/combat/VellGriffin.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/HurtWord.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace griffin_weapons {

using G = SlotsVellGriffin;

// kMostHits is at once the length of the hit list, the room for one weapon's overlap query and the
// limit for a whole attack, so the hit list in the layout has to match it.
constexpr int32_t kWeaponFlag = 8, kMostHits = 5, kHurtId = 1, kHitTags = 0x43, kPullEnds = 19, kResistButton = 15;
constexpr int32_t kPullZoneFlag = 32;
// Growth and fall are rates multiplied by the frame time. From zero the pull needs 3.25 seconds to
// reach 6.5, and held resistance takes it back to zero in under one.
constexpr float kDamage = 10.0f, kBehind = 0.8f, kSideGain = 1.5f, kMostSide = 7.0f, kMostPull = 6.5f,
                kPullGrowth = 2.0f, kPullFall = 7.0f, kResistFor = 4.0f;

RefCache<1> g_weaponRefs(std::array<AIModel_tdst_Key, 1>{{{'(', AIModel_C_Key_Hero}}});

OBJ_tdst_GameObject *Weapon(AI_tdst_Instance *self, int32_t i) { return AIModel_ResolveRef(G::mo_Weapon(self, i)); }
OBJ_tdst_GameObject *Body(AI_tdst_Instance *self, int32_t i) { return AIModel_ResolveRef(G::mo_BodyEntry(self, i)); }

MATH_tdst_Vector SecondAxis(OBJ_tdst_GameObject *object) {
    MATH_tdst_Vector axis{};
    AI_EvalFunc_OBJAxisGetB_C(object, &axis);
    return axis;
}

// Looks at all five slots whatever mi_HitCount says, so it relies on ResetHitList zeroing them; a
// stale entry would shield its object from the next attack.
bool Listed(AI_tdst_Instance *self, OBJ_tdst_GameObject *object) {
    for (int32_t h = 0; h < kMostHits; ++h)
        if (AIModel_ResolveRef(G::mo_HitList(self, h)) == object) return true;
    return false;
}

// The hurt of the current action's next item n: type 4, code 1, then n's three 3-bit fields.
AI_tdst_Message WeaponHurt(OBJ_tdst_GameObject *griffin) {
    // With n = 83 the strength is 3, the direction 2 and the last field 1. Bits above the ninth
    // are dropped.
    const int32_t n = AI_EvalFunc_ACTNextItemGet_C(griffin);
    AI_tdst_Message hurt{};
    hurt.st_Sender = Ref32::Of(griffin);
    hurt.i_Id = kHurtId;
    hurt.i_Int1 = Hurt_WordPack(
        {.i_Type = 4, .i_SubCode = 1, .i_Strength = n & 7, .i_Direction = (n >> 3) & 7, .i_ParamD = (n >> 6) & 7});
    hurt.f_Float1 = kDamage;
    // The direction sent is the griffin's own sight, whichever weapon made the hit.
    const MATH_tdst_Vector sight = VectorOps::SightOf(griffin);
    hurt.af_Vector1[0] = sight.x, hurt.af_Vector1[1] = sight.y, hurt.af_Vector1[2] = sight.z;
    return hurt;
}

} // namespace griffin_weapons

using namespace griffin_weapons;

void VellGriffin_fn_ResetHitList(OBJ_tdst_GameObject *griffin) {
    G::Procedure scope(griffin);
    AI_tdst_Instance *self = Self();
    // Count and slots go together: the count says where the next hit is written, the slots decide
    // who was already hit.
    G::mi_HitCount(self) = 0;
    for (int32_t h = 0; h < kMostHits; ++h) G::mo_HitList(self, h) = 0;
}

void VellGriffin_fn_SetWeaponActivation(OBJ_tdst_GameObject *griffin, int32_t weapon, int32_t on) {
    G::Procedure scope(griffin);
    AI_tdst_Instance *self = Self();
    if (weapon > VellGriffin_C_Weapons - 1 || weapon < -1) {
        AIModel_Trace("VellGriffin->fn_SetWeaponActivation : Invalid weapon index.");
        return;
    }
    // -1 widens to 0 through 11, while an index such as 5 gives a range of one.
    const int32_t first = weapon < 0 ? 0 : weapon, last = weapon < 0 ? VellGriffin_C_Weapons - 1 : weapon;
    for (int32_t i = first; i <= last; ++i) {
        // The active word is written even when the object does not resolve. The hit test checks
        // for both, so such a weapon is skipped there.
        if (OBJ_tdst_GameObject *object = Weapon(self, i))
            AI_EvalFunc_COLCobFlagsSetMask_C(object, on ? kWeaponFlag : 0, on ? 0 : kWeaponFlag);
        G::mi_WeaponActive(self, i) = on;
    }
}

void VellGriffin_fn_EndAttack(OBJ_tdst_GameObject *griffin, int32_t state) {
    // Clearing the list lets objects hurt in this attack be hurt again in the next one.
    VellGriffin_fn_ResetHitList(griffin);
    VellGriffin_fn_SetState(griffin, state);
}

void VellGriffin_fn_PlaceWeapons(OBJ_tdst_GameObject *griffin) {
    G::Procedure scope(griffin);
    AI_tdst_Instance *self = Self();
    // Weapon 0 sits 0.8 units behind its entry and faces backward. With the entry at (10, 0, 2)
    // looking along (1, 0, 0), the weapon goes to (9.2, 0, 2) and looks along (-1, 0, 0).
    if (OBJ_tdst_GameObject *entry = Body(self, 0); entry && Weapon(self, 0)) {
        const MATH_tdst_Vector back = VectorOps::Negated(VectorOps::SightOf(entry));
        const MATH_tdst_Vector at = VectorOps::AddScaled(VectorOps::PositionOf(entry), back, kBehind);
        AI_EvalFunc_OBJPosSet_C(Weapon(self, 0), &at);
        AI_EvalFunc_OBJSightSet_C(Weapon(self, 0), &back);
    }
    // These ten sit on their entries and look along the entry's second axis, not its sight. A
    // missing entry or weapon leaves the others unaffected.
    for (int32_t i = 1; i <= 10; ++i) {
        OBJ_tdst_GameObject *entry = Body(self, i), *weapon = Weapon(self, i);
        if (!entry || !weapon) continue;
        const MATH_tdst_Vector at = VectorOps::PositionOf(entry), sight = SecondAxis(entry);
        AI_EvalFunc_OBJPosSet_C(weapon, &at);
        AI_EvalFunc_OBJSightSet_C(weapon, &sight);
    }
    // The last weapon is turned by two axes, both negated: the entry's second axis becomes its
    // sight and the entry's sight its second axis. A sight alone would not fix its roll.
    if (OBJ_tdst_GameObject *entry = Body(self, 11), *weapon = Weapon(self, 11); entry && weapon) {
        const MATH_tdst_Vector at = VectorOps::PositionOf(entry);
        const MATH_tdst_Vector sight = VectorOps::Negated(SecondAxis(entry)), second = VectorOps::Negated(VectorOps::SightOf(entry));
        AI_EvalFunc_OBJPosSet_C(weapon, &at);
        AI_EvalFunc_OBJRotationSet_C(weapon, &sight, &second);
    }
}

void VellGriffin_fn_CheckForWeaponCollision(OBJ_tdst_GameObject *griffin) {
    G::Procedure scope(griffin);
    AI_tdst_Instance *self = Self();
    for (int32_t i = 0; i < VellGriffin_C_Weapons; ++i) {
        OBJ_tdst_GameObject *weapon = Weapon(self, i);
        if (!G::mi_WeaponActive(self, i) || !weapon) continue;
        // As every creature's weapon: the bodies' zone 2 meeting the weapon's volume.
        AIModel_LocalArray met(kMostHits);
        // Without storage for the results the query is not made and the weapon counts as meeting
        // nothing.
        const int32_t found =
            met.Elements() ? AI_EvalFunc_COLBVOverlapList_C(weapon, met.Elements(), kMostHits, 2,
                                                             COL_C_CollectOtherZoneMeetsBV, -1, 0, 0)
                           : 0;
        if (found <= 0) continue;
        // Built once per weapon and shared by the objects it meets.
        AI_tdst_Message hurt = WeaponHurt(griffin);
        for (int32_t k = 0; k < found; ++k) {
            OBJ_tdst_GameObject *other = AIModel_ResolveRef(met.Elements()[k]);
            // The null test must precede the zone query. A tag passes if it shares at least one
            // bit with 0x43: 0x40 does, 0x04 does not.
            if (!other || other == griffin || !(AI_EvalFunc_COLZoneTagGet_C(other, 2) & kHitTags) || Listed(self, other))
                continue;
            // Leaves the whole function, not just this weapon, because the limit is shared by all
            // twelve.
            if (G::mi_HitCount(self) >= kMostHits) return;
            // Recorded as soon as it is accepted, so another weapon overlapping the same object
            // later in this loop finds it listed.
            G::mo_HitList(self, G::mi_HitCount(self)++) = AIModel_Ref(other);
            AI_EvalFunc_MSGSend_C(other, &hurt);
        }
    }
}

int VellGriffin_Pull() {
    g_weaponRefs.Refresh();
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!G::Fits(self)) return AIModel_C_TrackDone;
    OBJ_tdst_GameObject *hero = g_weaponRefs.Object(0);
    AI_tdst_Instance *heroVars = hero ? AI_InstanceOf(hero) : nullptr;
    // The pull is written straight into the hero's own variables, so they must have the expected
    // layout before anything else happens.
    if (!heroVars || !SlotsVantor::Fits(heroVars)) return AIModel_C_TrackDone;
    const MATH_tdst_Vector h = VectorOps::PositionOf(hero), own = VectorOps::PositionOf(me);
    // Steers sideways toward the hero's y in proportion to the offset: 2 units to the side give a
    // speed of 3.
    G::mf_SideSpeed(self) = (h.y - own.y) * kSideGain;
    if (G::mi_GriffinState(self) != kPullEnds) {
        const MATH_tdst_Vector speed{0.0f, G::mf_SideSpeed(self), 0.0f};
        AI_EvalFunc_DYNSpeedSet_C(me, &speed);
        G::mf_SideSpeed(self) = std::clamp(G::mf_SideSpeed(self), -kMostSide, kMostSide);
    }
    const MATH_tdst_Vector v{h.x - own.x, h.y - own.y, 0.0f};
    G::mi_Resisting(self) = 0;
    // The zone flags are saved, flag 32 is added for the pull calculation, and the saved value is
    // put back below. No return may be added in between, or the flag would stay set.
    const int32_t zoneFlags = AI_EvalFunc_COLZoneFlagsGet_C(me);
    AI_EvalFunc_COLZoneFlagsSetMask_C(me, kPullZoneFlag, 0);
    const bool held = AI_EvalFunc_INOButtonDown_C(0, kResistButton) != 0;
    if (held) G::mi_Resisting(self) = 1;
    const float dt = AI_EvalFunc_TIMEGetDt_C(), now = AI_EvalFunc_TIMEGet_C();
    if (!held) {
        // Restarted on each pass without the button, so the time measures one unbroken hold; a
        // brief release starts the four seconds again.
        G::mf_ResistStart(self) = now;
        // Capped at 6.5: a strength of 6.4 with a frame of 0.1 would be 6.6 and becomes 6.5. In
        // the other branch 0.5 would fall to -0.2 and stops at 0.
        G::mf_PullStrength(self) = std::min(G::mf_PullStrength(self) + kPullGrowth * dt, kMostPull);
        SlotsVantor::i_PushFieldMode(heroVars) = 1;
    } else {
        G::mf_PullStrength(self) = std::max(G::mf_PullStrength(self) - kPullFall * dt, 0.0f);
    }
    // The direction is normalised, so the hero's distance does not change the force; only the
    // strength does.
    SlotsVantor::v_PushFieldVector(heroVars) = VectorOps::Scale(VectorOps::Unit(v), G::mf_PullStrength(self));
    AI_EvalFunc_COLZoneFlagsSet_C(me, zoneFlags);
    // While a flagged action is still playing, the pull is updated but the attack cannot end. A
    // hold that reaches four seconds meanwhile takes effect on the first pass after the action
    // finishes.
    if (AI_EvalFunc_ACTActionFlagTest_C(me, 1) && !AI_EvalFunc_ACTActionFinished_C(me)) return AIModel_C_TrackDone;
    if (!held) G::mf_ResistStart(self) = now;
    if (AI_EvalFunc_TIMEElapsed_C(G::mf_ResistStart(self), kResistFor)) {
        G::mi_Resisting(self) = 0;
        G::mf_ResistStart(self) = now;
        // Empties the hit list as well as setting state 19, so the next attack starts with no
        // object marked as hit.
        VellGriffin_fn_EndAttack(me, kPullEnds);
        return AIModel_C_TrackDone;
    }
    // The action number is 4 with bit 31 set, written as unsigned and cast because it does not fit
    // a positive int32_t. This bypasses SetAction, so the recorded action, previous action and
    // action time are not updated here.
    AI_EvalFunc_ACTActionSetEx_C(me, int32_t(0x80000004u), 4, 16, 0);
    return AIModel_C_TrackDone;
}
