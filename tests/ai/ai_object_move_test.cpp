// Object position, orientation and scale built-ins on objects of the
// fixture's world, alone and as children in a hierarchy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "ai/builtins/AIobjmove.h"
#include "base/memory/allocator.h"
#include "collision_script_fixture.h"
#include "engine/OBJects/OBJhierarchy.h"
#include "engine/WORld/WORframe.h"
#include "engine/events/EVEplayer.h"
#include "engine/events/EVEscript.h"
#include "sdk/MATHs/MATHmatrix.h"
#include "sdk/MATHs/MATHtables.h"

namespace {

// A quarter turn in radians, so that turned axes land on other axes and the expected rows can be
// written as whole numbers.
constexpr float kQuarter = 1.5707963f;

// Runs the built-ins two ways: On runs a small script that pushes the arguments and calls a
// built-in by its number, while the functions ending in _C are called directly where a test wants
// to see the caller's vector change or to skip the script. Both end in the object's matrix, which
// the tests read straight from pst_Matrices.
class ObjectMove : public CollisionScript {
protected:
    void SetUp() override {
        CollisionScript::SetUp();
        MATH_InitModule();
    }
    void TearDown() override {
        // PlayEvent sets these two globals; left on, they would make the moves of the next test
        // count as part of an event and be scaled down.
        WOR_gi_EventPassRunning = 0;
        EVE_gb_Interpolating = false;
        CollisionScript::TearDown();
    }
    // A child of the father at the local offset, its global matrix composed.
    OBJ_tdst_GameObject *ChildOf(OBJ_tdst_GameObject *father, Vec offset) {
        OBJ_tdst_GameObject *child = ScriptObjectAt({0, 0, 0});
        child->pst_Base->pst_Hierarchy = static_cast<OBJ_tdst_Hierarchy *>(
            Allocator::Allocate(Mem_GetDefaultAllocator(), sizeof(OBJ_tdst_Hierarchy)));
        *child->pst_Base->pst_Hierarchy = {father, father, MATH_IdentityMatrix};
        child->pst_Base->pst_Hierarchy->st_LocalMatrix.T = offset;
        // T is written directly, so the matrix's type bits must be told by hand that it now holds
        // a translation.
        child->pst_Base->pst_Hierarchy->st_LocalMatrix.lType |= MATH_Ci_Translation;
        child->ul_IdentityFlags |= OBJ_C_IdentityFlag_Hierarchy;
        // Composes once, here. A later write to the father's matrix does not reach the child until
        // something composes it again, and several tests rely on that gap.
        OBJ_HierarchyUpdateGlobal(child);
        return child;
    }
    // Reads through the hierarchy block without a check, so the object must come from ChildOf.
    static Vec LocalT(const OBJ_tdst_GameObject *o) { return o->pst_Base->pst_Hierarchy->st_LocalMatrix.T; }
    // Puts the globals as they stand while an event plays. The duration counts 60 units to the
    // second and the step is in seconds, so a move made now is scaled by step / (duration / 60).
    void PlayEvent(uint16_t duration, float step) {
        WOR_gi_EventPassRunning = 1;
        EVE_gb_Interpolating = true;
        EVE_guw_InterpolatingDuration = duration;
        EVE_gf_Step = step;
    }
};

TEST_F(ObjectMove, aMoveFromAnEventIsSpreadOverTheEvent) {
    OBJ_tdst_GameObject *o = ScriptObjectAt({1, 1, 1});
    On(o, [this](Builder &l) {
        Vector(l, {3, 0, 0});
        l.Call(8100);
    });
    {
        SCOPED_TRACE("outside the event pass: at once");
        ExpectVec(o->pst_Matrices->T, {4, 1, 1});
    }

    // An event of 30 units (0.5 s) played 0.1 s this frame: a fifth of the move.
    PlayEvent(30, 0.1f);
    Vec v{10, 0, 5};
    // The share is 0.1 / 0.5 = 0.2, so (10, 0, 5) becomes (2, 0, 1) and the place goes from (4, 1,
    // 1) to (6, 1, 2).
    AI_EvalFunc_OBJTranslate_C(o, &v);
    {
        SCOPED_TRACE("the caller's vector is scaled");
        ExpectVec(v, {2, 0, 1});
    }
    ExpectVec(o->pst_Matrices->T, {6, 1, 2});
    // A duration of 0 gives no share to divide by, which makes it a case of its own.
    PlayEvent(0, 0.1f);
    Vec whole{1, 0, 0};
    AI_EvalFunc_OBJTranslate_C(o, &whole);
    {
        SCOPED_TRACE("an event of duration 0: the whole amount");
        ExpectVec(o->pst_Matrices->T, {7, 1, 2});
    }
}

TEST_F(ObjectMove, aLocalMoveFollowsTheObjectsAxes) {
    OBJ_tdst_GameObject *o = ScriptObjectAt({0, 0, 0});
    Matrix_SetRotationZ(o->pst_Matrices, kQuarter, false);
    Vec v{1, 0, 0};
    AI_EvalFunc_OBJTranslateLocal_C(o, &v);
    // The object started at the origin, so after one unit along its first axis its place must
    // equal that axis. Reading the row back keeps the check free of rounding in the turn.
    const Vec x = Matrix_GetRow(o->pst_Matrices, 0);
    {
        SCOPED_TRACE("one unit along its own first axis");
        ExpectVec(o->pst_Matrices->T, x);
    }
}

TEST_F(ObjectMove, turningByZeroDoesNothingAndAChildKeepsItsPlaceOnItsOwnAxes) {
    OBJ_tdst_GameObject *father = ScriptObjectAt({10, 0, 0});
    OBJ_tdst_GameObject *child = ChildOf(father, {1, 2, 3});
    father->pst_Matrices->T = {20, 0, 0}; // the child's global matrix is stale now
    // Taken after the father moved. Had the turn by zero composed the matrix, its translation
    // would go from (11, 2, 3) to (21, 2, 3) and the byte comparison would fail.
    const MATH_tdst_Matrix before = *child->pst_Matrices;
    On(child, [](Builder &l) { l.Float(0.0f).Call(8105); });
    EXPECT_EQ(std::memcmp(&before, child->pst_Matrices, sizeof before), 0) << "not even a hierarchy update";

    for (int id : {8105, 8106, 8107}) {
        On(child, [&](Builder &l) { l.Float(0.3f).Call(int16_t(id)); });
        const Vec t = LocalT(child);
        // Compared exactly, without a tolerance: a turn on the object's own axes must leave the
        // local translation untouched, not recompute it to nearly the same value.
        EXPECT_EQ(t.x, 1.0f) << id;
        EXPECT_EQ(t.y, 2.0f) << id;
        EXPECT_EQ(t.z, 3.0f) << id;
    }
    On(child, [this](Builder &l) {
        Vector(l, {0.1f, 0.2f, 0.3f});
        l.Call(8104);
    });
    EXPECT_EQ(LocalT(child).x, 1.0f);
    {
        SCOPED_TRACE("the global matrix composed from the moved father");
        ExpectVec(child->pst_Matrices->T, {21, 2, 3});
    }
}

TEST_F(ObjectMove, turningAboutTheWorldAxesAndAnAxis) {
    OBJ_tdst_GameObject *o = ScriptObjectAt({5, 0, 0});
    On(o, [](Builder &l) { l.Float(kQuarter).Call(8111); });
    ExpectVec(Matrix_GetRow(o->pst_Matrices, 0), {0, 1, 0});
    {
        SCOPED_TRACE("its own position stays");
        ExpectVec(o->pst_Matrices->T, {5, 0, 0});
    }
    // The place lies off the z axis on purpose: a turn about the world's origin would carry (1, 2,
    // 3) to (-2, 1, 3).
    OBJ_tdst_GameObject *p = ScriptObjectAt({1, 2, 3});
    On(p, [this](Builder &l) {
        Vector(l, {0, 0, 1});
        l.Float(kQuarter).Call(8164);
    });
    ExpectVec(Matrix_GetRow(p->pst_Matrices, 0), {0, 1, 0});
    {
        SCOPED_TRACE("turned through its own position");
        ExpectVec(p->pst_Matrices->T, {1, 2, 3});
    }
}

// A child one unit along its father's first axis; the father faces along +x
// (turned a quarter about z) and has moved since the child's matrix was
// composed. Each built-in first composes the child's matrix from the chain,
// then turns it about the world's axes (or sets its banking) in place, and
// its local matrix follows: its rows are the new rows in the father's axes.
TEST_F(ObjectMove, worldAxisTurnsAndTheBankingOfAChildOfAMovedTurnedFather) {
    // Half the square root of 2: the direction (0, 3, 3) scaled to length one is (0, h, h), so the
    // length of the banking argument must not matter.
    constexpr float h = 0.70710678f;
    struct Case {
        const char *name;
        std::function<void(Builder &)> call;
        Vec i, j, k; // the child's new rows
    };
    // The child starts with the rows (0, 1, 0), (-1, 0, 0), (0, 0, 1). In 8108 its first row goes
    // to (0, 0, 1) about x and then to (1, 0, 0) about y; the other order would end at (0, 0, 1).
    // In 8124 the second row is kept, the third becomes the banking, and the first is their cross
    // product (0, h, -h).
    const Case cases[] = {
        {"8108 x, then y", [this](Builder &l) { Vector(l, {kQuarter, kQuarter, 0}); l.Call(8108); },
         {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {"8109 about world x", [](Builder &l) { l.Float(kQuarter).Call(8109); }, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}},
        {"8110 about world y", [](Builder &l) { l.Float(kQuarter).Call(8110); }, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {"8124 the banking, the sight kept", [this](Builder &l) { Vector(l, {0, 3, 3}); l.Call(8124); },
         {0, h, -h}, {-1, 0, 0}, {0, h, h}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OBJ_tdst_GameObject *father = ScriptObjectAt({10, 0, 0});
        Matrix_SetRotationZ(father->pst_Matrices, kQuarter, false);
        // Written after the rotation, so that the place holds whatever setting the rotation does
        // to the translation.
        father->pst_Matrices->T = {10, 0, 0};
        OBJ_tdst_GameObject *child = ChildOf(father, {1, 0, 0});
        ExpectVec(Matrix_GetRow(child->pst_Matrices, 1), {-1, 0, 0});
        // The child's matrix still says (10, 1, 0); the (20, 1, 0) expected below appears only if
        // the built-in composes first.
        father->pst_Matrices->T = {20, 0, 0};
        On(child, c.call);
        const MATH_tdst_Matrix *g = child->pst_Matrices;
        ExpectVec(Matrix_GetRow(g, 0), c.i);
        ExpectVec(Matrix_GetRow(g, 1), c.j);
        ExpectVec(Matrix_GetRow(g, 2), c.k);
        {
            SCOPED_TRACE("composed from the moved father, then turned in place");
            ExpectVec(g->T, {20, 1, 0});
        }
        const MATH_tdst_Matrix *local = &child->pst_Base->pst_Hierarchy->st_LocalMatrix;
        const Vec fi{0, 1, 0}, fj{-1, 0, 0}, fk{0, 0, 1};
        // The father's rows have length one and are perpendicular, so a dot product with each
        // gives a world row in his axes. The first row of 8108, (1, 0, 0), becomes (0, -1, 0).
        const auto inFather = [&](Vec r) {
            return Vec{Vec3_Dot(&r, &fi), Vec3_Dot(&r, &fj), Vec3_Dot(&r, &fk)};
        };
        {
            SCOPED_TRACE("the local matrix follows");
            ExpectVec(Matrix_GetRow(local, 0), inFather(c.i));
            ExpectVec(Matrix_GetRow(local, 1), inFather(c.j));
            ExpectVec(Matrix_GetRow(local, 2), inFather(c.k));
            ExpectVec(local->T, {1, 0, 0});
        }
    }
}

TEST_F(ObjectMove, settingAndReadingPlacement) {
    OBJ_tdst_GameObject *o = ScriptObjectAt({0, 0, 0}, OBJ_C_IdentityFlag_HasInitialPos);
    // The initial placement is the second matrix of the object. It gets a place unlike the current
    // one, so reading the wrong matrix would show.
    o->pst_Matrices[1].T = {7, 8, 9};
    On(o, [this](Builder &l) {
        Vector(l, {1, 2, 3});
        l.Call(8102);
    });
    ExpectVec(o->pst_Matrices->T, {1, 2, 3});
    ExpectVec(VectorOn(o, [](Builder &l) { l.Call(8101); }), {1, 2, 3});
    SCOPED_TRACE("the initial matrix");
    ExpectVec(VectorOn(o, [](Builder &l) { l.Call(8120); }), {7, 8, 9});
    ExpectVec(VectorOn(o, [](Builder &l) { l.Call(8166); }), {0, -1, 0});

    On(o, [this](Builder &l) {
        Vector(l, {1, 0, 0});
        l.Call(8118);
    });
    ExpectVec(VectorOn(o, [](Builder &l) { l.Call(8119); }), {1, 0, 0});
    // The sight is pushed first, then the banking. The two are perpendicular already, so both read
    // back unchanged.
    On(o, [this](Builder &l) {
        Vector(l, {0, 1, 0});
        Vector(l, {0, 0, 1});
        l.Call(8121);
    });
    ExpectVec(VectorOn(o, [](Builder &l) { l.Call(8119); }), {0, 1, 0});
    SCOPED_TRACE("the third axis");
    ExpectVec(VectorOn(o, [](Builder &l) { l.Call(8123); }), {0, 0, 1});

    // Ten units straight above the object at (1, 2, 3), so the sight becomes (0, 0, 1). That is
    // parallel to the third axis just set, so the old banking cannot be kept here.
    OBJ_tdst_GameObject *target = ScriptObjectAt({1, 2, 13});
    On(o, [&](Builder &l) { l.Int(Word(target)).Call(8151); });
    ExpectVec(VectorOn(o, [](Builder &l) { l.Call(8119); }), {0, 0, 1});

    OBJ_tdst_GameObject *copy = ScriptObjectAt({0, 0, 0});
    // 8154 is checked for the place; 8155 copies the whole current matrix, type bits included,
    // hence the comparison by bytes.
    On(copy, [&](Builder &l) { l.Int(Word(target)).Call(8154); });
    ExpectVec(copy->pst_Matrices->T, {1, 2, 13});
    On(copy, [&](Builder &l) { l.Int(Word(o)).Call(8155); });
    EXPECT_EQ(std::memcmp(copy->pst_Matrices, o->pst_Matrices, sizeof(MATH_tdst_Matrix)), 0);
}

TEST_F(ObjectMove, scaleAndDistances) {
    OBJ_tdst_GameObject *o = ScriptObjectAt({0, 0, 0});
    SCOPED_TRACE("no scale bit");
    ExpectVec(VectorOn(o, [](Builder &l) { l.Call(8127); }), {1, 1, 1});
    On(o, [this](Builder &l) {
        Vector(l, {2, 3, 0.5f});
        l.Call(8126);
    });
    ExpectVec(VectorOn(o, [](Builder &l) { l.Call(8127); }), {2, 3, 0.5f});
    // Gives the largest of the three factors, 3 out of (2, 3, 0.5).
    On(o, [](Builder &l) { l.Call(8129); });
    EXPECT_FLOAT_EQ(StackFloat(), 3.0f);
    // The object still carries the scale (2, 3, 0.5), so this also shows that a factor close
    // enough to 1 takes an existing scale bit away.
    On(o, [](Builder &l) { l.Float(1.00005f).Call(8128); });
    EXPECT_FALSE(o->pst_Matrices->lType & MATH_Ci_Scale) << "within 0.0001 of 1: no scale";

    OBJ_tdst_GameObject *father = ScriptObjectAt({10, 0, 0});
    OBJ_tdst_GameObject *child = ChildOf(father, {0, 0, 4});
    father->pst_Matrices->T = {50, 0, 0};
    OBJ_tdst_GameObject *other = ScriptObjectAt({13, 0, 0});
    // The child's matrix still holds (10, 0, 4), which is 3 along x and 4 along z from (13, 0, 0).
    // The result is the squared distance, without a root; composing from the moved father would
    // give 37 x 37 + 16 instead.
    On(child, [&](Builder &l) { l.Int(Word(other)).Call(8168); });
    EXPECT_FLOAT_EQ(StackFloat(), 9.0f + 16.0f) << "the child's matrix as it stands";
    // The same pair without the difference in height: the 16 from z drops out and 9 remains.
    On(child, [&](Builder &l) { l.Int(Word(other)).Call(8170); });
    EXPECT_FLOAT_EQ(StackFloat(), 9.0f);
}

} // namespace
