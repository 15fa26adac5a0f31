// Sound events, the default roll-off and the binary project.
#include "sound/library/SNDbank.h"
#include "sound/library/SNDevent.h"
#include "sound/library/SNDfiles.h"
#include "sound/library/SNDparams.h"
#include "sound/library/SNDplatform.h"
#include "sound/library/SNDproject.h"

#include "sound/snd_data_fixture.h"

#include "base/memory/address32.h"

#include <cstring>
#include <functional>

namespace {

using namespace datakit;
using snd_test::ArenaEvent;

// Keeps each event made by a test and frees it at the end, so tests must not free events
// themselves. The default roll-off is shared by the whole library, so it is put back here too,
// before the base class takes the sound layer down.
class SoundEventTest : public snd_test::SoundDataTest {
protected:
    void TearDown() override {
        for (SoundEvent *event : m_Events) SND_fn_vFreeSnd(event);
        // Distances are 16.16 fixed point, so 32768 is 0.5 and 65536 is 1.0; -1 stands for no
        // distance.
        RollOffParams start = {32768, -1, -1, -1};
        SND_fn_vSetDefaultRollOff(&start);
        SoundDataTest::TearDown();
    }
    // The newest event is always last in the list, which lets a test reach the event it has just
    // made through m_Events.back().
    SoundEvent *Make(const StoredEvent &stored) { return m_Events.emplace_back(ArenaEvent(stored)); }
    std::vector<SoundEvent *> m_Events;
};

TEST_F(SoundEventTest, InitialisationResolvesWhatEachTypeNames) {
    snd_test::Reports reports;
    uint8_t *data = static_cast<uint8_t *>(SND_fn_pvMallocSnd_Real(64, nullptr));
    struct Case {
        const char *what;
        StoredEvent event;
        int32_t lengthClass;
        int32_t typeNumber;
    } cases[] = {
        {"a switch without entries has no table, even with its offset set", SwitchEvent(1, 0, 0, -1, 16, 0), 1, 12},
        {"a stop-and-go without go event has class 0", StopNGoEvent(2, -1, -1), 0, 5},
        {"a stop", StopEvent(3, -1), 0, 3},
        {"a volume change", ChangeVolumeEvent(4, 0, 0), 0, 11},
        {"a reverb", ReverbEvent(5, 7), 0, 9},
        {"a stop of everything", StopAllEvent(6), 0, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SoundEvent *event = Make(c.event);
        ASSERT_EQ(SND_fn_bInitBinEventSnd(event, data, 64), 1);
        EXPECT_EQ(SND_fn_lEventWordSnd(event, SND_C_EventLoaded), 1);
        EXPECT_EQ(SND_fn_lGetEventLengthClassSnd(event), c.lengthClass);
        EventInfo info{1, 0, 0, 0, 0};
        SND_fn_vGetEventInfoSnd(event, &info);
        EXPECT_EQ(info.l_Type, c.typeNumber);
    }
    // The switch is the first event made. Its offset was 16 but its entry count 0, so the offset
    // is not turned into an address.
    EXPECT_EQ(m_Events[0]->aul_Word[5], 0u); // the table word became null
    EXPECT_TRUE(reports.m_List.empty());

    StoredEvent unknown = StopEvent(9, -1);
    // Stored types and the type numbers reported in the table above are two different numberings:
    // a switch reports 12, yet a stored 12 is unknown.
    unknown.m_Type = 12;
    SoundEvent *refused = Make(unknown);
    // The word is set beforehand so that the 0 found below proves that a refused initialisation
    // clears it.
    SND_fn_vSetEventWordSnd(refused, SND_C_EventLoaded, 1);
    EXPECT_EQ(SND_fn_bInitBinEventSnd(refused, data, 64), 0);
    EXPECT_EQ(SND_fn_lEventWordSnd(refused, SND_C_EventLoaded), 0);
    EXPECT_TRUE(reports.Has(22, "ERROR: Cannot init binary event, unknown event type."));
    // An event of unknown type has no duration to give, so the answer is -1 together with a
    // report.
    EXPECT_EQ(SND_fn_rGetEventDurationSnd(refused), -1.0f);
    EXPECT_TRUE(reports.Has(22, "Invalid sound event type."));
    uint32_t flags = 0;
    SND_fn_vGetEventRendererFlagsSnd(refused, &flags);
    EXPECT_EQ(flags, 80000000u);

    // A switch table must lie inside the data it is resolved against.
    SoundEvent *outside = Make(SwitchEvent(10, 0, 0, -1, 60, 1));
    EXPECT_EQ(SND_fn_bInitBinEventSnd(outside, data, 64), 0);
    EXPECT_EQ(SND_fn_lEventWordSnd(outside, SND_C_EventLoaded), 0);
    // One entry at offset 56 still fits in the 64 bytes and one at 60 does not, so the check
    // covers the whole entry and not just its start.
    SoundEvent *inside = Make(SwitchEvent(11, 0, 0, -1, 56, 1));
    EXPECT_EQ(SND_fn_bInitBinEventSnd(inside, data, 64), 1);
    // After initialisation the word holds the table's address in place of its offset, so the data
    // block has to stay allocated as long as the event is used.
    EXPECT_EQ(Mem_WordToPtr(inside->aul_Word[5]), data + 56);
    SND_fn_vFreeSnd(data);
}

TEST_F(SoundEventTest, StaticRollOffFillsTheDefaultsAroundTheWordsGiven) {
    float out[4] = {};
    EXPECT_EQ(SND_fn_bGetRollOffStaticParameter(Make(PlayEvent(1, -1)), out), 0);
    EXPECT_EQ(SND_fn_bGetRollOffStaticParameter(Make(StopEvent(2, -1)), out), 0);
    EXPECT_EQ(SND_fn_bGetRollOffStaticParameter(nullptr, out), 0);
    // A -2 marks a word as not given. Only the second is given here, so the result is the default
    // 0.5, the event's own 2.0 and the default -1 twice.
    SoundEvent *loneMax = Make(PlayEvent(3, -1, 0, 65536, 0, 0, {-2, 2 * 65536, -2, -2}));
    ASSERT_EQ(SND_fn_bGetRollOffStaticParameter(loneMax, out), 1);
    // The inner vector needs its own parentheses, or the preprocessor would split the macro's
    // arguments at the commas between the braces.
    EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{0.5f, 2.0f, -1.0f, -1.0f}));

