// Resources, sub-blocks, transfers, the bank loader and unloader, bank
// records and bank sets, over banks written by the data kit.
#include "sound/library/SNDbank.h"
#include "sound/library/SNDcomposite.h"
#include "sound/library/SNDevent.h"
#include "sound/library/SNDplatform.h"
#include "sound/library/SNDproject.h"
#include "sound/library/SNDrecords.h"
#include "sound/library/SNDres.h"

#include "sound/snd_data_fixture.h"

#include "sound/sound_interface.h"
#include "sound/sound_managers.h"
#include "engine/sound/SNDITFstart.h"

#include <cstring>
#include <functional>
#include <type_traits>
#include <vector>

namespace {

using namespace datakit;
using snd_test::Pattern;

// A bank of one play event on one in-memory sample whose 8 bytes end its sub-block.
BankFile SampleBank(uint32_t eventId, int32_t sampleId, uint32_t subBlockSize, uint8_t seed) {
    // The event names its resource by index in the bank, not by editor id, so 0 is the one sample
    // below.
    BankFile bank;
    bank.m_Events = {PlayEvent(eventId, 0)};
    StoredSample sample;
    sample.m_Id = sampleId;
    // The size has to be at least 8, or the unsigned offset would wrap. With 32769 bytes the
    // sample starts at 32761.
    sample.m_Offset = subBlockSize - 8;
    sample.m_AttackBytes = 8;
    bank.m_Resources = {BuildSampleRecord(sample)};
    bank.m_SubBlocks = {{0, Pattern(subBlockSize, seed)}};
    return bank;
}

template <class Record, class Set> Bytes Stored(Set set) {
    // Starts from the data kit's defaults, so a test case states just the fields it is about.
    Record record;
    set(record);
    // The branch is chosen at compile time because each builder takes its own record type; an
    // ordinary if would have to compile both calls.
    if constexpr (std::is_same_v<Record, StoredSample>) return BuildSampleRecord(record);
    else return BuildMultiTrackRecord(record);
}
// Sample and MultiTrack fix the record type, so the type of the lambda is all that is left to
// deduce.
template <class Set> Bytes Sample(Set set) { return Stored<StoredSample>(set); }
template <class Set> Bytes MultiTrack(Set set) { return Stored<StoredMultiTrack>(set); }

// Runs banks written by the data kit through the real loader. Nothing advances on its own: a
// request changes a bank's status, and the work is done by calls of SND_fn_vUpdateBankLoading, so
// one call stands for one frame.
class SoundBankTest : public snd_test::SoundDataTest {
protected:
    // Writes a project of kind BANK with the given sets and loads it. Bank files may be put before
    // or after this, because a bank's file is opened when the bank itself is loaded.
    void LoadProject(std::vector<BankSetSpec> sets = {}) {
        ProjectFile project;
        project.m_Kind = "BANK";
        project.m_BankSets = std::move(sets);
        PutProject(project);
        // A fatal assertion in a helper leaves the helper alone; the calling test carries on.
        ASSERT_EQ(SND_fn_bLoadProjectSnd("gamesnd"), 1);
    }
    void PutBank(const std::string &name, const BankFile &bank) { Put(name + ".sb0", BuildBank(bank)); }
    // Frames until the condition holds (at most limit); -1 when it never does.
    static int32_t FramesUntil(const std::function<bool()> &done, int32_t limit = 500) {
        // The update comes before the check, so the smallest answer is 1 even if the condition
        // held beforehand.
        for (int32_t frame = 1; frame <= limit; ++frame) {
            SND_fn_vUpdateBankLoading();
            if (done()) return frame;
        }
        return -1;
    }
};

TEST_F(SoundBankTest, ABankLoadsInTheBackgroundAChunkAFrame) {
    snd_test::Reports reports;
    // With 32768 bytes handed out per step, a sub-block of 32769 bytes needs a second read for its
    // last byte.
    m_Disks.m_ulStep = 32768;
    // The sample's 8 bytes start at 32761 and therefore straddle the two reads; they come out
    // right only if both pieces were put together properly.
    PutBank("b1", SampleBank(500, 77, 32769, 3));
    LoadProject();
    SND_tdstBank *bank = SND_fn_hLoadBankSnd("b1");
    ASSERT_NE(bank, nullptr);
    // Header, tables, two reads and two transfers of the 32,769-byte sub-block,
    // the resource, the events, the transient sub-blocks and the end.
    EXPECT_EQ(FramesUntil([&] { return bank->l_Status == SND_C_BankLoaded; }), 21);
    EXPECT_EQ(bank->l_Loaded, 1);
    EXPECT_TRUE(reports.m_List.empty());
    ASSERT_EQ(m_StandIns.m_SampleBytes.size(), 1u);
    Bytes pattern = Pattern(32769, 3);
    EXPECT_EQ(m_StandIns.m_SampleBytes[0], Bytes(pattern.end() - 8, pattern.end()));
    EXPECT_EQ(std::memcmp(bank->p_SubBlocks[0].p_Memory, pattern.data(), pattern.size()), 0);
    SoundEvent *event = SND_fn_hGetSoundEventHandleFromEditorId(500);
    // The lookup by editor id returns the event inside the bank's own array, not a separate
    // object, and the same holds for the resources below.
    ASSERT_EQ(event, &bank->p_Events[0]);
    EXPECT_EQ(SND_fn_lEventWordSnd(event, SND_C_EventLoaded), 1);
    EXPECT_EQ(SND_fn_pGetEventResourceSnd(event), &bank->p_Resources[0]);
    EXPECT_EQ(SND_fn_pstGetResFromEdIdSnd(77), &bank->p_Resources[0]);
    EXPECT_EQ(bank->p_Resources[0].st_Header.l_Loaded, 1);
    EXPECT_EQ(SND_fn_bIsBankLoadingBusySnd(), 0);

    // Unloading stops and frees it piece by piece; the events stay for the next load.
    ASSERT_EQ(SND_fn_hUnLoadBankSnd("b1"), bank);
    // The count is exact: a change in how the unloader divides its work over the frames shows up
    // here.
    EXPECT_EQ(FramesUntil([&] { return bank->l_Status == SND_C_BankUnloaded; }), 8);
    EXPECT_EQ(bank->p_Resources, nullptr);
    EXPECT_EQ(bank->p_Header, nullptr);
    // The event array outlives the unload, but its events are marked unloaded and the lookup by id
    // passes over them. Code holding an event pointer therefore still points at memory that
    // exists.
    EXPECT_NE(bank->p_Events, nullptr);
    EXPECT_EQ(SND_fn_lEventWordSnd(&bank->p_Events[0], SND_C_EventLoaded), 0);
    EXPECT_EQ(Count("release 77"), 1);
    EXPECT_EQ(SND_fn_hGetSoundEventHandleFromEditorId(500), nullptr);
}

// The frame step is harmless without a project, while taking the banks down without one is an
// error with a report.
TEST_F(SoundBankTest, TheFrameStepWaitsForABankProject) {
    snd_test::Reports reports;
    SND_fn_vUpdateBankLoading(); // every frame, also before any project
    EXPECT_TRUE(reports.m_List.empty());
    EXPECT_EQ(SND_fn_bDesInitBanksSnd(), 0);
    EXPECT_TRUE(reports.Has(8, "ERROR: Cannot unload project, project has not been initialized yet."));
}

TEST_F(SoundBankTest, SubBlocksOfEveryIdGoWithTheirBank) {
    BankFile file = SampleBank(1, 1, 100, 0);
    // Replaces the single sub-block of SampleBank. Block 0 keeps its 100 bytes because the sample
    // still points at offset 92 in it.
    file.m_SubBlocks = {{0, Pattern(100, 0)}, {1, Pattern(10, 1)}, {2, Pattern(20, 2)}, {3, Pattern(30, 3)}};
    PutBank("b1", file);
    LoadProject();
    // Counted after the project is loaded, so its own allocations do not enter the balance at the
    // end.
    uint32_t before = LiveBlocks();
    SND_tdstBank *bank = SND_fn_hLoadBankSnd("b1");
    ASSERT_GT(FramesUntil([&] { return bank->l_Status == SND_C_BankLoaded; }), 0);
    EXPECT_NE(bank->p_SubBlocks[1].p_Memory, nullptr);
    EXPECT_EQ(bank->p_SubBlocks[2].p_Memory, nullptr); // transient: freed once the resources are loaded
    EXPECT_EQ(std::memcmp(bank->p_SubBlocks[3].p_Memory, Pattern(30, 3).data(), 30), 0);
    SND_fn_hUnLoadBankSnd("b1");
    ASSERT_GT(FramesUntil([&] { return bank->l_Status == SND_C_BankUnloaded; }), 0);
    EXPECT_EQ(LiveBlocks(), before + 2); // the bank record and its event array
}

TEST_F(SoundBankTest, LoaderEdgeCases) {
    LoadProject();
    // A loader of the test's own, stepped by hand and independent of the one the frame step
    // drives.
    SND_tdstBankLoader *loader = SND_fn_pCreateBankLoaderSnd();
    // A bank already loaded completes without the file (there is none).
    SND_tdstBank loaded{};
    std::strcpy(loaded.sz_Name, "gone");
    loaded.l_Loaded = 1;
    SND_fn_vStartBankLoaderSnd(loader, &loaded);
    int32_t steps = 0;
    // State 1 means the loader is still working; the loop relies on it reaching an end state.
    while (SND_fn_eGetBankLoaderStateSnd(loader) == 1) {
        SND_fn_vStepBankLoaderSnd(loader);
        ++steps;
    }
    EXPECT_EQ(steps, 2);
    // No header was read, which shows that the loaded flag alone completed the bank.
    EXPECT_EQ(loaded.p_Header, nullptr);

    SND_fn_vFreeBankLoaderSnd(loader);

    // Events only, with a switch table in the data block: from the data block
    // straight to the events, which are resolved against it.
    BankFile events;
    // The switch event takes its default event by index and its table by offset into the data
    // block, here both 0. The bank has no resources and no sub-blocks.
    events.m_Events = {StopEvent(1, -1), SwitchEvent(2, 0, 0, 0, 0, 2)};
    events.m_Data = BuildSwitchTable({{1, 5}, {9, 6}});
    PutBank("ev", events);
    SND_tdstBank *bank = SND_fn_hLoadBankSnd("ev");
    EXPECT_EQ(FramesUntil([&] { return bank->l_Status == SND_C_BankLoaded; }), 14);
    ASSERT_NE(bank->p_Data, nullptr);
    EXPECT_EQ(SND_fn_lEventWordSnd(&bank->p_Events[1], SND_C_EventLoaded), 1);
    // The arguments 16 and 20 are byte offsets of the pointer fields inside the event. After
    // loading they hold real addresses in place of the stored index and offset.
    EXPECT_EQ(SND_fn_pGetEventPointerSnd(&bank->p_Events[1], 16), &bank->p_Events[0]); // default event: index 0
    // The table was stored at offset 0, so its address is the start of the data block itself.
    EXPECT_EQ(reinterpret_cast<uint8_t *>(SND_fn_pGetEventPointerSnd(&bank->p_Events[1], 20)), bank->p_Data);
    // Its switch names an event that exists and one that does not: class unknown.
    EXPECT_EQ(SND_fn_lGetEventLengthClassSnd(&bank->p_Events[1]), 0);
    uint32_t flags = 0;
    SND_fn_vGetEventRendererFlagsSnd(&bank->p_Events[1], &flags);
    EXPECT_EQ(flags, 80000000u);
}

// Each damaged file fails at a different point of the load. In every case the request still
// returns a record, and the failure arrives frames later as a status and one specific report.
TEST_F(SoundBankTest, AFailedBankLeavesOnlyItsEventArray) {
    snd_test::Reports reports;
    LoadProject();
    BankFile wrong = SampleBank(1, 1, 100, 0);
    wrong.m_Version = (10 << 16) + 5;
    PutBank("old", wrong);
    Bytes cut = BuildBank(SampleBank(2, 2, 40000, 0));
    // Leaves 192 bytes of the file, so the header can be read but the tables that follow it cannot
    // be completed.
    cut.resize(28 + 100 + 64); // inside the stored records
    Put("cut.sb0", cut);
    BankFile huge = SampleBank(3, 3, 100, 0);
    Bytes lying = BuildBank(huge);
    // The word at byte 4 is the event count. It has to be checked against the file's size before
    // the array is allocated.
    PutWord(lying, 4, 0x7FFFFFFF); // an event count the file cannot hold
    Put("lying.sb0", lying);
    Bytes subBlocks = BuildBank(huge);
    // The file ends with the 100 bytes of the sub-block, and the word just before them is its
    // size. By then the events have been read, which is why this case leaves one block more than
    // the others.
    PutWord(subBlocks, uint32_t(subBlocks.size()) - 100 - 4, 1 << 30); // a sub-block past the file
    Put("subs.sb0", subBlocks);
    struct Case {
        const char *name;
        int32_t code;
        std::string message;
        // What a failed bank may keep: anything above this number is an allocation the abort did
        // not give back.
        uint32_t blocksLeft; // the bank record, and its event array once read
    } cases[] = {
        {"old", 9, "The version of the bank old is incorrect.", 1},
        {"cut", 13, "The bank cut is corrupted.", 1},
        {"lying", 13, "The bank lying is corrupted.", 1},
        {"subs", 13, "The bank subs is corrupted.", 2},
        {"none", 12, "Problem while opening the bank file none.", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reports.Clear();
        // Taken anew for each case, because the records of the banks that failed before stay
        // allocated.
        uint32_t before = LiveBlocks();
        SND_tdstBank *bank = SND_fn_hLoadBankSnd(c.name);
        // The request cannot know yet that the file is bad or absent, so even "none" gets a bank
        // record.
        ASSERT_NE(bank, nullptr);
        EXPECT_GT(FramesUntil([&] { return bank->l_Status == SND_C_BankLoadFailed; }), 0);
        EXPECT_TRUE(reports.Has(c.code, c.message));
        EXPECT_EQ(SND_fn_eGetBankLoadStatusSnd(bank), 1);
        EXPECT_EQ(bank->l_Loaded, 0);
        EXPECT_EQ(bank->p_Resources, nullptr);
        EXPECT_EQ(LiveBlocks(), before + c.blocksLeft);
    }
}

// Follows a resource from its stored record: first the sub-block it belongs to, then loading into
// a runtime record, with the refusals that must leave that record empty.
TEST_F(SoundBankTest, ResourcesByKind) {
    snd_test::Reports reports;
    struct SubBlockCase {
        const char *what;
        Bytes stored;
        int32_t id;
        // Null expects no report at all; otherwise exactly one report with code 24 goes with the
        // answer -2, which stands for no sub-block.
        const char *message;
    } cases[] = {
        {"software-mixed sample", Sample([](StoredSample &r) { r.m_SoftwareMixed = 1; }), 1, nullptr},
        {"pairs as many as the limit", Sample([](StoredSample &r) { r.m_BufferPairs = 2; r.m_InstanceLimit = 2; }), 2, nullptr},
        {"a limit of one", Sample([](StoredSample &r) { r.m_BufferPairs = 0; r.m_InstanceLimit = 1; }), 2, nullptr},
        {"other samples", Sample([](StoredSample &) {}), 0, nullptr},
        {"streamed sample", Sample([](StoredSample &r) { r.m_Streamed = 1; }), -2, "\nResource must not be streamed!\n"},
        {"in-memory multitrack", MultiTrack([](StoredMultiTrack &r) { r.m_Streamed = 0; }), 1, nullptr},
        {"streamed multitrack", MultiTrack([](StoredMultiTrack &) {}), -2, "\nResource must not be streamed!\n"},
        {"silence", BuildSilenceRecord(1, 0, 65536), -2, ""},
    };
    for (const SubBlockCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared per case so that the size check below counts the reports of one lookup.
        reports.Clear();
        EXPECT_EQ(SND_fn_lGetResSubBlockIdSnd(c.stored.data()), c.id);
        EXPECT_EQ(reports.m_List.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_TRUE(reports.Has(24, c.message));
        }
    }
    reports.Clear();
    // Sub-block 2 is the transient one. Id 3, which the lookup above does not give for any case,
    // is reported as invalid and still answers 0, so such a block is kept and not freed early.
    EXPECT_EQ(SND_fn_bIsSubBlockTransientSnd(2), 1);
    EXPECT_EQ(SND_fn_bIsSubBlockTransientSnd(1), 0);
    EXPECT_EQ(SND_fn_bIsSubBlockTransientSnd(3), 0);
    EXPECT_TRUE(reports.Has(0, "ERROR: Invalid SubBlock Id."));

    // The three records serve the silence, the composite and the sample in turn and are released
    // together at the end.
    SoundResource *records = SND_fn_pstAllocResourcesSnd(3);
    Bytes silence = BuildSilenceRecord(40, -65536, 3 * 65536);
    // The source holds the stored record, the sample memory with its size and the data block with
    // its size. A silence needs neither of the two memories.
    SND_tdstResourceSource source = {silence.data(), nullptr, 0, nullptr, 0};
    ASSERT_EQ(SND_fn_bLoadResSnd(&source, &records[0]), 1);
    EXPECT_EQ(records[0].st_Silence.r_Duration, 3 * 65536);
    EXPECT_EQ(records[0].st_Header.l_Loaded, 1);
    // Unloading sets the kind back to 0 as well as the loaded flag, so the record reads as empty
    // and can be filled again.
    SND_fn_vUnLoadResBinarySnd(&records[0]);
    EXPECT_EQ(records[0].st_Header.l_Kind, 0);
    EXPECT_EQ(records[0].st_Header.l_Loaded, 0);

    // A composite whose array lies outside the data block stays unloaded.
    Bytes data;
    StoredComposite sequence;
    sequence.m_Id = 41;
    sequence.m_Kind = TYPE_SEQUENCE;
    // Two elements, both the resource at index 0. Their array is written to the data block, and
    // the record holds its offset.
    sequence.m_Elements = {0, 0};
    Bytes composite = BuildCompositeRecord(sequence, data);
    source.p_Stored = composite.data();
    source.p_Data = data.data();
    // Four bytes cannot hold an array of two elements, so the bounds check has to refuse it. The
    // report names the id in hexadecimal: 0x29 is 41.
    source.ul_DataSize = 4;
    EXPECT_EQ(SND_fn_bLoadResSnd(&source, &records[1]), 0);
    EXPECT_TRUE(reports.Has(13, "Composite resource 0x29 stays unloaded: its array lies outside the data block"));
    // The kind is still 0 after the refusal, so nobody can mistake the record for a sequence with
    // a bad array.
    EXPECT_EQ(records[1].st_Header.l_Kind, 0);
    source = {nullptr, nullptr, 0, nullptr, 0};

    // An in-memory sample whose bytes would run past the memory handed over.
    Bytes sample = Sample([](StoredSample &r) { r.m_Id = 42; r.m_Offset = 60; r.m_AttackBytes = 8; });
    // The buffer really has 68 bytes, so the second attempt can read to the sample's end; the
    // first one is refused by the declared size.
    Bytes memory(68);
    source = {sample.data(), memory.data(), 64, nullptr, 0};
    EXPECT_EQ(SND_fn_bLoadResSnd(&source, &records[2]), 0);
    EXPECT_TRUE(reports.Has(13, "The data of sample 42 lies outside its memory"));
    EXPECT_EQ(records[2].st_Header.l_Kind, 0);
    // The renderer's answer decides; a preparation in progress is polled to its end.
    source.ul_SampleDataSize = 68;
    // The renderer first answers "in progress" three times. The load call polls on and returns 1
    // only when the preparation has ended.
    m_StandIns.m_PollsInProgress = 3;
    EXPECT_EQ(SND_fn_bLoadResSnd(&source, &records[2]), 1);
    // Now the renderer reports a failure at the end of the preparation, and the load passes it on
    // as 0.
    m_StandIns.m_PollAnswer = 1;
    EXPECT_EQ(SND_fn_bLoadResSnd(&source, &records[2]), 0);
    EXPECT_EQ(SND_fn_eCheckLoadResSnd(-1), 0);
    SND_fn_vFreeSnd(records);
}

// Parts are stored as indices into the bank's resources and become pointers during loading. The
// test covers a sequence, a multilayer and a theme, with one part that cannot be found and one of
// a kind that is refused.
TEST_F(SoundBankTest, CompositesLoadWithTheirPartsFromTheBank) {
    snd_test::Reports reports;
    BankFile bank;
    bank.m_Resources = {BuildSilenceRecord(40, 0, 2 * 65536)};
    StoredComposite sequence;
    sequence.m_Id = 41;
    sequence.m_Kind = TYPE_SEQUENCE;
    // Index 7 lies beyond the four resources of this bank.
    sequence.m_Elements = {0, 0, 7}; // the silence twice and a part the bank does not have
    // Puts 9 seconds into the word at byte 44 of the record, the sequence's stored duration. Its
    // elements would add up to 2 + 2 = 4 seconds, so the two cannot be confused.
    sequence.m_Words = {{44, 9 * 65536}};
    // The builder adds the arrays to m_Data and stores their offset in the record, so the same
    // data block has to be passed for every composite of the bank.
    bank.m_Resources.push_back(BuildCompositeRecord(sequence, bank.m_Data));
    StoredComposite layered;
    layered.m_Id = 42;
    layered.m_Kind = TYPE_MULTILAYER;
    // Each layer gives its resource index, condition, polarity and curves, and each curve its
    // target, parameter and points. The second layer is the sequence and has no curves.
    layered.m_Layers = {{0, 4, 1, {{0, 3, {{0, 0}, {10, -10 * 65536}}}, {2, 5, {{-5, 0}, {5, 128}}}}}, {1, -1, 0, {}}};
    bank.m_Resources.push_back(BuildCompositeRecord(layered, bank.m_Data));
    StoredComposite theme;
    theme.m_Id = 43;
    theme.m_Kind = TYPE_THEME;
    theme.m_Parts = {{0, 1, 0, 0, 0}, {1, 0, 1, 0, 0}}; // the second part is the sequence: not a part a theme takes
    bank.m_Resources.push_back(BuildCompositeRecord(theme, bank.m_Data));
    PutBank("b1", bank);
    LoadProject();
    SND_tdstBank *loaded = SND_fn_hLoadBankSnd("b1");
    // The refused theme does not fail the bank: it still reaches the loaded status, and just that
    // one resource stays unloaded.
    ASSERT_GT(FramesUntil([&] { return loaded->l_Status == SND_C_BankLoaded; }), 0);
    SoundResource *silence = &loaded->p_Resources[0];
    const SND_tdstSequenceRecord *sequenceRecord = SND_fn_pstSequenceSnd(&loaded->p_Resources[1]);
    EXPECT_EQ(loaded->p_Resources[1].st_Header.l_Loaded, 1);
    ASSERT_EQ(sequenceRecord->l_ElementCount, 3);
    EXPECT_EQ(sequenceRecord->pp_Elements[0], silence);
    EXPECT_EQ(sequenceRecord->pp_Elements[1], silence);
    // The element keeps its place as a null pointer and the count stays 3, so anyone walking the
    // elements has to expect null.
    EXPECT_EQ(sequenceRecord->pp_Elements[2], nullptr); // a missing part stays none
    // The duration comes from the stored word and is not summed over the elements.
    EXPECT_EQ(SND_fn_rGetResDurationSnd(&loaded->p_Resources[1]), 9 * 65536);
    const SND_tdstMultiLayerRecord *layers = SND_fn_pstMultiLayerSnd(&loaded->p_Resources[2]);
    ASSERT_EQ(layers->l_LayerCount, 2);
    EXPECT_EQ(layers->p_Layers[0].p_Resource, silence);
    EXPECT_EQ(layers->p_Layers[0].l_Condition, 4);
    EXPECT_EQ(layers->p_Layers[0].l_Polarity, 1);
    ASSERT_EQ(layers->p_Layers[0].l_CurveCount, 2);
    EXPECT_EQ(layers->p_Layers[0].p_Curves[1].l_Target, 2);
    EXPECT_EQ(layers->p_Layers[0].p_Curves[1].l_Parameter, 5);
    ASSERT_EQ(layers->p_Layers[0].p_Curves[1].l_PointCount, 2);
    EXPECT_EQ(layers->p_Layers[0].p_Curves[1].p_Points[1].l_Y, 128);
    // A layer may be a sequence, although a theme refuses the same resource as a part.
    EXPECT_EQ(layers->p_Layers[1].p_Resource, &loaded->p_Resources[1]);
    EXPECT_EQ(loaded->p_Resources[3].st_Header.l_Loaded, 0); // the theme is refused
    EXPECT_TRUE(reports.Has(29, "\nTheme resource only accept TYPE_SAMPLE, TYPE_MULTITRACK or TYPE_SILENCE as a part."));
    ASSERT_EQ(SND_fn_hUnLoadBankSnd("b1"), loaded);
    EXPECT_GT(FramesUntil([&] { return loaded->l_Status == SND_C_BankUnloaded; }), 0);
}

// The data kit's multitrack record with its track records, and a theme of a
// multitrack, a sample and a silence, read back through the bank loader.
TEST_F(SoundBankTest, MultitracksAndThemesOfEveryPartKindLoadFromTheBank) {
    BankFile bank;
    std::vector<StoredTrack> tracks(2);
    tracks[0] = {44100, 16, 1, 1, -65536, 88200};
    tracks[1] = {22050, 16, 2, 2, 0, 44100};
    StoredMultiTrack multiTrack;
    multiTrack.m_Id = 50;
    // Has to be taken before the track records are appended to the data block, since it is the
    // position where they will begin; here that is 0.
    multiTrack.m_TracksOffset = int32_t(bank.m_Data.size());
    multiTrack.m_Volume = -2 * 65536;
    multiTrack.m_ChannelId = 7;
    multiTrack.m_ReadAhead = 32768;
    multiTrack.m_TrackCount = 2;
    multiTrack.m_FileName = "music.mtk";
    multiTrack.m_FileOffset = 64;
    multiTrack.m_Length = 123456;
    const Bytes records = BuildTrackRecords(tracks);
    bank.m_Data.insert(bank.m_Data.end(), records.begin(), records.end());
    StoredSample sample;
    sample.m_Id = 52;
    sample.m_AttackBytes = 8;
    sample.m_AttackSamples = 4;
    // The order fixes the indices the theme uses below: multitrack 0, silence 1, sample 2.
    bank.m_Resources = {BuildMultiTrackRecord(multiTrack), BuildSilenceRecord(51, 0, 2 * 65536), BuildSampleRecord(sample)};
    // The sample takes all 8 bytes of the sub-block. The multitrack is streamed from its own file
    // and has no bytes here.
    bank.m_SubBlocks = {{0, Pattern(8, 3)}};
    StoredComposite theme;
    theme.m_Id = 53;
    theme.m_Kind = TYPE_THEME;
    // The parts name the resources in the order 0, 2, 1. An error that took the part number for
    // the resource index would be caught by the second and third parts.
    theme.m_Parts = {{0, 1, 1, 3, 0}, {2, 0, 0, 0, 0}, {1, 0, 0, 0, 0}};
    // An index into the theme's parts, which loading turns into a pointer to the third part.
    theme.m_Special = 2;
    // Byte offsets in the stored record with their values. They come back below as l_LoopBack,
    // l_NoLoop, l_TrackMask and l_SwitchMode.
    theme.m_Words = {{24, 1}, {28, 0}, {68, 2}, {72, 3}};
    bank.m_Resources.push_back(BuildCompositeRecord(theme, bank.m_Data));
    PutBank("music", bank);
    LoadProject();
    SND_tdstBank *loaded = SND_fn_hLoadBankSnd("music");
    ASSERT_GT(FramesUntil([&] { return loaded->l_Status == SND_C_BankLoaded; }), 0);

    const SND_tdstMultiTrackRecord &record = loaded->p_Resources[0].st_MultiTrack;
    EXPECT_EQ(record.l_Kind, TYPE_MULTITRACK);
    EXPECT_EQ(record.l_Loaded, 1);
    EXPECT_EQ(record.l_Id, 50);
    EXPECT_EQ(record.r_Volume, -2 * 65536);
    EXPECT_EQ(record.l_ChannelId, 7);
    EXPECT_EQ(record.ul_ReadAhead, 32768u);
    EXPECT_EQ(record.l_TrackCount, 2);
    EXPECT_EQ(record.st_Part.l_Streamed, 1);
    EXPECT_STREQ(record.st_Part.sz_FileName, "music.mtk");
    EXPECT_EQ(record.st_Part.ul_FileOffset, 64u);
    EXPECT_EQ(record.st_Part.ul_Length, 123456u);
    for (int32_t t = 0; t < 2; ++t) {
        SCOPED_TRACE(t);
        // The track is returned by value, put together from the bank's data block, so each field
        // is compared with what the data kit was given.
        const SND_tdstTrackRecord track = SND_fn_stGetTrackRecordSnd(&record, t);
        EXPECT_EQ(track.ul_SampleRate, tracks[size_t(t)].m_Rate);
        EXPECT_EQ(track.uw_Channels, tracks[size_t(t)].m_Channels);
        EXPECT_EQ(track.ul_Decoder, tracks[size_t(t)].m_Decoder);
        EXPECT_EQ(track.r_Volume, tracks[size_t(t)].m_Volume);
        EXPECT_EQ(track.ul_Samples, tracks[size_t(t)].m_Samples);
    }
    // 88200 samples at 44100 a second are 2 seconds, given as a 16.16 real.
    EXPECT_EQ(SND_fn_rGetResDurationSnd(&loaded->p_Resources[0]), 2 * 65536) << "the first track's samples at its rate";

    const SND_tdstThemeRecord *themeRecord = SND_fn_pstThemeSnd(&loaded->p_Resources[3]);
    EXPECT_EQ(loaded->p_Resources[3].st_Header.l_Loaded, 1);
    ASSERT_EQ(themeRecord->l_PartCount, 3);
    // Expected targets in part order, matching the indices 0, 2, 1 stored above.
    const SoundResource *parts[] = {&loaded->p_Resources[0], &loaded->p_Resources[2], &loaded->p_Resources[1]};
    for (int32_t p = 0; p < 3; ++p) EXPECT_EQ(themeRecord->p_Parts[p].p_Resource, parts[p]) << p;
    EXPECT_EQ(themeRecord->p_Parts[0].l_BlockStart, 1);
    EXPECT_EQ(themeRecord->p_Parts[0].l_BlockEnd, 1);
    EXPECT_EQ(themeRecord->p_Parts[0].l_Repeat, 3);
    EXPECT_EQ(themeRecord->p_Special, &themeRecord->p_Parts[2]);
    EXPECT_EQ(themeRecord->l_LoopBack, 1);
    EXPECT_EQ(themeRecord->l_NoLoop, 0);
    EXPECT_EQ(themeRecord->l_TrackMask, 2);
    EXPECT_EQ(themeRecord->l_SwitchMode, 3);
    ASSERT_EQ(SND_fn_hUnLoadBankSnd("music"), loaded);
    EXPECT_GT(FramesUntil([&] { return loaded->l_Status == SND_C_BankUnloaded; }), 0);
}

// The poll that answers 3 has done the copy and released the transfer, so its handle must not be
// polled again. The block count afterwards proves the release for kinds 0 to 3.
TEST_F(SoundBankTest, TransfersCopyAtTheirFirstPoll) {
    snd_test::Reports reports;
    uint32_t before = LiveBlocks();
    for (int32_t kind = 0; kind <= 3; ++kind) {
        Bytes from = Pattern(100, uint8_t(kind)), to(100);
        SND_tdstTransfer *transfer = SND_fn_pCreateTransferSnd(from.data(), to.data(), 100, kind);
        ASSERT_NE(transfer, nullptr);
        EXPECT_EQ(SND_fn_ePollTransferSnd(transfer), 3);
        EXPECT_EQ(to, from);
    }
    EXPECT_EQ(LiveBlocks(), before);
    // Kind 4 is past the last valid kind, so nothing is allocated and null is returned.
    EXPECT_EQ(SND_fn_pCreateTransferSnd(nullptr, nullptr, 0, 4), nullptr);
    EXPECT_EQ(SND_fn_ePollTransferSnd(nullptr), 0);
    uint32_t notATransfer[4] = {1, 2, 3, 4};
    // A handle is recognised by its content: sixteen readable bytes that are no transfer are
    // refused with a report. Null is simply answered with 0.
    EXPECT_EQ(SND_fn_ePollTransferSnd(reinterpret_cast<SND_tdstTransfer *>(notATransfer)), 0);
    EXPECT_TRUE(reports.Has(8, "Invalid sound transfer handle."));
    EXPECT_EQ(LiveBlocks(), before);
}

// Drives a bank into a status, from a new record; the record.
SND_tdstBank *Reach(int32_t status) {
    // Runs the loader until it is idle, with a limit so that a bank that gets stuck fails a check
    // and does not hang the test.
    auto run = [] {
        for (int i = 0; i < 200 && SND_fn_bIsBankLoadingBusySnd(); ++i) SND_fn_vUpdateBankLoading();
    };
    // No file is put for "zz", so its load has to fail; the other statuses start from the good
    // bank.
    SND_tdstBank *bank = SND_fn_hLoadBankSnd(status == SND_C_BankLoadFailed ? "zz" : "b1");
    switch (status) {
    // One step is enough for the loader to take the queued bank.
    case SND_C_BankLoading: SND_fn_vUpdateBankLoading(); break;
    case SND_C_BankLoaded:
    case SND_C_BankLoadFailed: run(); break;
    case SND_C_BankUnloadQueued:
    case SND_C_BankUnloading:
    case SND_C_BankUnloadingThenLoad:
        // These three statuses share a path: load fully and ask for the unload, which is the
        // queued status. One step then starts the unloading, and a load request during it gives
        // the last one.
        run();
        SND_fn_hUnLoadBankSnd("b1");
        if (status != SND_C_BankUnloadQueued) SND_fn_vUpdateBankLoading();
        if (status == SND_C_BankUnloadingThenLoad) SND_fn_hLoadBankSnd("b1");
        break;
    // The loader has not touched the bank yet, so the unload request cancels the load on the spot.
    case SND_C_BankUnloaded: SND_fn_hUnLoadBankSnd("b1"); break;
    // The load request alone leaves the bank queued, which is status 1.
    default: break;
    }
    return bank;
}

// Checks a load and an unload request from each of the eight statuses: 1 load queued, 2 loading, 3
// loaded, 4 load failed, 5 unload queued, 6 unloading, 7 unloading then load, 8 unloaded. For
// example, a load during 5 just takes the unload back and gives 3, while during 6 it has to wait
// as 7.
TEST_F(SoundBankTest, StatusTransitions) {
    PutBank("b1", SampleBank(1, 1, 100, 0));
    const char *loadWarning = "Warning: Bank is already loaded or is being loaded.";
    const char *unloadWarning = "Warning: Bank is already unloaded or is being unloaded.";
    struct Case {
        int32_t from;
        int32_t afterLoad;
        const char *loadMessage;
        int32_t afterUnload;
        const char *unloadMessage;
    } cases[] = {
        {1, 1, loadWarning, 8, nullptr}, {2, 2, loadWarning, 6, nullptr}, {3, 3, loadWarning, 5, nullptr},
        {4, 1, nullptr, 8, nullptr},     {5, 3, nullptr, 5, unloadWarning}, {6, 7, nullptr, 6, unloadWarning},
        {7, 7, loadWarning, 6, nullptr}, {8, 1, nullptr, 8, unloadWarning},
    };
    for (bool unload : {false, true})
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(unload ? "unload" : "load") + " from status " + std::to_string(c.from));
            // Each case gets a fresh project and bank record, which the unload at the end of the
            // loop takes away again.
            LoadProject();
            SND_tdstBank *bank = Reach(c.from);
            ASSERT_NE(bank, nullptr);
            ASSERT_EQ(bank->l_Status, c.from);
            // Created after Reach, so the report of the failed load of "zz" is not counted as an
            // answer to the request.
            snd_test::Reports reports;
            SND_tdstBank *answer = unload ? SND_fn_hUnLoadBankSnd(bank->sz_Name) : SND_fn_hLoadBankSnd(bank->sz_Name);
            const char *message = unload ? c.unloadMessage : c.loadMessage;
            // A request that changes nothing answers null with a warning of code 8; an accepted
            // one returns the bank without a report.
            EXPECT_EQ(answer, message ? nullptr : bank);
            EXPECT_EQ(reports.m_List.size(), message ? 1u : 0u);
            if (message) {
                EXPECT_TRUE(reports.Has(8, message));
            }
            EXPECT_EQ(bank->l_Status, unload ? c.afterUnload : c.afterLoad);
            EXPECT_EQ(SND_fn_bUnLoadProjectSnd(), 1);
        }
}

