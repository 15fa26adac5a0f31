// The soldier's damage modes (the blow's rounding, the fatal blow, the life
// restored to a soldier that keeps none), their end and the death with an
// action.
#include <gtest/gtest.h>

#include "VellManLayout.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIactions.h"
#include "logic/combat/VellManChoice.h"
#include "logic/combat/VellManDamage.h"
#include "logic/shared/AIModel.h"
#include "support/combat_arena.h"

namespace {

using VM = SlotsVellMan;

// Every test starts with its own soldier, its actions already registered, and `vars` points at
// that soldier's variables, so a test sets its state and reads the result through the same words.
class SoldierDamage : public CombatArena {
protected:
    void SetUp() override {
        // The arena has to be set up before a soldier can be placed in it.
        CombatArena::SetUp();
        soldier = Soldier({20.0f, 10.0f, 0.0f});
        vars = Vars(soldier);
        // The death test relies on this: it passes a bare action number and expects the flags of
        // the registered word.
        VellMan_fn_RegisterActions(soldier);
    }
    OBJ_tdst_GameObject *soldier = nullptr;
    AI_tdst_Instance *vars = nullptr;
};

// The half values pin the order of the steps: 5 less 2.5 is 2.5, which rounds to the even 2, while
// rounding the damage first would leave 3. An ordinary blow that empties the life leaves the
// reserve at 5; a fatal one clears both.
TEST_F(SoldierDamage, TheDamageModeTakesRestoresOrEmptiesTheLife) {
    struct Case {
        const char *what;
        int32_t mode, keep, blockMode, life, reserve;
        float damage;
        int32_t wantLife, wantReserve;
    } const cases[] = {
        {"3 less 2.5 leaves 0.5: rounded to the even 0", 4, 1, 0, 3, 5, 2.5f, 0, 5},
        {"5 less 2.5: 2.5 rounds to 2", 4, 1, 0, 5, 5, 2.5f, 2, 5},
        {"6 less 2.5: 3.5 rounds to 4", 4, 1, 0, 6, 5, 2.5f, 4, 5},
        {"never below 0", 4, 1, 0, 3, 5, 7.0f, 0, 5},
        {"1000 kills a large life", 4, 1, 0, 500, 5, 1000.0f, 0, 0},
        {"block mode 3 kills", 4, 1, 3, 50, 5, 1.0f, 0, 0},
        {"no life left: the reserve goes", 4, 1, 0, 0, 5, 1.0f, 0, 0},
        {"no life left, no damage: the reserve stays", 4, 1, 0, 0, 5, 0.0f, 0, 5},
        {"keeping no life: restored", 4, 0, 0, 3, 1, 2.0f, 9, 4},
        {"mode 1 kills", 1, 1, 0, 50, 5, 0.0f, 0, 0},
        {"mode 2 does nothing", 2, 1, 0, 50, 5, 10.0f, 50, 5},
    };
    for (const Case &c : cases) {
        // One soldier serves all the rows and a blow changes its life and reserve, so each row
        // sets every input again.
        VM::mi_DamageMode(vars) = c.mode;
        VM::mi_KeepLife(vars) = c.keep;
        VM::mi_BlockMode(vars) = c.blockMode;
        VM::mi_Life(vars) = c.life;
        VM::mi_ReservePoints(vars) = c.reserve;
        VM::mf_DamageAmount(vars) = c.damage;
        // No row starts with a life of 9 or a reserve of 4, so finding them afterwards shows a
        // refill to the maxima.
        VM::mi_LifeMax(vars) = 9;
        VM::mi_ReserveMax(vars) = 4;
        Enemy_fn_ApplyDamage(soldier);
        EXPECT_EQ(VM::mi_Life(vars), c.wantLife) << c.what;
        EXPECT_EQ(VM::mi_ReservePoints(vars), c.wantReserve) << c.what;
    }
}

TEST_F(SoldierDamage, TheHitEndAndADeathWithAnAction) {
    VM::mi_DamageMode(vars) = 4;
    VM::mi_BlockedEnough(vars) = 1;
    VM::mi_BlockMode(vars) = 3;
    Enemy_fn_ClearHurt(soldier);
    EXPECT_EQ(VM::mi_DamageMode(vars), 0);
    EXPECT_EQ(VM::mi_BlockedEnough(vars), 0);
    EXPECT_EQ(VM::mi_BlockMode(vars), 3) << "the attack type stays";

    // Both start above zero, so the zeros below come from the fall itself, with no damage applied.
    VM::mi_Life(vars) = 7;
    VM::mi_ReservePoints(vars) = 2;
    Enemy_fn_StartFall(soldier, 88);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(soldier), 88);
    EXPECT_EQ(VM::mi_ActionFlags(vars), 0x08) << "the registered word's class byte";
    EXPECT_EQ(VM::mi_Life(vars), 0);
    EXPECT_EQ(VM::mi_ReservePoints(vars), 0);
}

} // namespace
