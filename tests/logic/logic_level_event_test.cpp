// The level-event template over every member's descriptor, and the complete
// member 8A000256 in the level-event scene.
#include <algorithm>

#include "Actor_ManagerLayout.h"
#include "GlobalLayout.h"
#include "GlobalStateLayout.h"
#include "IOListManagerLayout.h"
#include "LevelEvent_8A000256Layout.h"
#include "Sector_ManagerLayout.h"
#include "TaliseLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIfactory.h"
#include "ai/ai.h"
#include "engine/OBJects/OBJstruct.h"
#include "logic/managers/SectorManager.h"
#include "logic/objects/IOListManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "logic/story/LevelEvent_8A000256.h"
#include "support/level_event_scene.h"

namespace {

using E = SlotsLevelEvent_8A000256;
using T = SlotsTalise;
using MemberWords = Slots<struct MemberBlock>;

// Activates level events, injects messages, steps frames and reads the words left in the variable
// blocks. Messages of id 2 carry an action (350 sets, 351 resets, 352 triggers) and a code, the
// member's base plus the event number. The first tests walk the table of descriptors and find
// words by the slots named there; the later ones follow one member through typed accessors. A new
// object needs an extra frame before its tracks take messages, while activation and deactivation
// are run directly by key. The managers and main actors belong to the scene and are shared by the
// objects of a test.
class LevelEventTemplate : public LevelEventScene {
protected:
    // Addresses a word by slot number alone, so one test can read members whose blocks are laid
    // out differently.
    static uint32_t &Word(OBJ_tdst_GameObject *event, int32_t slot) {
        return MemberWords::ref(Vars(event), uint32_t(slot));
    }
    void Activate(const LevelEvent_tdst_Member &m, OBJ_tdst_GameObject *event) { RunOnce(event, m.ul_ActivateKey); }
    void Deactivate(const LevelEvent_tdst_Member &m, OBJ_tdst_GameObject *event) { RunOnce(event, m.ul_DeactivateKey); }
    AIModel_tdst_Stub &Stub(const char *name) const { return *AIModel_FindStub(name); }
    // Looks through the manager's three watcher slots and compares resolved objects, not raw
    // reference words.
    bool Watching(OBJ_tdst_GameObject *event) const {
        for (int32_t w = 0; w < 3; ++w)
            if (AIModel_ResolveRef(SlotsSector_Manager::ao_Watchers(Vars(manager), w)) == event) return true;
        return false;
    }
    // The same search over the three listener slots of the registry.
    bool Listening(OBJ_tdst_GameObject *event) const {
        for (int32_t w = 0; w < 3; ++w)
            if (AIModel_ResolveRef(SlotsIOListManager::ao_Listener(Vars(registry), w)) == event) return true;
        return false;
    }
};

TEST_F(LevelEventTemplate, everyMemberKeepsTheTemplatesInvariants) {
    // Counts the factory entries expected so far. Entries of earlier members stay, so the total
    // runs on through the loop.
    uint32_t saved = 0;
    for (int32_t i = 0; i < LevelEvent_gi_Members; ++i) {
        const LevelEvent_tdst_Member &m = *LevelEvent_gapst_Members[i];
        SCOPED_TRACE(m.psz_Name);
        // Each member gets its own key, so it cannot pick up an entry saved by another. Stores
        // start at 0x7100, which keeps the two ranges apart for up to 256 members.
        const int32_t key = 0x7000 + i;
        // A member with a store object keeps its high words in the store.
        OBJ_tdst_GameObject *store = m.i_StoreSlot >= 0 ? StoreObject(0x7100 + i) : nullptr;
        // Called twice per member with the same key and the same store: the second object stands
        // for the event coming back after a save.
        auto made = [&]() {
            OBJ_tdst_GameObject *o = Member(m, key);
            // The store reference is written by hand, before activation runs.
            if (store) MemberWords::i32(Vars(o), uint32_t(m.i_StoreSlot)) = int32_t(AIModel_Ref(store));
            return o;
        };
        OBJ_tdst_GameObject *event = made();
        // The word holding event n: a pair's high word for n above 31.
        auto slotOf = [&](const LevelEvent_tdst_FlagWord &w, int32_t n) {
            // Pairs are searched only for n above 31. A word without a pair falls through to its
            // own slot, so asking for event 63 then reads the low word again.
            for (int32_t p = 0; n > 31 && p < m.i_Pairs; ++p)
                if (m.pst_Pairs[p].i_LowSlot == w.i_Slot) return m.pst_Pairs[p].i_HighSlot;
            return w.i_Slot;
        };
        // The events a word holds on as bits (an array member's elements read
        // as bits too); a word the member lacks reads 0.
        auto word = [&](OBJ_tdst_GameObject *o, const LevelEvent_tdst_FlagWord &w, int32_t n = 0) {
            if (w.i_Slot < 0) return 0u;
            if (!m.b_Arrays) return Word(o, slotOf(w, n));
            uint32_t bits = 0;
            // The count is chosen by the address of w, so callers have to pass the descriptor's
            // own trigger word; a copy would be measured with the set count.
            const int32_t count = &w == &m.st_TriggerWord ? m.i_TriggerCount : m.i_SetCount;
            // Element n becomes bit n: elements 1, 0, 5 read as binary 101. The shift holds only
            // for counts up to 32.
            for (int32_t n = 0; n < count; ++n) bits |= Word(o, w.i_Slot + n) ? 1u << n : 0u;
            return bits;
        };
        const LevelEvent_tdst_FlagWord &set = m.st_SetWord, &latch = m.st_LatchWord, &trigger = m.st_TriggerWord;
        // A gated member's gate stands open here (its own tests close it).
        if (m.i_GateBit >= 0) SlotsActor_Manager::mi_StoryFlags(Vars(actorManager)) = int32_t(LevelFlags_Mask(m.i_GateBit));
        Activate(m, event);
        Frame(); // a new object's tracks first run on the pass after next
        // Codes outside the ranges, -1, other first integers and other ids are dropped.
        for (int32_t code : {m.i_Base - 1, m.i_Base + m.i_SetCount, -1}) Inject(event, 2, 350, code);
        // The trigger range has its own count, so its first invalid code can differ from that of
        // the sets.
        Inject(event, 2, 352, m.i_Base + m.i_TriggerCount);
        Inject(event, 2, 352, -1);
        Inject(event, 2, 353, m.i_Base);
        // A member with b_AnyId is left out here, as it does not tell ids apart.
        if (!m.b_AnyId) Inject(event, 3, 350, m.i_Base);
        Frame();
        // Event 0 reads the low word and event 63 the high word of a pair, so both halves are seen
        // to be untouched.
        for (int32_t n : {0, 63}) {
            EXPECT_EQ(word(event, set, n), 0u);
            EXPECT_EQ(word(event, latch, n), 0u);
            EXPECT_EQ(word(event, trigger, n), 0u);
        }
        if (m.i_SetCount > 0) {
            // A reset of a never-set event leaves the latch word.
            Inject(event, 2, 351, m.i_Base);
            Frame();
            EXPECT_EQ(word(event, latch), 0u);
            // Messages of one frame are handled newest first: the set wins over the older reset.
            const int32_t last = m.i_Base + m.i_SetCount - 1;
            // The last event's bit, none where the words are too narrow for it.
            const uint32_t lastBit =
                m.i_EventBits > 0 && m.i_SetCount - 1 >= m.i_EventBits ? 0u : LevelFlags_Mask(m.i_SetCount - 1);
            // Set, reset, set reads the same in both directions, so the message handled last is a
            // set and the bit ends on.
            Inject(event, 2, 350, last);
            Inject(event, 2, 351, last);
            Inject(event, 2, 350, last);
            Frame();
            // From here the event number is used, not its code, because a number above 31 selects
            // the high word of a pair.
            const int32_t n = m.i_SetCount - 1;
            EXPECT_EQ(word(event, set, n), lastBit);
            EXPECT_EQ(word(event, latch, n), lastBit);
            // This reset stands alone in its frame, so nothing sets the bit again after it.
            Inject(event, 2, 351, last);
            Frame();
            EXPECT_EQ(word(event, set, n), m.b_NoReset ? lastBit : 0u) << "reset";
            EXPECT_EQ(word(event, latch, n), lastBit) << "the latch stays";
            // Leaves the event set for the save checks. No frame follows directly; the next one,
            // in the trigger part or after the first id 7 message, handles it.
            Inject(event, 2, 350, last);
        }
        if (m.i_TriggerCount > 0) {
            Inject(event, 2, 352, m.i_Base);
            Frame();
            EXPECT_EQ(word(event, trigger), 1u);
        }
        // Id 7 saves only with first integer 1.
        Inject(event, 7, 0);
        Frame();
        EXPECT_EQ(AI_Factory_LiveCount(), saved) << "no save yet";
        Inject(event, 7, 1);
        Frame();
        // A member without a save function adds nothing, and the check below then proves that the
        // save message had no effect.
        if (m.pfn_Save) saved += store ? 2 : 1; // the store's entry beside the own one
        EXPECT_EQ(AI_Factory_LiveCount(), saved);
        // A fresh object of the key: the latch comes back, the set word only where the map saves it.
        OBJ_tdst_GameObject *again = made();
        // No frame runs between this and the checks, so the words read from the new object are
        // those activation restored.
        Activate(m, again);
        // A word counts as saved when some row of the save map names its slot.
        auto saves = [&](const LevelEvent_tdst_FlagWord &w) {
            return std::any_of(m.st_SaveMap.pst_Rows, m.st_SaveMap.pst_Rows + m.st_SaveMap.i_Rows,
                               [&](const LevelEvent_tdst_SaveRow &row) { return row.i_Slot == w.i_Slot; });
        };
        if (m.pfn_Save) {
            EXPECT_EQ(word(again, latch), word(event, latch));
            EXPECT_EQ(word(again, latch, 63), word(event, latch, 63)) << "a pair's high word";
            // The trigger word comes back where the map saves it (every member but one).
            EXPECT_EQ(word(again, trigger), saves(trigger) ? word(event, trigger) : 0u);
        }
        // The new block starts from zero, so an unsaved set word must read 0 although the old
        // object still has the event on.
        EXPECT_EQ(word(again, set), saves(set) ? word(event, set) : 0u);
        // Both objects end here, so that their registrations do not pile up in the shared managers
        // while the loop goes on.
        Deactivate(m, event);
        Deactivate(m, again);
    }
}

TEST_F(LevelEventTemplate, theRowsBindEveryMembersTracksAndTheSharedDefault) {
    for (int32_t i = 0; i < LevelEvent_gi_Members; ++i) {
        const LevelEvent_tdst_Member &m = *LevelEvent_gapst_Members[i];
        // A zero key means the member has no such track and is skipped; every other key must find
        // a compiled function.
        for (uint32_t key : {m.ul_MessageKey, m.ul_DispatchKey, m.ul_DeactivateKey, m.ul_ActivateKey, m.ul_SaveKey})
            if (key) {
                EXPECT_NE(AI_FindCompiledFunction(key), nullptr) << m.psz_Name << std::hex << key;
            }
        // The default key must stand in the shared list exactly once. Nothing here forbids two
        // members from naming the same one.
        EXPECT_EQ(std::count(LevelEvent_gaul_DefaultKeys, LevelEvent_gaul_DefaultKeys + LevelEvent_gi_DefaultKeys,
                             m.ul_DefaultKey),
                  1)
            << m.psz_Name;
    }
    // Pins the length of the list, so a key added to or dropped from it has to be matched here.
    ASSERT_EQ(LevelEvent_gi_DefaultKeys, 22);
    for (int32_t k = 0; k < LevelEvent_gi_DefaultKeys; ++k)
        EXPECT_EQ(AI_FindCompiledFunction(LevelEvent_gaul_DefaultKeys[k]), LevelEvent_DefaultTrack);
    OBJ_tdst_GameObject *event = Box({0, 0, 0}, {1, 1, 1});
    // The flag is cleared first, so that finding it afterwards proves the default track set it.
    // One key is enough, as the loop above showed that all lead to the same function.
    event->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Msg;
    RunOnce(event, LevelEvent_gaul_DefaultKeys[0]);
    EXPECT_TRUE(event->ul_IdentityFlags & OBJ_C_IdentityFlag_Msg) << "the default gives a message list";
}

// Starts every test with one activated member under key 0x256, its spot five units along x and the
// main actors of the scene.
class Event8A000256 : public LevelEventTemplate {
protected:
    void SetUp() override {
        LevelEventTemplate::SetUp();
        event = Member(m, 0x256);
        spot = Box({5, 0, 0}, {0.5f, 0.5f, 0.5f});
        // The spot is given before activation; event 2 later sends the companion there.
        E::mo_Spot(Self()) = AIModel_Ref(spot);
        Activate(m, event);
    }
    AI_tdst_Instance *Self() const { return Vars(event); }
    // Takes the event number and adds the base: Send(350, 2) injects code 7402. The frame it runs
    // handles the message, and counts as elapsed time in the reminder tests.
    void Send(int32_t kind, int32_t n) {
        Inject(event, 2, kind, 7400 + n);
        Frame();
    }
    // Counts over all lines spoken since the start of the test, so the expected numbers below add
    // up and do not start again after each message.
    size_t LinesOf(OBJ_tdst_GameObject *speaker, int32_t line) const {
        const auto lines = Lines();
        return size_t(std::count_if(lines.begin(), lines.end(), [&](const Line &l) {
            return l.pst_Speaker == speaker && l.i_Line == line;
        }));
    }
    const LevelEvent_tdst_Member &m = LevelEvent_8A000256_Member;
    OBJ_tdst_GameObject *event = nullptr, *spot = nullptr;
};

TEST_F(Event8A000256, code7401TriggersNothingButSetsEvent1AndTheHeroSpeaks) {
    EXPECT_EQ(AIModel_ResolveRef(E::mo_Hero(Self())), hero);
    EXPECT_EQ(AIModel_ResolveRef(E::mo_Companion(Self())), companion);
    Send(352, 1);
    EXPECT_EQ(E::mi_TriggerWord(Self()), 0);
    EXPECT_TRUE(Lines().empty());
    Send(350, 1);
    // Event 1 is bit 1, hence the value 2 in both words.
    EXPECT_EQ(E::mi_SetWord(Self()), 2);
    EXPECT_EQ(E::mi_LatchWord(Self()), 2);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0].pst_Speaker, hero);
    EXPECT_EQ(Lines()[0].i_Line, 1);
    EXPECT_FLOAT_EQ(Lines()[0].f_Delay, 0.1f);
    EXPECT_EQ(AIModel_ResolveRef(T::mo_Goal(Vars(companion))), hero) << "the companion runs to the hero";
    EXPECT_EQ(T::mi_MoveFlags(Vars(companion)) & 1, 1);
    Send(352, 0);
    EXPECT_EQ(LinesOf(companion, 0), 1u) << "trigger 0: the companion's line 0";
    EXPECT_EQ(E::mi_TriggerWord(Self()), 1);
}