// Lets requests cross each other while the loader and unloader are at work, and checks that the
// last request wins.
TEST_F(SoundBankTest, RequestsOnTheWay) {
    PutBank("b1", SampleBank(1, 1, 100, 0));
    LoadProject();
    auto run = [] {
        for (int i = 0; i < 200 && SND_fn_bIsBankLoadingBusySnd(); ++i) SND_fn_vUpdateBankLoading();
    };
    // Load then unload before the loader starts: nothing is read.
    SND_tdstBank *bank = SND_fn_hLoadBankSnd("b1");
    SND_fn_hUnLoadBankSnd("b1");
    // No step lies between the two requests, so the bank goes directly to unloaded and leaves no
    // work behind.
    EXPECT_EQ(bank->l_Status, SND_C_BankUnloaded);
    EXPECT_EQ(SND_fn_bIsBankLoadingBusySnd(), 0);
    // Unload during loading aborts the loader, which ends unloaded.
    SND_fn_hLoadBankSnd("b1");
    // Four steps bring the loader into the middle of its work, and the assertion below makes sure
    // that it has not finished.
    for (int i = 0; i < 4; ++i) SND_fn_vUpdateBankLoading();
    ASSERT_EQ(bank->l_Status, SND_C_BankLoading);
    uint32_t blocks = LiveBlocks();
    SND_fn_hUnLoadBankSnd("b1");
    EXPECT_EQ(bank->l_Status, SND_C_BankUnloading);
    run();
    EXPECT_EQ(bank->l_Status, SND_C_BankUnloaded);
    EXPECT_EQ(bank->l_Loaded, 0);
    // The abort has to give back what the loader had allocated so far; more blocks than before
    // would be a leak.
    EXPECT_LE(LiveBlocks(), blocks);
    // Load during unloading: 7, then queued again (1) when the unload ends, then loaded.
    SND_fn_hLoadBankSnd("b1");
    run();
    SND_fn_hUnLoadBankSnd("b1");
    SND_fn_vUpdateBankLoading();
    SND_fn_hLoadBankSnd("b1");
    EXPECT_EQ(bank->l_Status, SND_C_BankUnloadingThenLoad);
    // Stops at the first change of status, so the step on which the unload hands over to the load
    // can be looked at.
    for (int i = 0; i < 200 && bank->l_Status == SND_C_BankUnloadingThenLoad; ++i) SND_fn_vUpdateBankLoading();
    // Queued again (1) when the unload ended, and taken by the loader in the same call.
    EXPECT_EQ(bank->l_Status, SND_C_BankLoading);
    EXPECT_EQ(bank->l_Loaded, 0);
    run();
    EXPECT_EQ(bank->l_Status, SND_C_BankLoaded);
    // The layer's stop unloads what is loaded.
    EXPECT_EQ(SND_fn_bUnLoadProjectSnd(), 1);
}

