// Action and animation built-ins run as node lists on animated script
// objects whose kits hold actions of root-line items (60 frames along x at 60
// frames a second).
#include <gtest/gtest.h>

#include "ai/AIerror.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/animation/ACTkit.h"
#include "engine/animation/ANIplayer.h"
#include "engine/animation/ANIstep.h"
#include "engine/animation/ANIstruct.h"
#include "engine/animation/GRPgroup.h"
#include "engine/events/EVErun.h"
#include "collision_script_fixture.h"
#include "tests/engine/action_kits.h"

namespace {

// Checks the action and animation built-ins by running short node lists on an animated object,
// then reading back the animation state, the player's channels or the script error count. The
// fixtures give an actor a kit of four actions and wrap the pushing of arguments and the call by
// number; the animation fixture also starts action 3 and keeps its player. Some tests call the
// compiled functions directly beside the numbered calls, so both ways in are covered. Tests that
// swap in their own skeleton and shape put the saved ones back before freeing theirs.
class ActionBuiltins : public CollisionScript {
protected:
    void SetUp() override {
        CollisionScript::SetUp();
        // The list gives the item count of each action: action 0 has two items, action 1 one,
        // action 2 none and action 3 three. Later tests rely on action 2 being refused and on
        // action 3 having items 0 to 2.
        actor = Animated({2, 1, 0, 3});
    }
    OBJ_tdst_GameObject *Animated(std::initializer_list<int> items) {
        OBJ_tdst_GameObject *o = ScriptObject(Instance(), OBJ_C_IdentityFlag_Anims);
        ANI_ObjectAnim(o)->pst_ActionKit = RootLineKit(items);
        return o;
    }
    // The use count of each slot in order, with 0 for an empty slot, so that two snapshots of a
    // kit can be compared whole.
    static std::vector<uint16_t> Uses(const ACT_tdst_ActionKit *kit) {
        std::vector<uint16_t> uses;
        for (uint16_t i = 0; i < kit->uw_NbActions; ++i) uses.push_back(kit->dpst_Actions[i] ? kit->dpst_Actions[i]->uw_NbUsers : 0);
        return uses;
    }
    // The time played on the first channel's track; 0 right after a start, which is how the tests
    // recognise a restart.
    float Elapsed() {
        float elapsed = 0;
        EVE_GetTrackTimes(&ANI_ActionPlayer(ANI_ObjectAnim(actor))->st_Player.pst_Channels[0].st_Data, 0, &elapsed, nullptr);
        return elapsed;
    }
    // Pushes the arguments in the order written, calls the built-in by its number on the actor and
    // returns the integer it leaves.
    int32_t Int(int id, std::initializer_list<int32_t> args = {}) {
        return IntOn(actor, [&](Builder &l) {
            for (int32_t a : args) l.Int(a);
            l.Call(int16_t(id));
        });
    }
    // The same call for built-ins whose result, if they have one, is not wanted.
    void Do(int id, std::initializer_list<int32_t> args = {}) {
        On(actor, [&](Builder &l) {
            for (int32_t a : args) l.Int(a);
            l.Call(int16_t(id));
        });
    }
    OBJ_tdst_GameObject *actor = nullptr;
};

TEST_F(ActionBuiltins, settingActionsRestartsOnlyWhenForcedAndPacksTransitions) {
    ANI_tdst_Anim *anim = ANI_ObjectAnim(actor);
    Do(13201, {3});
    EXPECT_EQ(Int(13200), 3);
    EXPECT_EQ(Int(13206), 0);
    EXPECT_EQ(Int(13202), 0x40);
    // Masked read of the flags just seen: 0x40 & 0x0F is 0.
    EXPECT_EQ(Int(13203, {0x0F}), 0);
    EXPECT_EQ(Int(13213), 0x1200);
    // The item's word through a mask: 0x1200 & 0x0300 is 0x0200.
    EXPECT_EQ(Int(13214, {0x0300}), 0x0200);
    // Moves the clock off 0; without it, a restart and no restart would look the same below.
    ANI_Step(actor, anim, 0.05f, nullptr);
    const float played = Elapsed();
    ASSERT_GT(played, 0.0f);
    Do(13201, {3});
    EXPECT_FLOAT_EQ(Elapsed(), played) << "13201 on the playing action: no restart";
    Do(13211, {3, 2});
    EXPECT_FLOAT_EQ(Elapsed(), 0.0f) << "13211 restarts it";
    EXPECT_EQ(anim->uw_StartFrame, 2) << "the start frame is written again after";

    // Asks for action 0 by way of action 1. The start frame of 2 left by 13211 must not carry
    // over, so it is back at 0.
    Do(13218, {0, 1, 0x10, 0x05});
    EXPECT_EQ(anim->uw_StartFrame, 0);
    EXPECT_EQ(Int(13200), 1) << "the transition's action plays on the way to 0";

    EXPECT_EQ(Int(13215), 1);
    // An object made without the animation flag: 13215 answers 0 for it and 1 for the actor.
    OBJ_tdst_GameObject *plain = ScriptObject(Instance());
    EXPECT_EQ(IntOn(plain, [](Builder &l) { l.Call(13215); }), 0);
}

TEST_F(ActionBuiltins, bit31OfTheNumberRestartsThePlayingAction) {
    ANI_tdst_Anim *anim = ANI_ObjectAnim(actor);
    AI_EvalFunc_ACTActionSet_C(actor, 3);
    ANI_Step(actor, anim, 0.05f, nullptr);
    ASSERT_GT(Elapsed(), 0.0f);
    // Bit 31 only asks for the restart and is not part of the number, so the current action still
    // reads as 3.
    AI_EvalFunc_ACTActionSet_C(actor, 3 | int32_t(0x80000000u));
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(actor), 3);
    EXPECT_FLOAT_EQ(Elapsed(), 0.0f) << "restarted";
    // The clock has to leave 0 again, or the next check would pass without any restart.
    ANI_Step(actor, anim, 0.05f, nullptr);
    AI_EvalFunc_ACTActionSetEx_C(actor, 3 | int32_t(0x80000000u), 3, 16, 12);
    EXPECT_FLOAT_EQ(Elapsed(), 0.0f) << "the transition setter too";
    const uint32_t errors = AI_gul_ScriptErrorCount;
    // Action 9 lies outside the kit of four once bit 31 is taken off. One error is raised and
    // action 3 stays current.
    AI_EvalFunc_ACTActionSet_C(actor, 9 | int32_t(0x80000000u));
    EXPECT_EQ(AI_gul_ScriptErrorCount, errors + 1) << "a restart outside the kit is still refused";
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(actor), 3);
}