    // The same over a changed default, read through an event of another layout.
    snd_test::Reports reports;
    // From here on the default itself is changed, so the words the next event leaves out have to
    // come from these values and not from the built-in ones.
    SND_fn_vSetDefaultRollOffParamSnd(1.5f, 10.0f, 4.0f, 8.0f);
    SoundEvent *extra = Make(ExtraEvent(EVENT_EXTRA_VOLUME, 4, -1, 0, 0, 0, {-2, -2, 3 * 65536, -2}));
    ASSERT_EQ(SND_fn_bGetRollOffStaticParameter(extra, out), 1);
    EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{1.5f, 10.0f, 3.0f, 8.0f}));
    SoundPlayParams params{};
    SND_fn_vGetEventRollOffSnd(&params, extra);
    // An event with its own roll-off sets only this flag in the cleared parameters, and the
    // roll-off is handed on once.
    EXPECT_EQ(params.ul_Flags, SND_C_ParamOwnRollOff);
    EXPECT_EQ(Count("roll-off"), 1);
}

TEST_F(SoundEventTest, DefaultRollOffSetterChecksItsDistances) {
    snd_test::Reports reports;
    struct Case {
        float satur, max, transit, inaudible;
        const char *message;
        RollOffParams expected;
    } cases[] = {
        {0.0f, 5.0f, -1.0f, -1.0f, "DistSatur must be greater than 0.", {32768, -1, -1, -1}},
        {-1.0f, 5.0f, -1.0f, -1.0f, "DistSatur must be greater than 0.", {32768, -1, -1, -1}},
        {1.0f, 5.0f, 4.0f, 3.0f, "DistInaudible must be greater than TransitLinear.", {32768, -1, -1, -1}},
        {1.0f, 0.5f, -1.0f, 3.0f, nullptr, {65536, -1, -1, 3 * 65536}}, // DistMax below DistSatur: none
        {2.0f, -1.0f, 4.0f, -1.0f, nullptr, {2 * 65536, -1, 4 * 65536, -1}},
    };
    for (const Case &c : cases) {
        // Each case starts from the same default, so a refused call can be seen to leave all four
        // words as they were, and no case depends on the one before.
        RollOffParams start = {32768, -1, -1, -1};
        SND_fn_vSetDefaultRollOff(&start);
        reports.Clear();
        SND_fn_vSetDefaultRollOffParamSnd(c.satur, c.max, c.transit, c.inaudible);
        RollOffParams now;
        SND_fn_vGetDefaultRollOff(&now);
        // Accepted distances are stored as fixed point, 2.0 as 2 * 65536. In the fourth case the
        // maximum 0.5 lies below the saturation 1.0, so it is stored as -1, without a report, and
        // the other words are kept.
        EXPECT_EQ(std::vector<int32_t>({now.DistSatur, now.DistMax, now.TransitLinear, now.DistInaudible}),
                  std::vector<int32_t>({c.expected.DistSatur, c.expected.DistMax, c.expected.TransitLinear, c.expected.DistInaudible}))
            << c.satur << " " << c.inaudible;
        EXPECT_EQ(reports.m_List.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_TRUE(reports.Has(8, c.message));
        }
    }
    // The last case left 2 * 65536 as saturation. Setting -2 everywhere brings back the built-in
    // 32768 and -1 instead of keeping those values.
    RollOffParams unset = {-2, -2, -2, -2};
    SND_fn_vSetDefaultRollOff(&unset);
    RollOffParams now;
    SND_fn_vGetDefaultRollOff(&now);
    EXPECT_EQ(now.DistSatur, 32768);
    EXPECT_EQ(now.DistInaudible, -1);
}

