// Sound zones: the stored versions, the zone test over the sound library (the
// listener and the hero coming in and going out, plane mode, playback, a
// disabled owner, failed plays), reinit, the centre, copies and the scripts'
// switch-off.
#include <cstring>
#include <utility>
#include <vector>

#include "ai/builtins/AIobjflags.h"
#include "engine/modifiers/MDFobject.h"
#include "engine/modifiers/MDFsoundzone.h"
#include "engine/script_links.h"
#include "engine/sound/SNDITFstart.h"
#include "engine/time_recorder.h"
#include "sdk/BIGfiles/BIGio.h"
#include "sound/sound_interface.h"
#include "sound/sound_managers.h"
#include "support/sound_bank_rig.h"
#include "tests/engine/modifiers/mdf_fixture.h"
#include "tools/datakit/soundzone_writer.h"

namespace {

using namespace mdftest;
using datakit::ByteOrder;
using datakit::SoundZoneSettings;
using datakit::SoundZoneShape;

// Loads sound zones (modifier type 15) on an owner at (10, 0, 0) and counts what the sound library
// plays as things move. The fixture makes one object the listener and another the first main
// actor, both starting far outside the shapes. A test moves them with Put, runs one update with
// Frame, and compares the running totals from Played and the Inside flag. Those totals add up over
// a whole test, so an expected count includes earlier frames.
constexpr uint32_t kEnterSound = 0x501, kLeaveSound = 0x502, kStateSound = 0x503, kUnknownSound = 0x5FF;

// The first number is the shape's kind, 1 for a box and 2 for a sphere. Both share one settings
// type: a sphere keeps its centre where a box keeps its minimum corner.
SoundZoneShape Box(const MATH_tdst_Vector &min, const MATH_tdst_Vector &max) { return {1, min, max, 0.0f}; }
SoundZoneShape Sphere(const MATH_tdst_Vector &centre, float radius) { return {2, centre, {}, radius}; }

struct SoundZones : ModifierTest {
    SoundZones() {
        sound.Start({kEnterSound, kLeaveSound, kStateSound});
        owner = Make(kOwnerIdentity, {10, 0, 0});
        ear = Make(B, {100, 100, 100});
        hero = Make(B, {100, 100, 100});
        CSoundListener::GetInstance()->SetObject(ear);
        actors[0] = hero;
        // Until here saved points at the fixture's own array. After the swap the engine reads the
        // hero from that array and saved holds the engine's pointer, so the same swap in the
        // destructor puts it back.
        std::swap(ENG_gst_ScriptLinks.ppst_MainActors, saved);
    }
    ~SoundZones() override {
        // The array is a member of the fixture, so the engine must let go of it before the fixture
        // is gone.
        std::swap(ENG_gst_ScriptLinks.ppst_MainActors, saved);
        sound.Stop();
    }
    // A volume zone: enter box of half size 1 round the owner, leave box of half size 3 when wide.
    SoundZoneSettings Volume(bool wide) {
        // Shapes are relative to the owner. With the owner at x = 10 the enter box covers x from 9
        // to 11, and the wide leave box from 7 to 13.
        SoundZoneSettings s;
        s.enter = {{kEnterSound, 2}};
        s.leave = {{kLeaveSound, 2}};
        s.enterShape = Box({-1, -1, -1}, {1, 1, 1});
        s.leaveShape = wide ? Box({-3, -3, -3}, {3, 3, 3}) : s.enterShape;
        return s;
    }
    // The loader's byte order follows BIG_gb_SwapBytes, which is not touched here, so a caller
    // asking for Big must set it first.
    MDF_tdst_Modifier *Zone(const SoundZoneSettings &s, ByteOrder order = ByteOrder::Little) {
        return Load(owner, 15, datakit::SoundZonePayload(s, order));
    }
    static MDF_tdst_SoundZoneData *Data(MDF_tdst_Modifier *m) { return static_cast<MDF_tdst_SoundZoneData *>(m->p_Data); }
    static void Put(OBJ_tdst_GameObject *o, const MATH_tdst_Vector &at) { o->pst_Matrices[0].T = at; }
    // Calls the type's own apply directly, without walking the owner's list, so what a test sees
    // is decided inside the zone's code.
    void Frame(MDF_tdst_Modifier *m) { m->pst_Type->pfn_Apply(m, owner); }

