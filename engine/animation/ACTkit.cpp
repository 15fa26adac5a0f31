// Sharing actions; see ACTkit.h.
#include "engine/animation/ACTkit.h"

#include "base/memory/allocator.h"
#include "engine/animation/ANIshape.h"
#include "engine/events/EVEdata.h"
#include "engine/DynamicLoading/cLoader.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"

#include <algorithm>
#include <cstring>

namespace {

void Checkpoint(int checkpoint, const char *label, uint32_t step) {
    if (checkpoint) ENG_LoaderCheckpoint(label, step);
}

// The slot's action replaced by action, which gains one use.
void PutAction(ACT_tdst_Action **slot, ACT_tdst_Action *action) {
    ACT_FreeAction(slot, 0);
    if (action) ACT_RetainAction(action);
    *slot = action;
}

} // namespace

void ACT_RetainAction(ACT_tdst_Action *action) {
    if (!action) return;
    ++action->uw_NbUsers;
    for (uint8_t i = 0; i < action->uc_NbItems; ++i) {
        ACT_tdst_ActionItem *item = &action->dst_Items[i];
        for (EVE_tdst_ListTracks *list : item->apst_Lists)
            if (list) ++list->l_NbUsers;
        if (item->pst_Shape) ++item->pst_Shape->uw_NbUsers;
    }
}

void ACT_ReleaseShared(ANI_tdst_Shape **shape) {
    if (!*shape) return;
    // A shape no one counted yet (a refused load) goes at once.
    if ((*shape)->uw_NbUsers && --(*shape)->uw_NbUsers) return;
    LOA_DeleteAddress(*shape);
    Mem_Free(*shape);
    *shape = nullptr;
}

void ACT_FreeAction(ACT_tdst_Action **slot, int checkpoint) {
    ACT_tdst_Action *action = *slot;
    if (!action) return;
    // An action no one counted holds no counts on its lists and shapes either:
    // counted once here, its release frees each list or shape no one else
    // holds, once however many items share it.
    if (!action->uw_NbUsers) ACT_RetainAction(action);
    Checkpoint(checkpoint, "ACT_FreeAction", 0);
    for (uint8_t i = 0; i < action->uc_NbItems; ++i) {
        ACT_tdst_ActionItem *item = &action->dst_Items[i];
        // A list's uses include the action's, so it outlives the action's other holders.
        for (EVE_tdst_ListTracks *list : item->apst_Lists) EVE_ListTracks_Release(list);
        Checkpoint(checkpoint, "ACT_FreeAction", 1);
        ACT_ReleaseShared(&item->pst_Shape);
        Checkpoint(checkpoint, "ACT_FreeAction", 2);
    }
    if (action->uw_NbUsers > 0 && --action->uw_NbUsers > 0) return;
    for (uint8_t i = 0; i < action->uc_NbItems; ++i) {
        Mem_Free(action->dst_Items[i].pst_Transitions);
        Checkpoint(checkpoint, "ACT_FreeAction", 3);
    }
    LOA_DeleteAddress(action);
    Mem_Free(action);
    *slot = nullptr;
}

void ACT_SaveInitActions(ACT_tdst_ActionKit *kit) {
    if (!kit || kit->dpst_SavedInit || !kit->uw_NbActions) return;
    kit->dpst_SavedInit = static_cast<ACT_tdst_Action **>(Mem_AllocateArray(kit->uw_NbActions, sizeof(void *)));
    std::memcpy(kit->dpst_SavedInit, kit->dpst_Actions, kit->uw_NbActions * sizeof(void *));
    for (uint16_t i = 0; i < kit->uw_NbActions; ++i) ACT_RetainAction(kit->dpst_SavedInit[i]);
}

void ACT_ActionRestoreInit(ACT_tdst_ActionKit *kit, int checkpoint) {
    if (!kit || !kit->dpst_SavedInit) return;
    for (uint16_t i = 0; i < kit->uw_NbActions; ++i) {
        ACT_tdst_Action *saved = kit->dpst_SavedInit[i];
        if (kit->dpst_Actions[i] != saved) {
            // The saved action keeps the use taken when it was saved.
            ACT_FreeAction(&kit->dpst_Actions[i], checkpoint);
            kit->dpst_Actions[i] = saved;
        } else {
            ACT_FreeAction(&kit->dpst_SavedInit[i], checkpoint);
        }
        Checkpoint(checkpoint, "ACT_ActionRestoreInit", i);
    }
    Mem_Free(kit->dpst_SavedInit);
    kit->dpst_SavedInit = nullptr;
}

void ACT_KitShareRange(ACT_tdst_ActionKit *kit, const ACT_tdst_ActionKit *source, int first, int last, int force) {
    if (!kit || !source) return;
    ACT_SaveInitActions(kit);
    first = std::max(first, 0);
    last = std::min({last, int(kit->uw_NbActions) - 1, int(source->uw_NbActions) - 1});
    for (int i = first; i <= last; ++i)
        if (source->dpst_Actions[i] || force) PutAction(&kit->dpst_Actions[i], source->dpst_Actions[i]);
}

void ACT_FreeActionKit(ACT_tdst_ActionKit **slot, int checkpoint) {
    ACT_tdst_ActionKit *kit = *slot;
    *slot = nullptr;
    if (!kit) return;
    ACT_ActionRestoreInit(kit, checkpoint);
    // A kit no object held never counted its actions: it lets go of none of
    // the counts others hold.
    const bool held = kit->uw_NbUsers > 0;
    for (uint16_t i = 0; i < kit->uw_NbActions; ++i) {
        if (!held) ACT_RetainAction(kit->dpst_Actions[i]);
        ACT_FreeAction(&kit->dpst_Actions[i], checkpoint);
        Checkpoint(checkpoint, "ACT_FreeActionKit", i);
    }
    if (kit->uw_NbUsers > 0 && --kit->uw_NbUsers > 0) return;
    LOA_DeleteAddress(kit);
    Mem_Free(kit);
}

ACT_tdst_Transition *ACT_TransitionLookup(const ACT_tdst_ActionKit *kit, uint16_t action, int item, uint32_t key) {
    if (!kit || action == ACT_C_NoAction || action >= kit->uw_NbActions) return nullptr;
    const ACT_tdst_Action *record = kit->dpst_Actions[action];
    if (!record || item < 0 || item >= record->uc_NbItems) return nullptr;
    const ACT_tdst_TransitionTable *table = record->dst_Items[item].pst_Transitions;
    if (!table) return nullptr;
    const ACT_tdst_TransitionEntry *begin = table->dst_Entries, *end = begin + table->i_Count;
    const ACT_tdst_TransitionEntry *at = std::lower_bound(
        begin, end, key, [](const ACT_tdst_TransitionEntry &e, uint32_t k) { return e.ul_Key < k; });
    return at != end && at->ul_Key == key ? at->pst_Transition : nullptr;
}
