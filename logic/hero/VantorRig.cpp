/*
 * Corrects the animated pose of the hero's feet, body and hands by moving their objects in the
 * world. The start functions record a new mode and copy the last stored offsets as the place a
 * blend leaves from; the per-frame functions advance that blend and write the positions. Feet and
 * body share one blend, the hands have their own, and both live in the hero's AI variables. The
 * per-frame functions take the limbs' present positions as the animated pose, so they have to run
 * after the animation and once for each pose.
 */
#include "logic/hero/VantorRig.h"

#include <cmath>

#include "ai/AIfactory.h"
#include "ai/AItime.h"
#include "ai/builtins/AIparticles.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/hero/VantorShared.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"

using namespace Vantor;

namespace {

constexpr uint32_t kRigRayCaster = 0x330057fd;
constexpr uint32_t kFootprintEmitter = 0x3300014a;
constexpr float kHandsOff = -100000.0f;
constexpr float kMaxDrop = 0.5f;
constexpr float kDropRate = 10.0f;
constexpr float kGripZ = -0.0716f;
constexpr int32_t kWallModeBehaviour = 15;
constexpr MATH_tdst_Vector kFootAhead{0.0f, 0.1f, 0.0f};

MATH_tdst_Vector RigBlend(const MATH_tdst_Vector &from, const MATH_tdst_Vector &to, float f) {
    MATH_tdst_Vector out;
    AI_EvalFunc_MATHVecBlend_C(&from, &to, f, &out);
    return out;
}
// The blend factor grown by rate x frame time, at most 1.
void Advance(float &blend, float rate) {
    // At rate 10 and frames of 0.02 s a step is 0.2, so the blend is full after five frames. The
    // cap makes it land on exactly 1, which the callers test for.
    if (blend < 1.0f) blend = std::fmin(1.0f, blend + AI_EvalFunc_TIMEGetDt_C() * rate);
}
void Teleport(OBJ_tdst_GameObject *object, const MATH_tdst_Vector &at) { AI_EvalFunc_OBJTeleport_C(object, &at); }

struct Foot {
    OBJ_tdst_GameObject *object;
    MATH_tdst_Vector animated, target, groundPoint, groundNormal;
};

// One foot's probe (steps 3.1 to 3.5 of the foot pass).
Foot ProbeFoot(OBJ_tdst_GameObject *hero, OBJ_tdst_GameObject *object, const MATH_tdst_Vector &p,
               OBJ_tdst_GameObject *rayCaster, OBJ_tdst_GameObject *excluded) {
    // The zero ground point means "no hit yet" and the upward normal stands for flat ground, so a
    // probe that hits nothing still returns usable values.
    Foot foot{object, {}, {}, {0.0f, 0.0f, 0.0f}, C_Up};
    AI_EvalFunc_MDFType25PointGet_C(object, &foot.animated);
    foot.target = foot.animated;
    MATH_tdst_Vector ahead;
    AI_EvalFunc_MATHVecTransform_C(object, &kFootAhead, &ahead);
    // The ray starts 0.5 above the foot and is 1.5 long, so it finds ground down to 1.0 below the
    // animated foot.
    MATH_tdst_Vector start = Plus(Plus(foot.animated, {0.0f, 0.0f, 0.5f}), ahead);
    // In this behaviour the start is moved along the hero's side axis into the upright plane
    // through his own position, so both feet probe in line with him and not to his left and right.
    if (S::i_BehaviourMode(Self()) == kWallModeBehaviour) {
        MATH_tdst_Vector side, onPlane = start;
        AI_EvalFunc_OBJAxisGetB_C(hero, &side);
        AI_EvalFunc_MATHLinePlaneIntersect_C(&start, &p, &side, &side, &onPlane);
        start = onPlane;
    }
    const MATH_tdst_Vector down{0.0f, 0.0f, -1.5f};
    if (S::b_DebugDraw(Self())) AIModel_Trace("Vantor->fn_AdaptFeetToGround : foot probe");
    if (AI_EvalFunc_COLRayCastEx_C(rayCaster, &start, &down, -1, 0, 0, 1, AI_EvalFunc_COLZoneFlagsGet_C(hero), excluded)) {
        AI_EvalFunc_COLRayHitNormalGet_C(hero, &foot.groundNormal);
        AI_EvalFunc_COLRayHitPointGet_C(hero, &foot.groundPoint);
        // Keeps the foot's animated height over the hero's origin and applies it to the ground
        // found: hero at 2.0, foot at 2.1 and ground at 1.7 give 1.8.
        foot.target.z = foot.target.z - p.z + foot.groundPoint.z;
        Teleport(object, foot.target);
    }
    // Without a hit the ground is taken to be 0.1 below the foot, so the slope between the feet
    // can still be worked out.
    if (foot.groundPoint.x == 0.0f && foot.groundPoint.y == 0.0f && foot.groundPoint.z == 0.0f)
        foot.groundPoint = Plus(Minus(Position(object), {0.0f, 0.0f, 0.1f}), ahead);
    return foot;
}

void Footprint(OBJ_tdst_GameObject *emitter, const Foot &foot, int32_t flags) {
    MATH_tdst_Vector sight, along, across, point;
    AI_EvalFunc_OBJSightGet_C(foot.object, &sight);
    AI_EvalFunc_MATHPointProjectOnPlane_C(&sight, &foot.groundNormal, &foot.groundNormal, &along);
    AI_EvalFunc_MATHVecCross_C(&along, &foot.groundNormal, &across);
    AI_EvalFunc_MATHPointToGlobal_C(foot.object, &kFootAhead, &point);
    // The height comes from the probe and not from the foot, which may be lifted; the extra 0.005
    // keeps the print just above the surface.
    point.z = foot.groundPoint.z + 0.005f;
    if (emitter) AI_EvalFunc_GFXParticleAddParticle_C(emitter, &point, &across, &along, &foot.groundNormal, flags);
}

} // namespace