TEST_F(Event8A000256, aFirstSetRunsOncePerOwnerKeyAlsoAcrossASave) {
    Send(350, 0);
    EXPECT_EQ(AIModel_ResolveRef(T::mo_Goal(Vars(companion))), hero) << "called to the hero";
    // The goal is cleared by hand, so a second order to the companion would show up as a new
    // value.
    T::mo_Goal(Vars(companion)) = 0;
    // The reset drops the set bit but not the latch, so the next set differs from the first one
    // only by the latch.
    Send(351, 0);
    Send(350, 0);
    EXPECT_EQ(T::mo_Goal(Vars(companion)), 0u) << "the set procedure saw the latch";
    Deactivate(m, event);
    // No save message was sent. The same key lets the new object find the latch that deactivation
    // stored.
    OBJ_tdst_GameObject *again = Member(m, 0x256);
    Activate(m, again);
    Frame(); // a new object's tracks first run on the pass after next
    // Send always addresses the fixture's own event, so the new object gets its code written out.
    Inject(again, 2, 350, 7400);
    Frame();
    EXPECT_EQ(T::mo_Goal(Vars(companion)), 0u) << "restored latch: still once";
    EXPECT_EQ(E::mi_SetWord(Vars(again)), 1) << "set again, as the set word was not saved";
}

