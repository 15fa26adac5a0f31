// Pendulums: payloads, the length kept at rest and in a swing, the wedges'
// cases, a still frame, missing anchors or attachments, copies, and a
// pendulum pushed by a wind zone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJpositionsource.h"
#include "engine/collision/DYNstruct.h"
#include "engine/WORld/WORshapelist.h"
#include "engine/frame_time.h"
#include "engine/modifiers/MDFobject.h"
#include "engine/modifiers/MDFpendulum.h"
#include "engine/world_change.h"
#include "sdk/BIGfiles/BIGio.h"
#include "base/memory/address32.h"
#include "sound/library/SNDinstance.h"
#include "sound/library/SNDplatform.h"
#include "sound/sound_interface.h"
#include "support/sound_bank_rig.h"
#include "tests/engine/modifiers/mdf_fixture.h"
#include "tools/datakit/pendulum_writer.h"
#include "tools/datakit/windzone_writer.h"

namespace {

using namespace mdftest;
using datakit::ByteOrder;
using datakit::PayloadWriter;
using datakit::PendulumSettings;

// An owner that can have a father object. The type 22 pendulum hangs its owner from that father,
// while the other kinds below get plain owners.
constexpr uint32_t kHanging = kOwnerIdentity | OBJ_C_IdentityFlag_Hierarchy;

// Sets the global frame step to a sixtieth of a second for each test and back to 0 afterwards.
// Apply takes its time step from there, so a test can change it for a single call.
struct Pendulums : ModifierTest {
    Pendulums() { TIM_gf_FrameDelta = 1.0f / 60.0f; }
    ~Pendulums() override { TIM_gf_FrameDelta = 0.0f; }
    static PayloadWriter Payload(const PendulumSettings &s, ByteOrder order = ByteOrder::Little) {
        PayloadWriter p(order);
        datakit::AppendPendulum(p, s);
        return p;
    }
    static MDF_tdst_PendulumData *Data(MDF_tdst_Modifier *m) { return static_cast<MDF_tdst_PendulumData *>(m->p_Data); }
    // The distance between two objects in world space, taken from their matrices. It is how the
    // tests see whether a pendulum kept its length.
    static float Distance(const OBJ_tdst_GameObject *a, const OBJ_tdst_GameObject *b) {
        MATH_tdst_Vector d;
        Vec3_Sub(&d, &a->pst_Matrices->T, &b->pst_Matrices->T);
        return Vec3_Length(&d);
    }
};

TEST_F(Pendulums, payloadLengthsByVersionAndWedgesInBothByteOrders) {
    PendulumSettings wedged;
    // The four normals all differ, and the last two are opposites, so reading them in the wrong
    // order would show.
    wedged.wedges.push_back({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}});
    wedged.windFactor = 3.5f;
    PendulumSettings old;
    old.version = 0;
    for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        SCOPED_TRACE(order == ByteOrder::Big ? "big" : "little");
        BIG_gb_SwapBytes = order == ByteOrder::Big;
        uint32_t consumed = 0;
        MDF_tdst_PendulumData *p = Data(Load(Make(kHanging, {0, 0, 0}), 22, Payload(wedged, order), 0, &consumed));
        // 32 bytes of header, 68 for each wedge and 4 for the wind factor, which version 0 does
        // not store.
        EXPECT_EQ(consumed, 32u + 68u + 4u);
        ASSERT_EQ(p->ul_WedgeCount, 1u);
        ExpectNear(p->dst_Wedges[0].st_N2, {0, 0, 1});
        ExpectNear(p->dst_Wedges[0].st_N3, {0, 0, -1});
        EXPECT_EQ(p->f_WindFactor, 3.5f);
        p = Data(Load(Make(kHanging, {0, 0, 0}), 22, Payload(old, order), 0, &consumed));
        EXPECT_EQ(consumed, 32u);
        // The settings hold no wind factor that version 0 could write, so this value comes from
        // the modifier itself. The 3.5 used above keeps the two cases apart.
        EXPECT_EQ(p->f_WindFactor, 2.0f) << "version 0 keeps the default";
    }
    BIG_gb_SwapBytes = false;
    PayloadWriter lying;
    // These words fill the 32-byte header and end with a count of 268,435,456 wedges. At 68 bytes
    // each that is over 18 billion bytes, which does not even fit in 32 bits, so a check on a
    // 32-bit product could be misled.
    lying.Word(1).Word(8).Float(1).Float(1).Vector({0, 0, -10}).Word(0x10000000);
    EXPECT_TRUE(Refused(22, lying)) << "a wedge count past the data";
    PayloadWriter unknown;
    // For type 33 an unknown version is accepted as a lone word: the load takes its 4 bytes and
    // reads no entries.
    unknown.Word(2);
    uint32_t consumed = 0;
    Load(Make(kOwnerIdentity, {0, 0, 0}), 33, unknown, 0, &consumed);
    EXPECT_EQ(consumed, 4u) << "type 33 reads entries in version 1 only";
}

