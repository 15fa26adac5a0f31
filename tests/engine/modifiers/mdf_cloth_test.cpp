// Cloth: payloads, the smoothed step, the wind and its phases, the links'
// pinned rules, the collision shapes and their edge cases, resets, copies
// and the mean offset.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ai/builtins/AIcloth.h"
#include "base/memory/address32.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJpositionsource.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORshapelist.h"
#include "engine/collision/COLstruct.h"
#include "engine/frame_time.h"
#include "engine/modifiers/MDFcloth.h"
#include "engine/modifiers/MDFobject.h"
#include "engine/world_change.h"
#include "graphics/geometry.h"
#include "graphics/visual.h"
#include "sdk/BIGfiles/BIGio.h"
#include "tests/engine/modifiers/mdf_fixture.h"
#include "tools/datakit/cloth_writer.h"
#include "tools/datakit/windzone_writer.h"

namespace {

using namespace mdftest;
using datakit::ByteOrder;
using datakit::ClothSettings;

// Exercises the cloth modifier both through its whole apply and through its separate wind, link
// and collision functions. A cloth moves the attachment matrices of its owner: the reset binds
// each point to one of them, and from then on the solver writes its positions there, where the
// tests read them back. The fixture's Owner builds the matrices, Cloth loads and resets a cloth
// over them, and Still removes the points' motion. The order matters, since a loaded cloth has no
// point positions until it has been reset. The frame delta is a global that the fixture sets to a
// sixtieth and puts back to zero.
constexpr uint32_t kClothOwner = kOwnerIdentity | OBJ_C_IdentityFlag_AdditionalMatrix;

// The Owner declared here takes a list of places and hides the argument-free one of the base
// fixture, so tests that need no attachments call Make directly.
struct Cloths : ModifierTest {
    Cloths() { TIM_gf_FrameDelta = 1.0f / 60.0f; }
    ~Cloths() override { TIM_gf_FrameDelta = 0.0f; }