TEST_F(SoundEventTest, RandomStartPitchStaysInItsRange) {
    SoundEvent *ranged = Make(PlayEvent(1, -1, 16384));
    // A fixed seed makes the draws, and so the spread checks below, repeatable.
    SND_fn_vSeedRandomSnd(7);
    // Each bound starts at the opposite extreme, so the first draw replaces both.
    SND_tdstReal low = INT32_MAX, high = INT32_MIN;
    for (int i = 0; i < 10000; ++i) {
        SND_tdstReal pitch = SND_fn_rGetEventRandomPitchSnd(ranged);
        low = std::min(low, pitch);
        high = std::max(high, pitch);
    }
    // The event's 16384 is 0.25 to either side of the normal pitch 65536: 65536 - 16384 = 49152
    // and 65536 + 16384 = 81920.
    EXPECT_GE(low, 49152);
    EXPECT_LE(high, 81920);
    EXPECT_LT(low, 53000); // the draws spread over the range
    EXPECT_GT(high, 78000);
    // Without randomness the pitch is exactly 1.0, not merely close to it.
    EXPECT_EQ(SND_fn_rGetEventRandomPitchSnd(Make(PlayEvent(2, -1, 0))), 65536);
    EXPECT_EQ(SND_fn_rGetEventRandomPitchSnd(Make(ExtraAllEvent(3, -1, 0x01000100, 0, 0))), 65536);
    SoundEvent *pitchEvent = Make(ExtraEvent(EVENT_EXTRA_PITCH, 4, -1, 0, 0, 32768));
    SND_tdstReal pitch = SND_fn_rGetEventRandomPitchSnd(pitchEvent);
    // The same rule with 32768, or 0.5: from 65536 - 32768 = 32768 to 65536 + 32768 = 98304.
    EXPECT_GE(pitch, 32768);
    EXPECT_LE(pitch, 98304);
}

