// The hero's probes, contacts and geometry: world rays against sphere cobs,
// the hero's collision reports written in the world's table, the geometry
// procedures on tables of cases.
#include <cmath>
#include <cstring>

#include "IO_BoxLayout.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORstruct.h"
#include "engine/collision/COLreport.h"
#include "engine/modifiers/MDFrope.h"
#include "logic/hero/VantorProbes.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "support/hero_test_world.h"
#include "support/rope_rig.h"

namespace {

using HV = SlotsVantor;

// Stands for "no crossing": the plane tests expect 100000 on each axis when a segment stops short
// of the plane or runs parallel to it.
const MATH_tdst_Vector kNoPoint{100000.0f, 100000.0f, 100000.0f};

// The tests call the hero's procedures directly and read each answer through an out pointer. Touch
// fakes the collision reports that the push and bump procedures go by, and Free runs the direction
// probe from the origin with z up.
class HeroProbes : public HeroTestWorld {
protected:
    // A report of the hero touching the object.
    void Touch(OBJ_tdst_GameObject *other) {
        // Each call adds a row, so touches pile up until a test sets l_NbReports back to 0. The
        // row is cleared first because after such a reset it still holds an earlier report.
        COL_tdst_Report &row = World->dst_Reports[World->l_NbReports++];
        row = {};
        row.pst_A = hero;
        row.pst_B = other;
        row.st_Normal = {0, 0, 1};
    }
    // The direction is taken by non-const reference because the procedure rewrites it and the test
    // checks what is left in it. The out vector starts at 9, 9, 9 so that an answer never written
    // cannot pass for the zero vector.
    MATH_tdst_Vector Free(MATH_tdst_Vector &direction) {
        const MATH_tdst_Vector point{0, 0, 0}, up{0, 0, 1};
        MATH_tdst_Vector out{9, 9, 9};
        Vantor_fn_FindFreeDirection(hero, &out, &point, &direction, &up);
        return out;
    }
};

TEST_F(HeroProbes, theFreeDirectionIsAheadBehindOrNoneAndTheCallersVectorChanges) {
    MATH_tdst_Vector ahead{0.0f, 2.0f, 0.0f};
    AI_Test_ExpectVec(Free(ahead), {0, 1, 0}, "open both ways: ahead");
    AI_Test_ExpectVec(ahead, {0, 1, 0}, "the caller's vector normalised");
    Obstacle({0.0f, 1.6f, 1.0f});
    // The direction is set anew before each probe, since the call before has changed it. Obstacles
    // stay in the world, so the cases build up from open, to blocked ahead, to blocked both ways.
    ahead = {0.0f, 1.0f, 0.0f};
    AI_Test_ExpectVec(Free(ahead), {0, -1, 0}, "a wall ahead: the unit opposite");
    AI_Test_ExpectVec(ahead, {0, -1, 0}, "the caller's vector turned round");
    Obstacle({0.0f, -1.6f, 1.0f});
    ahead = {0.0f, 1.0f, 0.0f};
    AI_Test_ExpectVec(Free(ahead), {0, 0, 0}, "walls both ways");
    AI_Test_ExpectVec(ahead, {0, -1.2f, 0}, "left reversed at length 1.2");
    MATH_tdst_Vector other{0.0f, 1.0f, 0.0f}, out;
    const MATH_tdst_Vector point{0, 0, 0}, up{0, 0, 1};
    // Both walls still stand, so the second name has to give the zero vector here too.
    Vantor_fn_vGetFreeGrabSide(hero, &out, &point, &other, &up);
    AI_Test_ExpectVec(out, {0, 0, 0}, "the grab-side name is the same procedure");
}

// Frames last 0.1 s, so 70 of them cover 7 s, and unforced queries fall near 3 s and 6 s. The
// tolerance of 0.11 allows for a query landing one frame late.
TEST_F(HeroProbes, theDownwardQueryRunsOnceEveryThreeSecondsUnlessForced) {
    const MATH_tdst_Vector point{0.0f, 0.0f, 0.5f};
    std::vector<float> queried;
    for (int i = 0; i < 70; ++i) {
        Frame();
        Vantor_fn_QueryDownward(hero, &point, 0);
        // The stored query time changes when a query really runs, so noting each new value counts
        // the queries among the 70 calls. The first entry is the value from before any query.
        if (queried.empty() || queried.back() != HV::f_DownQueryTime(Vars())) queried.push_back(HV::f_DownQueryTime(Vars()));
    }
    ASSERT_EQ(queried.size(), 3u) << "the start value, then two queries in 7 s";
    EXPECT_NEAR(queried[1], 3.0f, 0.11f);
    EXPECT_NEAR(queried[2] - queried[1], 3.0f, 0.11f);
    EXPECT_EQ(HV::i_GroundSurface(Vars()), -1) << "nothing below";
    Obstacle({0.0f, 0.0f, -0.2f});
    Frame();
    // This is about 1 s after the last query, so the unforced call leaves the stored surface at -1
    // although an obstacle now lies below. The next call passes 1 to force the query and finds it.
    Vantor_fn_QueryDownward(hero, &point, 0);
    EXPECT_EQ(HV::i_GroundSurface(Vars()), -1) << "the stored surface stays between queries";
    Vantor_fn_QueryDownward(hero, &point, 1);
    EXPECT_FLOAT_EQ(HV::f_DownQueryTime(Vars()), GameTime);
    EXPECT_EQ(HV::i_GroundSurface(Vars()), AI_EvalFunc_COLReportSurfaceByteGet_C(hero, 0xffff))
        << "the hit's surface byte";
    const MATH_tdst_Vector reach{0.0f, 0.0f, -1.0f};
    // This query keeps its own surface and time, apart from the downward one, and is forced as
    // well. It meets the same obstacle, so the two surfaces must agree.
    Vantor_fn_QueryBetween(hero, &point, &reach, 1);
    EXPECT_EQ(HV::i_BetweenSurface(Vars()), HV::i_GroundSurface(Vars()));
    EXPECT_FLOAT_EQ(HV::f_BetweenQueryTime(Vars()), GameTime);
}

TEST_F(HeroProbes, headRoomSidesAndSpaceAheadAreFreeUntilSomethingIsThere) {
    const MATH_tdst_Vector point{0, 0, 0}, normal{0, -1, 0}, ahead{0, 1, 0};
    // Starting at -1 tells an answer never written from a real 0 or 1.
    int32_t room = -1, sides = -1, space = -1;
    Vantor_fn_bHasHeadRoom(hero, &room, &point);
    Vantor_fn_bSidesFree(hero, &sides, &point, &normal);
    Vantor_fn_bSpaceAhead(hero, &space, &point, &ahead);
    EXPECT_EQ(room, 1);
    EXPECT_EQ(sides, 1);
    EXPECT_EQ(space, 1);
    Obstacle({0.0f, 0.0f, 2.5f});
    Vantor_fn_bHasHeadRoom(hero, &room, &point);
    EXPECT_EQ(room, 0) << "a ceiling within 1.8";
    // The obstacle stands to the side in x and on the side the normal points to, at y = -0.6.
    Obstacle({0.6f, -0.6f, 0.8f});
    Vantor_fn_bSidesFree(hero, &sides, &point, &normal);
    EXPECT_EQ(sides, 0) << "something at the hero's side";
    // The behaviour families' names of the same tests.
    int32_t climb = -1, aboveLine = -1;
    // Both obstacles are still in place, so these names must refuse as the first ones did.
    Vantor_fn_bRoomToClimbUp(hero, &climb, &point);
    Vantor_fn_bRoomAboveLine(hero, &aboveLine, &point, &normal);
    EXPECT_EQ(climb, 0);
    EXPECT_EQ(aboveLine, 0);
}

TEST_F(HeroProbes, boxesArePushedWhenTwoAreTouchedOrOneAfterTwoSeconds) {
    OBJ_tdst_GameObject *boxA = ModelObject<SlotsIO_Box>(0), *boxB = ModelObject<SlotsIO_Box>(0);
    BindModel(0xb6002471, AI_InstanceOf(boxA)->pst_Model);
    AI_tdst_Instance *a = AI_InstanceOf(boxA), *b = AI_InstanceOf(boxB);
    // Box A is set 5 higher than the hero so that the push direction shows the height being
    // dropped: (0, 2, 5) becomes (0, 1, 0).
    boxA->pst_Matrices[0].T = {0.0f, 2.0f, 5.0f};
    boxB->pst_Matrices[0].T = {-3.0f, 0.0f, 0.0f};
    OBJ_tdst_GameObject *notABox = NativeObject({});
    for (int i = 0; i < 10; ++i) Frame(); // 1 s after the behaviour started at 0
    int32_t out = -1;
    Touch(boxA);
    Vantor_fn_bPushTouchedBoxes(hero, &out, 0);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(SlotsIO_Box::mi_Pushed(a), 0) << "one box at 1 s";
    // With one box touched at 1 s, neither the count nor the time allows a push, so the one that
    // follows comes from this flag alone.
    HV::b_PushForced(Vars()) = 1;
    Vantor_fn_bPushTouchedBoxes(hero, &out, 0);
    EXPECT_EQ(out, 1) << "forced";
    EXPECT_EQ(SlotsIO_Box::mi_Pushed(a), 1);
    AI_Test_ExpectVec(SlotsIO_Box::mv_PushDirection(a), {0, 1, 0}, "away from the hero, flat");
    // The flag and box A's pushed mark are cleared so that the next push can come only from two
    // boxes being touched. The third object touched is no box and must not prevent it.
    HV::b_PushForced(Vars()) = 0;
    SlotsIO_Box::mi_Pushed(a) = 0;
    Touch(boxB);
    Touch(notABox);
    Vantor_fn_PushBoxes(hero, &out, 0);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(SlotsIO_Box::mi_Pushed(a), 1) << "both boxes at once";
    EXPECT_EQ(SlotsIO_Box::mi_Pushed(b), 1);
    AI_Test_ExpectVec(SlotsIO_Box::mv_PushDirection(b), {-1, 0, 0}, "box B's push");
    World->l_NbReports = 0;
    Touch(notABox);
    // Ten more frames bring the time to about 2 s, so it is the lack of a box, not the time, that
    // accounts for the refusal.
    for (int i = 0; i < 10; ++i) Frame();
    Vantor_fn_bPushTouchedBoxes(hero, &out, 0);
    EXPECT_EQ(out, 0) << "no box among the touched";
}

// The last argument sets how many touched objects are needed: 1 asks for two, 0 is content with
// one. Objects of any model count towards that number, but the message goes to those of the bound
// model.
TEST_F(HeroProbes, bumpedActorsGetTheHurtMessageFromTheHero) {
    AI_tdst_Model *bumpedModel = WordModel(64);
    BindModel(0x0800146e, bumpedModel);
    OBJ_tdst_GameObject *actor = NativeObject({}, bumpedModel), *other = NativeObject({});
    int32_t out = -1;
    Touch(actor);
    Vantor_fn_bBumpTouchedActors(hero, &out, 0, 1);
    EXPECT_EQ(out, 0) << "two needed, one touched";
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(actor), 0);
    // The same single touch is now enough. The message carries id 1, the integer 788, the float
    // 1000 and the hero as sender.
    Vantor_fn_NotifyContactObjects(hero, &out, 0, 0);
    EXPECT_EQ(out, 1);
    ASSERT_EQ(AI_EvalFunc_MSGCount_C(actor), 1);
    const AI_tdst_Message *m = AI_EvalFunc_MSGGetLast_C(actor);
    EXPECT_EQ(m->i_Id, 1);
    EXPECT_EQ(m->i_Int1, 788);
    EXPECT_EQ(m->f_Float1, 1000.0f);
    EXPECT_EQ(m->st_Sender.ul_Word, AIModel_Ref(hero));
    Touch(other);
    Vantor_fn_bBumpTouchedActors(hero, &out, 0, 1);
    EXPECT_EQ(out, 1) << "two touched, one of the model";
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(other), 0);
}

