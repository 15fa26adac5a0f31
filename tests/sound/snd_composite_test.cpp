// Composite resources: loaders over stored records and data blocks, and the
// plays of sequences, switches, randoms, themes and multilayers.
#include "sound/snd_voice_fixture.h"

#include "sound/library/SNDbytes.h"

#include <cstring>
#include <set>

namespace {

using snd_test::VoiceTest;

// A stored composite record and its data block.
struct StoredComposite {
    // Starts as zeros, so any word a test leaves unset is loaded as 0.
    std::vector<uint8_t> m_Stored = std::vector<uint8_t>(128);
    std::vector<uint8_t> m_Data;
    StoredComposite(int32_t id, int32_t kind) {
        Set(0, id);
        Set(4, kind);
    }
    void Set(uint32_t offset, int32_t value) { SND_fn_vSetStoredWordSnd(m_Stored.data(), offset, value); }
    // Appends words to the data block; answers their offset.
    uint32_t Append(std::initializer_list<int32_t> words) {
        // Taken before the block grows, so it names the first new word. Blocks of four, six and
        // seven words appended in turn land at 0, 16 and 40, and tables refer to each other by
        // these offsets.
        uint32_t offset = uint32_t(m_Data.size());
        m_Data.resize(m_Data.size() + 4 * words.size());
        uint32_t at = offset;
        for (int32_t word : words) SND_fn_vSetStoredWordSnd(m_Data.data(), (at += 4) - 4, word);
        return offset;
    }
    // The pointers lead into the two vectors, and Append can move the data block, so take the
    // source only after the last Append.
    SND_tdstResourceSource Source() const { return {m_Stored.data(), nullptr, 0, m_Data.data(), uint32_t(m_Data.size())}; }
};

// Tests either load a record through the loader or fill its composite part by hand. A record
// filled by hand points at arrays the test owns and must be listed in m_Borrowed.
class CompositeTest : public VoiceTest {
protected:
    // Loads through the resource layer's loader: the loaded word.
    int32_t Load(SoundResource *record, const StoredComposite &stored) {
        SND_tdstResourceSource source = stored.Source();
        return record->st_Header.l_Loaded = SND_fn_bLoadCompositeResSnd(&source, record);
    }
    // Leaf i carries i as its id, so the list of played ids reads directly as element indices. The
    // start and end are indices too, and both belong to the loop. Use this once per test: a second
    // call empties the vector that the first record still points into.
    SoundResource *Sequence(int32_t count, int32_t loopFlag, int32_t start, int32_t end, int32_t loopCount) {
        SoundResource *record = Record(0x400, TYPE_SEQUENCE);
        auto *sequence = reinterpret_cast<SND_tdstSequenceRecord *>(record->auc_Composite);
        m_Elements.clear();
        for (int32_t i = 0; i < count; ++i) m_Elements.push_back(Leaf(i));
        sequence->pp_Elements = m_Elements.data();
        sequence->l_ElementCount = count;
        sequence->l_LoopFlag = loopFlag;
        sequence->l_LoopStart = start;
        sequence->l_LoopEnd = end;
        sequence->l_LoopCount = loopCount;
        m_Borrowed.push_back(record);
        return record;
    }
    // Polls until the sequence ends or max polls, ending each element after it starts.
    std::vector<int32_t> RunSequence(SND_tdhSndVoice voice, int32_t polls) {
        // The poll in the loop condition moves the sequence on, and the body then ends the newest
        // tool voice. Poll 1 finds element 0 playing and each later poll starts the next element,
        // so 40 polls of an endless loop give 40 plays.
        for (int32_t i = 0; i < polls && SND_fn_bIsVoicePlayingSnd(voice); ++i) m_Tool.m_Voices.back().b_Alive = false;
        return m_Tool.Played();
    }
    void TearDown() override {
        // Wipes the composite part after its first 16 bytes. This has to come before the base
        // teardown: arrays local to a test body no longer exist by now, so no pointer to them may
        // be followed.
        for (SoundResource *record : m_Borrowed) std::memset(record->auc_Composite + 16, 0, sizeof record->auc_Composite - 16);
        VoiceTest::TearDown();
    }
    std::vector<SoundResource *> m_Elements;
    std::vector<SoundResource *> m_Borrowed; // records whose arrays belong to the test
};

// With a loop from 1 to 3 and a count of 2, the section plays once and is repeated twice: 0, then
// 1 2 3 three times, then 4, which makes 1 + 9 + 1 = 11 plays.
TEST_F(CompositeTest, SequenceLoopsItsSectionCountPlusOneTimes) {
    SoundResource *sequence = Sequence(5, 1, 1, 3, 2);
    SoundPlayParams params = Flat();
    SND_tdhSndVoice voice = SND_fn_lPlayResSnd(sequence, -1, &params, 0, nullptr);
    EXPECT_EQ(SND_fn_lGetSequenceCountSnd(), 1);
    EXPECT_EQ(RunSequence(voice, 100), (std::vector<int32_t>{0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 4}));
    EXPECT_EQ(SND_fn_bIsVoicePlayingSnd(voice), 0);
    EXPECT_EQ(SND_fn_lGetSequenceCountSnd(), 0);
}

// A count of 0 gives the loop no end, so element 2, which lies behind the section 0 to 1, is never
// reached.
TEST_F(CompositeTest, SequenceWithLoopCountZeroLoopsUntilStopped) {
    SoundResource *sequence = Sequence(3, 1, 0, 1, 0);
    SoundPlayParams params = Flat();
    SND_tdhSndVoice voice = SND_fn_lPlayResSnd(sequence, -1, &params, 0, nullptr);
    std::vector<int32_t> played = RunSequence(voice, 40);
    EXPECT_EQ(played.size(), 40u);
    EXPECT_EQ(std::set<int32_t>(played.begin(), played.end()), (std::set<int32_t>{0, 1}));
    EXPECT_EQ(SND_fn_bIsVoicePlayingSnd(voice), 1);
    SND_fn_vStopVoiceSnd(voice);
    EXPECT_EQ(m_Tool.Alive(), 0);
    EXPECT_EQ(SND_fn_lGetSequenceCountSnd(), 0);
}

// The sequence's own volume is added to the caller's at the play and again at the update. The
// update asks for -95, and -95 - 3 = -98 lies below SND_C_SilenceDb, where the result is held.
TEST_F(CompositeTest, SequenceUpdateAddsItsOffsetAndKeepsReadVariables) {
    SoundResource *sequence = Sequence(2, 0, 0, 0, 0);
    sequence->st_Header.r_Volume = -3 * SND_C_One;
    SoundPlayParams params = Flat();
    params.l_VariablesRead = 1;
    params.ar_Variables[0] = 42;
    SND_tdhSndVoice voice = SND_fn_lPlayResSnd(sequence, -1, &params, 0, nullptr);
    EXPECT_EQ(m_Tool.m_Voices[0].st_Params.r_Volume, -3 * SND_C_One);
    SoundPlayParams next = Flat();
    next.r_Volume = -95 * SND_C_One;
    EXPECT_EQ(SND_fn_bUpdateVoiceSnd(voice, &next, nullptr), 1);
    EXPECT_EQ(m_Tool.m_Voices[0].st_Params.r_Volume, SND_C_SilenceDb); // clamped
    EXPECT_EQ(m_Tool.m_Voices[0].st_Params.ar_Variables[0], 42);
    // Ends element 0 in the tool only. The next update has to notice this and start element 1 by
    // itself, without a poll in between.
    m_Tool.End(0);
    EXPECT_EQ(SND_fn_bUpdateVoiceSnd(voice, &next, nullptr), 1); // moved on to element 1
    EXPECT_EQ(m_Tool.Played(), (std::vector<int32_t>{0, 1}));
}

// The choice compares the variable named by the slot with the case values, then falls back to the
// case whose value equals the default, and otherwise chooses nothing.
TEST_F(CompositeTest, SwitchChoosesByTheSlotsVariableThenTheDefault) {
    SoundResource *a = Leaf(0xA), *b = Leaf(0xB);
    StoredComposite stored(0x500, TYPE_SWITCH);
    // Each case is two words, the resource and then the value it answers to: case 0 takes 3 and
    // case 1 takes 4.
    stored.Set(12, int32_t(stored.Append({0, 3, 0, 4})));
    stored.Set(24, 2);
    stored.Set(28, 1);
    stored.Set(32, -1);
    SoundResource *switchRes = Record(0x500, TYPE_SWITCH);
    ASSERT_EQ(Load(switchRes, stored), 1);
    auto *record = const_cast<SND_tdstSwitchRecord *>(SND_fn_pstSwitchSnd(switchRes));
    EXPECT_EQ(record->l_CaseCount, 2);
    EXPECT_EQ(record->p_Cases[0].p_Resource, nullptr); // no project: the part stays none
    record->p_Cases[0].p_Resource = a;
    record->p_Cases[1].p_Resource = b;
    SoundPlayParams params = Flat();
    params.ar_Variables[1] = 4;
    SND_tdhSndVoice voice = SND_fn_lPlayResSnd(switchRes, -1, &params, 0, nullptr);
    EXPECT_EQ(m_Tool.Played(), std::vector<int32_t>{0xB});
    SND_fn_vStopVoiceSnd(voice);
    // 9 matches neither case and the default is still -1. The play hands out a voice all the same,
    // which lets a caller tell an empty choice from a refused play.
    params.ar_Variables[1] = 9;
    voice = SND_fn_lPlayResSnd(switchRes, -1, &params, 0, nullptr);
    ASSERT_NE(voice, SND_C_NoVoice);
    EXPECT_EQ(SND_fn_bIsVoicePlayingSnd(voice), 0); // nothing chosen: ended at once
    record->l_Default = 3;
    voice = SND_fn_lPlayResSnd(switchRes, -1, &params, 0, nullptr);
    EXPECT_EQ(m_Tool.Played().back(), 0xA);
    // With this word set, an update repeats the choice. The value 4 now picks case 1, so 0xB is
    // started and 0xA stopped, which leaves one tool voice alive.
    record->l_Follow = 1;
    params.ar_Variables[1] = 4;
    EXPECT_EQ(SND_fn_bUpdateVoiceSnd(voice, &params, nullptr), 1);
    EXPECT_EQ(m_Tool.Played().back(), 0xB); // followed the parameter
    EXPECT_EQ(m_Tool.Alive(), 1);
    record->p_Cases[0].p_Resource = record->p_Cases[1].p_Resource = nullptr;
    SND_fn_vStopVoiceSnd(voice);
}

TEST_F(CompositeTest, RandomNeverRepeatsANonRepeatableEntry) {
    SND_fn_vSeedRandomSnd(1);
    SoundResource *random = Record(0x600, TYPE_RANDOM);
    // The weights add up to 65536, a total that must leave no room for silence. The 0 at the end
    // of each entry makes it non-repeatable.
    SND_tdstRandomEntry entries[2] = {{Leaf(1), 32768, 0}, {Leaf(2), 32768, 0}};
    SND_tdstRandomRecord *record = SND_fn_pstRandomSnd(random);
    record->p_Entries = entries;
    record->l_EntryCount = 2;
    // -2 is no entry index, so the first draw is not held back by an earlier one.
    record->l_Previous = record->l_LastEntry = -2;
    // The entries are local to this body and gone before TearDown runs, so the record must be
    // listed here.
    m_Borrowed.push_back(random);
    SoundPlayParams params = Flat();
    for (int32_t i = 0; i < 60; ++i) {
        SND_tdhSndVoice voice = SND_fn_lPlayResSnd(random, -1, &params, 0, nullptr);
        ASSERT_NE(voice, SND_C_NoVoice);
        ASSERT_EQ(SND_fn_pstGetVoiceSnd(voice)->l_Free, 0);
        SND_fn_vStopVoiceSnd(voice);
    }
    std::vector<int32_t> played = m_Tool.Played();
    EXPECT_EQ(played.size(), 60u); // never silence
    for (size_t i = 1; i < played.size(); ++i) EXPECT_NE(played[i], played[i - 1]) << i;

    // One entry now has the whole 65536. Since it may not follow itself, every second draw has
    // nothing to pick.
    entries[0].l_Weight = 65536;
    record->l_EntryCount = 1;
    record->l_Previous = record->l_LastEntry = -2;
    m_Tool.m_Voices.clear();
    std::vector<int32_t> outcome;
    for (int32_t i = 0; i < 6; ++i) {
        size_t before = m_Tool.m_Voices.size();
        SND_tdhSndVoice voice = SND_fn_lPlayResSnd(random, -1, &params, 0, nullptr);
        // A silent draw still answers with a voice but starts nothing in the tool, so growth of
        // the tool's voice list tells the two outcomes apart.
        outcome.push_back(m_Tool.m_Voices.size() > before ? 1 : 0);
        if (!outcome.back()) {
            EXPECT_EQ(SND_fn_bIsVoicePlayingSnd(voice), 0);
        }
        SND_fn_vStopVoiceSnd(voice);
    }
    EXPECT_EQ(outcome, (std::vector<int32_t>{1, 0, 1, 0, 1, 0})); // the entry alternates with silence
}

TEST_F(CompositeTest, MultiLayerCurvesInterpolateAndClamp) {
    SoundResource *layerSound = Leaf(0x71);
    // Points are pairs of x and y. The volume falls from 0 to -10 over x 0 to 10 and then stays
    // flat, so x = 5 gives -5 and x = 15 gives -10.
    SND_tdstLayerPoint points[3] = {{0, 0}, {10, -10 * SND_C_One}, {20, -10 * SND_C_One}};
    SND_tdstLayerPoint pitchPoints[2] = {{0, SND_C_One}, {10, 2 * SND_C_One}};
    // Pan rises by 30 for each step of x: 2 gives 60, and 5 gives 150, which is over the limit of
    // 128.
    SND_tdstLayerPoint panPoints[2] = {{0, 0}, {10, 300}};
    // A curve names its target, the index of the value that drives it, its points and their count.
    // The three indices differ, so a case can move each target on its own.
    SND_tdstLayerCurve curves[3] = {{SND_C_CurveVolume, 0, points, 3}, {SND_C_CurvePitch, 1, pitchPoints, 2},
                                    {SND_C_CurvePan, 2, panPoints, 2}};
    SND_tdstLayer layer = {layerSound, -1, 0, curves, 3};
    SND_tdstLayerValues values{};
    struct Case {
        int32_t volumeX, pitchX, panX;
        SND_tdstReal volume, pitch;
        int32_t pan;
        bool clamped;
    } cases[] = {
        {0, 0, 0, 0, SND_C_One, 0, false},                       // at the first points
        {5, 5, 5, -5 * SND_C_One, SND_C_One * 3 / 2, 128, false}, // between: pan 150 clamped to 128
        {15, 10, 2, -10 * SND_C_One, 2 * SND_C_One, 60, false},   // equal y on both sides
        {-4, 0, 0, 0, SND_C_One, 0, true},                       // below the first x: the first point
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.volumeX);
        m_Reports.Clear();
        values.al_Values[0] = c.volumeX;
        values.al_Values[1] = c.pitchX;
        values.al_Values[2] = c.panX;
        SoundPlayParams params = Flat();
        // Cleared so that the SND_C_ParamNot3D bit found below can only come from the call.
        params.ul_Flags = 0;
        SND_tdstLayerReport report{};
        ASSERT_EQ(fn_bModifyMultiLayerParams(&layer, 0, &params, &values, &report), 1);
        EXPECT_NEAR(params.r_Volume, c.volume, 2);
        EXPECT_NEAR(params.r_Pitch, c.pitch, 2);
        EXPECT_EQ(params.uc_Pan, c.pan);
        EXPECT_EQ(params.ul_Flags & SND_C_ParamNot3D, SND_C_ParamNot3D);
        EXPECT_EQ(report.l_Volume + report.l_Pitch + report.l_Pan, 3);
        EXPECT_EQ(!m_Reports.m_List.empty(), c.clamped);
        if (c.clamped) {
            EXPECT_EQ(m_Reports.m_List[0].second.rfind("MULTILAYER : The parameter value you try to send is lower than "
                                                       "the minimum range value setted in the multilayer.", 0), 0u);
        }
    }
    SoundPlayParams params = Flat();
    SND_tdstLayerReport report{};
    EXPECT_EQ(fn_bModifyMultiLayerParams(&layer, 0, &params, nullptr, &report), 0); // curves without values
    curves[0].l_Parameter = 32;
    EXPECT_EQ(fn_bModifyMultiLayerParams(&layer, 0, &params, &values, &report), 0);
    EXPECT_TRUE(m_Reports.Has(29, "fn_bModifyMultiLayerParams: Probleme with multilayer, Parameter id is to big"));
    // Puts back a good parameter index, so the single point is the only thing left to refuse.
    curves[0] = {SND_C_CurveVolume, 0, points, 1};
    EXPECT_EQ(fn_bModifyMultiLayerParams(&layer, 0, &params, &values, &report), 0);
    EXPECT_TRUE(m_Reports.Has(30, "fn_bModifyMultiLayerParams: Number of coordinate should be 2 or greater"));
}