TEST_F(ActionBuiltins, transitionRequestsPackNumberFlagsAndBlend) {
    // The request of 13218 is the override ACT_SetAction receives: the
    // requested action becomes the target and the transition's action plays.
    Do(13201, {0});
    // The four arguments are the wanted action, the transition's action, the flags and the blend.
    // So 1 becomes the target while 3 plays, and 0x40 and 0x0A arrive unchanged in the pending
    // request.
    Do(13218, {1, 3, 0x40, 0x0A});
    const ANI_tdst_Anim *anim = ANI_ObjectAnim(actor);
    EXPECT_EQ(anim->uw_Target, 1);
    EXPECT_EQ(Int(13207), 1);
    EXPECT_EQ(Int(13205), 1);
    EXPECT_EQ(Int(13200), 3);
    EXPECT_EQ(anim->st_Pending.uw_Action, 3);
    EXPECT_EQ(anim->st_Pending.uc_Flags, 0x40);
    EXPECT_EQ(anim->st_Pending.uc_Blend, 0x0A);
}

TEST_F(ActionBuiltins, durationsInSeconds) {
    On(actor, [](Builder &l) { l.Int(0).Call(13216); });
    ASSERT_EQ(AI_gi_StackLevel, 1);
    EXPECT_FLOAT_EQ(StackFloat(), 2.0f) << "two items of 60 frames at 60 frames a second";
    // One item of action 3, the last: 60 frames at 60 a second make 1 second.
    EXPECT_FLOAT_EQ(AI_EvalFunc_ACTActionItemDurationGet_C(actor, 3, 2), 1.0f);
    // The middle item now plays three times, so action 3 lasts 1 + 3 + 1 = 5 seconds. The item
    // count read afterwards is still 3, as repeats are not items.
    ANI_ObjectAnim(actor)->pst_ActionKit->dpst_Actions[3]->dst_Items[1].uc_Repeat = 3;
    EXPECT_FLOAT_EQ(AI_EvalFunc_ACTActionDurationGet_C(actor, 3), 5.0f);
    EXPECT_EQ(Int(13219, {3}), 3);
}