// The ratio of distance to length does not settle the coefficient by itself. At 15 on a rope of 20
// it is 1.0, yet at 7 on a rope of 6, a larger ratio, it is 0.6, so the length counts in its own
// right. The cases range from 0.3 to 1.0.
TEST_F(HeroProbes, theRopeReachCoefficientFollowsDistanceAgainstLength) {
    OBJ_tdst_GameObject *rope = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0, 0, 0});
    MDF_tdst_RopeData *data = RigRope(rope, {PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0, 0, -1})}, 1.0f);
    struct Case {
        float length, distance, want;
    } cases[] = {{20, 15, 1.0f}, {20, 5, 0.5f}, {20, 1, 0.3f}, {2, 8, 0.3f}, {6, 4, 0.4f}, {6, 7, 0.6f}};
    for (const Case &c : cases) {
        data->f_SegmentLength = c.length; // one point: the rope's length
        rope->pst_Matrices[0].T = {c.distance, 0, 0};
        float out = -1.0f, other = -1.0f;
        Vantor_fn_fGetRopeReachCoef(hero, &out, rope);
        Vantor_fn_fGetRopeHoldRatio(hero, &other, rope);
        EXPECT_FLOAT_EQ(out, c.want) << "length " << c.length << " at " << c.distance;
        EXPECT_EQ(other, out);
    }
}