TEST_F(Event8A000256, event2SendsTheCompanionToTheSpotAndTheRemindersFollow) {
    // One frame now lasts one second, so the loops below count seconds.
    RealStep = 1.0f;
    Send(350, 2);
    EXPECT_EQ(T::mo_Goal(Vars(companion)), AIModel_Ref(spot)) << "the companion walks to the spot";
    // Bit 0 of the move flags is on for running, as in the call to the hero, and off for this
    // walk.
    EXPECT_EQ(T::mi_MoveFlags(Vars(companion)) & 1, 0);
    EXPECT_EQ(LinesOf(companion, 2), 1u);
    EXPECT_FLOAT_EQ(Lines().back().f_Delay, 3.0f);
    // The reminder belongs to event 2, so its bit in the active word is 1 << 2 = 4.
    EXPECT_EQ(E::mi_ActiveWord(Self()), 4) << "the reminder runs";
    // Send has already run a frame, so these 28 reach 29 s at most; the two after them cross the
    // 30 s mark.
    for (int s = 0; s < 28; ++s) Frame();
    EXPECT_EQ(LinesOf(companion, 3), 0u) << "not before 30 s";
    for (int s = 0; s < 2; ++s) Frame();
    EXPECT_EQ(LinesOf(companion, 3), 1u);
    for (int s = 0; s < 30; ++s) Frame();
    EXPECT_EQ(LinesOf(companion, 3), 2u) << "30 s later";
    // Two more intervals pass, long enough for a third and a fourth reminder if the count did not
    // stop them.
    for (int s = 0; s < 60; ++s) Frame();
    EXPECT_EQ(LinesOf(companion, 3), 2u) << "at most twice";
    EXPECT_FLOAT_EQ(E::mf_ReminderCount(Self()), 2.0f);
}

