// The stub table: one row per procedure not built yet, found by name, its
// calls recorded on that row under either of a procedure's two names, and
// the neutral answers a test may change and a reset restores.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "logic/combat/ActorManager.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/Enemy.h"
#include "logic/hero/VantorCombat.h"
#include "logic/hero/VantorEffects.h"
#include "logic/hero/VantorGrabs.h"
#include "logic/hero/VantorHealth.h"
#include "logic/hero/VantorLines.h"
#include "logic/hero/VantorMessages.h"
#include "logic/objects/HealthSource.h"
#include "logic/shared/ModelStubs.h"

namespace {

class ModelStubTable : public ::testing::Test {
  protected:
    void SetUp() override { AIModel_ResetStubs(); }
    void TearDown() override { AIModel_ResetStubs(); }
    static AIModel_tdst_Stub &Row(const char *name) {
        AIModel_tdst_Stub *row = AIModel_FindStub(name);
        EXPECT_NE(row, nullptr) << name;
        static AIModel_tdst_Stub none{};
        return row ? *row : none;
    }
};

TEST_F(ModelStubTable, eachProcedureHasOneRowFoundByItsName) {
    std::set<std::string> names;
    for (AIModel_tdst_Stub &row : AIModel_gast_Stubs) {
        ASSERT_NE(row.psz_Name, nullptr);
        EXPECT_TRUE(names.insert(row.psz_Name).second) << row.psz_Name << " has two rows";
        EXPECT_EQ(AIModel_FindStub(row.psz_Name), &row) << row.psz_Name;
        EXPECT_TRUE(row.psz_Neutral && *row.psz_Neutral) << row.psz_Name;
        EXPECT_TRUE(row.psz_Owner && *row.psz_Owner) << row.psz_Name;
    }
    EXPECT_EQ(AIModel_FindStub("Vantor_fn_NoSuchProcedure"), nullptr);
    // The second name of a pair has no row of its own.
    for (const char *alias : {"Vantor_fn_SetTargetOffset", "VantorAI_EnterState21", "Vantor_fn_UpdateWeaponHits",
                              "Vantor_fn_bTryPushPull", "Vantor_fn_bTryCatchLedge", "IO_HealSource_fn_fTake"})
        EXPECT_EQ(AIModel_FindStub(alias), nullptr) << alias;
}

TEST_F(ModelStubTable, bothNamesOfAPairRecordOnOneRow) {
    Row("HealthSource_fn_fDraw").f_Answer = 12.5f;
    float taken = 0.0f;
    IO_HealSource_fn_fTake(nullptr, &taken, 30.0f);
    EXPECT_FLOAT_EQ(taken, 12.5f);
    EXPECT_FLOAT_EQ(Row("HealthSource_fn_fDraw").f_LastFloat, 30.0f);
}

TEST_F(ModelStubTable, answersAreNeutralUntilATestSetsThemAndAResetRestoresThem) {
    int32_t count = -5;
    Vantor_fn_iCountGroupNear(nullptr, &count, nullptr);
    EXPECT_EQ(count, 0) << "none near";
    Row("Vantor_fn_iCountGroupNear").i_Answer = 3;
    Row("Vantor_fn_bStumbleOffLineEdge").i_Answer = 1;
    Vantor_fn_iCountGroupNear(nullptr, &count, nullptr);
    EXPECT_EQ(count, 3);

    float distance = 0.0f;
    Vantor_fn_fGetGroupNearestDist(nullptr, &distance, 0, nullptr);
    EXPECT_FLOAT_EQ(distance, 9999.0f) << "no other member";

    MATH_tdst_Vector point{1.0f, 2.0f, 3.0f};
    Row("RadiusZone_fn_FindPlace").st_Answer = {100000.0f, 100000.0f, 100000.0f};
    RadiusZone_fn_FindPlace(nullptr, &point, &point);
    EXPECT_FLOAT_EQ(point.x, 100000.0f) << "the answer set";

    OBJ_tdst_GameObject *owner = reinterpret_cast<OBJ_tdst_GameObject *>(&point);
    VellMan_fn_GetDispatchObject(nullptr, &owner);
    EXPECT_EQ(owner, nullptr);

    AIModel_ResetStubs();
    EXPECT_EQ(Row("Vantor_fn_iCountGroupNear").i_Answer, 0);
    EXPECT_EQ(Row("Vantor_fn_iCountGroupNear").ul_Calls, 0u);
    EXPECT_FLOAT_EQ(Row("RadiusZone_fn_FindPlace").st_Answer.x, 0.0f);
    EXPECT_EQ(Row("Vantor_fn_bStumbleOffLineEdge").i_Answer, 0);
}

} // namespace