// The plane is z = 1. From the origin to (4, 0, 2) the crossing lies halfway, at (2, 0, 1). From
// the origin to (0, 2, 0.5) it lies at twice the segment's length, so the line gives (0, 4, 1) and
// the segment gives no point. A segment that ends exactly on the plane counts as meeting it.
TEST_F(HeroProbes, segmentsAndLinesMeetPlanes) {
    const MATH_tdst_Vector q{0, 0, 1}, n{0, 0, 1};
    struct Case {
        const char *what;
        MATH_tdst_Vector p0, p1, segment, line;
    } cases[] = {
        {"ending on the plane", {1, 2, 0}, {1, 2, 1}, {1, 2, 1}, {1, 2, 1}},
        {"crossing halfway", {0, 0, 0}, {4, 0, 2}, {2, 0, 1}, {2, 0, 1}},
        {"short of the plane", {0, 0, 0}, {0, 2, 0.5f}, kNoPoint, {0, 4, 1}},
        {"parallel", {0, 0, 0}, {3, 0, 0}, kNoPoint, kNoPoint},
    };
    for (const Case &c : cases) {
        MATH_tdst_Vector out, line;
        Vantor_fn_SegmentPlaneIntersect(hero, &out, &q, &n, &c.p0, &c.p1);
        Vantor_fn_vLinePlaneCrossing(hero, &line, &q, &n, &c.p0, &c.p1);
        AI_Test_ExpectVec(out, c.segment, std::string(c.what) + ", segment");
        AI_Test_ExpectVec(line, c.line, std::string(c.what) + ", line");
    }
    const MATH_tdst_Vector p{1, 1, 2}, down{0, 0, -1}, up{0, 0, 1}, flat{1, 0, 0};
    MATH_tdst_Vector out;
    // The point is 2 above the plane and the direction falls 1 per unit, so two units along it
    // reach (1, 1, 0).
    Vantor_fn_LineOriginPlaneIntersect(hero, &out, &p, &up, &down);
    AI_Test_ExpectVec(out, {1, 1, 0}, "down onto the plane through the origin");
    Vantor_fn_vFlattenOnPlane(hero, &out, &p, &up, &up);
    AI_Test_ExpectVec(out, {1, 1, 0}, "d equal to n: the denominator taken as 1");
    // A direction lying in the plane never reaches it, and the point comes back unchanged, still
    // at z = 2.
    Vantor_fn_LineOriginPlaneIntersect(hero, &out, &p, &up, &flat);
    AI_Test_ExpectVec(out, p, "parallel: the point itself");
}