    // An owner at the origin whose attachment matrices sit at the given places.
    OBJ_tdst_GameObject *Owner(const std::vector<MATH_tdst_Vector> &at) {
        OBJ_tdst_GameObject *o = Make(kClothOwner, {0, 0, 0});
        // The entries must exist before Attachments can be indexed; the count equals the number of
        // places given.
        OBJ_SetAddMatrixCount(o, int32_t(at.size()), 0);
        for (size_t i = 0; i < at.size(); ++i) {
            Attachments(o)[i] = MATH_IdentityMatrix;
            Attachments(o)[i].T = at[i];
        }
        return o;
    }
    static MATH_tdst_Matrix *Attachments(OBJ_tdst_GameObject *o) {
        return static_cast<MATH_tdst_Matrix *>(o->pst_Base->pst_AddMatrices->p_Entries);
    }
    // One point per attachment (pinned where asked), loaded and reset.
    MDF_tdst_ClothData *Cloth(OBJ_tdst_GameObject *o, ClothSettings s, const std::vector<uint32_t> &pinned = {},
                              bool reset = true) {
        // Settings that name no points get one free point for each matrix, point i on matrix i, so
        // tests can use the same index for both.
        if (s.points.empty())
            for (int32_t i = 0; i < o->pst_Base->pst_AddMatrices->l_Count; ++i) s.points.push_back({0, uint32_t(i)});
        // This replaces the whole flags word of the point, and the numbers index the point list,
        // not the matrices.
        for (uint32_t p : pinned) s.points[p].flags = MDF_C_ClothPoint_Pinned;
        MDF_tdst_Modifier *m = Load(o, 18, datakit::ClothPayload(s));
        // Without the reset the points' position pointers stay null, so a test that passes false
        // must not touch them.
        if (reset) MDF_ReinitAll(o);
        auto *c = static_cast<MDF_tdst_ClothData *>(m->p_Data);
        // Several tests call the wind and collision functions directly, without an apply before
        // them, so the matrix is filled in here. The owner stands at the origin, which makes
        // identity its inverse.
        c->st_InvOwnerMatrix = MATH_IdentityMatrix;
        return c;
    }
    static void Still(MDF_tdst_ClothData *c) {
        // The previous position is made equal to the current one, which leaves no velocity. It
        // reads through the position pointer, so the cloth must have been reset.
        for (uint32_t i = 0; i < c->ul_NbPoints; ++i) c->dst_Points[i].st_PrevPos = *c->dst_Points[i].pst_Pos;
    }
};

TEST_F(Cloths, payloadLengthsByVersionAndOrderAndRefusedCounts) {
    for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        SCOPED_TRACE(order == ByteOrder::Big ? "big" : "little");
        BIG_gb_SwapBytes = order == ByteOrder::Big;
        const struct {
            uint32_t version, bytes;
            uint32_t flags;
            float rest;
        } cases[] = {{0, 8, 0, 0.5f}, {1, 84, 0, 0.5f}, {2, 92, 0, 0.25f}, {3, 96, 4, 0.25f}};
        for (const auto &c : cases) {
            SCOPED_TRACE(c.version);
            ClothSettings s;
            // Each version adds to the one before: 84 bytes, then 92 with the rest friction, then
            // 96 with the flags. The same settings are written each time, so a field the version
            // lacks must come back as its default: 0.5 for the friction, 0 for the flags.
            s.version = c.version;
            s.flags = 4;
            s.restFriction = 0.25f;
            s.gravity = {0, 0, -9};
            uint32_t consumed = 0;
            OBJ_tdst_GameObject *o = Make(kOwnerIdentity, {0, 0, 0});
            auto *d = static_cast<MDF_tdst_ClothData *>(Load(o, 18, datakit::ClothPayload(s, order), 0, &consumed)->p_Data);
            EXPECT_EQ(consumed, c.bytes);
            // The reset-velocities bit is masked off, so the comparison covers the remaining flags
            // alone.
            EXPECT_EQ(d->ul_Flags & ~MDF_C_Cloth_ResetVelocities, c.flags);
            EXPECT_EQ(d->f_RestFriction, c.rest);
            // Version 0 ends after 8 bytes and stores no gravity, so the default of -5 stands.
            EXPECT_EQ(d->st_Gravity.z, c.version ? -9.0f : -5.0f);
            EXPECT_EQ(d->pst_Owner, o);
        }
        ClothSettings full;
        full.points = {{1, 0, 0.5f, 0.25f}, {0, 1, 0, 0}};
        full.links = {{0, 1, 0.75f}};
        full.planes = {{{0, 1, 0}, 2.0f}};
        uint32_t consumed = 0;
        auto *d = static_cast<MDF_tdst_ClothData *>(
            Load(Make(kOwnerIdentity, {0, 0, 0}), 18, datakit::ClothPayload(full, order), 0, &consumed)->p_Data);
        // The fixed part, then two points of 16 bytes, one link of 12 and one plane of 16: 156
        // bytes.
        EXPECT_EQ(consumed, 96u + 32u + 12u + 16u);
        EXPECT_EQ(d->dst_Points[0].f_NoiseV, 0.25f);
        EXPECT_EQ(d->dst_Links[0].f_Length, 0.75f);
        EXPECT_EQ(d->dst_Planes[0].f_Dist, 2.0f);
        EXPECT_EQ(d->dst_Points[1].pst_Pos, nullptr) << "bound by the reset, not the load";
    }
    // The payloads below are little-endian, so the switch has to be back before they are read.
    BIG_gb_SwapBytes = false;

    ClothSettings badLink;
    badLink.points = {{0, 0}, {0, 1}};
    // With two points the valid indices are 0 and 1, so 2 is the first one out of range.
    badLink.links = {{0, 2, 1.0f}};
    EXPECT_TRUE(Refused(18, datakit::ClothPayload(badLink))) << "a link naming point P";
    datakit::PayloadWriter lying = datakit::ClothPayload(ClothSettings{});
    std::vector<uint8_t> bytes = lying.Data();
    // With the low byte 0xFF and the high byte 0x7F the count becomes 0x7F0000FF. At 16 bytes a
    // point that no longer fits in 32 bits, so the load has to refuse it without relying on a
    // 32-bit product.
    bytes[20] = 0xFF; // the point count's low byte, then a huge count
    bytes[23] = 0x7F;
    datakit::PayloadWriter patched;
    patched.Bytes(bytes);
    EXPECT_TRUE(Refused(18, patched)) << "a point count past the data";
}

