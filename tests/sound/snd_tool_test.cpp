// Locks, strings, the tool interface with and without a sound manager, the
// tool state and the resource records.
#include "sound/library/SNDthread.h"
#include "sound/library/SNDtool.h"

#include "sound/snd_reports.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Only the sign of a comparison is checked, not its size. "abcd" against "ABC" is equal for three
// letters once folded, then greater because it is longer.
TEST(SoundStrings, CompareFoldOnlyAsciiLetters) {
    EXPECT_EQ(SND_fn_lStriCmp("Abc", "aBC"), 0);
    EXPECT_LT(SND_fn_lStriCmp("abc", "abd"), 0);
    EXPECT_GT(SND_fn_lStriCmp("abcd", "ABC"), 0);
    EXPECT_NE(SND_fn_lStriCmp("\xC9", "\xE9"), 0); // letters outside A..Z are not folded
    // In ASCII '[' and '{' are 32 apart, just as 'A' and 'a' are, so folding by that bit without a
    // range check would make them equal.
    EXPECT_NE(SND_fn_lStriCmp("[", "{"), 0);
    char text[] = "MiXeD \xC9";
    EXPECT_STREQ(SND_fn_lStrLwr(text), "mixed \xC9");
    // An empty text gives 0, and the number ends at the first character that is not a digit: the
    // 'x' in "-42x7" and the point in "10.4".
    EXPECT_EQ(SND_fn_lAtoiSnd(""), 0);
    EXPECT_EQ(SND_fn_lAtoiSnd("-42x7"), -42);
    EXPECT_EQ(SND_fn_lAtoiSnd("10.4"), 10);
}

// The destination holds 36 characters and a terminator. Filling it with 'y' first leaves no zero
// byte in it, so a length of 36 proves that the copy writes the terminator itself even when the
// source, 40 characters here, is cut.
TEST(SoundStrings, BoundedCopyKeepsWhatFitsAndReports) {
    snd_test::Reports reports;
    std::string source(40, 'x');
    char destination[37];
    std::memset(destination, 'y', sizeof destination);
    SND_fn_vStrncpy(destination, source.c_str(), sizeof destination);
    EXPECT_EQ(std::strlen(destination), 36u);
    EXPECT_TRUE(reports.Has(8, "Could not copy entirely source into destination string."));
    reports.Clear();
    // 36 characters and the terminator fill all 37 bytes. Nothing is lost, so nothing may be
    // reported, which is why the earlier report is cleared first.
    SND_fn_vStrncpy(destination, std::string(36, 'z').c_str(), sizeof destination); // exactly fits
    EXPECT_EQ(std::string(destination), std::string(36, 'z'));
    EXPECT_TRUE(reports.m_List.empty());
}

