// Ropes: payloads, the integration step, the length passes, resets, the
// owner's motion, a dropped rope settling, missing bones, the oscillator,
// the quarter turn, grabs and the rope queries.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/OBJects/OBJstruct.h"
#include "engine/animation/GRPgroup.h"
#include "engine/collision/COLstruct.h"
#include "engine/frame_time.h"
#include "engine/modifiers/MDFobject.h"
#include "engine/modifiers/MDFrecorder.h"
#include "engine/modifiers/MDFrope.h"
#include "engine/time_recorder.h"
#include "sdk/BIGfiles/BIGio.h"
#include "sound/library/SNDplatform.h"
#include "sound/sound_interface.h"
#include "support/sound_bank_rig.h"
#include "tests/engine/modifiers/mdf_fixture.h"
#include "tools/datakit/rope_writer.h"

namespace {

using namespace mdftest;
using datakit::ByteOrder;
using datakit::RopePointEntry;
using datakit::RopeSettings;

constexpr float kPi = 3.1415927f;

// Sets up an owner at height 10 with a group that the rope's points look their bones up in by
// index. The rope pointer refers to data the loaded modifier holds, so it is good for as long as
// that modifier is.
struct Ropes : ModifierTest {
    OBJ_tdst_GameObject *owner = Make(kOwnerIdentity, {0, 0, 10});
    GRP_tdst_Group *group = GRP_Create();
    std::vector<OBJ_tdst_GameObject *> bones;
    MDF_tdst_RopeData *rope = nullptr;