TEST_F(SoundEventTest, FadeInWordsByType) {
    EXPECT_EQ(SND_fn_rGetEventFadeInSnd(Make(PlayEvent(1, -1, 0, 65536, 3 * 65536, 4))), 3 * 65536);
    // This reads the event made on the line before, so the two checks must stay together and in
    // this order.
    EXPECT_EQ(SND_fn_lGetEventFadeInCurveSnd(m_Events.back()), 4);
    EXPECT_EQ(SND_fn_lGetEventFadeInCurveSnd(Make(PlayEvent(2, -1, 0, 65536, 0, 4))), 0); // no fade, no curve
    EXPECT_EQ(SND_fn_rGetEventFadeInSnd(Make(StopNGoEvent(3, -1, -1, 65536, 2))), 65536);
    EXPECT_EQ(SND_fn_lGetEventFadeInCurveSnd(m_Events.back()), 2);
    EXPECT_EQ(SND_fn_rGetEventFadeInSnd(Make(ExtraAllEvent(4, -1, 0, 0, 0, kDefaultRollOff, 5 * 65536, 6))), 5 * 65536);
    EXPECT_EQ(SND_fn_lGetEventFadeInCurveSnd(m_Events.back()), 6);
    // The 65536 stored in a stop event is not a fade-in, so the answer is 0.
    EXPECT_EQ(SND_fn_rGetEventFadeInSnd(Make(StopEvent(5, -1, 65536, 3))), 0);
    // With no editor data the id lookups answer 0xFFFFFFFF, for a null event and for an unknown
    // name alike, and there are no groups.
    EXPECT_EQ(SND_fn_ulGetEventEditorIdSnd(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(SND_fn_ulGetEditorIdFromSoundEventName("x"), 0xFFFFFFFFu);
    EXPECT_EQ(SND_fn_ulGetNumberOfSoundEventGroup(), 0u);
}

// --- The binary project.

class SoundProjectTest : public snd_test::SoundDataTest {
protected:
    // The plain project that loads as it is; each test changes just the part it is about.
    static ProjectFile Bank() {
        ProjectFile project;
        project.m_Kind = "BANK";
        return project;
    }
    // Takes the name without its extension: loading "gamesnd" reads the "gamesnd.sp0" that the
    // tests write.
    int32_t Load(const char *name = "gamesnd") { return SND_fn_bLoadProjectSnd(name); }
};

TEST_F(SoundProjectTest, NameLengthsAreCheckedBeforeTheFileIsLookedFor) {
    snd_test::Reports reports;
    // Two limits apply. Names of 33 and 36 characters pass the first check and are refused as file
    // names with code 8, while 37 already fails the project name check with code 12.
    for (size_t length : {33u, 36u}) {
        reports.Clear();
        EXPECT_EQ(Load(std::string(length, 'p').c_str()), 0);
        // A failed load reports twice, first the cause and then the general message, and the order
        // is checked as well.
        ASSERT_EQ(reports.m_List.size(), 2u);
        EXPECT_EQ(reports.m_List[0], std::make_pair(8, std::string("ERROR: Filename is too long.")));
        EXPECT_EQ(reports.m_List[1], std::make_pair(8, std::string("ERROR: Cannot initialize project.")));
    }
    reports.Clear();
    EXPECT_EQ(Load(std::string(37, 'p').c_str()), 0);
    ASSERT_EQ(reports.m_List.size(), 2u);
    EXPECT_EQ(reports.m_List[0], std::make_pair(12, std::string("ERROR: Project name length is too long.")));
    reports.Clear();
    // A short name passes both length checks, so only now does the load get as far as the missing
    // file.
    EXPECT_EQ(Load("absent"), 0);
    EXPECT_TRUE(reports.Has(12, "ERROR: Cannot open project file."));
}

TEST_F(SoundProjectTest, HeaderChecks) {
    snd_test::Reports reports;
    // Taken before the first load, so that each refused project can be shown to give back all the
    // memory it took.
    uint32_t before = LiveBlocks();
    // Offsets below 160 damage the header. At 160 stands the record of the first bank set, whose
    // name takes 36 bytes and whose entry offset is 40 bytes in, so filling those 36 bytes leaves
    // the name without a terminator. Version 10.5 is refused because the library's data version is
    // 10.4.
    struct Case {
        const char *what;
        std::function<void(ProjectFile &)> project; // damage before writing
        std::function<void(Bytes &)> bytes;         // and after
        int32_t code;
        const char *message;
    } cases[] = {
        {"version 10.5", [](ProjectFile &p) { p.m_Version = (10 << 16) + 5; }, nullptr, 13,
         "ERROR: Obsolet project file; VOSK's version and project's version doesn't match."},
        {"a table of contents of size 0", nullptr, [](Bytes &b) { PutWord(b, 68, 0); }, 13,
         "ERROR: Error reading, Size of SndToc is 0."},
        {"a localised project before any language", [](ProjectFile &p) { p.m_Localised = 1; }, nullptr, 13,
         "ERROR: This project is localised and you have not set any language."},
        {"another kind", [](ProjectFile &p) { p.m_Kind = "MAPS"; }, nullptr, 8, "ERROR: Cannot initialize project."},
        {"a header cut short", nullptr, [](Bytes &b) { b.resize(100); }, 13,
         "ERROR: Error reading, project file is corrupted."},
        {"a data block past the file", nullptr, [](Bytes &b) { PutWord(b, 36, 1 << 30); }, 13,
         "ERROR: Error reading, project file is corrupted."},
        {"a data offset past the file", nullptr, [](Bytes &b) { PutWord(b, 32, 1 << 20); }, 13,
         "ERROR: Error seeking, project file is corrupted."},
        {"a reverb count past the block", nullptr, [](Bytes &b) { PutWord(b, 48, 0x7FFFFFF); }, 13,
         "ERROR: Error reading, project sections lie outside the data block."},
        {"a channel table past the block", nullptr, [](Bytes &b) { PutWord(b, 56, 0x100000); }, 13,
         "ERROR: Error reading, project sections lie outside the data block."},
        {"the table of contents past the block", nullptr, [](Bytes &b) { PutWord(b, 68, 1 << 24); }, 13,
         "ERROR: Error reading, project sections lie outside the data block."},
        {"bank entries past the block",
         nullptr, [](Bytes &b) { PutWord(b, 160 + 40, 1 << 24); }, 13,
         "ERROR: Error reading, project sections lie outside the data block."},
        {"a set name without its end",
         nullptr, [](Bytes &b) { std::memset(b.data() + 160, 'x', 36); }, 13,
         "ERROR: Error reading, project sections lie outside the data block."},
        {"an unaligned bank-set table", nullptr, [](Bytes &b) { PutWord(b, 60, 2); }, 13,
         "ERROR: Error reading, project sections lie outside the data block."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ProjectFile project = Bank();
        // One set with one bank gives the damaged entry offset and set name something to act on.
        project.m_BankSets = {{"Set", {"b1"}}};
        // A case fills in only one of its two functions, and calling an empty std::function
        // throws.
        if (c.project) c.project(project);
        Bytes bytes = BuildProject(project);
        if (c.bytes) c.bytes(bytes);
        Put("gamesnd.sp0", bytes);
        reports.Clear();
        EXPECT_EQ(Load(), 0);
        EXPECT_TRUE(reports.Has(c.code, c.message));
        EXPECT_TRUE(reports.Has(8, "ERROR: Cannot initialize project."));
        EXPECT_EQ(LiveBlocks(), before);
        // A set registered before the load failed would point into freed project data, so the
        // lookup must find nothing.
        EXPECT_EQ(SND_fn_hLoadBankSetSnd("Set", 1), nullptr); // no set survived
    }
    reports.Clear();
    // After nothing but failed loads there is no project, so this query reports instead of reading
    // one.
    EXPECT_EQ(SND_fn_pGetBinRes(0), nullptr);
    EXPECT_TRUE(reports.Has(0, "ERROR: Cannot get binary resource, project has not been initialized yet."));
}

TEST_F(SoundProjectTest, SectionsReachTheirLayers) {
    snd_test::Reports reports;
    ProjectFile project = Bank();
    project.m_Kind = "bank"; // the kind is compared ignoring case
    project.m_ReverbEffects = {3, 9};
    project.m_Channels = {{"Music", 4}, {"Ambience", 6}};
    project.m_BankSets = {{"Empty", {}}, {"Level", {"b1", "b2"}}};
    project.m_Toc = {{"b1.SB0", false}};
    project.m_EnvironmentKind = 2;
    // The counts are in entries and not in bytes: 12 bytes for 3 entries and 8 bytes for 2, so 4
    // bytes each.
    project.m_EnvironmentTables = {Bytes(12, 1), Bytes(8, 2)};
    project.m_EnvironmentCounts = {3, 2};
    project.m_FadeDurations = {65536, 2 * 65536, 0, 3 * 65536, 4 * 65536, 5 * 65536};
    project.m_FadeCurves = {1, 2, 3, 4, 5, 6};
    project.m_RollOff = {2 * 65536, -1, 3 * 65536, 9 * 65536};
    Bytes bytes = BuildProject(project);
    PutWord(bytes, 160 + 40, 8); // the empty set's entry offset is set, its count 0
    Put("gamesnd.sp0", bytes);
    // One load has to spread the sections over several layers; the checks below ask each layer
    // through its own functions instead of reading the project data.
    ASSERT_EQ(Load(), 1);
    EXPECT_TRUE(reports.m_List.empty());
    EXPECT_EQ(LoadMode, 0);
    EXPECT_NE(SND_fn_pGetReverbEffectTool(9), nullptr);
    // Effect 5 is not in the project, so the lookup answers null and does not fall back on another
    // effect.
    EXPECT_EQ(SND_fn_pGetReverbEffectTool(5), nullptr);
    ASSERT_NE(SND_fn_pstFindMttChannelTool(6), nullptr);
    EXPECT_STREQ(SND_fn_pstFindMttChannelTool(6)->sz_Name, "Ambience");
    // The file was stored as "b1.SB0", so the lookup ignores case.
    EXPECT_EQ(SND_fn_lFindInSndTocSnd("B1.sb0"), 2);
    EXPECT_EQ(SND_fn_lGetMaxStreamsTool(), 4);
    ASSERT_EQ(m_StandIns.m_Environment.size(), 5u);
    EXPECT_EQ(m_StandIns.m_Environment[0], 2u);
    EXPECT_NE(m_StandIns.m_Environment[1], 0u); // kind 2: the tables became addresses
    EXPECT_EQ(m_StandIns.m_Environment[2], 3u);
    // Index 4 is the fifth duration in the list, and index 5 below the sixth curve, so both lists
    // keep the file's order.
    EXPECT_EQ(SND_fn_rGetFadeDefaultDurationSnd(4), 4 * 65536);
    EXPECT_EQ(SND_fn_lGetFadeDefaultCurveSnd(5), 6);
    RollOffParams rollOff;
    SND_fn_vGetDefaultRollOff(&rollOff);
    EXPECT_EQ(rollOff.DistSatur, 2 * 65536);
    EXPECT_EQ(rollOff.DistInaudible, 9 * 65536);
    EXPECT_EQ(SND_fn_lGetBankModeSnd(), 2);
    SND_tdstBankSet *empty = SND_fn_hLoadBankSetSnd("empty", 1);
    ASSERT_NE(empty, nullptr);
    // The count decides, not the offset: an empty set gets no entry pointer even though its offset
    // was set to 8.
    EXPECT_EQ(empty->p_Entries, nullptr);
    SND_tdstBankSet *level = SND_fn_hLoadBankSetSnd("LEVEL", 1);
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->l_EntryCount, 2);
    EXPECT_STREQ(level->p_Entries[1].sz_Name, "b2");
    // Unloading has to clear the layers too, since their entries came from the project's data. The
    // manager is told once, and a second unload finds nothing and answers 0.
    EXPECT_EQ(SND_fn_bUnLoadProjectSnd(), 1);
    EXPECT_EQ(SND_fn_pGetReverbEffectTool(9), nullptr);
    EXPECT_EQ(SND_fn_lGetMttChannelCountTool(), 0);
    EXPECT_EQ(Count("project gone"), 1);
    EXPECT_EQ(SND_fn_bUnLoadProjectSnd(), 0);
}

TEST_F(SoundProjectTest, LoadGoesOnPastABadDefaultRollOffAndNeedsAManager) {
    snd_test::Reports reports;
    RollOffParams before;
    SND_fn_vGetDefaultRollOff(&before);
    // A saturation of 0 and a negative one are both refused. The load still succeeds, but the
    // whole roll-off is dropped: the valid maximum of 5 * 65536 is not taken over either.
    for (int32_t satur : {0, -65536}) {
        ProjectFile project = Bank();
        project.m_RollOff = {satur, 5 * 65536, -1, -1};
        PutProject(project);
        reports.Clear();
        ASSERT_EQ(Load(), 1);
        EXPECT_TRUE(reports.Has(8, "DistSatur must be greater than 0."));
        RollOffParams now;
        SND_fn_vGetDefaultRollOff(&now);
        EXPECT_EQ(now.DistSatur, before.DistSatur);
        EXPECT_EQ(now.DistMax, before.DistMax);
        // Unloaded in each round, so the next load does not start on top of this project.
        SND_fn_bUnLoadProjectSnd();
    }
    // The environment block goes to the manager: without one, no project.
    SND_fn_vDesInitTool();
    // Counted after the manager is gone, so the comparison measures the failed load alone.
    uint32_t blocks = LiveBlocks();
    reports.Clear();
    EXPECT_EQ(Load(), 0);
    // Only the general message comes here. A missing manager is not a fault in the file, so no
    // cause is reported before it.
    EXPECT_EQ(reports.m_List, (std::vector<std::pair<int32_t, std::string>>{{8, "ERROR: Cannot initialize project."}}));
    EXPECT_EQ(LiveBlocks(), blocks);
    // A manager that is not ready fails the load after the layer started, and stops it again.
    ASSERT_EQ(SND_fn_bInitTool(nullptr), 1);
    // The manager exists again but says it is not ready, so this load gets further than the
    // previous one before it fails.
    m_StandIns.m_ManagerReady = 0;
    EXPECT_EQ(Load(), 0);
    // The count from before the manager came back still holds, so neither its start nor the undone
    // load leaves a block behind.
    EXPECT_EQ(LiveBlocks(), blocks);
}

TEST_F(SoundProjectTest, ALocalisedProjectLoadsOnceALanguageIsSet) {
    snd_test::Reports reports;
    ProjectFile project = Bank();
    project.m_Localised = 1;
    // The file is written once and loaded twice; the language set in between is all that changes
    // the result.
    PutProject(project);
    EXPECT_EQ(Load(), 0);
    SND_fn_vSetCurrentLangDirectory("english");
    EXPECT_EQ(Load(), 1);
    EXPECT_EQ(SND_fn_bIsProjectLocalisedSnd(), 1);
}

TEST(SoundVersion, PartsOfTheVersionText) {
    int32_t major, minor, patch;
    // A leading letter is skipped and the result is (major << 16) + minor. The patch number is
    // only returned through its pointer, so 10.4.2 and 10.4.7 give the same number.
    EXPECT_EQ(SND_fn_lParseVersionSnd("M10.4.2", &major, &minor, &patch), (10 << 16) + 4);
    EXPECT_EQ(std::vector<int32_t>({major, minor, patch}), std::vector<int32_t>({10, 4, 2}));
    // Parts missing from the text are set to 0 and not left unwritten.
    SND_fn_lParseVersionSnd("7", &major, &minor, &patch);
    EXPECT_EQ(std::vector<int32_t>({major, minor, patch}), std::vector<int32_t>({7, 0, 0}));
    // Projects are compared with this number, which is why the header test can use minor 5 as a
    // version that does not match.
    EXPECT_EQ(SND_fn_lDataVersionSnd(), (10 << 16) + 4);
}

} // namespace
