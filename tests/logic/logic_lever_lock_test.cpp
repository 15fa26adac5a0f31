// The lever-lock script beside the hero (its skeleton serves as the
// mechanism's) and two real rotating levers: a trigger attaches, turns,
// tells and locks, a second trigger does it all again, and an empty first
// lever slot leaves the second lever alone.
#include <cmath>

#include "IO_RotatingLeverLayout.h"
#include "LevelEvent_700000D9Layout.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIhierarchy.h"
#include "engine/OBJects/OBJaccess.h"
#include "logic/objects/RotatingLever.h"
#include "logic/story/LevelEvent_700000D9.h"
#include "logic/shared/AIModel.h"
#include "support/hero_test_world.h"

namespace {

using L = SlotsLevelEvent_700000D9;
using R = SlotsIO_RotatingLever;

// Runs the lever-lock script frame by frame and checks what it leaves behind: the parents of the
// attached objects, the turned object's matrix, the receiver's queue and the levers' limits. The
// script finds all its partners through references placed in its slots, so they are filled in
// before the first frame. Tests then inject a message, run a frame and look at the results.
class LeverLock : public HeroTestWorld {
protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        BindFunction(LevelEvent_700000D9_C_MessageKey, LevelEvent_700000D9_MessageTrack);
        script = ModelObject<L>(0, {LevelEvent_700000D9_InitTrack});
        AI_tdst_Instance *s = AI_InstanceOf(script);
        for (int i = 0; i < 2; ++i) {
            levers[i] = ModelObject<R>(0);
            // The angle lies strictly between the limits -2 and 2, so a lock shows as both limits
            // moving to 0.7.
            R::mf_Angle(AI_InstanceOf(levers[i])) = 0.7f;
            R::mf_ForwardLimit(AI_InstanceOf(levers[i])) = 2.0f;
            R::mf_BackwardLimit(AI_InstanceOf(levers[i])) = -2.0f;
            L::mo_Levers(s, i) = AIModel_Ref(levers[i]);
            attached[i] = NativeObject({});
            L::mo_Attached(s, i) = AIModel_Ref(attached[i]);
        }
        turned = NativeObject({});
        receiver = NativeObject({});
        L::mo_Mechanism(s) = AIModel_Ref(hero);
        L::mo_Turned(s) = AIModel_Ref(turned);
        L::mo_DoneReceiver(s) = AIModel_Ref(receiver);
    }
    // The start messages waiting at the receiver, taken out.
    int Starts() {
        int starts = 0;
        while (AI_EvalFunc_MSGCount_C(receiver) > 0) {
            const AI_tdst_Message m = *AI_EvalFunc_MSGGetLast_C(receiver);
            starts += m.i_Id == 110 && m.st_Sender.ul_Word == AIModel_Ref(script);
        }
        return starts;
    }
    // Exact comparison is enough, because a locked lever's limits are expected to equal its angle
    // of 0.7 itself.
    bool Locked(OBJ_tdst_GameObject *lever) const {
        AI_tdst_Instance *l = AI_InstanceOf(lever);
        return R::mf_ForwardLimit(l) == 0.7f && R::mf_BackwardLimit(l) == 0.7f;
    }
    OBJ_tdst_GameObject *script = nullptr, *turned = nullptr, *receiver = nullptr;
    OBJ_tdst_GameObject *levers[2] = {}, *attached[2] = {};
};

TEST_F(LeverLock, aTriggerAttachesTurnsTellsAndLocksBothLeversAndASecondRepeatsIt) {
    Frame();
    // The first frame has to run before any message, since it fills the entry numbers 3 and 2 that
    // the attaching uses.
    EXPECT_EQ(L::mi_Entries(AI_InstanceOf(script), 0), 3);
    EXPECT_EQ(L::mi_Entries(AI_InstanceOf(script), 1), 2);
    // Near misses of the two accepted triggers, which are 110 alone and 2 with parameter 206.
    Inject(script, 111);
    Inject(script, 2, 207);
    Frame();
    EXPECT_EQ(Starts(), 0) << "other messages are dropped";
    EXPECT_FALSE(Locked(levers[0]));

    for (int trigger = 1; trigger <= 2; ++trigger) {
        SCOPED_TRACE(trigger);
        // Detached before each round, so that the parents found afterwards come from this trigger
        // and not from the previous one.
        AI_EvalFunc_OBJHierarchyDetach_C(attached[0]);
        AI_EvalFunc_OBJHierarchyDetach_C(attached[1]);
        if (trigger == 1)
            Inject(script, 110);
        else
            Inject(script, 2, 206);
        Frame();
        EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(attached[0]), AI_EvalFunc_FindEntry_C(hero, 3));
        EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(attached[1]), AI_EvalFunc_FindEntry_C(hero, 2));
        // Without this, a missing entry and an unattached object would both be null and the
        // comparison above would pass.
        EXPECT_NE(AI_EvalFunc_FindEntry_C(hero, 3), nullptr);
        // The X axis starts at 1; half a turn gives -1, and the second half turn brings it back to
        // 1.
        EXPECT_NEAR(OBJ_pst_GetAbsoluteMatrix(turned)->Ix, trigger == 1 ? -1.0f : 1.0f, 1e-4f)
            << "half a turn each time";
        EXPECT_EQ(Starts(), 1);
        EXPECT_TRUE(Locked(levers[0]));
        EXPECT_TRUE(Locked(levers[1]));
    }
}

TEST_F(LeverLock, anEmptyFirstLeverSlotLeavesTheSecondLeverFree) {
    // Reference 0 marks the slot as empty; the second slot keeps its valid lever.
    L::mo_Levers(AI_InstanceOf(script), 0) = 0;
    Frame();
    Inject(script, 110);
    Frame();
    // The receiver is still told, so the script ran its course; only the locking stopped at the
    // empty slot.
    EXPECT_EQ(Starts(), 1);
    EXPECT_FALSE(Locked(levers[1]));
}

} // namespace
