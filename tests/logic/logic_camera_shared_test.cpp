// The shared camera procedures on small fixtures: the Z shift and its
// guards, the offset and blend interpolations, the zone getters and point
// procedures, the look-at point, the smoothing transition, the time scale,
// the field of view and the ray tests with their cache.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "CombatMgrLayout.h"
#include "VantorLayout.h"
#include "ai/AItime.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIview.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORstruct.h"
#include "engine/collision/COLcob.h"
#include "engine/collision/COLreport.h"
#include "engine/collision/COLstruct.h"
#include "engine/world_change.h"
#include "logic/camera/CamZone.h"
#include "logic/camera/Camera.h"
#include "logic/camera/CameraShared.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "support/camera_scene.h"
#include "tests/engine/collision/col_zone_fixture.h"

namespace {

using ZS = SlotsCamZone;
using CS = SlotsCamera;

// Fixture with one default zone as the camera's active zone. Its helpers wrap the procedures that
// several checks call with the same arguments, and start their results at a value that differs
// from the expected ones where a missed write could pass unseen. Most tests write zone or camera
// slots, call one procedure and compare, without running the whole camera.
class CameraShared : public CameraScene {
protected:
    void SetUp() override {
        CameraScene::SetUp();
        zone = Zone({});
        CS::ActiveZone(CamVars()) = Ref(zone);
    }
    AI_tdst_Instance *ZoneVars() const { return Vars(zone); }
    // The height goes in through the DistanceShift slot, not as an argument. Source 0 takes the
    // range and curve from the active zone, source 1 from the camera's combat slots.
    float ZShift(float h, int32_t source) {
        CS::DistanceShift(CamVars()) = h;
        float out = -1.0f;
        fnf_ComputeZShift(camera, &out, 0.0f, source);
        return out;
    }
    // Casts from (0, 0, 1) along x, 10 long by default, which is the line the balls at (5, 0, 1)
    // stand on. Gives the reference of the object hit, or 0.
    uint32_t Ray(int32_t flags, const MATH_tdst_Vector &vector = {10.0f, 0.0f, 0.0f}) {
        const MATH_tdst_Vector origin{0.0f, 0.0f, 1.0f};
        uint32_t hit = 0;
        Camera_fn_RayTest(camera, &hit, &origin, &vector, -1, 0, 0, flags);
        return hit;
    }
    // The same line through the cache entry of the given index. The result is a yes or no; the
    // object itself is left in mo_LastHitObject.
    int32_t Cached(int32_t index) {
        const MATH_tdst_Vector origin{0.0f, 0.0f, 1.0f}, vector{10.0f, 0.0f, 0.0f};
        int32_t hit = -1;
        Camera_fn_RayTestCached(camera, &hit, index, &origin, &vector, -1, 0, 0, 0);
        return hit;
    }
    OBJ_tdst_GameObject *zone = nullptr;
};

// With u the height above the bottom and r the range, the curve is 3u/r + 1/(r + linear -
// u)^exponent - 1/(r + linear)^exponent. The last term makes it start at 0. For -4..4, linear 1
// and height 0, u is 4 and r is 8, giving 1.5 + 1/5 - 1/9, about 1.589.
TEST_F(CameraShared, theZShiftCurveAndItsGuards) {
    AI_tdst_Instance *z = ZoneVars();
    ZS::mf_RangeTop(z) = 4.0f;
    ZS::mf_RangeBottom(z) = -4.0f;
    ZS::mf_ZShiftLinear(z) = 1.0f;
    ZS::mf_ZShiftExponent(z) = 1.0f;
    EXPECT_FLOAT_EQ(ZShift(-4.0f, 0), 0.0f) << "at the bottom";
    // The curve itself would give 3 + 1 - 1/9 here; at the top of the range the result is cut to 0
    // instead.
    EXPECT_FLOAT_EQ(ZShift(4.0f, 0), 0.0f) << "at the top";
    EXPECT_NEAR(ZShift(0.0f, 0), 1.5f + 0.2f - 1.0f / 9.0f, 1e-5f) << "half the range";
    EXPECT_NEAR(ZShift(3.5f, 0), 7.5f / 8.0f * 3.0f + 1.0f / 1.5f - 1.0f / 9.0f, 1e-5f) << "the steep end";
    AI_tdst_Instance *c = CamVars();
    CS::CombatTrajMin(c) = 0.0f;
    CS::CombatTrajMax(c) = 2.0f;
    CS::mf_CombatZShiftLinear(c) = 2.0f;
    CS::mf_CombatZShiftExponent(c) = 2.0f;
    // Range 0..2 with linear 2 and exponent 2: u is 1, so the terms are 1.5, 1/3 squared and 1/4
    // squared.
    EXPECT_NEAR(ZShift(1.0f, 1), 1.5f + 1.0f / 9.0f - 1.0f / 16.0f, 1e-5f) << "the combat range";

    struct Case {
        float top, bottom, linear, h;
        int32_t source;
        const char *trace;
    };
    // Each row meets one guard: an unknown source; r = 0; r + linear = 8 - 8 = 0; and r + linear -
    // u = 8 - 2 - 7 = -1, a height past the point where the curve runs off to infinity.
    const Case cases[] = {
        {4.0f, -4.0f, 1.0f, 0.0f, 2, "Cam Error:fnf_ComputeZShift() Unknown ZShift type, trying to recuperate"},
        {2.0f, 2.0f, 1.0f, 2.0f, 0, "Cam Error:fnf_ComputeZShift() Division by 0 (empty range)"},
        {4.0f, -4.0f, -8.0f, 0.0f, 0, "Cam Error:fnf_ComputeZShift() Division by 0 (range and linear part)"},
        {4.0f, -4.0f, -2.0f, 3.0f, 0, "Cam Error:fnf_ComputeZShift() Division by 0 (height above the curve's end)"},
    };
    for (const Case &k : cases) {
        ZS::mf_RangeTop(z) = k.top;
        ZS::mf_RangeBottom(z) = k.bottom;
        ZS::mf_ZShiftLinear(z) = k.linear;
        // Counted around the call, so a guard that is silent or reports twice fails even when the
        // last trace has the right text.
        const uint32_t traces = AIModel_gul_TraceCount;
        EXPECT_EQ(ZShift(k.h, k.source), 0.0f) << k.trace;
        EXPECT_EQ(AIModel_gul_TraceCount, traces + 1) << k.trace;
        EXPECT_STREQ(AIModel_LastTrace(), k.trace);
    }
    CS::ActiveZone(c) = 0;
    EXPECT_EQ(ZShift(0.0f, 0), 0.0f);
    EXPECT_STREQ(AIModel_LastTrace(), "Cam Warning:fnf_ComputeZShift() No active zones, can't evaluate ZShift");
}

// The offset and the blends run over the range from the bottom to the top less a margin of 0.2,
// here -4 to 3.8, a length of 7.8. Both guard the case where that length is 0, as they divide by
// it.
TEST_F(CameraShared, theOffsetAndTheBlendsOverTheRange) {
    AI_tdst_Instance *z = ZoneVars(), *c = CamVars();
    ZS::mv_OffsetTop(z) = {0.0f, 0.0f, 10.0f};
    ZS::mv_OffsetBottom(z) = {0.0f, 0.0f, 2.0f};
    struct Case {
        float h, z;
    };
    // The height is held to the range: -5 counts as -4 and 3.9 as 3.8. At -0.1 the fraction is 3.9
    // / 7.8 = 0.5, so z is 2 + 0.5 * 8 = 6.
    const Case offsets[] = {{-5.0f, 2.0f}, {-4.0f, 2.0f}, {-0.1f, 6.0f}, {3.8f, 10.0f}, {3.9f, 10.0f}};
    for (const Case &k : offsets) {
        CS::DistanceShift(c) = k.h;
        MATH_tdst_Vector out;
        fnv_GetCameraOffset(zone, &out);
        EXPECT_NEAR(out.z, k.z, 1e-4f) << "h " << k.h;
    }
    // A difference of about a millionth counts as equal. The tolerance of 0 below asks for the
    // bottom offset itself, not for a value interpolated close to it.
    ZS::mv_OffsetTop(z) = {0.0f, 0.0f, 2.000001f};
    for (float h : {-10.0f, 0.0f, 10.0f}) {
        CS::DistanceShift(c) = h;
        MATH_tdst_Vector out;
        fnv_GetCameraOffset(zone, &out);
        AI_Test_ExpectVec(out, {0.0f, 0.0f, 2.0f}, "equal offsets give the bottom one", 0.0f);
    }
    ZS::mv_OffsetTop(z) = {0.0f, 0.0f, 10.0f};
    ZS::mf_RangeBottom(z) = 0.0f;
    ZS::mf_RangeTop(z) = 0.2f; // top less its margin is the bottom
    CS::DistanceShift(c) = 0.0f;
    MATH_tdst_Vector out;
    fnv_GetCameraOffset(zone, &out);
    EXPECT_FLOAT_EQ(out.z, 2.0f) << "an empty range gives the bottom offset";
    ZS::mf_RangeTop(z) = 4.0f;
    ZS::mf_RangeBottom(z) = -4.0f;

    ZS::mf_BlendBottom(z) = 0.0f;
    ZS::mf_BlendTop(z) = 1.0f;
    float blend = -1.0f;
    // The blend runs against the height: the bottom of the range gives the top blend, and the end
    // of the range gives the bottom blend.
    fnf_GetCameraBlend(zone, &blend, -4.0f, 0);
    EXPECT_FLOAT_EQ(blend, 1.0f);
    fnf_GetCameraBlend(zone, &blend, 3.8f, 0);
    EXPECT_NEAR(blend, 0.0f, 1e-6f);
    PlaceHero({0.0f, 0.0f, 0.0f});
    const MATH_tdst_Vector at{6.0f, 8.0f, 5.0f};
    AI_EvalFunc_OBJPosSet_C(camera, &at);
    // A height of -1 is not used as a height but asks for a measurement from the hero; the last
    // argument picks the camera (1) or the target position (0). The camera is 10 away across the
    // ground, as 6 and 8 make 10, and its height of 5 does not count.
    fnf_GetCameraBlend(zone, &blend, -1.0f, 1);
    EXPECT_NEAR(blend, 1.0f - 6.0f / 7.8f, 1e-5f) << "measured to the camera: 10 m across";
    CS::TargetPos(c) = {0.0f, 12.0f, 0.0f};
    fnf_GetCameraBlend(zone, &blend, -1.0f, 0);
    // Unlike the offset, the blend is not held to its ends: at 12 away the fraction is 8 / 7.8, so
    // the result falls slightly below 0.
    EXPECT_NEAR(blend, 1.0f - 8.0f / 7.8f, 1e-5f) << "measured to the target position";
    ZS::mf_RangeBottom(z) = 0.0f;
    ZS::mf_RangeTop(z) = 0.2f;
    fnf_GetCameraBlend(zone, &blend, 0.0f, 0);
    EXPECT_FLOAT_EQ(blend, 0.0f) << "an empty range gives the bottom blend";
    ZS::mi_ZoneType(z) = 3;
    fnf_GetCameraBlend(zone, &blend, 0.0f, 0);
    EXPECT_FLOAT_EQ(blend, 0.0f) << "not a Freecam zone";

    CS::mf_CombatBlendBottom(c) = 0.5f;
    CS::mf_CombatBlendTop(c) = 1.5f;
    // The point is 12 across, the same distance as the target position above, and its z of 3 is
    // left out. The blend spans 0.5 to 1.5, so the expected value is the earlier one plus 0.5.
    const MATH_tdst_Vector point{12.0f, 0.0f, 3.0f}, zero{0.0f, 0.0f, 0.0f};
    Camera_fn_GetCombatBlend(camera, &blend, &point);
    EXPECT_NEAR(blend, 0.5f + (1.0f - 8.0f / 7.8f), 1e-5f);
    Camera_fn_GetCombatBlend(camera, &blend, &zero);
    EXPECT_NEAR(blend, 0.5f + (1.0f - 6.0f / 7.8f), 1e-5f) << "the zero point measures to the camera";
    CS::CombatTrajMin(c) = 0.0f;
    CS::CombatTrajMax(c) = 0.2f;
    Camera_fn_GetCombatBlend(camera, &blend, &point);
    EXPECT_FLOAT_EQ(blend, 0.5f) << "an empty combat range gives the bottom blend";
}

// Settings are compared between the active zone (a) and the previous zone (b). The switches are
// floats and are compared after rounding, so 0.4 equals 0. A fixed yaw matters while the zone
// direction is in use, but not when both zones are height only.
TEST_F(CameraShared, zonesShareTheirSettings) {
    OBJ_tdst_GameObject *previous = Zone({});
    AI_tdst_Instance *a = ZoneVars(), *b = Vars(previous);
    CS::PreviousZone(CamVars()) = Ref(previous);
    struct Case {
        const char *what;
        void (*change)(AI_tdst_Instance *a, AI_tdst_Instance *b);
        int32_t share;
    };
    const Case cases[] = {
        {"the defaults", [](AI_tdst_Instance *, AI_tdst_Instance *) {}, 1},
        {"another top", [](AI_tdst_Instance *, AI_tdst_Instance *b) { ZS::mf_RangeTop(b) = 5.0f; }, 0},
        {"another exponent", [](AI_tdst_Instance *, AI_tdst_Instance *b) { ZS::mf_ZShiftExponent(b) = 2.0f; }, 0},
        {"switches that round alike", [](AI_tdst_Instance *a, AI_tdst_Instance *) { ZS::HeightOnly(a) = 0.4f; }, 1},
        {"another zone direction", [](AI_tdst_Instance *a, AI_tdst_Instance *) { ZS::UseZoneDirection(a) = 1.0f; }, 0},
        {"another fixed yaw with the zone direction",
         [](AI_tdst_Instance *a, AI_tdst_Instance *b) {
             ZS::UseZoneDirection(a) = ZS::UseZoneDirection(b) = 1.0f;
             ZS::mf_FixedYaw(b) = 30.0f;
         },
         0},
        {"another fixed yaw, height only",
         [](AI_tdst_Instance *a, AI_tdst_Instance *b) {
             ZS::UseZoneDirection(a) = ZS::UseZoneDirection(b) = 1.0f;
             // With height only on both sides the yaw of 30 against 0 no longer counts, although
             // the zone direction is still on.
             ZS::HeightOnly(a) = ZS::HeightOnly(b) = 1.0f;
             ZS::mf_FixedYaw(b) = 30.0f;
         },
         1},
    };
    for (const Case &k : cases) {
        // Both zones go back to the same values first, since a change left over from one case
        // would decide the next.
        for (AI_tdst_Instance *v : {a, b}) {
            ZS::mf_RangeTop(v) = 4.0f;
            ZS::mf_ZShiftExponent(v) = 1.0f;
            ZS::HeightOnly(v) = ZS::UseZoneDirection(v) = ZS::mf_FixedYaw(v) = 0.0f;
        }
        k.change(a, b);
        int32_t share = -1;
        Camera_fn_ZonesShareSettings(camera, &share);
        EXPECT_EQ(share, k.share) << k.what;
    }
    CS::PreviousZone(CamVars()) = 0;
    int32_t share = -1;
    Camera_fn_ZonesShareSettings(camera, &share);
    EXPECT_EQ(share, 0) << "without a previous zone";
}

// One zone is taken through several types, and its slots carry over from one block to the next.
// The order matters: the reference, the box and the type set in one part are still there in those
// after it.
TEST_F(CameraShared, zoneGettersAndPoints) {
    AI_tdst_Instance *z = ZoneVars();
    OBJ_tdst_GameObject *other = Zone({}), *target = NativeObject({}, nullptr, OBJ_C_IdentityFlag_BaseObject);
    target->pst_Matrices[0].T = {1.0f, 2.0f, 3.0f};
    // The position is written straight into the matrix, so the flag that says the matrix has a
    // translation must be set along with it.
    target->pst_Matrices[0].lType |= MATH_Ci_Translation;

    float fov = 0.0f;
    ZS::mf_Fov(z) = 1.2f;
    ZS::mf_CombatFov(z) = 0.8f;
    CamZone_fn_GetCombatFov(zone, &fov);
    EXPECT_FLOAT_EQ(fov, 1.2f) << "combat values off";
    ZS::mi_HasCombatParams(z) = 1;
    CamZone_fn_GetCombatFov(zone, &fov);
    EXPECT_FLOAT_EQ(fov, 0.8f);

    int32_t relation = 0;
    CamZone_fn_GetRelationType(zone, &relation, Ref(other));
    EXPECT_EQ(relation, 3) << "the default relation";
    Relate(zone, 5, other, 1);
    CamZone_fn_GetRelationType(zone, &relation, Ref(other));
    EXPECT_EQ(relation, 1);
    // 4 is not a known relation: the value still comes back to the caller, and a trace reports it.
    Relate(zone, 5, other, 4);
    CamZone_fn_GetRelationType(zone, &relation, Ref(other));
    EXPECT_EQ(relation, 4) << "an unknown relation is still given";
    EXPECT_STREQ(AIModel_LastTrace(), "Unknown Relation Type");
    int32_t linked = 1;
    CamZone_fn_IsLinkedZone(zone, &linked, Ref(other));
    EXPECT_EQ(linked, 0);
    ZS::ao_LinkedZones(z, 4) = Ref(other);
    CamZone_fn_IsLinkedZone(zone, &linked, Ref(other));
    EXPECT_EQ(linked, 1);

    struct Case {
        int32_t type;
        bool target, reference;
        MATH_tdst_Vector want;
    };
    // Type 4 uses the target and adds the look-at offset of 0.5 in x. Type 2 uses the reference
    // and type 3 the target, both without the offset. Where the object a type needs is not set,
    // and for type 5, the result is (1, 1, 1).
    const Case positions[] = {
        {4, true, true, {1.5f, 2.0f, 3.0f}}, {2, false, true, {1.0f, 2.0f, 3.0f}}, {4, false, false, {1, 1, 1}},
        {3, true, false, {1.0f, 2.0f, 3.0f}}, {3, false, true, {1, 1, 1}}, {5, true, true, {1, 1, 1}},
    };
    ZS::mv_LookAtOffset(z) = {0.5f, 0.0f, 0.0f};
    for (const Case &k : positions) {
        ZS::mi_ZoneType(z) = k.type;
        ZS::mo_Target(z) = k.target ? Ref(target) : 0;
        ZS::mo_Reference(z) = k.reference ? Ref(target) : 0;
        MATH_tdst_Vector out;
        CamZone_fn_GetTargetPosition(zone, &out);
        AI_Test_ExpectVec(out, k.want, "target position of type " + std::to_string(k.type));
    }

    ZS::mi_ZoneType(z) = 3;
    ZS::mv_BoxMin(z) = {0.0f, 0.0f, 0.0f};
    ZS::mv_BoxMax(z) = {10.0f, 10.0f, 10.0f};
    // The margin widens the box on its axis: x may go down to 0 - 1 = -1, while y stops at 10 and
    // z = 5 is already inside.
    ZS::mv_ClampMargin(z) = {1.0f, 0.0f, 0.0f};
    const MATH_tdst_Vector far{-5.0f, 20.0f, 5.0f};
    MATH_tdst_Vector out;
    CamZone_fn_ClampToZone(zone, &out, &far);
    AI_Test_ExpectVec(out, far, "clamping off");
    ZS::mi_ClampToBox(z) = 1;
    CamZone_fn_ClampToZone(zone, &out, &far);
    AI_Test_ExpectVec(out, {-1.0f, 10.0f, 5.0f}, "into the box and its margin");
    ZS::mi_ZoneType(z) = 5;
    CamZone_fn_ClampToZone(zone, &out, &far);
    AI_Test_ExpectVec(out, far, "other types are not clamped");

    // An unturned reference at (1, 2, 3): its axes are the world's.
    ZS::mo_Reference(z) = Ref(target);
    const MATH_tdst_Vector point{7.0f, 8.0f, 9.0f};
    // The lock says which axes follow the point, the rest staying at the reference: 0 none, 1 to 3
    // x, y or z alone, 4 xy, 5 yz, 6 xz, 7 all three.
    const MATH_tdst_Vector kinds[] = {{1, 2, 3}, {7, 2, 3}, {1, 8, 3}, {1, 2, 9}, {7, 8, 3}, {1, 8, 9}, {7, 2, 9}, {7, 8, 9}};
    for (int32_t kind = 0; kind < 8; ++kind) {
        ZS::mi_ZoneType(z) = 2;
        ZS::mi_AxisLock(z) = kind;
        CamZone_fn_ConstrainPoint(zone, &out, &point);
        AI_Test_ExpectVec(out, kinds[kind], "axis lock " + std::to_string(kind));
    }
    ZS::mi_ZoneType(z) = 5;
    CamZone_fn_ConstrainPoint(zone, &out, &point);
    AI_Test_ExpectVec(out, {0, 0, 0}, "other types");
    ZS::mi_ZoneType(z) = 4;
    CamZone_fn_GetReferencePosition(zone, &out);
    AI_Test_ExpectVec(out, {1.0f, 2.0f, 3.0f}, "the reference's position");
    MATH_tdst_Vector origin{0, 0, 0};
    CamZone_fn_ProjectOnAxes(zone, &out, 0, &point, &origin, 0);
    AI_Test_ExpectVec(out, point, "no reference: the point stays");

    ZS::mf_Speed(z) = 2.0f;
    MATH_tdst_Vector speeds;
    CamZone_fn_GetMaxSpeeds(zone, &speeds);
    AI_Test_ExpectVec(speeds, {2, 2, 2}, "no maximum speeds: the speed on every axis");
    // One non-zero part is enough for the vector to be used whole; its zeros then stay zeros and
    // are not filled from the speed.
    ZS::mv_MaxSpeeds(z) = {0.0f, 3.0f, 0.0f};
    CamZone_fn_GetMaxSpeeds(zone, &speeds);
    AI_Test_ExpectVec(speeds, {0, 3, 0}, "the maximum speeds");
    uint32_t reference = 0;
    CamZone_fn_GetTarget(zone, &reference);
    EXPECT_EQ(reference, Ref(target)) << "the target track's target is the reference object";

    int32_t kind = -1;
    // This model's variable block ends before word 7. The getter must give 0 and not read past the
    // end; starting from -1 shows that it wrote the result.
    CamZone_fn_GetVolumeKind(NativeObject({}, WordModel(16)), &kind);
    EXPECT_EQ(kind, 0) << "a block too short for word 7";
    ZS::mi_VolumeKind(z) = 1;
    CamZone_fn_GetVolumeKind(zone, &kind);
    EXPECT_EQ(kind, 1);
}

TEST_F(CameraShared, cameraPointsShiftsAndTargets) {
    AI_tdst_Instance *z = ZoneVars(), *c = CamVars();
    const MATH_tdst_Vector fallback{9.0f, 9.0f, 9.0f};
    ZS::mv_LookAtOffset(z) = {0.0f, 0.0f, 1.0f};
    ZS::mi_RaiseLookAt(z) = 1;
    struct Case {
        int32_t applied, heroMode, action;
        uint32_t track2;
        float z;
    };
    // The zone's offset gives z = 1. Hero mode 7 adds 0.75, and action 150 adds 1 more, while 157
    // adds nothing. The rail track in slot 2 turns the raise off, and an applied state of 2 gives
    // the fallback point instead.
    const Case looks[] = {{1, 0, 0, 0, 1.0f},
                          {1, 7, 0, 0, 1.75f},
                          {1, 7, 150, 0, 2.75f},
                          {1, 7, 157, 0, 1.75f},
                          {1, 7, 150, Camera_C_RailTrackKey, 1.0f},
                          {2, 7, 150, 0, 9.0f}};
    for (const Case &k : looks) {
        CS::AppliedCameraState(c) = k.applied;
        SlotsVantor::mi_BhvClass(Vars(hero)) = k.heroMode;
        CS::ActorAction(c) = k.action;
        c->apst_TrackFunction[2] = k.track2 ? Bound(k.track2) : nullptr;
        MATH_tdst_Vector out;
        fnv_GetLookAtPoint(camera, &out, &fallback);
        EXPECT_FLOAT_EQ(out.z, k.z) << "applied " << k.applied << " mode " << k.heroMode << " action " << k.action;
    }

    MATH_tdst_Vector out;
    CS::ReferencePos(c) = {4.0f, 4.0f, 4.0f};
    PlaceHero({1.0f, 0.0f, 0.0f});
    fnv_GetReferencePosition(camera, &out, 0);
    AI_Test_ExpectVec(out, {0, 0, 0}, "no object");
    fnv_GetReferencePosition(camera, &out, Ref(hero));
    AI_Test_ExpectVec(out, {1, 0, 0}, "the hero model's key loads nothing here: its position");
    BindModel(Camera_C_HeroModelKey, Vars(hero)->pst_Model);
    // Moves the generation on after the binding, so that the lookup which found no model a moment
    // ago is not relied on again.
    ++ENG_gul_ReferenceGeneration;
    fnv_GetReferencePosition(camera, &out, Ref(hero));
    AI_Test_ExpectVec(out, {4, 4, 4}, "the hero model: the camera's reference position");
    Camera_fn_GetActorReference(camera, &out);
    AI_Test_ExpectVec(out, {1, 0, 0}, "the hero's position");
    // Switches the source from the hero's position to the hint stored in the hero's own variables,
    // which is still zero at first.
    CS::mi_UseStoredReference(c) = 1;
    Camera_fn_GetActorReference(camera, &out);
    AI_Test_ExpectVec(out, {0, 0, 0}, "the hero's stored point: no hint");
    SlotsVantor::v_CameraHint(Vars(hero)) = {2.0f, 3.0f, 4.0f};
    Camera_fn_GetActorReference(camera, &out);
    AI_Test_ExpectVec(out, {2, 3, 4}, "the hero's stored point");

    struct Shift {
        float shift, minimum, maximum;
        int32_t entry;
        float want;
        int32_t result;
    };
    // The maximum holds in any case, but the minimum needs a zone entry: -5 stays without one and
    // becomes -1 with one. When the minimum lies above the maximum, as with 3 and 2, it is not
    // applied. The result follows the entry flag, not whether the shift was changed.
    const Shift shifts[] = {{5.0f, -1.0f, 2.0f, 0, 2.0f, 0},
                            {-5.0f, -1.0f, 2.0f, 0, -5.0f, 0},
                            {-5.0f, -1.0f, 2.0f, 1, -1.0f, 1},
                            {-5.0f, 3.0f, 2.0f, 1, -5.0f, 1}};
    for (const Shift &k : shifts) {
        CS::DistanceShift(c) = k.shift;
        CS::ZoneEntry(c) = k.entry;
        CS::PlacePending(c) = 0;
        int32_t result = -1;
        Camera_fn_ClampDistanceShift(camera, &result, k.minimum, k.maximum);
        EXPECT_FLOAT_EQ(CS::DistanceShift(c), k.want) << k.shift << " in " << k.minimum << ".." << k.maximum;
        EXPECT_EQ(result, k.result);
    }

    // The camera's default stands in when the zone's own vector is zero, and also when no actor is
    // followed, even though the zone then has a vector.
    CS::mv_DefaultZoneVector(c) = {0.0f, -1.0f, 0.0f};
    Camera_fn_GetZoneVector(camera, &out);
    AI_Test_ExpectVec(out, {0, -1, 0}, "a zero zone vector");
    ZS::mv_ZoneVector(z) = {1.0f, 0.0f, 0.0f};
    Camera_fn_GetZoneVector(camera, &out);
    AI_Test_ExpectVec(out, {1, 0, 0}, "the zone's vector");
    CS::FollowedActor(c) = 0;
    Camera_fn_GetZoneVector(camera, &out);
    AI_Test_ExpectVec(out, {0, -1, 0}, "no followed actor");

    int32_t target = -1;
    Camera_fn_IsTarget(camera, &target, Ref(vcr));
    EXPECT_EQ(target, 0);
    // The last check uses slot 7, so the search must go beyond the first slots.
    CS::Targets(c, 7) = Ref(vcr);
    Camera_fn_IsTarget(camera, &target, Ref(vcr));
    EXPECT_EQ(target, 1);
}

// Storing the initial position starts the transition; each step then moves the camera and reports
// whether it is done. The test calls the step itself after each frame, as no behaviour track is
// bound to do it.
TEST_F(CameraShared, theTransitionGlidesThenResetsTheModel) {
    AI_tdst_Instance *c = CamVars();
    c->apst_TrackFunction[2] = nullptr; // the frames only pass time: no behaviour track moves the camera
    const MATH_tdst_Vector start{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_OBJPosSet_C(camera, &start);
    CS::TargetPos(c) = {10.0f, 0.0f, 0.0f};
    CS::ZoneChanged(c) = 1;
    Frame();
    fn_StoreInitialPosition(camera, 0.0f);
    EXPECT_EQ(CS::TransitionActive(c), 1);
    float last = 0.0f;
    int32_t done = 0;
    int frames = 0;
    // The limit of 40 keeps a transition that does not end from hanging the test, and the count is
    // checked below to rule that out.
    for (; frames < 40 && CS::TransitionActive(c); ++frames) {
        Frame();
        Camera_fn_StepTransition(camera, &done);
        MATH_tdst_Vector at;
        AI_EvalFunc_OBJPosGet_C(camera, &at);
        EXPECT_EQ(done, CS::TransitionActive(c) ? 0 : 1) << "done once the camera stands on the target";
        EXPECT_GE(at.x, last) << "frame " << frames;
        last = at.x;
    }
    EXPECT_GT(frames, 3) << "a glide over several frames";
    EXPECT_LT(frames, 40);
    EXPECT_EQ(CS::TransitionActive(c), 0) << "past 1 the model is reset";
    EXPECT_FLOAT_EQ(CS::mf_TransitionT(c), 1.0f);
    EXPECT_FLOAT_EQ(CS::SightBlend(c), 1.0f);
    EXPECT_FLOAT_EQ(last, 10.0f) << "the last step stands on the target";
    Camera_fn_StepTransition(camera, &done);
    EXPECT_EQ(done, 1);

    // With no transition running, a step puts the camera on the target at once but reports 0,
    // because it was not there when the call began; the call above, already on the target, gave 1.
    CS::TargetPos(c) = {12.0f, 0.0f, 0.0f};
    Camera_fn_StepTransition(camera, &done);
    EXPECT_EQ(done, 0) << "no transition: the camera is put on the target";
    MATH_tdst_Vector at;
    AI_EvalFunc_OBJPosGet_C(camera, &at);
    EXPECT_FLOAT_EQ(at.x, 12.0f);

    const MATH_tdst_Vector teleport{3.0f, 3.0f, 3.0f};
    // Marks a cache entry so that its reset can be seen. After a jump, results for rays from the
    // old place no longer apply.
    CS::ai_RayResult(c, 0) = 1;
    fn_SetPositionAndUpdate(camera, &teleport);
    AI_Test_ExpectVec(CS::CameraPos(c), teleport, "the copy of the position");
    EXPECT_EQ(CS::ai_RayResult(c, 0), 0) << "the ray cache is reset";
}

// A glide round a pivot blends bearing and distance from it: between two
// points on a circle the camera stays on the circle, the shorter way round,
// where a straight glide cuts across the chord; a pivot on the glide's line
// changes nothing, and a start on the pivot heads out along the target's
// bearing.
TEST_F(CameraShared, aGlideRoundAPivotKeepsItsDistanceFromIt) {
    AI_tdst_Instance *c = CamVars();
    c->apst_TrackFunction[2] = nullptr;
    const MATH_tdst_Vector pivot{1.0f, 2.0f, 0.0f};
    // A point at a bearing and radius from the pivot; 0.0174533 turns degrees into radians.
    auto onCircle = [&](float degrees, float radius, float z) {
        const float a = degrees * 0.0174533f;
        return MATH_tdst_Vector{pivot.x + radius * std::cos(a), pivot.y + radius * std::sin(a), z};
    };
    struct Case {
        const char *name;
        MATH_tdst_Vector start, target;
        // The expected path in polar form. The end bearing is written without a wrap, so -150
        // appears as 210: from 170 the camera turns 40 degrees and not 320 the other way. A start
        // on the pivot has no bearing, so the target's is used throughout.
        float fromDegrees, toDegrees, fromRadius, toRadius;
    };
    const Case cases[] = {
        {"130 degrees on one circle", onCircle(-90.0f, 4.0f, 1.0f), onCircle(40.0f, 4.0f, 3.0f), -90.0f, 40.0f, 4.0f,
         4.0f},
        {"across +-180, the shorter way", onCircle(170.0f, 4.0f, 1.0f), onCircle(-150.0f, 6.0f, 1.0f), 170.0f, 210.0f,
         4.0f, 6.0f},
        {"one bearing: straight", onCircle(30.0f, 2.0f, 1.0f), onCircle(30.0f, 8.0f, 1.0f), 30.0f, 30.0f, 2.0f, 8.0f},
        {"from the pivot", {pivot.x, pivot.y, 1.0f}, onCircle(60.0f, 5.0f, 1.0f), 60.0f, 60.0f, 0.0f, 5.0f},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        AI_EvalFunc_OBJPosSet_C(camera, &k.start);
        CS::TargetPos(c) = k.target;
        CS::ZoneChanged(c) = 1;
        // Drops what the previous case left in the transition before a new one starts.
        fn_ResetCameraModel(camera);
        fn_StoreInitialPosition(camera, 0.0f);
        int32_t done = 0;
        int frames = 0;
        float lastT = 0.0f;
        for (; frames < 60 && CS::TransitionActive(c); ++frames) {
            Frame();
            CameraModel_StepTransitionAbout(camera, &pivot, &done);
            // The step that ends the glide also resets the model, so its t no longer describes a
            // point on the path; the end position is checked after the loop.
            if (!CS::TransitionActive(c)) break;
            const float t = CS::mf_TransitionT(c);
            MATH_tdst_Vector at;
            AI_EvalFunc_OBJPosGet_C(camera, &at);
            const float radius = std::hypot(at.x - pivot.x, at.y - pivot.y);
            // Radius, bearing and height share one t. In the second case t = 0.5 means a radius of
            // 5 at 190 degrees.
            EXPECT_NEAR(radius, k.fromRadius + t * (k.toRadius - k.fromRadius), 1e-3f) << "frame " << frames;
            // Next to the pivot atan2 gives no useful bearing.
            if (radius > 1e-3f) {
                float bearing = std::atan2(at.y - pivot.y, at.x - pivot.x) / 0.0174533f;
                // atan2 ends at 180, so 190 comes back as -170 and is lifted by 360. The slack of
                // 1 degree keeps a bearing just under the start from being lifted by mistake.
                if (bearing < k.fromDegrees - 1.0f) bearing += 360.0f;
                EXPECT_NEAR(bearing, k.fromDegrees + t * (k.toDegrees - k.fromDegrees), 0.05f) << "frame " << frames;
            }
            EXPECT_NEAR(at.z, k.start.z + t * (k.target.z - k.start.z), 1e-4f);
            // t must rise on every frame, so a glide that stalls is caught as well.
            EXPECT_GT(t, lastT);
            lastT = t;
        }
        // Without this, a glide that ended on its first step would pass with none of the path
        // checks run.
        EXPECT_GT(lastT, 0.5f) << "the glide was watched past its middle";
        MATH_tdst_Vector at;
        AI_EvalFunc_OBJPosGet_C(camera, &at);
        AI_Test_ExpectVec(at, k.target, "the glide ends on the target");
    }

    // The same 130 degrees without a pivot cut in toward it.
    AI_EvalFunc_OBJPosSet_C(camera, &cases[0].start);
    CS::TargetPos(c) = cases[0].target;
    fn_ResetCameraModel(camera);
    fn_StoreInitialPosition(camera, 0.0f);
    // The middle of a chord over 130 degrees lies 4 * cos(65) = 1.69 from the pivot, so the
    // straight glide must come within 2 while the one round the pivot stays at 4.
    float nearest = 1e9f;
    int32_t done = 0;
    for (int frames = 0; frames < 60 && CS::TransitionActive(c); ++frames) {
        Frame();
        Camera_fn_StepTransition(camera, &done);
        MATH_tdst_Vector at;
        AI_EvalFunc_OBJPosGet_C(camera, &at);
        nearest = std::min(nearest, std::hypot(at.x - pivot.x, at.y - pivot.y));
    }
    EXPECT_LT(nearest, 2.0f) << "a straight glide across the chord";
}

// The camera takes ownership of the time factor when it first changes it and gives it up on the
// way back to 1.0, which also makes the hero reset its blend. The field of view is then followed
// at a slowed time factor.
TEST_F(CameraShared, timeScaleOwnershipAndTheFieldOfView) {
    AI_tdst_Instance *combatVars = AI_InstanceOf(combat);
    auto ownerFlag = [&] { return SlotsCombatMgr::mi_OwnerFlag(combatVars); };
    // The hero's blend reset is the only writer of his blend word here.
    float &blend = SlotsVantor::f_TimePowerValue3320(Vars(hero));
    blend = 0.5f;
    fn_SetCameraTimeScale(camera, 1.0f, 0);
    EXPECT_EQ(SlotsCombatMgr::mo_Owner(combatVars), 0u) << "already 1.0: nothing";
    EXPECT_EQ(blend, 0.5f);
    fn_SetCameraTimeScale(camera, 0.3f, 0);
    EXPECT_FLOAT_EQ(AI_EvalFunc_TIMEFactorGet_C(), 0.3f);
    EXPECT_EQ(AIModel_ResolveRef(SlotsCombatMgr::mo_Owner(combatVars)), camera);
    EXPECT_EQ(ownerFlag(), 1);
    fn_SetCameraTimeScale(camera, 0.5f, 0);
    EXPECT_FLOAT_EQ(AI_EvalFunc_TIMEFactorGet_C(), 0.5f);
    EXPECT_EQ(ownerFlag(), 1) << "the camera stays the owner";
    fn_SetCameraTimeScale(camera, 1.0f, 1);
    EXPECT_EQ(ownerFlag(), 0) << "the ownership ends";
    EXPECT_EQ(blend, 1.0f) << "the hero resets its blend state (and the factor)";
    EXPECT_FLOAT_EQ(AI_EvalFunc_TIMEFactorGet_C(), 1.0f);
    blend = 0.5f;
    // The factor is raised here without the camera as owner, so the return to 1.0 has no ownership
    // to end and leaves the hero's blend alone.
    AI_EvalFunc_TIMEFactorSet_C(2.0f);
    fn_SetCameraTimeScale(camera, 1.0f, 0);
    EXPECT_FLOAT_EQ(AI_EvalFunc_TIMEFactorGet_C(), 1.0f) << "from above 1.0 the factor is set";
    EXPECT_EQ(blend, 0.5f) << "without the hero's reset";

    AI_tdst_Instance *z = ZoneVars();
    ZS::mf_Fov(z) = 1.0f;
    ZS::mf_FovSpeed(z) = 1.0f;
    AI_EvalFunc_TIMEFactorSet_C(0.5f); // slow motion: the field of view keeps its real-time speed
    CamVars()->apst_TrackFunction[2] = nullptr; // the frames only pass time: no behaviour track sets the view
    AI_EvalFunc_VIEWFovSet_C(0, 0.75f);
    std::vector<float> seen;
    for (int i = 0; i < 5; ++i) {
        Frame();
        Camera_fn_UpdateFov(camera);
        seen.push_back(AI_EvalFunc_VIEWFovGet_C(0));
    }
    // Steps of 0.1 from 0.75, with the third cut short at 1.0 instead of going on to 1.05. If the
    // time factor of 0.5 counted, they would be half as large.
    const float up[] = {0.85f, 0.95f, 1.0f, 1.0f, 1.0f};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(seen[size_t(i)], up[i], 1e-5f) << "up, step " << i;
    ZS::mi_HasCombatParams(z) = 1;
    ZS::mf_CombatFov(z) = 0.8f;
    for (float want : {0.9f, 0.8f, 0.8f}) {
        Frame();
        // With combat values on and the combat track in slot 2, the goal changes from 1.0 to 0.8;
        // it is reached in two steps and then held.
        CamVars()->apst_TrackFunction[2] = Bound(Camera_C_CombatTrackKey);
        Camera_fn_UpdateFov(camera);
        EXPECT_NEAR(AI_EvalFunc_VIEWFovGet_C(0), want, 1e-5f) << "down to the combat field of view";
    }
    AI_EvalFunc_TIMEFactorSet_C(0.0f);
    float scale = -1.0f;
    fnf_GetTimeScale(camera, &scale);
    EXPECT_EQ(scale, 0.0f) << "frozen time";
}

// A hit counts or is dropped by the surface bits together with the test flags. The later part
// checks the flags that leave out particular objects, each time with a call without the flag that
// does hit, so the miss cannot come from the setup.
TEST_F(CameraShared, rayTestsKeepOrDropHitsByTheirSurface) {
    ZoneFixture::GiveZones(camera, {{2, {0.0f, 0.0f, 0.0f, 0.5f}}});
    struct Case {
        uint32_t surface;
        int32_t flags;
        bool hit;
    };
    // The rows show the pairing: surface 0x400 is hit with flags 0 but not with 0x40, and flag
    // 0x10 drops surface 0 while it keeps 0x020.
    const Case cases[] = {
        {0x000, 0x00, true},  {0x400, 0x00, true},  {0x400, 0x40, false}, {0x020, 0x00, true},
        {0x420, 0x04, false}, {0x420, 0x00, true},  {0x002, 0x20, false}, {0x402, 0x00, true},
        {0x400, 0x0e, false}, {0x000, 0x10, false}, {0x020, 0x10, true},  {0x008, 0x30, false},
    };
    AI_tdst_Instance *c = CamVars();
    for (const Case &k : cases) {
        OBJ_tdst_GameObject *ball = Ball({5.0f, 0.0f, 1.0f}, k.surface);
        // Run with the camera's 0x400 zone flag off and on, as the ray test must hand it back
        // either way and not simply clear it.
        for (int32_t held : {0, 0x400}) {
            AI_EvalFunc_COLZoneFlagsSet_C(camera, held);
            EXPECT_EQ(Ray(k.flags), k.hit ? Ref(ball) : 0u) << "surface " << k.surface << " flags " << k.flags;
            EXPECT_EQ(AI_EvalFunc_COLZoneFlagsGet_C(camera) & 0x400, held) << "the zone flag is as it was";
        }
        // Moved far off the line, or this ball would answer for the next one at the same spot.
        ball->pst_Matrices[0].T = {500.0f, 0.0f, 0.0f};
    }

    OBJ_tdst_GameObject *ball = Ball({5.0f, 0.0f, 1.0f}, 0);
    EXPECT_EQ(Ray(0, {0.00005f, 0.0f, 0.0f}), 0u) << "a null vector is never cast";
    CS::Targets(c, 0) = Ref(ball);
    EXPECT_EQ(Ray(0x08), 0u) << "a target is ignored";
    EXPECT_EQ(Ray(0), Ref(ball));
    CS::Targets(c, 0) = 0;
    CS::FollowedActor(c) = Ref(ball);
    EXPECT_EQ(Ray(0x02), 0u) << "the followed actor is ignored";
    CS::FollowedActor(c) = Ref(hero);
    COL_tdst_ColMap *map = ball->pst_Extended->pst_Collision->pst_CobMap;
    // The mark is set on the ball's own collision element; it is taken off again at the end,
    // leaving the other bits as they were.
    map->dpst_Cob[0]->uc_Flags |= 2;
    EXPECT_EQ(Ray(0x01), 0u) << "an element with flag 2 is ignored";
    EXPECT_EQ(Ray(0), Ref(ball));
    map->dpst_Cob[0]->uc_Flags &= uint8_t(~2);
}

// An entry tests anew once its interval has passed and enough calls have been skipped; until then
// it repeats the stored result. Moving the ball on and off the line between calls shows which of
// the two happened.
TEST_F(CameraShared, theRayCacheSpreadsQueriesOverTime) {
    AI_tdst_Instance *c = CamVars();
    OBJ_tdst_GameObject *ball = Ball({5.0f, 0.0f, 1.0f}, 0);
    Camera_fn_ResetRayCache(camera);
    EXPECT_EQ(Cached(3), 1) << "after a reset the entry tests";
    EXPECT_EQ(CS::mo_LastHitObject(c), Ref(ball));
    EXPECT_FLOAT_EQ(CS::af_RaySkipped(c, 3), 0.0f);
    ball->pst_Matrices[0].T = {500.0f, 0.0f, 0.0f};
    EXPECT_EQ(Cached(3), 1) << "within the interval: the stored result";
    // Index 20 lies outside this scheme. Its fresh miss also clears the last hit object, which the
    // stored results of entry 3 did not touch.
    EXPECT_EQ(Cached(20), 0) << "index 20 tests every call";
    EXPECT_EQ(CS::mo_LastHitObject(c), 0u);
    ball->pst_Matrices[0].T = {5.0f, 0.0f, 1.0f};
    EXPECT_EQ(Cached(20), 1);
    EXPECT_EQ(CS::mo_LastHitObject(c), Ref(ball));
    ball->pst_Matrices[0].T = {500.0f, 0.0f, 0.0f};
    Frame(); // past the interval, but not past the skipped calls' threshold
    EXPECT_EQ(Cached(3), 1);
    // Two calls were answered from the store, one before the frame and one after it. The next call
    // goes over the threshold and casts again, finding the line empty.
    EXPECT_FLOAT_EQ(CS::af_RaySkipped(c, 3), 2.0f);
    EXPECT_EQ(Cached(3), 0) << "past both: a new test";
    EXPECT_FLOAT_EQ(CS::af_RayLastTime(c, 3), GameTime);
    // The ball is back, but the miss just stored stays valid until the reset.
    ball->pst_Matrices[0].T = {5.0f, 0.0f, 1.0f};
    EXPECT_EQ(Cached(3), 0);
    Camera_fn_ResetRayCache(camera);
    EXPECT_EQ(Cached(3), 1) << "a reset makes the next call test";
    EXPECT_EQ(CS::mi_LastElementFlags(c), 0);
}

} // namespace