TEST_F(Pendulums, atRestUnderGravityTheLengthAndPlaceHold) {
    OBJ_tdst_GameObject *post = Make(kOwnerIdentity, {0, 0, 5});
    OBJ_tdst_GameObject *lamp = Make(kHanging, {0, 0, 3}, post);
    MDF_tdst_Modifier *m = Load(lamp, 22, Payload(PendulumSettings{}));
    // The hang axis and the length are worked out here from where the two objects stand now, so
    // both must be in place before this call. From z = 5 to z = 3 the length is 2.
    MDF_ReinitAll(lamp);
    EXPECT_EQ(Data(m)->ul_Flags & MDF_C_PendulumAxisBits, 8u) << "the third axis points at the post";
    EXPECT_FLOAT_EQ(Data(m)->f_Length, 2.0f);
    // Five seconds of simulation. Gravity pulls straight along the pendulum, so the length
    // correction has to cancel it each frame without letting any drift build up.
    for (int frame = 0; frame < 300; ++frame) m->pst_Type->pfn_Apply(m, nullptr);
    ExpectNear(lamp->pst_Matrices->T, {0, 0, 3}, 1e-4f);
    EXPECT_NEAR(Distance(lamp, post), 2.0f, 1e-5f);
}

TEST_F(Pendulums, aSwingKeepsItsLengthAndTurnsTheHangAxisToTheAnchor) {
    OBJ_tdst_GameObject *post = Make(kOwnerIdentity, {0, 0, 5});
    // One unit to the side and one below the post: the length is the square root of 2 and the
    // swing starts 45 degrees out.
    OBJ_tdst_GameObject *lamp = Make(kHanging, {1, 0, 4}, post);
    MDF_tdst_Modifier *m = Load(lamp, 22, Payload(PendulumSettings{}));
    MDF_ReinitAll(lamp);
    float lowest = 10;
    for (int frame = 0; frame < 40; ++frame) {
        m->pst_Type->pfn_Apply(m, nullptr);
        EXPECT_NEAR(Distance(lamp, post), std::sqrt(2.0f), 1e-4f) << frame;
        lowest = std::min(lowest, lamp->pst_Matrices->T.z);
    }
    // The lowest point it can reach is 5 - 1.414 = 3.586, so passing below 3.7 means it came close
    // to the bottom.
    EXPECT_LT(lowest, 3.7f) << "it swings down";
    MATH_tdst_Vector up;
    Vec3_Sub(&up, &post->pst_Matrices->T, &lamp->pst_Matrices->T);
    Vec3_Normalize(&up, &up);
    // The third row is the hang axis found at the start. It must point from the lamp to the post
    // wherever the swing has got to.
    ExpectNear(Matrix_GetRow(lamp->pst_Matrices, 2), up, 1e-3f);
    // The post is the father and is not turned, so the local translation has the same length as
    // the distance in world space. It would keep its old value if Apply wrote the world matrix
    // alone.
    MATH_tdst_Vector local = OBJ_pst_GetHierarchy(lamp)->st_LocalMatrix.T;
    EXPECT_NEAR(Vec3_Length(&local), std::sqrt(2.0f), 1e-4f) << "the local matrix follows";

    // A still frame counts as a sixtieth: no division by zero.
    TIM_gf_FrameDelta = 0.0f;
    m->pst_Type->pfn_Apply(m, nullptr);
    EXPECT_TRUE(std::isfinite(lamp->pst_Matrices->T.x) && std::isfinite(Data(m)->st_Velocity.x));
}