TEST_F(ActionBuiltins, theNextItemsWordFollowsTheItemsThenTheLoopItem) {
    ANI_tdst_Anim *anim = ANI_ObjectAnim(actor);
    // The fixture gives the actor a kit but starts nothing, so there is no next item yet.
    EXPECT_EQ(AI_EvalFunc_ACTNextItemGet_C(actor), 0) << "no action playing";
    Do(13201, {3});
    ACT_tdst_Action *action = anim->pst_ActionKit->dpst_Actions[3];
    // Item k of the action carries the word 0x1200 + k. From items 0 and 1 the next is simply the
    // following one; from item 2, the last, it is the loop item, and an action that ends there
    // gives 0.
    struct Case {
        uint8_t current, loop;
        int32_t want;
    } cases[] = {{0, 0, 0x1201}, {1, 0, 0x1202}, {2, 0, 0x1200}, {2, 1, 0x1201}, {2, ACT_C_EndAction, 0}};
    for (const Case &c : cases) {
        anim->uc_CurrentItem = c.current;
        action->uc_LoopItem = c.loop;
        EXPECT_EQ(AI_EvalFunc_ACTNextItemGet_C(actor), c.want) << int(c.current) << " loop " << int(c.loop);
        // The test form returns the masked word, not a yes or no: for 0x1202 and the mask 0x0201
        // it gives 0x0200.
        EXPECT_EQ(AI_EvalFunc_ACTNextItemTest_C(actor, 0x0201), c.want & 0x0201);
    }
    action->uc_LoopItem = 0;
    anim->uc_CurrentItem = 0;
}

TEST_F(ActionBuiltins, shareThenRestoreAndCopyingTwiceKeepUseCounts) {
    // One item in each action, so the other kit has a real action in every slot, slot 2 included,
    // where the actor's own action has no items.
    OBJ_tdst_GameObject *other = Animated({1, 1, 1, 1});
    ACT_tdst_ActionKit *kit = ANI_ObjectAnim(actor)->pst_ActionKit, *from = ANI_ObjectAnim(other)->pst_ActionKit;
    // The actor's own action pointers, kept to prove that 13210 brings back the same actions and
    // not equal copies.
    const std::vector<ACT_tdst_Action *> mine(kit->dpst_Actions, kit->dpst_Actions + 4);
    const auto myUses = Uses(kit), theirUses = Uses(from);

    AI_EvalFunc_ACTKitActionsShare_C(actor, other, 1, 2);
    EXPECT_EQ(kit->dpst_Actions[1], from->dpst_Actions[1]);
    EXPECT_EQ(kit->dpst_Actions[2], from->dpst_Actions[2]);
    Do(13210);
    // Restoring must also settle the counts: the shared actions lose the references the share
    // took, and the actor's own are counted as before.
    EXPECT_EQ(std::vector<ACT_tdst_Action *>(kit->dpst_Actions, kit->dpst_Actions + 4), mine);
    EXPECT_EQ(Uses(kit), myUses);
    EXPECT_EQ(Uses(from), theirUses);

    // With n uses of an action at first, the copy makes n + 1 and repeating it changes nothing.
    // Saving the initial actions adds the saved reference, n + 2, and a further copy again adds
    // none. Freeing drops both, back to n, and leaves the slot null.
    On(actor, [&](Builder &l) { l.Int(Word(other)).Call(13221); });
    const auto once = Uses(from);
    EXPECT_EQ(once[0], theirUses[0] + 1) << "no saved actions: one reference";
    AI_EvalFunc_ACTKitCopyActions_C(actor, other);
    EXPECT_EQ(Uses(from), once);
    ACT_SaveInitActions(kit);
    const auto saved = Uses(from);
    EXPECT_EQ(saved[0], once[0] + 1);
    AI_EvalFunc_ACTKitCopyActions_C(actor, other);
    EXPECT_EQ(Uses(from), saved) << "already in slot and saved copy";
    AI_EvalFunc_ACTKitFreeActions_C(actor, other);
    EXPECT_EQ(Uses(from), theirUses);
    EXPECT_EQ(kit->dpst_Actions[0], nullptr);
}

