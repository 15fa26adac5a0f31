// Sound voices: slots, the kind table, transition voices, resource queries and
// the stop before an unload.
#include "sound/snd_voice_fixture.h"

#include "sound/library/SNDmicro.h"
#include "sound/library/SNDtool.h"

#include <cstring>

namespace {

using snd_test::VoiceTest;

// Fills the whole table, so the next play has to fail in the layer itself, before the tool hears
// of it.
TEST_F(VoiceTest, The257thPlayFailsWithCode23) {
    SoundResource *sample = Leaf(7);
    SoundPlayParams params = Flat();
    // Slots are handed out from the lowest free one: play i must land in slot i.
    for (int32_t i = 0; i < SND_C_VoiceCount; ++i) ASSERT_EQ(SND_fn_lPlayResSnd(sample, -1, &params, 0, nullptr).l_Slot, i);
    EXPECT_EQ(SND_fn_lPlayResSnd(sample, -1, &params, 0, nullptr), SND_C_NoVoice);
    EXPECT_TRUE(m_Reports.Has(23, ""));
    EXPECT_EQ(m_Tool.m_Voices.size(), 256u); // the tool was not asked for the 257th
    // Slot 100 is now the only free one, so the play below can succeed only by reusing it.
    SND_fn_vStopVoiceSnd({100});
    EXPECT_EQ(SND_fn_lPlayResSnd(sample, -1, &params, 0, nullptr).l_Slot, 100); // the freed slot is taken again
}

// Goes through three refusals, each at a later stage: the record is not loaded, its kind cannot be
// played, the tool returns no voice. The last play must then get slot 0, which it would not if a
// refusal had kept a slot.
TEST_F(VoiceTest, RefusedPlaysTakeNoSlot) {
    SoundResource *unloaded = Leaf(0x2A);
    unloaded->st_Header.l_Loaded = 0;
    SoundPlayParams params = Flat();
    EXPECT_EQ(SND_fn_lPlayResSnd(unloaded, -1, &params, 0, nullptr), SND_C_NoVoice);
    EXPECT_TRUE(m_Reports.Has(8, "The sound resource 0x2a is not loaded."));
    // Not even a refused play is logged, so the loaded check comes before the tool is asked.
    EXPECT_TRUE(m_Tool.m_Calls.empty());
    for (int32_t kind : {2, 9}) {
        m_Reports.Clear();
        // The ids become 52 and 59, distinct from the other records of this test.
        SoundResource *odd = Record(50 + kind, kind);
        EXPECT_EQ(SND_fn_lPlayResSnd(odd, -1, &params, 0, nullptr), SND_C_NoVoice);
        // Comparing the whole list also shows that no second report follows the first.
        EXPECT_EQ(m_Reports.Codes(), std::vector<int32_t>{24});
    }
    m_Tool.m_FailPlays = true;
    EXPECT_EQ(SND_fn_lPlayResSnd(Leaf(3), -1, &params, 0, nullptr), SND_C_NoVoice);
    m_Tool.m_FailPlays = false;
    EXPECT_EQ(SND_fn_lPlayResSnd(Leaf(4), -1, &params, 0, nullptr).l_Slot, 0); // every refusal left slot 0 free
}

// An end in the tool does not free the slot by itself. One voice is ended and then polled, the
// other ended and then updated, to show that either call notices the end, answers 0 and gives the
// slot back.
TEST_F(VoiceTest, AnEndedVoiceIsFreedByItsNextUpdateOrPoll) {
    SoundResource *sample = Leaf(5);
    SoundPlayParams params = Flat();
    SND_tdhSndVoice polled = SND_fn_lPlayResSnd(sample, -1, &params, 0, nullptr);
    SND_tdhSndVoice updated = SND_fn_lPlayResSnd(Leaf(6), -1, &params, 0, nullptr);
    EXPECT_EQ(SND_fn_bIsVoicePlayingSnd(polled), 1);
    // Flat() leaves the volume at zero, so a different value proves that the update reached the
    // tool.
    params.r_Volume = -SND_C_One;
    EXPECT_EQ(SND_fn_bUpdateVoiceSnd(updated, &params, nullptr), 1);
    EXPECT_EQ(ToolOf(updated).st_Params.r_Volume, -SND_C_One);
    // Both slots are still taken after these two lines; the calls below free them.
    m_Tool.End(5);
    m_Tool.End(6);
    EXPECT_EQ(SND_fn_bIsVoicePlayingSnd(polled), 0);
    EXPECT_EQ(SND_fn_bUpdateVoiceSnd(updated, &params, nullptr), 0);
    EXPECT_EQ(SND_fn_pstGetVoiceSnd(polled)->l_Free, 1);
    EXPECT_EQ(SND_fn_pstGetVoiceSnd(polled)->ul_Magic, 0u);
    EXPECT_EQ(SND_fn_pstGetVoiceSnd(updated)->l_Free, 1);
}

TEST_F(VoiceTest, OperationsOnFreeAndForeignHandlesAreNeutral) {
    SoundPlayParams params = Flat();
    // The handles are the no-voice value, a slot in range that was never played, the first index
    // past the 256 slots, and a negative one.
    for (SND_tdhSndVoice voice : {SND_C_NoVoice, SND_tdhSndVoice{3}, SND_tdhSndVoice{256}, SND_tdhSndVoice{-77}}) {
        EXPECT_EQ(SND_fn_bUpdateVoiceSnd(voice, &params, nullptr), 0);
        EXPECT_EQ(SND_fn_bIsVoicePlayingSnd(voice), 0);
        // Minus one is the answer for no voice, which keeps it apart from a voice standing at
        // position zero.
        EXPECT_EQ(SND_fn_rGetVoicePositionSnd(voice), -SND_C_One);
        SND_fn_vStopVoiceSnd(voice);
        SND_fn_vPauseVoiceSnd(voice);
        SND_fn_vResumeVoiceSnd(voice);
    }
    EXPECT_TRUE(m_Tool.m_Calls.empty());
}

// The pause state is held twice, in the slot and in the tool's voice, and both are checked.
TEST_F(VoiceTest, PauseResumeAndPositionReachTheKind) {
    SoundPlayParams params = Flat();
    SND_tdhSndVoice voice = SND_fn_lPlayResSnd(Leaf(9), -1, &params, 0, nullptr);
    // Three differs from the record's initial 0 and from the -1 of a free slot, so the value read
    // below must come from this voice.
    ToolOf(voice).r_Position = 3 * SND_C_One;
    SND_fn_vPauseVoiceSnd(voice);
    EXPECT_TRUE(ToolOf(voice).b_Paused);
    EXPECT_EQ(SND_fn_pstGetVoiceSnd(voice)->l_Paused, 1);
    SND_fn_vResumeVoiceSnd(voice);
    EXPECT_FALSE(ToolOf(voice).b_Paused);
    EXPECT_EQ(SND_fn_rGetVoicePositionSnd(voice), 3 * SND_C_One);
    SND_fn_vStopVoiceSnd(voice);
    EXPECT_EQ(m_Tool.Alive(), 0);
    // An explicit stop frees the slot at once, unlike an end in the tool, which waits for the next
    // poll.
    EXPECT_EQ(SND_fn_pstGetVoiceSnd(voice)->l_Free, 1);
}

// Both voices play the same resource, so what separates them is only how they were started. The
// plain one is silenced in the tool but keeps its slot until its owner calls again, so the owner's
// handle does not pass to another sound in between. The transition voice plays on.
TEST_F(VoiceTest, StopBeforeUnloadStopsPlainVoicesAndLeavesTransitions) {
    SoundResource *sample = Leaf(0x10);
    SoundPlayParams params = Flat();
    SND_tdhSndVoice plain = SND_fn_lPlayResSnd(sample, -1, &params, 0, nullptr);
    SND_tdhSndVoice transition = SND_fn_lPlayTransitionResSnd(sample, nullptr, &params, 0, 0);
    ASSERT_NE(transition, SND_C_NoVoice);
    EXPECT_EQ(SND_fn_vStopBeforeUnLoadResSnd(sample), 1);
    EXPECT_TRUE(m_Reports.Has(8, "WARNING: Resource 0x10 needed to be stopped because a load needs to be done. The "
                                 "gamedata should be modified so that never happens again."));
    EXPECT_FALSE(ToolOf(plain).b_Alive);
    EXPECT_EQ(SND_fn_pstGetVoiceSnd(plain)->l_Free, 0); // the owner's next call frees it
    EXPECT_EQ(SND_fn_bIsVoicePlayingSnd(plain), 0);
    EXPECT_EQ(SND_fn_pstGetVoiceSnd(plain)->l_Free, 1);
    EXPECT_TRUE(ToolOf(transition).b_Alive);
    EXPECT_EQ(SND_fn_bUpdateTransitionVoiceSnd(transition, &params), 1);
    SND_fn_vDesInitResourceLayerSnd();
    EXPECT_EQ(SND_fn_vStopBeforeUnLoadResSnd(sample), 0); // the layer is not started
    // Started again so that TearDown finds the layer running, as SetUp left it.
    SND_fn_vInitResourceLayerSnd(nullptr);
}

// Follows a transition voice from its refused starts through a change of part, pause, resume and
// position to its end. Both resources are checked for being loaded, and each failure names the one
// at fault.
TEST_F(VoiceTest, TransitionVoices) {
    SoundResource *first = Leaf(0x21), *next = Leaf(0x22);
    SoundPlayParams params = Flat();
    // Only the next resource is unloaded at first, so that the report can only be about that one.
    next->st_Header.l_Loaded = 0;
    EXPECT_EQ(SND_fn_lPlayTransitionResSnd(first, next, &params, 0, 0), SND_C_NoVoice);
    EXPECT_TRUE(m_Reports.Has(8, "Play fails, next resource 0x22 of transition voice is not loaded."));
    first->st_Header.l_Loaded = 0;
    EXPECT_EQ(SND_fn_lPlayTransitionResSnd(first, nullptr, &params, 0, 0), SND_C_NoVoice);
    EXPECT_TRUE(m_Reports.Has(8, "Play fails, first resource 0x21 of transition voice is not loaded."));
    first->st_Header.l_Loaded = 1;
    m_Reports.Clear();
    // A sequence is loaded and playable as a plain voice, but it is refused as a part of a
    // transition.
    EXPECT_EQ(SND_fn_lPlayTransitionResSnd(Record(0x23, TYPE_SEQUENCE), nullptr, &params, 0, 0), SND_C_NoVoice);
    EXPECT_EQ(m_Reports.Codes(), std::vector<int32_t>{24});

    SND_tdhSndVoice voice = SND_fn_lPlayTransitionResSnd(first, nullptr, &params, 0, 0);
    ASSERT_NE(voice, SND_C_NoVoice);
    EXPECT_EQ(SND_fn_pstGetVoiceSnd(voice)->l_Transition, 1);
    EXPECT_EQ(SND_fn_bSetNextTransitionSnd(voice, next), 0); // not loaded, still made current
    EXPECT_TRUE(m_Reports.Has(8, "SetNextTransition fails, next resource 0x22 is not loaded."));
    // The slot's resource changes even though the call answered 0, so that answer does not mean
    // the voice still points to the first resource.
    EXPECT_EQ(SND_fn_pstGetVoiceSnd(voice)->p_Resource, next);
    next->st_Header.l_Loaded = 1;
    EXPECT_EQ(SND_fn_bSetNextTransitionSnd(voice, next), 1);
    // The refused call above did not reach this id in the tool; the accepted one did.
    EXPECT_EQ(ToolOf(voice).l_ResourceId, 0x22);
    SND_fn_vPauseTransitionVoiceSnd(voice);
    EXPECT_TRUE(ToolOf(voice).b_Paused);
    SND_fn_vResumeTransitionVoiceSnd(voice);
    EXPECT_FALSE(ToolOf(voice).b_Paused);
    ToolOf(voice).r_Position = 2 * SND_C_One;
    EXPECT_EQ(SND_fn_rGetTransitionVoicePositionSnd(voice), 2 * SND_C_One);
    // The voice is known by its second part's id now; ending 0x21 would find nothing.
    m_Tool.End(0x22);
    EXPECT_EQ(SND_fn_bUpdateTransitionVoiceSnd(voice, &params), 0);
    EXPECT_EQ(SND_fn_pstGetVoiceSnd(voice)->l_Free, 1);
    // The tool's record still holds position 2, but the slot is free and so the answer is -1.
    EXPECT_EQ(SND_fn_rGetTransitionVoicePositionSnd(voice), -SND_C_One);
}

// A different channel is reported but does not stop the change: the call goes on to the tool and
// returns the tool's answer, 1 by default, although the report says that it fails.
TEST_F(VoiceTest, SetNextTransitionChecksTheMultitrackChannel) {
    SoundResource *a = Leaf(0x31, TYPE_MULTITRACK), *b = Leaf(0x32, TYPE_MULTITRACK);
    a->st_MultiTrack.l_ChannelId = 1;
    b->st_MultiTrack.l_ChannelId = 2;
    SoundPlayParams params = Flat();
    SND_tdhSndVoice voice = SND_fn_lPlayTransitionResSnd(a, nullptr, &params, 0, 0);
    EXPECT_EQ(SND_fn_bSetNextTransitionSnd(voice, b), 1); // reported, then goes on
    EXPECT_TRUE(m_Reports.Has(8, "SetNextTransition fails, next resource 0x32 does not have the same Multitrack "
                                 "Channel than the current one."));
    SND_fn_vStopTransitionVoiceSnd(voice);
    EXPECT_FALSE(ToolOf(SND_tdhSndVoice{voice}).b_Alive);
}

// Checks two queries against one table of records. In these cases the length class is 2 where
// something loops, 1 where nothing does and 0 for a kind the query does not know. A duration of -1
// means that no single length can be given.
TEST_F(VoiceTest, DurationAndLengthClassByKind) {
    SoundResource *sample = Leaf(1);     // 25 frames at 10 Hz
    SoundResource *looping = Leaf(2);
    looping->st_Sample.l_Looping = 1;
    SoundResource *silence = Leaf(3, TYPE_SILENCE);
    silence->st_Silence.r_Duration = 4 * SND_C_One;
    SoundResource *sequence = Record(4, TYPE_SEQUENCE);
    auto *sequenceRecord = reinterpret_cast<SND_tdstSequenceRecord *>(sequence->auc_Composite);
    // The sequence's duration is read from its record; it has no elements here to add up.
    sequenceRecord->r_Duration = 7 * SND_C_One;
    SoundResource *loopingSequence = Record(5, TYPE_SEQUENCE);
    reinterpret_cast<SND_tdstSequenceRecord *>(loopingSequence->auc_Composite)->l_LoopFlag = 1;
    SoundResource *switchRes = Record(6, TYPE_SWITCH);
    // One case ends and the other loops. The looping one decides the class, 2, and the duration is
    // -1.
    SND_tdstSwitchCase cases[2] = {{sample, 0}, {looping, 1}};
    auto *switchRecord = reinterpret_cast<SND_tdstSwitchRecord *>(switchRes->auc_Composite);
    switchRecord->p_Cases = cases;
    switchRecord->l_CaseCount = 2;
    SoundResource *one = Record(7, TYPE_MULTILAYER), *two = Record(8, TYPE_MULTILAYER);
    // Both records share this array and differ in how many layers they count: the first sees the
    // sample alone, the second the silence too.
    SND_tdstLayer layers[2] = {{sample, -1, 0, nullptr, 0}, {silence, -1, 0, nullptr, 0}};
    auto *oneRecord = reinterpret_cast<SND_tdstMultiLayerRecord *>(one->auc_Composite);
    oneRecord->p_Layers = layers;
    oneRecord->l_LayerCount = 1;
    auto *twoRecord = reinterpret_cast<SND_tdstMultiLayerRecord *>(two->auc_Composite);
    twoRecord->p_Layers = layers;
    twoRecord->l_LayerCount = 2;
    SoundResource *random = Record(9, TYPE_RANDOM);
    SoundResource *odd = Record(10, 5);

    // The sample gives 25 / 10 = 2.5 seconds, and looping changes its class but not its duration.
    // A single layer passes on its sample's 2.5 seconds, while two layers of 2.5 and 4 seconds
    // give -1. The looping sequence gives 0, not -1.
    struct Case {
        SoundResource *resource;
        SND_tdstReal duration;
        int32_t lengthClass;
    } cases_[] = {
        {sample, SND_fn_rDivRealRealSnd(25, 10), 1}, {looping, SND_fn_rDivRealRealSnd(25, 10), 2},
        {silence, 4 * SND_C_One, 1},                 {sequence, 7 * SND_C_One, 1},
        {loopingSequence, 0, 2},                     {switchRes, -SND_C_One, 2},
        {one, SND_fn_rDivRealRealSnd(25, 10), 1},    {two, -SND_C_One, 1},
        {random, -SND_C_One, 1},                     {odd, -SND_C_One, 0},
    };
    for (const Case &c : cases_) {
        SCOPED_TRACE(c.resource->st_Header.l_Id);
        EXPECT_EQ(SND_fn_rGetResDurationSnd(c.resource), c.duration);
        EXPECT_EQ(SND_fn_lGetResLengthClassSnd(c.resource), c.lengthClass);
    }
    // Starts at zero so that the value compared below comes from the query alone.
    uint32_t flags = 0;
    SND_fn_vGetResRendererFlagsSnd(odd, &flags);
    EXPECT_EQ(flags, 80000000u);
    // The layers and cases live on this test's stack. Their pointers are wiped so that the
    // composite unload in TearDown does not take them for the record's own.
    for (SoundResource *record : {switchRes, one, two}) // arrays belong to the test
        std::memset(record->auc_Composite + 16, 0, sizeof record->auc_Composite - 16);
}

// The only entry is the record itself, so each play starts another one inside it until the depth
// limit of 8 refuses. The refusal has to travel back through all the levels, and the caller gets
// no voice.
TEST_F(VoiceTest, ACompositeThatContainsItselfIsRefusedAtDepth) {
    SoundResource *random = Record(0x77, TYPE_RANDOM);
    SND_tdstRandomEntry entry = {random, 65536, 1};
    SND_tdstRandomRecord *record = SND_fn_pstRandomSnd(random);
    record->p_Entries = &entry;
    record->l_EntryCount = 1;
    record->l_Previous = record->l_LastEntry = -2;
    SoundPlayParams params = Flat();
    EXPECT_EQ(SND_fn_lPlayResSnd(random, -1, &params, 0, nullptr), SND_C_NoVoice);
    EXPECT_TRUE(m_Reports.Has(29, "Resource 0x77 nests more than 8 plays deep: not played"));
    // Looks at every slot, because a level that failed to clean up would leave its own slot taken.
    for (int32_t i = 0; i < SND_C_VoiceCount; ++i) EXPECT_EQ(SND_fn_pstGetVoiceSnd({i})->l_Free, 1) << i;
    EXPECT_EQ(SND_fn_lGetResLengthClassSnd(random), 0); // the query stops too
    // The entry is a local variable, so it is unhooked before TearDown unloads the record.
    record->p_Entries = nullptr;
    record->l_EntryCount = 0;
}

// Composites holding themselves several times unfold into a tree that grows as
// the fan-out to the power of the depth: a query over their parts stops after
// its budget of parts with one report, and still answers from what it saw.
TEST_F(VoiceTest, QueriesOverSelfHoldingCompositesStopAtTheirPartBudget) {
    SoundResource *leaf = Leaf(0x10);
    uint32_t leafFlags = 0;
    // Taken from the leaf alone as the yardstick: the composites below must give the same flags,
    // which shows that the stopped query still counted the leaf.
    SND_fn_vGetResRendererFlagsSnd(leaf, &leafFlags);
    SoundResource *sequence = Record(0x78, TYPE_SEQUENCE);
    // Three of the four elements lead back to the sequence, so the sixth level alone would hold
    // 3^6 = 729 of them, far past the 256 parts allowed.
    SoundResource *elements[4] = {sequence, sequence, sequence, leaf};
    auto *sequenceRecord = reinterpret_cast<SND_tdstSequenceRecord *>(sequence->auc_Composite);
    sequenceRecord->pp_Elements = elements;
    sequenceRecord->l_ElementCount = 4;
    SoundResource *random = Record(0x79, TYPE_RANDOM);
    SND_tdstRandomEntry entries[4] = {{random, 1, 1}, {random, 1, 1}, {random, 1, 1}, {leaf, 1, 1}};
    SND_tdstRandomRecord *randomRecord = SND_fn_pstRandomSnd(random);
    randomRecord->p_Entries = entries;
    randomRecord->l_EntryCount = 4;

    uint32_t flags = 0;
    SND_fn_vGetResRendererFlagsSnd(sequence, &flags);
    EXPECT_EQ(flags, leafFlags);
    // The whole list is compared, so one report for the query is required, not one for each part
    // left out.
    EXPECT_EQ(m_Reports.m_List, (std::vector<std::pair<int32_t, std::string>>{
                                    {29, "Resource 0x78 holds more than 256 parts: query stopped"}}));
    m_Reports.Clear();
    // When the budget runs out this query answers 0, the same as for an unknown kind.
    EXPECT_EQ(SND_fn_lGetResLengthClassSnd(random), 0);
    EXPECT_EQ(m_Reports.m_List, (std::vector<std::pair<int32_t, std::string>>{
                                    {29, "Resource 0x79 holds more than 256 parts: query stopped"}}));
    m_Reports.Clear();
    flags = 0;
    SND_fn_vGetResRendererFlagsSnd(random, &flags); // the next query has its own budget
    EXPECT_EQ(flags, leafFlags);
    EXPECT_EQ(m_Reports.m_List.size(), 1u);
    // Unhooks the stack arrays from both records before TearDown unloads them.
    std::memset(sequence->auc_Composite + 16, 0, sizeof sequence->auc_Composite - 16);
    std::memset(random->auc_Composite + 16, 0, sizeof random->auc_Composite - 16);
}

// Elements that end at once let a looping sequence start plays without end
// inside one poll (and nested sequences multiply them): one call from outside
// starts at most its budget of plays, the next is refused with a report.
TEST_F(VoiceTest, OneCallStartsAtMostItsBudgetOfPlays) {
    SoundResource *leaf = Leaf(0x10);
    SoundResource *sequence = Record(0x7A, TYPE_SEQUENCE);
    SoundResource *elements[1] = {leaf};
    auto *record = reinterpret_cast<SND_tdstSequenceRecord *>(sequence->auc_Composite);
    record->pp_Elements = elements;
    record->l_ElementCount = 1;
    record->l_LoopFlag = 1;
    // The loop count is well above the 256 plays allowed, so it is the budget that ends the run
    // and not the count.
    record->l_LoopCount = 1000;
    // Each element is already over when the sequence looks at it, so a single poll keeps starting
    // the next one.
    m_Tool.m_EndAtOnce = true;
    SoundPlayParams params = Flat();
    SND_tdhSndVoice voice = SND_fn_lPlayResSnd(sequence, -1, &params, 0, nullptr);
    ASSERT_NE(voice, SND_C_NoVoice);
    // The play call starts the first element and returns; the chain begins only with the poll.
    EXPECT_EQ(m_Tool.m_Voices.size(), 1u);
    EXPECT_EQ(SND_fn_bIsVoicePlayingSnd(voice), 0); // the refused play ends the sequence
    // One voice comes from the play call and 256 from the poll, since each call from outside
    // counts its own plays. The refused one is not passed to the tool.
    EXPECT_EQ(m_Tool.m_Voices.size(), 1 + size_t(SND_C_MaxPlaysPerCall));
    EXPECT_TRUE(m_Reports.Has(29, "Resource 0x10: one call started 256 plays, no more: not played"));
    // The sequence gives back its own entry too, not just the voice slot.
    EXPECT_EQ(SND_fn_lGetSequenceCountSnd(), 0);
    // A new call has a new budget.
    m_Tool.m_EndAtOnce = false;
    EXPECT_NE(SND_fn_lPlayResSnd(sequence, -1, &params, 0, nullptr), SND_C_NoVoice);
    std::memset(sequence->auc_Composite + 16, 0, sizeof sequence->auc_Composite - 16);
}

TEST_F(VoiceTest, LayerStartHandsTheRollOffAndForwardersStoreFirst) {
    // SetUp has already started the layer, so it is shut down here to watch a start from the
    // beginning.
    SND_fn_vDesInitResourceLayerSnd();
    m_Tool.m_Calls.clear();
    EXPECT_EQ(SND_fn_vInitResourceLayerSnd(nullptr), 1);
    EXPECT_EQ(m_Tool.m_Calls, std::vector<std::string>{"roll-off"});
    SND_fn_vSetDopplerFactorResSnd(2 * SND_C_One);
    // The layer keeps the factor for its own getter as well as passing it to the tool.
    EXPECT_EQ(SND_fn_rGetDopplerFactor(), 2 * SND_C_One);
    EXPECT_EQ(m_Tool.m_Calls.back(), "doppler");
    // The factor is held in the layer, not in m_Tool, so it is put to one for the tests that run
    // after this.
    SND_fn_vSetDopplerFactorResSnd(SND_C_One);
}

} // namespace