// The velocity a wedge leaves, read after a step so short that the length
// correction only takes away the radial part (the direction from the anchor
// is -z, so the expected z is 0).
TEST_F(Pendulums, eachWedgeCaseClipsTheVelocity) {
    const MATH_tdst_Vector x{1, 0, 0}, y{0, 1, 0}, down{0, 0, -1};
    // Unit normals leaning 0.6 towards an axis. The pendulum hangs along (0, 0, -1), so its
    // product with them is -0.8 and it lies behind them, while with the normal "down" it is 1 and
    // in front.
    const MATH_tdst_Vector tiltX{0.6f, 0, 0.8f}, tiltY{0, 0.6f, 0.8f};
    // Behind N0 the part of the velocity against the normal is removed: (-1, 0, 0) has a product
    // of -0.6, which leaves (-0.64, 0, 0.48), and the radial z goes. Behind both, the order
    // matters: N1 gives (-0.64, -1, 0.48), then N0 has a product of -0.216 and brings y to
    // -0.8704. The other order would swap x and y. In the N2 and N3 cases 4/3 is 0.8 / 0.6.
    const struct {
        const char *name;
        MDF_tdst_PendulumWedge wedge;
        MATH_tdst_Vector velocity, want;
    } cases[] = {
        {"1: behind N0", {tiltX, down, down, down}, {-1, 0, 0}, {-0.64f, 0, 0}},
        {"2: behind N1", {down, tiltX, down, down}, {-1, 0, 0}, {-0.64f, 0, 0}},
        {"5: behind both", {tiltY, tiltX, down, down}, {-1, -1, 0}, {-0.64f, -0.8704f, 0}},
        {"4: behind N2", {y, x, tiltX, down}, {-1, 0, 0}, {-4.0f / 3.0f, 0, 0}},
        {"3: behind N3", {y, x, down, tiltY}, {0, -1, 0}, {0, -4.0f / 3.0f, 0}},
        {"none", {down, down, down, down}, {-1, 0, 0}, {-1, 0, 0}},
        {"moving out of the wedge", {tiltX, down, down, down}, {1, 0, 0}, {1, 0, 0}},
    };
    // One step must stay so small that what gravity and the swing itself add is below the
    // tolerance of 2e-3.
    TIM_gf_FrameDelta = 1e-4f;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The step takes its wedges through a pointer that is not const, so each case works on its
        // own copy. That copy and the pendulum are on the stack and are never handed to a modifier
        // that would free them.
        MDF_tdst_PendulumWedge wedge = c.wedge;
        MDF_tdst_PendulumData p{};
        p.ul_Flags = 8;
        p.f_Length = 1;
        p.f_StepFactor = 1;
        p.st_Offset = down;
        p.st_Velocity = c.velocity;
        p.ul_WedgeCount = 1;
        p.dst_Wedges = &wedge;
        MATH_tdst_Matrix world = MATH_IdentityMatrix, anchor = MATH_IdentityMatrix;
        // The pendulum starts one unit below the anchor at the origin, in line with its length of
        // 1 and its offset, so the step has no starting error to correct.
        world.T = down;
        MDF_Pendulum_Step(&p, &world, &MATH_IdentityMatrix, &anchor, nullptr, nullptr, 1);
        ExpectNear(p.st_Velocity, c.want, 2e-3f);
    }
}