TEST_F(HeroProbes, sideDirectionFlattensItsInputsAndNearestAxisSnapsByQuarters) {
    MATH_tdst_Vector a{0, 0, 3}, b{0, 2, -1}, out;
    // With the heights dropped, the way from a to b is (0, 2), due north, and a quarter turn
    // clockwise gives (1, 0, 0).
    Vantor_fn_GetSideDirection(hero, &out, &a, &b);
    AI_Test_ExpectVec(out, {1, 0, 0}, "north turned a quarter clockwise");
    EXPECT_EQ(a.z, 0.0f);
    EXPECT_EQ(b.z, 0.0f) << "the caller's vectors flattened";
    OBJ_tdst_GameObject *post = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0, 0, 0});
    const MATH_tdst_Vector sight{0, 1, 0}, up{0, 0, 1};
    AI_EvalFunc_OBJRotationSet_C(post, &sight, &up);
    MATH_tdst_Vector side;
    // The side axis is read back from the object, so the cases hold whichever way that axis
    // points.
    AI_EvalFunc_OBJAxisGetB_C(post, &side);
    struct Case {
        MATH_tdst_Vector direction, want;
    } cases[] = {
        {{0.2f, 1, 0.5f}, sight},
        {{0, -1, 0}, {0, -1, 0}},
        {side, side},
        {{-side.x, -side.y, 0}, {-side.x, -side.y, 0}},
    };
    for (const Case &c : cases) {
        // A copy is passed because the call flattens and normalises its input: (0.2, 1, 0.5) ends
        // as about (0.196, 0.981, 0).
        MATH_tdst_Vector direction = c.direction;
        Vantor_fn_GetNearestAxis(hero, &out, post, &direction);
        AI_Test_ExpectVec(out, c.want, "nearest axis");
        EXPECT_NEAR(std::sqrt(direction.x * direction.x + direction.y * direction.y), 1.0f, 1e-5f);
        EXPECT_EQ(direction.z, 0.0f) << "made horizontal in place";
    }
}