void Vantor_fn_StartModeBlend(OBJ_tdst_GameObject *hero, int32_t mode, float rate, float delay) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    // Asking again for the current mode changes nothing, so a behaviour may call this every frame
    // without restarting the blend.
    if (!S::b_ModeBlendEnabled(self) || mode == S::i_BlendMode(self)) return;
    S::i_BlendMode(self) = mode;
    S::f_ModeBlendDelay(self) = delay;
    S::f_ModeBlendStartTime(self) = AI_EvalFunc_TIMEGet_C();
    // The foot pass stores these offsets only while it places the feet, and reads the start copies
    // only on the way back to mode 0.
    S::v_PelvisStartOffset(self) = S::v_PelvisOffset(self);
    S::v_FootAStartOffset(self) = S::v_FootAOffset(self);
    S::v_FootBStartOffset(self) = S::v_FootBOffset(self);
    // A rate of 4 takes 0.25 s; a rate of 0 or less starts with a full blend, which the passes
    // treat as finished.
    S::f_ModeBlend(self) = rate > 0.0f ? 0.0f : 1.0f;
    S::f_ModeBlendRate(self) = rate > 0.0f ? rate : 1.0f;
}

void Vantor_fn_AdaptFeetToGround(OBJ_tdst_GameObject *hero) {
    static RefCache<3> refs({{{'(', kRigRayCaster}, {'(', AIModel_C_Key_Hero}, {'(', kFootprintEmitter}}});
    S::Procedure scope(hero);
    refs.Refresh();
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *footA = AIModel_ResolveRef(S::o_FootA(self)), *footB = AIModel_ResolveRef(S::o_FootB(self));
    OBJ_tdst_GameObject *body = AIModel_ResolveRef(S::o_Body(self));
    if (!footA || !footB || !body) return; // a rig without its objects has nothing to place
    const int32_t mode = S::i_BlendMode(self);
    // The delay holds back only the placing modes: until it is over nothing moves and the blend
    // does not grow. The return to mode 0 starts at once.
    if (mode != 0 && !AI_EvalFunc_TIMEElapsed_C(S::f_ModeBlendStartTime(self), S::f_ModeBlendDelay(self))) return;
    float &blend = S::f_ModeBlend(self);
    Advance(blend, S::f_ModeBlendRate(self));
    const MATH_tdst_Vector p = Position(hero);
    if (mode != 0) {
        Foot a = ProbeFoot(hero, footA, p, refs.Object(0), refs.Object(1));
        Foot b = ProbeFoot(hero, footB, p, refs.Object(0), refs.Object(1));
        MATH_tdst_Vector d = Minus(a.groundPoint, b.groundPoint);
        const float length = Vec3_Length(&d);
        // The share of height in the distance between the two ground points: 0.3 apart on the
        // level and 0.4 in height gives 0.4 / 0.5 = 0.8, a wanted drop of 0.4. Points that
        // coincide give 0 and no division.
        const float c = length > 0.0f ? std::fabs(d.z / length) : 0.0f;
        const MATH_tdst_Vector wanted{0.0f, 0.0f, AI_EvalFunc_MATHLerp_C(0.0f, kMaxDrop, c)};
        // Closes a part of the gap each frame, 0.2 of it at 0.02 s; the cap at 1 stops a long
        // frame from overshooting.
        S::v_PelvisDrop(self) = RigBlend(S::v_PelvisDrop(self), wanted, std::fmin(1.0f, AI_EvalFunc_TIMEGetDt_C() * kDropRate));
        const MATH_tdst_Vector lowered = Minus(Position(body), S::v_PelvisDrop(self));
        AI_EvalFunc_OBJPosSet_C(body, &lowered);
        if (blend < 1.0f) {
            // The probe has already moved the feet to their full targets, so the blend needs the
            // animated positions saved before that.
            a.target = RigBlend(a.animated, a.target, blend);
            b.target = RigBlend(b.animated, b.target, blend);
        }
        Teleport(footA, a.target);
        Teleport(footB, b.target);
        // Kept relative to the hero, so that a later blend back travels with him.
        S::v_PelvisOffset(self) = Minus(Position(body), p);
        S::v_FootAOffset(self) = Minus(a.target, p);
        S::v_FootBOffset(self) = Minus(b.target, p);
        // The mask is only read here; a bit left set adds a print each time this branch runs.
        if (S::i_FootprintMask(self) & 1) Footprint(refs.Object(2), a, 0);
        if (S::i_FootprintMask(self) & 2) Footprint(refs.Object(2), b, 0x10);
        return;
    }
    if (blend >= 1.0f) return;
    const MATH_tdst_Vector targetA = Plus(p, RigBlend(S::v_FootAStartOffset(self), Minus(Position(footA), p), blend));
    const MATH_tdst_Vector targetB = Plus(p, RigBlend(S::v_FootBStartOffset(self), Minus(Position(footB), p), blend));
    const MATH_tdst_Vector bodyOffset = Minus(Position(body), p);
    const MATH_tdst_Vector blendedBody = RigBlend(S::v_PelvisStartOffset(self), bodyOffset, blend);
    // Stores the lowering still visible, so a switch back to placing goes on from it: an animated
    // offset of 1.0 blended to 0.8 leaves a drop of 0.2.
    S::v_PelvisDrop(self) = Minus(bodyOffset, blendedBody);
    const MATH_tdst_Vector bodyAt = Plus(p, blendedBody);
    AI_EvalFunc_OBJPosSet_C(body, &bodyAt);
    Teleport(footA, targetA);
    Teleport(footB, targetB);
}