TEST_F(ActionBuiltins, thePartialPlayerIdleAndBadNumbers) {
    // Read before any action is set, so these are the answers of a partial player that has nothing
    // to play.
    EXPECT_EQ(Int(13150), -1);
    EXPECT_EQ(Int(13152), 1);
    EXPECT_EQ(Int(13153), -1);
    // An action without items, the first number past the kit of four, a negative number and one
    // too large for a byte.
    for (int32_t bad : {2, 4, -1, 300}) {
        const uint32_t errors = AI_gul_ScriptErrorCount;
        Do(13201, {bad});
        // 0xFFFF is what 13200 gives when no action is current, so none of the bad numbers was
        // taken even for a moment.
        EXPECT_EQ(Int(13200), 0xFFFF) << "nothing set";
        EXPECT_EQ(Int(13219, {bad}), 0);
        EXPECT_GT(AI_gul_ScriptErrorCount, errors) << bad;
    }
    const uint32_t errors = AI_gul_ScriptErrorCount;
    // Action 0 has items 0 and 1, so item 2 is the first one outside: the answer is 0 along with
    // an error.
    EXPECT_EQ(AI_EvalFunc_ACTActionItemDurationGet_C(actor, 0, 2), 0.0f);
    EXPECT_GT(AI_gul_ScriptErrorCount, errors) << "item outside the action";
}

// Adds helpers for float arguments and results, and starts action 3 so that there is a player to
// work on.
class AnimationBuiltins : public ActionBuiltins {
protected:
    void SetUp() override {
        ActionBuiltins::SetUp();
        Do(13201, {3});
        // Taken after the action is set; the tests write and read this player's fields directly to
        // check what the built-ins did.
        player = ANI_ActionPlayer(ANI_ObjectAnim(actor));
    }
    float Float(int id, std::initializer_list<int32_t> ints, std::optional<float> last = std::nullopt) {
        On(actor, [&](Builder &l) {
            for (int32_t a : ints) l.Int(a);
            if (last) l.Float(*last);
            l.Call(int16_t(id));
        });
        EXPECT_EQ(AI_gi_StackLevel, 1);
        // With nothing on the stack this gives -1, so the caller's comparison fails instead of
        // reading a missing value.
        return AI_gi_StackLevel ? StackFloat() : -1.0f;
    }
    // The arguments go on in the order the built-in takes them: the integers, the float, then the
    // integers after it.
    void DoFloat(int id, std::initializer_list<int32_t> ints, float value, std::initializer_list<int32_t> after = {}) {
        On(actor, [&](Builder &l) {
            for (int32_t a : ints) l.Int(a);
            l.Float(value);
            for (int32_t a : after) l.Int(a);
            l.Call(int16_t(id));
        });
    }
    ACT_tdst_ActionPlayer *player = nullptr;
};