    SoundBankRig sound;
    OBJ_tdst_GameObject *owner = nullptr, *ear = nullptr, *hero = nullptr;
    OBJ_tdst_GameObject *actors[2] = {};
    OBJ_tdst_GameObject **saved = actors; // swapped with the engine's own main actors for the test
};

TEST_F(SoundZones, everyVersionLoadsInBothByteOrders) {
    struct Case {
        uint32_t version;
        bool withLeave;
    };
    const Case cases[] = {{1, true}, {2, true}, {3, true}, {1, false}, {2, false}, {3, false}};
    for (const Case &c : cases)
        for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
            SCOPED_TRACE(testing::Message() << "version " << c.version << (c.withLeave ? " with" : " without")
                                            << " a leave list, big " << (order == ByteOrder::Big));
            SoundZoneSettings s;
            s.version = c.version;
            s.flags = 0x08;
            // The second id was not given to the sound rig, so it resolves to event 0. It still
            // takes its place in the list, and the count stays 2.
            s.enter = {{kEnterSound, 1}, {kUnknownSound, 3}};
            if (c.withLeave) s.leave = {{kLeaveSound, 0}};
            s.enterShape = Box({-1, -2, -3}, {1, 2, 3});
            s.leaveShape = Sphere({0, 0, 1}, 4.0f);
            const datakit::PayloadWriter payload = datakit::SoundZonePayload(s, order);
            OBJ_tdst_GameObject *o = Make(kOwnerIdentity, {});
            uint32_t consumed = 0;
            // The switch is global. It is on just for the load and is reset before the ASSERT
            // below, which could otherwise leave the test with it still set.
            BIG_gb_SwapBytes = order == ByteOrder::Big;
            MDF_tdst_Modifier *m = Load(o, 15, payload, 0, &consumed);
            BIG_gb_SwapBytes = false;
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(consumed, payload.Data().size());
            EXPECT_TRUE(m->ul_Flags & MDF_C_Flag_FramePass);
            const MDF_tdst_SoundZoneData *z = Data(m);
            EXPECT_EQ(z->ul_Flags, 0x08u);
            ASSERT_EQ(z->ul_EnterCount, 2u);
            EXPECT_NE(z->dl_EnterEvents[0], 0) << "an id of the project";
            EXPECT_EQ(z->dl_EnterEvents[1], 0) << "an id the project does not hold";
            // The settings ask for kind 1, but a version 1 payload has no place for it, so the
            // loader fills in 2.
            EXPECT_EQ(z->dl_EnterKinds[0], c.version == 1 ? 2 : 1) << "version 1 stores no kinds";
            EXPECT_EQ(z->st_EnterShape.uc_Kind, 1);
            const auto *box = static_cast<const MDF_tdst_SoundZoneBox *>(z->st_EnterShape.p_Data);
            EXPECT_EQ(box->st_Max.z, 3.0f);
            if (c.withLeave) {
                ASSERT_NE(z->pst_LeaveShape, &z->st_EnterShape);
                EXPECT_EQ(z->pst_LeaveShape->uc_Kind, 2);
                EXPECT_EQ(static_cast<const MDF_tdst_SoundZoneSphere *>(z->pst_LeaveShape->p_Data)->f_Radius, 4.0f);
            } else {
                // The settings still name a sphere for leaving, yet without a leave list it has no
                // effect: the leave pointer aims at the enter shape inside the same data. Code
                // that frees or copies a zone has to tell this case from a separate leave shape.
                EXPECT_EQ(z->pst_LeaveShape, &z->st_EnterShape) << "one shape serves both ways";
            }
        }
}