    Ropes() {
        owner->pst_Extended->pst_Group = group;
        // Step() hands no time to the type, so the frame length comes from this global.
        TIM_gf_FrameDelta = 1.0f / 60.0f;
    }
    ~Ropes() override {
        TIM_gf_FrameDelta = 0.0f;
        // The owner is detached before the group is freed, so nothing done with the owner later
        // can follow a pointer to a freed group.
        owner->pst_Extended->pst_Group = nullptr;
        GRP_Free(group);
    }
    // n bones hanging straight down from the owner, segment apart, with the given
    // kinds (free by default); loaded and reset.
    MDF_tdst_Modifier *Hang(uint32_t n, float segment = 1.0f, std::vector<uint32_t> kinds = {},
                            MATH_tdst_Vector gravity = {0, 0, -10}) {
        RopeSettings s;
        s.segmentLength = segment;
        s.gravity = gravity;
        for (uint32_t i = 0; i < n; ++i) {
            // With the owner at 10 and a segment of 1 the bones lie at 9, 8, 7 and so on, so the
            // rope starts at its proper length.
            bones.push_back(Make(OBJ_C_IdentityFlag_BaseObject, {0, 0, 10 - segment * float(i + 1)}));
            GRP_AddObject(group, bones.back());
            s.points.push_back({i < kinds.size() ? kinds[i] : 0u, i, 0.0f});
        }
        MDF_tdst_Modifier *m = Load(owner, 20, datakit::RopePayload(s));
        rope = static_cast<MDF_tdst_RopeData *>(m->p_Data);
        // Loading stores just indices; the reset finds the bones and pivots. It also frees held
        // and follower points, so asking for kinds 2 or 18 here gives free points.
        MDF_ReinitAll(owner);
        return m;
    }
    // Refers to the bone's live matrix. Copy the value when it has to be compared after a step.
    const MATH_tdst_Vector &At(uint32_t i) const { return bones[i]->pst_Matrices->T; }
    float FromOwner(uint32_t i) const {
        MATH_tdst_Vector d;
        Vec3_Sub(&d, &At(i), &owner->pst_Matrices->T);
        return Vec3_Length(&d);
    }
    void Step(MDF_tdst_Modifier *m, int frames = 1) {
        // Calls the type's own entry directly, once a frame, without going through the owner's
        // chain.
        for (int i = 0; i < frames; ++i) m->pst_Type->pfn_Apply(m, nullptr);
    }
};

TEST_F(Ropes, payloadsByVersionKeepDefaultsAndReadPointsInBothByteOrders) {
    for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        SCOPED_TRACE(order == ByteOrder::Big ? "big" : "little");
        BIG_gb_SwapBytes = order == ByteOrder::Big;
        struct Case {
            uint32_t version, bytes;
            // The time scale and damping are set for every version, so a default in the result
            // means the version does not store or use them. Damping is taken from version 3 on,
            // and the time scale from version 5.
            float timeScale, damping, segment;
        } cases[] = {{0, 4, 0.75f, 0.05f, 0.0f}, {1, 36, 0.75f, 0.05f, 0.5f}, {3, 52, 0.75f, 0.3f, 0.5f},
                     {4, 60, 0.75f, 0.3f, 0.5f}, {5, 60, 2.0f, 0.3f, 0.5f}};
        for (const Case &c : cases) {
            SCOPED_TRACE(c.version);
            RopeSettings s;
            s.version = c.version;
            s.timeScale = 2.0f;
            s.damping = 0.3f;
            uint32_t consumed = 0;
            OBJ_tdst_GameObject *o = Make(kOwnerIdentity, {0, 0, 0});
            auto *r = static_cast<MDF_tdst_RopeData *>(Load(o, 20, datakit::RopePayload(s, order), 0, &consumed)->p_Data);
            EXPECT_EQ(consumed, c.bytes);
            EXPECT_EQ(r->st_Swing.m_fTimeScale, c.timeScale) << "version 4 always takes 0.75";
            EXPECT_EQ(r->f_Damping, c.damping);
            EXPECT_EQ(r->f_SegmentLength, c.segment);
            EXPECT_FLOAT_EQ(r->st_Swing.m_fAmplitude, 0.7853982f);
            EXPECT_EQ(r->l_SoundHandle, -1);
            EXPECT_EQ(r->pst_Owner, o);
        }
        RopeSettings points;
        points.version = 1;
        // One point of the stored kind, one of the older stored kind with a distance of 2.5, and a
        // free one naming bone 3: 36 + 4 + 8 + 8 = 56 bytes.
        points.points = {{8, 0, 0}, {4, 0, 2.5f}, {0, 3, 0}};
        uint32_t consumed = 0;
        OBJ_tdst_GameObject *o = Make(kOwnerIdentity, {0, 0, 0});
        MDF_tdst_Modifier *m = Load(o, 20, datakit::RopePayload(points, order), 0, &consumed);
        EXPECT_EQ(consumed, 36u + 4u + 8u + 8u) << "a stored point takes 4 bytes, the others 8";
        auto *r = static_cast<MDF_tdst_RopeData *>(m->p_Data);
        ASSERT_EQ(r->ul_NbPoints, 3u);
        EXPECT_EQ(r->dst_Points[2].ul_GroupIndex, 3u);
        // The group is left empty, so no index can be found in it. The stored points do not need a
        // bone.
        GRP_tdst_Group *g = GRP_Create();
        o->pst_Extended->pst_Group = g;
        MDF_ReinitAll(o);
        EXPECT_EQ(r->dst_Points[1].ul_Kind, 8u) << "the old stored kind is converted";
        ExpectNear(r->dst_Points[1].st_Stored, {2.5f, 0, 0}, 0.0f);
        EXPECT_EQ(r->dst_Points[2].pst_Object, nullptr) << "no bone at index 3";
        o->pst_Extended->pst_Group = nullptr;
        GRP_Free(g);
    }
    BIG_gb_SwapBytes = false;
    datakit::PayloadWriter lying;
    // The count is 2^30 and no points follow. At four bytes a point the size would be 2^32, which
    // wraps to 0 in 32 bits, so a check on the product alone could miss it.
    lying.Word(1).Float(1).Vector({0, 0, -1}).Float(0).Float(0).Word(0).Word(0x40000000);
    EXPECT_TRUE(Refused(20, lying)) << "a point count past the data";
}

TEST_F(Ropes, theIntegrationStepIsCappedAtAThirtiethAndStartsFromRestAfterAReset) {
    // A point of the stored kind keeps its position in the rope's data, which lets the loop set it
    // without touching a bone.
    Hang(1, 1.0f, {8});
    const struct {
        float dt, h;
    } cases[] = {{0.05f, 1.0f / 30.0f}, {0.02f, 0.02f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dt);
        MDF_tdst_RopePoint &p = rope->dst_Points[0];
        p.st_Stored = {0, 0, 0};
        p.st_PrevPos = {0, 0, 5}; // a velocity the reset flag cancels
        p.st_Force = {0, 0, -1};
        rope->ul_Flags |= MDF_C_Rope_ResetVelocities;
        MDF_Rope_Integrate(rope, c.dt);
        // A unit force from rest moves the point by h squared: 0.0004 for 0.02, and 1/900 for 0.05
        // because of the cap. A velocity left from the planted previous position would swamp
        // either.
        EXPECT_NEAR(p.st_Stored.z, -c.h * c.h, 1e-7f);
        // The force is spent by the step, so a caller has to add it again for the next one.
        ExpectNear(p.st_Force, {0, 0, 0}, 0.0f);
        EXPECT_FALSE(rope->ul_Flags & MDF_C_Rope_ResetVelocities);
    }
}