TEST_F(AnimationBuiltins, framesRatesModesAndFlags) {
    DoFloat(13003, {0}, 30.0f, {0});
    EXPECT_FLOAT_EQ(Float(13002, {0}), 30.0f) << "frame 30 places the player at 0.5 s";
    EXPECT_FLOAT_EQ(AI_EvalFunc_ANIPlayerFrameGet_C(actor, 0), 30.0f);
    EXPECT_EQ(Int(13004, {0}), 60);
    EXPECT_EQ(Int(13005, {3}), -1);

    player->st_Player.pst_Channels[0].f_Frequency = 99.0f; // marks a refresh of the rates
    DoFloat(13001, {0}, player->st_Player.f_Frequency);
    EXPECT_EQ(player->st_Player.pst_Channels[0].f_Frequency, 99.0f) << "an equal rate refreshes nothing";
    DoFloat(13001, {0}, 30.0f);
    // The rate really changed this time, so the getter must give the new 30.
    EXPECT_FLOAT_EQ(Float(13000, {0}), 30.0f);

    player->uw_Mode = 0x00F7;
    // Mode 5 goes into bits 1 to 3 and bit 0 is cleared, while the high bits stay: 0xF0 | (5 << 1)
    // is 0xFA. 13010 shifts it back to 5.
    Do(13011, {0, 5});
    EXPECT_EQ(player->uw_Mode, 0x00FA);
    EXPECT_EQ(Int(13010, {0}), 5);
    EXPECT_EQ(Int(13007, {0}), 0xFA);
    // The first mask is set and the second cleared: 0xFA without 0x0A is 0xF0, and with 0x100 it
    // is 0x1F0. Testing that with 0x110 gives both bits back.
    Do(13008, {0, 0x100, 0x0A});
    EXPECT_EQ(player->uw_Mode, 0x01F0);
    EXPECT_EQ(Int(13009, {0, 0x110}), 0x110);

    const uint32_t errors = AI_gul_ScriptErrorCount;
    Do(13011, {2, 5});
    EXPECT_EQ(Int(13007, {4}), 0);
    EXPECT_GT(AI_gul_ScriptErrorCount, errors) << "players the object lacks";
}

TEST_F(AnimationBuiltins, channelWeightsClampAndChannelFlags) {
    EXPECT_EQ(Int(13100), 0);
    EXPECT_EQ(Int(13101, {0}), 1);
    // Values outside 0 to 1 are held at the nearer end: 1.5 becomes 1 and -0.2 becomes 0.
    DoFloat(13103, {0}, 1.5f);
    EXPECT_EQ(player->st_Player.pst_Channels[0].f_Weight, 1.0f);
    DoFloat(13103, {0}, -0.2f);
    EXPECT_EQ(player->st_Player.pst_Channels[0].f_Weight, 0.0f);
    EXPECT_FLOAT_EQ(Float(13104, {0}), 0.0f);
    // Takes no channel number and brings the weight of 0 back to 1.
    Do(13102);
    EXPECT_EQ(player->st_Player.pst_Channels[0].f_Weight, 1.0f);
    Do(13105, {0, 1, 0});
    EXPECT_EQ(Int(13106, {0}), 4);
    EXPECT_EQ(Int(13107, {0}), 0);
    // The last argument counts as on or off: 7 reads back as 1.
    Do(13105, {0, 0, 7});
    EXPECT_EQ(Int(13106, {0}), 0);
    EXPECT_EQ(Int(13107, {0}), 1);
    Do(13109, {1});
    EXPECT_EQ(Int(13110), 2);
    Do(13109, {0});
    EXPECT_EQ(Int(13110), 0);
    const uint32_t errors = AI_gul_ScriptErrorCount;
    DoFloat(13103, {3}, 0.5f);
    EXPECT_GT(AI_gul_ScriptErrorCount, errors) << "channel 3 of a one-channel player";
}

TEST_F(AnimationBuiltins, syncToVoiceNeedsANonNegativeTime) {
    // The array in locals: its length word, then the object words.
    SetArrayLength(2);
    Elements()[0] = uint32_t(Word(actor));
    Elements()[1] = 0;
    // Places the player at frame 12 first, so a sync that does nothing can be told from one that
    // sets frame 0.
    DoFloat(13003, {0}, 12.0f, {0});
    auto sync = [&](float offset) {
        On(actor, [&](Builder &l) {
            Array(l);
            l.Int(2).Float(offset).Call(13023);
        });
    };
    sync(0.5f); // no voice: -1 + 0.5
    EXPECT_FLOAT_EQ(AI_EvalFunc_ANIPlayerFrameGet_C(actor, 0), 12.0f);
    // -1 for no voice plus 2 gives 1 second, which is not negative, so the player is moved to the
    // frame for that time.
    sync(2.0f);
    EXPECT_NEAR(AI_EvalFunc_ANIPlayerFrameGet_C(actor, 0), 60.0f * 1.0f * player->st_Player.f_Frequency / 60.0f, 1e-3f)
        << "1 s x rate / 60";
}

