// The track runner, the script pass and the callbacks, on lists made with the
// data kit's node-list builder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ai/AIrun.h"
#include "ai/ai.h"
#include "base/memory/allocator.h"
#include "ai/ai_frame.h"
#include "ai/ai_objects.h"
#include "ai/ai_world.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "base/memory/address32.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJduplicate.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORstruct.h"
#include "engine/WORld/WORworld.h"
#include "engine/animation/ANIanim.h"
#include "engine/animation/ANIpose.h"
#include "engine/script_links.h"
#include "engine/DynamicLoading/cLoader.h"
#include "sdk/BIGfiles/BIGio.h"
#include "script_fixture.h"

namespace {

using datakit::NodeListBuilder;

// Keywords and types the lists use.
constexpr int16_t kSuspend = 2053, kReturn = 2100, kStop = 2106, kReturnTrack = 2107, kIncrement = 2203;

// Copies the four bytes with memcpy instead of reading through a cast pointer, so no alignment of
// the script buffer is assumed. The offset is in bytes, and offset + 4 must stay inside the
// buffer.
int32_t VarInt(const AI_tdst_Instance *instance, uint32_t offset) {
    int32_t v;
    std::memcpy(&v, instance->pc_VarsBuffer + offset, 4);
    return v;
}

std::vector<OBJ_tdst_GameObject *> g_order;
int g_nativeCode = 1000;
// pfn_Native takes a plain function pointer with no room for captures, so both the record and the
// returned code pass through globals. The Runner table changes g_nativeCode and leaves it changed;
// ScriptPass::SetUp puts 1000 back and empties g_order.
int Native() {
    g_order.push_back(AI_gpst_CurrentGameObject);
    return g_nativeCode;
}

class Runner : public ScriptFixture {};

// Track 0 ends with the code under test; track 1 counts at byte 4.
TEST_F(Runner, shouldLeaveEachTrackPositionAsItsCodeSays) {
    // Where track 0 must stand after the run: Start is the list's first node, Suspended a node
    // further in, Native the node that AI_NativePosition() returns, and Kept whatever the track
    // held before the run.
    enum class Pos { Start, Suspended, Native, Kept };
    struct Case {
        const char *name;
        int nativeCode; // -1: the list below runs
        int16_t keyword;
        uintptr_t code;
        Pos position;
        bool nextTrackRuns;
        int instanceResult;
    } cases[] = {
        {"suspend", -1, kSuspend, 0, Pos::Suspended, true, 1},
        {"stop", -1, kStop, 1, Pos::Start, false, 1},
        {"leave", -1, kReturn, 2, Pos::Start, true, 1},
        {"destroyed", 3, 0, 3, Pos::Native, false, 0},
        {"return track", -1, kReturnTrack, 4, Pos::Start, true, 1},
        {"abort", 6, 0, 6, Pos::Kept, false, 1},
        {"ran out", -1, 0, 7, Pos::Start, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NodeListBuilder list = AI_Test_Count(0);
        // Keyword 0 means that no keyword is added, as in the native rows and the one that runs
        // out. The suspend keyword carries the operand 2, and the position expected for it is node
        // 2 + 2 = 4, the second 2 being this operand.
        if (c.keyword) list.Keyword(c.keyword, c.keyword == kSuspend ? 2 : 0);
        list.Int(9);
        AI_tdst_Function *track0 = Function(list);
        if (c.nativeCode >= 0) {
            track0->pfn_Native = Native;
            g_nativeCode = c.nativeCode;
        }
        AI_tdst_Instance *instance = Instance({track0, Function(AI_Test_Count(4))});
        AI_tdst_Node *before = instance->apst_TrackNode[0];
        EXPECT_EQ(AI_RunInstance(instance), c.instanceResult);
        AI_tdst_Node *expected = c.position == Pos::Start       ? track0->pst_Nodes
                                 : c.position == Pos::Suspended ? track0->pst_Nodes + 2 + 2
                                 : c.position == Pos::Native    ? AI_NativePosition()
                                                                : before;
        EXPECT_EQ(instance->apst_TrackNode[0], expected);
        EXPECT_EQ(VarInt(instance, 4), c.nextTrackRuns ? 1 : 0);
    }
}

// With an empty builder the first node is also the end node, so the returned node and the stored
// position both equal pst_Nodes. A runner that stepped forward before testing for the end would
// leave the list.
TEST_F(Runner, shouldReturnTheEndNodeOfAListThatStartsWithIt) {
    AI_tdst_Function *function = Function(NodeListBuilder());
    AI_tdst_Instance *instance = Instance({function});
    AI_tdst_Node *position = function->pst_Nodes;
    EXPECT_EQ(AI_RunFunction(function, &position, 0, 0), function->pst_Nodes);
    EXPECT_EQ(AI_RunInstance(instance), 1);
    EXPECT_EQ(instance->apst_TrackNode[0], function->pst_Nodes);
}

TEST_F(Runner, shouldHoldATrackUntilItsWaitTimerRunsOut) {
    // The timer loses one step per frame, and the track runs in the frame where it reaches zero or
    // passes it. With step 0.1 and timer 0.25 it holds 0.15, then 0.05, then goes below zero on
    // frame 3; with 0.25 and 0.5 it reaches exactly zero on frame 2.
    struct Case {
        float step, timer;
        int runsOnFrame;
    } cases[] = {{0.1f, 0.25f, 3}, {0.25f, 0.5f, 2}};
    for (const Case &c : cases) {
        FrameStep = c.step;
        AI_tdst_Instance *instance = Instance({Function(AI_Test_Count(0))});
        instance->af_TrackTimer[0] = c.timer;
        for (int frame = 1; frame <= 3; ++frame) {
            AI_RunInstance(instance);
            EXPECT_EQ(VarInt(instance, 0), frame >= c.runsOnFrame ? frame - c.runsOnFrame + 1 : 0)
                << "frame " << frame << " step " << c.step;
        }
        EXPECT_EQ(instance->af_TrackTimer[0], 0.0f);
    }
}

TEST_F(Runner, shouldRerunTheTrackInTheSameFrameWhenItsFunctionChangesNow) {
    AI_tdst_Function *next = Function(AI_Test_Count(0));
    NodeListBuilder first;
    // Operands are 32-bit words, so the function pointer goes in through Mem_PtrToWord. The
    // increment of byte 8 after the call must not happen: changing the function drops the rest of
    // this list, and next runs within the same AI_RunInstance.
    first.Constant(kFunction, int32_t(Mem_PtrToWord(next))).Call(6025).Var(kInt, 8).Keyword(kIncrement);
    AI_tdst_Function *start = Function(first);
    AI_tdst_Instance *instance = Instance({start});
    EXPECT_EQ(AI_RunInstance(instance), 1);
    EXPECT_EQ(VarInt(instance, 0), 1);
    EXPECT_EQ(VarInt(instance, 8), 0);
    EXPECT_EQ(instance->apst_TrackFunction[0], next);
    EXPECT_EQ(instance->apst_TrackNode[0], next->pst_Nodes);
}

class ScriptPass : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        g_order.clear();
        g_nativeCode = 1000;
    }
    // Makes an object whose only track records it in g_order. With 1000 the track uses Native; any
    // other argument selects the lambda, which returns 3, the code for a destroyed object. The
    // unary plus turns the lambda into a function pointer, so both arms of the conditional agree
    // in type.
    OBJ_tdst_GameObject *Recorder(int code = 1000) {
        AI_tdst_Function *function = Function(NodeListBuilder());
        function->pfn_Native = code == 1000 ? Native : +[]() {
            g_order.push_back(AI_gpst_CurrentGameObject);
            return 3;
        };
        return ScriptObject(Instance({function}), OBJ_C_IdentityFlag_Hierarchy);
    }
};