// Weights and curve points at the ends of their words: the random's draw and
// the interpolation keep their sums and products inside their range.
TEST_F(CompositeTest, ExtremeWeightsAndPointsGiveSafeResults) {
    SoundResource *random = Record(0x610, TYPE_RANDOM);
    // The 1 lets an entry repeat; without it the first could not play twenty times in a row.
    SND_tdstRandomEntry entries[2] = {{Leaf(1), INT32_MIN, 1}, {Leaf(2), INT32_MAX, 1}};
    SND_tdstRandomRecord *record = SND_fn_pstRandomSnd(random);
    record->p_Entries = entries;
    record->l_EntryCount = 2;
    // Together with the first entry's weight this makes -2^32, a sum that does not fit in 32 bits.
    record->l_SilenceWeight = INT32_MIN;
    record->l_Previous = record->l_LastEntry = -2;
    m_Borrowed.push_back(random);
    SoundPlayParams params = Flat();
    for (int32_t i = 0; i < 20; ++i) SND_fn_vStopVoiceSnd(SND_fn_lPlayResSnd(random, -1, &params, 0, nullptr));
    // No weight takes the draw (it only grows past them): the first entry plays each time.
    EXPECT_EQ(m_Tool.Played(), std::vector<int32_t>(20, 1));

    // The two ends lie 2^32 - 1 apart in both x and y, more than a signed 32-bit difference can
    // hold.
    SND_tdstLayerPoint pan[2] = {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}};
    SND_tdstLayerCurve curve = {SND_C_CurvePan, 0, pan, 2};
    SND_tdstLayer layer = {Leaf(3), -1, 0, &curve, 1};
    SND_tdstLayerValues values{};
    SND_tdstLayerReport report{};
    ASSERT_EQ(fn_bModifyMultiLayerParams(&layer, 0, &params, &values, &report), 1);
    EXPECT_EQ(params.uc_Pan, 0); // the middle of the curve: about 0.5, whose whole part is 0
    values.al_Values[0] = INT32_MAX - 1;
    ASSERT_EQ(fn_bModifyMultiLayerParams(&layer, 0, &params, &values, &report), 1);
    EXPECT_EQ(params.uc_Pan, 128);
}

