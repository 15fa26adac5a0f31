// The breakable target in the level-object scene: three kind-1 hits play
// its three stages in order, another kind goes straight to the last, its
// effect points wait their own delays, 104 shows the broken look, and a
// saved break restores intangible and deaf.
#include <vector>

#include "GlobalStateLayout.h"
#include "CameraLayout.h"
#include "IO_BreakableTargetLayout.h"
#include "LevelEvent_320031F3Layout.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJstruct.h"
#include "logic/objects/BreakableTarget.h"
#include "logic/objects/IOListManager.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "support/level_object_scene.h"
#include "support/particle_holder.h"

namespace {

using BT = SlotsIO_BreakableTarget;
using Q = SlotsLevelEvent_320031F3;

// Each test makes a target, lets Settle() run its initialisation, feeds it messages and reads its
// slots back. The relay queue and the listener's messages are the two outputs that live outside
// the target, and Collect() and Broadcasts() empty them as they read.
class BreakableTargets : public LevelObjectScene {
protected:
    void SetUp() override {
        LevelObjectScene::SetUp();
        SlotsGlobalState::mi_ListsEnabled(AI_InstanceOf(globalState)) = 1;
        // The returned rows are kept so that a test can compare a track's function pointer with
        // them.
        messageRow = BindFunction(IO_BreakableTarget_C_MessageKey, IO_BreakableTarget_MessageTrack);
        breakRow = BindFunction(IO_BreakableTarget_C_BreakKey, IO_BreakableTarget_BreakTrack);
        relay = ModelObject<SlotsLevelEvent_320031F3>(AIModel_C_Key_FeedbackRelay);
        // The last stage shakes the camera: the scene's camera is a camera here.
        ModelObject<SlotsCamera>(AIModel_C_Key_Camera);
        // The listener only has to own a message queue: once registered it receives what is sent
        // to the list's listeners, and Broadcasts() counts it there.
        listener = NativeObject({});
        IOListManager::fn_AddListener(registry, AIModel_Ref(listener));
        PlaceHero({40.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    }
    // The slots are written before any frame runs, so the initialisation on track 0 already sees
    // them. Each call overwrites intact and broken, which therefore belong to the newest target.
    OBJ_tdst_GameObject *Target(int32_t ownerKey = -1) {
        OBJ_tdst_GameObject *target = ModelObject<BT>(0, {IO_BreakableTarget_InitTrack}, OBJ_C_IdentityFlag_BaseObject);
        const MATH_tdst_Vector at{5.0f, 5.0f, 0.0f};
        AI_EvalFunc_OBJPosSet_C(target, &at);
        AI_tdst_Instance *t = AI_InstanceOf(target);
        BT::OwnerKey(t) = ownerKey;
        // Broadcasts() looks for this same 44 in the second integer of a message.
        BT::mi_EventNumber(t) = 44;
        intact = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {5.0f, 5.0f, 1.0f});
        broken = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {5.0f, 5.0f, 1.0f});
        BT::mo_IntactPart(t, 0) = AIModel_Ref(intact);
        BT::mo_BrokenPart(t, 0) = AIModel_Ref(broken);
        return target;
    }
    // An effect point of the stage with its own generator and delay.
    void Effect(OBJ_tdst_GameObject *target, int32_t point, int32_t stage, float delay) {
        // Both tests call this after Settle(), so the slots are filled once the initialisation is
        // over. The generator starts far below, at z -20, apart from the point at z 2.
        AI_tdst_Instance *t = AI_InstanceOf(target);
        OBJ_tdst_GameObject *generator = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 0.0f, -20.0f});
        GiveParticleGenerator(generator);
        OBJ_tdst_GameObject *at = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {5.0f, 5.0f, 2.0f});
        BT::mo_EffectGenerator(t, point, stage) = AIModel_Ref(generator);
        BT::mo_EffectPoint(t, point, stage) = AIModel_Ref(at);
        BT::mf_EffectDelay(t, point, stage) = delay;
    }
    void Settle() {
        Frame();
        Frame();
    }
    // The kind sits above the low four bits, so kind 1 is sent as 0x10 and kind 3 as 0x30. Ten
    // frames are enough to outlast even the 0.5 s effect delay used below.
    void Hit(OBJ_tdst_GameObject *target, int32_t kind) {
        Inject(target, 1, 0, kind << 4);
        for (int i = 0; i < 10; ++i) Frame();
    }
    // The durations the relay was pushed, in order (each push lives one ageing or more).
    std::vector<float> pushed;
    // Appends to pushed and then empties the queue, so calling it after every hit counts no push
    // twice.
    void Collect() {
        AI_tdst_Instance *q = AI_InstanceOf(relay);
        for (int32_t i = 0; i < Q::mi_QueueCount(q); ++i) pushed.push_back(Q::af_QueueTime(q, i));
        Q::mi_QueueCount(q) = 0;
    }
    // Reading a message takes it off the queue, which is what ends the loop. Messages that do not
    // match are consumed too, so a second call counts only what arrived since the first.
    int32_t Broadcasts() {
        int32_t n = 0;
        while (AI_EvalFunc_MSGCount_C(listener) > 0) {
            const AI_tdst_Message m = *AI_EvalFunc_MSGGetLast_C(listener);
            if (m.i_Id == 2 && m.i_Int1 == 352 && m.i_Int2 == 44) ++n;
        }
        return n;
    }
    OBJ_tdst_GameObject *relay = nullptr, *listener = nullptr, *intact = nullptr, *broken = nullptr;
    AI_tdst_Function *messageRow = nullptr, *breakRow = nullptr;
};