TEST_F(Cloths, theStepIsClampedAndSmoothed) {
    const struct {
        float delta, step;
    } cases[] = {{0.001f, 0.005f}, {0.1f, 0.0333333f}, {0.02f, 0.02f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.delta);
        OBJ_tdst_GameObject *o = Owner({{0, 0, 0}});
        // The reset is left out because it changes the smoothing: a cloth that has only been
        // loaded takes the clamped delta whole, while a reset one blends it by half.
        MDF_tdst_ClothData *d = Cloth(o, ClothSettings{}, {}, false);
        TIM_gf_FrameDelta = c.delta;
        MDF_tdst_Modifier *m = MDF_GetChain(o);
        m->pst_Type->pfn_Apply(m, nullptr);
        EXPECT_FLOAT_EQ(d->f_SmoothedDt, c.step) << "a smoothing of 1 takes the new delta whole";
    }
    OBJ_tdst_GameObject *o = Owner({{0, 0, 0}});
    MDF_tdst_ClothData *d = Cloth(o, ClothSettings{});
    EXPECT_EQ(d->f_TimeSmoothing, 0.5f);
    TIM_gf_FrameDelta = 0.005f;
    MDF_GetChain(o)->pst_Type->pfn_Apply(MDF_GetChain(o), nullptr);
    // The reset cloth starts from a thirtieth of a second and moves halfway to the new delta:
    // (0.0333 + 0.005) / 2, about 0.0192.
    EXPECT_FLOAT_EQ(d->f_SmoothedDt, (0.033333335f + 0.005f) * 0.5f);
}

TEST_F(Cloths, ownWindAdvancesThePhasesOnlyWhenItBlows) {
    OBJ_tdst_GameObject *o = Owner({{0, 0, 0}, {1, 0, 0}});
    MDF_tdst_ClothData *d = Cloth(o, ClothSettings{}, {0});
    // No wind has been set yet, so neither the phase nor the acceleration may change.
    MDF_Cloth_ApplyWind(d, 0.02f);
    EXPECT_EQ(d->f_NoisePhaseU, 0.0f);
    ExpectNear(d->dst_Points[1].st_WindAccel, {0, 0, 0}, 0.0f);
    const MATH_tdst_Vector a{1, 0, 0}, b{3, 0, 0};
    // The two vectors are the bounds of the wind. The noise picks a value between them, so the
    // test checks a range from 1 to 3 and not one figure.
    MDF_Cloth_SetWind(o, &a, &b);
    MDF_Cloth_ApplyWind(d, 0.02f);
    EXPECT_FLOAT_EQ(d->f_NoisePhaseU, 0.02f * 1.2f);
    EXPECT_FLOAT_EQ(d->f_NoisePhaseV, 0.02f * 1.2f);
    EXPECT_GE(d->dst_Points[1].st_WindAccel.x, 1.0f);
    EXPECT_LE(d->dst_Points[1].st_WindAccel.x, 3.0f);
    {
        SCOPED_TRACE("pinned points take no wind");
        ExpectNear(d->dst_Points[0].st_WindAccel, {0, 0, 0}, 0.0f);
    }
    // One more advance of 0.024 takes the phase to 512.014, past the end of its range, so it has
    // to wrap below 512.
    d->f_NoisePhaseU = 511.99f;
    MDF_Cloth_ApplyWind(d, 0.02f);
    EXPECT_LT(d->f_NoisePhaseU, 512.0f);
}

