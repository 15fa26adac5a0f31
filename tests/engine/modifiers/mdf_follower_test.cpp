// Follower modifiers: the dangle (type 19), motion tilt (13) and follow chain (14).
#include <cmath>

#include "engine/OBJects/OBJstruct.h"
#include "engine/animation/GRPgroup.h"
#include "engine/frame_time.h"
#include "engine/modifiers/MDFfollower.h"
#include "engine/modifiers/MDFobject.h"
#include "tests/engine/modifiers/mdf_fixture.h"

namespace {

using datakit::PayloadWriter;
using mdftest::ExpectNear;

// A child needs the hierarchy bit, because Make writes the father and the local matrix into that
// record.
constexpr uint32_t kChild = mdftest::kOwnerIdentity | OBJ_C_IdentityFlag_Hierarchy;

// The payload grows with the version: two words make 8 bytes, two floats and three vectors bring
// it to 52, and the wind factor of version 2 to 56. Version 0 ends after the two words, so the
// reader has to supply its own values.
PayloadWriter Dangle(uint32_t version, MATH_tdst_Vector boxMin = {-5, -5, -5}, float wind = 2.5f) {
    PayloadWriter p;
    p.Word(0).Word(version);
    if (version) p.Float(10.0f).Float(5.0f).Vector(boxMin).Vector({5, 5, 5}).Vector({0, 0, -10});
    if (version == 2) p.Float(wind);
    return p;
}

struct Followers : mdftest::ModifierTest {
};

// Only version 2 carries the wind factor; versions 0, 1 and 3 end with 5.0. Version 3 is read in
// the length of version 1, so a test for "2 or later" in the reader would take four bytes too
// many.
TEST_F(Followers, dangleVersionsKeepOrReadTheWindFactor) {
    struct Case {
        uint32_t version, bytes;
        float wind;
    } cases[] = {{0, 8, 5.0f}, {1, 52, 5.0f}, {2, 56, 2.5f}, {3, 52, 5.0f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        OBJ_tdst_GameObject *o = Make(mdftest::kOwnerIdentity, {0, 0, 0});
        uint32_t consumed = 0;
        auto *d = static_cast<MDF_tdst_DangleData *>(Load(o, 19, Dangle(c.version), 0, &consumed)->p_Data);
        EXPECT_EQ(consumed, c.bytes);
        EXPECT_EQ(d->f_WindFactor, c.wind);
        EXPECT_EQ(d->f_Stiffness, 10.0f);
        // Version 0 stores no damping and gets 0.1. Its stiffness of 10 equals the stored one, so
        // that check cannot tell the two apart.
        EXPECT_EQ(d->f_Damping, c.version ? 5.0f : 0.1f);
    }
}

TEST_F(Followers, dangleWithoutFatherDoesNothing) {
    OBJ_tdst_GameObject *o = Make(mdftest::kOwnerIdentity, {1, 2, 3});
    Load(o, 19, Dangle(1));
    MDF_ApplyMasked(o, MDF_C_Flag_ApplyAtDraw);
    // The tolerance is zero: the owner must not move at all.
    ExpectNear(o->pst_Matrices->T, {1, 2, 3}, 0.0f);
}

// The spring rests where the pull equals the stiffness times the offset: -10 / 10 = -1. In the
// second case the box ends at -0.5 and stops it there. Damping changes how fast it settles, not
// where.
TEST_F(Followers, dangleSettlesBelowAStillRestPlaceInsideItsBox) {
    struct Case {
        MATH_tdst_Vector boxMin;
        float z; // local height it settles at
    } cases[] = {{{-5, -5, -5}, -1.0f}, {{-5, -5, -0.5f}, -0.5f}};
    TIM_gf_FrameDelta = 1.0f / 60.0f;
    for (const Case &c : cases) {
        OBJ_tdst_GameObject *father = Make(OBJ_C_IdentityFlag_BaseObject, {1, 2, 3});
        OBJ_tdst_GameObject *o = Make(kChild, {1, 2, 3}, father);
        Load(o, 19, Dangle(1, c.boxMin));
        // 600 frames of a sixtieth are ten seconds, enough for the swing to die down.
        for (int frame = 0; frame < 600; ++frame) MDF_ApplyMasked(o, MDF_C_Flag_ApplyAtDraw);
        ExpectNear(o->pst_Matrices->T, {1, 2, 3 + c.z}, 1e-3f);
        ExpectNear(OBJ_pst_GetHierarchy(o)->st_LocalMatrix.T, {0, 0, c.z}, 1e-3f);
        // Checked without tolerance, since ExpectNear alone would accept a place slightly outside
        // the box.
        EXPECT_GE(OBJ_pst_GetHierarchy(o)->st_LocalMatrix.T.z, c.boxMin.z);
    }
}

TEST_F(Followers, motionTiltIsIdleUntilTheFirstReset) {
    TIM_gf_FrameDelta = 1.0f / 60.0f;
    OBJ_tdst_GameObject *father = Make(OBJ_C_IdentityFlag_BaseObject, {0, 0, 0});
    OBJ_tdst_GameObject *o = Make(kChild, {0, 0, -1}, father);
    PayloadWriter p;
    p.Word(0).Word(0).Float(1).Float(1).Float(1).Word(0);
    uint32_t consumed = 0;
    auto *d = static_cast<MDF_tdst_MotionTiltData *>(Load(o, 13, p, 0, &consumed)->p_Data);
    EXPECT_EQ(consumed, 24u);
    EXPECT_EQ(d->pst_Father, nullptr);
    // Copied by value, so the later comparison is not made against the matrix the pass may change.
    const MATH_tdst_Matrix local = OBJ_pst_GetHierarchy(o)->st_LocalMatrix;
    o->pst_Matrices->T = {1, 0, -1}; // moved since the last frame
    MDF_ApplyMasked(o, MDF_C_Flag_ApplyAtDraw);
    ExpectNear(Matrix_GetRow(&OBJ_pst_GetHierarchy(o)->st_LocalMatrix, 2), Matrix_GetRow(&local, 2), 0.0f);
    // The reset is what finds the father and takes the rest direction, here from the object at (0,
    // 0, -1) up to its father. Until then the father is null and the pass leaves the local matrix
    // alone.
    MDF_ReinitAll(o);
    EXPECT_EQ(d->pst_Father, father);
    ExpectNear(d->st_Rest, {0, 0, 1});
    o->pst_Matrices->T = {1, 0, -1};
    MDF_ApplyMasked(o, MDF_C_Flag_ApplyAtDraw);
    // Moved by -1 in x: s = unit((1, 0, 0) + (0, 0, 1)), pulled a sixtieth towards rest.
    const MATH_tdst_Vector k = Matrix_GetRow(&OBJ_pst_GetHierarchy(o)->st_LocalMatrix, 2);
    // With c = 1/60 and s = 0.7071 the sum is about (0.695, 0, 0.712), which normalizes to (0.699,
    // 0, 0.715).
    const float c = 1.0f / 60.0f, s = std::sqrt(0.5f);
    MATH_tdst_Vector want{(1 - c) * s, 0, (1 - c) * s + c};
    Vec3_Normalize(&want, &want);
    ExpectNear(k, want);
}

// The destructor uses owner without a null check, so each test of this suite has to set it, even
// one that never applies the chain. The group belongs to the fixture, which frees it after taking
// it off the owner.
struct FollowChain : Followers {
    GRP_tdst_Group *group = GRP_Create();
    OBJ_tdst_GameObject *owner = nullptr;
    ~FollowChain() override {
        owner->pst_Extended->pst_Group = nullptr;
        GRP_Free(group);
    }
    // Hides the base Make, hence the qualified calls. The three objects stand one unit apart, at y
    // 0, -1 and -2. They are numbered by their place in the group, so the group must be empty on
    // entry.
    MDF_tdst_FollowChainData *Make(uint32_t count, std::vector<uint32_t> numbers) {
        owner = Followers::Make(mdftest::kOwnerIdentity, {0, 0, 0});
        owner->pst_Extended->pst_Group = group;
        for (int i = 0; i < 3; ++i) GRP_AddObject(group, Followers::Make(OBJ_C_IdentityFlag_BaseObject, {0, -float(i), 0}));
        PayloadWriter p;
        p.Word(0).Word(count).Float(4.0f).Float(0.0f).Float(0.5f);
        // The payload has twenty number slots whatever the count says: 8 + 12 + 80 = 100 bytes.
        // Unused slots hold zero.
        numbers.resize(20);
        for (uint32_t n : numbers) p.Word(n);
        uint32_t consumed = 0;
        auto *d = static_cast<MDF_tdst_FollowChainData *>(Load(owner, 14, p, 0, &consumed)->p_Data);
        EXPECT_EQ(consumed, 100u);
        MDF_ReinitAll(owner);
        return d;
    }
};

TEST_F(FollowChain, oneObjectOrAMissingNumberDoesNothing) {
    struct Case {
        const char *name;
        uint32_t count;
        std::vector<uint32_t> numbers;
    } cases[] = {{"one object", 1, {0}}, {"missing number", 3, {0, 1, 7}}};
    // One object has no link to pull, and number 7 is not in a group of three. The second case
    // shows that one missing number switches the whole chain off, including the link from 0 to 1
    // that could be found.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MDF_tdst_FollowChainData *d = Make(c.count, c.numbers);
        EXPECT_EQ(d->pst_First, nullptr);
        TIM_gf_FrameDelta = 0.1f;
        GRP_GetObject(group, 0)->pst_Matrices->T = {3, 0, 0};
        MDF_ApplyMasked(owner, MDF_C_Flag_ApplyAtDraw);
        ExpectNear(GRP_GetObject(group, 1)->pst_Matrices->T, {0, -1, 0}, 0.0f);
        // A fresh group lets the next Make number its objects from 0 again. The objects of this
        // round stay with the fixture, which removes them at the end.
        GRP_Free(group);
        group = GRP_Create();
    }
}

TEST_F(FollowChain, linksFollowTheFirstObjectKeepingTheirLengths) {
    MDF_tdst_FollowChainData *d = Make(3, {0, 1, 2});
    ASSERT_EQ(d->pst_First, GRP_GetObject(group, 0));
    EXPECT_FLOAT_EQ(d->af_RestLength[1], 1.0f);
    EXPECT_FLOAT_EQ(d->af_RestLength[2], 1.0f);
    TIM_gf_FrameDelta = 0.05f;
    // The jump stretches the first link from 1 to about 2.24, so the pass has to bring both
    // followers along to restore the lengths.
    GRP_GetObject(group, 0)->pst_Matrices->T = {2, 0, 0};
    MDF_ApplyMasked(owner, MDF_C_Flag_ApplyAtDraw);
    for (uint32_t i = 1; i < 3; ++i)
        EXPECT_NEAR(Vec3_Distance(&GRP_GetObject(group, i - 1)->pst_Matrices->T, &GRP_GetObject(group, i)->pst_Matrices->T),
                    1.0f, 1e-4f)
            << "no elasticity: every link keeps its rest length " << i;
}

TEST_F(FollowChain, moreThanTwentyObjectsIsRefused) {
    PayloadWriter p;
    p.Word(0).Word(21).Float(1).Float(1).Float(1);
    for (int i = 0; i < 20; ++i) p.Word(uint32_t(i));
    // Refused makes an owner of its own; this one is for the fixture's destructor.
    owner = Followers::Make(mdftest::kOwnerIdentity, {0, 0, 0});
    EXPECT_TRUE(Refused(14, p));
}

} // namespace