// In the first table a is the coefficient, b the minimum and c the maximum, so 0.5 between 2 and 4
// gives 3. In the second a is the distance and b the speed, and c is not used.
TEST_F(HeroProbes, smallSumsAnswerZeroWithATraceOutsideTheirRange) {
    struct Case {
        float a, b, c, want;
        const char *trace; // or null
    } coef[] = {{0.5f, 2, 4, 3, nullptr},
                {0, 2, 4, 2, nullptr},
                {1.5f, 2, 4, 0, "Vantor->fn_fGetCoefNormWithBoundary : f_NormCoef is not normalised"},
                {0.5f, 4, 2, 0, "Vantor->fn_fGetCoefNormWithBoundary : f_Min > f_Max"}};
    for (const Case &c : coef) {
        // The count is taken before the call so that a refusal must add exactly one trace and a
        // valid input none.
        const uint32_t traces = AIModel_gul_TraceCount;
        float out = -1;
        Vantor_fn_fGetCoefNormWithBoundary(hero, &out, c.a, c.b, c.c);
        EXPECT_EQ(out, c.want);
        EXPECT_EQ(AIModel_gul_TraceCount - traces, c.trace ? 1u : 0u);
        if (c.trace) {
            EXPECT_STREQ(AIModel_LastTrace(), c.trace);
        }
    }
    Case travel[] = {{6, 2, 0, 3, nullptr},
                     {-1, 0, 0, 0, "Vantor->fn_fGetTimeToTravelAtSpeed : f_Distance is < 0"},
                     {1, 0.0005f, 0, 0, "Vantor->fn_fGetTimeToTravelAtSpeed : f_Speed is < 0.001"}};
    for (const Case &c : travel) {
        float out = -1;
        Vantor_fn_fGetTimeToTravelAtSpeed(hero, &out, c.a, c.b);
        EXPECT_EQ(out, c.want);
        if (c.trace) {
            EXPECT_STREQ(AIModel_LastTrace(), c.trace);
        }
    }
    const MATH_tdst_Vector a{1, 2, 3}, b{1.05f, 2, 2.95f};
    int32_t near = -1;
    Vantor_fn_bVecNear(hero, &near, &a, &b, 0.1f);
    EXPECT_EQ(near, 1);
    // The vectors differ by 0.05 on x and on z, about 0.07 apart in all, so 0.1 accepts them and
    // 0.04 does not.
    Vantor_fn_bVecNear(hero, &near, &a, &b, 0.04f);
    EXPECT_EQ(near, 0);
}

TEST_F(HeroProbes, theHeroRidesOnlyMovableSupportsAndHopsAtItsSpeed) {
    OBJ_tdst_GameObject *lift = NativeObject({}), *fixedLift = NativeObject({});
    lift->pst_Extended->uw_CustomBits = 1;
    // Both supports carry bit 1, so 0x10 is the one difference between them and the reason the
    // second is refused.
    fixedLift->pst_Extended->uw_CustomBits = 1 | 0x10;
    Vantor_fn_AttachToGround(hero, lift);
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(hero), lift);
    // The hero still hangs on the lift here, so the refused support must also undo the earlier
    // attachment, not merely fail to make a new one.
    Vantor_fn_RideSupport(hero, fixedLift);
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(hero), nullptr) << "a support with flag 0x10 detaches";
    Vantor_fn_RideSupport(hero, nullptr);
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(hero), nullptr);

    Vantor_fn_RandomHop(hero, 4.0f, 2.0f);
    MATH_tdst_Vector speed;
    AI_EvalFunc_DYNSpeedGet_C(hero, &speed);
    EXPECT_FLOAT_EQ(speed.z, 4.0f);
    // The hop's heading is random, so the test checks the length of the horizontal speed and not
    // its parts.
    EXPECT_NEAR(std::sqrt(speed.x * speed.x + speed.y * speed.y), 2.0f, 1e-4f);

    OBJ_tdst_GameObject *ledge = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0, 0, 1});
    // Heights are rounded relative to the linked object, so it must be set before the snap. The
    // hero at 2.3 is 1.3 above the ledge at 1, which rounds to 1.5 and puts him at 2.5, with x and
    // y kept.
    HV::o_LinkedObject(Vars()) = AIModel_Ref(ledge);
    PlaceHero({3, 0, 2.3f}, {0, 1, 0});
    Vantor_fn_SnapHeightToHalfUnits(hero);
    MATH_tdst_Vector at;
    AI_EvalFunc_OBJPosGet_C(hero, &at);
    AI_Test_ExpectVec(at, {3, 0, 2.5f}, "1.3 above the ledge rounds to 1.5");
}

} // namespace