TEST_F(Cloths, zoneWindIsScaledPerAxisByWindA) {
    // The list must exist before a zone is loaded, and it is freed only after the chains have been
    // destroyed.
    MDF_Type27List_Create();
    float now = 0.0f;
    // The engine reads the time through this pointer to a local variable, so it is set back to
    // null before the test returns.
    ENG_gst_AppLinks.pf_GameTime = &now;
    OBJ_tdst_GameObject *fan = Make(kOwnerIdentity, {0, 0, 0});
    MDF_tdst_Modifier *zone = Load(fan, 27, datakit::WindZoneDefaultsPayload());
    MDF_ReinitAll(fan);
    OBJ_tdst_GameObject *o = Owner({{0, 1, 1}});
    o->pst_Extended->pst_PositionSource = OBJ_PositionSource_CreateTwoShapes();
    MDF_tdst_ClothData *d = Cloth(o, ClothSettings{});
    const struct {
        MATH_tdst_Vector windA;
        bool blows;
    } cases[] = {{{0, 2, 0}, true}, {{1, 0, 1}, false}, {{0, 0, 0}, false}};
    for (const auto &c : cases) {
        const MATH_tdst_Vector b{0, 0, 0};
        // With the second vector at zero, the first acts as a scale on each axis of the zone's
        // wind. At this point the zone blows along y alone: a scale of {1, 0, 1} leaves nothing on
        // x and z either.
        MDF_Cloth_SetWind(o, &c.windA, &b);
        // Cleared so that the wind of the previous case cannot be mistaken for this one's.
        d->dst_Points[0].st_WindAccel = {0, 0, 0};
        // Thirty applies of 0.1 each move the game time on by 3, so the zone is well under way
        // before it is sampled.
        for (int frame = 0; frame < 30; ++frame) {
            now += 0.1f;
            zone->pst_Type->pfn_Apply(zone, nullptr);
        }
        MDF_Cloth_ApplyWind(d, 0.02f);
        const MATH_tdst_Vector &w = d->dst_Points[0].st_WindAccel;
        EXPECT_EQ(w.x, 0.0f);
        EXPECT_EQ(w.z, 0.0f);
        if (c.blows)
            EXPECT_GT(w.y, 0.0f);
        else
            EXPECT_EQ(w.y, 0.0f) << "a zero scale cancels the zone's axis";
    }
    ENG_gst_AppLinks.pf_GameTime = nullptr;
    // The zone's chain goes while its list is still there.
    for (OBJ_tdst_GameObject *x : made) MDF_DestroyChain(x);
    OBJ_PositionSource_Destroy(o->pst_Extended->pst_PositionSource);
    // The source has just been destroyed, so the owner must not keep pointing at it when the
    // fixture removes the owner.
    o->pst_Extended->pst_PositionSource = nullptr;
    MDF_Type27List_Free();
}