// Three sets over three banks: "shared" belongs to all of them, and "Bad" also names a bank that
// has no file. The tests tell which banks are loaded by their events: 10 for b1, 20 for shared and
// 30 for b2.
class SoundBankSetTest : public SoundBankTest {
protected:
    void SetUp() override {
        SoundBankTest::SetUp();
        PutBank("b1", SampleBank(10, 110, 64, 1));
        PutBank("shared", SampleBank(20, 120, 64, 2));
        PutBank("b2", SampleBank(30, 130, 64, 3));
        LoadProject({{"A", {"b1", "shared"}}, {"B", {"shared", "b2"}}, {"Bad", {"shared", "nofile"}}});
    }
    static void Settle() {
        for (int i = 0; i < 500 && SND_fn_bIsBankLoadingBusySnd(); ++i) SND_fn_vUpdateBankLoading();
    }
    // Works as a test of the bank because the lookup by id skips the events of an unloaded bank.
    static bool Loaded(uint32_t eventId) { return SND_fn_hGetSoundEventHandleFromEditorId(eventId) != nullptr; }
};

TEST_F(SoundBankSetTest, SetsShareTheirBanks) {
    snd_test::Reports reports;
    EXPECT_EQ(SND_fn_bLoadBankSetNowSnd("A"), 1);
    EXPECT_TRUE(Loaded(10) && Loaded(20));
    // Set names are found without regard to case: "b" is the set "B". With 0 as the second
    // argument the request takes effect without a separate apply call.
    SND_tdstBankSet *b = SND_fn_hRequestBankSetLoadSnd("b", 0);
    ASSERT_NE(b, nullptr);
    Settle();
    EXPECT_EQ(SND_fn_eGetBankSetLoadStatusSnd(b), 3);
    EXPECT_TRUE(Loaded(30));
    // Unloading one keeps the shared bank; unloading the second unloads it.
    EXPECT_EQ(SND_fn_bUnLoadBankSetNowSnd("A"), 1);
    EXPECT_FALSE(Loaded(10));
    EXPECT_TRUE(Loaded(20));
    EXPECT_EQ(SND_fn_bUnLoadBankSetNowSnd("B"), 1);
    EXPECT_FALSE(Loaded(20) || Loaded(30));
    EXPECT_TRUE(reports.m_List.empty());
    // Requests that do not fit the status.
    EXPECT_EQ(SND_fn_hUnLoadBankSetSnd("A", 0), nullptr);
    EXPECT_TRUE(reports.Has(8, "BankSet not loaded."));
    EXPECT_EQ(SND_fn_hLoadBankSetSnd("nothing", 0), nullptr);
    EXPECT_TRUE(reports.Has(8, "BankSet not found."));
    // The deferred load has not been applied yet, but it already marks the set, so a second
    // request for it is refused.
    SND_fn_hLoadBankSetSnd("A", 1);
    EXPECT_EQ(SND_fn_hLoadBankSetSnd("A", 1), nullptr);
    EXPECT_TRUE(reports.Has(8, "Warning: BankSet already loaded or is being loaded."));
}

