/*
 * Moves actions and a target set between the current object and the hero. Two tracks refresh a
 * shared one-entry reference cache, take the hero from it and copy or free the actions. The third
 * finds its hero through AI global 0 instead and reads the current object's own words.
 */
#include "logic/managers/ActionKitLending.h"

#include <array>
#include <iterator>

#include "ActionKitLendingLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "logic/hero/Vantor.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"

namespace {

RefCache<1> g_lendingRefs(std::array<AIModel_tdst_Key, 1>{{{'(', AIModel_C_Key_Hero}}});

} // namespace

int ActionKitLending_Lend() {
    g_lendingRefs.Refresh();
    AI_EvalFunc_ACTKitCopyActions_C(g_lendingRefs.Object(0), AI_gpst_CurrentGameObject);
    return AIModel_C_TrackDone;
}

int ActionKitLending_TakeBack() {
    g_lendingRefs.Refresh();
    AI_EvalFunc_ACTKitFreeActions_C(g_lendingRefs.Object(0), AI_gpst_CurrentGameObject);
    return AIModel_C_TrackDone;
}

int ActionKitLending_HandOver() {
    if (!SlotsActionKitLending::Fits(Self())) return AIModel_C_TrackDone;
    // With global 0 unset nothing is handed over, and the track still reports done, so the test is
    // simply made again on the next run.
    if (OBJ_tdst_GameObject *hero = AI_EvalFunc_AIGlobalGet_C(0))
        Vantor_fn_CopyTargetList(hero, nullptr, SlotsActionKitLending::mi_TargetSet(Self()));
    return AIModel_C_TrackDone;
}

namespace {

// Lending and taking back read no words of their object's block.
const AI_tdst_CompiledRow kLendingRows[] = {
    {ActionKitLending_C_LendKey, ActionKitLending_Lend},
    {ActionKitLending_C_TakeBackKey, ActionKitLending_TakeBack},
};
// This row has its own list because the word count applies to a whole list: the hand-over reads
// the object's block, while the other two state 0 words.
const AI_tdst_CompiledRow kHandOverRows[] = {{ActionKitLending_C_HandOverKey, ActionKitLending_HandOver}};
AI_tdst_CompiledList g_lendingLists[] = {
    {kLendingRows, int32_t(std::size(kLendingRows)), nullptr, 0},
    {kHandOverRows, int32_t(std::size(kHandOverRows)), nullptr, SlotsActionKitLending::Info().ul_Words},
};

} // namespace

void ActionKitLending_RegisterTracks() {
    for (AI_tdst_CompiledList &list : g_lendingLists) AI_RegisterCompiledList(&list);
}