TEST_F(Cloths, aPinnedPointMovesOnlyByALinkWhosefirstPointIsPinned) {
    const struct {
        const char *what;
        uint32_t pinA, pinB;
        float wantA, wantB;
    } cases[] = {
        {"both free", 0, 0, 0.5f, 1.5f},
        {"first pinned", 1, 0, 0.0f, 1.0f},
        {"second pinned", 0, 1, 1.0f, 2.0f},
        {"both pinned", 1, 1, 0.0f, 1.0f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        OBJ_tdst_GameObject *o = Owner({{0, 0, 0}, {2, 0, 0}});
        ClothSettings s;
        s.links = {{0, 1, 1.0f}};
        // The points stand 2 apart on a link of length 1, so one pass has an error of 1 to remove.
        // Two free points take half each (0.5 and 1.5); a pinned one leaves the whole of it to the
        // other. When both are pinned the first is held and the second still moves, from 2 to 1.
        s.linkIterations = 1;
        std::vector<uint32_t> pinned;
        if (c.pinA) pinned.push_back(0);
        if (c.pinB) pinned.push_back(1);
        MDF_tdst_ClothData *d = Cloth(o, s, pinned);
        MDF_Cloth_SolveLinks(d);
        EXPECT_FLOAT_EQ(Attachments(o)[0].T.x, c.wantA);
        EXPECT_FLOAT_EQ(Attachments(o)[1].T.x, c.wantB);
    }
    OBJ_tdst_GameObject *o = Owner({{0, 0, -1}});
    ClothSettings planes;
    planes.planes = {{{0, 0, 1}, 0.0f}};
    MDF_tdst_ClothData *d = Cloth(o, planes, {0});
    // The point is 1 behind the plane z = 0, where a free point would be brought forward.
    MDF_Cloth_CollidePlanes(d);
    EXPECT_EQ(MDF_Cloth_CollideSphere(d, &Attachments(o)[0].T, 1.0f), 0);
    {
        SCOPED_TRACE("a pinned point stays behind a plane and in a sphere");
        ExpectNear(Attachments(o)[0].T, {0, 0, -1}, 0.0f);
    }
}

TEST_F(Cloths, spheresPushOutAndStopButNotFromTheCentre) {
    OBJ_tdst_GameObject *o = Owner({{0, 0, 0}, {0.5f, 0, 0}, {3, 0, 0}});
    MDF_tdst_ClothData *d = Cloth(o, ClothSettings{});
    // Set after the reset so that the point has a motion of its own: it lies (0.1, 0, 0.1) away
    // from its previous position.
    Attachments(o)[1].T = {0.5f, 0, 0.1f};
    d->dst_Points[1].st_PrevPos = {0.4f, 0, 0};
    const MATH_tdst_Vector centre{0, 0, 0};
    // One point is moved, the second. The first sits on the centre, where there is no direction to
    // push it, and the third is outside the radius.
    EXPECT_EQ(MDF_Cloth_CollideSphere(d, &centre, 1.0f), 1);
    ExpectNear(Attachments(o)[0].T, {0, 0, 0}, 0.0f);
    EXPECT_NEAR(Vec3_Length(&Attachments(o)[1].T), 1.0f, 1e-6f);
    // The previous position is moved along with the point, so the push leaves it no velocity.
    ExpectNear(d->dst_Points[1].st_PrevPos, Attachments(o)[1].T, 0.0f);
    ExpectNear(Attachments(o)[2].T, {3, 0, 0}, 0.0f);
}

TEST_F(Cloths, aPointInsideABoxGoesToTheNearestFaceFirstTestedOnTies) {
    const MATH_tdst_Vector lo{-1, -1, -1}, hi{1, 1, 1};
    const struct {
        MATH_tdst_Vector at, want;
    } cases[] = {
        {{0, 0, 0}, {-1, 0, 0}},        {{0.5f, 0, 0}, {1, 0, 0}},       {{0, -0.5f, 0}, {0, -1, 0}},
        {{0, 0.5f, 0.5f}, {0, 1, 0.5f}}, {{0.2f, 0.2f, 0.9f}, {0.2f, 0.2f, 1}}, {{0, 0, -0.5f}, {0, 0, -1}},
        {{1, 0, 0}, {1, 0, 0}},          {{2, 0, 0}, {2, 0, 0}},
    };
    // The centre is 1 away from all six faces and goes to -x, the first tested; {0, 0.5, 0.5} is
    // as near to +y as to +z and goes to +y. {0.2, 0.2, 0.9} is 0.1 from +z and moves along that
    // axis alone. Points on a face or outside the box stay.
    for (const auto &c : cases) {
        OBJ_tdst_GameObject *o = Owner({c.at});
        MDF_tdst_ClothData *d = Cloth(o, ClothSettings{});
        Still(d);
        MDF_Cloth_CollideBox(d, &MATH_IdentityMatrix, &lo, &hi);
        ExpectNear(Attachments(o)[0].T, c.want, 1e-6f);
    }
}

TEST_F(Cloths, aTriangleTakesBackPointsLessThanATenthOfAMetreBehindIt) {
    const MATH_tdst_Vector vertices[] = {{-5, -5, 0}, {5, -5, 0}, {0, 5, 0}};
    const MATH_tdst_Vector normals[] = {{0, 0, 1}};
    // The braces zero the structure, so index 0 already names the first vertex and the other two
    // are all that needs setting.
    COL_tdst_Triangle triangle{};
    triangle.auw_Index[1] = 1;
    triangle.auw_Index[2] = 2;
    const struct {
        float z, want;
    } cases[] = {{-0.1f, 0.0f}, {-0.19f, 0.0f}, {-0.3f, -0.3f}, {0.0f, 0.0f}, {0.1f, 0.1f}};
    // Points 0.1 and 0.19 behind the face are lifted onto it, while one 0.3 behind is left where
    // it is, so a cloth far behind a surface is not pulled through it.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.z);
        OBJ_tdst_GameObject *o = Owner({{0, 0, c.z}});
        MDF_tdst_ClothData *d = Cloth(o, ClothSettings{});
        Still(d);
        const int moved = MDF_Cloth_CollideTriangles(d, &MATH_IdentityMatrix, 1, nullptr, &triangle, vertices, normals);
        EXPECT_NEAR(Attachments(o)[0].T.z, c.want, 1e-6f);
        // The result reports a movement, so a point that already lies on the face gives 0 although
        // it is in contact.
        EXPECT_EQ(moved, c.want != c.z ? 1 : 0);
    }
}