TEST_F(Pendulums, missingAnchorsOrAttachmentsLeaveTheOwnerAlone) {
    OBJ_tdst_GameObject *loose = Make(kHanging, {1, 2, 3});
    // Without a father there is nothing to hang from. The restart then sets the disabled flag
    // instead of working out a length.
    OBJ_pst_GetHierarchy(loose)->pst_InitialFather = nullptr;
    MDF_tdst_Modifier *m = Load(loose, 22, Payload(PendulumSettings{}));
    MDF_ReinitAll(loose);
    EXPECT_TRUE(m->ul_Flags & MDF_C_Flag_Disabled);

    datakit::BonePendulum bone;
    bone.rest = MATH_IdentityMatrix;
    bone.rest.T = {0, 0, -1};
    // This object has no additional matrices, so the bone pendulum has no attachment to move.
    // Restart and draw must both cope with that and leave the owner where it is, while the loaded
    // entry is kept.
    OBJ_tdst_GameObject *bare = Make(kOwnerIdentity, {4, 5, 6});
    MDF_tdst_Modifier *b = Load(bare, 33, datakit::BonePendulumsPayload({bone}));
    MDF_ReinitAll(bare);
    b->pst_Type->pfn_Apply(b, nullptr);
    ExpectNear(bare->pst_Matrices->T, {4, 5, 6});
    EXPECT_EQ(static_cast<MDF_tdst_BonePendulumsData *>(b->p_Data)->ul_Count, 1u);
}

