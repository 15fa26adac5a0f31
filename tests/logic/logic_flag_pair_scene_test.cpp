// Level event 64000748 (the companion scene whose flag words are 64-bit
// pairs, with a store object for the high words) in the level-event scene,
// with the real companion, hero, registry, actor manager and Global object.
#include <cmath>
#include <limits>
#include <map>

#include "GlobalStateLayout.h"
#include "LevelEvent_64000748Layout.h"
#include "TaliseLayout.h"
#include "VantorLayout.h"
#include "ai/AIfactory.h"
#include "ai/AItime.h"
#include "ai/ai.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIobjflags.h"
#include "engine/OBJects/OBJstruct.h"
#include "logic/combat/ActorManager.h"
#include "logic/objects/IOListManager.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"
#include "logic/story/LevelEvent_64000748.h"
#include "logic/story/StoryScripts.h"
#include "sound/sound_managers.h"
#include "support/level_event_scene.h"
#include "support/log_capture.h"

namespace flag_pair_scene_test {

using T = SlotsTalise;
using E = SlotsLevelEvent_64000748;

// Starts one event member on a level-event scene and lets the tests below drive it with Send,
// Frame and Wait, then read the result from its raw slot words, the companion's goal and the
// spoken lines. SetUp must run the base SetUp first, then register the voice banks and build the
// 30 places, because Started hands those places to the member it starts. Tests that need a member
// with untouched words call Started again with another key; hero, companion, registry and Global
// stay shared between such members. A goal persists until ClearGoal, so tests clear it before
// checking what the next message does.
class PairScene : public LevelEventScene {
protected:
    void SetUp() override {
        LevelEventScene::SetUp();
        FreshVoices();
        // Place i stands at x = i + 1, so no two places share a position. The places must exist
        // before Started runs, since GivePlaces indexes 30 of them.
        for (int32_t i = 0; i < 30; ++i) places.push_back(Box({float(i + 1), 0, 0}, {0.2f, 0.2f, 0.2f}));
        event = Started(0x748);
    }
    // A started member with its places and no pending resume.
    OBJ_tdst_GameObject *Started(int32_t ownerKey) {
        OBJ_tdst_GameObject *object = Start(LevelEvent_64000748_Member, ownerKey);
        // The data starts this word at 1, which the restore test below puts back by hand. Cleared
        // here so that no test sees a replayed resume it did not ask for.
        E::mi_PendingResume(Vars(object)) = 0;
        GivePlaces(object);
        return object;
    }
    void GivePlaces(OBJ_tdst_GameObject *object) const {
        for (int32_t i = 0; i < 30; ++i) E::ao_Places(Vars(object), i) = AIModel_Ref(places[size_t(i)]);
    }
    // An empty voice queue (it holds ten lines), the banks registered again.
    void FreshVoices() {
        // Destroying the manager also drops its bank registrations, so the loop below must follow
        // Create. Counts from Said start at zero again after this; a test comparing counts across
        // the call has to read them afresh.
        CVoiceManager::Destroy();
        CVoiceManager::Create();
        for (int32_t bank : {250101, 250102, 250103, 250104, 250105, 250201, 250302, 260101}) RegisterBank(bank);
    }
    // Slot numbers here are the event's own, where the first place is slot 21. Slot 45 is
    // places[24], at x = 25. Valid slots are 21 to 50; the index is not checked.
    OBJ_tdst_GameObject *At(int32_t slot) const { return places[size_t(slot - 21)]; }
    OBJ_tdst_GameObject *Goal() const { return AIModel_ResolveRef(T::mo_Goal(Vars(companion))); }
    void ClearGoal() const { T::mo_Goal(Vars(companion)) = 0; }
    // Reads a variable slot by number rather than by its named accessor, so tests can loop over
    // slots. The result is unsigned, which keeps bit 31 an ordinary bit in shifts and masks.
    uint32_t Word(OBJ_tdst_GameObject *object, int32_t slot) const {
        return uint32_t(Slots<struct PairWords>::i32(Vars(object), uint32_t(slot)));
    }
    // Takes the two slots of a pair and picks one by the bit number. With n = 44 the high slot is
    // read and 44 & 31 = 12 gives its bit; with n = 24 the low slot is read at bit 24.
    bool Bit(OBJ_tdst_GameObject *object, int32_t low, int32_t high, int32_t n) const {
        return (Word(object, n > 31 ? high : low) & (1u << (n & 31))) != 0;
    }
    bool Progress(int32_t n) const { return Bit(event, 12, 11, n); }
    bool Trigger(int32_t n) const { return Bit(event, 5, 4, n); }
    // Steps whole frames until the time is covered. The 0.01 s margin keeps rounding in the summed
    // steps from adding one frame too many, so checks close to a state's end time need a wider gap
    // than that.
    void Wait(float seconds) {
        for (float t = 0.0f; t < seconds - 0.01f; t += RealStep) Frame();
    }
    void Keyed(OBJ_tdst_GameObject *object, int32_t key) const {
        IOListManager::fn_SetKeyedValue(registry, AIModel_Ref(object), key);
    }
    // The resets read the hero's direction from his speed, so a test only has to write a speed
    // vector. It stays in force until the next call, which is why table cases set it anew,
    // standing still included.
    void HeroHeading(const MATH_tdst_Vector &speed) const {
        AI_EvalFunc_OBJIdentityFlagsSetMask_C(hero, OBJ_C_IdentityFlag_Dyna, 0);
        AI_EvalFunc_DYNSpeedSet_C(hero, &speed);
    }
    float Now() const { return AI_EvalFunc_TIMEGet_C(); }
    OBJ_tdst_GameObject *event = nullptr;
    std::vector<OBJ_tdst_GameObject *> places;
};

TEST_F(PairScene, codesPastTheCountsAreDroppedAndBitsAbove31LieInTheHighWords) {
    struct Case {
        const char *what;
        // Kind 350 sets an event, 351 resets it and 352 fires a trigger. The number n counts from
        // 2500, so 2544 is n = 44. The last valid numbers are 44 for events and 24 for triggers.
        int32_t kind, n;
        int32_t changedSlots[3]; // -1: none
        uint32_t bit;
    } cases[] = {
        {"set 2545", 350, 45, {-1, -1, -1}, 0},
        {"trigger 2525", 352, 25, {-1, -1, -1}, 0},
        {"set -1", 350, -1, {-1, -1, -1}, 0},
        {"set 2544: high set and latch words", 350, 44, {6, 10, -1}, 1u << 12},
        {"trigger 2524: low trigger word", 352, 24, {5, -1, -1}, 1u << 24},
        {"reset 2544: the high set word only", 351, 44, {6, -1, -1}, 0},
    };
    // The cases share one member and their order matters: the reset of 2544 can only show a
    // cleared bit because the set of 2544 ran before it.
    for (const Case &c : cases) {
        uint32_t before[54];
        // The snapshot is taken anew for each case, so bits left by earlier cases count as the
        // starting state and only this message's changes are compared.
        for (int32_t s = 0; s < 54; ++s) before[s] = Word(event, s);
        Send(event, c.kind, c.n);
        for (int32_t s = 0; s < 54; ++s) {
            const bool named = s == c.changedSlots[0] || s == c.changedSlots[1] || s == c.changedSlots[2];
            // A reset must clear exactly bit 12 (44 & 31) in slot 6 and leave the latch in slot 10
            // alone; a set or trigger must add its bit and keep the others. Slots not named must
            // be unchanged, which catches a code written into the wrong half of a pair.
            const uint32_t want = !named ? before[s] : c.kind == 351 ? before[s] & ~(1u << 12) : before[s] | c.bit;
            if (s != 52) {
                EXPECT_EQ(Word(event, s), want) << c.what << " slot " << s;
            }
        }
    }
    // The template reads a pair's bit above 31 in its high word.
    ContextScope scope(event);
    // Bit 40 of the pair is 32 + 8, so it is bit 8 of the high word. Code that ignored the high
    // word would report number 8 as on and 40 as off, the reverse of the two checks below.
    E::mi_TriggerHigh(Vars(event)) = 1 << 8;
    EXPECT_TRUE(LevelEvent_IsOn(LevelEvent_64000748_Member, LevelEvent_64000748_Member.st_TriggerWord, 40));
    EXPECT_FALSE(LevelEvent_IsOn(LevelEvent_64000748_Member, LevelEvent_64000748_Member.st_TriggerWord, 8));
    // Latch 44 is still on from the set of 2544 above, because the later reset cleared only the
    // set word.
    EXPECT_TRUE(LevelEvent_IsOn(LevelEvent_64000748_Member, LevelEvent_64000748_Member.st_LatchWord, 44));
}

// Event 21 opens event 27 and the latch of event 39 closes it for good. In between, event 27 is
// repeatable: two rounds are sent, and both must give her the hero as goal.
TEST_F(PairScene, event27RunsHerToTheHeroOnlyBetweenEvent21AndEvent39) {
    Send(event, 350, 27);
    EXPECT_EQ(Goal(), nullptr) << "before event 21";
    Send(event, 350, 21);
    EXPECT_EQ(T::mi_DodgeEnabled(Vars(companion)), 1) << "event 21 sets her word 401";
    for (int32_t round = 0; round < 2; ++round) {
        // Progress 23 is raised before each round because event 27 has to clear it; starting from
        // 0 the check would pass without the event doing anything.
        E::mi_ProgressLow(Vars(event)) |= 1 << 23;
        ClearGoal();
        Send(event, 350, 27);
        EXPECT_EQ(Goal(), hero) << "every set, round " << round;
        EXPECT_FALSE(Progress(23));
    }
    Send(event, 350, 39);
    EXPECT_EQ(Goal(), At(45)) << "event 39 walks her to slot 45";
    EXPECT_NE(E::mi_LatchHigh(Vars(event)) & (1 << 7), 0) << "latch 39 is bit 7 of the high word";
    ClearGoal();
    Send(event, 350, 27);
    Send(event, 350, 40);
    EXPECT_EQ(Goal(), nullptr) << "events 27 and 40 after event 39";
}

// SaveState records a pending resume only when progress 18 is on and trigger 19 is still off. The
// restore then does what trigger 19 does, a walk to slot 40, and clears the pending word so that a
// later query answers 0.
TEST_F(PairScene, aSaveBeforeTrigger19RecordsTheResumeWhichTheRestoreReplaysOnce) {
    struct Case {
        const char *what;
        bool progress18, trigger19, pending;
    } cases[] = {
        {"progress 18 before trigger 19", true, false, true},
        {"progress 18 after trigger 19", true, true, false},
        {"no progress 18", false, false, false},
    };
    int32_t key = 0x7480;
    for (const Case &c : cases) {
        FreshVoices();
        // The key is advanced here and reused for the reloaded member below. Sharing it is what
        // lets the second member find the first one's saved entry, while a new key per case keeps
        // the cases apart.
        OBJ_tdst_GameObject *saved = Started(++key);
        E::mi_ProgressLow(Vars(saved)) = c.progress18 ? 1 << 18 : 0;
        E::mi_TriggerLow(Vars(saved)) = c.trigger19 ? 1 << 19 : 0;
        LevelEvent_64000748_fn_SaveState(saved);
        int32_t answer = -1;
        LevelEvent_64000748_fn_bQueryListenerFlag(saved, &answer);
        EXPECT_EQ(answer, c.pending ? 1 : 0) << c.what;

        ClearGoal();
        OBJ_tdst_GameObject *reloaded = Member(LevelEvent_64000748_Member, key);
        // With 1 as the starting value, the two cases that must not resume also prove that the
        // saved 0 replaced it. Starting from 0 they would pass even if nothing were loaded.
        E::mi_PendingResume(Vars(reloaded)) = 1; // the data's initial value
        GivePlaces(reloaded);
        RunOnce(reloaded, LevelEvent_64000748_C_ActivateKey);
        Frame();
        Frame();
        Frame();
        EXPECT_EQ(Goal(), c.pending ? At(40) : nullptr) << c.what;
        EXPECT_EQ(Said(companion, 260101, 3), c.pending ? 1u : 0u) << c.what;
        EXPECT_EQ(Bit(reloaded, 5, 4, 19), c.pending || c.trigger19) << c.what;
        EXPECT_FALSE(Bit(reloaded, 12, 11, 21)) << c.what;
        EXPECT_EQ(E::mi_PendingResume(Vars(reloaded)), 0) << c.what;
        LevelEvent_64000748_fn_bQueryListenerFlag(reloaded, &answer);
        EXPECT_EQ(answer, 0) << c.what;
    }
}

// The own entry and the store are two separate columns. Key -1 gives the member no own entry, so
// whatever comes back on reload can only have come from the store.
TEST_F(PairScene, theStoreKeepsTheHighWordsUnderItsOwnKeyWhateverTheOwnKey) {
    OBJ_tdst_GameObject *store = StoreObject(0x7e0);
    OBJ_tdst_GameObject *unkeyed = Started(-1);
    E::mo_Store(Vars(unkeyed)) = AIModel_Ref(store);
    const int32_t high[5] = {0x11, 0x22, 0x33, 0x44, 0x55};
    // The order of these slots is the order of the store's offsets: slot 10 goes to offset 0, slot
    // 3 to offset 1, up to slot 11 at offset 4. Changing the order on one side alone would load
    // words into the wrong variables.
    const int32_t highSlots[5] = {10, 3, 2, 4, 11};
    for (int32_t i = 0; i < 5; ++i) Slots<struct PairWords>::i32(Vars(unkeyed), uint32_t(highSlots[i])) = high[i];
    // A running stamp is an absolute time and would mean nothing in a later session, so the store
    // holds it relative to the moment of saving. Set 12.5 s ago, it is stored as -12.5. A value of
    // 0 means stopped and must not be shifted.
    E::mf_Event16Time(Vars(unkeyed)) = Now() - 12.5f;
    E::mf_Event20Time(Vars(unkeyed)) = 0.0f;
    E::mi_LatchLow(Vars(unkeyed)) = 0x99;
    LevelEvent_64000748_fn_SaveState(unkeyed);
    for (int32_t i = 0; i < 5; ++i) {
        int32_t stored = -1;
        LevelEvent_fni_LoadInt(store, &stored, i);
        EXPECT_EQ(stored, high[i]) << "offset " << i;
    }
    float stamp = 0.0f;
    LevelEvent_fnf_LoadFloat(store, &stamp, 5);
    EXPECT_NEAR(stamp, -12.5f, 0.01f) << "a running stamp as the time since it was set";

    // A member of its own key with the same store reads both columns back.
    Wait(1.0f);
    OBJ_tdst_GameObject *reloaded = Member(LevelEvent_64000748_Member, -1);
    E::mo_Store(Vars(reloaded)) = AIModel_Ref(store);
    RunOnce(reloaded, LevelEvent_64000748_C_ActivateKey);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(Slots<struct PairWords>::i32(Vars(reloaded), uint32_t(highSlots[i])), high[i]) << "slot " << highSlots[i];
    // The second of waiting between save and reload must not count. Loading adds -12.5 to the time
    // of the reload, so the elapsed time is again 12.5 s; a raw absolute stamp would be off by
    // that second, far beyond the 0.01 tolerance.
    EXPECT_NEAR(E::mf_Event16Time(Vars(reloaded)), Now() - 12.5f, 0.01f);
    EXPECT_EQ(E::mf_Event20Time(Vars(reloaded)), 0.0f) << "a stopped stamp stays 0";
    EXPECT_EQ(E::mi_LatchLow(Vars(reloaded)), 0) << "key -1: no own entry";
}

// (The scene has no loaded main world, so the store's return to it at
// activation changes nothing here.)
TEST_F(PairScene, theStoreIsDestroyedAfterTheSaveEvenWithoutHer) {
    OBJ_tdst_GameObject *store = StoreObject(0x7e1);
    OBJ_tdst_GameObject *object = Member(LevelEvent_64000748_Member, 0x7490);
    E::mo_Store(Vars(object)) = AIModel_Ref(store);
    RunOnce(object, LevelEvent_64000748_C_ActivateKey);
    EXPECT_EQ(store->ul_ControlFlags & OBJ_C_ControlFlag_ForceInactive, 0u);

    // Without the companion in the main actor table the deactivation still has to save and then
    // destroy the store.
    AI_gpst_MainActors[1] = nullptr;
    E::mi_ActiveHigh(Vars(object)) = 0x5;
    E::ao_Places(Vars(object), 0) = AIModel_Ref(places[0]);
    {
        ContextScope scope(object);
        // The track takes no object argument and works on the current one, hence the scope. 1000
        // is the result of the ordinary end, against 6 for the member below that is its own store.
        EXPECT_EQ(LevelEvent_DeactivateTrack(LevelEvent_64000748_Member), 1000);
    }
    EXPECT_NE(store->ul_ControlFlags & OBJ_C_ControlFlag_ForceInactive, 0u) << "destroyed: hidden and disabled";
    int32_t stored = 0;
    // Offset 1 holds the high active word set to 5 above. Finding it shows the order: had the
    // store been destroyed first, the value would not have been written.
    LevelEvent_fni_LoadInt(store, &stored, 1);
    EXPECT_EQ(stored, 0x5) << "saved before the destruction";
    EXPECT_NE(AI_EvalFunc_FACTFind_C(0x7490), 0) << "the own entry too";

    // A store that is the object itself ends the track.
    OBJ_tdst_GameObject *self = Member(LevelEvent_64000748_Member, -1);
    E::mo_Store(Vars(self)) = AIModel_Ref(self);
    ContextScope scope(self);
    EXPECT_EQ(LevelEvent_DeactivateTrack(LevelEvent_64000748_Member), 6);
}

// The low words sit in the own entry and the high words in the store, and each column is checked
// by itself. One float that is not finite makes its whole column refused, so the member keeps the
// values it had before activation instead of a partly loaded state.
TEST_F(PairScene, aDamagedTimerRefusesItsColumnWithALoggedLine) {
    LogCapture log;
    OBJ_tdst_GameObject *store = StoreObject(0x7e2);
    OBJ_tdst_GameObject *saved = Started(0x74a0);
    E::mo_Store(Vars(saved)) = AIModel_Ref(store);
    E::mi_LatchLow(Vars(saved)) = 0x3;
    E::mi_LatchHigh(Vars(saved)) = 0x4;
    LevelEvent_64000748_fn_SaveState(saved);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The offset write below names no key and goes to the selected record, so the selection has to
    // come first.
    IO_SelectRecord(0x74a0);
    AI_EvalFunc_FACTOffsetFloatSet_C(6, nan);
    LevelEvent_fn_StoreFloat(store, 5, std::numeric_limits<float>::infinity());

    OBJ_tdst_GameObject *reloaded = Member(LevelEvent_64000748_Member, 0x74a0);
    E::mo_Store(Vars(reloaded)) = AIModel_Ref(store);
    // These values differ from the saved 0x3 and 0x4, so a column loaded despite its damaged timer
    // would show up in the checks after activation.
    E::mi_LatchLow(Vars(reloaded)) = 0x70;
    E::mi_LatchHigh(Vars(reloaded)) = 0x80;
    RunOnce(reloaded, LevelEvent_64000748_C_ActivateKey);
    EXPECT_EQ(E::mi_LatchLow(Vars(reloaded)), 0x70) << "the own entry refused";
    EXPECT_EQ(E::mi_LatchHigh(Vars(reloaded)), 0x80) << "the store's column refused";
    EXPECT_TRUE(std::isfinite(E::mf_SecondStamp(Vars(reloaded))));
    const std::string text = log.Text();
    EXPECT_NE(text.find("refused the saved state of key 000074A0"), std::string::npos) << text;
    EXPECT_NE(text.find("LevelEvent_64000748 refused the stored value at offset 5"), std::string::npos) << text;
}

TEST_F(PairScene, triggers1And4ActOnceTrigger3ReplaysAndTrigger20TeleportsOnceAfterTrigger5) {
    Send(event, 352, 1);
    EXPECT_EQ(Goal(), At(23));
    EXPECT_NE(E::mi_StateLow(Vars(event)) & 2, 0);
    ClearGoal();
    // Clearing the state word and the goal leaves the latch in place. If the second trigger 1
    // looked at the state instead of the latch, it would start over and both checks would fail.
    E::mi_StateLow(Vars(event)) = 0;
    Send(event, 352, 1);
    EXPECT_EQ(Goal(), nullptr) << "a second trigger 1";
    EXPECT_EQ(Said(companion, 250201, 1), 1u);
    EXPECT_EQ(E::mi_StateLow(Vars(event)) & 2, 0);

    Send(event, 352, 4);
    EXPECT_NE(E::mi_StateLow(Vars(event)) & (1 << 4), 0);
    E::mi_StateLow(Vars(event)) = 0;
    Send(event, 352, 4);
    EXPECT_EQ(E::mi_StateLow(Vars(event)) & (1 << 4), 0) << "a second trigger 4";

    for (int32_t round = 1; round <= 2; ++round) {
        E::mi_StateLow(Vars(event)) = 0;
        Send(event, 352, 3);
        EXPECT_EQ(Said(hero, 250104, 2), size_t(round));
        EXPECT_NE(E::mi_StateLow(Vars(event)) & (1 << 3), 0) << "round " << round;
    }

    ClearGoal();
    // The early trigger 20 is refused without using up its one turn: sent again after trigger 5,
    // it acts. From then on latch 21 blocks it until progress 23 is set.
    Send(event, 352, 20);
    EXPECT_EQ(Goal(), nullptr) << "trigger 20 before trigger 5";
    Send(event, 352, 5);
    Send(event, 352, 20);
    EXPECT_EQ(Goal(), At(33));
    EXPECT_NE(E::mi_LatchLow(Vars(event)) & (1 << 21), 0);
    ClearGoal();
    Send(event, 352, 20);
    EXPECT_EQ(Goal(), nullptr) << "once";
    E::mi_ProgressLow(Vars(event)) |= 1 << 23;
    Send(event, 352, 20);
    EXPECT_EQ(Goal(), At(33)) << "again once progress 23 was set";
}

// The watch moves through three stages: leaving sets progress 17, entering sets progress 20, and
// leaving again sends the message. The follow-up then speaks and stays active until an object
// keyed 2506 exists.
TEST_F(PairScene, event20sWatchSendsItsMessageOnceAndTheFollowUpEndsAtTheKeyedObject) {
    OBJ_tdst_GameObject *receiver = NativeObject({});
    E::mo_Event20Receiver(Vars(event)) = AIModel_Ref(receiver);
    Send(event, 352, 7);
    SlotsVantor::i_BehaviourState(Vars(hero)) = 1072;
    Send(event, 350, 20);
    struct Step {
        // The rows are one continuous sequence, so each expects the flags left by those before it.
        // States 1070 and 1074 change nothing in either direction: after 1000 they do not count as
        // entering, and after 1072 they do not count as leaving. Only 2000 ends the stay and sends
        // the one message; the following 1000 sends no second.
        int32_t state;
        bool left, entered;
        int32_t messages;
    } steps[] = {
        {1072, false, false, 0}, // within before leaving: nothing
        {1000, true, false, 0},  {1070, true, false, 0}, {1074, true, false, 0},
        {1072, true, true, 0},   {1070, true, true, 0},  {1074, true, true, 0},
        {2000, true, true, 1},   {1000, true, true, 1},
    };
    for (const Step &s : steps) {
        SlotsVantor::i_BehaviourState(Vars(hero)) = s.state;
        Frame();
        EXPECT_EQ(Progress(17), s.left) << s.state;
        EXPECT_EQ(Progress(20), s.entered) << s.state;
        EXPECT_EQ(AI_EvalFunc_MSGCount_C(receiver), s.messages) << s.state;
    }
    // The last message is dereferenced below, so the test stops here if none arrived.
    ASSERT_EQ(AI_EvalFunc_MSGCount_C(receiver), 1);
    EXPECT_EQ(AI_EvalFunc_MSGGetLast_C(receiver)->i_Id, 206);
    Wait(2.5f);
    EXPECT_EQ(Said(hero, 250302, 2), 1u);
    Wait(4.0f);
    // About 6.5 s after the message the time has run out, but the active bit holds because the
    // keyed object is still absent. One frame after it is registered the bit drops, without the
    // line being spoken again.
    EXPECT_NE(E::mi_ActiveLow(Vars(event)) & (1 << 20), 0) << "waits for keyed object 2506";
    OBJ_tdst_GameObject *keyed = Box({0, 5, 0}, {0.2f, 0.2f, 0.2f});
    Keyed(keyed, 2506);
    Frame();
    EXPECT_EQ(E::mi_ActiveLow(Vars(event)) & (1 << 20), 0);
    EXPECT_EQ(Said(hero, 250302, 2), 1u);
}

TEST_F(PairScene, event35SpeaksOncePerGameButAlwaysSetsHerWord401) {
    Global::fn_SetGlobalStateBit(global, 15, 1);
    T::mi_DodgeEnabled(Vars(companion)) = 0;
    Send(event, 350, 35);
    EXPECT_EQ(Said(camera, 250103, 0), 0u);
    EXPECT_EQ(T::mi_DodgeEnabled(Vars(companion)), 1);

    Global::fn_SetGlobalStateBit(global, 15, 0);
    // A second member has untouched words of its own, so only Global bit 15, which both share,
    // decides whether the line plays. Speaking it must also set that bit.
    OBJ_tdst_GameObject *other = Started(0x74b0);
    Send(other, 350, 35);
    EXPECT_EQ(Said(camera, 250103, 0), 1u);
    int32_t said = 0;
    Global::fni_TestGlobalStateBit(global, &said, 15);
    EXPECT_NE(said, 0);
}

TEST_F(PairScene, event37sResetWaitsForTrigger3AndNeitherTrigger4Nor5) {
    struct Case {
        const char *what;
        uint32_t triggers;
        bool acts;
    } cases[] = {
        {"trigger 3 only", 1u << 3, true},
        {"no trigger 3", 0, false},
        {"trigger 4 on", (1u << 3) | (1u << 4), false},
        {"trigger 5 on", (1u << 3) | (1u << 5), false},
    };
    for (const Case &c : cases) {
        E::mi_TriggerLow(Vars(event)) = int32_t(c.triggers);
        ClearGoal();
        Send(event, 351, 37);
        EXPECT_EQ(Goal(), c.acts ? At(44) : nullptr) << c.what;
    }
    // The last case left trigger 5 on, which would block the reset, so the word is put back to
    // trigger 3 alone.
    E::mi_TriggerLow(Vars(event)) = 1 << 3;
    HeroHeading({0, 1, 0});
    Send(event, 351, 37);
    EXPECT_EQ(Goal(), hero) << "heading +y she runs to him";
}

// Both limits are exclusive. The offset (4, 3, 0) is exactly 5 m away and (1, 0, 1.0) exactly 1 m
// up, and neither starts the event; height counts below him as well as above.
TEST_F(PairScene, event16StartsOnlyWithHerWithin5mAnd1mOfHeight) {
    struct Case {
        const char *what;
        MATH_tdst_Vector her;
        bool starts;
    } cases[] = {
        {"beside him", {3, 0, 0.5f}, true},
        {"too far", {4, 3, 0}, false},
        {"too high", {1, 0, 1.0f}, false},
        {"too low", {1, 0, -1.5f}, false},
    };
    int32_t key = 0x74c0;
    for (const Case &c : cases) {
        OBJ_tdst_GameObject *object = Started(++key);
        E::mi_TriggerLow(Vars(object)) = 1 << 3;
        Place(hero, {0, 0, 0});
        Place(companion, c.her);
        Send(object, 350, 16);
        EXPECT_EQ((E::mi_ActiveLow(Vars(object)) & (1 << 16)) != 0, c.starts) << c.what;
        EXPECT_EQ((E::mi_ProgressLow(Vars(object)) & (1 << 16)) != 0, c.starts) << c.what;
        if (!c.starts) {
            Place(companion, {2, 0, 0});
            // A refused set must not use up the event. Once she stands 2 m away at his height, the
            // same member accepts it.
            Send(object, 350, 16);
            EXPECT_NE(E::mi_ActiveLow(Vars(object)) & (1 << 16), 0) << c.what << ": each set tests again";
        }
    }
}

TEST_F(PairScene, theStateProceduresRunOnTheirTimesAndWaitOnTheirBits) {
    // Event 9's follow-up waits while trigger 7 is set.
    Send(event, 350, 9);
    Send(event, 352, 7);
    Wait(11.0f);
    EXPECT_EQ(Said(companion, 250104, 4), 0u);
    // Event 9's time has long passed by now, so clearing the bit is enough and the line comes on
    // the next frame.
    E::mi_TriggerLow(Vars(event)) &= ~(1 << 7);
    Frame();
    EXPECT_EQ(Said(companion, 250104, 4), 1u);
    EXPECT_EQ(E::mi_ActiveLow(Vars(event)) & (1 << 9), 0);

    // Trigger 19's state: the walk at 3 s, the end at 10 s.
    ClearGoal();
    Send(event, 352, 19);
    EXPECT_EQ(Goal(), At(40));
    ClearGoal();
    Wait(3.2f);
    EXPECT_EQ(Goal(), At(41));
    EXPECT_TRUE(Progress(19));
    EXPECT_NE(E::mi_StateLow(Vars(event)) & (1 << 19), 0);
    // With the 3.2 s already waited this reaches 10.2 s, just past the end of the state. The
    // trigger's own bit stays on after its state bit has dropped.
    Wait(7.0f);
    EXPECT_EQ(E::mi_StateLow(Vars(event)) & (1 << 19), 0);
    EXPECT_TRUE(Trigger(19));
}

TEST_F(PairScene, theKeyedTriggersWaitForTheirObjectsAndTrigger12SpeaksInAnyCase) {
    struct Case {
        int32_t trigger, key;
        int32_t state; // -1: none
    } cases[] = {{6, 2506, 6}, {7, 2506, 7}, {8, 2508, 8}, {12, 2504, -1}, {13, 2511, -1}, {17, 2508, -1}};
    // The first pass runs with no keyed object registered and must leave no goal and no state. The
    // second pass fires the same triggers on the same member, so it also shows that a trigger that
    // missed its object can still act later.
    for (const Case &c : cases) {
        E::mi_StateLow(Vars(event)) = 0;
        Send(event, 352, c.trigger);
        EXPECT_EQ(Goal(), nullptr) << "trigger " << c.trigger << " without its object";
        EXPECT_EQ(E::mi_StateLow(Vars(event)), 0) << c.trigger;
    }
    EXPECT_EQ(Said(hero, 250104, 4), 1u) << "trigger 12's line needs no object";
    std::map<int32_t, OBJ_tdst_GameObject *> keyed;
    for (int32_t key : {2504, 2506, 2508, 2511}) {
        keyed[key] = Box({0, float(key - 2500), 0}, {0.2f, 0.2f, 0.2f});
        Keyed(keyed[key], key);
    }
    for (const Case &c : cases) {
        E::mi_StateLow(Vars(event)) = 0;
        ClearGoal();
        Send(event, 352, c.trigger);
        EXPECT_EQ(Goal(), keyed[c.key]) << "trigger " << c.trigger;
        // The whole word is compared, so a trigger that turned on a second state would fail.
        // Triggers 12, 13 and 17 only send her to the object and must leave the word at 0.
        EXPECT_EQ(E::mi_StateLow(Vars(event)), c.state >= 0 ? 1 << c.state : 0) << c.trigger;
    }
}

TEST_F(PairScene, event1ClosesTheOtherSceneGateAndSendsHerToSlot22) {
    EnemyBase_fn_SetFlagBit(actorManager, 9, 1);
    T::mi_DodgeEnabled(Vars(companion)) = 1;
    Send(event, 350, 1);
    int32_t open = -1;
    EnemyBase_fn_bTestFlagBit(actorManager, &open, 9);
    EXPECT_EQ(open, 0) << "actor-manager bit 9 cleared";
    EXPECT_EQ(Said(hero, 250102, 0), 1u);
    EXPECT_EQ(Goal(), At(22));
    EXPECT_EQ(T::mi_DodgeEnabled(Vars(companion)), 0);
    // The bit is opened again by hand. Event 1 closes it only on its first set, so the repeat has
    // to leave it open.
    EnemyBase_fn_SetFlagBit(actorManager, 9, 1);
    Send(event, 350, 1);
    EnemyBase_fn_bTestFlagBit(actorManager, &open, 9);
    EXPECT_NE(open, 0) << "first set only";
}

TEST_F(PairScene, withoutTheCompanionHerCallsChangeNothingAndTheHerosLinesStillPlay) {
    AI_gpst_MainActors[1] = nullptr;
    // 7 is neither the 0 that event 1 writes nor the 1 that events 21 and 35 write, so a write
    // through a stale companion reference would be seen. The fixture keeps its own pointer to her,
    // which is why her words can still be read.
    T::mi_DodgeEnabled(Vars(companion)) = 7;
    Send(event, 350, 1);
    Send(event, 350, 2);
    EXPECT_EQ(Said(hero, 250102, 0), 1u);
    EXPECT_EQ(Said(hero, 250105, 2), 1u);
    // Triggers 3 and 5 open the gates of several resets, so the sweep below reaches their calls on
    // her instead of stopping at the conditions.
    E::mi_TriggerLow(Vars(event)) = (1 << 3) | (1 << 5);
    for (int32_t n = 0; n < 45; ++n) Send(event, 350, n);
    for (int32_t n = 0; n < 45; ++n) Send(event, 351, n);
    for (int32_t n = 0; n < 25; ++n) Send(event, 352, n);
    Wait(12.0f);
    EXPECT_EQ(E::mo_Companion(Vars(event)), 0u);
    EXPECT_EQ(Goal(), nullptr);
    EXPECT_EQ(T::mi_DodgeEnabled(Vars(companion)), 7) << "her word 401 untouched";
    EXPECT_EQ(Said(companion, 260101, 3), 0u);
}

TEST_F(PairScene, theResetsChooseByTheHerosHeading) {
    // Slots start at 21, so 0 and -1 cannot be mistaken for one.
    enum : int32_t { kNone = 0, kHero = -1 };
    struct Case {
        const char *what;
        int32_t event;
        uint32_t triggers;
        MATH_tdst_Vector speed;
        int32_t goal; // a slot, kHero or kNone
        int32_t progress23 = -1; // -1: not checked
    } cases[] = {
        {"6: heading -y before trigger 5", 6, 1u << 3, {0, -1, 0}, kHero},
        {"6: standing before trigger 5", 6, 1u << 3, {0, 0, 0}, 25},
        {"6: heading -y after triggers 4 and 5", 6, (1u << 3) | (1u << 4) | (1u << 5), {0, -1, 0}, 25},
        {"6: standing after triggers 4 and 5", 6, (1u << 3) | (1u << 4) | (1u << 5), {0, 0, 0}, kHero},
        {"6: trigger 4 without 5", 6, (1u << 3) | (1u << 4), {0, -1, 0}, kNone},
        {"6: no trigger 3", 6, 0, {0, -1, 0}, kNone},
        {"7: heading +x", 7, 0, {1, 0, 0}, 47},
        {"7: heading -x", 7, 0, {-1, 0, 0}, kHero},
        {"22: heading -y", 22, 1u << 5, {0, -1, 0}, 34},
        {"22: heading +y", 22, 1u << 5, {0, 1, 0}, kHero},
        {"22: no trigger 5", 22, 0, {0, -1, 0}, kNone},
        {"23: heading +x", 23, 1u << 5, {1, 0, 0}, 32, 1},
        {"23: heading -x", 23, 1u << 5, {-1, 0, 0}, kHero, 0},
        {"38: heading +y", 38, 0, {0, 1, 0}, kHero},
        {"38: heading -y", 38, 0, {0, -1, 0}, 45},
    };
    for (const Case &c : cases) {
        E::mi_TriggerLow(Vars(event)) = int32_t(c.triggers);
        // The bit starts opposite to what is expected: on when the case wants it cleared, off when
        // it wants it set. Otherwise the check could pass on the starting value.
        E::mi_ProgressLow(Vars(event)) = c.progress23 == 0 ? 1 << 23 : 0;
        HeroHeading(c.speed);
        ClearGoal();
        Send(event, 351, c.event);
        OBJ_tdst_GameObject *want = c.goal == kHero ? hero : c.goal == kNone ? nullptr : At(c.goal);
        EXPECT_EQ(Goal(), want) << c.what;
        if (c.progress23 >= 0) {
            EXPECT_EQ(Progress(23), c.progress23 == 1) << c.what;
        }
    }
    // Each reset waits on its latch: 7 on latch 1, 23 on latch 39, 38 on latch 8, 22 and 6 on latch 21.
    E::mi_LatchLow(Vars(event)) = (1 << 1) | (1 << 8) | (1 << 21);
    E::mi_LatchHigh(Vars(event)) = 1 << 7;
    E::mi_TriggerLow(Vars(event)) = (1 << 3) | (1 << 5);
    for (int32_t n : {6, 7, 22, 23, 38}) {
        ClearGoal();
        Send(event, 351, n);
        EXPECT_EQ(Goal(), nullptr) << n;
    }
}

TEST_F(PairScene, event12SendsItsMessageOnlyAfterTrigger9WithItsObjectAndReceiver) {
    OBJ_tdst_GameObject *receiver = NativeObject({});
    E::mo_Event12Receiver(Vars(event)) = AIModel_Ref(receiver);
    OBJ_tdst_GameObject *keyed = Box({0, 8, 0}, {0.2f, 0.2f, 0.2f});
    Keyed(keyed, 2508);
    Send(event, 350, 12);
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(receiver), 0) << "before trigger 9";
    EXPECT_EQ(Said(companion, 250302, 10), 0u);