TEST_F(Cloths, theNoContactFlagSkipsObjectsButKeepsPlanes) {
    // A sphere object touching the owner, flagged for cloth.
    COL_tdst_SphereShape sphere{{0, 0, 0}, 1.0f};
    COL_tdst_Shape shape{&sphere, 0};
    COL_tdst_Cob cob{};
    cob.uc_Type = COL_C_CobSphere;
    cob.p_Geometry = &shape;
    COL_tdst_Cob *cobs[] = {&cob};
    COL_tdst_ColMap map{};
    map.uc_NbCobs = 1;
    map.uc_Active = 1;
    map.dpst_Cob = cobs;
    COL_tdst_ColMap *noMap = nullptr;
    OBJ_tdst_GameObject *ball = Make(kOwnerIdentity | OBJ_C_IdentityFlag_ColMap, {0, 0, 0});
    OBJ_tdst_Collision ballCollision{nullptr, nullptr, &map};
    OBJ_tdst_Collision *ballOwn = ball->pst_Extended->pst_Collision;
    // These structures live on the stack, so the object's own collision pointer is kept and
    // restored before the fixture removes the object.
    ball->pst_Extended->pst_Collision = &ballCollision;
    ball->pst_Extended->uw_CustomBits = 0x8000;
    // Detection entries are 32-bit words, so the object pointer is stored in its word form.
    uint32_t entries[OBJ_C_DetectionEntries] = {Mem_PtrToWord(ball)};
    OBJ_tdst_DetectionList contacts{entries, 1};
    OBJ_tdst_Collision ownerCollision{&contacts, nullptr, noMap};
    for (uint32_t flags : {0u, uint32_t(MDF_C_Cloth_NoContacts)}) {
        SCOPED_TRACE(flags);
        OBJ_tdst_GameObject *o = Owner({{0.5f, 0, -0.5f}});
        OBJ_tdst_Collision *own = o->pst_Extended->pst_Collision;
        o->pst_Extended->pst_Collision = &ownerCollision;
        ClothSettings s;
        // Older payload versions do not store the flags, and the case with the flag set would then
        // test nothing.
        s.version = 3;
        s.flags = flags;
        s.planes = {{{0, 0, 1}, 0.0f}};
        // Without gravity the point moves only because of the plane and the sphere.
        s.gravity = {0, 0, 0};
        MDF_tdst_ClothData *d = Cloth(o, s);
        MDF_tdst_Modifier *m = MDF_GetChain(o);
        m->pst_Type->pfn_Apply(m, nullptr);
        EXPECT_GE(Attachments(o)[0].T.z, 0.0f) << "the plane holds";
        if (flags) {
            EXPECT_EQ(d->pst_LastCollider, nullptr);
        } else {
            EXPECT_EQ(d->pst_LastCollider, ball);
            // The point starts at {0.5, 0, -0.5}, about 0.71 from the centre, so it is inside the
            // sphere and also behind the plane. Ending at distance 1 with z not negative means
            // both were applied.
            EXPECT_NEAR(Vec3_Length(&Attachments(o)[0].T), 1.0f, 1e-5f);
        }
        EXPECT_EQ(MDF_Cloth_GetLastCollider(o), d->pst_LastCollider);
        // Both rounds share one collision structure, so each owner gets its own back before the
        // next is made.
        o->pst_Extended->pst_Collision = own;
    }
    ball->pst_Extended->pst_Collision = ballOwn;
}

