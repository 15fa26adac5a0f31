/*
 * Checks event keys from their stored bytes up to the matrices they move, then the two-bone reach
 * on its own. Key records are built in memory and events refer to them by address, so a record has
 * to outlive the events and tracks that use it. The first tests read and write single items of a
 * key; the later ones put keys in tracks, let the player advance them by a time step and compare
 * the object's matrices with worked values. The player's global context is shared by the tests, so
 * a test that changes it puts it back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/events/EVEkey.h"
#include "engine/events/EVEplayer.h"
#include "support/matrix_finite.h"

namespace {

// A key record in memory: head, then the payload words.
struct Record {
    // Events point straight into this storage, so it must not be resized or destroyed while one is
    // in use.
    std::vector<uint8_t> bytes;
    Record(uint16_t flags, const std::vector<uint8_t> &payload) {
        // The stored size includes the 4-byte head: a key of one point takes 4 + 12 = 16 bytes.
        uint16_t size = uint16_t(4 + payload.size());
        bytes.resize(size);
        std::memcpy(bytes.data(), &size, 2);
        std::memcpy(bytes.data() + 2, &flags, 2);
        std::memcpy(bytes.data() + 4, payload.data(), payload.size());
    }
    // A duration of 6 is 0.1 s of play, so a step of 0.05 s lands halfway to the next key.
    EVE_tdst_Event Event() { return {6, EVE_C_Event_InterpolationKey, reinterpret_cast<uintptr_t>(bytes.data())}; }
};

// Copies the floats as they lie in memory, which is how the key functions read them back.
std::vector<uint8_t> Floats(std::vector<float> values) {
    std::vector<uint8_t> out(values.size() * 4);
    std::memcpy(out.data(), values.data(), out.size());
    return out;
}

TEST(KeyItems, storedQuaternionFormsDecode) {
    struct Case {
        const char *name;
        uint16_t flags;
        std::vector<uint8_t> payload;
        float expect[4];
    };
    std::vector<uint8_t> shorts(8);
    int16_t s[4] = {16384, -16384, 0, 32767};
    std::memcpy(shorts.data(), s, 8);
    // Flag 0x0010 says that there is a quaternion, and a second flag picks its compressed form.
    // Bytes are divided by 127, so 0x81, which is -127, gives -1. The 16-bit form is divided by
    // 32768, so 16384 gives 0.5 and the largest value stays just under 1. The 24-bit form has a
    // sign bit and a magnitude over 2^23.
    const Case cases[] = {
        {"floats", 0x0010, Floats({0.1f, 0.2f, 0.3f, 0.9f}), {0.1f, 0.2f, 0.3f, 0.9f}},
        {"signed bytes", 0x0810, {127, 0x81, 0, 64}, {1.0f, -1.0f, 0.0f, 64 / 127.0f}},
        {"16-bit", 0x1010, shorts, {0.5f, -0.5f, 0.0f, 32767 / 32768.0f}},
        {"24-bit", 0x2010, {0x80, 0x00, 0x01, 0, 0, 0, 0x00, 0x00, 0x02, 0x7F, 0xFF, 0xFF},
         {-1.1920930e-7f, 0.0f, 2.3841858e-7f, 0.99999988f}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Record record(c.flags, c.payload);
        EVE_tdst_Event event = record.Event();
        float q[4];
        EVE_GetKeyQuaternion(q, &event);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(q[i], c.expect[i], 1e-6f) << i;
        // Only a float key takes four floats back; a compressed one keeps its form.
        float other[4] = {0.25f, 0.25f, 0.25f, 0.25f};
        // The whole record is copied, head included, so a change of size or flags in a compressed
        // key would show as well.
        std::vector<uint8_t> kept = record.bytes;
        EVE_SetKeyQuaternion(&event, other);
        if (c.flags == 0x0010)
            EXPECT_EQ(std::memcmp(record.bytes.data() + 4, other, 16), 0);
        else
            EXPECT_EQ(record.bytes, kept);
    }
}

TEST(KeyItems, slotsFollowTheFlagsAndPackedKeysTheirTrack) {
    // Two points, a quaternion, then a time curve of n = 2.
    std::vector<float> words{1, 2, 3, 4, 5, 6, 0, 0, 0, 1};
    uint32_t two = 2;
    std::vector<uint8_t> payload = Floats(words);
    payload.insert(payload.end(), reinterpret_cast<uint8_t *>(&two), reinterpret_cast<uint8_t *>(&two) + 4);
    std::vector<uint8_t> curve = Floats({2.0f, 0.5f, 1.0f});
    payload.insert(payload.end(), curve.begin(), curve.end());
    Record record(0x0002 | 0x0010 | 0x0008, payload);
    EVE_tdst_Event event = record.Event();
    // Index 3 is the x of the second point, as the points follow one another without a gap.
    EXPECT_EQ(EVE_KeyTranslationSlot(&event)[3], 4.0f);
    EXPECT_EQ(EVE_KeyMatrixSlot(&event), nullptr);
    EXPECT_EQ(static_cast<float *>(EVE_KeyQuaternionSlot(&event))[3], 1.0f);
    EXPECT_EQ(EVE_KeySecondRotationSlot(&event), nullptr);
    // The curve reads as speed 2 up to time 0.5 and speed 1 after it. So 0.25 becomes 2 * 0.25 =
    // 0.5, and 1.0 becomes 2 * 0.5 + 1 * 0.5 = 1.5.
    EXPECT_FLOAT_EQ(EVE_EvalTimeCurve(&event, 0.25f), 0.5f);
    EXPECT_FLOAT_EQ(EVE_EvalTimeCurve(&event, 1.0f), 1.5f);
    float set[4] = {0, 1, 0, 0};
    // Writing through the event changes the record in place, and the quaternion is found after two
    // points here, not right behind the head.
    EVE_SetKeyQuaternion(&event, set);
    float got[4];
    EVE_GetKeyQuaternion(got, &event);
    EXPECT_EQ(got[1], 1.0f);

    // A curve of no steps leaves time alone.
    uint32_t none = 0;
    Record empty(0x0001 | 0x0008, [&] {
        auto p = Floats({0, 0, 0});
        p.insert(p.end(), reinterpret_cast<uint8_t *>(&none), reinterpret_cast<uint8_t *>(&none) + 4);
        return p;
    }());
    EVE_tdst_Event flat = empty.Event();
    EXPECT_EQ(EVE_EvalTimeCurve(&flat, 0.7f), 0.7f);

    // Packed keys: slot 1 of a buffer of 12-byte strides.
    std::vector<uint8_t> buffer = Floats({1, 2, 3, 7, 8, 9});
    // These events hold a packed value and not an address. Slot 1 starts 12 bytes into the buffer,
    // where the 7 is.
    EVE_tdst_Event events[2] = {{6, 0x0080, EVE_PackKey(16, 1)}, {6, 0x0080, EVE_PackKey(16, 1)}};
    EVE_tdst_Track track{nullptr, events, buffer.data(), 2, 0, 0xFFFF, 0};
    // A packed key can be resolved just while the play context names its track, since the buffer
    // belongs to the track. With the context cleared, the same event gives a null slot.
    EVE_gst_Play.pst_Track = &track;
    EXPECT_EQ(EVE_KeyTranslationSlot(&events[1])[0], 7.0f);
    EVE_gst_Play.pst_Track = nullptr;
    EXPECT_EQ(EVE_KeyTranslationSlot(&events[1]), nullptr);
    // Zero data stands for no key at all: the flags read as EVE_C_NoKey and there is no slot, even
    // with the packed flag set.
    EVE_tdst_Event nothing{6, 0x0080, 0};
    EXPECT_EQ(EVE_KeyFlags(&nothing), EVE_C_NoKey);
    EXPECT_EQ(EVE_KeyTranslationSlot(&nothing), nullptr);
}

} // namespace

#include "engine/OBJects/OBJcreate.h"
#include "engine/events/EVEdata.h"
#include "sdk/MATHs/MATHquat.h"

namespace {

// An object driven by one track of two keys, played through the player.
TEST(KeyPlay, keysMoveAndTurnTheTrackObject) {
    struct Case {
        const char *name;
        uint16_t count;      // translation count of key 0
        uint16_t duration;   // of key 0
        uint16_t eventFlags; // of key 0
        float step;
        float expectX;
    };
    // Key 0: A = 2, control points 8 and 8 (x); key 1: B = 16. At D/2 (0.05 s):
    // count 3 gives (A + 3 C1 + 3 C2 + B) / 8 = (2 + 24 + 24 + 16) / 8.
    const Case cases[] = {
        {"linear at D/2", 1, 6, 0, 0.05f, 9.0f},
        {"second degree at D/2", 2, 6, 0, 0.05f, (2 + 16 + 16) / 4.0f},
        {"third degree at D/2", 3, 6, 0, 0.05f, 66 / 8.0f},
        {"linear at D/4", 1, 6, 0, 0.025f, 5.5f},
        {"held by 0x0800", 1, 6, EVE_C_EventFlag_Hold, 0.05f, 2.0f},
        {"held by duration 0", 1, 0, 0, 0.0f, 2.0f},
        {"mirrored key: A's x negated", 1, 6, EVE_C_EventFlag_SharedKey, 0.05f, 7.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Trimmed to the translation count, so that the linear cases have point A alone and no
        // control points. The count itself is passed as the key's flags.
        std::vector<float> p0{2, 1, 2, 8, 1, 2, 8, 1, 2};
        p0.resize(3 * c.count);
        // (0, 0, sin 45, cos 45) is a quarter turn about z.
        float half = std::sqrt(0.5f);
        std::vector<float> q0{0, 0, 0, 1}, q1{0, 0, half, half};
        std::vector<uint8_t> k0 = Floats(p0), k1 = Floats({16, 1, 2});
        Record r0(c.count, k0), r1(1, k1), r2(0x0010, Floats(q0)), r3(0x0010, Floats(q1));
        EVE_tdst_ListTracks *list = EVE_NewList(2);
        EVE_tdst_Event moves[2] = {r0.Event(), r1.Event()}, turns[2] = {r2.Event(), r3.Event()};
        moves[0].uw_Duration = turns[0].uw_Duration = c.duration;
        // The shared-key flag goes to the points alone, where it negates A's x: halfway from -2 to
        // 16 is 7. The hold flag goes to both tracks.
        moves[0].uw_Flags |= c.eventFlags;
        turns[0].uw_Flags |= c.eventFlags & EVE_C_EventFlag_Hold;
        // 0xFFFF in the place of the gizmo number leaves the track on the object itself.
        list->pst_AllTracks[0] = {nullptr, moves, nullptr, 2, 0, 0xFFFF, 0};
        list->pst_AllTracks[1] = {nullptr, turns, nullptr, 2, 0, 0xFFFF, 0};
        OBJ_tdst_GameObject *object = OBJ_GameObject_Create(0);
        // The tracks advance separately, so they need a run state each.
        EVE_tdst_TrackRun runs[2] = {{0, 0, 0, 0, EVE_C_RunFlag_Running}, {0, 0, 0, 0, EVE_C_RunFlag_Running}};
        EVE_PlayTrackWithTime(object, list, &runs[0], &list->pst_AllTracks[0], c.step);
        EVE_PlayTrackWithTime(object, list, &runs[1], &list->pst_AllTracks[1], c.step);
        const MATH_tdst_Matrix *m = object->pst_Matrices;
        EXPECT_NEAR(m->T.x, c.expectX, 1e-4f);
        EXPECT_NEAR(m->T.y, 1.0f, 1e-5f);
        EXPECT_TRUE(m->lType & 0x6);
        MATH_tdst_Quaternion q;
        Quat_FromMatrix(&q, m);
        // Absolute values, because q and -q are the same rotation and the matrix may give back
        // either.
        float angle = 2.0f * std::atan2(std::fabs(q.z), std::fabs(q.w));
        // The duration is tested first, so a key of no length expects no turn. Otherwise the angle
        // grows linearly: 0.05 s of 0.1 s gives half of the quarter turn.
        float expectAngle = c.duration && !(c.eventFlags & EVE_C_EventFlag_Hold) ? 1.5707964f * c.step / 0.1f : 0.0f;
        EXPECT_NEAR(angle, expectAngle, 1e-3f);
        OBJ_GameObject_Remove(object);
        // The events are locals of this test, so the tracks let go of them before the list's
        // storage is freed.
        list->pst_AllTracks[0] = list->pst_AllTracks[1] = {};
        EVE_FreeListStorage(list);
    }
}

} // namespace

#include "tests/engine/allocator_counts.h"

namespace {

TEST(KeyPlay, recorderSlotsGetRecordsOfTheirKeyFlags) {
    // Taken before anything is allocated; the comparison at the end shows that the ring data took
    // its key records with it.
    AllocatorCounts start = DefaultAllocatorCounts();
    EVE_tdst_Data *data = EVE_CreateRingData(1, 4, 1, 2);
    EVE_tdst_Track *tracks = data->pst_ListTracks->pst_AllTracks;
    EVE_PreallocKeyEvents(&tracks[0], &data->pst_Runs[0], EVE_C_Event_InterpolationKey, 0x0001);
    EVE_PreallocKeyEvents(&tracks[1], &data->pst_Runs[1], EVE_C_Event_InterpolationKey, 0x0010);
    for (uint16_t i = 0; i < 4; ++i) {
        auto *record = reinterpret_cast<EVE_tdst_KeyRecord *>(tracks[0].pst_AllEvents[i].ul_Data);
        // The records lie back to back in the track's key buffer, 16 bytes apart for a one-point
        // key, so slot i starts at 16 * i.
        EXPECT_EQ(reinterpret_cast<uint8_t *>(record), tracks[0].pc_KeyBuffer + 16 * i);
        EXPECT_EQ(record->uw_Size, 16);
        EXPECT_EQ(EVE_KeyFlags(&tracks[0].pst_AllEvents[i]), 1);
    }
    // Slot 1 of the quaternion track takes a value without any payload having been set up by hand.
    // Its record is 4 + 16 = 20 bytes.
    float q[4] = {0, 0, 1, 0};
    EVE_SetKeyQuaternion(&tracks[1].pst_AllEvents[1], q);
    float back[4];
    EVE_GetKeyQuaternion(back, &tracks[1].pst_AllEvents[1]);
    EXPECT_EQ(back[2], 1.0f);
    EXPECT_EQ(reinterpret_cast<EVE_tdst_KeyRecord *>(tracks[1].pst_AllEvents[1].ul_Data)->uw_Size, 20);
    EVE_FreeRingData(data);
    EXPECT_EQ(DefaultAllocatorCounts(), start);
}

} // namespace

#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJreset.h"
#include "engine/collision/COLstruct.h"
#include "engine/modifiers/GEOtwospheres.h"
#include "sdk/MATHs/MATHtables.h"
#include "sdk/MATHs/MATHvector.h"

namespace {

// One track of two point keys (1, 2, 3) to (5, 2, 3) over 0.1 s and two
// quaternion keys, identity to a quarter turn about z, played for 0.05 s.
struct KeyPair {
    // The records are declared before the events because members are initialised in that order and
    // Event() takes the address of a record's bytes. A copied KeyPair would keep pointing into the
    // original and free the same list a second time.
    Record p0{1, Floats({1, 2, 3})}, p1{1, Floats({5, 2, 3})};
    Record q0{0x0010, Floats({0, 0, 0, 1})}, q1{0x0010, Floats({0, 0, std::sqrt(0.5f), std::sqrt(0.5f)})};
    EVE_tdst_Event moves[2] = {p0.Event(), p1.Event()}, turns[2] = {q0.Event(), q1.Event()};
    EVE_tdst_ListTracks *list = EVE_NewList(2);
    KeyPair(uint16_t firstFlags) {
        // Just the first point key gets the extra flags; the turn track stays plain, so with the
        // hold flag the object still turns.
        moves[0].uw_Flags |= firstFlags;
        list->pst_AllTracks[0] = {nullptr, moves, nullptr, 2, 0, 0xFFFF, 0};
        list->pst_AllTracks[1] = {nullptr, turns, nullptr, 2, 0, 0xFFFF, 0};
    }
    ~KeyPair() {
        list->pst_AllTracks[0] = list->pst_AllTracks[1] = {};
        EVE_FreeListStorage(list);
    }
    void Play(OBJ_tdst_GameObject *object) {
        EVE_tdst_TrackRun runs[2] = {{0, 0, 0, 0, EVE_C_RunFlag_Running}, {0, 0, 0, 0, EVE_C_RunFlag_Running}};
        // The point track plays first, so an extra matrix captured by its first event is already
        // there when the turn track is played.
        for (int t = 0; t < 2; ++t) EVE_PlayTrackWithTime(object, list, &runs[t], &list->pst_AllTracks[t], 0.05f);
    }
};

// Where the keys write: the extra matrix a first event captured makes them
// relative to it; a hierarchy child writes its local matrix unless local
// writes are off; the sinks see the key's own values; a held key of an
// object with zone sets moves their collision matrix too.
TEST(KeyPlay, keysWriteWhereTheObjectAndThePlayContextSay) {
    struct Case {
        const char *name;
        uint16_t firstFlags;
        bool child, localWrites, zoneSet;
        MATH_tdst_Vector expectT; // in the matrix the key writes
        bool rotated;             // the rotation is turned by the extra matrix (a quarter turn about z)
    };
    const Case cases[] = {
        {"plain object", 0, false, true, false, {3, 2, 3}, false},
        {"captured extra matrix", EVE_C_EventFlag_ExtraMatrix, false, true, false, {8, 3, 3}, true},
        {"child writes its local matrix", 0, true, true, false, {3, 2, 3}, false},
        {"child with local writes off", 0, true, false, false, {3, 2, 3}, false},
        {"held key moves the collision matrix", EVE_C_EventFlag_Hold, true, true, true, {1, 2, 3}, false},
    };
    // In the captured case the halfway point (3, 2, 3) is turned a quarter about z to (-2, 3, 3)
    // and moved by 10 along x, giving (8, 3, 3). The other cases expect the key's own point.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KeyPair keys(c.firstFlags);
        uint32_t identity = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject;
        if (c.child) identity |= OBJ_C_IdentityFlag_Hierarchy;
        if (c.zoneSet) identity |= OBJ_C_IdentityFlag_ZoneSetA;
        OBJ_tdst_GameObject *object = OBJ_GameObject_Create(identity);
        OBJ_tdst_GameObject *father = OBJ_GameObject_Create(0);
        father->pst_Matrices->T = {0, 0, 10};
        father->pst_Matrices->lType |= 0x2;
        // The object stands at (10, 0, 0) turned a quarter about z: captured, it is the extra matrix.
        MATH_tdst_Matrix *start = object->pst_Matrices;
        Matrix_SetRotationZ(start, 1.5707964f, true);
        start->T = {10, 0, 0};
        if (c.child) {
            OBJ_tdst_Hierarchy *h = object->pst_Base->pst_Hierarchy;
            h->pst_Father = h->pst_InitialFather = father;
            // Both matrices of a child start at x = 10. No case writes 10 for a child, so the one
            // that should be left alone can be recognised by it afterwards.
            h->st_LocalMatrix = *start;
        }
        COL_tdst_ZoneSet zones{};
        MATH_tdst_Matrix collision{};
        if (c.zoneSet) {
            ASSERT_NE(object->pst_Extended->pst_Collision, nullptr);
            zones.pst_MatrixCopy = &collision;
            object->pst_Extended->pst_Collision->pst_ZoneSet = &zones;
        }
        // Filled with -1, which is not among the values checked below, so a sink that was not
        // written fails.
        MATH_tdst_Vector translationSink{-1, -1, -1};
        MATH_tdst_Quaternion rotationSink{-1, -1, -1, -1};
        EVE_gst_Play.pst_TranslationSink = &translationSink;
        EVE_gst_Play.pst_RotationSink = &rotationSink;
        EVE_gst_Play.i_LocalWriteEnable = c.localWrites;
        keys.Play(object);
        // The sinks are locals of this loop, so the global context must drop them before they go
        // out of scope. Local writes go back to on for later tests.
        EVE_gst_Play.pst_TranslationSink = nullptr;
        EVE_gst_Play.pst_RotationSink = nullptr;
        EVE_gst_Play.i_LocalWriteEnable = 1;

        const MATH_tdst_Matrix *local = c.child ? &object->pst_Base->pst_Hierarchy->st_LocalMatrix : nullptr;
        // A child with local writes off is written like a plain object, in its global matrix.
        const MATH_tdst_Matrix *written = c.child && c.localWrites ? local : object->pst_Matrices;
        EXPECT_NEAR(written->T.x, c.expectT.x, 1e-4f);
        EXPECT_NEAR(written->T.y, c.expectT.y, 1e-4f);
        EXPECT_NEAR(written->T.z, c.expectT.z, 1e-4f);
        if (c.child) {
            // The other matrix is left alone.
            const MATH_tdst_Matrix *other = c.localWrites ? object->pst_Matrices : local;
            EXPECT_EQ(other->T.x, 10.0f);
        }
        // An eighth of a turn from the keys, plus the extra matrix's quarter when relative.
        float angle = std::atan2(written->Iy, written->Ix);
        // A quarter plus an eighth of a turn is 3 * 45 degrees.
        EXPECT_NEAR(angle, c.rotated ? 3 * 0.7853982f : 0.7853982f, 1e-3f);
        // The sinks get the keys' own values, before the extra matrix.
        MATH_tdst_Vector keyPoint = c.firstFlags & EVE_C_EventFlag_Hold ? MATH_tdst_Vector{1, 2, 3}
                                                                        : MATH_tdst_Vector{3, 2, 3};
        EXPECT_NEAR(translationSink.x, keyPoint.x, 1e-4f);
        // A quaternion holds half the angle: an eighth of a turn is 0.785, so z is sin(0.393) and
        // w is cos(0.393).
        EXPECT_NEAR(rotationSink.z, std::sin(0.3926991f), 1e-3f);
        EXPECT_NEAR(rotationSink.w, std::cos(0.3926991f), 1e-3f);
        if (c.zoneSet) {
            // The local result placed under the father.
            EXPECT_NEAR(collision.T.x, 1.0f, 1e-4f);
            // The key's z of 3 on top of the father's 10.
            EXPECT_NEAR(collision.T.z, 13.0f, 1e-4f);
            // The zone set is a local, so it is detached before the object is removed.
            object->pst_Extended->pst_Collision->pst_ZoneSet = nullptr;
        }
        OBJ_GameObject_Remove(object);
        OBJ_GameObject_Remove(father);
    }
}

TEST(KeyPlay, initialFatherIsTheOneTheObjectWasMadeWith) {
    OBJ_tdst_GameObject *bare = OBJ_GameObject_Create(0);
    OBJ_tdst_GameObject *child = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Hierarchy);
    EXPECT_EQ(OBJ_GetInitialFather(bare), nullptr);
    EXPECT_EQ(OBJ_GetInitialFather(child), nullptr);
    child->pst_Base->pst_Hierarchy->pst_InitialFather = bare;
    // With the current father null and the initial one set, the result can come from the initial
    // father alone.
    child->pst_Base->pst_Hierarchy->pst_Father = nullptr;
    EXPECT_EQ(OBJ_GetInitialFather(child), bare);
    EXPECT_EQ(OBJ_GetInitialFather(nullptr), nullptr);
    OBJ_GameObject_Remove(child);
    OBJ_GameObject_Remove(bare);
}

MATH_tdst_Matrix At(float x, float y, float z) {
    MATH_tdst_Matrix m;
    Matrix_SetIdentity(&m);
    m.T = {x, y, z};
    return m;
}

using testsupport::Finite;

// Root at the origin, the end at (0, 0, c): the middle joint bends out.
TEST(TwoBoneReach, keepsBothLengthsWhenReachableAndNeverGivesNaN) {
    MATH_InitModule(); // the square root of the reach reads the maths tables
    struct Case {
        const char *name;
        float endZ, a, b;
        bool reachable;
    } cases[] = {{"bent", 5, 4, 3, true},        {"unequal bones", 6, 5, 2, true}, {"straight", 7, 4, 3, true},
                 {"beyond reach", 10, 4, 3, false}, {"too close", 0.5f, 4, 3, false}, {"end on the root", 0, 4, 3, false}};
    // The end can be reached while its distance lies between |a - b| and a + b. For bones of 4 and
    // 3 that is 1 to 7, so 7 is just straight, 10 is too far and 0.5 too close.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The middle starts off the line and at neither bone's length, so a passing case shows
        // that it was really moved.
        MATH_tdst_Matrix root = At(0, 0, 0), middle = At(1, 1, 1), end = At(0, 0, c.endZ);
        // The root's third row must not lie along the limb for the bend to have a side.
        Matrix_SetRotationX(&root, 0.5f, false);
        GEO_TwoSpheresIntersectPoint(&root, &middle, &end, c.a, c.b);
        EXPECT_TRUE(Finite(root));
        EXPECT_TRUE(Finite(middle));
        // With the end on the root there is no direction to aim along. The matrices stay as they
        // were, and the checks below would have nothing to compare.
        if (c.endZ == 0) {
            EXPECT_EQ(middle.T.x, 1.0f); // nothing moves
            continue;
        }
        if (c.reachable) {
            EXPECT_NEAR(Vec3_Distance(&root.T, &middle.T), c.a, 1e-3f);
            EXPECT_NEAR(Vec3_Distance(&middle.T, &end.T), c.b, 1e-3f);
        } else {
            // Stretched along the line to the end.
            EXPECT_NEAR(middle.T.x, 0.0f, 1e-4f);
            EXPECT_NEAR(middle.T.y, 0.0f, 1e-4f);
        }
        // Both bones lie along their third rows, which stay unit.
        MATH_tdst_Vector k = Matrix_GetRow(&root, 2), along, toEnd;
        // The root is at the origin, so the middle's position is also the direction of the first
        // bone. A dot product of 1 with this unit vector checks both the direction and the length
        // of the third row.
        Vec3_Normalize(&along, &middle.T);
        EXPECT_NEAR(Vec3_Dot(&k, &along), 1.0f, 1e-3f);
        k = Matrix_GetRow(&middle, 2);
        Vec3_Sub(&toEnd, &end.T, &middle.T);
        Vec3_NormalizeInPlace(&toEnd);
        EXPECT_NEAR(Vec3_Dot(&k, &toEnd), 1.0f, 1e-3f);
    }
}

} // namespace