    OBJ_tdst_GameObject *second = Started(0x74d0);
    E::mo_Event12Receiver(Vars(second)) = AIModel_Ref(receiver);
    // The bit is written directly because sending trigger 9 would also start its timed state,
    // which has nothing to do with this check.
    E::mi_TriggerLow(Vars(second)) = 1 << 9;
    Send(second, 350, 12);
    EXPECT_EQ(Said(companion, 250302, 10), 1u);
    ASSERT_EQ(AI_EvalFunc_MSGCount_C(receiver), 1);
    EXPECT_EQ(AI_EvalFunc_MSGGetLast_C(receiver)->i_Id, 206);
}

TEST_F(PairScene, event5sLinesPlayOnceAfterEvent4AndNeverAfterTrigger20) {
    Send(event, 350, 5);
    EXPECT_EQ(Said(companion, 250103, 2), 0u) << "before event 4";
    Send(event, 350, 4);
    Send(event, 350, 5);
    // The repeat must add no second line, while the set before event 4 must not have used up the
    // one turn.
    Send(event, 350, 5);
    EXPECT_EQ(Said(companion, 250103, 2), 1u);
    EXPECT_EQ(Said(hero, 250103, 3), 1u);

    OBJ_tdst_GameObject *second = Started(0x74e0);
    Send(second, 350, 4);
    // Trigger 20 comes without trigger 5 here, so it does not move her, yet it still silences
    // event 5. The count of 1 checked below is the line the first member spoke.
    Send(second, 352, 20);
    Send(second, 350, 5);
    EXPECT_EQ(Said(companion, 250103, 2), 1u) << "after trigger 20";
}