TEST_F(Cloths, resetsBindSkinsOnceCopiesOwnTheirArraysAndTheMeanOffsetIsSafe) {
    OBJ_tdst_GameObject *o = Owner({{9, 9, 9}, {8, 8, 8}});
    GEO_tdst_Bone bone{};
    bone.st_BindMatrix = MATH_IdentityMatrix;
    // The reset places the matrix of a skinned attachment at the inverse of the bone's bind
    // matrix, so a translation of {1, 2, 3} comes back as {-1, -2, -3}. The skin has one bone,
    // which leaves the second attachment without any.
    bone.st_BindMatrix.T = {1, 2, 3};
    GEO_tdst_Bone *bones[] = {&bone};
    GEO_tdst_Skin skin{0, 1, bones};
    Geometry geometry{};
    geometry.st_Header.pst_Type = &GFX_gast_TypeTable[GRO_C_TypeGeometry];
    geometry.pst_Skin = &skin;
    OBJ_tdst_Visual visual{};
    visual.pst_GraphicObject = &geometry;
    o->ul_IdentityFlags |= OBJ_C_IdentityFlag_Visu;
    void *keptVisual = o->pst_Base->pst_Visual;
    o->pst_Base->pst_Visual = &visual;
    ClothSettings s;
    s.links = {{0, 1, 1.0f}};
    MDF_tdst_ClothData *d = Cloth(o, s);
    ExpectNear(Attachments(o)[0].T, {-1, -2, -3}, 0.0f);
    MDF_Cloth_ResetAll(o);
    {
        SCOPED_TRACE("a second reset leaves it");
        ExpectNear(Attachments(o)[0].T, {-1, -2, -3}, 0.0f);
    }
    {
        SCOPED_TRACE("no bone: untouched");
        ExpectNear(Attachments(o)[1].T, {8, 8, 8}, 0.0f);
    }
    // The visual and its geometry are locals, so the owner gets back its old pointer and loses the
    // flag before it is copied or removed.
    o->pst_Base->pst_Visual = keptVisual;
    o->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Visu;

    OBJ_tdst_GameObject *copy = Owner({{0, 0, 0}, {0, 0, 1}});
    MDF_DuplicateChain(copy, o);
    auto *theirs = static_cast<MDF_tdst_ClothData *>(MDF_GetChain(copy)->p_Data);
    // Each cloth has its own point and link arrays, so changing or destroying one leaves the
    // other's intact.
    EXPECT_NE(theirs->dst_Points, d->dst_Points);
    EXPECT_NE(theirs->dst_Links, d->dst_Links);
    EXPECT_EQ(theirs->ul_NbLinks, 1u);
    EXPECT_EQ(theirs->pst_Owner, copy);
    MDF_ReinitAll(copy);
    EXPECT_EQ(theirs->dst_Points[1].pst_Pos, &Attachments(copy)[1].T) << "the copy's reset binds its own";

    TIM_gf_FrameDelta = 0.1f;
    Attachments(copy)[1].T = {0, 0, 1.5f};
    // The second point was moved 0.5 from where the reset left it and the first not at all: a mean
    // of 0.25, divided by 0.01, gives 25.
    EXPECT_FLOAT_EQ(MDF_Type18MeanOffset(copy), (0.0f + 0.5f) / 2 / (0.1f * 0.1f));
    TIM_gf_FrameDelta = 0.0f;
    // The division by the squared delta is avoided here and the result is zero.
    EXPECT_EQ(MDF_Type18MeanOffset(copy), 0.0f) << "a still frame";
    TIM_gf_FrameDelta = 0.1f;
    // Pinned points do not count towards the mean, so pinning all of them leaves nothing to divide
    // by.
    for (uint32_t i = 0; i < theirs->ul_NbPoints; ++i) theirs->dst_Points[i].ul_Flags = MDF_C_ClothPoint_Pinned;
    EXPECT_EQ(MDF_Type18MeanOffset(copy), 0.0f) << "no free point";
    EXPECT_EQ(MDF_Type18MeanOffset(Make(kOwnerIdentity, {0, 0, 0})), 0.0f) << "no cloth";
    // The scripts' state word is the cloth's flags word.
    theirs->ul_Flags = 0x15;
    EXPECT_EQ(AI_EvalFunc_MDFType18StateGet_C(copy), 0x15);
    EXPECT_FLOAT_EQ(AI_EvalFunc_MDFClothMeanOffsetGet_C(copy), MDF_Type18MeanOffset(copy));
    EXPECT_EQ(AI_EvalFunc_MDFType18StateGet_C(Make(kOwnerIdentity, {0, 0, 0})), 0) << "no cloth";
    EXPECT_EQ(AI_EvalFunc_MDFType18StateGet_C(nullptr), 0);
}

} // namespace
