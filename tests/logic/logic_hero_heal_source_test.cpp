// The hero walking up to a heal source: only a ready source (state 2) in
// the object list ahead is taken; the hero turns towards the point 0.8 m
// before it with the walk-in action (383 with the power value 7, else 382),
// the source is flagged, and the camera gets the walk-in message 217.
#include "IOListManagerLayout.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/hero/VantorGrabs.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/WellKnown.h"
#include "support/hero_test_world.h"

namespace hero_heal_source_test {

using HV = SlotsVantor;

int GroundTrack() { return AIModel_C_TrackDone; }

class HeroHealSource : public HeroTestWorld {
  protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        GameTime = 12.0f;
        ground = BindFunction(0xbb000013, GroundTrack);
        WidenActionKit(400);
        list = ModelObject<SlotsIOListManager>(AIModel_C_Key_IOListManager);
        source = NativeObject({});
        AI_tdst_Instance *l = AI_InstanceOf(list);
        SlotsIOListManager::mi_Count(l) = 1;
        SlotsIOListManager::ai_Type(l, 0) = 38;
        SlotsIOListManager::ao_Object(l, 0) = AIModel_Ref(source);
        PlaceHero({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        // The camera's key on an object that keeps messages: the walk-in's receiver.
        requests = NativeObject({});
        BindKey(AIModel_C_Key_Camera, requests);
        const MATH_tdst_Vector at{0.0f, 1.5f, 0.0f};
        AI_EvalFunc_OBJPosSet_C(source, &at);
    }
    void TearDown() override {
        AIModel_BindWellKnown(AIModel_C_Key_IOListManager, nullptr);
        HeroTestWorld::TearDown();
    }
    AIModel_tdst_Stub &Stub(const char *name) const { return *AIModel_FindStub(name); }
    int32_t Use() const {
        int32_t out = -1;
        Vantor_fn_bUseHealSource(hero, &out);
        return out;
    }
    AI_tdst_Function *ground = nullptr;
    OBJ_tdst_GameObject *list = nullptr, *source = nullptr, *requests = nullptr;
};

TEST_F(HeroHealSource, onlyAReadySourceIsWalkedTo) {
    for (float state : {0.0f, 1.0f, 3.0f}) {
        SCOPED_TRACE(state);
        Stub("IO_HealSource_fn_fGetState").f_Answer = state;
        EXPECT_EQ(Use(), 0);
        EXPECT_EQ(HV::o_LinkedObject(Vars()), 0u) << "the source let go";
        EXPECT_EQ(HV::b_HealNoSource(Vars()), int32_t(state));
    }
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(requests), 0);
    const MATH_tdst_Vector far{0.0f, 2.5f, 0.0f};
    AI_EvalFunc_OBJPosSet_C(source, &far);
    Stub("IO_HealSource_fn_fGetState").f_Answer = 2.0f;
    EXPECT_EQ(Use(), 0) << "beyond 2 m";
}

TEST_F(HeroHealSource, aReadySourceStartsTheWalkInAndTellsTheCamera) {
    for (int32_t power : {0, 7}) {
        SCOPED_TRACE(power);
        AIModel_ResetStubs();
        AI_EvalFunc_MSGClearAll_C(requests);
        Stub("IO_HealSource_fn_fGetState").f_Answer = 2.0f;
        HV::i_PowerValue2220(Vars()) = power;
        const int32_t walk = power == 7 ? 383 : 382;
        ASSERT_EQ(Use(), 1);
        EXPECT_EQ(AIModel_ResolveRef(HV::o_LinkedObject(Vars())), source);
        EXPECT_EQ(Stub("IO_HealSource_fn_SetFlag").ul_Calls, 1u) << "an unflagged source is flagged";
        EXPECT_EQ(Stub("IO_HealSource_fn_SetFlag").i_LastInt, 1);
        EXPECT_EQ(HV::i_OrientStepCount(Vars()), 1);
        EXPECT_NEAR(HV::av_OrientTargetPos(Vars(), 0).y, 0.7f, 1e-5f) << "0.8 m before the source";
        EXPECT_EQ(HV::mi_BhvClass(Vars()), 3);
        EXPECT_EQ(HV::mi_BhvId(Vars()), 1031);
        EXPECT_EQ(HV::i_MoveItem(Vars()), -2);
        EXPECT_NEAR(HV::v_BlendStartSight(Vars()).y, 1.0f, 1e-5f);
        ASSERT_EQ(AI_EvalFunc_MSGCount_C(requests), 1);
        const AI_tdst_Message *m = AI_EvalFunc_MSGGet_C(requests, 0);
        EXPECT_EQ(m->i_Id, 2);
        EXPECT_EQ(m->i_Int1, 217);
        EXPECT_EQ(m->i_Int2, power == 7 ? 1 : 0);
        EXPECT_NEAR(m->af_Vector2[1], 0.7f, 1e-5f);
        EXPECT_EQ(m->st_Sender.ul_Word, AIModel_Ref(hero));
        EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(hero), walk);
    }
}

} // namespace hero_heal_source_test