void Vantor_fn_StartHandBlend(OBJ_tdst_GameObject *hero, int32_t mode, float rate) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    if (!S::b_HandBlendEnabled(self) || mode == S::i_HandMode(self)) return;
    S::i_HandMode(self) = mode;
    // Unlike the feet, the hands store their offsets in both modes, so a change in the middle of a
    // blend starts from where they are now.
    S::v_HandAStartOffset(self) = S::v_HandAOffsetNow(self);
    S::v_HandBStartOffset(self) = S::v_HandBOffsetNow(self);
    S::f_HandBlend(self) = rate > 0.0f ? 0.0f : 1.0f;
    S::f_HandBlendRate(self) = rate > 0.0f ? rate : 1.0f;
}

void Vantor_fn_PlaceHands(OBJ_tdst_GameObject *hero) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *handA = AIModel_ResolveRef(S::o_HandA(self)), *handB = AIModel_ResolveRef(S::o_HandB(self));
    if (S::f_HandsDisabled(self) == kHandsOff || !handA || !handB) return;
    float &blend = S::f_HandBlend(self);
    Advance(blend, S::f_HandBlendRate(self));
    const MATH_tdst_Vector p = Position(hero);
    if (S::i_HandMode(self) == 0) {
        if (blend < 1.0f) {
            Teleport(handA, Plus(p, RigBlend(S::v_HandAStartOffset(self), Minus(Position(handA), p), blend)));
            Teleport(handB, Plus(p, RigBlend(S::v_HandBStartOffset(self), Minus(Position(handB), p), blend)));
        }
    } else {
        if (!AI_EvalFunc_ACTActionFlagTest_C(hero, 8)) {
            MATH_tdst_Vector sight;
            AI_EvalFunc_OBJSightGet_C(hero, &sight);
            for (auto [hand, normal] : {std::pair{handA, S::v_HandAWallNormal(self)}, {handB, S::v_HandBWallNormal(self)}}) {
                // The wall normal points out of the wall, so its opposite is the way the hand has
                // to face; the turn is measured from the hero's sight.
                const MATH_tdst_Vector facing{-normal.x, -normal.y, -normal.z};
                AI_EvalFunc_OBJRotateAroundZ_C(hand, AI_EvalFunc_MATHVecAngle_C(&sight, &facing, &C_Up));
            }
        }
        MATH_tdst_Vector grip{0.0f, 0.06f, kGripZ}, turned;
        // Either of the two bits is enough to move the grip from 0.06 to 0.21 along the hero's
        // local y.
        if (S::i_HandFlags(self) & 0x80400) grip.y += 0.15f;
        AI_EvalFunc_MATHVecTransform_C(hero, &grip, &turned);
        // Taken off below, this leaves the hand's animated height relative to the hang point. For
        // an upright hero at 3.2 with a hang offset of 1.7, a hand animated at 4.95 ends 0.05
        // above its v_HandAOffset height.
        const float drop = kGripZ + S::v_HangOffset(self).z + p.z;
        MATH_tdst_Vector targetA = Plus(turned, S::v_HandAOffset(self)), targetB = Plus(turned, S::v_HandBOffset(self));
        targetA.z = targetA.z - drop + Position(handA).z;
        targetB.z = targetB.z - drop + Position(handB).z;
        if (blend < 1.0f) {
            // The start offsets need the hero's position added, while the targets are already in
            // world coordinates.
            targetA = RigBlend(Plus(p, S::v_HandAStartOffset(self)), targetA, blend);
            targetB = RigBlend(Plus(p, S::v_HandBStartOffset(self)), targetB, blend);
        }
        Teleport(handA, targetA);
        Teleport(handB, targetB);
    }
    S::v_HandAOffsetNow(self) = Minus(Position(handA), p);
    S::v_HandBOffsetNow(self) = Minus(Position(handB), p);
}
