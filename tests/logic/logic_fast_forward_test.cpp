// The hero's fast-forward switch: which objects of his two lists are turned
// off (scripted soldiers of every group of every switched-on list) and which
// are passed over or only traced.
#include <gtest/gtest.h>

#include "VantorLayout.h"
#include "engine/OBJects/OBJstruct.h"
#include "logic/companion/FastForward.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "support/combat_arena.h"

namespace {

using V = SlotsVantor;

class FastForward : public CombatArena {
protected:
    // A soldier, scripted or not, at (i, k) of list j.
    OBJ_tdst_GameObject *Listed(int32_t i, int32_t k, int32_t j, OBJ_tdst_GameObject *object, bool scripted = true) {
        object->ul_ControlFlags = scripted ? object->ul_ControlFlags | 0x40000 : object->ul_ControlFlags & ~0x40000u;
        V::mt_FastForwardObjects(Vars(hero), i, k, j) = AIModel_Ref(object);
        return object;
    }
    uint32_t TurnedOff() const { return AIModel_FindStub("VellMan_fn_FastForwardOff")->ul_Calls; }
};

TEST_F(FastForward, TurningItOffReachesTheScriptedSoldiersOfEveryGroupOfEverySwitchedOnList) {
    AI_tdst_Instance *h = Vars(hero);
    Listed(0, 0, 0, Soldier({1.0f, 0.0f, 0.0f}));
    Listed(1, 0, 0, Soldier({2.0f, 0.0f, 0.0f}), false); // runs no scripts: passed over
    OBJ_tdst_GameObject *excluded = Listed(2, 0, 0, Soldier({3.0f, 0.0f, 0.0f}));
    V::mo_FastForwardExcluded(h) = AIModel_Ref(excluded);
    Listed(0, 1, 0, Soldier({4.0f, 0.0f, 0.0f})); // the second group of list 0
    Listed(1, 1, 0, Soldier({5.0f, 0.0f, 0.0f})); // past that group's count
    Listed(0, 0, 1, Soldier({6.0f, 0.0f, 0.0f}));
    Listed(1, 0, 1, NativeObject({}));             // a scripted object of another model
    V::mt_FastForwardCounts(h, 0, 0) = 3;
    V::mt_FastForwardCounts(h, 1, 0) = 1;
    V::mt_FastForwardCounts(h, 0, 1) = 2;
    V::mt_FastForwardListOn(h, 0) = 1;
    V::mt_FastForwardListOn(h, 1) = 1;

    Vantor_fn_FastForwardOff(hero, 1);
    EXPECT_EQ(V::mi_FastForward(h), 1);
    EXPECT_EQ(TurnedOff(), 0u) << "switching on turns nothing off";

    ResetTraces();
    Vantor_fn_FastForwardOff(hero, 0);
    EXPECT_EQ(V::mi_FastForward(h), 0);
    EXPECT_EQ(TurnedOff(), 3u) << "the first soldier of each group of both lists";
    EXPECT_EQ(Traces("AI Error: Object does not supoorted the Fast Foward Turn Off"), 1);

    V::mt_FastForwardListOn(h, 1) = 0;
    AIModel_ResetStubs();
    ResetTraces();
    Vantor_fn_FastForwardOff(hero, 0);
    EXPECT_EQ(TurnedOff(), 2u) << "list 1 switched off";
    EXPECT_EQ(Traces("AI Error: Object does not supoorted the Fast Foward Turn Off"), 0);
}

} // namespace