// The locks of a process that never started them: the "threadsafe" death-test
// style runs the statement in a fresh run of this program, whatever ran before.
TEST(SoundLocks, TakingTheLocksBeforeTheirStartReportsAndReturns) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in a child process, where a failed EXPECT would not count in the parent.
    // The result is therefore gathered in one flag and handed back through the exit code and
    // stderr. Each lock gives two reports, code 4 and then code 31 with its text, hence four in
    // all. The quit calls must also return on locks that were never started, or the exit is not
    // reached.
    EXPECT_EXIT(
        {
            snd_test::Reports reports;
            SND_fn_vEnterCriticalSectionThreadSnd_();
            EnterCriticalSectionTool_();
            const bool reported =
                reports.m_List.size() == 4u && reports.m_List[0] == std::make_pair(4, std::string()) &&
                reports.m_List[1] ==
                    std::make_pair(31, std::string("g_hMutexSnd is NULL; maybe VOSK is currenlty not initialized.")) &&
                reports.m_List[3] ==
                    std::make_pair(31, std::string("g_hMutexTool is NULL; maybe VOSK is currenlty not initialized."));
            SND_fn_vQuitCriticalSectionThreadSnd();
            QuitCriticalSectionTool();
            std::fprintf(stderr, reported ? "reported\n" : "not as expected\n");
            std::_Exit(reported ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "reported");
}

// The start returns with both locks taken by the calling thread, so it has to be followed by one
// quit for each before another thread could enter.
TEST(SoundLocks, StartHoldsBothAndRecordsTakers) {
    snd_test::Reports reports;
    SND_fn_vInitThreadSnd();
    // The lock record keeps at most 128 characters of the taker's name: the 200 given here are
    // cut, while the line number is stored as it is.
    SND_fn_vMouchardThreadsnd(std::string(200, 'f').c_str(), 12);
    EXPECT_EQ(std::strlen(SND_fn_pstGetSoundLockRecord()->sz_Text), 128u);
    EXPECT_EQ(SND_fn_pstGetSoundLockRecord()->l_Line, 12);
    QuitCriticalSectionTool();
    SND_fn_vQuitCriticalSectionThreadSnd();
    {
        // The guard takes the tool lock until the end of the block, and the number given to it
        // appears as the line in the record's text. The second guard is taken by the same thread
        // while the first still holds, so a lock that was not recursive would block here.
        SND_tdstToolLock hold(77);
        EXPECT_STREQ(SND_fn_pstGetToolLockRecord()->sz_Text, "Enter: ToolArch\\sndxdtool Line 77\n");
        SND_tdstToolLock again(78); // recursive
    }
    EXPECT_TRUE(reports.m_List.empty());
    // Entering a lock after its shutdown gives the single report 31, where a lock that was never
    // started gives 4 and then 31.
    SND_fn_vDesInitThreadSnd();
    SND_fn_vEnterCriticalSectionThreadSnd_();
    EXPECT_EQ(reports.Codes(), std::vector<int32_t>{31});
}

// Gives each test started locks, a fresh tool state and no manager. A test that wants a manager
// installs its own table and then calls SND_fn_bInitTool.
class ToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        SND_fn_vInitThreadSnd();
        // The start leaves both locks held. They are released here so that the test body begins
        // with neither.
        QuitCriticalSectionTool();
        SND_fn_vQuitCriticalSectionThreadSnd();
        SND_fn_vInitToolState();
    }
    void TearDown() override {
        // Order matters: the tool is ended while the manager's table is still installed, then the
        // tables are removed, then the state is freed, and the locks go last. A test may already
        // have ended the tool itself, so this call can be the second one.
        SND_fn_vDesInitTool();
        SND_SetSoundManagerOps(nullptr);
        SND_SetRendererOps(nullptr);
        SND_fn_vFreeToolState();
        SND_fn_vDesInitThreadSnd();
    }
};