TEST_F(PairScene, eachTimedStateWaitsForItsTimeThenActsAndEnds) {
    enum Who { kNobody, kHer, kHim, kCamera };
    struct Case {
        int32_t trigger, state;
        // The two times bracket the end of a state. State 1 must still be on after 5.3 s and off
        // after 5.7 s; state 8 on after 14.8 s and off after 15.2 s.
        float before, after; // seconds: still waiting, then done
        int32_t goal;        // a slot, 0: none
        Who speaker;
        int32_t bank, line;
    } cases[] = {
        {1, 1, 5.3f, 0.4f, 0, kHer, 250102, 1},   {3, 3, 3.3f, 0.4f, 44, kNobody, 0, 0},
        {6, 6, 4.8f, 0.4f, 37, kNobody, 0, 0},    {7, 7, 5.8f, 0.4f, 0, kHer, 250302, 1},
        {8, 8, 14.8f, 0.4f, 0, kHer, 250302, 7},  {9, 9, 9.8f, 0.4f, 0, kNobody, 0, 0},
        {10, 10, 1.3f, 0.4f, 43, kNobody, 0, 0},
    };
    // Triggers 6, 7 and 8 start no state without their keyed objects, so these have to be
    // registered before the loop.
    for (int32_t key : {2506, 2508}) Keyed(Box({0, float(key - 2500), 0}, {0.2f, 0.2f, 0.2f}), key);
    int32_t ownerKey = 0x74f0;
    for (const Case &c : cases) {
        FreshVoices();
        OBJ_tdst_GameObject *object = Started(++ownerKey);
        Send(object, 352, c.trigger);
        ASSERT_NE(E::mi_StateLow(Vars(object)) & (1 << c.state), 0) << "trigger " << c.trigger;
        // The trigger may already have given her a goal. Cleared here, a goal seen later can only
        // come from the end of the state; the line count is read after the trigger for the same
        // reason.
        ClearGoal();
        OBJ_tdst_GameObject *speaker = c.speaker == kHer ? companion : c.speaker == kHim ? hero : camera;
        const size_t said = c.speaker == kNobody ? 0 : Said(speaker, c.bank, c.line);
        Wait(c.before);
        EXPECT_NE(E::mi_StateLow(Vars(object)) & (1 << c.state), 0) << "state " << c.state << " waits";
        EXPECT_EQ(Goal(), nullptr) << c.state;
        Wait(c.after);
        EXPECT_EQ(E::mi_StateLow(Vars(object)) & (1 << c.state), 0) << "state " << c.state << " ends";
        EXPECT_EQ(Goal(), c.goal ? At(c.goal) : nullptr) << c.state;
        if (c.speaker != kNobody) {
            EXPECT_EQ(Said(speaker, c.bank, c.line), said + 1) << c.state;
        }
    }
}

