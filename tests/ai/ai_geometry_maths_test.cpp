// Maths built-ins of lines, planes, object frames, sight-and-up frames,
// curves, a segment against a sphere and interception, run through node
// lists by the interpreter, with the C twins' own contracts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ai/builtins/AImaths.h"
#include "base/memory/address32.h"
#include "engine/OBJects/OBJstruct.h"
#include "sdk/MATHs/MATHmatrix.h"
#include "vector_maths_fixture.h"

namespace {

using datakit::NodeListBuilder;
using Vec = MATH_tdst_Vector;
using VecCase = AI_Test_VectorCase;
using NumberCase = AI_Test_NumberCase;

// Built-ins with one result leave it on the value stack. Those with several write through
// variables passed as their first arguments, and the readers here fetch those from the current
// instance after the run.
class GeometryBuiltIns : public VectorMathsFixture {
protected:
    // The offset is in bytes and is the one given when the variable was declared. Copied with
    // memcpy because the buffer is plain bytes.
    Vec VarVector(uint32_t offset) const {
        Vec v;
        std::memcpy(&v, Current->pc_VarsBuffer + offset, 12);
        return v;
    }
    float VarFloat(uint32_t offset) const {
        float f;
        std::memcpy(&f, Current->pc_VarsBuffer + offset, 4);
        return f;
    }
    // An object whose world matrix turns x into y and y into -x, then moves by (10, 0, 0).
    OBJ_tdst_GameObject *TurnedObject() {
        OBJ_tdst_GameObject *object = ScriptObject(Instance());
        MATH_tdst_Matrix *m = OBJ_pst_GetAbsoluteMatrix(object);
        Matrix_SetIdentity(m);
        // A vector is carried as x * i + y * j + z * k, then moved by T. So (1, 2, 3) becomes (-2,
        // 1, 3) as a direction and (8, 1, 3) as a point, the numbers that the tests below expect.
        const Vec i{0, 1, 0}, j{-1, 0, 0}, k{0, 0, 1};
        Matrix_SetRow(m, 0, &i);
        Matrix_SetRow(m, 1, &j);
        Matrix_SetRow(m, 2, &k);
        m->T = {10, 0, 0};
        // The rows and T were written directly, so the type word must be told that the matrix now
        // turns and moves. Or-ing the bits in keeps whatever type was already set.
        m->lType |= MATH_Ci_Rotation | MATH_Ci_Translation;
        return object;
    }
};

// The inset on a segment of length 10 keeps the point between 2 and 8, so 0.5 gives 2 and 12 gives
// 8. On the segment of length 7 the middle, 3.5, is expected although 2 to 5 would still be free.
// The oblique line from (1, 2, 5) needs four steps of (1, 0, -1) to reach z = 1, which gives (5,
// 2, 1). The segment from z = -1 to z = 3 crosses 0 a quarter of the way along, so y is 1.
TEST_F(GeometryBuiltIns, shouldPushPointsOfLinesPlanesFramesAndCurves) {
    // The lambdas that use these capture them by reference, so they must stay alive until RunCases
    // returns.
    const Vec o{0, 0, 0}, z{0, 0, 1};
    // In the frame cases the components of the vector weigh the rows: for (1, 2, 3) with sight x
    // and up z the rows are (0, 1, 0), (-1, 0, 0) and (0, 0, 1), which add up to (-2, 1, 3). The
    // rounded corner is no circle: half way along the quadratic curve from (2, 0) by the corner to
    // (0, 2), each coordinate is a quarter of 2, or 0.5, where an arc would give about 0.586.
    const VecCase cases[] = {
        // Lines and segments.
        {"projection on a line", [](NodeListBuilder &l) { Push(l, {1, 1, 0}); Push(l, {0, 0, 0}); Push(l, {2, 0, 0}); l.Call(6112); }, {1, 0, 0}},
        {"projection beyond the points", [](NodeListBuilder &l) { Push(l, {5, 1, 0}); Push(l, {0, 0, 0}); Push(l, {2, 0, 0}); l.Call(6112); }, {5, 0, 0}},
        {"projection on a line of one point", [](NodeListBuilder &l) { Push(l, {5, 1, 0}); Push(l, {1, 2, 3}); Push(l, {1, 2, 3}); l.Call(6112); }, {1, 2, 3}},
        {"closest point past B", [](NodeListBuilder &l) { Push(l, {5, 1, 0}); Push(l, {0, 0, 0}); Push(l, {2, 0, 0}); l.Call(6113); }, {2, 0, 0}},
        {"closest point before A", [](NodeListBuilder &l) { Push(l, {-3, 1, 0}); Push(l, {0, 0, 0}); Push(l, {2, 0, 0}); l.Call(6113); }, {0, 0, 0}},
        {"closest point inside", [](NodeListBuilder &l) { Push(l, {1.5f, 4, 0}); Push(l, {0, 0, 0}); Push(l, {2, 0, 0}); l.Call(6113); }, {1.5f, 0, 0}},
        {"inset near A", [](NodeListBuilder &l) { Push(l, {0.5f, 3, 0}); Push(l, {0, 0, 0}); Push(l, {10, 0, 0}); l.Float(2); l.Call(6161); }, {2, 0, 0}},
        {"inset near B", [](NodeListBuilder &l) { Push(l, {12, 3, 0}); Push(l, {0, 0, 0}); Push(l, {10, 0, 0}); l.Float(2); l.Call(6161); }, {8, 0, 0}},
        {"inset away from the ends", [](NodeListBuilder &l) { Push(l, {5, 3, 0}); Push(l, {0, 0, 0}); Push(l, {10, 0, 0}); l.Int(2); l.Call(6161); }, {5, 0, 0}},
        {"inset on a short segment", [](NodeListBuilder &l) { Push(l, {0.5f, 3, 0}); Push(l, {0, 0, 0}); Push(l, {7, 0, 0}); l.Float(2); l.Call(6161); }, {3.5f, 0, 0}},
        // Lines against planes.
        {"line down onto z = 1", [&](NodeListBuilder &l) { Push(l, {1, 2, 5}); Push(l, {0, 0, 1}); Push(l, z); Push(l, {0, 0, -1}); l.Call(6156); }, {1, 2, 1}},
        {"oblique line onto z = 1", [&](NodeListBuilder &l) { Push(l, {1, 2, 5}); Push(l, {0, 0, 1}); Push(l, z); Push(l, {1, 0, -1}); l.Call(6156); }, {5, 2, 1}},
        {"the normal as its own direction", [&](NodeListBuilder &l) { Push(l, {1, 2, 5}); Push(l, {0, 0, 1}); Push(l, z); Push(l, z); l.Call(6156); }, {1, 2, 1}},
        {"a line parallel to the plane", [&](NodeListBuilder &l) { Push(l, {1, 2, 5}); Push(l, {0, 0, 1}); Push(l, z); Push(l, {1, 0, 0}); l.Call(6156); }, {0, 0, 0}},
        {"projection on a plane through the origin", [&](NodeListBuilder &l) { Push(l, {3, 4, 5}); Push(l, z); Push(l, z); l.Call(6157); }, {3, 4, 0}},
        {"oblique onto a plane through the origin", [&](NodeListBuilder &l) { Push(l, {3, 4, 5}); Push(l, z); Push(l, {0, 1, 1}); l.Call(6157); }, {3, -1, 0}},
        {"parallel to a plane through the origin", [&](NodeListBuilder &l) { Push(l, {3, 4, 5}); Push(l, z); Push(l, {0, 1, 0}); l.Call(6157); }, {0, 0, 0}},
        // Segments and lines through a plane: 6154 keeps 0 <= g <= 1, 6155 does not.
        {"segment above the plane", [&](NodeListBuilder &l) { Push(l, o); Push(l, z); Push(l, {1, 0, 1}); Push(l, {1, 0, 3}); l.Call(6154); }, {0, 0, 0}},
        {"its line through the plane", [&](NodeListBuilder &l) { Push(l, o); Push(l, z); Push(l, {1, 0, 1}); Push(l, {1, 0, 3}); l.Call(6155); }, {1, 0, 0}},
        {"a line on the axis", [&](NodeListBuilder &l) { Push(l, o); Push(l, z); Push(l, {0, 0, 1}); Push(l, {0, 0, 3}); l.Call(6155); }, {0, 0, 0}},
        {"segment crossing the plane", [&](NodeListBuilder &l) { Push(l, o); Push(l, z); Push(l, {2, 0, -1}); Push(l, {2, 4, 3}); l.Call(6154); }, {2, 1, 0}},
        {"segment ending on the plane", [&](NodeListBuilder &l) { Push(l, o); Push(l, z); Push(l, {2, 0, 1}); Push(l, {2, 4, 0}); l.Call(6154); }, {2, 4, 0}},
        {"segment along the plane", [&](NodeListBuilder &l) { Push(l, {0, 0, 1}); Push(l, z); Push(l, {0, 0, 1}); Push(l, {5, 0, 1}); l.Call(6154); }, {0, 0, 0}},
        {"line along the plane", [&](NodeListBuilder &l) { Push(l, {0, 0, 1}); Push(l, z); Push(l, {0, 0, 1}); Push(l, {5, 0, 1}); l.Call(6155); }, {0, 0, 0}},
        // The frame of a sight and an up vector: rows U x S, -S, U.
        {"forward in the frame", [](NodeListBuilder &l) { Push(l, {0, 1, 0}); Push(l, {0, 1, 0}); Push(l, {0, 0, 1}); l.Call(6116); }, {0, -1, 0}},
        {"side in the frame", [](NodeListBuilder &l) { Push(l, {1, 0, 0}); Push(l, {0, 1, 0}); Push(l, {0, 0, 1}); l.Call(6116); }, {-1, 0, 0}},
        {"mixed in a turned frame", [](NodeListBuilder &l) { Push(l, {1, 2, 3}); Push(l, {1, 0, 0}); Push(l, {0, 0, 1}); l.Call(6116); }, {-2, 1, 3}},
        {"a long sight is not normalised", [](NodeListBuilder &l) { Push(l, {0, 1, 0}); Push(l, {0, 2, 0}); Push(l, {0, 0, 1}); l.Call(6116); }, {0, -2, 0}},
        // The corner of A (10, 0, 0), C (0, 0, 0), B (0, 10, 0) rounded from 2 off C.
        {"curve at the arc's start", [](NodeListBuilder &l) { Push(l, {2, 0, 0}); Push(l, {10, 0, 0}); Push(l, {0, 10, 0}); Push(l, {0, 0, 0}); l.Float(2); l.Call(6114); }, {2, 0, 0}},
        {"curve from the corner reaches the apex", [](NodeListBuilder &l) { Push(l, {0, 0, 0}); Push(l, {10, 0, 0}); Push(l, {0, 10, 0}); Push(l, {0, 0, 0}); l.Int(2); l.Call(6114); }, {0.5f, 0.5f, 0}},
        // The quadratic Bezier point.
        {"Bezier at 0", [](NodeListBuilder &l) { l.Float(0); Push(l, {1, 1, 1}); Push(l, {3, 5, 0}); Push(l, {4, 0, 2}); l.Call(6165); }, {1, 1, 1}},
        {"Bezier at 1 (an integer)", [](NodeListBuilder &l) { l.Int(1); Push(l, {1, 1, 1}); Push(l, {3, 5, 0}); Push(l, {4, 0, 2}); l.Call(6165); }, {4, 0, 2}},
        {"Bezier half way", [](NodeListBuilder &l) { l.Float(0.5f); Push(l, {0, 0, 0}); Push(l, {1, 2, 0}); Push(l, {2, 0, 0}); l.Call(6165); }, {1, 1, 0}},
        // Interception.
        {"crossing target", [](NodeListBuilder &l) { Push(l, {0, 0, 0}); Push(l, {10, 0, 0}); l.Float(2); Push(l, {0, 1, 0}); l.Call(6160); }, {10, 5.7735027f, 0}},
        {"target standing still", [](NodeListBuilder &l) { Push(l, {0, 0, 0}); Push(l, {10, 0, 0}); l.Float(2); Push(l, {0.00005f, 0, 0}); l.Call(6160); }, {10, 0, 0}},
        {"target out of reach", [](NodeListBuilder &l) { Push(l, {0, 0, 0}); Push(l, {10, 0, 0}); l.Float(0.5f); Push(l, {0, 1, 0}); l.Call(6160); }, {10, 0, 0}},
        {"target coming at equal speed", [](NodeListBuilder &l) { Push(l, {0, 0, 0}); Push(l, {10, 0, 0}); l.Int(1); Push(l, {-1, 0, 0}); l.Call(6160); }, {5, 0, 0}},
        {"pursuer on the target", [](NodeListBuilder &l) { Push(l, {3, 0, 0}); Push(l, {3, 0, 0}); l.Int(1); Push(l, {-1, 0, 0}); l.Call(6160); }, {3, 0, 0}},
    };
    // The crossing target is met at time t when 2t equals the square root of 100 + t * t, so t is
    // 10 / sqrt(3) and the target has moved 5.7735 along y. At equal speeds head on, the gap of 10
    // closes by 2 per unit of time and they meet at 5. With no solution, or a target that barely
    // moves, the answer is the target's present position.
    RunCases(cases);
}

TEST_F(GeometryBuiltIns, shouldMeasureDistancesAndTestBoxes) {
    // Distances are to the endless line: (7, 0, -3) is 3 away although it lies beyond the second
    // point. On the slanted line (0, 2, 0) projects to (1, 1, 0), hence sqrt(2). Box corners may
    // come in either order, and faces count as inside. Comparisons with NaN are false, so a test
    // that looked for a reason to reject the point would let it in.
    const NumberCase cases[] = {
        {"distance to a line", [](NodeListBuilder &l) { Push(l, {1, 1, 0}); Push(l, {0, 0, 0}); Push(l, {2, 0, 0}); l.Call(6111); }, 1.0},
        {"distance beyond the points", [](NodeListBuilder &l) { Push(l, {7, 0, -3}); Push(l, {0, 0, 0}); Push(l, {2, 0, 0}); l.Call(6111); }, 3.0},
        {"distance to a slanted line", [](NodeListBuilder &l) { Push(l, {0, 2, 0}); Push(l, {0, 0, 0}); Push(l, {3, 3, 0}); l.Call(6111); }, std::sqrt(2.0)},
        {"point in a box", [](NodeListBuilder &l) { Push(l, {0, 0, 0}); Push(l, {2, 2, 2}); Push(l, {1, 1, 1}); l.Call(6158); }, 1},
        {"corners in the other order", [](NodeListBuilder &l) { Push(l, {2, 0, 2}); Push(l, {0, 2, 0}); Push(l, {1, 1, 1}); l.Call(6158); }, 1},
        {"point on a face", [](NodeListBuilder &l) { Push(l, {0, 0, 0}); Push(l, {2, 2, 2}); Push(l, {2, 0, 1}); l.Call(6158); }, 1},
        {"point above the box", [](NodeListBuilder &l) { Push(l, {0, 0, 0}); Push(l, {2, 2, 2}); Push(l, {1, 1, 2.001f}); l.Call(6158); }, 0},
        {"a NaN point is outside", [](NodeListBuilder &l) { Push(l, {0, 0, 0}); Push(l, {2, 2, 2}); Push(l, {1, NAN, 1}); l.Call(6158); }, 0},
        {"a flat box", [](NodeListBuilder &l) { Push(l, {0, 0, 1}); Push(l, {2, 2, 1}); Push(l, {1, 1, 1}); l.Call(6158); }, 1},
    };
    RunCases(cases);
}

// The sphere is the unit sphere about the origin. The two outputs are written separately, so a
// caller cannot take a changed distance as proof of a hit: a segment that stops short returns 0
// and still sets the distance to 4. Starting inside returns 1 with distance -1 and leaves the hit
// as it was, so that point must not be read then.
TEST_F(GeometryBuiltIns, shouldWriteTheHitOfASegmentOnASphere) {
    const struct {
        const char *name;
        Vec a, b;
        int32_t result;
        Vec hit;
        float distance;
    } cases[] = {
        {"through the sphere", {-5, 0, 0}, {5, 0, 0}, 1, {-1, 0, 0}, 4},
        {"ending on the sphere", {-5, 0, 0}, {-1, 0, 0}, 1, {-1, 0, 0}, 4},
        {"stopping short", {-5, 0, 0}, {-3, 0, 0}, 0, {9, 9, 9}, 4},
        {"passing beside", {-5, 2, 0}, {5, 2, 0}, 0, {9, 9, 9}, 7},
        {"leaving it", {3, 0, 0}, {8, 0, 0}, 0, {9, 9, 9}, 7},
        {"starting inside", {0.5f, 0, 0}, {5, 0, 0}, 1, {9, 9, 9}, -1},
        {"a point inside", {0.5f, 0, 0}, {0.5f, 0, 0}, 1, {9, 9, 9}, -1},
        {"a point outside", {3, 0, 0}, {3, 0, 0}, 0, {9, 9, 9}, 7},
    };
    // The hit and the distance start as (9, 9, 9) and 7.
    Variable(0, 0, 1, kVector);
    // The vector takes the 12 bytes from 0, and the float starts at 16, clear of it.
    Variable(16, 0, 1, kFloat);
    const Vec unset{9, 9, 9};
    const float unsetDistance = 7;
    // The start values go into the model's initial values, not into the instance. Each run must
    // begin from them again: the third case expects (9, 9, 9) after the first two have written a
    // hit.
    std::memcpy(Model->pst_VarsDesc->pc_InitValues, &unset, 12);
    std::memcpy(Model->pst_VarsDesc->pc_InitValues + 16, &unsetDistance, 4);
    for (const auto &c : cases) {
        NodeListBuilder list;
        // The variables to write come first, the hit and then the distance. The segment's ends,
        // the centre and the radius of 1 follow in the order the built-in takes them.
        list.Var(kVector, 0).Var(kFloat, 16);
        Push(list, c.a);
        Push(list, c.b);
        Push(list, {0, 0, 0});
        list.Int(1).Call(6151);
        Run(list);
        // One value only, the result: the two variables pushed as outputs must be gone from the
        // stack as well.
        ASSERT_EQ(AI_gi_StackLevel, 1) << c.name;
        EXPECT_EQ(StackInt(), c.result) << c.name;
        ExpectVec(VarVector(0), c.hit, c.name);
        EXPECT_FLOAT_EQ(VarFloat(16), c.distance) << c.name;
    }
}

TEST_F(GeometryBuiltIns, shouldBlendSightAndUpFrames) {
    // The sine and cosine of 45 degrees. Half of a quarter turn gives (h, h, 0), which has length
    // 1, where a plain average of the two sights would give (0.5, 0.5, 0).
    const float h = 0.70710678f;
    // The last case turns both vectors at once: the sight goes from y towards -z while the up
    // vector goes from z towards y. Half way they are (0, h, -h) and (0, h, h), still at right
    // angles.
    const struct {
        const char *name;
        Vec s1, u1, s2, u2;
        float t;
        Vec sight, up;
    } cases[] = {
        {"turning the sight half way", {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, 1}, 0.5f, {h, h, 0}, {0, 0, 1}},
        {"t limited to 1", {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, 1}, 2.0f, {1, 0, 0}, {0, 0, 1}},
        {"t limited to 0", {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, 1}, -1.0f, {0, 1, 0}, {0, 0, 1}},
        {"rolling about the sight", {0, 1, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}, 0.5f, {0, 1, 0}, {h, 0, h}},
        {"turning the other way", {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, 1}, 0.5f, {-h, h, 0}, {0, 0, 1}},
        {"pitching down", {0, 1, 0}, {0, 0, 1}, {0, 0, -1}, {0, 1, 0}, 0.5f, {0, h, -h}, {0, h, h}},
    };
    for (const auto &c : cases) {
        NodeListBuilder list;
        // The sight and the up vector are written to these two variables, so nothing is pushed and
        // the stack level stays 0.
        list.Var(kVector, 0).Var(kVector, 16);
        Push(list, c.s1);
        Push(list, c.u1);
        Push(list, c.s2);
        Push(list, c.u2);
        list.Float(c.t).Call(6115);
        Run(list);
        EXPECT_EQ(AI_gi_StackLevel, 0) << c.name;
        ExpectVec(VarVector(0), c.sight, c.name);
        ExpectVec(VarVector(16), c.up, c.name);
    }
}

TEST_F(GeometryBuiltIns, shouldCarryVectorsThroughTheTargetsMatrixAndResetTheCalledPair) {
    OBJ_tdst_GameObject *target = TurnedObject();
    // Node lists hold 32-bit values, so the object goes into the list as a word and not as a
    // pointer.
    const uint32_t word = Mem_PtrToWord(target);
    // 6166 carries a point and adds the translation, 6106 leaves the translation out, and 6105
    // undoes 6106: (-2, 1, 3) comes back as (1, 2, 3).
    const struct {
        const char *name;
        int16_t id;
        Vec v, expected;
    } cases[] = {
        {"point to world", 6166, {1, 2, 3}, {8, 1, 3}},
        {"direction to world", 6106, {1, 2, 3}, {-2, 1, 3}},
        {"direction to local", 6105, {-2, 1, 3}, {1, 2, 3}},
    };
    for (const auto &c : cases) {
        // target.f(v): the argument, then the target, then the call.
        NodeListBuilder list;
        Push(list, c.v);
        // 2054 makes the object just pushed the target of the call that follows it.
        list.Constant(kObject, int32_t(word)).Keyword(2054).Call(c.id);
        Run(list);
        ASSERT_EQ(AI_gi_StackLevel, 1) << c.name;
        ExpectVec(StackVector(), c.expected, c.name);
        // The target holds for this one call. If the called pair were not set back to the current
        // one, the next built-in in the list would still work on the target.
        EXPECT_EQ(AI_gpst_CalledGameObject, AI_gpst_CurrentGameObject) << c.name;
        EXPECT_EQ(AI_gpst_CalledInstance, Current) << c.name;

        // Without a target object the zero vector.
        NodeListBuilder alone;
        Push(alone, c.v);
        alone.Call(c.id);
        // Both are emptied because this list names no target, and the current object could
        // otherwise stand in for one.
        AI_gpst_CurrentGameObject = AI_gpst_CalledGameObject = nullptr;
        Run(alone);
        ASSERT_EQ(AI_gi_StackLevel, 1) << c.name;
        ExpectVec(StackVector(), {0, 0, 0}, c.name);
    }
    // The rotation alone ignores scale; the whole matrix honours it.
    MATH_tdst_Matrix *m = OBJ_pst_GetAbsoluteMatrix(target);
    m->Sx = m->Sy = m->Sz = 2;
    m->lType |= MATH_Ci_Scale;
    // Scaled by 2, the turned vector (-2, 1, 3) becomes (-4, 2, 6), and the translation, which is
    // not scaled, moves it to (6, 2, 6). The direction keeps its length and stays (-2, 1, 3).
    const Vec v{1, 2, 3};
    Vec out{};
    AI_EvalFunc_MATHPointToGlobal_C(target, &v, &out);
    ExpectVec(out, {6, 2, 6}, "scaled point to world");
    AI_EvalFunc_MATHVecTransform_C(target, &v, &out);
    ExpectVec(out, {-2, 1, 3}, "scaled direction to world");
}

// The counterpart of the test above: 6112 works on its three points alone and has no use for a
// target, so it must not touch the pair that 2054 set.
TEST_F(GeometryBuiltIns, shouldLeaveTheCalledPairOfBuiltInsWithoutTarget) {
    OBJ_tdst_GameObject *target = ScriptObject(Instance());
    const uint32_t word = Mem_PtrToWord(target);
    NodeListBuilder list;
    Push(list, {1, 1, 0});
    Push(list, {0, 0, 0});
    Push(list, {2, 0, 0});
    list.Constant(kObject, int32_t(word)).Keyword(2054).Call(6112);
    Run(list);
    ASSERT_EQ(AI_gi_StackLevel, 1);
    ExpectVec(StackVector(), {1, 0, 0}, "projection");
    EXPECT_EQ(AI_gpst_CalledGameObject, target);
}

// Called directly, the functions do not all treat a missing result alike, so a caller has to know
// which ones leave its output unset. In the node lists a parallel line pushes the zero vector,
// while the function behind it writes nothing.
TEST_F(GeometryBuiltIns, shouldKeepTheTwinsOutputContracts) {
    const Vec p{1, 2, 5}, q{0, 0, 1}, n{0, 0, 1}, along{1, 0, 0};
    const Vec kept{7, 7, 7};
    // A parallel line leaves the output as it is.
    Vec out = kept;
    AI_EvalFunc_MATHLinePlaneIntersect_C(&p, &q, &n, &along, &out);
    ExpectVec(out, kept, "line parallel to a plane");
    AI_EvalFunc_MATHPointProjectOnPlane_C(&p, &n, &along, &out);
    ExpectVec(out, kept, "line parallel to a plane through the origin");
    // The segment built-ins write the zero vector when they find nothing.
    const Vec a{1, 0, 2}, b{1, 0, 3}, origin{0, 0, 0};
    // Both ends lie above the plane z = 0, and the crossing would be at g = -2, outside 0 to 1.
    // The output still holds the kept value, so the zeros prove a write.
    AI_EvalFunc_MATHSegPlaneIntersect_C(&origin, &n, &a, &b, &out);
    ExpectVec(out, {0, 0, 0}, "segment missing the plane");
    out = kept;
    // The same two ends, but the endless line is allowed g = -2: two steps back from z = 2 reach
    // the plane at (1, 0, 0).
    AI_EvalFunc_MATHLineThroughPlane_C(&origin, &n, &a, &b, &out);
    ExpectVec(out, {1, 0, 0}, "line through the plane");
    // The twins may write over an input.
    Vec at{1, 1, 0};
    const Vec from{0, 0, 0}, to{2, 0, 0};
    // The first input is also the output. The function has to finish reading the point before it
    // writes any component, or the later ones would be worked out from a half-written vector.
    AI_EvalFunc_MATHPointToLineVec_C(&at, &from, &to, &at);
    ExpectVec(at, {1, 0, 0}, "projection in place");
    Vec end{1, 0, -1};
    // Here the end of the segment is overwritten: from z = 2 to z = -1 the plane is met two thirds
    // of the way along, at (1, 0, 0).
    AI_EvalFunc_MATHLineThroughPlane_C(&origin, &n, &a, &end, &end);
    ExpectVec(end, {1, 0, 0}, "crossing point over an end");
    Vec point{5, 1, 0};
    AI_EvalFunc_MATHSegClosestPoint_C(&point, &from, &to, &point);
    ExpectVec(point, {2, 0, 0}, "closest point in place");
    // A twin without an object writes nothing.
    out = kept;
    // The object is tested before anything is written, so the caller's vector stays as it was.
    // From a node list the same lack of an object gives the zero vector instead.
    AI_EvalFunc_MATHVecToLocal_C(nullptr, &p, &out);
    ExpectVec(out, kept, "no object");
}

} // namespace