// No manager table is installed, so the made-up voice handle has nobody to reach and is never a
// real object. Functions that return nothing only have to come back.
TEST_F(ToolTest, WithoutAManagerEveryFunctionAnswersItsNeutralValue) {
    snd_test::Reports reports;
    SND_tdhToolVoice voice = reinterpret_cast<SND_tdhToolVoice>(intptr_t(0x1000));
    EXPECT_EQ(SND_fn_bInitTool(nullptr), 0);
    EXPECT_EQ(SND_fn_hPlayTool(nullptr, nullptr, 0), SND_C_NoToolVoice);
    // Positions are 16.16 fixed point, so -65536 is -1, which differs from the 0 of a voice at its
    // start.
    EXPECT_EQ(SND_gst_ToolVoiceOps.p_fn_GetPosition(voice), -65536);
    EXPECT_EQ(SND_gst_ToolVoiceOps.p_fn_IsPlaying(voice), 0);
    EXPECT_EQ(SND_gst_ToolVoiceOps.p_fn_Update(voice, nullptr), 0);
    SND_gst_ToolVoiceOps.p_fn_Pause(voice);
    SND_gst_ToolVoiceOps.p_fn_Resume(voice);
    SND_gst_ToolVoiceOps.p_fn_Stop(voice);
    EXPECT_EQ(SND_fn_lSetRendererModeTool(3), 0);
    EXPECT_EQ(SND_fn_bSetEnvironmentBlockTool(nullptr), 0);
    EXPECT_EQ(SND_fn_hCreateMicroTool(nullptr), SND_C_NoMicrophone);
    EXPECT_EQ(SND_fn_hTransitionPlayTool(nullptr, nullptr, nullptr, 0, 0), SND_C_NoToolVoice);
    EXPECT_EQ(SND_fn_bTransitionUpdateTool(voice, nullptr), 0);
    EXPECT_EQ(SND_fn_rTransitionPositionTool(voice), -65536);
    EXPECT_EQ(SND_fn_bTransitionSetNextTool(voice, nullptr), 0);
    // Unlike its neighbours, this one answers 1 without a manager, so code waiting for the project
    // to load does not wait for ever.
    EXPECT_EQ(SND_fn_bProjectLoadedTool(), 1);
    SND_fn_vSynchroTool();
    // Everything up to here stays silent. Setting a reverb effect is the call that reports the
    // absent manager.
    EXPECT_TRUE(reports.m_List.empty());
    SND_fn_vSetReverbEffectTool(3);
    EXPECT_TRUE(reports.Has(8, "Cannot set effect until Manager has been initialized."));
}

// A sound manager stand-in that records what it is asked.
struct Recorder {
    // One text for each recorded call, in the order received, with the arguments a test compares.
    std::vector<std::string> calls;
    // The answer given to p_fn_HasRenderer; a test clears it to act as a manager without a
    // renderer.
    bool renderer = true;
    SND_tdstOutputFormat format{};
};
// The table holds plain function pointers, so its lambdas cannot capture and find their recorder
// here. They do not check for null: it must be set whenever the tool may call the manager.
Recorder *g_recorder = nullptr;

// Functions not filled in here stay null in the table, so a test that needs another one must add
// it. The position and renderer queries answer without recording, and so do not appear in the
// expected call lists.
SND_tdstSoundManagerOps RecordingManager() {
    SND_tdstSoundManagerOps ops{};
    ops.p_fn_Create = [](const SND_tdstOutputFormat *format, const void *) {
        g_recorder->format = *format;
        g_recorder->calls.push_back("create");
        return int32_t(1);
    };
    ops.p_fn_Destroy = [] { g_recorder->calls.push_back("destroy"); };
    ops.p_fn_Play = [](void *, const SoundPlayParams *, int32_t extra) {
        g_recorder->calls.push_back("play " + std::to_string(extra));
        return reinterpret_cast<SND_tdhToolVoice>(intptr_t(0x2000));
    };
    ops.p_fn_GetPosition = [](SND_tdhToolVoice) { return SND_tdstReal(65536 * 3); };
    ops.p_fn_HasRenderer = [] { return g_recorder->renderer; };
    ops.p_fn_SetReverbEffect = [](int32_t id) { g_recorder->calls.push_back("reverb " + std::to_string(id)); };
    ops.p_fn_FrameUpdate = [] { g_recorder->calls.push_back("frame"); };
    ops.p_fn_SetTrackVolume = [](SND_tdstReal, SND_tdstReal, int32_t, int32_t track, int32_t channel) {
        g_recorder->calls.push_back("track volume " + std::to_string(track) + " " + std::to_string(channel));
    };
    return ops;
}

