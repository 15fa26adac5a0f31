/*
 * Plays small hand-built action kits and checks which item, action, pose and position each step of
 * time leaves behind. In the Actions fixture a spec becomes a kit, the kit goes to an object's
 * anim, ACT_SetAction chooses an action and ANI_Step moves the time on. Then the test reads the
 * anim, its action and transition players and the object's matrices. Engine globals such as the
 * event pass flag and ANI_gst_State are shared by the tests, so a test that changes one for a
 * while puts it back. Further tests cover the world's pose pass, copied poses and bones that turn
 * towards a target.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJhierarchy.h"
#include "engine/WORld/WORframe.h"
#include "engine/WORld/WORworld.h"
#include "engine/animation/ACTkit.h"
#include "engine/animation/ACTset.h"
#include "engine/animation/ANIanim.h"
#include "engine/animation/ANIlookat.h"
#include "engine/animation/ANIshape.h"
#include "engine/animation/ANIobject.h"
#include "engine/animation/ANIplay.h"
#include "engine/animation/ANIplayer.h"
#include "engine/animation/ANIpose.h"
#include "engine/animation/ANIstep.h"
#include "engine/animation/GRPgroup.h"
#include "engine/collision/DYNspeed.h"
#include "engine/collision/DYNstruct.h"
#include "engine/events/EVEplayer.h"
#include "engine/events/EVErun.h"
#include "tests/engine/allocator_counts.h"
#include "tests/engine/anim_lists.h"

namespace {

// An item's tracks over 6 frames: the root to x, bone 0 from y0 to y1.
std::vector<AnimTrack> RootAndBone(float x, float y0, float y1) {
    // Each key is a frame count and a value: the first key spans the 6 frames and the closing key,
    // with 0, ends the track. The track number 0xFFFF stands for the root, 0 for the skeleton's
    // first bone.
    return {{0xFFFF, {{6, {0, 0, 0}}, {0, {x, 0, 0}}}}, {0, {{6, {0, y0, 0}}, {0, {0, y1, 0}}}}};
}

// The defaults let a test write {} for an item that plays once in mode 0. So {{{{}}, 0}} given to
// Make is a kit of one action with one plain item that loops on itself.
struct ItemSpec {
    uint8_t repeat = 1;
    uint8_t mode = 0;
    // Each pair is the key of a table entry, the number of the requested action it answers to, and
    // the transition to take then.
    std::vector<std::pair<uint32_t, ACT_tdst_Transition>> transitions = {};
    std::vector<AnimTrack> tracks = {}; // none: a root line of 6 frames along x
};

// The loop number is the item that follows the last one. It may lie past the items: with three
// items, 7 loops on the last and 255 ends the action.
struct ActionSpec {
    std::vector<ItemSpec> items;
    uint8_t loop = 0;
};

// A kit as the loader leaves it once an object holds it: every item a root
// line of 6 frames along x, counted once by its action, each action once by
// the kit, the kit once by the object.
ACT_tdst_ActionKit *MakeKit(const std::vector<ActionSpec> &actions) {
    const auto n = uint16_t(actions.size());
    // One zeroed block holds the kit and, right behind it, the array of action pointers, so the
    // array has no allocation of its own.
    auto *kit = static_cast<ACT_tdst_ActionKit *>(Mem_AllocZeroed(uint32_t(sizeof(ACT_tdst_ActionKit) + n * sizeof(void *))));
    kit->dpst_Actions = reinterpret_cast<ACT_tdst_Action **>(kit + 1);
    kit->uw_NbActions = n;
    kit->uw_NbUsers = 1;
    for (uint16_t a = 0; a < n; ++a) {
        const ActionSpec &spec = actions[a];
        // The count is kept in a byte, so a spec may hold at most 255 items; 256 would wrap to 0.
        const auto count = uint8_t(spec.items.size());
        auto *action = static_cast<ACT_tdst_Action *>(
            Mem_AllocZeroed(uint32_t(sizeof(ACT_tdst_Action) + count * sizeof(ACT_tdst_ActionItem))));
        // The items lie behind the action in the same block, as the pointers do behind the kit.
        action->dst_Items = reinterpret_cast<ACT_tdst_ActionItem *>(action + 1);
        action->uc_NbItems = count;
        action->uc_LoopItem = spec.loop;
        action->uw_NbUsers = 1;
        for (uint8_t i = 0; i < count; ++i) {
            ACT_tdst_ActionItem &item = action->dst_Items[i];
            item.apst_Lists[0] = spec.items[i].tracks.empty() ? RootLine(6, {6, 0, 0}) : AnimList(spec.items[i].tracks);
            // The one user is this item. The count is set by hand because the list goes straight
            // into the item's slot, and a wrong count would show in the allocator check at the end
            // of a test.
            item.apst_Lists[0]->l_NbUsers = 1;
            // At 60 frames a second the 6 frames of an item last 0.1 s. The step lengths in the
            // tests rest on this.
            item.f_Frequency = 60.0f;
            item.uc_Repeat = spec.items[i].repeat;
            item.uc_Mode = spec.items[i].mode;
            const auto &t = spec.items[i].transitions;
            // Without transitions the item keeps the null table pointer that the zeroed block gave
            // it.
            if (t.empty()) continue;
            const auto c = uint32_t(t.size());
            // The table is a single block in three parts: the header, then c entries, then c
            // transition records. The size must count both arrays, since the records start where
            // the entries end.
            auto *table = static_cast<ACT_tdst_TransitionTable *>(Mem_AllocZeroed(
                uint32_t(sizeof(ACT_tdst_TransitionTable) + c * (sizeof(ACT_tdst_TransitionEntry) + sizeof(ACT_tdst_Transition)))));
            table->dst_Entries = reinterpret_cast<ACT_tdst_TransitionEntry *>(table + 1);
            table->i_Count = int32_t(c);
            auto *records = reinterpret_cast<ACT_tdst_Transition *>(table->dst_Entries + c);
            for (uint32_t k = 0; k < c; ++k) {
                records[k] = t[k].second;
                // The entry points to its record further on in the same block, not to the spec,
                // which may be a temporary of the test.
                table->dst_Entries[k] = {t[k].first, &records[k]};
            }
            item.pst_Transitions = table;
        }
        kit->dpst_Actions[a] = action;
    }
    return kit;
}

// Owns one object with its kit and checks that removing it returns the default allocator to its
// starting counts. Tests that run several cases remove the object after each one and set the
// pointer to null; otherwise TearDown would remove the last one twice.
class Actions : public ::testing::Test {
protected:
    // Replaces the fixture's object without removing the one before, so a test that calls this
    // again must remove that one first. The extra flags add parts such as dynamics or a hierarchy
    // record. The kit's single user, set in MakeKit, is this anim.
    void Make(const std::vector<ActionSpec> &actions, uint32_t more = 0) {
        object = OBJ_GameObject_Create(OBJ_C_IdentityFlag_Anims | OBJ_C_IdentityFlag_BaseObject | more);
        anim = ANI_ObjectAnim(object);
        anim->pst_ActionKit = MakeKit(actions);
    }
    void TearDown() override {
        // The flag is global. Left at 1, it would make the ACT_SetAction calls of later tests wait
        // instead of acting at once.
        WOR_gi_EventPassRunning = 0;
        OBJ_GameObject_Remove(object);
        EXPECT_EQ(DefaultAllocatorCounts(), start) << "kit, actions, lists and players all go with the object";
    }
    // The time is in seconds: 0.1 is a whole item at the normal rate, 1/60 one frame, and a
    // negative value plays backwards.
    void Step(float dt) { ANI_Step(object, anim, dt, nullptr); }
    // Reads the time from track 0 of the action player's first channel. It counts from the start
    // of the current item, so it falls back when the next item begins.
    float Elapsed() {
        float elapsed = 0;
        EVE_GetTrackTimes(&ANI_ActionPlayer(anim)->st_Player.pst_Channels[0].st_Data, 0, &elapsed, nullptr);
        return elapsed;
    }
    bool Finished() { return ANI_ActionPlayer(anim)->uw_Mode & ACT_C_Mode_Finished; }
    // A skeleton of one bone hanging from the object; the bone's hierarchy record.
    OBJ_tdst_Hierarchy *OneBone() {
        anim->pst_Skeleton = GRP_Create();
        // The anim is the group's only user, so the skeleton and its bone go with the object and
        // need no removal in the test.
        anim->pst_Skeleton->l_NbUsers = 1;
        bone = OBJ_GameObject_Create(OBJ_C_IdentityFlag_Bone | OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Hierarchy);
        OBJ_tdst_Hierarchy *h = bone->pst_Base->pst_Hierarchy;
        // Both father pointers are set, so that the bone's current and initial father agree from
        // the start.
        h->pst_Father = h->pst_InitialFather = object;
        GRP_AddObject(anim->pst_Skeleton, bone);
        return h;
    }
    OBJ_tdst_GameObject *bone = nullptr;
    // Action 1 holds bone 0 at y 6, action 2 at y 0. A transition from 0 to 1
    // blends for a frame, then one to 2 begins while it runs; the bone's
    // hierarchy record.
    OBJ_tdst_Hierarchy *TransitionDuringABlend() {
        const std::vector<AnimTrack> high = RootAndBone(0, 6, 6), low = RootAndBone(0, 0, 0);
        // Action 3 is only the target of the first transition. It must differ from the second
        // request, 0, because asking again for a pending target is ignored and no second blend
        // would begin.
        Make({{{{1, 0, {}, low}}, 0}, {{{1, 0, {}, high}}, 0}, {{{1, 0, {}, low}}, 0}, {{{}}, 0}});
        OBJ_tdst_Hierarchy *h = OneBone();
        ACT_SetAction(object, 0, 0, nullptr);
        // The three values are the action to go through, the flags and the blend byte. 0x3F is 63
        // and blends for 64 frames, so the blend is far from over when the second change comes one
        // frame later.
        const ACT_tdst_Transition first{1, 0, 0x3F};
        ACT_SetAction(object, 3, 0, &first);
        Step(1.0f / 60.0f);
        const ACT_tdst_Transition second{2, 0, 0x03};
        // Begins a second transition, through action 2 for 4 frames, while the first still blends.
        // This is what sets the transition player's DuringBlend flag.
        ACT_SetAction(object, 0, 0, &second);
        return h;
    }
    // Action 0 played for a while, then a fade of 64 frames through action 1
    // towards action 2; the transition player.
    ACT_tdst_ActionPlayer *FadeFromActionZero(float played) {
        // With no action playing yet, action 0 starts directly. Only the second request makes a
        // transition, whose player goes on with what action 0 was playing.
        ACT_SetAction(object, 0, 0, nullptr);
        Step(played);
        // 64 frames are more than any caller steps through, so the fade is still running
        // throughout its checks.
        const ACT_tdst_Transition t{1, 0, 0x3F};
        ACT_SetAction(object, 2, 0, &t);
        return ANI_TransitionPlayer(anim);
    }
    // Taken when the fixture is constructed, before any Make, so the count covers everything the
    // test allocates.
    AllocatorCounts start = DefaultAllocatorCounts();
    OBJ_tdst_GameObject *object = nullptr;
    ANI_tdst_Anim *anim = nullptr;
};

// After the first half item the steps end mid-item at 0.15 s, 0.25 s, 0.35 s and so on. With
// repeat 2, item 0 lasts 0.2 s and item 1 lasts 0.1 s, a round of 0.3 s, so the items seen are 0,
// 1, 0, 0, 1.
TEST_F(Actions, itemsRunOutIntoTheNextTheLoopItemOrTheEnd) {
    struct Case {
        const char *name;
        ActionSpec action;
        std::vector<int> items; // after each step of one item's length
        bool finished;
    };
    const std::vector<Case> cases = {
        {"loop item 0 on three items", {{{}, {}, {}}, 0}, {1, 2, 0, 1, 2, 0}, false},
        {"loop item 7 loops on the last", {{{}, {}, {}}, 7}, {1, 2, 2, 2, 2}, false},
        {"loop item 255 ends after the last", {{{}, {}, {}}, 255}, {1, 2, 2}, true},
        {"repeat 2 plays the item twice", {{{2}, {}}, 0}, {0, 1, 0, 0, 1}, false},
        {"repeat 0 plays once", {{{0}, {}}, 0}, {1, 0, 1}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Make({c.action});
        ACT_SetAction(object, 0, 0, nullptr);
        EXPECT_EQ(anim->uc_CurrentItem, 0);
        Step(0.05f); // half an item: each later step crosses one item's end
        std::vector<int> seen;
        for (size_t k = 0; k < c.items.size(); ++k) {
            Step(0.1f);
            seen.push_back(anim->uc_CurrentItem);
        }
        EXPECT_EQ(seen, c.items);
        // Only loop item 255 finishes. The player then stays on the last item, which is why its
        // number appears twice in the expected list, and the mode bit alone tells the end from a
        // loop on the last item.
        EXPECT_EQ(Finished(), c.finished);
        // Removed inside the loop because the next case makes a new object.
        OBJ_GameObject_Remove(object);
        object = nullptr;
    }
}

// The time left over at an item's start is taken from the end of the item that follows backwards.
// From 0.05 s in item 1, a step of -0.1 s uses 0.05 s to reach the start and the other 0.05 s from
// item 0's end at 0.1 s, leaving 0.05 s.
TEST_F(Actions, aNegativeFrameTimePlaysItemsBackwardsEachFromItsEnd) {
    Make({{{{}, {}, {}}, 0}});
    ACT_SetAction(object, 0, 0, nullptr);
    Step(0.15f);
    ASSERT_EQ(anim->uc_CurrentItem, 1);
    EXPECT_NEAR(Elapsed(), 0.05f, 1e-4f);
    Step(-0.1f);
    EXPECT_EQ(anim->uc_CurrentItem, 0);
    EXPECT_NEAR(Elapsed(), 0.05f, 1e-4f) << "item 0 entered from its end";
    Step(-0.1f);
    EXPECT_EQ(anim->uc_CurrentItem, 0) << "before the first item the loop item (0) follows";
    EXPECT_NEAR(Elapsed(), 0.05f, 1e-4f);
}

TEST_F(Actions, settingThePlayingActionAgainChangesNothingANegativeNumberRestartsIt) {
    Make({{{{}}, 0}, {{{}}, 0}});
    ACT_SetAction(object, 0, 0, nullptr);
    Step(0.05f);
    ACT_SetAction(object, 0, 0, nullptr);
    EXPECT_NEAR(Elapsed(), 0.05f, 1e-4f);
    // As an int this value is negative while its low 16 bits are 0. The current action stays 0,
    // but its time goes back to the start, unlike the plain request for 0 just before.
    ACT_SetAction(object, int(0x80000000u), 0, nullptr);
    EXPECT_EQ(anim->uw_CurrentAction, 0);
    EXPECT_EQ(Elapsed(), 0.0f);
    ACT_SetAction(object, 5, 0, nullptr);
    EXPECT_EQ(anim->uw_CurrentAction, 0) << "past the kit: ignored";
}

// While the flag is set a request is only written down, in the deferred code and the target. The
// next ANI_Step carries it out and clears both, so the current action changes between one step and
// the next and not in the middle of the event pass.
TEST_F(Actions, aRequestDuringTheEventPassWaitsForTheAnimationPass) {
    Make({{{{}}, 0}, {{{}}, 0}});
    ACT_SetAction(object, 0, 0, nullptr);
    WOR_gi_EventPassRunning = 1;
    ACT_SetAction(object, 1, 0, nullptr);
    // Cleared before the step, as the animation pass that takes up the request runs outside the
    // event pass.
    WOR_gi_EventPassRunning = 0;
    EXPECT_EQ(anim->uw_CurrentAction, 0);
    EXPECT_EQ(anim->uc_Deferred, ANI_C_Deferred_NoRate);
    EXPECT_EQ(anim->uw_Target, 1);
    Step(1.0f / 60.0f);
    EXPECT_EQ(anim->uw_CurrentAction, 1);
    EXPECT_EQ(anim->uc_Deferred, 0);
    EXPECT_EQ(anim->uw_Target, ACT_C_NoAction);
}

// A request for action 1 may be led through action 2, either by a transition passed with the call
// or by an entry in the first item of action 1. The table gives what is playing before, the
// request, and which of the two actions plays right after.
TEST_F(Actions, transitionsAreChosenByTheRules) {
    // These are the 0x10 and 0x40 of the case names. The first lets an entry in the target's own
    // first item apply, the second is needed as well when the playing action is forced again.
    constexpr uint8_t kSame = ACT_C_Transition_OnSameAction, kAlways = ACT_C_Transition_Always;
    struct Case {
        const char *name;
        uint8_t entryFlags;    // the entry keyed 1 in action 1's first item, to action 2
        int from;              // action playing before the request (-1 none)
        int request;
        int force;
        bool explicitTo2;
        int playing;           // action playing after
    };
    const Case cases[] = {
        {"no action playing: straight in", kSame, -1, 1, 0, false, 1},
        {"explicit transition", 0, 0, 1, 0, true, 2},
        {"first-item entry with 0x10 from another action", kSame, 0, 1, 0, false, 2},
        {"first-item entry without 0x10 is not taken", 0, 0, 1, 0, false, 1},
        {"same action forced: 0x10 alone is not enough", kSame, 1, 1, 1, false, 1},
        {"same action forced with 0x40", kSame | kAlways, 1, 1, 1, false, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Action 1's item carries the entry, keyed by its own number 1 and leading to action 2
        // with the case's flags and a blend byte of 0. Actions 0 and 2 have no tables, so no other
        // entry can take part in the choice.
        Make({{{{}}, 0}, {{{0, 0, {{1, {2, c.entryFlags, 0}}}}}, 0}, {{{}}, 0}});
        if (c.from >= 0) ACT_SetAction(object, c.from, 0, nullptr);
        const ACT_tdst_Transition toTwo{2, 0, 0};
        ACT_SetAction(object, c.request, c.force, c.explicitTo2 ? &toTwo : nullptr);
        EXPECT_EQ(anim->uw_CurrentAction, c.playing);
        // Without 0x40 the target starts straight when the transition's action runs out.
        if (c.playing == 2 && !(c.entryFlags & kAlways)) {
            // While the detour plays, the pending record names the action being played, 2, and the
            // target names the one asked for, 1.
            EXPECT_EQ(anim->st_Pending.uw_Action, 2);
            EXPECT_EQ(anim->uw_Target, 1);
            // Asking again for the action a pending transition leads to is
            // ignored and keeps the transition (not cleared): its target still follows.
            ACT_SetAction(object, 1, 0, nullptr);
            EXPECT_EQ(anim->uw_CurrentAction, 2);
            EXPECT_EQ(anim->st_Pending.uw_Action, 2) << "kept";
            EXPECT_EQ(anim->uw_Target, 1);
            // The transition's action runs out: the target starts.
            Step(0.05f);
            // Action 2's item lasts 0.1 s. The step before leaves it half played and this one
            // crosses its end at 0.15 s, which starts action 1 and clears the pending record.
            Step(0.1f);
            EXPECT_EQ(anim->uw_CurrentAction, 1);
            EXPECT_EQ(anim->st_Pending.uw_Action, ACT_C_NoAction);
        }
        OBJ_GameObject_Remove(object);
        object = nullptr;
    }
}

// Here the blend byte goes through ACT_SetAction. 0x03 gives a blend of 4 frames, while 0x80, or a
// length of 0 as in 0x40, gives a cut: the transition bit is never set and the loop counts 0
// steps.
TEST_F(Actions, blendBytesCutOrCrossFadeForTheirLength) {
    struct Case {
        uint8_t blend;
        int frames; // frames the blend stays on (0: a cut)
    };
    const Case cases[] = {{0x80, 0}, {0x03, 3}, {0x00 | 0x40, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.blend));
        Make({{{{}}, 0}, {{{}}, 0}, {{{}}, 0}});
        ACT_SetAction(object, 0, 0, nullptr);
        const ACT_tdst_Transition t{1, 0, c.blend};
        ACT_SetAction(object, 2, 0, &t);
        EXPECT_EQ(anim->uw_CurrentAction, 1);
        int on = 0;
        // The 4 frames of the longest case end before action 1's 6-frame item runs out, so the
        // start of the target cannot cut the blend short. The bound of 100 ends the loop if the
        // bit is never cleared.
        while ((anim->uc_Activity & ANI_C_Active_Transition) && on < 100) {
            Step(1.0f / 60.0f);
            ++on;
        }
        // The blend of n + 1 frames is still on after n steps and ends on the next.
        EXPECT_EQ(on, c.frames ? c.frames + 1 : 0);
        OBJ_GameObject_Remove(object);
        object = nullptr;
    }
}

// Sets up the transition player by hand, without ACT_SetAction. A length of 0 on the player itself
// still takes one step, and 63 takes 64, whereas a blend byte of 0 in a request is a cut.
TEST_F(Actions, theTransitionBlendLastsItsLengthInFrames) {
    for (uint8_t blend : {uint8_t(0), uint8_t(63)}) {
        SCOPED_TRACE(int(blend));
        Make({{{{}}, 0}});
        ACT_SetAction(object, 0, 0, nullptr);
        // A reference to the anim's second player slot: assigning the new player installs it
        // there, and the object's removal then frees it.
        ACT_tdst_ActionPlayer *&tp = anim->apst_Players[1];
        tp = ACT_CreatePlayer(object);
        tp->uc_Blend = blend;
        // The step looks at the transition player only while this bit is set, and clears the bit
        // when the blend is over.
        anim->uc_Activity |= ANI_C_Active_Transition;
        int steps = 0;
        while ((anim->uc_Activity & ANI_C_Active_Transition) && steps < 1000) {
            Step(1.0f / 60.0f);
            ++steps;
        }
        EXPECT_EQ(steps, blend + 1);
        OBJ_GameObject_Remove(object);
        object = nullptr;
    }
}

TEST_F(Actions, rootMotionModes) {
    // Mode 6 keeps the object where it was; mode 0 hands delta / dt to the dynamics.
    for (uint8_t mode : {uint8_t(6), uint8_t(0)}) {
        SCOPED_TRACE(int(mode));
        // The dynamics part is needed because the speed is read from it in both modes.
        Make({{{{1, mode}}, 0}}, OBJ_C_IdentityFlag_Dyna);
        object->pst_Matrices->T = {5, 0, 0};
        ACT_SetAction(object, 0, 0, nullptr);
        MATH_tdst_Vector speed{};
        // 0.05 s is 3 frames, so the root goes 3 along x. The object stays at 5 and its reference
        // goes to 5 - 3 = 2. In mode 0 the dynamics get 3 / 0.05 = 60, in mode 6 nothing.
        ANI_StepObject(object, 0.05f);
        EXPECT_NEAR(object->pst_Matrices->T.x, 5.0f, 1e-4f);
        ASSERT_NE(OBJ_GetExtraMatrix(object), nullptr);
        EXPECT_NEAR(OBJ_GetExtraMatrix(object)->T.x, 2.0f, 1e-4f) << "the reference moved back by the root's 3";
        AI_DYNSpeedVectorGet(object->pst_Base->pst_Dynamics, &speed);
        EXPECT_NEAR(speed.x, mode == 0 ? 60.0f : 0.0f, 1e-2f);
        OBJ_GameObject_Remove(object);
        object = nullptr;
    }
}

// The hold bit works for one step: the blend then takes the time found in its channel's run
// instead of the frame time, and the bit is cleared.
TEST_F(Actions, aTransitionHoldingItsTimeTakesItsChannelsOwnTimeOnce) {
    Make({{{{}}, 0}, {{{}}, 0}, {{{}}, 0}});
    ACT_tdst_ActionPlayer *tp = FadeFromActionZero(1.0f / 60.0f);
    ASSERT_NE(tp, nullptr);
    // Checked first because the test writes into the first run below.
    ASSERT_NE(tp->st_Player.pst_Channels[0].st_Data.pst_Runs, nullptr);
    tp->uc_StateBits |= ACT_C_State_HoldTime;
    tp->st_Player.pst_Channels[0].st_Data.pst_Runs[0].f_Time = 3.0f / 60.0f;
    Step(1.0f / 60.0f);
    // The elapsed blend time is kept in 256ths of a frame. The run's 3/60 s are 3 frames, or 768,
    // although the step itself was only one frame; the next step adds 256.
    EXPECT_EQ(tp->uw_BlendElapsed, 3 * 256) << "the held frame counts its channel's time, not the frame's";
    EXPECT_FALSE(tp->uc_StateBits & ACT_C_State_HoldTime);
    Step(1.0f / 60.0f);
    EXPECT_EQ(tp->uw_BlendElapsed, 4 * 256) << "later frames count the frame time again";
}

// The speed is the track's last movement per frame times the player's rate: 1 a frame at 60 frames
// a second gives 60, at 30 gives 30.
TEST_F(Actions, theRootTracksLastSegmentGivesTheContinuingSpeed) {
    Make({{{{}}, 0}});
    ACT_SetAction(object, 0, 0, nullptr);
    ACT_tdst_ActionPlayer *ap = ANI_ActionPlayer(anim);
    MATH_tdst_Vector v;
    // The item's root goes 6 along x in 6 frames.
    struct Case {
        float rate;
        float speed;
    };
    for (const Case c : {Case{60.0f, 60.0f}, Case{30.0f, 30.0f}}) {
        ANI_PlayerSetRate(&ap->st_Player, c.rate);
        EXPECT_TRUE(ANI_RootTrackSpeed(ap, &v));
        EXPECT_NEAR(v.x, c.speed, 1e-3f);
        EXPECT_NEAR(v.y, 0.0f, 1e-5f);
    }
    // A zeroed player has no channel to read. The call returns false and also writes the vector,
    // which still held 30 along x from the last case.
    ACT_tdst_ActionPlayer empty{};
    EXPECT_FALSE(ANI_RootTrackSpeed(&empty, &v));
    EXPECT_EQ(v.x, 0.0f);
}

// The first call finds the items over, works out the speed and swaps that state bit for the root
// speed bit. The second call finds the speed ready and goes on with it.
TEST_F(Actions, aFinishedTransitionGoesOnAtItsLastSpeedTurnedByItsMatrix) {
    Make({{{{}}, 0}, {{{}}, 0}, {{{}}, 0}});
    ACT_SetAction(object, 0, 0, nullptr);
    const ACT_tdst_Transition t{1, 0, 0x3F};
    ACT_SetAction(object, 2, 0, &t);
    ACT_tdst_ActionPlayer *tp = ANI_TransitionPlayer(anim);
    ASSERT_NE(tp, nullptr);
    ASSERT_NE(OBJ_GetExtraMatrix(object), nullptr);
    // Marks the old action's items as run out without playing them, which leaves the speed still
    // to be worked out.
    tp->uc_StateBits = ACT_C_State_ItemsOver;
    Matrix_SetRotationZ(&tp->st_PoseMatrix, float(M_PI / 2), true);
    const MATH_tdst_Vector extra = OBJ_GetExtraMatrix(object)->T;
    for (int call = 1; call <= 2; ++call) {
        SCOPED_TRACE(call);
        // The saved start position is the same for both calls. So the object lands on the same
        // place each time, while the reference, which moves on from where it was, gains dy per
        // call.
        ANI_gst_State.st_Position = {1, 2, 3};
        ANI_ApplyRootSpeed(object, anim, tp, 0.5f);
        EXPECT_EQ(tp->uc_StateBits, ACT_C_State_RootSpeed);
        // 60 along the root's x, turned a quarter about z: 60 along y.
        EXPECT_NEAR(std::fabs(anim->st_RootSpeed.y), 60.0f, 1e-3f);
        // Only the size of the y speed is fixed, so the test holds whichever way the quarter turn
        // goes. The move dy, 30 either way, then takes its sign from the speed found.
        EXPECT_NEAR(anim->st_RootSpeed.x, 0.0f, 1e-3f);
        const float dy = anim->st_RootSpeed.y * 0.5f;
        EXPECT_NEAR(object->pst_Matrices->T.x, 1.0f, 1e-4f);
        EXPECT_NEAR(object->pst_Matrices->T.y, 2.0f + dy, 1e-3f) << "from where the step began";
        EXPECT_NEAR(OBJ_GetExtraMatrix(object)->T.y, extra.y + call * dy, 1e-3f) << "the reference goes along";
    }
}

TEST_F(Actions, whileTheBlendRunsTheCarriedPositionFadesIntoThePlayedOne) {
    // Action 0 ends at its last item; the transition from it carries its
    // speed (60 a second) while action 1 plays at half that.
    Make({{{{}}, ACT_C_EndAction}, {{{}}, 0}, {{{}}, 0}});
    ACT_SetAction(object, 0, 0, nullptr);
    // Eight frames run past the 6-frame item, so action 0 is finished and the transition from it
    // starts with its items over.
    for (int i = 0; i < 8; ++i) Step(1.0f / 60.0f);
    ASSERT_TRUE(Finished());
    const ACT_tdst_Transition t{1, 0, 0x03};
    ACT_SetAction(object, 2, 0, &t);
    ACT_tdst_ActionPlayer *tp = ANI_TransitionPlayer(anim);
    ASSERT_NE(tp, nullptr);
    ASSERT_TRUE(tp->uc_StateBits & ACT_C_State_ItemsOver);
    // Half the normal rate makes the two positions differ: the carried one gains 1 a frame and the
    // played one 0.5. At equal speeds the weight would not show in the result.
    ANI_PlayerSetRate(&ANI_ActionPlayer(anim)->st_Player, 30.0f);
    float x = object->pst_Matrices->T.x;
    // Two frames keep the test inside the 4-frame blend. Each one is checked from the position the
    // frame before reached; at a weight of 0.25, for example, the object would move 1 - 0.125 =
    // 0.875.
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        Step(1.0f / 60.0f);
        ASSERT_TRUE(anim->uc_Activity & ANI_C_Active_Transition);
        const float w = tp->f_BlendWeight;
        EXPECT_GT(w, 0.0f);
        // carried x + 1, played x + 0.5: mixed by the weight.
        EXPECT_NEAR(object->pst_Matrices->T.x, x + 1.0f - 0.5f * w, 1e-3f);
        x = object->pst_Matrices->T.x;
    }
}

// The fade starts 2.5 frames into item 0, so after step n the old action is at frame 2.5 + n. It
// enters item 1 in step 4, at 6.5, and passes its end at frame 12 in step 10, at 12.5.
TEST_F(Actions, theOldActionsItemsGoOnWhileTheTransitionFades) {
    // Action 0: two items of 6 frames, 60 a second along x, ending after the
    // second. Action 1 stands still (rate 0): every move comes from the old
    // action's share, 1 - weight of a frame's 1.
    Make({{{{}, {}}, ACT_C_EndAction}, {{{}}, 0}, {{{}}, 0}});
    // The half frame keeps item ends away from step ends, where rounding could decide which item
    // is current.
    ACT_tdst_ActionPlayer *tp = FadeFromActionZero(2.5f / 60.0f);
    ASSERT_NE(tp, nullptr);
    ASSERT_EQ(tp->uc_StateBits, 0) << "the old action is still inside its items";
    // At rate 0 the new action also never runs out, so the pending target cannot start and end the
    // fade during the 12 steps.
    ANI_PlayerSetRate(&ANI_ActionPlayer(anim)->st_Player, 0.0f);
    std::vector<int> items;
    float x = object->pst_Matrices->T.x;
    for (int frame = 1; frame <= 12; ++frame) {
        SCOPED_TRACE(frame);
        Step(1.0f / 60.0f);
        ASSERT_TRUE(anim->uc_Activity & ANI_C_Active_Transition);
        items.push_back(tp->uc_Item);
        EXPECT_NEAR(object->pst_Matrices->T.x - x, 1.0f - tp->f_BlendWeight, 1e-3f)
            << "item ends and the end of the items carry on without a jump";
        x = object->pst_Matrices->T.x;
        // Its items run out half-way through frame 10: the continuing speed follows.
        EXPECT_EQ(bool(tp->uw_Mode & ACT_C_Mode_Finished), frame >= 10);
        // The frozen flag and the root speed state come on together with the finished bit, in the
        // step that crosses the end, and stay on.
        EXPECT_EQ(bool(tp->uc_TransitionFlags & ACT_C_TransitionFlag_Frozen), frame >= 10);
        EXPECT_EQ(tp->uc_StateBits & ACT_C_State_RootSpeed, frame >= 10 ? ACT_C_State_RootSpeed : 0);
    }
    EXPECT_EQ(items, (std::vector<int>{0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
}

// Steps of 3 frames from 2.5 reach 5.5, 8.5, 11.5 and 14.5. The last lies 2.5 frames into the
// second round of 12, so item 0 is current again and the old action is not marked as finished.
TEST_F(Actions, theOldActionsLoopItemFollowsItsLastDuringTheFade) {
    Make({{{{}, {}}, 0}, {{{}}, 0}, {{{}}, 0}});
    ACT_tdst_ActionPlayer *tp = FadeFromActionZero(2.5f / 60.0f);
    ASSERT_NE(tp, nullptr);
    // Action 1 holds still: running out, it would start the target with a cut.
    ANI_PlayerSetRate(&ANI_ActionPlayer(anim)->st_Player, 0.0f);
    std::vector<int> items;
    for (int frame = 0; frame < 4; ++frame) {
        Step(3.0f / 60.0f);
        items.push_back(tp->uc_Item);
    }
    EXPECT_EQ(items, (std::vector<int>{0, 1, 1, 0}));
    EXPECT_FALSE(tp->uw_Mode & ACT_C_Mode_Finished);
    EXPECT_EQ(tp->uc_StateBits & (ACT_C_State_ItemsOver | ACT_C_State_RootSpeed), 0);
}

TEST_F(Actions, theOldActionsBonesCatchUpWithItsRootAsThePlayersBlend) {
    // The old action raises bone 0 along y by 1 a frame; the new one keeps it at 0.
    Make({{{{1, 0, {}, RootAndBone(6, 0, 6)}}, 0}, {{{1, 0, {}, RootAndBone(0, 0, 0)}}, 0}, {{{}}, 0}});
    // The bone has to be in the skeleton before the actions play, since track 0 of both kits moves
    // the skeleton's first bone.
    OBJ_tdst_Hierarchy *h = OneBone();
    ACT_SetAction(object, 0, 0, nullptr);
    Step(1.5f / 60.0f);
    // The step moves the time and the object; this call writes the bones' local matrices, so a
    // pose can be checked only after it.
    ANI_BlendPlayers(object);
    EXPECT_NEAR(h->st_LocalMatrix.T.y, 1.5f, 1e-3f);
    const ACT_tdst_Transition t{1, 0, 0x3F};
    ACT_SetAction(object, 2, 0, &t);
    ANI_gst_State.f_FrameTime = 1.0f / 60.0f; // the pose pass's frame
    for (int frame = 1; frame <= 3; ++frame) {
        SCOPED_TRACE(frame);
        Step(1.0f / 60.0f);
        ANI_BlendPlayers(object);
        // The old pose (1.5 + frame) fades out as the blend weight rises.
        const float w = ANI_TransitionPlayer(anim)->f_BlendWeight;
        // The old bone height goes on rising by 1 a frame from 1.5 while its share falls. In the
        // first frame of a 64-frame blend the weight is 1/64, so the expected height is 2.5 *
        // 63/64, about 2.46.
        EXPECT_NEAR(h->st_LocalMatrix.T.y, (1.0f - w) * (1.5f + float(frame)), 1e-3f);
    }
    // Global state, put back to 0 so that later tests do not start with this frame time.
    ANI_gst_State.f_FrameTime = 0.0f;
}

TEST_F(Actions, aTransitionBegunDuringABlendMovesTheReachedPoseTowardsTheNewOne) {
    // The pose the first blend had reached goes to action 2's over 4 frames,
    // a frame's part of the time left at each step.
    // The second change composes the players first: 6 mixed with the old 0 by 1 - 1/64.
    // (Not towards 3 again: a request for the pending transition's target is ignored.)
    OBJ_tdst_Hierarchy *h = TransitionDuringABlend();
    ACT_tdst_ActionPlayer *tp = ANI_TransitionPlayer(anim);
    ASSERT_TRUE(tp->uc_TransitionFlags & ACT_C_TransitionFlag_DuringBlend);
    // The height is followed from the value the bone really has, so that the steps below do not
    // build on the rounding of the first check.
    float y = h->st_LocalMatrix.T.y;
    EXPECT_NEAR(y, 6.0f / 64.0f, 1e-4f) << "action 2's first pose waits for the blend";
    // The parts taken are 1/4, 1/3, 1/2 and 1 of what is left, which makes equal steps: about
    // 0.094 goes to 0.070, 0.047, 0.023 and 0. The transition bit goes out with the fourth.
    for (int frame = 1; frame <= 4; ++frame) {
        SCOPED_TRACE(frame);
        Step(1.0f / 60.0f);
        ANI_BlendPlayers(object);
        // Each step takes 1 / (frames left) of the way from the kept pose to action 2's (0).
        y -= y / float(5 - frame);
        EXPECT_NEAR(h->st_LocalMatrix.T.y, y, 1e-3f);
        EXPECT_EQ(bool(anim->uc_Activity & ANI_C_Active_Transition), frame < 4);
    }
}

// In the pose flags 1 means that the hooks have run this frame and 2 that they are not wanted.
// Only 0 lets the step run them, after which it sets 1; the other two values pass through the step
// unchanged.
TEST_F(Actions, thePoseKeptDuringABlendRunsThePoseHooksOnceUnlessTheyAreNotWanted) {
    // A transition begun while another blends keeps its pose in the step.
    struct Case {
        const char *name;
        uint8_t before, after;
    } cases[] = {{"wanted: they run and are marked", 0, 1}, {"not wanted", 2, 2}, {"already ran", 1, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TransitionDuringABlend();
        EXPECT_EQ(anim->uc_PoseFlags, 2) << "the players composed by the change want no hooks";
        // Overwrites the 2 left by the change of action, to put each starting state before the
        // step.
        anim->uc_PoseFlags = c.before;
        Step(1.0f / 60.0f);
        EXPECT_EQ(anim->uc_PoseFlags, c.after);
        ANI_ApplyPose(object);
        EXPECT_EQ(anim->uc_PoseFlags, 0) << "the pose clears the flags for the next frame";
        OBJ_GameObject_Remove(object);
        object = nullptr;
    }
    Make({{{{}}, 0}}); // for the fixture's removal
}

TEST_F(Actions, aPoseRefreshPlaysEveryKeyAndRefreshesTheObjectsTheTracksMove) {
    // The list of X (the fixture's object): its root, a track moving Y to x
    // 10, a track raising X's bone 0 to y 5.
    Make({{{{}}, 0}}, OBJ_C_IdentityFlag_Dyna);
    OBJ_tdst_Hierarchy *h = OneBone();
    // Y plays its own action: 3 frames in, x 3 from its reference at 0.
    OBJ_tdst_GameObject *y =
        OBJ_GameObject_Create(OBJ_C_IdentityFlag_Anims | OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Dyna);
    ANI_ObjectAnim(y)->pst_ActionKit = MakeKit({{{{}}, 0}});
    ACT_SetAction(y, 0, 0, nullptr);
    ANI_Step(y, ANI_ObjectAnim(y), 3.0f / 60.0f, nullptr);
    ASSERT_NEAR(y->pst_Matrices->T.x, 3.0f, 1e-4f);

    // This player is not put in one of the anim's slots, so the object's removal does not free it
    // and the test has to.
    ACT_tdst_ActionPlayer *player = ACT_CreatePlayer(object);
    EVE_tdst_ListTracks *lists[8] = {AnimList({{0xFFFF, {{6, {0, 0, 0}}, {0, {0, 0, 0}}}},
                                               {0xFFFF, {{6, {10, 0, 0}}, {0, {10, 0, 0}}}},
                                               {0, {{6, {0, 5, 0}}, {0, {0, 5, 0}}}}})};
    // Turns the second root track towards Y. Without it the track would move the list's owner, X,
    // like the first.
    lists[0]->pst_AllTracks[1].pst_GO = y;
    ANI_PlayerLoadChannels(&player->st_Player, lists, 1, 0, 0);
    // The play takes its owner, refresh mode and step from globals, so they are set before each
    // call. A step of 0 plays the keys without moving the time, and the refresh mode is switched
    // off again so that no other play inherits it.
    auto play = [&](int refresh) {
        EVE_gst_Play.pst_Owner = object;
        EVE_gi_PoseRefresh = refresh;
        EVE_gf_Step = 0.0f;
        EVE_PlayListTracks(&player->st_Player.pst_Channels[0].st_Data, nullptr);
        EVE_gi_PoseRefresh = 0;
    };

    struct Case {
        const char *name;
        bool drawn, keepsMatrix;
        int refresh;
        bool moved;
    };
    const Case cases[] = {
        {"drawn", true, false, 0, true},
        {"undrawn: bone keys skipped", false, false, 0, false},
        {"undrawn, refreshing", false, false, 1, true},
        {"a bone keeping its matrix", true, true, 0, false},
        {"a bone keeping its matrix, refreshing", true, true, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Assigned and not added to, so that a case does not keep the matrix flag of the case
        // before.
        object->ul_ControlFlags = c.drawn ? OBJ_C_ControlFlag_InDisplayList : 0;
        bone->ul_ControlFlags = c.drawn ? OBJ_C_ControlFlag_InDisplayList : 0;
        if (c.keepsMatrix) bone->ul_ControlFlags |= OBJ_C_ControlFlag_KeepBoneMatrix;
        // Back to 0 before each play. A skipped key would otherwise leave the 5 of an earlier case
        // and look as if it had been played.
        h->st_LocalMatrix.T = {0, 0, 0};
        play(c.refresh);
        EXPECT_EQ(h->st_LocalMatrix.T.y, c.moved ? 5.0f : 0.0f);
    }

    // Y was moved to 10 by every play; only a refresh recomputed its reference
    // (10 - 3) and told its dynamics.
    MATH_tdst_Matrix *yExtra = OBJ_GetExtraMatrix(y);
    ASSERT_NE(yExtra, nullptr);
    // Y's own action has its root at 3, so with Y at 10 the reference must lie at 7 for the two to
    // agree.
    EXPECT_NEAR(yExtra->T.x, 7.0f, 1e-4f);
    // The wall contact flag serves as the trace left when the dynamics are told of a move.
    EXPECT_TRUE(y->pst_Base->pst_Dynamics->ul_DynFlags & DYN_C_WallContact);
    EXPECT_FALSE(object->pst_Base->pst_Dynamics->ul_DynFlags & DYN_C_WallContact) << "X's own pose is the one refreshed";
    // Clears both traces, the flag and the reference, so that a play without refresh can be seen
    // to write neither.
    y->pst_Base->pst_Dynamics->ul_DynFlags &= ~DYN_C_WallContact;
    yExtra->T.x = 0.0f;
    play(0);
    EXPECT_EQ(yExtra->T.x, 0.0f) << "without a refresh nothing is recomputed";
    EXPECT_FALSE(y->pst_Base->pst_Dynamics->ul_DynFlags & DYN_C_WallContact);
    // Neither the player nor Y belongs to the fixture's object. Both must go here, or the
    // allocator counts in TearDown would not match.
    ACT_FreePlayer(player, 1);
    OBJ_GameObject_Remove(y);
}

// Follows a single point through the frames: x is 1 under a and 1 - 10 = -9 with a taken out, b
// then turns it and adds 5 along y, and with b taken out it is -9 again.
TEST_F(Actions, aNewFatherTakesTheExtraMatrixIntoItsFrame) {
    Make({{{{}}, 0}}, OBJ_C_IdentityFlag_Hierarchy);
    ACT_SetAction(object, 0, 0, nullptr);
    OBJ_tdst_GameObject *a = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
    OBJ_tdst_GameObject *b = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
    a->pst_Matrices->T = {10, 0, 0};
    // Writing the translation does not mark it in the matrix type, so the bit is set by hand here
    // and below.
    a->pst_Matrices->lType |= MATH_Ci_Translation;
    Matrix_SetRotationZ(b->pst_Matrices, float(M_PI / 2), true);
    b->pst_Matrices->T = {0, 5, 0};
    b->pst_Matrices->lType |= MATH_Ci_Translation;
    OBJ_tdst_Hierarchy *h = object->pst_Base->pst_Hierarchy;
    // The call compares the new father with the one in the hierarchy record and takes the matrix
    // out of that one's frame. The test therefore keeps the record up to date itself between the
    // calls.
    h->pst_Father = a;
    MATH_tdst_Matrix *extra = OBJ_GetExtraMatrix(object);
    ASSERT_NE(extra, nullptr);
    extra->T = {1, 0, 0};
    extra->lType |= MATH_Ci_Translation;
    ANI_ReparentExtraMatrix(object, a);
    EXPECT_NEAR(extra->T.x, 1.0f, 1e-5f) << "the same father changes nothing";
    // Out of a's frame (x - 10), into b's (a quarter turn, then up 5).
    ANI_ReparentExtraMatrix(object, b);
    // b's turn is applied with the engine's own function and its translation (0, 5) is added
    // afterwards, so the test does not depend on which way the quarter turn goes.
    MATH_tdst_Vector world{-9, 0, 0}, expected;
    Matrix_TransformVector(&expected, b->pst_Matrices, &world);
    EXPECT_NEAR(extra->T.x, expected.x + 0.0f, 1e-4f);
    EXPECT_NEAR(extra->T.y, expected.y + 5.0f, 1e-4f);
    h->pst_Father = b;
    const MATH_tdst_Vector inB = extra->T;
    ANI_ReparentExtraMatrix(object, nullptr);
    EXPECT_NEAR(extra->T.x, -9.0f, 1e-4f) << "without a new father, back into the world: " << inB.x;
    EXPECT_NEAR(extra->T.y, 0.0f, 1e-4f);
    // The object must not keep b as its father once b is removed.
    h->pst_Father = nullptr;
    OBJ_GameObject_Remove(a);
    OBJ_GameObject_Remove(b);
}

// The slow speed has length 5 and moves 2.5 in 0.5 s, so the rate is 5 / 2.5 = 2; ten times the
// speed gives the same.
TEST(AnimationRate, modeTwoRateCancelsTheSpeed) {
    // d = v dt, so sqrt(|v|² / |d|²) is 1 / dt whatever the speed.
    const MATH_tdst_Vector slow{3, 4, 0}, fast{30, 40, 0}, still{0, 0, 0};
    EXPECT_FLOAT_EQ(ANI_SpeedRate(&slow, 0.5f), 2.0f);
    EXPECT_FLOAT_EQ(ANI_SpeedRate(&fast, 0.5f), 2.0f);
    // With no time or no speed there is no movement to divide by, and the rate is 1.
    EXPECT_FLOAT_EQ(ANI_SpeedRate(&slow, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(ANI_SpeedRate(&still, 0.5f), 1.0f);
    // 1 / 0.001 would be 1000; the rate is held at 255.
    EXPECT_FLOAT_EQ(ANI_SpeedRate(&slow, 0.001f), 255.0f);
}

} // namespace

namespace {

// The rider hangs from the second bone of another object's skeleton, so its place is right only if
// that skeleton is posed before it in the same pass.
TEST(PosePass, anObjectOnAnEnemysBoneIsPlacedAfterThatSkeletonWhateverTheListOrder) {
    AllocatorCounts start = DefaultAllocatorCounts();
    WOR_tdst_World *world = WOR_World_Create("pose", 8, true);
    constexpr uint32_t kAnimated = OBJ_C_IdentityFlag_Anims | OBJ_C_IdentityFlag_BaseObject;
    OBJ_tdst_GameObject *enemy = OBJ_GameObject_Create(kAnimated);
    OBJ_tdst_GameObject *rider = OBJ_GameObject_Create(kAnimated | OBJ_C_IdentityFlag_Hierarchy);
    // Two bones, each one up from its father; the rider one along x from the hand.
    ANI_tdst_Anim *anim = ANI_ObjectAnim(enemy);
    anim->pst_Skeleton = GRP_Create();
    anim->pst_Skeleton->l_NbUsers = 1;
    OBJ_tdst_GameObject *bones[2];
    for (int i = 0; i < 2; ++i) {
        bones[i] = OBJ_GameObject_Create(OBJ_C_IdentityFlag_Bone | OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Hierarchy);
        OBJ_tdst_Hierarchy *h = bones[i]->pst_Base->pst_Hierarchy;
        // Makes a chain: the first bone hangs from the enemy and the second from the first.
        h->pst_Father = h->pst_InitialFather = i ? bones[0] : enemy;
        h->st_LocalMatrix.T = {0, 0, 1};
        h->st_LocalMatrix.lType |= MATH_Ci_Translation;
        GRP_AddObject(anim->pst_Skeleton, bones[i]);
    }
    // One add matrix for each bone. They start as identities, so the heights checked after the
    // pass must have been written by it.
    OBJ_SetAddMatrixCount(enemy, 2, 0);
    for (int i = 0; i < 2; ++i) Matrix_SetIdentity(ANI_AddMatrix(enemy, i));
    OBJ_tdst_Hierarchy *rh = rider->pst_Base->pst_Hierarchy;
    rh->pst_Father = rh->pst_InitialFather = bones[1];
    rh->st_LocalMatrix.T = {1, 0, 0};
    rh->st_LocalMatrix.lType |= MATH_Ci_Translation;
    // The rider goes into the world before the enemy it depends on, the order in which posing
    // object by object would use bones not yet placed.
    for (OBJ_tdst_GameObject *o : {rider, enemy}) {
        WOR_World_AddObject(world, o);
        WOR_AddObjectToLists(world, o);
    }
    enemy->pst_Matrices->T = {10, 0, 0};
    enemy->pst_Matrices->lType |= MATH_Ci_Translation;
    bones[0]->ul_ControlFlags |= OBJ_C_ControlFlag_KeepBoneMatrix;
    // A value the pass could not compute, so that a kept global is recognised. Were it used for
    // the second bone as well, that bone would end at z -6 and not at 2.
    bones[0]->pst_Matrices->T = {-7, -7, -7};

    ANI_WorldPosePass(world);
    // The enemy is at x 10, each bone adds 1 along z and the rider 1 along x from the hand, which
    // gives x 11 and z 2.
    EXPECT_NEAR(rider->pst_Matrices->T.x, 11.0f, 1e-4f);
    EXPECT_NEAR(rider->pst_Matrices->T.z, 2.0f, 1e-4f);
    EXPECT_NEAR(bones[1]->pst_Matrices->T.z, 2.0f, 1e-4f);
    EXPECT_NEAR(ANI_AddMatrix(enemy, 1)->T.z, 2.0f, 1e-4f) << "relative to the owner";
    EXPECT_NEAR(ANI_AddMatrix(enemy, 0)->T.z, 1.0f, 1e-4f) << "written though the bone keeps its global";
    EXPECT_EQ(bones[0]->pst_Matrices->T.x, -7.0f);
    EXPECT_TRUE(anim->uc_StartBits & ANI_C_Start_Posed);

    WOR_World_Destroy(world); // removes both objects; the skeleton's last release removes the bones
    EXPECT_EQ(DefaultAllocatorCounts(), start);
}

} // namespace

namespace {

// The statue starts without an anim. ANI_CopyPose gives it one that plays the source's action 0 at
// rate 0, so it stands in the first pose and later steps do not move it.
TEST(CopyPose, anActionNumberHoldsTheFirstPoseOfThatAction) {
    AllocatorCounts start = DefaultAllocatorCounts();
    WOR_tdst_World *world = WOR_World_Create("statues", 8, true);
    OBJ_tdst_GameObject *source = OBJ_GameObject_Create(OBJ_C_IdentityFlag_Anims | OBJ_C_IdentityFlag_BaseObject);
    ANI_tdst_Anim *from = ANI_ObjectAnim(source);
    from->pst_ActionKit = MakeKit({{{{}}, 0}});
    from->pst_SkeletonModel = from->pst_Skeleton = GRP_Create();
    // The same group is both the skeleton and its model, so it counts two users.
    from->pst_Skeleton->l_NbUsers = 2;
    GRP_AddObject(from->pst_Skeleton, OBJ_GameObject_Create(OBJ_C_IdentityFlag_Bone | OBJ_C_IdentityFlag_BaseObject |
                                                            OBJ_C_IdentityFlag_Hierarchy));
    OBJ_tdst_GameObject *statue = OBJ_GameObject_Create(0);
    statue->pst_Matrices->T = {3, 0, 0};
    ANI_CopyPose(world, statue, source, 0);
    ANI_tdst_Anim *anim = ANI_ObjectAnim(statue);
    ASSERT_NE(anim, nullptr);
    ACT_tdst_ActionPlayer *ap = ANI_ActionPlayer(anim);
    ASSERT_NE(ap, nullptr);
    EXPECT_TRUE(anim->uc_Activity & ANI_C_Active_Action);
    EXPECT_EQ(ap->st_Player.f_Frequency, 0.0f) << "held";
    // The same pointer: the statue plays the list in the source's kit and not a copy of it.
    EXPECT_EQ(ap->st_Player.pst_Channels[0].st_Data.pst_ListTracks, from->pst_ActionKit->dpst_Actions[0]->dst_Items[0].apst_Lists[0]);
    ASSERT_NE(OBJ_GetExtraMatrix(statue), nullptr);
    EXPECT_NEAR(statue->pst_Matrices->T.x, 3.0f, 1e-4f) << "the first key, from where it stood";
    float x = statue->pst_Matrices->T.x;
    ANI_Step(statue, anim, 0.05f, nullptr);
    EXPECT_EQ(statue->pst_Matrices->T.x, x) << "rate 0: the pose does not move";
    WOR_World_Destroy(world);
    OBJ_GameObject_Remove(statue);
    OBJ_GameObject_Remove(source);
    EXPECT_EQ(DefaultAllocatorCounts(), start);
}

} // namespace

namespace {

// Multiplying by it turns degrees into radians, dividing turns radians into degrees.
constexpr float kDeg = float(M_PI / 180.0);

// Gives a vector of length 10. Yaw 0 is (0, 10, 0), yaw 90 is (-10, 0, 0), and pitch 90 points
// straight up whatever the yaw.
MATH_tdst_Vector Horizontal(float yawDeg, float pitchDeg) {
    // Yaw from +y (where every bone of the fixture looks at rest), pitch up.
    const float a = float(M_PI / 2) + yawDeg * kDeg, p = pitchDeg * kDeg;
    return {10.0f * std::cos(p) * std::cos(a), 10.0f * std::cos(p) * std::sin(a), 10.0f * std::sin(p)};
}

// Yaw is counted from the first direction to the second, counterclockwise positive, and takes the
// short way: from about 174.3 to -174.3 degrees is 11.4, not -348.6. Pitch is the difference in
// elevation, so -45 to 45 gives 90, and a null vector gives 0 for both.
TEST(LookAtAngles, yawWrapsAndPitchFolds) {
    struct Case {
        MATH_tdst_Vector from, to;
        float yaw, pitch; // degrees
    };
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, 90, 0},
        {{-1, 0.1f, 0}, {-1, -0.1f, 0}, 2 * std::atan2(0.1f, 1.0f) / kDeg, 0},   // across +-180: the short way
        {{0, 1, 0}, {0, 1, 1}, 0, 45},
        {{0, 1, -1}, {0, 1, 1}, 0, 90},
        {{0, 0, 0}, {0, 1, 0}, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(OBJ_YawBetween(&c.from, &c.to) / kDeg, c.yaw, 1e-3f);
        EXPECT_NEAR(OBJ_PitchBetween(&c.from, &c.to) / kDeg, c.pitch, 1e-3f);
        EXPECT_LE(std::fabs(OBJ_PitchBetween(&c.from, &c.to)), float(M_PI / 2) + 1e-6f);
    }
}

// Adds three bones and a shape to the Actions fixture. The bones' global matrices are written by
// hand, as no pose pass runs here, and each test reads the turns back from them.
class LookAt : public Actions {
protected:
    // A rest bone and the two turning bones, all on the owner, looking along +y.
    void SetUp() override {
        Make({{{{}}, 0}});
        ACT_SetAction(object, 0, 0, nullptr);
        Item().uc_ItemFlags = ACT_C_ItemFlag_LookAt;
        anim->pst_Skeleton = GRP_Create();
        anim->pst_Skeleton->l_NbUsers = 1;
        for (int i = 0; i < 3; ++i) {
            bones[i] = OBJ_GameObject_Create(OBJ_C_IdentityFlag_Bone | OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Hierarchy);
            OBJ_tdst_Hierarchy *h = bones[i]->pst_Base->pst_Hierarchy;
            h->pst_Father = h->pst_InitialFather = object;
            h->st_LocalMatrix.T = {0, 0, float(i)};
            h->st_LocalMatrix.lType |= MATH_Ci_Translation;
            bones[i]->pst_Matrices->T = {0, 0, float(i)};
            bones[i]->pst_Matrices->lType |= MATH_Ci_Translation;
            GRP_AddObject(anim->pst_Skeleton, bones[i]);
        }
        // The table gives each bone's channel, 0xFF for none. Bone 1 takes channel 0 and bone 2
        // takes channel 1; bone 0 has none and stays at rest.
        std::fill(std::begin(shape.auc_TableA), std::end(shape.auc_TableA), uint8_t(0xFF));
        shape.auc_TableA[1] = 0;
        shape.auc_TableA[2] = 1;
        anim->pst_CurrentShape = &shape;
    }
    void TearDown() override {
        // The shape is a member of the fixture and not a block of the engine's, so the anim lets
        // go of it before the object is removed.
        anim->pst_CurrentShape = nullptr;
        Actions::TearDown();
    }
    // Goes through the current action, which must not be null when this is called.
    ACT_tdst_ActionItem &Item() { return anim->pst_CurrentAction->dst_Items[0]; }
    // The J axis of a bone's global matrix is the direction it looks in. The yaw is measured from
    // +y, its direction at rest, so 0 means not turned.
    float Yaw(int bone) {
        const MATH_tdst_Vector rest{0, 1, 0}, s{bones[bone]->pst_Matrices->Jx, bones[bone]->pst_Matrices->Jy,
                                               bones[bone]->pst_Matrices->Jz};
        return OBJ_YawBetween(&rest, &s) / kDeg;
    }
    float Pitch(int bone) {
        const MATH_tdst_Vector rest{0, 1, 0}, s{bones[bone]->pst_Matrices->Jx, bones[bone]->pst_Matrices->Jy,
                                               bones[bone]->pst_Matrices->Jz};
        return OBJ_PitchBetween(&rest, &s) / kDeg;
    }
    // The angles are meant as seen from bone 1, which stands at height 1. Without the added height
    // a pitch of 0 would ask that bone to look down.
    void Look(float yaw, float pitch, int type, int fallback = 0, int unlimited = 0, float factor = 1.0f) {
        MATH_tdst_Vector target = Horizontal(yaw, pitch);
        target.z += 1.0f; // from the first turning bone
        OBJ_LookAt(object, &target, factor, type, fallback, unlimited, 0, 0);
    }
    OBJ_tdst_GameObject *bones[3] = {};
    ANI_tdst_Shape shape{};
};

// Type 1 stops yaw at 90 degrees and type 0 at 120, and each type has its own pitch limits up and
// down; the unlimited argument lifts them. Bone 2 takes a third of the yaw to the target, not of
// the limited one: for 100 degrees bone 1 stops at 90 and bone 2 turns 33.3.
TEST_F(LookAt, turnsWithinTheLimitsOfItsType) {
    struct Case {
        int type, unlimited;
        float yaw, pitch;       // towards the target
        float yaw0, pitch0, yaw1; // where the bones end up
    };
    const Case cases[] = {
        {1, 0, 60, 0, 60, 0, 20},        {1, 0, 100, 0, 90, 0, 33.333f}, {0, 0, 100, 0, 100, 0, 33.333f},
        {0, 0, 150, 0, 120, 0, 50},      {1, 1, 170, 0, 170, 0, 56.667f}, {1, 0, -100, 0, -90, 0, -33.333f},
        {0, 0, 0, 80, 0, 25, 0},         {1, 0, 0, 80, 0, 55, 0},         {2, 0, 0, 80, 0, 60, 0},
        {3, 0, 0, 80, 0, 46.25f, 0},     {7, 0, 0, 80, 0, 25, 0},         {1, 0, 0, -30, 0, -15, 0},
        {0, 0, 0, -60, 0, -45, 0},       {0, 1, 0, -60, 0, -60, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " yaw " << c.yaw << " pitch " << c.pitch);
        // Puts the bones back at rest before each case, as a turn depends on where the last one
        // ended. The identity would also clear the translation, so that is kept and written back.
        for (OBJ_tdst_GameObject *b : bones) {
            const MATH_tdst_Vector t = b->pst_Matrices->T;
            Matrix_SetIdentity(b->pst_Matrices)->T = t;
            b->pst_Matrices->lType |= MATH_Ci_Translation;
        }
        Look(c.yaw, c.pitch, c.type, 0, c.unlimited);
        EXPECT_NEAR(Yaw(1), c.yaw0, 0.01f);
        EXPECT_NEAR(Pitch(1), c.pitch0, 0.01f);
        EXPECT_NEAR(Yaw(2), c.yaw1, 0.01f);
        EXPECT_NEAR(Yaw(0), 0.0f, 1e-4f) << "the rest bone stays";
        EXPECT_NEAR(bones[1]->pst_Base->pst_Hierarchy->st_LocalMatrix.T.z, 1.0f, 1e-5f) << "local translation kept";
    }
}

// The calls build on each other and their order matters: the one towards -120 tests a pinned bone
// only because the call before left it at +90. The yaw limit of type 1 is 90, so 115 is 25 past it
// and 99 only 9.
TEST_F(LookAt, fallbackLooksAheadAndAPinnedBoneDoesNotSwingAcross) {
    Look(115, 0, 1, 1);
    EXPECT_NEAR(Yaw(1), 0.0f, 0.01f) << "more than 10 degrees past the limit: ahead";
    Look(99, 0, 1, 1);
    EXPECT_NEAR(Yaw(1), 90.0f, 0.01f) << "within 10 degrees: up to the limit";
    Look(-120, 0, 1, 0);
    EXPECT_NEAR(Yaw(1), 90.0f, 0.01f) << "pinned at +90 with the target past -90: no turn";
    Look(-60, 0, 1, 0);
    EXPECT_NEAR(Yaw(1), -60.0f, 0.01f);
}

// With the item's flag off the target is ignored and the turn shrinks to 0.6 of itself for five
// calls: 60, 36, 21.6, 12.96, 7.78, 4.67. After that the bones are left as they are and the
// counter stays at 6.
TEST_F(LookAt, relaxesForFiveFramesWhenTheItemDoesNotAllowIt) {
    Look(60, 0, 1);
    ASSERT_NEAR(Yaw(1), 60.0f, 0.01f);
    Item().uc_ItemFlags = 0;
    float expected = 60.0f;
    for (int frame = 1; frame <= 7; ++frame) {
        SCOPED_TRACE(frame);
        Look(-60, 0, 1);
        if (frame <= 5) expected *= 0.6f; // 0.4 of the way back to rest
        EXPECT_NEAR(Yaw(1), expected, 0.02f);
        EXPECT_EQ(anim->uc_LookAtCounter, std::min(frame, 6));
    }
    // Allowing it again sets the counter back to 0, and the bone turns to the new target in the
    // same call.
    Item().uc_ItemFlags = ACT_C_ItemFlag_LookAt;
    Look(-30, 0, 1);
    EXPECT_EQ(anim->uc_LookAtCounter, 0);
    EXPECT_NEAR(Yaw(1), -30.0f, 0.01f);
}

TEST_F(LookAt, withoutAnActionOrAChannelBoneNothingTurns) {
    // Bone 1 still has channel 0, yet it does not turn either: both channels need a bone.
    shape.auc_TableA[2] = 0xFF;
    Look(60, 0, 1);
    EXPECT_NEAR(Yaw(1), 0.0f, 1e-5f) << "no channel 1 bone";
    shape.auc_TableA[2] = 1;
    anim->pst_CurrentAction = nullptr;
    Look(60, 0, 1);
    EXPECT_NEAR(Yaw(1), 0.0f, 1e-5f) << "no current action";
}

} // namespace