// With 1 as the second argument, requests are collected until SND_fn_vApplyBankSetRequestsSnd. An
// unload followed by a load of the same set then cancels out, and its banks are not loaded again.
TEST_F(SoundBankSetTest, ASetUnloadedAndReloadedInOneBatchTouchesNoBank) {
    ASSERT_EQ(SND_fn_bLoadBankSetNowSnd("A"), 1);
    SoundEvent *before = SND_fn_hGetSoundEventHandleFromEditorId(10);
    // Remembers how many renderer calls were recorded, so that any release or new preparation of a
    // sample shows as a difference.
    size_t calls = m_StandIns.m_Calls.size();
    SND_tdstBankSet *a = SND_fn_hRequestBankSetUnLoadSnd("A", 1);
    ASSERT_EQ(SND_fn_hRequestBankSetLoadSnd("A", 1), a);
    SND_fn_vApplyBankSetRequestsSnd();
    EXPECT_EQ(SND_fn_bIsBankLoadingBusySnd(), 1); // the set is pending until its check
    Settle();
    EXPECT_EQ(SND_fn_eGetBankSetLoadStatusSnd(a), 3);
    // The same pointer as before, so events held by a caller survive the exchange.
    EXPECT_EQ(SND_fn_hGetSoundEventHandleFromEditorId(10), before);
    EXPECT_EQ(m_StandIns.m_Calls.size(), calls); // nothing released or prepared again
}

