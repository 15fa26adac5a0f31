// The stub table: one row per stubbed procedure, found by name, no
// row for the second name of a pair, and the neutral answers a test may
// change and a reset restores.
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
#include "logic/shared/ModelStubs.h"

namespace {

// The stub table is global, so it is reset on both sides of each test: before, against changes
// left by other tests, and after, so that answers set here do not reach them.
class ModelStubTable : public ::testing::Test {
  protected:
    void SetUp() override { AIModel_ResetStubs(); }
    void TearDown() override { AIModel_ResetStubs(); }
    // An unknown name records a failure and yields a shared dummy row, so callers can read or
    // write through the reference without a null check.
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
        // Fatal, because the next line builds a std::string from the name, which must not be null.
        ASSERT_NE(row.psz_Name, nullptr);
        EXPECT_TRUE(names.insert(row.psz_Name).second) << row.psz_Name << " has two rows";
        // Compares addresses: the lookup has to return this very row, or an answer set through it
        // would not reach the stub.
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

TEST_F(ModelStubTable, answersAreNeutralUntilATestSetsThemAndAResetRestoresThem) {
    // Starts at a value that neither stub answers, so a stub that leaves it unwritten is noticed.
    int32_t answer = -5;
    Vantor_fn_bMayPlaceBeside(nullptr, &answer, 1, 2);
    EXPECT_EQ(answer, 0) << "never beside";
    CombatMgr_fn_bMustKeepOut(nullptr, &answer, 2);
    EXPECT_EQ(answer, 1) << "every soldier kept out";
    Row("Vantor_fn_bMayPlaceBeside").i_Answer = 3;
    Vantor_fn_bMayPlaceBeside(nullptr, &answer, 1, 2);
    EXPECT_EQ(answer, 3);
    EXPECT_EQ(Row("Vantor_fn_bMayPlaceBeside").i_LastInt, 2) << "the actor recorded";

    MATH_tdst_Vector point{1.0f, 2.0f, 3.0f};
    Row("RadiusZone_fn_FindPlace").st_Answer = {100000.0f, 100000.0f, 100000.0f};
    RadiusZone_fn_FindPlace(nullptr, &point, &point);
    EXPECT_FLOAT_EQ(point.x, 100000.0f) << "the answer set";

    // Any non-null pointer will do here. It is never followed and only makes the null answer
    // visible.
    OBJ_tdst_GameObject *owner = reinterpret_cast<OBJ_tdst_GameObject *>(&point);
    VellMan_fn_GetDispatchObject(nullptr, &owner);
    EXPECT_EQ(owner, nullptr);

    AIModel_ResetStubs();
    EXPECT_EQ(Row("Vantor_fn_bMayPlaceBeside").i_Answer, 0);
    // The procedure was called twice above, so 0 shows that the reset clears the record as well as
    // the answer.
    EXPECT_EQ(Row("Vantor_fn_bMayPlaceBeside").ul_Calls, 0u);
    EXPECT_FLOAT_EQ(Row("RadiusZone_fn_FindPlace").st_Answer.x, 0.0f);
    EXPECT_EQ(Row("CombatMgr_fn_bMustKeepOut").i_Answer, 1) << "a reset gives each row its own neutral, not 0";
}

TEST_F(ModelStubTable, theHerosOpenRowsAreOnlyThoseNoTextGivesARuleFor) {
    int rows = 0;
    for (const AIModel_tdst_Stub &row : AIModel_gast_Stubs) {
        // rfind with position 0 can match only at the start, which makes this a prefix test.
        if (std::string(row.psz_Name).rfind("Vantor_", 0) != 0) continue;
        ++rows;
        EXPECT_STREQ(row.psz_Owner, "no rule given") << row.psz_Name;
    }
    // Without this check the loop would also pass on a table that has no matching row.
    EXPECT_GE(rows, 1) << "the target list copy, the attack rating, the placing beside... stay open";
}

} // namespace