TEST_F(CompositeTest, MultiLayerPlaysItsLayersAndRefusesBadCounts) {
    SoundResource *multiLayer = Record(0x700, TYPE_MULTILAYER);
    m_Borrowed.push_back(multiLayer);
    std::vector<SND_tdstLayer> layers(17);
    for (int32_t i = 0; i < 17; ++i) layers[size_t(i)] = {Leaf(i), -1, 0, nullptr, 0};
    layers[1].l_Condition = 3; // active when switch bit 3 is set
    auto *record = reinterpret_cast<SND_tdstMultiLayerRecord *>(multiLayer->auc_Composite);
    record->p_Layers = layers.data();
    SoundPlayParams params = Flat();
    SND_tdstLayerValues values{};

    record->l_LayerCount = 17;
    EXPECT_EQ(SND_fn_lPlayResSnd(multiLayer, -1, &params, 0, &values), SND_C_NoVoice);
    EXPECT_TRUE(m_Reports.m_List.empty()); // silently
    record->l_LayerCount = 0;
    EXPECT_EQ(SND_fn_lPlayResSnd(multiLayer, -1, &params, 0, &values), SND_C_NoVoice);
    EXPECT_TRUE(m_Reports.Has(30, "\nMULTILAYER : Trying to play a MultiLayer with no layer.\n)"));

    record->l_LayerCount = 2;
    SND_tdhSndVoice voice = SND_fn_lPlayResSnd(multiLayer, -1, &params, 0, &values);
    ASSERT_NE(voice, SND_C_NoVoice);
    ASSERT_EQ(m_Tool.m_Voices.size(), 2u);
    EXPECT_EQ(m_Tool.m_Voices[0].st_Params.r_Volume, 0);
    EXPECT_EQ(m_Tool.m_Voices[1].st_Params.r_Volume, SND_C_SilenceDb); // inactive layer
    // The silent layer was started along with the other one, so setting bit 3 only has to raise
    // the volume of the same tool voice.
    values.ul_Switches = 1u << 3;
    EXPECT_EQ(SND_fn_bUpdateVoiceSnd(voice, &params, &values), 1);
    EXPECT_EQ(m_Tool.m_Voices[1].st_Params.r_Volume, 0);
    // The voice counts as playing until its last layer has ended.
    m_Tool.End(0);
    EXPECT_EQ(SND_fn_bIsVoicePlayingSnd(voice), 1);
    m_Tool.End(1);
    EXPECT_EQ(SND_fn_bIsVoicePlayingSnd(voice), 0);

    m_Tool.m_FailPlays = true; // the second layer fails: the first is stopped
    m_Tool.m_Voices.clear();
    EXPECT_EQ(SND_fn_lPlayResSnd(multiLayer, -1, &params, 0, &values), SND_C_NoVoice);
    EXPECT_EQ(m_Tool.Alive(), 0);
}