TEST_F(PairScene, theStatesWaitingOnABitStayOnUntilItComes) {
    // State 4 waits for latch 18; state 5 ends only while event 16 is set.
    Send(event, 352, 4);
    Send(event, 352, 5);
    Wait(5.2f);
    EXPECT_NE(E::mi_StateLow(Vars(event)) & (1 << 4), 0) << "no latch 18 yet";
    EXPECT_EQ(Said(camera, 250105, 0), 1u) << "state 5's line at 5 s";
    EXPECT_EQ(Goal(), At(25));
    EXPECT_TRUE(Progress(2));
    // Latch 18 is the only thing state 4 still waits for, so setting the bit by hand ends it
    // within one frame and sets progress 1.
    E::mi_LatchLow(Vars(event)) |= 1 << 18;
    Frame();
    EXPECT_EQ(E::mi_StateLow(Vars(event)) & (1 << 4), 0);
    EXPECT_TRUE(Progress(1));
    Wait(5.0f);
    EXPECT_NE(E::mi_StateLow(Vars(event)) & (1 << 5), 0) << "event 16 not set";
    EXPECT_EQ(Said(camera, 250105, 0), 1u) << "once";
    // Written straight into the set word, since sending event 16 would bring in its own distance
    // conditions. State 5 tests only this bit once its line has played.
    E::mi_SetLow(Vars(event)) |= 1 << 16;
    Frame();
    EXPECT_EQ(E::mi_StateLow(Vars(event)) & (1 << 5), 0);

    // State 14 waits for keyed object 2508 past its 5 s.
    Send(event, 352, 14);
    Wait(6.0f);
    EXPECT_NE(E::mi_StateLow(Vars(event)) & (1 << 14), 0);
    Keyed(Box({0, 8, 0}, {0.2f, 0.2f, 0.2f}), 2508);
    Frame();
    EXPECT_EQ(E::mi_StateLow(Vars(event)) & (1 << 14), 0);
}

} // namespace flag_pair_scene_test
