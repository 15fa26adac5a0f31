// The companion's initialisation track (her body, dynamics and collision
// settings, her place in the global table, her entries and slots) and the
// held object's tracks that hang it on her head and take it off.
#include <gtest/gtest.h>

#include "TaliseLayout.h"
#include "ai/AIinterp.h"
#include "ai/AIreference.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/animation/ANIbones.h"
#include "logic/companion/Talise.h"
#include "logic/shared/AIModel.h"
#include "support/companion_scene.h"

namespace companion_start_test {

using T = SlotsTalise;

// The scene's own set-up must run first, because the next two calls already work on her. She is
// given skeleton entries 2 to 5, the ones these tests look up: 2 has to be hidden, 3 is her head,
// and 4 and 5 are her left and right foot.
class CompanionStart : public CompanionScene {
protected:
    void SetUp() override {
        CompanionScene::SetUp();
        Still();
        GiveSkeleton(her, {2, 3, 4, 5});
    }
    OBJ_tdst_GameObject *Entry(int entry) const { return ANI_FindSkeletonEntry(her, uint8_t(entry)); }
    static bool Hidden(OBJ_tdst_GameObject *object) {
        return (object->ul_ControlFlags & OBJ_C_ControlFlag_ForceInvisible) != 0;
    }
    // Runs a track on the object, as its track would.
    static void RunOn(OBJ_tdst_GameObject *object, int (*track)()) {
        // A track takes no argument, so the object reaches it only through the context. The scope
        // lasts until the function returns and therefore covers the whole call.
        ContextScope scope(object);
        track();
    }
};

TEST_F(CompanionStart, TheInitialisationSetsHerUpAsTheCompanion) {
    // Entry 1 is emptied so that finding her there at the end shows she was entered after this
    // point.
    AI_EvalFunc_AIGlobalClear_C(1);
    OBJ_tdst_GameObject *first = Spot({1.0f, 0.0f, 0.0f}), *second = Spot({2.0f, 0.0f, 0.0f});
    // Slots 0 and 3 are filled and slot 1 is left empty. The last checks expect the same positions
    // and a 0 in slot 1, so the copy has to keep the indexes and not close the gap.
    T::mo_InitialSlots(Her(), 0) = AIModel_Ref(first);
    T::mo_InitialSlots(Her(), 3) = AIModel_Ref(second);
    // From here to the priority of 5, each value is set to something other than what is expected
    // afterwards, so that a passing check cannot come from a leftover state.
    T::mi_MoveFlags(Her()) = 0x3;
    Send(hero, 2, 300);
    const MATH_tdst_Vector still{};
    AI_EvalFunc_DYNGravitySet_C(her, &still);
    AI_EvalFunc_ACTActionSet_C(her, 7);
    ASSERT_NE(her->pst_Extended, nullptr);
    her->pst_Extended->uc_AIPriority = 5;
    Frame();
    Run(Talise_InitTrack);

    EXPECT_EQ(AI_EvalFunc_AIGlobalGet_C(1), her);
    EXPECT_TRUE(Hidden(Entry(2)));
    EXPECT_NE(Entry(2)->ul_ControlFlags & OBJ_C_ControlFlag_ForceInactive, 0u) << "entry 2 disabled";
    EXPECT_FALSE(Hidden(Entry(3)));
    EXPECT_TRUE(Hidden(arrowTemplate));
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(her), 0) << "her messages emptied";
    MATH_tdst_Vector gravity{};
    AI_EvalFunc_DYNGravityGet_C(her, &gravity);
    EXPECT_FLOAT_EQ(gravity.z, -25.0f);
    // Comparing the masked value with the mask itself demands all four bits (30, 17, 12 and 2) and
    // leaves the other flags free.
    EXPECT_EQ(AI_EvalFunc_DYNFlagsGet_C(her) & 0x40021004, 0x40021004);
    MATH_tdst_Vector probe{};
    AI_EvalFunc_DYNVectorGet_C(her, &probe);
    EXPECT_FLOAT_EQ(probe.z, -1.0f) << "the dynamics vector points down";
    EXPECT_EQ(her->pst_Extended->uc_AIPriority, 200);
    EXPECT_EQ(AI_EvalFunc_OBJUserBitsGet_C(her) & 1, 1);
    EXPECT_EQ(Action(), 1);
    EXPECT_NE(T::mi_MoveFlags(Her()) & int32_t(0x80000000u), 0);
    EXPECT_EQ(AIModel_ResolveRef(T::mo_HeadEntry(Her())), Entry(3));
    EXPECT_EQ(AIModel_ResolveRef(T::mo_LeftFootEntry(Her())), Entry(4));
    EXPECT_EQ(AIModel_ResolveRef(T::mo_RightFootEntry(Her())), Entry(5));
    EXPECT_FLOAT_EQ(T::mf_ActivationTime(Her()), AI_EvalFunc_TIMEGet_C());
    // Her movement state is reset and her slots filled from the initial ones.
    EXPECT_EQ(T::mi_MoveFlags(Her()) & 0x3, 0);
    EXPECT_EQ(T::mi_Mode(Her()), 1);
    EXPECT_EQ(AIModel_ResolveRef(T::mo_InteractionSlots(Her(), 0)), first);
    EXPECT_EQ(AIModel_ResolveRef(T::mo_InteractionSlots(Her(), 3)), second);
    EXPECT_EQ(T::mo_InteractionSlots(Her(), 1), 0u);
}