TEST_F(ToolTest, AManagerIsReachedUnderTheToolLock) {
    Recorder recorder;
    g_recorder = &recorder;
    // Static, so that the address given to the tool stays valid after the test body, when TearDown
    // still runs with the table installed.
    static const SND_tdstSoundManagerOps ops = RecordingManager();
    SND_SetSoundManagerOps(&ops);
    snd_test::Reports reports;
    ASSERT_EQ(SND_fn_bInitTool(nullptr), 1);
    EXPECT_EQ(recorder.format.ul_Rate, 44100u); // no options file: the default
    EXPECT_EQ(recorder.format.uw_Channels, 2);
    EXPECT_EQ(SND_fn_hPlayTool(nullptr, nullptr, 7), reinterpret_cast<SND_tdhToolVoice>(intptr_t(0x2000)));
    EXPECT_EQ(SND_fn_pstGetToolLockRecord()->ull_Thread != 0, true);
    EXPECT_EQ(SND_gst_ToolVoiceOps.p_fn_GetPosition(nullptr), 65536 * 3);
    SND_fn_vSetReverbEffectTool(5);
    // With the renderer gone, effect 6 is reported and not passed on: the list below holds "reverb
    // 5" but no "reverb 6".
    recorder.renderer = false;
    SND_fn_vSetReverbEffectTool(6);
    EXPECT_TRUE(reports.Has(8, "Cannot set effect until Renderer has been initialized."));
    SND_fn_vSynchroTool();
    // The tool is ended while g_recorder is still set, because ending it calls p_fn_Destroy, which
    // writes to the recorder. The single "destroy" is recorded here, so TearDown's second call
    // must not reach the manager again.
    SND_fn_vDesInitTool();
    EXPECT_EQ(SND_fn_hPlayTool(nullptr, nullptr, 8), SND_C_NoToolVoice); // gone with the manager
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"create", "play 7", "reverb 5", "frame", "destroy"}));
    g_recorder = nullptr;
}

TEST_F(ToolTest, ChannelValuesGrowWithZeroesAndTrackVolumesStoreThem) {
    SND_tdstMttChannelSource sources[2] = {};
    std::strcpy(sources[0].sz_Name, "Music");
    sources[0].l_Id = 4;
    std::strcpy(sources[1].sz_Name, "Ambience");
    sources[1].l_Id = 9;
    SND_fn_vSetMttChannelListTool(sources, 2);
    ASSERT_EQ(SND_fn_lGetMttChannelCountTool(), 2);
    SND_tdstMttChannel *channel = SND_fn_pstFindMttChannelTool(9);
    ASSERT_NE(channel, nullptr);
    EXPECT_STREQ(channel->sz_Name, "Ambience");
    SND_fn_vSetMttChannelValueTool(11, 0, 9);
    SND_fn_vSetMttChannelValueTool(12, 1, 9);
    // Index 5 on a channel with two values grows it to six: 11 and 12 are kept, indices 2 to 4
    // become zero, and 55 goes last.
    SND_fn_vSetMttChannelValueTool(55, 5, 9);
    ASSERT_EQ(channel->l_ValueCount, 6);
    EXPECT_EQ(std::vector<SND_tdstReal>(channel->p_Values, channel->p_Values + 6),
              (std::vector<SND_tdstReal>{11, 12, 0, 0, 0, 55}));
    SND_fn_vSetMttChannelValueTool(1, -1, 9); // nothing for a negative index or an unknown channel
    SND_fn_vSetMttChannelValueTool(1, 0, 77);
    EXPECT_EQ(channel->l_ValueCount, 6);
    SND_fn_vFreeMttChannelValuesTool(channel);
    EXPECT_EQ(channel->l_ValueCount, 0);
    EXPECT_EQ(channel->p_Values, nullptr);

    // Through the tool: only with a manager.
    SND_fn_vSetTrackVolumeTool(33, 0, 0, 2, 4);
    // The volume call above found no manager, so it stored nothing for the channel either.
    EXPECT_EQ(SND_fn_pstFindMttChannelTool(4)->l_ValueCount, 0);
    Recorder recorder;
    g_recorder = &recorder;
    static const SND_tdstSoundManagerOps ops = RecordingManager();
    SND_SetSoundManagerOps(&ops);
    ASSERT_EQ(SND_fn_bInitTool(nullptr), 1);
    // The same call now stores 33 at index 2 of channel 4, which needs three values, and also
    // passes the track and channel on to the manager.
    SND_fn_vSetTrackVolumeTool(33, 0, 0, 2, 4);
    EXPECT_EQ(SND_fn_pstFindMttChannelTool(4)->l_ValueCount, 3);
    EXPECT_EQ(SND_fn_pstFindMttChannelTool(4)->p_Values[2], 33);
    EXPECT_EQ(recorder.calls.back(), "track volume 2 4");
    SND_fn_vDesInitTool();
    g_recorder = nullptr;
}