TEST_F(ScriptPass, shouldRunAFatherBeforeTheChildListedFirstAndEachOnce) {
    OBJ_tdst_GameObject *child = Recorder();
    OBJ_tdst_GameObject *father = Recorder();
    // The child is made first and so is listed first; only this link puts the father ahead of it.
    // The child must then not run a second time when the pass goes on, and the repeated pass shows
    // that this holds per pass, not for good.
    child->pst_Base->pst_Hierarchy->pst_Father = father;
    uint32_t counter = World->ul_AICounter;
    EXPECT_EQ(AI_MainCall(World), counter + 1);
    EXPECT_EQ(g_order, (std::vector<OBJ_tdst_GameObject *>{father, child}));
    g_order.clear();
    AI_MainCall(World);
    EXPECT_EQ(g_order, (std::vector<OBJ_tdst_GameObject *>{father, child}));
}

TEST_F(ScriptPass, shouldEndThePassWhenAnObjectIsDestroyedAndStillCountTheFrame) {
    OBJ_tdst_GameObject *first = Recorder(3);
    Recorder();
    uint32_t counter = World->ul_AICounter;
    EXPECT_EQ(AI_MainCall(World), counter + 1);
    EXPECT_EQ(g_order, (std::vector<OBJ_tdst_GameObject *>{first}));
}

