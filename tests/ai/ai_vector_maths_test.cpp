// Maths built-ins on vectors, run through node lists by the interpreter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "ai/AIrun.h"
#include "ai/builtins/AImaths.h"
#include "sdk/MATHs/MATHscalar.h"
#include "vector_maths_fixture.h"

namespace {

using datakit::NodeListBuilder;
using Vec = MATH_tdst_Vector;
using FloatCase = AI_Test_NumberCase;
using VecCase = AI_Test_VectorCase;
constexpr float kPi = 3.1415927f;


// Adds a runner for built-ins that write to their argument. Those leave nothing on the stack, so
// the result has to be read from the instance's variable buffer instead.
class VectorBuiltIns : public VectorMathsFixture {
protected:
    // Runs an in-place built-in on the vector variable at offset 0 holding start.
    Vec InPlace(Vec start, const std::function<void(NodeListBuilder &)> &args, int16_t id) {
        NodeListBuilder list;
        // The variable node comes first, as the vector to change, then the extra arguments, then
        // the call that uses them.
        list.Var(kVector, 0);
        args(list);
        list.Call(id);
        AI_tdst_Function *function = Function(list);
        Current = Instance({function});
        // Twelve bytes are the three floats. They are written after the instance is made, because
        // its buffer does not exist before.
        std::memcpy(Current->pc_VarsBuffer, &start, 12);
        // The function is run directly and not through AI_RunInstance, so the instance globals are
        // set by hand before the run.
        AI_gpst_CurrentInstance = AI_gpst_CalledInstance = Current;
        // Starts from an empty stack, so that the check after the run measures just what this list
        // left behind.
        AI_gi_StackLevel = 0;
        AI_RunFunction(function, &Current->apst_TrackNode[0], 0, 0);
        EXPECT_EQ(AI_gi_StackLevel, 0);
        Vec v;
        std::memcpy(&v, Current->pc_VarsBuffer, 12);
        return v;
    }
};

// Turning the reference axis round flips the sign of an angle or sine but not its size: from x to
// y is +pi/2 about +z and -pi/2 about -z. The cosine divides by both lengths, 6 / (2 * 4.2426) =
// 0.7071, and gives 0 when one of them is zero.
TEST_F(VectorBuiltIns, shouldComputeLengthsProductsAndAngles) {
    // The tolerance tests compare each component's size, limit included: 0.2 and -0.3 pass at 0.3.
    // For "near", differences of 0.5 pass at 0.5 and 0.6 fails. NaN fails every such comparison,
    // even against 1e30. The fixed epsilon lies between 0.0001, which passes, and 0.001, which
    // does not.
    const FloatCase cases[] = {
        {"length", [](NodeListBuilder &l) { Push(l, {3, 4, 0}); l.Call(6100); }, 5.0},
        {"squared length", [](NodeListBuilder &l) { Push(l, {3, 4, 0}); l.Call(6164); }, 25.0},
        {"distance", [](NodeListBuilder &l) { Push(l, {1, 1, 1}); Push(l, {1, 4, 5}); l.Call(6102); }, 5.0},
        {"dot", [](NodeListBuilder &l) { Push(l, {1, 2, 3}); Push(l, {4, -5, 6}); l.Call(6103); }, 12.0},
        {"cosine", [](NodeListBuilder &l) { Push(l, {2, 0, 0}); Push(l, {3, 3, 0}); l.Call(6131); }, 0.70710678},
        {"cosine with a zero vector", [](NodeListBuilder &l) { Push(l, {0, 0, 0}); Push(l, {3, 3, 0}); l.Call(6131); }, 0.0},
        {"opposite angle", [](NodeListBuilder &l) { Push(l, {1, 0, 0}); Push(l, {-1, 0, 0}); l.Call(6129); }, kPi},
        {"angle with itself", [](NodeListBuilder &l) { Push(l, {1, 0, 0}); Push(l, {1, 0, 0}); l.Call(6129); }, 0.0},
        {"signed angle about +z", [](NodeListBuilder &l) { Push(l, {1, 0, 0}); Push(l, {0, 1, 0}); Push(l, {0, 0, 1}); l.Call(6130); }, kPi / 2},
        {"signed angle about -z", [](NodeListBuilder &l) { Push(l, {1, 0, 0}); Push(l, {0, 1, 0}); Push(l, {0, 0, -1}); l.Call(6130); }, -kPi / 2},
        {"signed sine", [](NodeListBuilder &l) { Push(l, {1, 0, 0}); Push(l, {1, 1, 0}); Push(l, {0, 0, -1}); l.Call(6132); }, -0.70710678},
        {"exact zero test on 0.0001", [](NodeListBuilder &l) { Push(l, {0.0001f, 0, 0}); l.Call(6109); }, 0},
        {"exact zero test on -0", [](NodeListBuilder &l) { Push(l, {-0.0f, 0, -0.0f}); l.Call(6109); }, 1},
        {"epsilon zero test on 0.0001", [](NodeListBuilder &l) { Push(l, {0.0001f, 0, 0}); l.Call(6110); }, 1},
        {"epsilon zero test fails on y", [](NodeListBuilder &l) { Push(l, {0, 0.001f, 0}); l.Call(6110); }, 0},
        {"zero test against a tolerance", [](NodeListBuilder &l) { Push(l, {0.2f, -0.3f, 0}); l.Float(0.3f); l.Call(6134); }, 1},
        {"a NaN is never small", [](NodeListBuilder &l) { Push(l, {0, NAN, 0}); l.Float(1e30f); l.Call(6134); }, 0},
        {"a negative tolerance passes nothing", [](NodeListBuilder &l) { Push(l, {0, 0, 0}); l.Float(-1.0f); l.Call(6134); }, 0},
        {"near", [](NodeListBuilder &l) { Push(l, {1, 2, 3}); Push(l, {1.5f, 2, 2.5f}); l.Float(0.5f); l.Call(6152); }, 1},
        {"not near", [](NodeListBuilder &l) { Push(l, {1, 2, 3}); Push(l, {1, 2.6f, 3}); l.Float(0.5f); l.Call(6152); }, 0},
    };
    RunCases(cases);
}

// These built-ins push a new vector. Normalising a zero vector gives zero here, unlike the
// in-place version, which gives NaN.
TEST_F(VectorBuiltIns, shouldPushVectorResults) {
    // The blend limits t to 1, so 1.5 ends on the second vector. Rotation uses only the axis
    // direction, so a length of 2 does not change the angle, and an axis of 1e-5 leaves the vector
    // as it was. The cone turns v to pi/4 from the axis and keeps its length: 3 * 0.7071 = 2.1213.
    // With 4 as the last argument the length becomes 1 instead.
    const VecCase cases[] = {
        {"build", [](NodeListBuilder &l) { l.Int(1).Float(2.5f).Int(-3).Call(6000); }, {1, 2.5f, -3}},
        {"normalise", [](NodeListBuilder &l) { Push(l, {0, 3, 4}); l.Call(6101); }, {0, 0.6f, 0.8f}},
        {"normalise zero", [](NodeListBuilder &l) { Push(l, {0, 0, 0}); l.Call(6101); }, {0, 0, 0}},
        {"cross", [](NodeListBuilder &l) { Push(l, {1, 0, 0}); Push(l, {0, 1, 0}); l.Call(6104); }, {0, 0, 1}},
        {"project", [](NodeListBuilder &l) { Push(l, {2, 3, 4}); Push(l, {0, 1, 0}); l.Call(6159); }, {0, 3, 0}},
        {"blend limits t", [](NodeListBuilder &l) { Push(l, {0, 0, 0}); Push(l, {2, 4, 6}); l.Float(1.5f); l.Call(6123); }, {2, 4, 6}},
        {"blend", [](NodeListBuilder &l) { Push(l, {0, 0, 0}); Push(l, {2, 4, 6}); l.Float(0.5f); l.Call(6123); }, {1, 2, 3}},
        {"slerp half way", [](NodeListBuilder &l) { Push(l, {1, 0, 0}); Push(l, {0, 1, 0}); l.Float(0.5f); l.Call(6128); }, {0.70710678f, 0.70710678f, 0}},
        {"rotate about a long axis", [](NodeListBuilder &l) { Push(l, {1, 0, 0}); Push(l, {0, 0, 2}); l.Float(kPi / 2); l.Call(6142); }, {0, 1, 0}},
        {"rotate about a tiny axis", [](NodeListBuilder &l) { Push(l, {1, 2, 3}); Push(l, {1e-5f, 0, 0}); l.Float(1.0f); l.Call(6142); }, {1, 2, 3}},
        {"cone limits v", [](NodeListBuilder &l) { Push(l, {1, 0, 0}); Push(l, {0, 1, 0}); l.Float(kPi / 4).Int(0); l.Call(6144); }, {0.70710678f, 0.70710678f, 0}},
        {"cone keeps v inside", [](NodeListBuilder &l) { Push(l, {0, 2, 0}); Push(l, {0, 1, 0}); l.Float(kPi / 4).Int(0); l.Call(6144); }, {0, 2, 0}},
        {"cone scales by |v|", [](NodeListBuilder &l) { Push(l, {3, 0, 0}); Push(l, {0, 5, 0}); l.Float(kPi / 4).Int(0); l.Call(6144); }, {2.1213203f, 2.1213203f, 0}},
        {"cone to unit length", [](NodeListBuilder &l) { Push(l, {0, 2, 0}); Push(l, {0, 1, 0}); l.Float(kPi / 4).Int(4); l.Call(6144); }, {0, 1, 0}},
    };
    RunCases(cases);
}

TEST_F(VectorBuiltIns, shouldChangeVectorVariablesInPlace) {
    // For built-ins that take nothing beyond the vector itself.
    auto none = [](NodeListBuilder &) {};
    ExpectVec(InPlace({0, 3, 4}, none, 6146), {0, 0.6f, 0.8f}, "normalise");
    // There is no test for zero length in this one, so each component comes out as NaN. Setting
    // the length of a zero vector, below, leaves it zero.
    Vec zero = InPlace({0, 0, 0}, none, 6146);
    EXPECT_TRUE(std::isnan(zero.x) && std::isnan(zero.y) && std::isnan(zero.z));
    ExpectVec(InPlace({0, 3, 4}, [](NodeListBuilder &l) { l.Float(10.0f); }, 6124), {0, 6, 8}, "set length");
    ExpectVec(InPlace({0, 0, 0}, [](NodeListBuilder &l) { l.Float(10.0f); }, 6124), {0, 0, 0}, "set length of zero");
    // Only x and y count, with a length of 5, and z is cleared whatever it held.
    ExpectVec(InPlace({3, 4, 9}, none, 6147), {0.6f, 0.8f, 0}, "horizontal normalise");
    ExpectVec(InPlace({3, 4, 9}, none, 6125), {0, 0, 0}, "zero");
    // In steps of 0.5 the components are 1.48, 2.5 and -0.52, which become 1, 2 and -1. The exact
    // half in the middle goes to 2, not 3.
    ExpectVec(InPlace({0.74f, 1.25f, -0.26f}, [](NodeListBuilder &l) { l.Float(0.5f); }, 6127), {0.5f, 1.0f, -0.5f},
              "round to a step");
}

TEST_F(VectorBuiltIns, shouldNormaliseTheCallersAxisInTheTwinOnly) {
    Vec v{1, 0, 0}, axis{0, 0, 2}, out{};
    AI_EvalFunc_MATHVecRotate_C(&v, &axis, kPi / 2, &out);
    ExpectVec(out, {0, 1, 0}, "rotated");
    // The C function writes the normalised axis back through the caller's pointer: a length of 2
    // goes in and 1 comes out. A caller that needs the old length has to keep its own copy.
    ExpectVec(axis, {0, 0, 1}, "axis");
    // The twin's output may be its input.
    AI_EvalFunc_MATHVecRotate_C(&v, &axis, kPi, &v);
    // Half a turn about z. Writing x before the old vector was fully read would spoil the other
    // components.
    ExpectVec(v, {-1, 0, 0}, "in place");
    Vec a{1, 0, 0}, b{0, 1, 0};
    // The reference axis may be null, in which case the angle has no sign to take from it.
    EXPECT_NEAR(AI_EvalFunc_MATHVecAngle_C(&a, &b, nullptr), kPi / 2, 1e-6);
    Vec d;
    AI_EvalFunc_MATHVecDiv_C(&d, &b, 4.0f);
    ExpectVec(d, {0, 0.25f, 0}, "divide");
}

} // namespace
