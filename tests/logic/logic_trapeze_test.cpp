// The trapeze trigger in the level-object scene: an actor hung from it
// fires it once, message 119 fires it for the companion without the
// broadcast, a stop resets a fired trigger (and only a fired one), and its
// fired state and position survive a reload.
#include <vector>

#include "GlobalStateLayout.h"
#include "IO_TrapezeTriggerLayout.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/objects/IOListManager.h"
#include "logic/objects/SavedState.h"
#include "logic/objects/TrapezeTrigger.h"
#include "logic/shared/AIModel.h"
#include "support/level_object_scene.h"

namespace {

using TT = SlotsIO_TrapezeTrigger;

// Pairs a message's first integer with the raw word of its second reference. The defaulted
// equality lets whole vectors of these be compared, so one expectation checks the codes, the
// references and how many messages came.
struct Heard {
    int32_t code;
    uint32_t second;
    bool operator==(const Heard &) const = default;
};

// Scene with a hero, one listener on the registry and triggers that each address three targets.
// Tests read effects only through the queues of those objects, and Got empties a queue as it reads
// it, so each expectation covers only what arrived since the previous read.
class Trapezes : public LevelObjectScene {
protected:
    void SetUp() override {
        LevelObjectScene::SetUp();
        SlotsGlobalState::mi_ListsEnabled(AI_InstanceOf(globalState)) = 1;
        // This row and the next are kept because a test compares them with the trigger's track
        // functions 0 and 2 after the initialisation.
        messageRow = BindFunction(IO_TrapezeTrigger_C_MessageKey, IO_TrapezeTrigger_MessageTrack);
        triggerRow = BindFunction(IO_TrapezeTrigger_C_TriggerKey, IO_TrapezeTrigger_TriggerTrack);
        BindFunction(IO_TrapezeTrigger_C_DeactivationKey, IO_TrapezeTrigger_DeactivationTrack);
        // Global slot 0 holds the hero here; the message 119 test puts the companion in slot 1.
        AI_EvalFunc_AIGlobalSet_C(hero, 0);
        listener = NativeObject({});
        IOListManager::fn_AddListener(registry, AIModel_Ref(listener));
        PlaceHero({20.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    }
    // A trigger with targets of kinds 0, 1 and 2, its initialisation on track 2.
    OBJ_tdst_GameObject *Trigger(int32_t ownerKey = -1) {
        // Slots 0 and 1 start empty; the initialisation in slot 2 fills slot 0 with the message
        // row and replaces itself with the trigger row.
        OBJ_tdst_GameObject *trigger = ModelObject<TT>(0, {nullptr, nullptr, IO_TrapezeTrigger_InitTrack},
                                                       OBJ_C_IdentityFlag_BaseObject);
        const MATH_tdst_Vector at{0.0f, 0.0f, 5.0f};
        AI_EvalFunc_OBJPosSet_C(trigger, &at);
        AI_tdst_Instance *t = AI_InstanceOf(trigger);
        // Target i gets kind i, so its index tells what it should hear. On firing, kinds 0 and 2
        // hear 206 and kind 1 hears 207; on a reset only kind 2 hears anything, namely 207.
        for (int32_t i = 0; i < 3; ++i) {
            targets.push_back(NativeObject({}));
            TT::mo_Targets(t, i) = AIModel_Ref(targets.back());
            TT::mi_TargetKinds(t, i) = i;
        }
        TT::mi_EventNumber(t) = 33;
        TT::mi_OwnerKey(t) = ownerKey;
        return trigger;
    }
    // The initialisation needs these frames before the trigger's own rows stand in its track
    // slots; messages and attachments in the tests come after this.
    void Settle() {
        Frame();
        Frame();
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) Frame();
    }
    // Level events waiting at the object as (code, +4), oldest first, taken out.
    static std::vector<Heard> Got(OBJ_tdst_GameObject *object) {
        std::vector<Heard> got;
        // The loop ends only because each fetch also removes the message. It is copied before the
        // next fetch, and inserting at the front turns the newest-first order round. Messages with
        // another id than 2 are dropped.
        while (AI_EvalFunc_MSGCount_C(object) > 0) {
            const AI_tdst_Message m = *AI_EvalFunc_MSGGetLast_C(object);
            if (m.i_Id == 2) got.insert(got.begin(), {m.i_Int1, m.st_Second.ul_Word});
        }
        return got;
    }
    // Empties the queues by discarding what Got returns. It walks the targets list, so it must run
    // before that list is cleared.
    void ClearAll() {
        for (OBJ_tdst_GameObject *t : targets) Got(t);
        Got(listener);
    }
    std::vector<OBJ_tdst_GameObject *> targets;
    OBJ_tdst_GameObject *listener = nullptr;
    AI_tdst_Function *messageRow = nullptr, *triggerRow = nullptr;
};

TEST_F(Trapezes, hangingFromItFiresItOnceUntilAReset) {
    OBJ_tdst_GameObject *trigger = Trigger();
    Settle();
    AI_tdst_Instance *t = AI_InstanceOf(trigger);
    ASSERT_EQ(t->apst_TrackFunction[0], messageRow);
    ASSERT_EQ(t->apst_TrackFunction[2], triggerRow);
    Run(3);
    EXPECT_TRUE(Got(targets[0]).empty()) << "nobody hangs from it";
    // Hanging is expressed purely as hierarchy: the hero becomes a child of the trigger.
    AI_EvalFunc_OBJHierarchyAttach_C(hero, trigger);
    Run(3);
    EXPECT_EQ(Got(targets[0]), (std::vector<Heard>{{206, 0}}));
    EXPECT_EQ(Got(targets[1]), (std::vector<Heard>{{207, 0}}));
    EXPECT_EQ(Got(targets[2]), (std::vector<Heard>{{206, 0}}));
    // Only the number of broadcasts and the code are checked, not the reference word.
    const std::vector<Heard> broadcast = Got(listener);
    ASSERT_EQ(broadcast.size(), 1u);
    EXPECT_EQ(broadcast[0].code, 352);
    EXPECT_EQ(TT::mi_Fired(t), 1);

    // Letting go and hanging on again is a new use, so silence here comes from the fired state and
    // not from an unbroken hang.
    AI_EvalFunc_OBJHierarchyDetach_C(hero);
    Run(2);
    AI_EvalFunc_OBJHierarchyAttach_C(hero, trigger);
    Run(3);
    EXPECT_TRUE(Got(targets[0]).empty()) << "fired already";
    AI_EvalFunc_OBJHierarchyDetach_C(hero);

    // The hero was detached first, so the trigger does not fire again straight after the reset.
    Inject(trigger, 111);
    Run(4);
    EXPECT_TRUE(Got(targets[0]).empty());
    EXPECT_TRUE(Got(targets[1]).empty());
    EXPECT_EQ(Got(targets[2]), (std::vector<Heard>{{207, 0}})) << "the reset tells kind 2 only";
    EXPECT_EQ(TT::mi_Fired(t), 0);
    EXPECT_EQ(TT::mi_Enabled(t), 1);
    EXPECT_EQ(TT::mi_Resetting(t), 0);
    AI_EvalFunc_OBJHierarchyAttach_C(hero, trigger);
    Run(3);
    EXPECT_EQ(Got(targets[0]), (std::vector<Heard>{{206, 0}})) << "usable again";
    AI_EvalFunc_OBJHierarchyDetach_C(hero);
}

TEST_F(Trapezes, message119FiresForTheCompanionWithoutTheBroadcast) {
    OBJ_tdst_GameObject *companion = NativeObject({});
    AI_EvalFunc_AIGlobalSet_C(companion, 1);
    OBJ_tdst_GameObject *trigger = Trigger();
    Settle();
    Inject(trigger, 119);
    Run(3);
    // The reference word names the companion here, whereas a hanging hero left it 0.
    EXPECT_EQ(Got(targets[0]), (std::vector<Heard>{{206, AIModel_Ref(companion)}}));
    EXPECT_EQ(Got(targets[1]), (std::vector<Heard>{{207, AIModel_Ref(companion)}}));
    EXPECT_TRUE(Got(listener).empty()) << "no broadcast";
    // The forced request is used up by the firing.
    EXPECT_EQ(TT::mi_ForcedTrigger(AI_InstanceOf(trigger)), 0);
    // Empties slot 1 again so the global no longer points at this test's companion.
    AI_EvalFunc_AIGlobalSet_C(nullptr, 1);
}

TEST_F(Trapezes, aStopBeforeFiringIsIgnored) {
    OBJ_tdst_GameObject *trigger = Trigger();
    Settle();
    // A level event with first integer 207 acts as the stop here.
    Inject(trigger, 2, 207);
    Run(4);
    AI_tdst_Instance *t = AI_InstanceOf(trigger);
    EXPECT_EQ(TT::mi_TriggerState(t), 0);
    EXPECT_EQ(TT::mi_Resetting(t), 0);
    EXPECT_EQ(TT::mi_Enabled(t), 1);
    // A reset would have sent 207 to the kind 2 target, so its empty queue shows that none ran.
    EXPECT_TRUE(Got(targets[2]).empty());
}

TEST_F(Trapezes, aFiredTriggerStaysFiredAtItsPositionAfterAReload) {
    OBJ_tdst_GameObject *trigger = Trigger(71);
    Settle();
    AI_EvalFunc_OBJHierarchyAttach_C(hero, trigger);
    Run(3);
    AI_EvalFunc_OBJHierarchyDetach_C(hero);
    TT::mi_KeptFlag(AI_InstanceOf(trigger)) = 1;
    // Differs from the (0, 0, 5) that Trigger sets, so x = 2 and z = 4 on the second trigger can
    // only come from the saved state.
    const MATH_tdst_Vector moved{2.0f, 3.0f, 4.0f};
    AI_EvalFunc_OBJPosSet_C(trigger, &moved);
    Inject(trigger, 7, 1);
    Frame();
    {
        // IO_RestoreState takes no object argument, so the scope supplies the trigger. The filed
        // value 3 holds both the fired state and the kept flag.
        ContextScope scope(trigger);
        EXPECT_EQ(IO_RestoreState(71, "").i_Integer, 1 | 2);
    }
    ClearAll();
    // Trigger appends to this list, so without clearing it targets[0] would still be the first
    // trigger's target.
    targets.clear();
    OBJ_tdst_GameObject *again = Trigger(71);
    Settle();
    AI_tdst_Instance *a = AI_InstanceOf(again);
    EXPECT_EQ(TT::mi_Fired(a), 1);
    EXPECT_EQ(TT::mi_KeptFlag(a), 1);
    MATH_tdst_Vector at{};
    AI_EvalFunc_OBJPosGet_C(again, &at);
    EXPECT_FLOAT_EQ(at.x, 2.0f);
    EXPECT_FLOAT_EQ(at.z, 4.0f);
    AI_EvalFunc_OBJHierarchyAttach_C(hero, again);
    Run(3);
    EXPECT_TRUE(Got(targets[0]).empty()) << "a trigger fired before the reload stays fired";
    AI_EvalFunc_OBJHierarchyDetach_C(hero);

    {
        ContextScope scope(again);
        // The value sets bits outside 1 | 2, and it goes under the unused key 72 so that the state
        // filed under 71 plays no part.
        IO_SaveState(72, "", 9 << 16);
    }
    OBJ_tdst_GameObject *damaged = Trigger(72);
    Settle();
    EXPECT_EQ(TT::mi_TriggerState(AI_InstanceOf(damaged)), 0) << "a state the trigger lacks is refused";
}

} // namespace