TEST_F(ScriptPass, shouldSkipSuspendedHiddenUndrawnAndNonScriptObjects) {
    OBJ_tdst_GameObject *suspended = Recorder();
    suspended->ul_ControlFlags |= OBJ_C_ControlFlag_ForceInactive;
    OBJ_tdst_GameObject *undrawn = Recorder();
    undrawn->pst_Extended->uw_Flags |= 0x0004;
    OBJ_tdst_GameObject *inactive = Recorder();
    inactive->ul_ControlFlags &= ~OBJ_C_ControlFlag_ActiveThisFrame;
    OBJ_tdst_GameObject *runs = Recorder();
    AI_MainCall(World);
    EXPECT_EQ(g_order, (std::vector<OBJ_tdst_GameObject *>{runs}));
    // Once drawn it runs again; its stale mark may hold it for one more pass.
    undrawn->uc_DisplaySize = 3;
    g_order.clear();
    AI_MainCall(World);
    AI_MainCall(World);
    // Over the two passes the object drawn again is expected once, one pass being lost to its old
    // mark, while the one that was never skipped runs in both.
    EXPECT_EQ(std::count(g_order.begin(), g_order.end(), undrawn), 1);
    EXPECT_EQ(std::count(g_order.begin(), g_order.end(), runs), 2);
}

using Callbacks = ScriptFixture;

TEST_F(Callbacks, shouldRunActivationOnceAndKeepKind4ForAfterKind5WhenTheModelHasIt) {
    AI_tdst_Function *kind4 = Function(AI_Test_Count(0));
    AI_tdst_Function *kind5 = Function(AI_Test_Count(4));
    ModelCallbacks({nullptr, nullptr, nullptr, nullptr, kind4, kind5});
    AI_tdst_Instance *instance = Instance();
    OBJ_tdst_GameObject *object = ScriptObject(instance);
    // Kind 5 runs but leaves the object unmarked while the model also has kind 4; kind 4 sets the
    // mark, and from then on both kinds answer 0.
    EXPECT_EQ(AI_RunCallback(object, 5), 1);
    EXPECT_FALSE(object->uc_MiscFlags & OBJ_C_MiscFlag_Activated);
    EXPECT_EQ(AI_RunCallback(object, 4), 1);
    EXPECT_TRUE(object->uc_MiscFlags & OBJ_C_MiscFlag_Activated);
    EXPECT_EQ(AI_RunCallback(object, 5), 0);
    EXPECT_EQ(AI_RunCallback(object, 4), 0);
    EXPECT_EQ(VarInt(instance, 0), 1);
    EXPECT_EQ(VarInt(instance, 4), 1);
}

TEST_F(Callbacks, shouldRunRegisteredCallbacksOnTheirObjectsAndRestoreTheContext) {
    AI_tdst_Function *kind2 = Function(AI_Test_Count(0));
    AI_tdst_Instance *owner = Instance();
    AI_tdst_Instance *other = Instance();
    OBJ_tdst_GameObject *ownerObject = ScriptObject(owner);
    OBJ_tdst_GameObject *otherObject = ScriptObject(other);
    owner->pst_Callbacks = static_cast<AI_tdst_Callback *>(
        Allocator::Allocate(Mem_GetDefaultAllocator(), 2 * sizeof(AI_tdst_Callback)));
    // An entry is a function, a kind and the object it runs on, which need not be the holder's:
    // kind 2 held by owner counts in other's variables. The kind 3 entry must not be picked up.
    owner->pst_Callbacks[0] = {kind2, 2, otherObject};
    owner->pst_Callbacks[1] = {kind2, 3, ownerObject};
    owner->i_NbCallbacks = 2;
    AI_gpst_CurrentGameObject = ownerObject;
    AI_gpst_CurrentInstance = owner;
    // A stack level and context that are not the defaults, so that a callback run which reset them
    // instead of restoring them would show.
    AI_gi_StackLevel = 3;
    EXPECT_EQ(AI_RunCallbacksOfWorld(World, 2), 1);
    EXPECT_EQ(VarInt(other, 0), 1);
    EXPECT_EQ(VarInt(owner, 0), 0);
    EXPECT_EQ(AI_gpst_CurrentGameObject, ownerObject);
    EXPECT_EQ(AI_gpst_CalledInstance, owner);
    EXPECT_EQ(AI_gi_StackLevel, 3);
    LoopRunning = 0;
    EXPECT_EQ(AI_RunCallbacksOfWorld(World, 2), 0);
    EXPECT_EQ(VarInt(other, 0), 1);
}