TEST_F(Event8A000256, theReminderStopsOnEvent5OrBit1OfSlot5) {
    RealStep = 1.0f;
    Send(350, 2);
    // Event 5 comes one frame after event 2, well before the first reminder is due.
    Send(350, 5);
    EXPECT_EQ(E::mi_ActiveWord(Self()), 0);
    for (int s = 0; s < 40; ++s) Frame();
    EXPECT_EQ(LinesOf(companion, 3), 0u);
    // The second way of stopping needs another object, since event 5 is already set on the first.
    OBJ_tdst_GameObject *other = Member(m, -1);
    Activate(m, other);
    Frame(); // a new object's tracks first run on the pass after next
    Inject(other, 2, 350, 7402);
    Frame();
    EXPECT_EQ(E::mi_ActiveWord(Vars(other)), 4);
    // No message goes to the object here; its own work in the next frame has to notice the bit.
    LevelFlagsG_fn_SetFlag(other, 1, 1);
    Frame();
    EXPECT_EQ(E::mi_ActiveWord(Vars(other)), 0) << "stopped by another script's bit";
}

TEST_F(Event8A000256, events3And4CommentOnTheHerosAction) {
    SetHeroAction(59);
    Send(350, 3);
    // The second set without a reset between still speaks, unlike the once-only call of event 0.
    Send(350, 3);
    EXPECT_EQ(LinesOf(companion, 4), 2u) << "every set";
    SetHeroAction(162);
    Send(350, 3);
    EXPECT_EQ(LinesOf(companion, 4), 2u) << "event 3 only for action 59";
    // The same action 162 that event 3 ignored makes event 4 speak and raises bit 0 of the state
    // flags.
    Send(350, 4);
    EXPECT_EQ(LinesOf(companion, 4), 3u);
    EXPECT_EQ(E::mi_StateFlags(Self()) & 1, 1);
    SetHeroAction(0);
    // Without a fitting action the same event lowers the bit again and says nothing.
    Send(350, 4);
    EXPECT_EQ(E::mi_StateFlags(Self()) & 1, 0);
    EXPECT_EQ(LinesOf(companion, 4), 3u);
}