TEST_F(BreakableTargets, threeKind1HitsPlayTheThreeStagesInOrder) {
    OBJ_tdst_GameObject *target = Target();
    Settle();
    // One undelayed effect per stage, all on point 0, makes the played flags a record of which
    // stages have run.
    for (int32_t s = 0; s < 3; ++s) Effect(target, 0, s, 0.0f);
    AI_tdst_Instance *t = AI_InstanceOf(target);
    ASSERT_EQ(t->apst_TrackFunction[0], messageRow);
    // The resting state grows by 4 with each finished stage. The delay test below catches the
    // value 3 just before the first of them.
    const std::vector<int32_t> afterHit = {4, 8, 12};
    for (int hit = 0; hit < 3; ++hit) {
        SCOPED_TRACE(hit);
        Hit(target, 1);
        Collect();
        // Each hit costs 30 of the 90 health: 60, 30, then 0.
        EXPECT_FLOAT_EQ(BT::mf_Health(t), 90.0f - 30.0f * float(hit + 1));
        EXPECT_EQ(BT::mi_BreakState(t), afterHit[size_t(hit)]);
        // Flags of earlier stages stay set: after the second hit (hit is 1) stages 0 and 1 read 1
        // and stage 2 still reads 0.
        for (int32_t s = 0; s < 3; ++s)
            EXPECT_EQ(BT::mi_EffectPlayed(t, 0, s), s <= hit ? 1 : 0) << "stage " << s;
    }
    ASSERT_EQ(pushed.size(), 3u);
    EXPECT_LT(pushed[0], 0.1f);
    EXPECT_LT(pushed[1], 0.1f);
    EXPECT_GT(pushed[2], 0.1f) << "the last stage pushes 0.3 s";
    Frame();
    EXPECT_TRUE(Hidden(target)) << "intangible";
    EXPECT_EQ(t->apst_TrackFunction[2], nullptr);
    // The queue is read for the first time here, so the one message covers all three stages.
    EXPECT_EQ(Broadcasts(), 1);
    Hit(target, 2);
    EXPECT_EQ(BT::mi_BreakState(t), 12) << "a broken target ignores hits";
}

TEST_F(BreakableTargets, anotherKindGoesStraightToTheLastStageAndKindZeroIsIgnored) {
    OBJ_tdst_GameObject *target = Target();
    Settle();
    AI_tdst_Instance *t = AI_InstanceOf(target);
    // Kind 0 sends a first integer of 0, and the full 90 health shows that it did no damage.
    Hit(target, 0);
    EXPECT_FLOAT_EQ(BT::mf_Health(t), 90.0f);
    Hit(target, 3);
    Collect();
    EXPECT_EQ(BT::mi_BreakState(t), 12);
    // Three stages would have left three pushes, as in the test above.
    EXPECT_EQ(pushed.size(), 1u) << "stages 0 and 1 skipped";
}

TEST_F(BreakableTargets, effectPointsPlayAfterTheirOwnDelays) {
    OBJ_tdst_GameObject *target = Target();
    Settle();
    Effect(target, 0, 0, 0.0f);
    Effect(target, 1, 0, 0.5f);
    AI_tdst_Instance *t = AI_InstanceOf(target);
    // Sent directly because Hit() would run ten frames and pass the moment between the two
    // effects.
    Inject(target, 1, 0, 1 << 4);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(BT::mi_EffectPlayed(t, 0, 0), 1);
    EXPECT_EQ(BT::mi_EffectPlayed(t, 1, 0), 0) << "still waiting its 0.5 s";
    // The stage stays at 3 while an effect is still due and reaches 4 once the delayed one has
    // played.
    EXPECT_EQ(BT::mi_BreakState(t), 3);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(BT::mi_EffectPlayed(t, 1, 0), 1);
    EXPECT_EQ(BT::mi_BreakState(t), 4);
}

TEST_F(BreakableTargets, message104ShowsTheBrokenLookAndASavedBreakRestoresIntangibleAndDeaf) {
    OBJ_tdst_GameObject *target = Target(81);
    Settle();
    EXPECT_FALSE(Hidden(intact));
    Inject(target, 104);
    Frame();
    EXPECT_TRUE(Hidden(intact));
    EXPECT_FALSE(Hidden(broken));
    EXPECT_EQ(BT::mi_BrokenLook(AI_InstanceOf(target)), 1);
    // Kind 2 is neither 0 nor 1, so this single hit leads to the last stage.
    Hit(target, 2);
    Frame();
    // Message 7 asks for a save, but the target's message track is gone by now, so no record may
    // appear under key 81.
    Inject(target, 7, 1);
    Frame();
    {
        ContextScope scope(target);
        EXPECT_FALSE(IO_RestoreState(81, "").b_Found) << "a broken target takes no message, not even a save";
    }
    IO_BreakableTarget_fn_SaveState(target); // the save row's step
    {
        ContextScope scope(target);
        const IO_tdst_SavedState saved = IO_RestoreState(81, "");
        EXPECT_EQ(saved.i_Integer, 1);
        // The target stands at x 5, so a 0 here shows that its position is not part of the record.
        EXPECT_FLOAT_EQ(saved.st_Position.x, 0.0f);
    }
    // The same key makes the new target find the record while it initialises. Its parts replace
    // the old ones in intact and broken, so the checks below look at the new parts.
    OBJ_tdst_GameObject *again = Target(81);
    Settle();
    AI_tdst_Instance *a = AI_InstanceOf(again);
    EXPECT_EQ(BT::mi_BreakState(a), 12);
    EXPECT_TRUE(Hidden(again));
    EXPECT_TRUE(Hidden(intact)) << "the broken look";
    EXPECT_EQ(a->apst_TrackFunction[0], nullptr) << "no message track";
    // Track 2 must stay empty: a restored target may not start its break again.
    Inject(again, 110);
    Frame();
    EXPECT_EQ(a->apst_TrackFunction[2], nullptr);
}

} // namespace