TEST_F(ToolTest, StreamLimitsAndReverbEffects) {
    SND_fn_vSetStreamReadAheadTool(65536 * 2);
    // The read-ahead given before the maximum is not lost: it reads as 0 until the maximum is set,
    // then as the 2 in fixed point stored above.
    EXPECT_EQ(SND_fn_rGetStreamReadAheadTool(), 0); // only once the maximum is set
    EXPECT_EQ(SND_fn_lGetMaxStreamsTool(), 0);
    SND_fn_vSetMaxStreamsTool(6);
    EXPECT_EQ(SND_fn_lGetMaxStreamsTool(), 6);
    EXPECT_EQ(SND_fn_rGetStreamReadAheadTool(), 65536 * 2);
    // Two effects of 236 bytes, each with its id at the start. Byte 240 is byte 4 of the second
    // effect (240 - 236), so finding the mark there proves that id 8 leads to the second block.
    std::vector<uint8_t> effects(2 * 236);
    effects[0] = 3;
    effects[236] = 8;
    effects[240] = 0x5A;
    SND_fn_vSetReverbEffectsTool(effects.data(), 2);
    const auto *effect = static_cast<const uint8_t *>(SND_fn_pGetReverbEffectTool(8));
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect[4], 0x5A);
    EXPECT_EQ(SND_fn_pGetReverbEffectTool(4), nullptr);
}

// A stored multitrack record (104 bytes) and its bank data block.
struct MultiTrackRecordBytes {
    std::vector<uint8_t> stored = std::vector<uint8_t>(128);
    std::vector<uint8_t> data = std::vector<uint8_t>(64);
    // Copies the value bytewise, so any offset will do, but the caller must leave four bytes after
    // it: the bounds are not checked.
    void Put(std::vector<uint8_t> &bytes, size_t at, int32_t value) { std::memcpy(&bytes[at], &value, 4); }
    MultiTrackRecordBytes() {
        // Pairs of byte offset and value. Offset 12 holds where the tracks start in the data
        // block, 32 their count, 44 whether the part is streamed, and 100 is the last word, so the
        // record ends at byte 104.
        const int32_t words[][2] = {{0, 501}, {4, TYPE_MULTITRACK}, {12, 8}, {20, -65536}, {24, 4}, {28, 176400},
                                    {32, 2}, {36, 1}, {40, 1}, {44, 1}, {88, 4096}, {96, 1000}, {100, 250}};
        for (auto &word : words) Put(stored, word[0], word[1]);
        // The 15 characters of the name and its terminator make the 16 bytes.
        std::memcpy(&stored[48], "music/theme.mtt", 16);
        // Two track records from byte 8 of the data: rate, bits | channels, decoder, volume, samples.
        Put(data, 8, 22050);
        // The low half holds 16 bits per sample and the high half the channel count, 1 here and 2
        // in the second track. A track takes 20 bytes, so the second starts at 28 and both end at
        // 48.
        Put(data, 12, 16 | 1 << 16);
        Put(data, 24, 88200);
        Put(data, 28, 44100);
        Put(data, 32, 16 | 2 << 16);
    }
};