TEST_F(Event8A000256, registrationFollowsTheGlobalSwitches) {
    EXPECT_TRUE(Watching(event));
    EXPECT_TRUE(Listening(event));
    Deactivate(m, event);
    EXPECT_FALSE(Watching(event));
    EXPECT_FALSE(Listening(event));
    // The switches are turned off before the second object is made, so its activation already
    // meets them off.
    SlotsGlobalState::mi_WatchersEnabled(Vars(globalState)) = 0;
    SlotsGlobalState::mi_ListsEnabled(Vars(globalState)) = 0;
    OBJ_tdst_GameObject *quiet = Member(m, -1);
    Activate(m, quiet);
    EXPECT_FALSE(Watching(quiet));
    EXPECT_FALSE(Listening(quiet));
    // Registers the object by hand, bypassing the switches, so that there is something
    // deactivation could remove.
    fn_AddWatcher(manager, AIModel_Ref(quiet));
    IOListManager::fn_AddListener(registry, AIModel_Ref(quiet));
    Deactivate(m, quiet);
    EXPECT_TRUE(Watching(quiet)) << "nothing unregisters while the switches are off";
    EXPECT_TRUE(Listening(quiet));
}

TEST_F(Event8A000256, deactivationReleasesTheSpotOnlyWhenTheCompanionExists) {
    // The goal is set directly instead of through event 2, so only the release itself is tested.
    T::mo_Goal(Vars(companion)) = AIModel_Ref(spot);
    Deactivate(m, event);
    EXPECT_EQ(T::mo_Goal(Vars(companion)), 0u) << "the companion forgot the spot";
    T::mo_Goal(Vars(companion)) = AIModel_Ref(spot);
    // Entry 1 is the companion. With it gone the next deactivation has nobody to release, and the
    // goal must stay.
    AI_gpst_MainActors[1] = nullptr;
    Deactivate(m, event);
    EXPECT_EQ(T::mo_Goal(Vars(companion)), AIModel_Ref(spot));
    EXPECT_EQ(E::mo_Companion(Self()), 0u) << "the companion slot is read again";
    // Event 0 would normally call the companion to the hero; the goal still being the spot shows
    // that no order was given.
    Send(350, 0);
    EXPECT_EQ(T::mo_Goal(Vars(companion)), AIModel_Ref(spot)) << "no companion: no orders";
}