TEST_F(SoundZones, anUnknownVersionIsSkippedByItsSizeAndDamagedBodiesAreRefused) {
    datakit::PayloadWriter unknown;
    // The size word counts what follows the version. Here that is three words, 12 bytes, and with
    // the size and version words in front the loader moves on by 20.
    unknown.Word(12).Word(9).Word(1).Word(2).Word(3);
    OBJ_tdst_GameObject *o = Make(kOwnerIdentity, {});
    uint32_t consumed = 0;
    MDF_tdst_Modifier *m = Load(o, 15, unknown, 0, &consumed);
    ASSERT_NE(m, nullptr) << "the modifier is made";
    EXPECT_EQ(consumed, 20u);
    EXPECT_EQ(Data(m)->ul_EnterCount, 0u);

    SoundZoneSettings s = Volume(true);
    const std::vector<uint8_t> whole = datakit::SoundZonePayload(s).Data();
    EXPECT_TRUE(Refused(15, datakit::SoundZonePayload(s, ByteOrder::Little, 5000))) << "a size past the data";
    // Counted that way the body is 8 bytes less than the whole payload, so a declared size of 20
    // less ends 12 bytes before the body does.
    EXPECT_TRUE(Refused(15, datakit::SoundZonePayload(s, ByteOrder::Little, int64_t(whole.size()) - 20)))
        << "a body longer than its size";
    datakit::PayloadWriter huge;
    // The body is 12 bytes long but claims over 268 million entries.
    huge.Word(12).Word(3).Word(0).Word(0x10000000).Word(0);
    EXPECT_TRUE(Refused(15, huge)) << "an entry count past the data";
}

// Entering and leaving use different shapes, which stops a target at the border from switching the
// sound on and off. One target inside either shape is enough, so the zone is left when both are
// out of the leave box.
TEST_F(SoundZones, aWiderLeaveShapeHoldsTheZoneWhileTheListenerOrTheHeroIsInIt) {
    MDF_tdst_Modifier *m = Zone(Volume(true));
    Frame(m);
    EXPECT_EQ(sound.Played(kEnterSound), 0);
    Put(ear, {10.5f, 0, 0});
    Frame(m);
    Frame(m);
    EXPECT_EQ(sound.Played(kEnterSound), 1) << "entered once";
    EXPECT_TRUE(Data(m)->ul_Flags & MDF_C_SoundZone_Inside);
    // At 12 and 12.5 both are past the enter box, which ends at 11, but within the leave box,
    // which ends at 13.
    Put(ear, {12.0f, 0, 0});
    Put(hero, {12.5f, 0, 0});
    Frame(m);
    EXPECT_EQ(sound.Played(kLeaveSound), 0) << "both still in the leave shape";
    Put(ear, {20.0f, 0, 0});
    Frame(m);
    EXPECT_EQ(sound.Played(kLeaveSound), 0) << "the hero holds it";
    Put(hero, {20.0f, 0, 0});
    Frame(m);
    Frame(m);
    EXPECT_EQ(sound.Played(kLeaveSound), 1);
    EXPECT_FALSE(Data(m)->ul_Flags & MDF_C_SoundZone_Inside);
}

// The recorder's state blocks the way in only. The hero stands in the zone during playback without
// effect, enters once playback stops, and then leaves during playback with the leave list played.
TEST_F(SoundZones, duringPlaybackAnOutsideZoneIsNeverEnteredButAnInsideOneIsLeft) {
    MDF_tdst_Modifier *m = Zone(Volume(false));
    CTimeRecorder recorder;
    g_pTimeRecorder = &recorder;
    recorder.i_State = REC_C_PlayingBack;
    Put(hero, {10, 0, 0});
    Frame(m);
    EXPECT_EQ(sound.Played(kEnterSound), 0);
    recorder.i_State = 0;
    Frame(m);
    EXPECT_EQ(sound.Played(kEnterSound), 1);
    recorder.i_State = REC_C_PlayingBack;
    Put(hero, {30, 0, 0});
    Frame(m);
    // The recorder is a local variable, so the global pointer is cleared before it goes out of
    // scope.
    g_pTimeRecorder = nullptr;
    EXPECT_EQ(sound.Played(kLeaveSound), 1);
}

