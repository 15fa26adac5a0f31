// Action kits for tests: actions of root-line items, as the loader leaves
// them once an object holds the kit (each list, action and the kit counted once).
#pragma once

#include <initializer_list>

#include "base/memory/allocator.h"
#include "engine/animation/ACTstruct.h"
#include "tests/engine/anim_lists.h"

// A kit of actions with the given item counts (0: an empty slot), each item
// 60 frames at 60 frames a second, repeated once, flags 0x40 + i, word 0x1200 + i.
inline ACT_tdst_ActionKit *RootLineKit(const int *first, uint16_t n) {
    struct Items {
        const int *b, *e;
        const int *begin() const { return b; }
        const int *end() const { return e; }
    } items{first, first + n};
    auto *kit = static_cast<ACT_tdst_ActionKit *>(Mem_AllocZeroed(uint32_t(sizeof(ACT_tdst_ActionKit) + n * sizeof(void *))));
    kit->dpst_Actions = reinterpret_cast<ACT_tdst_Action **>(kit + 1);
    kit->uw_NbActions = n;
    kit->uw_NbUsers = 1;
    uint16_t a = 0;
    for (int count : items) {
        if (count) {
            auto *action = static_cast<ACT_tdst_Action *>(
                Mem_AllocZeroed(uint32_t(sizeof(ACT_tdst_Action) + count * sizeof(ACT_tdst_ActionItem))));
            action->dst_Items = reinterpret_cast<ACT_tdst_ActionItem *>(action + 1);
            action->uc_NbItems = uint8_t(count);
            action->uc_LoopItem = 0;
            action->uw_NbUsers = 1;
            for (int i = 0; i < count; ++i) {
                ACT_tdst_ActionItem &item = action->dst_Items[i];
                item.apst_Lists[0] = RootLine(60, {6, 0, 0});
                item.apst_Lists[0]->l_NbUsers = 1;
                item.f_Frequency = 60.0f;
                item.uc_Repeat = 1;
                item.uc_ItemFlags = uint8_t(0x40 + i);
                item.uw_ItemWord = uint16_t(0x1200 + i);
            }
            kit->dpst_Actions[a] = action;
        }
        ++a;
    }
    return kit;
}
inline ACT_tdst_ActionKit *RootLineKit(std::initializer_list<int> items) {
    return RootLineKit(items.begin(), uint16_t(items.size()));
}