// The loaded set A keeps "shared" in use while "Bad" loads it too and fails on its other bank. The
// failure has to give back exactly the one use that "Bad" had added.
TEST_F(SoundBankSetTest, ASetWhoseBankFailsReleasesOnlyWhatNoOtherSetUses) {
    snd_test::Reports reports;
    ASSERT_EQ(SND_fn_bLoadBankSetNowSnd("A"), 1);
    SND_tdstBankSet *bad = SND_fn_hRequestBankSetLoadSnd("Bad", 0);
    ASSERT_NE(bad, nullptr);
    Settle();
    // The set's internal status 4 is reported to callers as load status 1.
    EXPECT_EQ(bad->l_Status, 4);
    EXPECT_EQ(SND_fn_eGetBankSetLoadStatusSnd(bad), 1); // failed, until the next load request
    EXPECT_EQ(SND_fn_bLoadBankSetNowSnd("Bad"), 0);     // which is accepted, and fails again
    EXPECT_TRUE(reports.Has(12, "Problem while opening the bank file nofile."));
    EXPECT_TRUE(Loaded(20));
    EXPECT_TRUE(Loaded(10));
    // A set that failed answers "failed" and refuses the unload that would release the shared bank twice.
    EXPECT_EQ(SND_fn_hUnLoadBankSetSnd("Bad", 0), nullptr);
    EXPECT_TRUE(Loaded(20));
    EXPECT_EQ(SND_fn_bUnLoadBankSetNowSnd("A"), 1);
    // One unload of A is enough to free the shared bank, so neither of the two failed loads left a
    // use of it behind.
    EXPECT_FALSE(Loaded(20));
}

