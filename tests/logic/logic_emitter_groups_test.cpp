// The emitter group and the follower in the level-object scene.
#include "IO_EmitterGroupLayout.h"
#include "IO_FollowerLayout.h"
#include "LevelEvent_320031F3Layout.h"
#include "ai/AIreference.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/objects/EmitterGroup.h"
#include "logic/objects/Follower.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "support/level_object_scene.h"
#include "support/particle_holder.h"

namespace {

using EG = SlotsIO_EmitterGroup;
using FL = SlotsIO_Follower;

class EmitterGroups : public LevelObjectScene {
protected:
    void SetUp() override {
        LevelObjectScene::SetUp();
        groupRun = BindFunction(EmitterGroup_C_RunKey, EmitterGroup_RunTrack);
        follow = BindFunction(Follower_C_FollowKey, Follower_FollowTrack);
        relay = ModelObject<SlotsLevelEvent_320031F3>(AIModel_C_Key_FeedbackRelay);
    }
    void Settle() {
        Frame();
        Frame();
    }
    // A group (messages on track 0, initialisation on track 1) of emitters with the delays.
    OBJ_tdst_GameObject *Group(std::initializer_list<float> delays, int32_t key = -1) {
        OBJ_tdst_GameObject *group = ModelObject<EG>(0, {EmitterGroup_MessageTrack, EmitterGroup_InitTrack});
        AI_tdst_Instance *g = AI_InstanceOf(group);
        EG::OwnerKey(g) = key;
        int32_t i = 0;
        emitters.clear();
        for (float delay : delays) {
            OBJ_tdst_GameObject *emitter = NativeObject({});
            GiveParticleGenerator(emitter);
            emitters.push_back(emitter);
            EG::ao_Emitters(g, i) = AIModel_Ref(emitter);
            EG::af_Delays(g, i++) = delay;
        }
        return group;
    }
    static uint32_t Flags(OBJ_tdst_GameObject *object) {
        return static_cast<ParticleGenerator *>(OBJ_pst_GetVisual(object)->pst_GraphicObject)->ul_Flags;
    }
    static uint32_t Flags2(OBJ_tdst_GameObject *object) {
        return static_cast<ParticleGenerator *>(OBJ_pst_GetVisual(object)->pst_GraphicObject)->ul_Flags2;
    }
    static bool On(OBJ_tdst_GameObject *object) { return (Flags(object) & 0x40) && !(Flags(object) & 0x40000); }
    std::vector<OBJ_tdst_GameObject *> emitters;
    AI_tdst_Function *groupRun = nullptr, *follow = nullptr;
    OBJ_tdst_GameObject *relay = nullptr;
};

TEST_F(EmitterGroups, aGroupWithoutEmittersStartsItselfAtOnce) {
    OBJ_tdst_GameObject *group = Group({});
    GiveParticleGenerator(group);
    Settle();
    EXPECT_EQ(EG::mi_SelfOnly(AI_InstanceOf(group)), 1);
    EXPECT_FALSE(On(group));
    Inject(group, 2, 206);
    Frame();
    EXPECT_TRUE(On(group));
    EXPECT_EQ(AI_InstanceOf(group)->apst_TrackFunction[4], nullptr);
    EXPECT_EQ(EG::mi_Running(AI_InstanceOf(group)), 1);
}

TEST_F(EmitterGroups, emittersStartAfterTheirDelaysWithOneShakeAndOneTimedEvent) {
    OBJ_tdst_GameObject *group = Group({0.0f, 0.45f});
    AI_tdst_Instance *g = AI_InstanceOf(group);
    EG::mf_ShakeDuration(g) = 1.0f;
    EG::mi_TimedEvent(g) = 400;
    Settle();
    EXPECT_EQ(EG::mi_TimedEvent(g), 255) << "clamped to 155, then raised by 100";
    for (OBJ_tdst_GameObject *e : emitters) {
        EXPECT_TRUE(Flags(e) & 0x40000) << "reset";
        EXPECT_FALSE(Flags(e) & 0x40);
        EXPECT_TRUE(Flags2(e) & 8);
    }
    Inject(group, 110);
    Frame();
    EXPECT_TRUE(On(emitters[0]));
    EXPECT_FALSE(On(emitters[1]));
    EXPECT_EQ(EG::mi_ShakePending(g), 0) << "the first emitter took the shake";
    EXPECT_EQ(EG::mi_TimedEventPending(g), 0);
    ASSERT_EQ(SlotsLevelEvent_320031F3::mi_QueueCount(AI_InstanceOf(relay)), 1);
    EXPECT_FLOAT_EQ(SlotsLevelEvent_320031F3::af_QueueFirst(AI_InstanceOf(relay), 0), 255.0f);
    EXPECT_EQ(g->apst_TrackFunction[4], groupRun);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_TRUE(On(emitters[1]));
    EXPECT_EQ(g->apst_TrackFunction[4], nullptr) << "none remains";
    EXPECT_EQ(SlotsLevelEvent_320031F3::mi_QueueCount(AI_InstanceOf(relay)), 1) << "one timed event per start";
}

TEST_F(EmitterGroups, aSecondStartCountsOnlyForARestartableGroupAndAStopKeepsTheRunningFlag) {
    for (int32_t restartable : {0, 1}) {
        OBJ_tdst_GameObject *group = Group({5.0f});
        AI_tdst_Instance *g = AI_InstanceOf(group);
        EG::mi_Restartable(g) = restartable;
        Settle();
        Inject(group, 110);
        Frame();
        const float first = EG::mf_StartTime(g);
        Frame();
        Inject(group, 110);
        Frame();
        EXPECT_EQ(EG::mf_StartTime(g) != first, restartable == 1) << restartable;
        Inject(group, 2, 207);
        Frame();
        EXPECT_EQ(g->apst_TrackFunction[4], nullptr);
        EXPECT_EQ(EG::mi_Running(g), 1) << "stopped, still marked running";
        EXPECT_TRUE(Flags(emitters[0]) & 0x40000);
        EXPECT_TRUE(Flags2(emitters[0]) & 64);
        Inject(group, 110);
        Frame();
        EXPECT_EQ(g->apst_TrackFunction[4] == groupRun, restartable == 1) << restartable;
    }
}

TEST_F(EmitterGroups, aSavedRunningGroupStartsAgainFromTheFirstDelay) {
    OBJ_tdst_GameObject *group = Group({0.25f, 0.5f}, 41);
    Settle();
    Inject(group, 110);
    Frame();
    Inject(group, 7, 1);
    Frame();
    {
        ContextScope scope(group);
        EXPECT_EQ(IO_RestoreState(41, "").i_Integer, 1) << "running";
    }
    OBJ_tdst_GameObject *restored = Group({0.25f, 0.5f}, 41);
    Settle();
    AI_tdst_Instance *r = AI_InstanceOf(restored);
    EXPECT_EQ(r->apst_TrackFunction[4], groupRun);
    EXPECT_EQ(EG::mi_Running(r), 1);
    EXPECT_FALSE(On(emitters[0])) << "its first delay runs from the restart";
    for (int i = 0; i < 8; ++i) Frame();
    EXPECT_TRUE(On(emitters[0]));
    EXPECT_TRUE(On(emitters[1]));
    EXPECT_EQ(r->apst_TrackFunction[4], nullptr);
}

TEST_F(EmitterGroups, theFollowerStaysFiveAboveItsLeaderWhileStarted) {
    OBJ_tdst_GameObject *follower = ModelObject<FL>(0, {Follower_MessageTrack, Follower_InitTrack});
    OBJ_tdst_GameObject *leader = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {1.0f, 2.0f, 3.0f});
    AI_tdst_Instance *f = AI_InstanceOf(follower);
    FL::mo_Leader(f) = AIModel_Ref(leader);
    FL::af_Percents(f, 0) = 140.0f;
    FL::af_Values(f, 1) = -2.0f;
    Settle();
    EXPECT_EQ(FL::mi_TargetCount(f), 1);
    EXPECT_EQ(AIModel_ResolveRef(FL::ao_Targets(f, 0)), follower) << "itself when none";
    EXPECT_FLOAT_EQ(FL::af_Percents(f, 0), 100.0f);
    EXPECT_FLOAT_EQ(FL::af_Values(f, 1), 0.0f);
    Inject(follower, 110);
    Frame();
    Frame();
    MATH_tdst_Vector at{};
    AI_EvalFunc_OBJPosGet_C(follower, &at);
    EXPECT_FLOAT_EQ(at.x, 1.0f);
    EXPECT_FLOAT_EQ(at.y, 2.0f);
    EXPECT_FLOAT_EQ(at.z, 8.0f);
    Inject(follower, 111);
    Frame();
    EXPECT_EQ(f->apst_TrackFunction[4], nullptr);
}

} // namespace