// With no point in her slots she follows the hero from her first supervised frame.
TEST_F(CompanionStart, WithEmptySlotsSheRunsToTheHeroOnceStarted) {
    Run(Talise_InitTrack);
    // The initialisation alone gives her no goal. It is the slot update below that falls back to
    // the hero, with -1 as the index when no slot is chosen.
    EXPECT_EQ(T::mo_Goal(Her()), 0u);
    Talise_fn_UpdateInteractionSlots(her);
    EXPECT_EQ(AIModel_ResolveRef(T::mo_Goal(Her())), hero);
    EXPECT_EQ(T::mi_CurrentSlot(Her()), -1);
}

// The object is attached only when she is in global entry 1 and has a head entry. The first two
// attempts each lack one of these and must leave the object without a father.
TEST_F(CompanionStart, TheHeldObjectHangsOnHerHeadFacingItsAxesAndComesOff) {
    OBJ_tdst_GameObject *held = PlacedObject(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Hierarchy,
                                             {3.0f, 3.0f, 3.0f});
    RunOn(held, Talise_AttachHeldTrack);
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(held), nullptr) << "no head entry yet";
    EXPECT_EQ(T::mo_AttachedObject(Her()), 0u);

    OBJ_tdst_GameObject *head = Entry(3);
    Place(head, {10.5f, 10.5f, 1.7f});
    T::mo_HeadEntry(Her()) = AIModel_Ref(head);
    AI_EvalFunc_AIGlobalClear_C(1);
    RunOn(held, Talise_AttachHeldTrack);
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(held), nullptr) << "no companion";

    AI_EvalFunc_AIGlobalSet_C(her, 1);
    RunOn(held, Talise_AttachHeldTrack);
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(held), head);
    EXPECT_EQ(AIModel_ResolveRef(T::mo_AttachedObject(Her())), held);
    const OBJ_tdst_Hierarchy *link = OBJ_pst_GetHierarchy(held);
    ASSERT_NE(link, nullptr);
    const MATH_tdst_Matrix &local = link->st_LocalMatrix;
    // The rows are the held object's axes in the head's space: its first axis lies along the
    // head's z, its second along -y and its third along x. That is a pure rotation, since the
    // cross product of the first two rows gives the third.
    const float want[3][3] = {{0.0f, 0.0f, 1.0f}, {0.0f, -1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
    const float got[3][3] = {{local.Ix, local.Iy, local.Iz}, {local.Jx, local.Jy, local.Jz}, {local.Kx, local.Ky, local.Kz}};
    for (int a = 0; a < 3; ++a)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[a][c], want[a][c], 1e-6f) << "axis " << a << " component " << c;
    // The object started at 3, 3, 3 and the head stands at 10.5, 10.5, 1.7, so an offset near zero
    // means it was moved onto the head and did not keep its old distance.
    EXPECT_NEAR(local.T.x, 0.0f, 1e-6f);
    EXPECT_NEAR(local.T.z, 0.0f, 1e-6f);

    RunOn(held, Talise_DetachHeldTrack);
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(held), nullptr);
    EXPECT_EQ(T::mo_AttachedObject(Her()), 0u);
}

} // namespace companion_start_test