TEST_F(Pendulums, bonePendulumsSwingTheirAttachmentsAndCopiesOwnTheirArrays) {
    datakit::BonePendulum bone;
    bone.attachment = 1;
    bone.rest = MATH_IdentityMatrix;
    bone.rest.T = {1, 0, -1};
    // A wedge whose normals all point down never clips this pendulum. It is there to give the copy
    // a nested array to duplicate.
    bone.pendulum.wedges.push_back({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
    OBJ_tdst_GameObject *owner = Make(kOwnerIdentity | OBJ_C_IdentityFlag_AdditionalMatrix, {0, 0, 5});
    // Attachment 1 needs at least two matrices, and they must exist before the restart, which
    // writes the rest pose into them.
    OBJ_SetAddMatrixCount(owner, 2, 0);
    MDF_tdst_Modifier *m = Load(owner, 33, datakit::BonePendulumsPayload({bone}));
    MDF_ReinitAll(owner);
    auto *attachments = static_cast<MATH_tdst_Matrix *>(owner->pst_Base->pst_AddMatrices->p_Entries);
    // Attachments are relative to their owner: the owner is at z = 5, yet the rest pose shows as
    // (1, 0, -1).
    ExpectNear(attachments[1].T, {1, 0, -1});
    for (int frame = 0; frame < 20; ++frame) m->pst_Type->pfn_Apply(m, nullptr);
    // The length is that of the rest translation, the square root of 2, measured from the owner's
    // origin.
    EXPECT_NEAR(Vec3_Length(&attachments[1].T), std::sqrt(2.0f), 1e-4f);
    EXPECT_LT(attachments[1].T.x, 1.0f) << "swung towards the bottom";

    OBJ_tdst_GameObject *copy = Make(kOwnerIdentity | OBJ_C_IdentityFlag_AdditionalMatrix, {0, 0, 5});
    MDF_DuplicateChain(copy, owner);
    auto *mine = static_cast<MDF_tdst_BonePendulumsData *>(m->p_Data);
    auto *theirs = static_cast<MDF_tdst_BonePendulumsData *>(MDF_GetChain(copy)->p_Data);
    ASSERT_EQ(theirs->ul_Count, 1u);
    // Both levels have to be separate, the entries and the wedges inside each entry. Comparing the
    // entries alone would miss a wedge array owned by two modifiers.
    EXPECT_NE(theirs->dst_Entries, mine->dst_Entries);
    EXPECT_NE(theirs->dst_Entries[0].st_Pendulum.dst_Wedges, mine->dst_Entries[0].st_Pendulum.dst_Wedges);
    EXPECT_EQ(theirs->dst_Entries[0].st_Pendulum.ul_WedgeCount, 1u);
}

TEST_F(Pendulums, aLanternSwingsInAWindZoneAndKeepsItsHookDistance) {
    // The list of wind zones is created before the zone is loaded and freed after the last chain
    // is gone.
    MDF_Type27List_Create();
    float now = 0.0f;
    // The game's clock is pointed at a local variable, which the loop moves on by hand. The
    // pointer is cleared below, before that variable goes out of scope.
    ENG_gst_AppLinks.pf_GameTime = &now;
    OBJ_tdst_GameObject *fan = Make(kOwnerIdentity, {0, 0, 0});
    MDF_tdst_Modifier *zone = Load(fan, 27, datakit::WindZoneDefaultsPayload());
    MDF_ReinitAll(fan);
    OBJ_tdst_GameObject *post = Make(kOwnerIdentity, {0, 4, 5});
    OBJ_tdst_GameObject *lamp = Make(kHanging, {0, 4, 3}, post);
    lamp->pst_Extended->pst_PositionSource = OBJ_PositionSource_CreateTwoShapes();
    MDF_tdst_Modifier *m = Load(lamp, 22, Payload(PendulumSettings{}));
    MDF_ReinitAll(lamp);
    float farthest = 0;
    for (int frame = 0; frame < 120; ++frame) {
        now += 1.0f / 60.0f;
        // The zone is applied before the pendulum, so the pendulum is pushed by the wind of the
        // same frame.
        zone->pst_Type->pfn_Apply(zone, nullptr);
        m->pst_Type->pfn_Apply(m, nullptr);
        // The tolerance is wider than in the calm tests, since the wind pushes the lamp off its
        // circle and the length is restored from there.
        EXPECT_NEAR(Distance(lamp, post), 2.0f, 0.01f) << frame;
        // The post is at y = 4, so this is how far the lamp has been blown out from under it.
        farthest = std::max(farthest, lamp->pst_Matrices->T.y - 4.0f);
    }
    EXPECT_GT(farthest, 0.1f) << "blown along the fan's Y axis";
    ENG_gst_AppLinks.pf_GameTime = nullptr;
    // The chains are destroyed here, not left to the fixture, because the zone list and the lamp's
    // position source are both released right after.
    for (OBJ_tdst_GameObject *o : made) MDF_DestroyChain(o);
    // The test created the position source itself. The pointer is cleared after the release so
    // that the object's own clean-up does not find it again.
    OBJ_PositionSource_Destroy(lamp->pst_Extended->pst_PositionSource);
    lamp->pst_Extended->pst_PositionSource = nullptr;
    MDF_Type27List_Free();
}

} // namespace

namespace {

// A field entry whose pendulum rests two units straight below its hook, with the hook at the given
// place. Neither matrix is turned.
datakit::PendulumHook HookAt(MATH_tdst_Vector at) {
    datakit::PendulumHook h;
    h.rest = MATH_IdentityMatrix;
    h.rest.T = {0, 0, -2};
    h.hook = MATH_IdentityMatrix;
    h.hook.T = at;
    return h;
}

TEST_F(Pendulums, fieldPayloadsByVersion) {
    datakit::PendulumFieldSettings s;
    s.hooks = {HookAt({0, 0, 0})};
    uint32_t consumed = 0;
    auto *d = static_cast<MDF_tdst_PendulumFieldData *>(
        Load(Make(kOwnerIdentity, {0, 0, 0}), 34, datakit::PendulumFieldPayload(s), 0, &consumed)->p_Data);
    // A header of 20 bytes, then two matrices of 68 and a pendulum part of 36 for each hook.
    // Version 2 makes the header 8 bytes longer.
    EXPECT_EQ(consumed, 20u + 68u + 68u + 36u);
    // Version 1 stores no sound, so the number is all ones.
    EXPECT_EQ(d->ul_SoundId, 0xFFFFFFFFu);
    s.version = 2;
    s.soundId = 77;
    d = static_cast<MDF_tdst_PendulumFieldData *>(
        Load(Make(kOwnerIdentity, {0, 0, 0}), 34, datakit::PendulumFieldPayload(s), 0, &consumed)->p_Data);
    EXPECT_EQ(consumed, 28u + 68u + 68u + 36u);
    EXPECT_EQ(d->ul_SoundId, 77u);
    ASSERT_EQ(d->ul_Count, 1u);
    ExpectNear(d->dst_Entries[0].st_Hook.T, {0, 0, 0});
    PayloadWriter later;
    later.Word(3);
    Load(Make(kOwnerIdentity, {0, 0, 0}), 34, later, 0, &consumed);
    EXPECT_EQ(consumed, 4u) << "a later version is its word alone";
    PayloadWriter lying;
    // The header is complete at 20 bytes but announces 16,777,216 hooks with nothing behind it.
    lying.Word(1).Float(1).Float(2).Float(-8).Word(0x01000000);
    EXPECT_TRUE(Refused(34, lying));
}

TEST_F(Pendulums, aFarFieldHookStopsWithinTheSettledCosineAndTheOwnerIsPutBack) {
    datakit::PendulumFieldSettings s;
    s.hooks = {HookAt({40, 0, 10})};
    OBJ_tdst_GameObject *owner = Make(kOwnerIdentity, {1, 2, 3});
    MDF_tdst_Modifier *m = Load(owner, 34, datakit::PendulumFieldPayload(s));
    MDF_ReinitAll(owner);
    auto *d = static_cast<MDF_tdst_PendulumFieldData *>(m->p_Data);
    MDF_tdst_PendulumHook &e = d->dst_Entries[0];
    EXPECT_EQ(e.st_Pendulum.ul_Flags & MDF_C_PendulumAxisBits, 8u);
    // Swung out by 30 degrees about Y.
    const float c = std::cos(0.5235988f), sn = std::sin(0.5235988f);
    // The offset, the matrix's rotation and its translation all describe the same swing: (1, 0,
    // -1.732), still of length 2. If they disagreed, the first step would start from a pose the
    // pendulum cannot have.
    e.st_Pendulum.st_Offset = {2 * sn, 0, -2 * c};
    Matrix_SetRotationY(&e.st_Current, 0.5235988f, true);
    e.st_Current.T = e.st_Pendulum.st_Offset;
    MATH_tdst_Matrix before{};
    int still = 0;
    for (int frame = 0; frame < 3000 && still < 5; ++frame) {
        before = e.st_Current;
        m->pst_Type->pfn_Apply(m, nullptr);
        // Counts the frames in a row in which not a single byte of the matrix changed; one change
        // starts the count again. A very slow swing would still alter some bits, so five equal
        // frames mean the simulation has stopped. The limit of 3000 frames is 50 seconds.
        still = std::memcmp(&before, &e.st_Current, sizeof before) == 0 ? still + 1 : 0;
        // Checked on each frame, since the draw must leave the owner's own matrix as it found it.
        ExpectNear(owner->pst_Matrices->T, {1, 2, 3});
    }
    EXPECT_EQ(still, 5) << "settled and no longer simulated";
    const MATH_tdst_Vector restAxis = Matrix_GetRow(&e.st_Rest, 2), axis = Matrix_GetRow(&e.st_Current, 2);
    // 0.99 is the cosine of about 8 degrees. The hook may come to a stop anywhere within that
    // angle of its rest pose, so the test does not ask for the exact pose.
    EXPECT_GE(Vec3_Dot(&restAxis, &axis), 0.99f);
    EXPECT_EQ(e.st_Pendulum.st_Velocity.x, 0.0f);

    OBJ_tdst_GameObject *copy = Make(kOwnerIdentity, {0, 0, 0});
    MDF_DuplicateChain(copy, owner);
    auto *theirs = static_cast<MDF_tdst_PendulumFieldData *>(MDF_GetChain(copy)->p_Data);
    EXPECT_NE(theirs->dst_Entries, d->dst_Entries);
    EXPECT_EQ(theirs->ul_Count, 1u);
}

// Objects push a field's hook hard enough for its sound, frame after frame,
// over the sound library: one alone sounds once, five sound three at once and
// none twice, and a slot whose sound ended goes to a pusher that has none.
TEST_F(Pendulums, aFieldSoundsAtMostThreePushersAndNoneTwice) {
    constexpr uint32_t kSound = 77;
    datakit::PendulumFieldSettings s;
    s.version = 2;
    s.soundId = kSound;
    s.pushRadius2 = 100.0f;
    s.hooks = {HookAt({0, 0, 0})};
    // The AI flag gives the owner the detection list in which the field looks for its pushers. The
    // list is filled by hand here in place of a collision pass.
    OBJ_tdst_GameObject *owner = Make(kOwnerIdentity | OBJ_C_IdentityFlag_AI, {0, 0, 0});
    OBJ_tdst_DetectionList *list = owner->pst_Extended->pst_Collision->pst_Detection;
    ASSERT_NE(list, nullptr);
    std::vector<OBJ_tdst_GameObject *> pushers;
    for (int i = 0; i < 5; ++i) {
        // The pushers stand at the lower end of the resting pendulum, two units below the hook,
        // where they touch it from the first frame.
        OBJ_tdst_GameObject *o = Make(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Dyna, {0, 0, -2});
        o->pst_Base->pst_Dynamics->st_Momentum = {10, 0, 0}; // a push of (20, 0, -8): above the threshold
        o->pst_Base->pst_Dynamics->f_InvMass = 1.0f;
        // The list holds 32-bit words and not pointers, so each object is converted.
        list->pul_Entries[list->ul_Count++] = Mem_PtrToWord(o);
        pushers.push_back(o);
    }
    MDF_tdst_Modifier *m = Load(owner, 34, datakit::PendulumFieldPayload(s));
    MDF_ReinitAll(owner);
    display->st_Camera.st_Matrix.T = {0, 0, 0}; // a viewer near the hook: the pushers count
    SoundBankRig sound;
    sound.Start({kSound});
    // Sounds playing on each pusher, from the library's instances.
    auto sounding = [&] {
        // Walks all the library's instances and counts those whose key belongs to a pusher. A
        // pusher without a sound gets no entry, so the size of the map is the number of pushers
        // that sound.
        std::map<OBJ_tdst_GameObject *, int> count;
        for (SoundInstance *i = SND_fn_pstFirstInstanceSnd(); i; i = i->p_Next)
            for (OBJ_tdst_GameObject *o : pushers)
                if (i->l_Object == SNDITF_ObjectKey(o)) ++count[o];
        return count;
    };
    auto frames = [&](int n) {
        for (int frame = 0; frame < n; ++frame) {
            // The field is applied first and the library updated after it, so the counts below
            // include what this frame started. The limits are checked on every frame, not just at
            // the end.
            m->pst_Type->pfn_Apply(m, nullptr);
            SND_fn_vSynchroSound();
            int total = 0;
            for (const auto &[pusher, n] : sounding()) {
                EXPECT_EQ(n, 1) << "never two for one pusher";
                total += n;
            }
            EXPECT_LE(total, 3);
        }
    };
    list->ul_Count = 1; // one pusher alone, with slots to spare
    frames(5);
    EXPECT_EQ(sound.Played(kSound), 1) << "one sound however long it pushes";
    // The first pusher keeps its sound and two of the new ones fill the free slots. The number of
    // plays therefore rises from 1 to 3, although five objects push.
    list->ul_Count = 5;
    frames(10);
    EXPECT_EQ(sound.Played(kSound), 3) << "three at once, each played once";
    EXPECT_EQ(sounding().size(), 3u);
    sound.m_Tool.m_Voices[0].b_Alive = false; // the first sound ends
    // The freed slot is filled once, which brings the plays to 4, and the other two sounds go on
    // without being started again.
    frames(10);
    EXPECT_EQ(sound.Played(kSound), 4) << "its slot goes to another pusher";
    EXPECT_EQ(sounding().size(), 3u);
    sound.Stop();
}

} // namespace