// The voice manager's lists load their banks "VM_%05d" as bank sets.
class VoiceBankTest : public SoundBankTest {
protected:
    void SetUp() override {
        SoundBankTest::SetUp();
        PutBank("v7", SampleBank(70, 170, 64, 1));
        PutBank("v8", SampleBank(80, 180, 64, 2));
        // The set names follow from the list ids, 7 giving "VM_00007". List 9, added in the test,
        // has no set on purpose.
        LoadProject({{"VM_00007", {"v7"}}, {"VM_00008", {"v8"}}});
        m_Voices = CVoiceManager::Create();
    }
    void TearDown() override {
        // The voice manager goes first, while the project and the bank sets it refers to still
        // exist.
        CVoiceManager::Destroy();
        SoundBankTest::TearDown();
    }
    // Frames of bank loading and voice updates until the list's state is the one wanted.
    int32_t FramesUntilState(int id, int state) {
        // In each frame the bank loader steps first and the manager looks afterwards. Without the
        // Update call the bank would load but the list's state would not follow.
        return FramesUntil([&] {
            m_Voices->Update();
            return m_Voices->FindList(id)->i_BankState == state;
        });
    }
    static bool Loaded(uint32_t eventId) { return SND_fn_hGetSoundEventHandleFromEditorId(eventId) != nullptr; }
    CVoiceManager *m_Voices = nullptr;
};