// Two holders keep removal entries on the same two objects; removing one of
// the objects (as a world's close does before it reaches the holders) drops
// every entry that would run on it, in both holders, and keeps the others:
// the holders' own removals then run only on the object still there.
TEST_F(Callbacks, shouldDropEveryHoldersEntriesOnARemovedObject) {
    AI_tdst_Function *counter = Function(AI_Test_Count(0));
    OBJ_tdst_GameObject *removed = ScriptObject(Instance());
    AI_tdst_Instance *keptInstance = Instance();
    OBJ_tdst_GameObject *kept = ScriptObject(keptInstance);
    OBJ_tdst_GameObject *holders[2] = {ScriptObject(Instance()), ScriptObject(Instance())};
    for (OBJ_tdst_GameObject *holder : holders)
        for (OBJ_tdst_GameObject *object : {removed, kept}) AI_EvalFunc_AIKeyedEntryAdd_C(object, holder, 6, counter);
    WOR_DetachObject(World, removed);
    OBJ_GameObject_Remove(removed);
    for (OBJ_tdst_GameObject *holder : holders) {
        const AI_tdst_Instance *instance = AI_InstanceOf(holder);
        // The entry is emptied in place: the count stays 2 and the live entry keeps index 1, so
        // code walking the array has to pass over null functions.
        ASSERT_EQ(instance->i_NbCallbacks, 2);
        EXPECT_EQ(instance->pst_Callbacks[0].pst_Function, nullptr) << "the entry on the removed object is free";
        EXPECT_EQ(instance->pst_Callbacks[1].pst_Function, counter) << "the other stays";
        EXPECT_EQ(AI_RunCallback(holder, 6), 1);
    }
    EXPECT_EQ(VarInt(keptInstance, 0), 2) << "each holder ran its entry on the object still there";
}

TEST_F(Callbacks, shouldRunOnlyUnloadAndActivatedRemovalOnSuspendedObjects) {
    AI_tdst_Function *counter = Function(AI_Test_Count(0));
    ModelCallbacks({counter, counter, counter, counter, counter, counter, counter, counter, counter});
    AI_tdst_Instance *instance = Instance();
    OBJ_tdst_GameObject *object = ScriptObject(instance);
    object->ul_ControlFlags |= OBJ_C_ControlFlag_ForceInactive;
    // While suspended, only kind 8 runs. Kind 6 joins it once the object is marked activated, and
    // the shared counter therefore ends at 2.
    for (int kind = 0; kind <= 8; ++kind) EXPECT_EQ(AI_RunCallback(object, kind), kind == 8 ? 1 : 0) << kind;
    object->uc_MiscFlags |= OBJ_C_MiscFlag_Activated;
    EXPECT_EQ(AI_RunCallback(object, 6), 1);
    EXPECT_EQ(VarInt(instance, 0), 2);
}

TEST_F(Callbacks, shouldRunThePoseCallbackOncePerPoseUnlessTheHooksRanOrAreNotWanted) {
    ModelCallbacks({nullptr, nullptr, nullptr, Function(AI_Test_Count(0))});
    AI_tdst_Instance *instance = Instance();
    OBJ_tdst_GameObject *object = ScriptObject(instance, OBJ_C_IdentityFlag_Anims);
    ANI_tdst_Anim *anim = ANI_ObjectAnim(object);
    // Only the flag value 0 lets the callback run; 1 and 2 each hold it back, which leaves two of
    // the four poses. The value is written afresh before each pose, whatever the last one left.
    for (uint8_t flags : {0, 1, 2, 0}) {
        anim->uc_PoseFlags = flags;
        ANI_ApplyPose(object);
    }
    EXPECT_EQ(VarInt(instance, 0), 2) << "the two poses whose hooks were to run";
}

class Instances : public ScriptFixture {};