TEST_F(AnimationBuiltins, boneObjectsBySlotAndDefaultSlot) {
    // Builds the chain 13021 follows: entry 9 is found in the shape's first table at bone 0, the
    // skeleton's group gives that bone, and the bone's own group gives the held object. Slot -1
    // takes its slot from the shape's second table.
    ANI_tdst_Anim *anim = ANI_ObjectAnim(actor);
    OBJ_tdst_GameObject *bone = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject);
    OBJ_tdst_GameObject *held = OBJ_GameObject_Create(0);
    GRP_tdst_Group *skeleton = GRP_Create(), *held_by = GRP_Create();
    GRP_AddObject(skeleton, bone);
    GRP_AddObject(held_by, held);
    bone->pst_Extended->pst_Group = held_by;
    auto *shape = static_cast<ANI_tdst_Shape *>(Mem_AllocZeroed(sizeof(ANI_tdst_Shape)));
    shape->uw_NbEntries = 1;
    shape->auc_TableA[0] = 9; // bone 0 is entry 9
    shape->auc_TableB[0] = 0;
    GRP_tdst_Group *savedSkeleton = anim->pst_Skeleton;
    ANI_tdst_Shape *savedShape = anim->pst_CurrentShape;
    anim->pst_Skeleton = skeleton;
    anim->pst_CurrentShape = shape;

    EXPECT_EQ(IntOn(actor, [](Builder &l) { l.Int(9).Int(0).Call(13021); }), Word(held));
    EXPECT_EQ(IntOn(actor, [](Builder &l) { l.Int(9).Int(-1).Call(13021); }), Word(held)) << "default slot 0";
    EXPECT_EQ(IntOn(actor, [](Builder &l) { l.Int(9).Int(1).Call(13021); }), 0) << "past the table";
    EXPECT_EQ(IntOn(actor, [](Builder &l) { l.Int(4).Int(0).Call(13021); }), 0) << "no such entry";
    EXPECT_EQ(Int(13014, {9}), Word(bone));
    reinterpret_cast<uint8_t *>(shape->auc_TableB)[0] = 241;
    EXPECT_EQ(Int(13020, {9}), 241);
    EXPECT_EQ(IntOn(actor, [](Builder &l) { l.Int(9).Int(-1).Call(13021); }), 0) << "a default of 241 gives none";

    // The saved skeleton and shape go back before the temporary ones are freed, or the actor would
    // be left pointing at freed memory.
    anim->pst_Skeleton = savedSkeleton;
    anim->pst_CurrentShape = savedShape;
    Mem_Free(shape);
    // Cleared before held_by is freed, so that the bone is not removed while pointing at a freed
    // group.
    bone->pst_Extended->pst_Group = nullptr;
    GRP_Free(skeleton);
    GRP_Free(held_by);
    OBJ_GameObject_Remove(bone);
    OBJ_GameObject_Remove(held);
}

} // namespace