TEST_F(VoiceBankTest, ListsLoadUnloadAndSwitchTheirBanks) {
    const int32_t voices[] = {70};
    m_Voices->AddVoiceList(nullptr, 7, 1, voices, 0);
    m_Voices->AddVoiceList(nullptr, 8, 1, voices, 0);
    m_Voices->AddVoiceList(nullptr, 9, 1, voices, 0);
    m_Voices->LoadBank(7);
    // The state changes at the request itself, before any frame has run, but the bank counts as
    // ready only once it is loaded.
    EXPECT_EQ(m_Voices->FindList(7)->i_BankState, CVoiceManager::Loading);
    EXPECT_FALSE(m_Voices->IsBankReady(7));
    EXPECT_GT(FramesUntilState(7, CVoiceManager::Loaded), 0);
    EXPECT_TRUE(m_Voices->IsBankReady(7));
    EXPECT_TRUE(Loaded(70));

    // Switching asks for the unload of the loaded list and the load of the new one in a single
    // call, so both are under way at the same time.
    m_Voices->SwitchBank(8);
    EXPECT_EQ(m_Voices->FindList(7)->i_BankState, CVoiceManager::Unloading);
    EXPECT_EQ(m_Voices->FindList(8)->i_BankState, CVoiceManager::Loading);
    EXPECT_GT(FramesUntilState(8, CVoiceManager::Loaded), 0);
    EXPECT_GE(FramesUntilState(7, CVoiceManager::NotLoaded), 0);
    EXPECT_EQ(m_Voices->FindList(7)->i_BankState, CVoiceManager::NotLoaded);
    EXPECT_TRUE(Loaded(80));
    EXPECT_FALSE(Loaded(70));

    m_Voices->UnloadBank(8);
    EXPECT_GT(FramesUntilState(8, CVoiceManager::NotLoaded), 0);
    EXPECT_FALSE(Loaded(80));
    // A list without a bank set in the project stays unloaded rather than loading for ever.
    m_Voices->LoadBank(9);
    // The request finds no set and falls back at once, without waiting for a frame.
    EXPECT_EQ(m_Voices->FindList(9)->i_BankState, CVoiceManager::NotLoaded);
}