TEST_F(CompositeTest, LoadersRefuseBadRecords) {
    struct Case {
        const char *what;
        int32_t kind;
        void (*build)(StoredComposite &);
    } cases[] = {
        {"sequence loop end past the elements", TYPE_SEQUENCE,
         [](StoredComposite &s) {
             // Three elements have the indices 0 to 2, so an end of 3 is one too far. Words 40,
             // 24, 28 and 32 hold the count, loop flag, start and end.
             s.Set(12, int32_t(s.Append({1, 2, 3})));
             s.Set(40, 3), s.Set(24, 1), s.Set(28, 0), s.Set(32, 3);
         }},
        {"sequence loop start after its end", TYPE_SEQUENCE,
         [](StoredComposite &s) {
             s.Set(12, int32_t(s.Append({1, 2, 3})));
             s.Set(40, 3), s.Set(24, 1), s.Set(28, 2), s.Set(32, 1);
         }},
        {"sequence elements outside the block", TYPE_SEQUENCE,
         [](StoredComposite &s) {
             // Three elements need 12 bytes, and the block holds 8.
             s.Set(12, int32_t(s.Append({1, 2})));
             s.Set(40, 3);
         }},
        {"switch slot 2", TYPE_SWITCH, [](StoredComposite &s) { s.Set(28, 2); }},
        {"random entries at a huge offset", TYPE_RANDOM,
         [](StoredComposite &s) {
             // Read as unsigned, -8 is 4294967288. Adding the size of a table to it can wrap round
             // in 32 bits to a small number, so comparing only that end with the block size is not
             // enough.
             s.Set(12, -8);
             s.Set(24, 1);
         }},
        {"multilayer points not increasing", TYPE_MULTILAYER,
         [](StoredComposite &s) {
             // Both points have x = 5, which would leave the interpolation a width of zero to
             // divide by. The tables are appended from the inside out, because each one stores the
             // offset of the one below it.
             uint32_t points = s.Append({5, 0, 5, 1});
             uint32_t curves = s.Append({0, 0, 2, int32_t(points), 0, 0});
             s.Set(12, int32_t(s.Append({1, 1, int32_t(curves), -1, 0, 0, 0})));
             s.Set(24, 1);
         }},
        {"multilayer curve outside the block", TYPE_MULTILAYER,
         [](StoredComposite &s) {
             s.Set(12, int32_t(s.Append({1, 1, 400, -1, 0, 0, 0})));
             s.Set(24, 1);
         }},
        {"theme without part", TYPE_THEME, [](StoredComposite &s) { s.Set(44, -1); }},
        {"theme special part off the step", TYPE_THEME,
         [](StoredComposite &s) {
             // A part takes five words, 20 bytes, and word 44 is the byte offset of the special
             // part, so 8 points into the middle of part 0.
             s.Set(12, int32_t(s.Append({1, 0, 0, 0, 0, 2, 0, 0, 0, 0})));
             s.Set(40, 2), s.Set(44, 8);
         }},
        {"theme special part past the parts", TYPE_THEME,
         [](StoredComposite &s) {
             // Offset 20 is a whole step but names part 1, and the only part here is part 0.
             s.Set(12, int32_t(s.Append({1, 0, 0, 0, 0})));
             s.Set(40, 1), s.Set(44, 20);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StoredComposite stored(0x800, c.kind);
        c.build(stored);
        SoundResource *record = Record(0x800, c.kind);
        EXPECT_EQ(Load(record, stored), 0);
    }
    EXPECT_TRUE(m_Reports.Has(29, "\nThe Theme have no part\n"));
}

TEST_F(CompositeTest, ThemeLoaderTakesFadeDefaultsAndItsSpecialPart) {
    StoredComposite stored(0x900, TYPE_THEME);
    // The ids are 1 and 2. The second word of a part opens a block and the third closes one, so
    // these two parts form one closed block.
    stored.Set(12, int32_t(stored.Append({1, 1, 0, 0, 0, 2, 0, 1, 0, 0})));
    stored.Set(40, 2);
    stored.Set(44, 0);
    stored.Set(48, -SND_C_One);
    // Must be set before the load, since that is where the -1.0 in word 48 is replaced.
    SND_fn_vSetFadeDefaultSnd(0, 3 * SND_C_One, 4);
    SoundResource *theme = Record(0x900, TYPE_THEME);
    ASSERT_EQ(Load(theme, stored), 1);
    const SND_tdstThemeRecord *record = SND_fn_pstThemeSnd(theme);
    EXPECT_EQ(record->r_FadeIn, 3 * SND_C_One); // the project default replaced -1.0
    EXPECT_EQ(record->l_FadeInCurve, 4);
    EXPECT_EQ(record->p_Special, record->p_Parts);
    SoundPlayParams params = Flat();
    EXPECT_EQ(SND_fn_lPlayResSnd(theme, 3, &params, 0, nullptr), SND_C_NoVoice); // parts not loaded
    EXPECT_TRUE(m_Reports.Has(8, "One or more parts of Theme is not loaded."));
    EXPECT_EQ(SND_fn_lGetResLengthClassSnd(theme), 2);
}

// A block may be opened only while none is open and closed only while one is; a part that does
// both is a block of its own. The loop-back has to be the index of a part, so 1 is accepted with
// two parts and refused with one.
TEST_F(CompositeTest, ThemeCheckRefusesNestingWrongKindsAndBadLoopBack) {
    SoundResource *sample = Leaf(1), *silence = Leaf(2, TYPE_SILENCE), *sequence = Record(3, TYPE_SEQUENCE);
    SoundResource *unloaded = Leaf(4, TYPE_RANDOM);
    unloaded->st_Header.l_Loaded = 0;
    struct Case {
        const char *what;
        std::vector<SND_tdstThemePart> parts;
        int32_t loopBack;
        int32_t valid;
    } cases[] = {
        {"one block", {{sample, 1, 0, 0, 0}, {silence, 0, 1, 0, 0}}, 0, 1},
        {"a part both starting and ending", {{sample, 1, 1, 0, 0}}, 0, 1},
        {"nested twice", {{sample, 1, 0, 0, 0}, {sample, 1, 0, 0, 0}, {sample, 0, 1, 0, 0}, {sample, 0, 1, 0, 0}}, 0, 0},
        {"ended before started", {{sample, 0, 1, 0, 0}}, 0, 0},
        {"left open", {{sample, 1, 0, 0, 0}}, 0, 0},
        {"a sequence part", {{sequence, 0, 0, 0, 0}}, 0, 0},
        {"an unloaded part of a wrong kind is skipped", {{unloaded, 0, 0, 0, 0}, {sample, 0, 0, 0, 0}}, 1, 1},
        {"loop-back past the parts", {{sample, 0, 0, 0, 0}}, 1, 0},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        SND_tdstThemeRecord theme{};
        theme.l_Kind = TYPE_THEME;
        theme.p_Parts = c.parts.data();
        theme.l_PartCount = theme.l_PartCount2 = int32_t(c.parts.size());
        theme.l_LoopBack = c.loopBack;
        EXPECT_EQ(SND_fn_bCheckThemeSnd(&theme), c.valid);
    }
    EXPECT_TRUE(m_Reports.Has(29, "\nTheme resource only accept TYPE_SAMPLE, TYPE_MULTITRACK or TYPE_SILENCE as a part."));
    SND_tdstThemePart special = {sequence, 0, 0, 0, 0}, part = {sample, 0, 0, 0, 0};
    SND_tdstThemeRecord theme{};
    theme.p_Parts = &part;
    theme.l_PartCount = theme.l_PartCount2 = 1;
    theme.p_Special = &special;
    // Drops the reports of the table above, so the single 29 counted below is the special part's.
    m_Reports.Clear();
    EXPECT_EQ(SND_fn_bCheckThemeSnd(&theme), 1); // a special part of a wrong kind is only reported
    EXPECT_EQ(m_Reports.Codes(), std::vector<int32_t>{29});
}

} // namespace