TEST_F(Ropes, lengthPassesLeaveFixedSegmentsSplitFreeOnesAndNeverMoveTheOwner) {
    const struct {
        const char *what;
        uint32_t kind0, kind1;
        // Kind 1 is fixed, 2 held, 0 free and 8 stored. The pass works downwards from the owner at
        // 10. In the fourth case the free point is first pulled to 9, then the fixed one at 6
        // draws it back to 7. In the last, 9 and 6 are 3 apart, so each gives half the error of 2
        // and they end at 8 and 7.
        float z0, z1, want0, want1;
    } cases[] = {
        {"owner and a fixed point", 1, 1, 7, 6, 7, 6},
        {"owner and a held point, then a fixed one", 2, 1, 7.5f, 6, 7.5f, 6},
        {"a free point pulled to the owner", 0, 1, 7, 8, 9, 8},
        {"a fixed point below pulls the free one back", 0, 1, 7, 6, 7, 6},
        {"a fixed point pulls a free one", 1, 0, 7, 4, 7, 6},
        {"two free points split the error", 8, 8, 9, 6, 8, 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        MDF_tdst_RopeData r{};
        r.pst_Owner = owner;
        r.f_SegmentLength = 1.0f;
        MDF_tdst_RopePoint points[2]{};
        OBJ_tdst_GameObject *a = Make(OBJ_C_IdentityFlag_BaseObject, {0, 0, c.z0});
        OBJ_tdst_GameObject *b = Make(OBJ_C_IdentityFlag_BaseObject, {0, 0, c.z1});
        // Both the bone and the stored position get the starting height, so the same setup serves
        // the kinds that read one or the other.
        points[0] = {c.kind0, 0, a, {0, 0, c.z0}, {}, {}, {}, owner};
        points[1] = {c.kind1, 1, b, {0, 0, c.z1}, {}, {}, {}, owner};
        // The points live on the stack, so this rope is used for the pass alone and never handed
        // to code that would free them.
        r.dst_Points = points;
        r.ul_NbPoints = 2;
        if (c.kind0 == 8) {
            // Two free points below a free first: the owner's segment holds first.
            points[0].st_Stored = {0, 0, 9};
            points[1].st_Stored = {0, 0, 6};
        }
        MDF_Rope_SolveLengths(&r);
        // Asks for the position through the rope's own accessor, because it lies in the bone or in
        // the point according to the kind.
        EXPECT_NEAR(MDF_Rope_PointPosition(&points[0])->z, c.want0, 1e-5f);
        EXPECT_NEAR(MDF_Rope_PointPosition(&points[1])->z, c.want1, 1e-5f);
        ExpectNear(owner->pst_Matrices->T, {0, 0, 10}, 0.0f);
    }
}

TEST_F(Ropes, aResetFreesHeldAndFollowerPointsAndStartsAtRest) {
    // A follower, a held point, a fixed one and a free one. The reset frees the first two and
    // leaves the fixed one fixed, without a pivot.
    MDF_tdst_Modifier *m = Hang(4, 1.0f, {18, 2, 1, 0});
    EXPECT_EQ(rope->dst_Points[0].ul_Kind, 0u);
    EXPECT_EQ(rope->dst_Points[1].ul_Kind, 0u);
    EXPECT_EQ(rope->dst_Points[2].ul_Kind, 1u);
    EXPECT_EQ(rope->dst_Points[2].pst_Pivot, nullptr);
    EXPECT_EQ(rope->dst_Points[3].pst_Pivot, owner);
    EXPECT_TRUE(rope->ul_Flags & MDF_C_Rope_ResetVelocities);
    EXPECT_TRUE(rope->ul_Flags & MDF_C_Rope_FirstStep);
    // Velocity is the distance from the previous position, so equal positions mean rest.
    for (uint32_t i = 0; i < 4; ++i) ExpectNear(rope->dst_Points[i].st_PrevPos, At(i), 0.0f);
    // Values a reset must overwrite: the ramp goes back to full and the phase to the start.
    rope->st_Swing.m_fRamp = 0.5f;
    rope->st_Swing.m_fPhase = 3.0f;
    MDF_ReinitAll(owner);
    EXPECT_EQ(rope->st_Swing.m_fRamp, 1.0f);
    EXPECT_EQ(rope->st_Swing.m_fPhase, 0.0f);
    // Two seconds at 60 frames a second.
    Step(m, 120);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_NEAR(At(i).z, 9.0f - float(i), 1e-3f) << "at rest it hangs still";
    EXPECT_FALSE(rope->ul_Flags & MDF_C_Rope_FirstStep);
}

TEST_F(Ropes, anOwnerMovedByDMovesThePointsByMinusD) {
    Hang(2);
    // Copies, not references: the call below changes the matrices these are read from.
    const MATH_tdst_Vector before0 = At(0), before1 = At(1);
    owner->pst_Matrices->T = {1, 2, 10};
    MDF_Rope_CancelOwnerMotion(rope);
    ExpectNear(At(0), {before0.x - 1, before0.y - 2, before0.z}, 1e-6f);
    ExpectNear(At(1), {before1.x - 1, before1.y - 2, before1.z}, 1e-6f);
}

TEST_F(Ropes, aDroppedHeldPointFallsToHangBelowItsPivotAndItsSoundPlaysOnAtATenth) {
    MDF_tdst_Modifier *m = Hang(3);
    const MATH_tdst_Vector side{1, 0, 0};
    MDF_Rope_Grab(rope, bones[2], &side);
    ASSERT_EQ(rope->dst_Points[2].ul_Kind, 2u);
    // Off to the side at sqrt(2.5^2 + 1.5^2), about 2.92 from the owner, so inside the rope's
    // length of 3 and free to fall.
    bones[2]->pst_Matrices->T = {2.5f, 0, 8.5f};
    const MATH_tdst_Vector previous = rope->dst_Points[2].st_PrevPos;
    MDF_Rope_Drop(rope);
    EXPECT_TRUE(rope->ul_Flags & MDF_C_Rope_Released);
    // The drop only stops the swing: the point is neither put back nor stilled.
    EXPECT_EQ(rope->dst_Points[2].ul_Kind, 2u);
    ExpectNear(At(2), {2.5f, 0, 8.5f}, 0.0f);
    ExpectNear(rope->dst_Points[2].st_PrevPos, previous, 0.0f);
    SoundBankRig sound;
    sound.Start({MDF_C_RopeSound_Swing});
    const int handle = SNDITF_PlayEventAt(owner, SNDITF_C_Effects, MDF_C_RopeSound_Swing, 0);
    ASSERT_GT(handle, 0);
    // The handle is put in by hand, since the rope was let go before the sound rig started.
    rope->l_SoundHandle = handle; // the swing sound playing as the point drops
    int settledAt = -1;
    for (int frame = 0; frame < 600 && settledAt < 0; ++frame) {
        Step(m);
        // Passes the volumes on to the voice, which is where the checks read them.
        SND_fn_vSynchroSound();
        if (rope->l_SoundHandle == -1) settledAt = frame;
        else EXPECT_EQ(sound.m_Tool.m_Voices[0].st_Params.r_Volume, 0) << "full level while it falls, frame " << frame;
    }
    // Settling on the very first frame would mean the falling stretch, with its full level, was
    // never checked.
    ASSERT_GE(settledAt, 1) << "the handle is dropped once the held point settles";
    EXPECT_EQ(MDF_Rope_IsHeldPointSettled(rope, 0.1f), 1);
    SND_fn_vSynchroSound();
    EXPECT_TRUE(SNDITF_IsEventPlaying(handle)) << "the sound plays on, at the settled level";
    // The voice holds decibels in fixed point: 20 x log10(0.1) = -20.
    EXPECT_NEAR(double(sound.m_Tool.m_Voices[0].st_Params.r_Volume) / SND_C_One, -20.0, 0.1) << "0.1 of its level";
    EXPECT_EQ(sound.Played(MDF_C_RopeSound_Swing), 1);
    sound.Stop();
    Step(m, 600);
    // After ten more seconds it hangs near the vertical below the owner, lower than the 8.5 it was
    // dropped from.
    EXPECT_NEAR(At(2).x, 0.0f, 0.05f);
    EXPECT_LT(At(2).z, 8.0f);
}

TEST_F(Ropes, aPointWhoseBoneIsMissingIsLeftOut) {
    RopeSettings s;
    s.segmentLength = 1.0f;
    // The middle point names bone 9 while the group has two. Hang() makes a bone for each point,
    // so this rope is put together by hand.
    s.points = {{0, 0, 0}, {0, 9, 0}, {0, 1, 0}};
    for (int i = 0; i < 2; ++i) {
        bones.push_back(Make(OBJ_C_IdentityFlag_BaseObject, {0, 0, 9.0f - float(i)}));
        GRP_AddObject(group, bones.back());
    }
    MDF_tdst_Modifier *m = Load(owner, 20, datakit::RopePayload(s));
    rope = static_cast<MDF_tdst_RopeData *>(m->p_Data);
    MDF_ReinitAll(owner);
    EXPECT_EQ(rope->dst_Points[1].pst_Object, nullptr);
    EXPECT_EQ(MDF_Rope_PointPosition(&rope->dst_Points[1]), nullptr);
    Step(m, 30);
    // The neighbours of the missing point still have to be solved: the first stays one segment
    // from the owner, and the last must not pick up a bad number.
    EXPECT_NEAR(FromOwner(0), 1.0f, 1e-3f);
    EXPECT_TRUE(std::isfinite(At(1).z));
}

TEST_F(Ropes, theOscillatorStartsInitsStepsSyncsAndMirrors) {
    Hang(2);
    MDF_Rope_StartSwing(rope, -0.5f);
    // The direction is cut to a whole number before it selects the starting side, so it takes a
    // full -1 to begin half a turn on, at pi.
    EXPECT_EQ(rope->st_Swing.m_fPhase, 0.0f) << "-0.5 truncates to 0";
    EXPECT_EQ(rope->st_Swing.m_fRamp, 0.0f);
    // A running swing ignores a new start, so it is stopped before the other side is tried.
    rope->st_Swing.Stop();
    MDF_Rope_StartSwing(rope, -1.0f);
    EXPECT_FLOAT_EQ(rope->st_Swing.m_fPhase, kPi);
    rope->st_Swing.m_fPhase = 1.0f;
    MDF_Rope_StartSwing(rope, 1.0f);
    EXPECT_EQ(rope->st_Swing.m_fPhase, 1.0f) << "a second start changes nothing";

    MDF_Rope_SetSwing(rope, 1, 0.0f, 0.3f, 0.5f);
    // With no acceleration time there is nothing to build up, and the ramp is full at once.
    EXPECT_EQ(rope->st_Swing.m_fRamp, 1.0f);
    EXPECT_EQ(rope->st_Swing.m_fAccelarationTime, 0.0f);
    EXPECT_EQ(rope->st_Swing.m_fTimeScale, 0.5f);

    Rope2D s{};
    s.Reset();
    s.m_fAmplitude = 1.0f;
    s.m_fTimeScale = 1.0f;
    // Just short of full: 0.98 + 0.05 / 1 = 1.03. That step still multiplies by 1.03, and the ramp
    // is held at 1 from the next one on.
    s.m_fRamp = 0.98f;
    s.m_fAccelarationTime = 1.0f;
    s.Step(0.05f);
    EXPECT_FLOAT_EQ(s.m_fAngle, std::sin(0.05f) * 1.03f);
    s.Step(0.05f);
    EXPECT_FLOAT_EQ(s.m_fAngle, std::sin(0.1f)) << "once at 1 the ramp no longer scales";

    // The phase is worked back from the angle over an amplitude of 1. An angle of 2 is limited to
    // 1, giving pi/2. For 0.5 the previous angle picks the solution: after 0 it is pi - 0.524 =
    // 2.618, after 1 it is 0.524. A negative result gets a full turn added.
    const struct {
        float angle, prev, phase;
    } syncs[] = {{0, 0, 0}, {2.0f, 1.0f, kPi / 2}, {0.5f, 0.0f, kPi - std::asin(0.5f)}, {0.5f, 1.0f, std::asin(0.5f)},
                 {-0.5f, 0.0f, std::asin(-0.5f) + 2 * kPi}};
    for (const auto &c : syncs) {
        s.m_fAngle = c.angle;
        s.m_fPrevAngle = c.prev;
        // Set beforehand so that the check sees it being cleared.
        s.m_bTurned = 1;
        s.SyncFromValues();
        EXPECT_NEAR(s.m_fPhase, c.phase, 1e-6f) << c.angle << " after " << c.prev;
        EXPECT_EQ(s.m_bTurned, 0);
    }
    // The angle is divided by the amplitude, so zero needs its own way through, here and in the
    // swing value below.
    s.m_fAmplitude = 0.0f;
    s.SyncFromValues();
    EXPECT_TRUE(std::isfinite(s.m_fPhase)) << "a zero amplitude";
    rope->st_Swing.m_fAngle = 0.4f;
    rope->st_Swing.m_fAmplitude = 0.0f;
    EXPECT_EQ(MDF_Rope_GetSwingValue(rope), 0.0f) << "a zero amplitude";

    // 1 goes to pi - 1 and 2 to 2 pi - 2, and the current angle becomes the previous one.
    for (auto [from, to] : {std::pair{1.0f, 2.1415927f}, std::pair{2.0f, 4.2831854f}}) {
        s.m_fPhase = from;
        s.m_fAngle = 0.3f;
        s.MirrorPhase();
        EXPECT_FLOAT_EQ(s.m_fPhase, to);
        EXPECT_EQ(s.m_fPrevAngle, 0.3f);
    }
}

TEST_F(Ropes, aStoredHeldPointSteppedBeforeAnyResetDoesNotEndTheProgram) {
    RopeSettings s;
    s.points = {{2, 0, 0}};
    OBJ_tdst_GameObject *o = Make(kOwnerIdentity, {0, 0, 0});
    // There is no reset after loading, so the held point has no bone yet. Placing it has to cope
    // with that and still advance the phase, by the time over the time scale: 0.02 / 0.75.
    auto *r = static_cast<MDF_tdst_RopeData *>(Load(o, 20, datakit::RopePayload(s))->p_Data);
    MDF_Rope_PlaceHeldPoint(r, 0.02f);
    EXPECT_NEAR(r->st_Swing.m_fPhase, 0.02f / 0.75f, 1e-6f) << "the oscillator stepped";
}

TEST_F(Ropes, aQuarterTurnRampsByItsTimesAndAGainOfZeroHoldsIt) {
    Hang(3);
    const MATH_tdst_Vector alongX{1, 0, 0}, alongY{0, 1, 0}, againstY{0, -1, 0};
    MDF_Rope_SetDirection(rope, &alongY, 2.0f, 0.4f);
    EXPECT_EQ(rope->ul_Flags & (MDF_C_Rope_AxisY | MDF_C_Rope_Turning | MDF_C_Rope_Mirrored), MDF_C_Rope_AxisY)
        << "no axis yet: one is chosen, never a turn";
    MDF_Rope_SetDirection(rope, &againstY, 2.0f, 0.4f);
    EXPECT_TRUE(rope->ul_Flags & MDF_C_Rope_Mirrored);
    EXPECT_FALSE(rope->ul_Flags & MDF_C_Rope_Turning);
    MDF_Rope_SetDirection(rope, &alongX, 2.0f, 0.4f);
    ASSERT_TRUE(rope->ul_Flags & MDF_C_Rope_Turning);
    // The turn speeds up for 0.4 s, runs evenly and slows down again, 2 s in all. Covering pi/2
    // needs (pi/2) / (0.4 x (2 - 0.4)) = 2.454, and the ramp alone covers 0.5 x 2.454 x 0.4^2 =
    // 0.196.
    EXPECT_FLOAT_EQ(std::fabs(rope->f_TurnAccel), 2.4543691f);
    EXPECT_FLOAT_EQ(rope->f_TurnRampAngle, 0.19634953f);
    MDF_Rope_SetTurnGain(rope, 0.0f);
    MDF_Rope_StepTurn(rope, 0.1f);
    EXPECT_EQ(rope->f_TurnAngle, 0.0f);
    EXPECT_TRUE(rope->ul_Flags & MDF_C_Rope_Turning);

    // A held rope turns its bones a quarter about the pivot's vertical.
    MDF_Rope_Grab(rope, bones[2], &alongY);
    // Half a unit out along X, straight up from which lies the owner's height; after a quarter
    // turn about the vertical the same distance must be found along Y.
    bones[2]->pst_Matrices->T = {0.5f, 0, 8};
    MDF_Rope_SetDirection(rope, &alongX, 2.0f, 0.4f);
    ASSERT_TRUE(rope->ul_Flags & MDF_C_Rope_Turning);
    // At 0.02 a step the bound allows 8 s for a turn of 2 s, so a turn that never ends fails the
    // next check and does not hang the test.
    for (int i = 0; i < 400 && (rope->ul_Flags & MDF_C_Rope_Turning); ++i) MDF_Rope_StepTurn(rope, 0.02f);
    EXPECT_FALSE(rope->ul_Flags & MDF_C_Rope_Turning);
    EXPECT_NEAR(std::fabs(At(2).y), 0.5f, 1e-4f);
    EXPECT_NEAR(At(2).x, 0.0f, 1e-4f);
    const MATH_tdst_Vector x = Matrix_GetRow(owner->pst_Matrices, 0);
    EXPECT_NEAR(std::fabs(x.y), 1.0f, 1e-4f) << "the owner turned a quarter";

    rope->ul_Flags &= ~MDF_C_Rope_Turning;
    // A ramp equal to the whole time makes the divisor 2 x (2 - 2) zero, so no turn is begun.
    MDF_Rope_SetDirection(rope, &alongX, 2.0f, 2.0f);
    EXPECT_FALSE(rope->ul_Flags & MDF_C_Rope_Turning) << "a ramp as long as the turn";
}

TEST_F(Ropes, grabsHoldOnePointWithFollowersAboveIt) {
    Hang(5);
    const MATH_tdst_Vector side{1, 0, 0};
    auto kinds = [&] {
        std::vector<uint32_t> k;
        for (uint32_t i = 0; i < rope->ul_NbPoints; ++i) k.push_back(rope->dst_Points[i].ul_Kind);
        return k;
    };
    MDF_Rope_Grab(rope, bones[3], &side);
    // The grabbed point is held (2), those between it and the owner follow (18), and those below
    // stay free.
    EXPECT_EQ(kinds(), (std::vector<uint32_t>{18, 18, 18, 2, 0}));
    EXPECT_TRUE(rope->ul_Flags & MDF_C_Rope_AxisX);
    const MATH_tdst_Vector back{-1, 0, 0};
    MDF_Rope_Grab(rope, bones[3], &back);
    EXPECT_EQ(kinds(), (std::vector<uint32_t>{18, 18, 18, 2, 0})) << "the held point again";
    EXPECT_TRUE(rope->ul_Flags & MDF_C_Rope_Mirrored);
    MDF_Rope_Grab(rope, bones[1], &side);
    // Grabbing higher up moves the hold: the old held point and the follower now below the new one
    // become free again.
    EXPECT_EQ(kinds(), (std::vector<uint32_t>{18, 2, 0, 0, 0}));
    MDF_Rope_Release(rope);
    EXPECT_EQ(kinds(), (std::vector<uint32_t>{0, 0, 0, 0, 0}));
    EXPECT_FALSE(rope->ul_Flags & (MDF_C_Rope_AxisX | MDF_C_Rope_Mirrored));
}

TEST_F(Ropes, aHeldRopeSwingsAtItsLengthInTheChosenPlane) {
    MDF_tdst_Modifier *m = Hang(4);
    const MATH_tdst_Vector side{1, 0, 0};
    MDF_Rope_Grab(rope, bones[3], &side);
    MDF_Rope_StartSwing(rope, 1.0f);
    float widest = 0.0f;
    // The ramp builds up over 5.5 s, then a full swing takes 2 pi x 0.75 s.
    for (int frame = 0; frame < 900; ++frame) {
        Step(m);
        // Four segments of 1 lie between the owner and the held point, and the swing has to keep
        // that distance on every frame.
        EXPECT_NEAR(FromOwner(3), 4.0f, 1e-3f) << frame;
        EXPECT_NEAR(At(3).y, 0.0f, 1e-4f) << "the plane holds the owner's X axis";
        widest = std::max(widest, std::fabs(At(3).x));
    }
    // The amplitude is pi/4, so the reach to the side is 4 x sin(pi/4), about 2.83.
    EXPECT_NEAR(widest, 4.0f * std::sin(0.7853982f), 0.05f) << "the amplitude's reach";
    EXPECT_NE(MDF_Rope_GetSwingSpeed(rope), 0.0f);
    EXPECT_LE(std::fabs(MDF_Rope_GetSwingValue(rope)), 1.0f + 1e-5f);
    MDF_Rope_SetSwingPaused(rope, 1);
    // A copy, because the steps below write to the matrix.
    const MATH_tdst_Vector held = At(3);
    Step(m, 10);
    ExpectNear(At(3), held, 1e-5f);
}

TEST_F(Ropes, pointsStopOnSpheresAndFacesTheyMoveThrough) {
    const MATH_tdst_Vector centre{0, 0, 0};
    const struct {
        // A unit sphere at the origin. From -2 to 0.5 the path meets it at -1. A point that began
        // inside is put out along the line from the centre through its previous position, so (0,
        // 0.5, 0) gives (0, 1, 0). Without movement there is no path, and the point is left even
        // though it is inside.
        const char *what;
        MATH_tdst_Vector prev, at, want;
    } spheres[] = {
        {"moving in stops on the surface", {-2, 0, 0}, {0.5f, 0, 0}, {-1, 0, 0}},
        {"starting inside goes out from the centre", {0, 0.5f, 0}, {0, 0.4f, 0}, {0, 1, 0}},
        {"passing by", {-2, 2, 0}, {2, 2, 0}, {2, 2, 0}},
        {"still", {0.5f, 0, 0}, {0.5f, 0, 0}, {0.5f, 0, 0}},
    };
    for (const auto &c : spheres) {
        SCOPED_TRACE(c.what);
        MDF_tdst_RopePoint p{};
        // The stored kind holds its own position, so no bone is needed.
        p.ul_Kind = MDF_C_RopeKind_Stored;
        p.st_Stored = c.at;
        p.st_PrevPos = c.prev;
        MDF_Rope_CollideSphere(&p, &centre, 1.0f);
        ExpectNear(p.st_Stored, c.want, 1e-5f);
    }
    const MATH_tdst_Vector vertices[] = {{-5, -5, 0}, {5, -5, 0}, {0, 5, 0}};
    const MATH_tdst_Vector normals[] = {{0, 0, 1}};
    COL_tdst_Triangle triangle{};
    // The first index is already 0 from the initialiser, which makes the triangle vertices 0, 1,
    // 2, facing up.
    triangle.auw_Index[1] = 1;
    triangle.auw_Index[2] = 2;
    const struct {
        const char *what;
        MATH_tdst_Vector prev, at;
        int stopped;
    } faces[] = {
        {"through the face", {0, 0, 0.2f}, {0, 0, -0.3f}, 1},
        {"farther behind than it moved", {0, 0, -0.5f}, {0, 0, -0.6f}, 0},
        {"hardly moving", {0, 0, -0.1f}, {0, 0, -0.10005f}, 0},
    };
    for (const auto &c : faces) {
        SCOPED_TRACE(c.what);
        MDF_tdst_RopePoint p{};
        p.ul_Kind = MDF_C_RopeKind_Stored;
        p.st_Stored = c.at;
        p.st_PrevPos = c.prev;
        EXPECT_EQ(MDF_Rope_CollideTriangles(&p, &MATH_IdentityMatrix, &triangle, nullptr, 1, vertices, normals),
                  c.stopped);
        if (c.stopped) {
            ExpectNear(p.st_Stored, {0, 0, 0}, 1e-5f);
            // The previous position is moved along with the point, so it keeps no velocity into
            // the face.
            ExpectNear(p.st_PrevPos, p.st_Stored, 0.0f);
        } else {
            ExpectNear(p.st_Stored, c.at, 0.0f);
        }
    }
}

TEST_F(Ropes, queriesByObjectFindFixedPointsPivotsAndForces) {
    Hang(4, 1.0f, {0, 0, 1, 0});
    OBJ_tdst_GameObject *stranger = Make(OBJ_C_IdentityFlag_BaseObject, {5, 5, 5});
    // The answer is 3 when a fixed point lies at the object or further down the rope, and 1 when
    // there is none or the object is not on it. The fixed point here is the third, so the fourth
    // bone gets 1.
    EXPECT_EQ(MDF_Rope_TestFixedAfterObject(rope, stranger), 1);
    EXPECT_EQ(MDF_Rope_TestFixedAfterObject(rope, bones[0]), 3);
    EXPECT_EQ(MDF_Rope_TestFixedAfterObject(rope, bones[2]), 3);
    EXPECT_EQ(MDF_Rope_TestFixedAfterObject(rope, bones[3]), 1);
    EXPECT_EQ(MDF_Rope_GetPointPivot(rope, bones[1]), owner);
    EXPECT_EQ(MDF_Rope_GetPointPivot(rope, bones[2]), nullptr) << "a fixed point has no pivot";
    EXPECT_EQ(MDF_Rope_GetPointPivot(rope, stranger), nullptr);
    const MATH_tdst_Vector push{1, 2, 3};
    MDF_Rope_AddForce(rope, bones[3], &push);
    // The reset left no force, so the sum is the push alone.
    ExpectNear(rope->dst_Points[3].st_Force, push, 0.0f);
    // The search returns the modifier's data, not the modifier.
    EXPECT_EQ(MDF_FindType20(owner), rope);
    EXPECT_EQ(MDF_FindType20(stranger), nullptr);
}

TEST_F(Ropes, playbackFreezesVelocitiesAndTheFirstStepAfterReversesThem) {
    MDF_tdst_Modifier *m = Hang(2);
    CTimeRecorder recorder;
    g_pTimeRecorder = &recorder;
    // Moved off the vertical so that there is a swing to freeze and then reverse.
    bones[1]->pst_Matrices->T = {1, 0, 8};
    recorder.i_State = REC_C_PlayingBack;
    Step(m);
    EXPECT_EQ(rope->b_Playback, 1);
    // During playback the previous position follows the bone, so no speed builds up from movement
    // the rope did not make.
    ExpectNear(rope->dst_Points[1].st_PrevPos, At(1), 0.0f);
    recorder.i_State = REC_C_Recording;
    Step(m);
    EXPECT_EQ(rope->b_Playback, 0);
    MATH_tdst_Vector velocity;
    Vec3_Sub(&velocity, &At(1), &rope->dst_Points[1].st_PrevPos);
    EXPECT_GT(velocity.x, 0.0f) << "the step swung it back toward the middle; the exchange reverses that";
    // The recorder is local to this test, so the global must not keep pointing at it.
    g_pTimeRecorder = nullptr;
}

} // namespace