// In plane mode the two lists belong to the two sides of the plane. Inside the zone, positive y
// plays the enter list and negative y the leave list, once per change of side. Going out plays
// nothing but forgets the side, so coming back at y = -1 plays the leave list again.
TEST_F(SoundZones, inPlaneModeCrossingInsideTheZoneStartsEachSideOnce) {
    SoundZoneSettings s = Volume(false);
    s.flags = MDF_C_SoundZone_Plane;
    s.enterShape = Box({-2, -2, -2}, {2, 2, 2});
    MDF_tdst_Modifier *m = Zone(s);
    Put(ear, {10, 0, 0});
    Frame(m);
    EXPECT_EQ(sound.Played(kEnterSound), 0) << "the listener does not count in plane mode";
    // The counts are totals so far, not plays in that step.
    const struct Step {
        MATH_tdst_Vector at;
        int enters, leaves;
    } steps[] = {
        {{10, 1, 0}, 1, 0},  // front
        {{10, 1.5f, 0}, 1, 0},
        {{10, -1, 0}, 1, 1}, // to the back
        {{10, -1.5f, 0}, 1, 1},
        {{10, -9, 0}, 1, 1}, // out of the zone
        {{10, -1, 0}, 1, 2}, // back in on the back side
    };
    for (const Step &step : steps) {
        Put(hero, step.at);
        Frame(m);
        EXPECT_EQ(sound.Played(kEnterSound), step.enters) << step.at.y;
        EXPECT_EQ(sound.Played(kLeaveSound), step.leaves) << step.at.y;
    }
}

TEST_F(SoundZones, aDisabledOwnerDoesNothingAndAFailedPlayIsRetried) {
    MDF_tdst_Modifier *m = Zone(Volume(false));
    Put(hero, {10, 0, 0});
    // The flag is set straight on the modifier, so the zone's apply has to check it itself.
    m->ul_Flags |= MDF_C_Flag_OwnerDisabled;
    Frame(m);
    EXPECT_EQ(sound.Played(kEnterSound), 0);
    m->ul_Flags &= ~MDF_C_Flag_OwnerDisabled;
    SNDITF_GameSoundsOn = 0; // unforced plays are refused
    Frame(m);
    EXPECT_EQ(sound.Played(kEnterSound), 0);
    // The flag is set when the start succeeds. As it is still clear, the next frame sees a hero
    // who has not yet entered and tries again.
    EXPECT_FALSE(Data(m)->ul_Flags & MDF_C_SoundZone_Inside) << "a failed start leaves the zone outside";
    SNDITF_GameSoundsOn = 1;
    Frame(m);
    EXPECT_EQ(sound.Played(kEnterSound), 1);
    EXPECT_TRUE(Data(m)->ul_Flags & MDF_C_SoundZone_Inside);
}

TEST_F(SoundZones, stateEntriesSetTheManagersStateEvent) {
    SoundZoneSettings s = Volume(false);
    s.enter = {{kStateSound, 3}};
    MDF_tdst_Modifier *m = Zone(s);
    Put(hero, {10, 0, 0});
    Frame(m);
    EXPECT_NE(CSoundEventManager::GetInstance()->m_Events[3], 0);
    EXPECT_EQ(sound.Played(kStateSound), 0) << "a state entry does not play";
    // Setting the state event counts as a successful start, so the zone goes inside although
    // nothing was played.
    EXPECT_TRUE(Data(m)->ul_Flags & MDF_C_SoundZone_Inside);
}