TEST_F(Instances, shouldStartACopyFromTheSourcesInitialValues) {
    Variable(0, 0, 1, kInt);
    AI_tdst_Instance *source = Instance({Function(AI_Test_Count(0))});
    // The initial value 7, low byte first, reaches the live buffer only through AI_ReinitInstance.
    // The run then counts the source to 8, so a copy holding 7 shows that it took the initial
    // values and not the live ones.
    std::memcpy(source->pc_VarsBufferInit, "\x07\0\0\0", 4);
    AI_ReinitInstance(source, 0);
    OBJ_tdst_GameObject *object = ScriptObject(source);
    AI_RunInstance(source);
    EXPECT_EQ(VarInt(source, 0), 8);
    OBJ_tdst_GameObject *copy = OBJ_GameObject_Duplicate(World, object, 0, 0, nullptr);
    ASSERT_NE(copy, nullptr);
    auto *instance = static_cast<AI_tdst_Instance *>(copy->pst_Extended->pst_AI);
    ASSERT_NE(instance, nullptr);
    ASSERT_NE(instance, source);
    EXPECT_EQ(VarInt(instance, 0), 7);
    EXPECT_NE(instance->pc_VarsBuffer, source->pc_VarsBuffer);
    EXPECT_EQ(instance->apst_TrackNode[0], source->apst_TrackFunction[0]->pst_Nodes);
    OBJ_GameObject_Remove(copy);
}

TEST_F(Instances, shouldResetOnlyFlaggedWorldVariablesUnlessForced) {
    Variable(0, 0, 1, kInt, AI_C_VarFlag_ResetWithWorld);
    Variable(4, 0, 1, kInt);
    AI_tdst_Instance *world = Instance();
    WOR_gpst_WorldAIInstance = world;
    std::memcpy(world->pc_VarsBuffer, "\x05\0\0\0\x06\0\0\0", 8);
    AI_ReinitInstance(world, 0);
    EXPECT_EQ(VarInt(world, 0), 0);
    EXPECT_EQ(VarInt(world, 4), 6);
    // This forced reset also clears byte 4, which AI_ReinitInstance with 0 had left at 6.
    AI_ReinitWorldInstance();
    EXPECT_EQ(VarInt(world, 4), 0);
}

// A map change resets the worlds: what a load restored into the world-level
// instance and is not flagged to reset with the world stays.
TEST_F(Instances, theWorldResetKeepsTheWorldInstancesUnflaggedVariables) {
    Variable(0, 0, 1, kInt, AI_C_VarFlag_ResetWithWorld);
    Variable(4, 0, 1, kInt);
    AI_tdst_Instance *world = Instance();
    WOR_gpst_WorldAIInstance = world;
    std::memcpy(world->pc_VarsBuffer, "\x05\0\0\0\x06\0\0\0", 8);
    // The link keeps the unflagged 6, unlike the direct call of AI_ReinitWorldInstance in the test
    // above, so the two are not interchangeable.
    ENG_gst_ScriptLinks.pfnv_ReinitWorldInstance();
    EXPECT_EQ(VarInt(world, 0), 0);
    EXPECT_EQ(VarInt(world, 4), 6);
}

std::vector<std::pair<std::string, uint32_t>> g_yields;

TEST_F(Instances, shouldOfferTheLoaderItsYieldPointsWhileReleasing) {
    cLoader loader(nullptr);
    g_pLoader = &loader;
    BIG_gst_Links.pfnv_CheckTimeSlice = [](const char *label, uint32_t step) { g_yields.emplace_back(label, step); };
    AI_tdst_Instance *instance = Instance({Function(AI_Test_Count(0))});
    Model->uw_UseCount -= 1; // the fixture's use: the instance's release frees the model
    // AI_FreeInstance below frees this instance, so it must leave the fixture's list first or the
    // tear-down would free it again.
    std::erase(LooseInstances, instance);
    AI_FreeInstance(instance, 1);
    using Yield = std::pair<std::string, uint32_t>;
    // The model's release lies inside the instance's: both of its steps come between steps 0 and 1
    // of the instance.
    EXPECT_EQ(g_yields, (std::vector<Yield>{{"AI_FreeInstance", 0}, {"AI_FreeModel", 0}, {"AI_FreeModel", 1},
                                            {"AI_FreeInstance", 1}, {"AI_FreeInstance", 2}}));
    // The link and the loader pointer are globals while the loader is a local of this test, so
    // both are cleared; Model is cleared because the release has already freed it.
    BIG_gst_Links.pfnv_CheckTimeSlice = nullptr;
    g_pLoader = nullptr;
    Model = nullptr;
}

} // namespace