TEST(SoundRecords, AMultiTrackRecordIsFilledFromItsStoredRecord) {
    MultiTrackRecordBytes source;
    SND_tdstMultiTrackRecord record{};
    // Set before filling to show that the fill leaves the loaded state as it was.
    record.l_Loaded = 1;
    ASSERT_EQ(SND_fn_bFillMultiTrackRecordTool(&record, source.stored.data(), 128, source.data.data(), 64), 1);
    EXPECT_EQ(record.l_Id, 501);
    EXPECT_EQ(record.l_Kind, TYPE_MULTITRACK);
    EXPECT_EQ(record.r_Volume, -65536);
    EXPECT_EQ(record.l_Loaded, 1);
    EXPECT_EQ(record.l_ChannelId, 4);
    EXPECT_EQ(record.ul_ReadAhead, 176400u);
    EXPECT_EQ(record.l_TrackCount, 2);
    EXPECT_EQ(record.l_Word36, 1);
    EXPECT_EQ(record.l_Looping, 1);
    EXPECT_EQ(record.st_Part.l_Streamed, 1);
    EXPECT_STREQ(record.st_Part.sz_FileName, "music/theme.mtt");
    EXPECT_EQ(record.st_Part.ul_FileOffset, 4096u);
    EXPECT_EQ(record.st_Part.ul_ReadAhead, 176400u);
    EXPECT_EQ(record.st_Part.ul_Length, 1000u);
    EXPECT_EQ(record.st_Part.ul_SecondLength, 250u);
    // The tracks are not copied: the record points into the data block, which must therefore live
    // as long as the record is used.
    EXPECT_EQ(record.p_Tracks, source.data.data() + 8);
    EXPECT_EQ(record.l_TrackCount2, 2);
    auto *header = reinterpret_cast<SND_tdstResourceHeader *>(&record);
    EXPECT_EQ(header->l_Fifth, 4); // the channel id, read across kinds
    EXPECT_EQ(SND_fn_lGetChannelCountTool(header), 2);
    EXPECT_EQ(SND_fn_lGetLengthClassTool(header), 2);
    // The first track's 88200 samples at 22050 a second last 4 s.
    EXPECT_EQ(SND_fn_rGetMultiTrackDurationTool(&record), 65536 * 4);
    EXPECT_EQ(SND_fn_lGetMultiTrackChannelTool(&record), 4);
    uint32_t flags = 0;
    SND_fn_vGetRendererFlagsTool(header, &flags);
    EXPECT_EQ(flags, 1u);
    EXPECT_EQ(SND_fn_bIsStoredStreamedTool(source.stored.data(), 128), 1);
    EXPECT_EQ(SND_fn_bIsSoftwareMixedTool(header), 1);
    // Releasing clears the kind, so the record has to be filled again before the in-memory case.
    SND_fn_vReleaseRecordTool(header);
    EXPECT_EQ(record.l_Kind, 0);

    // In memory: the data block is the part's data.
    source.Put(source.stored, 44, 0);
    ASSERT_EQ(SND_fn_bFillMultiTrackRecordTool(&record, source.stored.data(), 128, source.data.data(), 64), 1);
    EXPECT_EQ(record.st_Part.p_Data, source.data.data());
}

TEST(SoundRecords, AMultiTrackWhoseTracksLieOutsideItsDataIsRefused) {
    struct Case {
        int32_t first, tracks;
        uint32_t dataSize, storedSize;
    };
    // In order: two tracks end at 48, one byte past 47; one track from 60 ends at 80; a start past
    // the end is refused even with no tracks; a negative start; a negative count; a count whose
    // size in bytes needs more than 32 bits; and a stored record of 100 bytes, short of its 104.
    const Case cases[] = {{8, 2, 47, 128}, {60, 1, 64, 128}, {65, 0, 64, 128}, {-4, 1, 64, 128},
                          {8, -1, 64, 128}, {8, 0x10000000, 64, 128}, {8, 2, 64, 100}};
    for (const Case &c : cases) {
        MultiTrackRecordBytes source;
        source.Put(source.stored, 12, c.first);
        source.Put(source.stored, 32, c.tracks);
        SND_tdstMultiTrackRecord record{};
        // A mark that the fill would overwrite with 501, so keeping it shows that the checks come
        // before the id is written.
        record.l_Id = 77;
        EXPECT_EQ(SND_fn_bFillMultiTrackRecordTool(&record, source.stored.data(), c.storedSize, source.data.data(),
                                                   c.dataSize), 0) << c.first << " " << c.tracks;
        EXPECT_EQ(record.l_Id, 77); // untouched
    }
}