TEST_F(SoundZones, switchingAZoneOffPlaysItsLeaveListAndReinitEnablesItAgain) {
    MDF_tdst_Modifier *m = Zone(Volume(false));
    Put(hero, {10, 0, 0});
    Frame(m);
    ASSERT_TRUE(Data(m)->ul_Flags & MDF_C_SoundZone_Inside);
    // The hero has not moved, so the leave list is played by the switching off alone. Clearing
    // Inside with it matters, because a zone enabled later would otherwise believe it had been
    // entered and stay silent.
    AI_EvalFunc_MDFDisable_C(owner, 15, -1, 1);
    EXPECT_EQ(sound.Played(kLeaveSound), 1);
    EXPECT_TRUE(m->ul_Flags & MDF_C_Flag_Disabled);
    EXPECT_FALSE(Data(m)->ul_Flags & MDF_C_SoundZone_Inside);
    MDF_ReinitAll(owner);
    EXPECT_EQ(m->ul_Flags, MDF_C_Flag_FramePass);
    // This goes through the owner's list, unlike Frame, so the modifier must be enabled and carry
    // the frame-pass flag to be reached.
    MDF_ApplyFrameModifiers(owner);
    EXPECT_EQ(sound.Played(kEnterSound), 2) << "enabled and outside again, the hero in it";
}

TEST_F(SoundZones, theCentreOfABoxAndASphereAndACopyOwnsItsShapes) {
    SoundZoneSettings s = Volume(true);
    s.enterShape = Box({0, 2, 4}, {2, 4, 8});
    MDF_tdst_Modifier *m = Zone(s);
    float centre[3] = {-1, -1, -1};
    MDF_SoundZone_GetCentre(Data(m), centre);
    // The centre is halfway between the corners: (0 + 2) / 2 = 1, (2 + 4) / 2 = 3 and (4 + 8) / 2
    // = 6. The owner's x of 10 is not added.
    EXPECT_EQ(centre[0], 1.0f);
    EXPECT_EQ(centre[1], 3.0f);
    EXPECT_EQ(centre[2], 6.0f);
    s.enterShape = Sphere({5, 6, 7}, 1.0f);
    // Without a leave list this zone shares one shape for both ways, so the loop below copies one
    // zone of each sort.
    s.leave.clear();
    MDF_tdst_Modifier *sphere = Load(Make(kOwnerIdentity, {}), 15, datakit::SoundZonePayload(s));
    MDF_SoundZone_GetCentre(Data(sphere), centre);
    EXPECT_EQ(centre[0], 5.0f);
    EXPECT_EQ(centre[2], 7.0f);

    for (MDF_tdst_Modifier *source : {m, sphere}) {
        OBJ_tdst_GameObject *o = Make(kOwnerIdentity, {});
        MDF_tdst_Modifier *copy = MDF_Create(o, 15, source->p_Data);
        const MDF_tdst_SoundZoneData *a = Data(source), *b = Data(copy);
        EXPECT_NE(b->st_EnterShape.p_Data, a->st_EnterShape.p_Data);
        // The same length is compared for the box and for the sphere, starting at the front of the
        // shape's data.
        EXPECT_EQ(std::memcmp(b->st_EnterShape.p_Data, a->st_EnterShape.p_Data, sizeof(MDF_tdst_SoundZoneBox) / 2), 0);
        // A copy of a sharing zone must point at its own enter shape, not at the source's, which
        // may be destroyed first.
        EXPECT_EQ(b->pst_LeaveShape == &b->st_EnterShape, a->pst_LeaveShape == &a->st_EnterShape);
        EXPECT_NE(b->dl_EnterEvents, a->dl_EnterEvents);
        EXPECT_EQ(b->dl_EnterEvents[0], a->dl_EnterEvents[0]);
        MDF_Destroy(copy);
    }
}

} // namespace