// The world lists' sound bank: the set named by the list's key replaces the
// previous one, and a language change reloads it through "chglang".
class WorldBankTest : public SoundBankTest {
protected:
    void SetUp() override {
        SoundBankTest::SetUp();
        PutBank("w1", SampleBank(11, 111, 64, 1));
        PutBank("w2", SampleBank(12, 112, 64, 2));
        PutBank("cl", SampleBank(13, 113, 64, 3));
        // A set's name is the list's key as "0x" and eight hexadecimal digits: key 0x1234 gives
        // "0x00001234". "chglang" is the set a language change passes through.
        LoadProject({{"0x00001234", {"w1"}}, {"0x00005678", {"w2"}}, {"chglang", {"cl"}}});
        SNDITF_SoundOn = 1;
        SNDITF_EditorIdsInUse = 1;
        // -1 means that no world bank is set. These globals outlive the test, which is why
        // TearDown puts them back.
        WOR_SoundBankKey = -1;
    }
    void TearDown() override {
        SNDITF_SoundOn = 0;
        SNDITF_EditorIdsInUse = 0;
        WOR_SoundBankKey = -1;
        SoundBankTest::TearDown();
    }
    static bool Loaded(uint32_t eventId) { return SND_fn_hGetSoundEventHandleFromEditorId(eventId) != nullptr; }
};

TEST_F(WorldBankTest, AWorldListSwitchesItsBankAndALanguageChangeReloadsIt) {
    // With 1 as the second argument the call returns when the bank is loaded, so no frames are
    // needed before the check. With 0, as further down, the loading goes on in later frames.
    SNDITF_SwitchListBanks(0x1234, 1);
    EXPECT_EQ(WOR_SoundBankKey, 0x1234);
    EXPECT_TRUE(Loaded(11)) << "the loading ran to its end";
    SNDITF_SwitchListBanks(0x1234, 1);
    EXPECT_EQ(WOR_SoundBankKey, 0x1234) << "the same list keeps its bank";
    SNDITF_SwitchListBanks(0x5678, 0);
    EXPECT_EQ(WOR_SoundBankKey, 0x5678);
    // Waits for both halves of the exchange: the new bank has arrived and the old one has gone.
    EXPECT_GT(FramesUntil([] { return Loaded(12) && !Loaded(11); }), 0) << "in the background";

    // A language change unloads the world bank, passes through "chglang" and reloads it.
    SNDITF_SetLanguage();
    // The world bank is already gone when the call returns; the rest of the change runs in the
    // frames after it.
    EXPECT_FALSE(Loaded(12));
    // Event 13 belongs to "chglang", so the condition holds once that set has been unloaded again
    // and the world bank is back.
    EXPECT_GT(FramesUntil([] { return Loaded(12) && !Loaded(13); }), 0);

    // A list without a bank set in the project leaves no world bank.
    snd_test::Reports reports;
    SNDITF_SwitchListBanks(0x9999, 1);
    // The key goes back to -1 instead of keeping 0x9999, so it does not name a bank that was not
    // loaded.
    EXPECT_EQ(WOR_SoundBankKey, -1);
    EXPECT_FALSE(Loaded(12)) << "the previous bank went";
    SNDITF_SoundOn = 0;
    // This key does have a set, so the key staying at -1 comes from the sound being off.
    SNDITF_SwitchListBanks(0x1234, 1);
    EXPECT_EQ(WOR_SoundBankKey, -1) << "sound off: nothing";
}

} // namespace