TEST(SoundRecords, SilencesAndSamplesAnswerByKind) {
    std::vector<uint8_t> stored(28);
    // Seven words make the 28 bytes: the volume, -5, is at byte 20 and the duration, half a
    // second, at byte 24. One byte less is refused below.
    const int32_t words[] = {9, TYPE_SILENCE, 0, 0, 0, -5 * 65536, 65536 / 2};
    std::memcpy(stored.data(), words, sizeof words);
    SND_tdstSilenceRecord silence{};
    ASSERT_EQ(SND_fn_bFillSilenceRecordTool(&silence, stored.data(), 28), 1);
    EXPECT_EQ(silence.l_Id, 9);
    EXPECT_EQ(silence.r_Volume, -5 * 65536);
    EXPECT_EQ(silence.r_Duration, 65536 / 2);
    EXPECT_EQ(SND_fn_bFillSilenceRecordTool(&silence, stored.data(), 27), 0);
    silence.l_Loaded = 1;
    auto *header = reinterpret_cast<SND_tdstResourceHeader *>(&silence);
    uint32_t flags = 0;
    SND_fn_vGetRendererFlagsTool(header, &flags);
    EXPECT_EQ(flags, 0u);
    SND_fn_vReleaseRecordTool(header);
    EXPECT_EQ(silence.l_Kind, 0);

    struct Case {
        int32_t loaded, streamed, software;
        uint32_t flags;
    };
    // A loaded sample gives 1 when streamed and mixed in software, 2 when only streamed, and 4
    // when in memory. The last row differs from the third only in not being loaded, which takes
    // precedence over the other fields and is also reported.
    const Case cases[] = {{1, 1, 1, 1}, {1, 1, 0, 2}, {1, 0, 0, 4}, {0, 0, 0, 80000000}};
    for (const Case &c : cases) {
        snd_test::Reports reports;
        SND_tdstSampleRecord sample{};
        sample.l_Id = 31;
        sample.l_Kind = TYPE_SAMPLE;
        sample.l_Loaded = c.loaded;
        sample.st_Part.l_Streamed = c.streamed;
        sample.l_SoftwareMixed = c.software;
        uint32_t sampleFlags = 0;
        SND_fn_vGetRendererFlagsTool(reinterpret_cast<SND_tdstResourceHeader *>(&sample), &sampleFlags);
        EXPECT_EQ(sampleFlags, c.flags);
        // Checked both ways: the report must appear for the unloaded sample and be absent for the
        // loaded ones.
        EXPECT_EQ(reports.Has(20, "The resource 31 is not currently loaded in the project"), !c.loaded);
    }
    SND_tdstSampleRecord sample{};
    sample.l_Kind = TYPE_SAMPLE;
    sample.uw_Channels = 2;
    sample.ul_SampleRate = 22050;
    sample.st_Part.ul_SecondLength = 44100;
    sample.l_Looping = 1;
    // 44100 over a rate of 22050 gives 2 s; the two channels do not shorten it.
    EXPECT_EQ(SND_fn_rGetSampleDurationTool(&sample), 65536 * 2);
    EXPECT_EQ(SND_fn_lGetChannelCountTool(reinterpret_cast<SND_tdstResourceHeader *>(&sample)), 2);
    EXPECT_EQ(SND_fn_bIsSampleLoopingTool(&sample), 1);
    EXPECT_EQ(SND_fn_lGetVoiceCostTool(nullptr), 1);
    EXPECT_EQ(SND_fn_bFillSampleRecordTool(&sample, nullptr), 0); // no renderer
}

} // namespace