// The per-frame entry takes a plain function, which cannot carry state of its own, so the count
// lives here. It has to be zeroed before use.
int g_perFrameRuns = 0;
void CountRun(OBJ_tdst_GameObject *) { ++g_perFrameRuns; }

TEST_F(LevelEventTemplate, optionalStepsAndPerFrameWorkWhileTheSetBitIsOn) {
    // A member of 8A000256's block that sets the Global flag, writes its
    // number for the state voice and runs per-frame bit 3 only while event 3 is set.
    static constexpr LevelEvent_tdeStep kSteps[] = {LevelEvent_Step_GlobalFlag, LevelEvent_Step_StateNumber};
    static constexpr LevelEvent_tdst_PerFrame kPerFrame[] = {{3, CountRun, true}};
    // Works on a copy, so the shared descriptor stays as it is. The block layout does not change,
    // and the accessors of E still fit the object.
    LevelEvent_tdst_Member member = LevelEvent_8A000256_Member;
    member.pe_Steps = kSteps;
    member.i_Steps = 2;
    member.i_StateNumber = 6;
    member.pst_PerFrame = kPerFrame;
    member.i_PerFrame = 1;
    OBJ_tdst_GameObject *event = Member(member);
    {
        // The track takes only the descriptor, so the object it works on comes from this scope,
        // which ends with the braces.
        ContextScope scope(event);
        LevelEvent_ActivateTrack(member);
    }
    EXPECT_EQ(SlotsGlobal::mi_FlagMask(Vars(global)) & 1, 1);
    EXPECT_EQ(SlotsGlobalState::mi_StateVoiceNumber(Vars(globalState)), 6);
    EXPECT_EQ(E::mo_Hero(Vars(event)), 0u) << "no actors step";
    g_perFrameRuns = 0;
    // The active bit is written directly while the set word is still 0, which separates the two
    // conditions.
    E::mi_ActiveWord(Vars(event)) = 1 << 3;
    // Dispatch is called without a frame, so each call accounts for at most one run of the
    // counter.
    auto dispatch = [&] {
        ContextScope scope(event);
        LevelEvent_DispatchTrack(member);
    };
    dispatch();
    EXPECT_EQ(g_perFrameRuns, 0) << "event 3 is not set";
    // Now bit 3 is on in both words, and a single dispatch must run the function exactly once.
    E::mi_SetWord(Vars(event)) = 1 << 3;
    dispatch();
    EXPECT_EQ(g_perFrameRuns, 1);
    // The save track saves.
    E::mi_OwnerKey(Vars(event)) = 0x5a7e;
    {
        ContextScope scope(event);
        // The entry is looked up under the owner key written just before, so that word decides
        // where the save goes.
        LevelEvent_SaveTrack(member);
        EXPECT_TRUE(AI_EvalFunc_FACTFind_C(0x5a7e));
    }
}

} // namespace