namespace {

// An object attached at an entry joins the objects its bone holds (13021
// reads it back), and the bone shows its visual and takes its volume; a bone
// handed a holder's group is fitted to the group's first object, and handed
// none it drops its group and its graphics.
TEST_F(AnimationBuiltins, attachingAtAnEntryAndHandingABoneAGroup) {
    ANI_tdst_Anim *anim = ANI_ObjectAnim(actor);
    OBJ_tdst_GameObject *bone = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Bone);
    // Makes an object with a visual and a box from -size to size on each axis. Different flags and
    // sizes for sword and shield show which of them the bone has taken on: flags 0x11 and a box
    // edge of 2, or 0x22 and 3.
    auto looks = [](uint32_t visualFlags, float size) {
        OBJ_tdst_GameObject *o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
        OBJ_pst_GetVisual(o)->ul_VisualFlags = visualFlags;
        for (int k = 0; k < 6; ++k) o->pst_BV[k] = k < 3 ? -size : size;
        return o;
    };
    OBJ_tdst_GameObject *sword = looks(0x11, 2.0f), *shield = looks(0x22, 3.0f);
    OBJ_tdst_GameObject *holder = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
    GRP_tdst_Group *skeleton = GRP_Create(), *shields = GRP_Create();
    GRP_AddObject(skeleton, bone);
    GRP_AddObject(shields, shield);
    GRP_ObjAttachGroup(holder, shields);
    auto *shape = static_cast<ANI_tdst_Shape *>(Mem_AllocZeroed(sizeof(ANI_tdst_Shape)));
    shape->uw_NbEntries = 1;
    shape->auc_TableA[0] = 9; // bone 0 is entry 9
    shape->auc_TableB[0] = 0xFF; // the shape gives it no visual
    GRP_tdst_Group *savedSkeleton = anim->pst_Skeleton;
    ANI_tdst_Shape *savedShape = anim->pst_CurrentShape;
    anim->pst_Skeleton = skeleton;
    anim->pst_CurrentShape = shape;
    auto attach = [&](int entry, OBJ_tdst_GameObject *other) {
        On(actor, [&](Builder &l) { l.Int(entry).Int(Word(other)).Call(13013); });
        EXPECT_EQ(AI_gi_StackLevel, 0);
    };
    // Reads what the bone at entry 9 holds in slot s; 0 means that the slot is empty.
    auto slot = [&](int s) { return IntOn(actor, [&](Builder &l) { l.Int(9).Int(s).Call(13021); }); };

    attach(9, sword);
    EXPECT_EQ(slot(0), Word(sword)) << "the bone was given a group holding it";
    ASSERT_TRUE(OBJ_pst_GetVisual(bone));
    EXPECT_EQ(OBJ_pst_GetVisual(bone)->ul_VisualFlags, 0x11u);
    EXPECT_EQ(bone->pst_BV[3], 2.0f);
    attach(9, sword);
    EXPECT_EQ(slot(1), 0) << "attached once";
    attach(4, shield);
    EXPECT_EQ(OBJ_pst_GetVisual(bone)->ul_VisualFlags, 0x11u) << "no entry 4: nothing";
    attach(9, bone);
    EXPECT_EQ(slot(1), 0) << "a bone is never attached";

    On(actor, [&](Builder &l) { l.Int(9).Int(Word(holder)).Call(15303); });
    EXPECT_EQ(GRP_ObjGetGroup(bone), shields);
    // The holder and the bone now share one group, so it has two users.
    EXPECT_EQ(shields->l_NbUsers, 2);
    EXPECT_EQ(slot(0), Word(shield));
    EXPECT_EQ(OBJ_pst_GetVisual(bone)->ul_VisualFlags, 0x22u) << "fitted to the group's first object";
    EXPECT_EQ(bone->pst_BV[3], 3.0f);
    On(actor, [&](Builder &l) { l.Int(9).Int(Word(holder)).Call(15303); });
    EXPECT_EQ(shields->l_NbUsers, 2) << "the group it holds already keeps its count";

    // A null holder takes the group away from the bone, and the count falls back to the holder's
    // single use.
    On(actor, [&](Builder &l) { l.Int(9).Int(0).Call(15303); });
    EXPECT_EQ(GRP_ObjGetGroup(bone), nullptr);
    EXPECT_EQ(shields->l_NbUsers, 1);
    EXPECT_FALSE(bone->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu) << "the shape gives entry 9 no visual";
    EXPECT_EQ(slot(0), 0);

    anim->pst_Skeleton = savedSkeleton;
    anim->pst_CurrentShape = savedShape;
    Mem_Free(shape);
    // The holder is the last user of the shields group, which this test does not free itself.
    GRP_ObjDetachGroup(holder, 0);
    GRP_Free(skeleton);
    for (OBJ_tdst_GameObject *o : {bone, sword, shield, holder}) OBJ_GameObject_Remove(o);
}

} // namespace
