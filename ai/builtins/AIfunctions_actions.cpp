// Action built-ins; see AIactions.h.
#include "ai/builtins/AIactions.h"

#include <algorithm>

#include "ai/AIerror.h"
#include "ai/builtins/AIevaluator.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORframe.h"
#include "engine/animation/ACTduration.h"
#include "engine/animation/ACTkit.h"
#include "engine/animation/ACTpartial.h"
#include "engine/animation/ACTset.h"
#include "engine/animation/ANIplayer.h"
#include "engine/animation/ANIstruct.h"

namespace {

using Obj = AI_ArgCalledObject;
using Other = AI_ArgObject;
using Int = AI_ArgInt;
using Float = AI_ArgFloat;

// The object's animation record when it has a kit, else null.
ANI_tdst_Anim *Animated(const OBJ_tdst_GameObject *object) {
    // A null object, or one without the Anims flag, gives null before ANI_ObjectAnim is called, so
    // callers may pass an unchecked object.
    ANI_tdst_Anim *anim = object && (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims) ? ANI_ObjectAnim(object)
                                                                                          : nullptr;
    // A record without a kit counts as no record. A caller with a non-null result can therefore
    // read pst_ActionKit without testing it again.
    return anim && anim->pst_ActionKit ? anim : nullptr;
}

// Action n of the object's kit; null (a script error for a bad number) otherwise.
ACT_tdst_Action *KitAction(const OBJ_tdst_GameObject *object, int32_t n) {
    // An object without a kit gives null silently. The script error below is kept for a bad number
    // on an object that does have a kit.
    const ANI_tdst_Anim *anim = Animated(object);
    if (!anim) return nullptr;
    const ACT_tdst_ActionKit *kit = anim->pst_ActionKit;
    // An empty slot is refused like a number out of range. In a kit of 10 slots, 9 is accepted if
    // the slot is filled, while 10 and -1 are script errors.
    if (n >= 0 && n < kit->uw_NbActions && kit->dpst_Actions[n]) return kit->dpst_Actions[n];
    AI_ScriptError("action number outside the action kit");
    return nullptr;
}

// Item i of the action, pointing into the action's own array. A null action passes through
// silently, because KitAction has already reported a bad number; that lets calls be nested as
// Item(KitAction(...), i) with at most one error. An index outside 0 to uc_NbItems - 1 is a script
// error.
const ACT_tdst_ActionItem *Item(const ACT_tdst_Action *action, int32_t i) {
    if (!action) return nullptr;
    if (i >= 0 && i < action->uc_NbItems) return &action->dst_Items[i];
    AI_ScriptError("item number outside the action");
    return nullptr;
}

// The item the main action is on. An object without a kit or without a current action gives null
// with no script error, and the getters below turn that into 0.
const ACT_tdst_ActionItem *CurrentItem(const OBJ_tdst_GameObject *object) {
    const ANI_tdst_Anim *anim = Animated(object);
    return anim && anim->pst_CurrentAction ? Item(anim->pst_CurrentAction, anim->uc_CurrentItem) : nullptr;
}

// The partial player while it is active, else null. AI_ACTPlayerIsActive accepts a null record and
// also checks pst_Partial, so the result needs a single null test.
ACT_tdst_ActionPlayer *ActivePartial(const OBJ_tdst_GameObject *object) {
    ANI_tdst_Anim *anim = object ? ANI_ObjectAnim(object) : nullptr;
    return AI_ACTPlayerIsActive(anim) ? anim->pst_Partial : nullptr;
}

// The first item of the kit action the partial player holds.
const ACT_tdst_ActionItem *PartialItem(const OBJ_tdst_GameObject *object) {
    // The player's action number is looked up again in the object's kit, so a slot that has been
    // emptied meanwhile gives a script error and null.
    const ACT_tdst_ActionPlayer *partial = ActivePartial(object);
    return partial ? Item(KitAction(object, partial->uw_Action), 0) : nullptr;
}

// Sets the action and clears the start frame after, as scripts expect. A
// number with bit 31 set is the action below it, restarted (ACT_SetAction).
void SetAction(OBJ_tdst_GameObject *object, int32_t action, int force, const ACT_tdst_Transition *transition) {
    // Bit 31 is masked off for the check alone; ACT_SetAction still receives the full number. For
    // 0x80000005, slot 5 is checked and 0x80000005 is passed on. A -1 becomes 0x7FFFFFFF, which is
    // outside the kit and is refused.
    if (!KitAction(object, action & 0x7FFFFFFF)) return;
    ACT_SetAction(object, action, force, transition);
    // The reset comes after the call, so a start frame set earlier is still in the record while
    // ACT_SetAction runs. The record needs no null test, since KitAction found a kit through it.
    ANI_ObjectAnim(object)->uw_StartFrame = 0;
}

// Puts action into the slot, releasing the one there and retaining the new one.
void Put(ACT_tdst_Action **slot, ACT_tdst_Action *action) {
    // With the same action already in the slot there is nothing to exchange, and its references
    // stay as they are.
    if (*slot == action) return;
    // The new action is retained before the old one is released, so it holds its reference before
    // anything is given up. The slot is written last, replacing whatever ACT_FreeAction leaves
    // there.
    ACT_RetainAction(action);
    ACT_FreeAction(slot, 0);
    *slot = action;
}

// The slots both kits have, or 0 (nothing to do) without two kits.
uint16_t CommonSlots(const OBJ_tdst_GameObject *object, const OBJ_tdst_GameObject *source) {
    // A non-zero result proves that both objects have a kit, which is why the callers then use
    // Animated(...)->pst_ActionKit untested.
    const ANI_tdst_Anim *a = Animated(object), *b = Animated(source);
    if (!a || !b) return 0;
    // The smaller count keeps an index valid in both tables: kits of 12 and 8 slots share slots 0
    // to 7.
    return std::min(a->pst_ActionKit->uw_NbActions, b->pst_ActionKit->uw_NbActions);
}

// Forces the action to start at a given frame. The number is checked unmasked, so one with bit 31
// set is negative and refused, unlike in SetAction.
void ActionRestart(OBJ_tdst_GameObject *object, int32_t action, int32_t frame) {
    ANI_tdst_Anim *anim = Animated(object);
    if (!anim || !KitAction(object, action)) return;
    // The frame is written before the call so that it is in place while the action is set, and
    // again afterwards so that the record ends with it whatever the call did to the field. It is
    // cut to 16 bits: 70000 becomes 4464.
    anim->uw_StartFrame = uint16_t(frame);
    ACT_SetAction(object, action, 1, nullptr);
    anim->uw_StartFrame = uint16_t(frame);
}
// Adapter for the evaluator, which delivers plain script integers. The target keeps its low 16
// bits, flags and blend their low 8, so a blend of 300 arrives as 44.
void ActionSetEx(OBJ_tdst_GameObject *object, int32_t action, int32_t target, int32_t flags, int32_t blend) {
    AI_EvalFunc_ACTActionSetEx_C(object, action, uint16_t(target), uint8_t(flags), uint8_t(blend));
}
// Range copy with force fixed at 1, so the script passes four arguments;
// AI_EvalFunc_ACTKitActionsShare_C is the same with force 0.
void CopyRangeForced(OBJ_tdst_GameObject *o, OBJ_tdst_GameObject *s, int32_t first, int32_t last) {
    AI_EvalFunc_ACTKitActionsCopyRange_C(o, s, first, last, 1);
}
int32_t PlayerWordGet(OBJ_tdst_GameObject *object) {
    const ACT_tdst_ActionPlayer *partial = ActivePartial(object);
    // The item is the low byte and the transition flags the high byte, read as a signed 16-bit
    // value. Item 2 with flags 0x01 gives 0x0102, or 258; with flags 0x80 it gives -32766. A
    // script must therefore not take every negative value for "no active player", which is -1.
    return partial ? int16_t(partial->uc_Item | partial->uc_TransitionFlags << 8) : -1;
}
int32_t PlayerItemFlagsGet(OBJ_tdst_GameObject *object) {
    const ACT_tdst_ActionItem *item = PartialItem(object);
    // Zero stands both for an item without flags and for no active partial player.
    return item ? item->uc_ItemFlags : 0;
}
// The result is the masked bits themselves, not 0 or 1: flags 6 tested with mask 4 give 4.
int32_t PlayerItemFlagsTest(OBJ_tdst_GameObject *object, int32_t mask) { return PlayerItemFlagsGet(object) & mask; }
int32_t PlayerItemWordGet(OBJ_tdst_GameObject *object) {
    const ACT_tdst_ActionItem *item = PartialItem(object);
    return item ? item->uw_ItemWord : 0;
}
int32_t PlayerItemWordTest(OBJ_tdst_GameObject *object, int32_t mask) { return PlayerItemWordGet(object) & mask; }

} // namespace

int32_t AI_EvalFunc_ACTCurrentActionGet_C(OBJ_tdst_GameObject *object) {
    const ANI_tdst_Anim *anim = Animated(object);
    // Zero is also a valid action number; AI_EvalFunc_ACTKitIs_C tells an object without a kit
    // from one on action 0.
    return anim ? anim->uw_CurrentAction : 0;
}
int32_t AI_EvalFunc_ACTItemGet_C(OBJ_tdst_GameObject *object) {
    const ANI_tdst_Anim *anim = Animated(object);
    return anim ? anim->uc_CurrentItem : 0;
}
// Unforced and without a transition of its own. Through SetAction it accepts bit 31 as a restart
// and leaves the start frame at 0.
void AI_EvalFunc_ACTActionSet_C(OBJ_tdst_GameObject *object, int32_t action) { SetAction(object, action, 0, nullptr); }
void AI_EvalFunc_ACTActionSetEx_C(OBJ_tdst_GameObject *object, int32_t action, uint16_t target, uint8_t flags,
                                  uint8_t blend) {
    // The three values are bundled into a local that lasts until SetAction returns. The action
    // number follows the same bit 31 rule as in AI_EvalFunc_ACTActionSet_C.
    const ACT_tdst_Transition transition{target, flags, blend};
    SetAction(object, action, 0, &transition);
}
// Forces the action and then gives it a playing rate. It calls ACT_SetAction directly, so it
// neither accepts bit 31 nor clears the start frame as SetAction does.
void AI_EvalFunc_ACTActionSetRate_C(OBJ_tdst_GameObject *object, int32_t action, float rate) {
    ANI_tdst_Anim *anim = Animated(object);
    if (!anim || !KitAction(object, action)) return;
    ACT_SetAction(object, action, 1, nullptr);
    // While the event pass runs, the rate goes into uc_Deferred instead of to the player, as a
    // whole number in one byte: 29.7 is stored as 29. Outside the pass the player gets the exact
    // float, if the object has an action player.
    if (WOR_gi_EventPassRunning)
        anim->uc_Deferred = uint8_t(int32_t(rate));
    else if (ACT_tdst_ActionPlayer *player = ANI_ActionPlayer(anim))
        ANI_PlayerSetRate(&player->st_Player, rate);
}
int32_t AI_EvalFunc_ACTItemFlagsGet_C(OBJ_tdst_GameObject *object) {
    const ACT_tdst_ActionItem *item = CurrentItem(object);
    return item ? item->uc_ItemFlags : 0;
}
int32_t AI_EvalFunc_ACTActionFlagTest_C(OBJ_tdst_GameObject *object, int32_t mask) {
    // Tests the current item's flags, despite the name, and returns the matching bits rather than
    // 0 or 1.
    return AI_EvalFunc_ACTItemFlagsGet_C(object) & mask;
}
int32_t AI_EvalFunc_ACTItemWordGet_C(OBJ_tdst_GameObject *object) {
    const ACT_tdst_ActionItem *item = CurrentItem(object);
    return item ? item->uw_ItemWord : 0;
}
int32_t AI_EvalFunc_ACTItemWordTest_C(OBJ_tdst_GameObject *object, int32_t mask) {
    return AI_EvalFunc_ACTItemWordGet_C(object) & mask;
}
// The item word of the item that would follow the current one, without moving the action on. Zero
// also means no kit, no current action or no following item.
int32_t AI_EvalFunc_ACTNextItemGet_C(OBJ_tdst_GameObject *object) {
    const ANI_tdst_Anim *anim = Animated(object);
    const ACT_tdst_Action *action = anim ? anim->pst_CurrentAction : nullptr;
    if (!action) return 0;
    // Past the last item the action goes to its loop item. With 4 items, item 2 is followed by 3,
    // and item 3 by uc_LoopItem.
    const int32_t next = anim->uc_CurrentItem + 1 < action->uc_NbItems ? anim->uc_CurrentItem + 1 : action->uc_LoopItem;
    // A loop item at or beyond the item count names no item, so the answer is 0 and the array is
    // not read.
    return next < action->uc_NbItems ? action->dst_Items[next].uw_ItemWord : 0;
}
int32_t AI_EvalFunc_ACTNextItemTest_C(OBJ_tdst_GameObject *object, int32_t mask) {
    return AI_EvalFunc_ACTNextItemGet_C(object) & mask;
}
int32_t AI_EvalFunc_ACTActionFinished_C(OBJ_tdst_GameObject *object) {
    const ANI_tdst_Anim *anim = Animated(object);
    const ACT_tdst_ActionPlayer *player = anim ? ANI_ActionPlayer(anim) : nullptr;
    // An object without an action player reports 0, the same as an action still playing, so a
    // script waiting for the end would not see it finish.
    return player && (player->uw_Mode & ACT_C_Mode_Finished) ? 1 : 0;
}
int32_t AI_EvalFunc_ACTTransitionPending_C(OBJ_tdst_GameObject *object) {
    const ANI_tdst_Anim *anim = Animated(object);
    // The pending record is marked empty by ACT_C_NoAction, not by 0, since 0 is a real action
    // number.
    return anim && anim->st_Pending.uw_Action != ACT_C_NoAction ? 1 : 0;
}
int32_t AI_EvalFunc_ANIRecordValueGet_C(OBJ_tdst_GameObject *object) {
    const ANI_tdst_Anim *anim = Animated(object);
    // The 16-bit word is read as signed, so a stored 0xFFFF comes back as -1, just like an object
    // without a kit.
    return anim ? int16_t(anim->uw_Target) : -1;
}
// Makes the object's kit share the source's actions slot by slot. The action pointers are shared
// with a reference taken, so the action data is not duplicated.
void AI_EvalFunc_ACTKitCopyActions_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *source) {
    const uint16_t n = CommonSlots(object, source);
    if (!n) return;
    ACT_tdst_ActionKit *kit = Animated(object)->pst_ActionKit;
    const ACT_tdst_ActionKit *from = Animated(source)->pst_ActionKit;
    for (uint16_t i = 0; i < n; ++i) {
        // An empty source slot leaves the object's own action in place, so the copy overlays the
        // kit rather than replacing it.
        if (!from->dpst_Actions[i]) continue;
        Put(&kit->dpst_Actions[i], from->dpst_Actions[i]);
        // The saved table, when the kit has one, receives the same action with a reference of its
        // own, so both tables agree on the copied slots.
        if (kit->dpst_SavedInit) Put(&kit->dpst_SavedInit[i], from->dpst_Actions[i]);
    }
}
// Empties the object's slots wherever the source has an action. The source's table serves as a
// list of slot numbers: the two actions need not be the same.
void AI_EvalFunc_ACTKitFreeActions_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *source) {
    const uint16_t n = CommonSlots(object, source);
    if (!n) return;
    ACT_tdst_ActionKit *kit = Animated(object)->pst_ActionKit;
    const ACT_tdst_ActionKit *from = Animated(source)->pst_ActionKit;
    for (uint16_t i = 0; i < n; ++i) {
        if (!from->dpst_Actions[i]) continue;
        ACT_FreeAction(&kit->dpst_Actions[i], 0);
        // A null slot makes KitAction refuse the number from now on, instead of finding the
        // released action.
        kit->dpst_Actions[i] = nullptr;
        if (kit->dpst_SavedInit) {
            ACT_FreeAction(&kit->dpst_SavedInit[i], 0);
            kit->dpst_SavedInit[i] = nullptr;
        }
    }
}
void AI_EvalFunc_ACTKitActionsCopyRange_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *source, int32_t first,
                                          int32_t last, int32_t force) {
    const uint16_t n = CommonSlots(object, source);
    if (!n) return;
    // Both ends are included. With 8 common slots, 0 to 7 is the widest range and 5 to 5 takes one
    // slot; 6 to 8 is refused whole, not cut short. Objects without two kits have already returned
    // silently.
    if (first < 0 || first > last || last >= n) {
        AI_ScriptError("action slots outside the action kits");
        return;
    }
    ACT_KitShareRange(Animated(object)->pst_ActionKit, Animated(source)->pst_ActionKit, first, last, force);
}
void AI_EvalFunc_ACTKitActionsShare_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *source, int32_t first,
                                      int32_t last) {
    AI_EvalFunc_ACTKitActionsCopyRange_C(object, source, first, last, 0);
}
void AI_EvalFunc_ACTKitRestoreInit_C(OBJ_tdst_GameObject *object) {
    if (ANI_tdst_Anim *anim = Animated(object)) ACT_ActionRestoreInit(anim->pst_ActionKit, 0);
}
// Total length of an action, counting repeats. A bad number is a script error and gives 0.
float AI_EvalFunc_ACTActionDurationGet_C(OBJ_tdst_GameObject *object, int32_t action) {
    const ACT_tdst_Action *a = KitAction(object, action);
    float sum = 0.0f;
    // The null test sits in the loop condition, so a missing action leaves the sum at 0. Items of
    // 0.5 played twice and 1.0 played once add up to 2.0; a repeat count of 0 adds nothing.
    for (uint8_t i = 0; a && i < a->uc_NbItems; ++i)
        sum += ACT_ItemDuration(&a->dst_Items[i]) * float(a->dst_Items[i].uc_Repeat);
    return sum;
}
// Length of a single pass through the item; uc_Repeat is not applied, unlike in the whole action's
// duration.
float AI_EvalFunc_ACTActionItemDurationGet_C(OBJ_tdst_GameObject *object, int32_t action, int32_t item) {
    const ACT_tdst_ActionItem *it = Item(KitAction(object, action), item);
    return it ? ACT_ItemDuration(it) : 0.0f;
}
int32_t AI_EvalFunc_ACTActionItemCountGet_C(OBJ_tdst_GameObject *object, int32_t action) {
    const ACT_tdst_Action *a = KitAction(object, action);
    return a ? a->uc_NbItems : 0;
}
int32_t AI_EvalFunc_ACTKitIs_C(OBJ_tdst_GameObject *object) { return Animated(object) ? 1 : 0; }

int32_t AI_ACTPlayerIsActive(const ANI_tdst_Anim *anim) {
    // Both the activity bit and the pointer are required: a player that exists but is not marked
    // active counts as inactive.
    return anim && (anim->uc_Activity & ANI_C_Active_Partial) && anim->pst_Partial ? 1 : 0;
}

int32_t AI_EvalFunc_ACTPlayerActionGet_C(OBJ_tdst_GameObject *object) {
    const ACT_tdst_ActionPlayer *partial = ActivePartial(object);
    // Here -1 means no active partial player, which keeps action 0 distinguishable.
    return partial ? partial->uw_Action : -1;
}
void AI_EvalFunc_ACTPlayerActionSet_C(OBJ_tdst_GameObject *object, int32_t action) {
    // The number is checked unmasked, so a restart number with bit 31 set is refused here.
    if (KitAction(object, action)) ACT_PlayerSetAction(object, action, 0);
}
// A null object also counts as idle.
int32_t AI_EvalFunc_ACTPlayerIsIdle_C(OBJ_tdst_GameObject *object) { return ActivePartial(object) ? 0 : 1; }
// The integer is ignored, but it stays in the signature because the evaluator below takes one from
// the script.
void AI_EvalFunc_ACTPlayerStop_C(OBJ_tdst_GameObject *object, int32_t) {
    if (ActivePartial(object)) ACT_ClearActionFlag(object);
}

// From here on, each evaluator binds a typed function to its script node. The argument types after
// the function must match its parameters in number and order.
AI_tdst_Node *AI_EvalFunc_ACTCurrentActionGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_ACTCurrentActionGet_C, Obj>(node);
}
AI_tdst_Node *AI_EvalFunc_ACTActionSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_ACTActionSet_C, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ACTItemFlagsGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_ACTItemFlagsGet_C, Obj>(node);
}
AI_tdst_Node *AI_EvalFunc_ACTActionFlagTest(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_ACTActionFlagTest_C, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ACTActionFinished(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_ACTActionFinished_C, Obj>(node);
}
AI_tdst_Node *AI_EvalFunc_ACTTransitionPending(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_ACTTransitionPending_C, Obj>(node);
}
AI_tdst_Node *AI_EvalFunc_ACTItemGet(AI_tdst_Node *node) { return MakeEvaluator<&AI_EvalFunc_ACTItemGet_C, Obj>(node); }
AI_tdst_Node *AI_EvalFunc_ANIRecordValueGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_ANIRecordValueGet_C, Obj>(node);
}
AI_tdst_Node *AI_EvalFunc_ACTKitActionsCopyRange(AI_tdst_Node *node) {
    // Bound to the Share function, which takes four arguments and fixes force at 0; the C function
    // with this evaluator's name needs a fifth.
    return MakeEvaluator<&AI_EvalFunc_ACTKitActionsShare_C, Obj, Other, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ACTKitActionsCopyRangeForced(AI_tdst_Node *node) {
    return MakeEvaluator<&CopyRangeForced, Obj, Other, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ACTKitRestoreInit(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_ACTKitRestoreInit_C, Obj>(node);
}
AI_tdst_Node *AI_EvalFunc_ACTActionRestart(AI_tdst_Node *node) { return MakeEvaluator<&ActionRestart, Obj, Int, Int>(node); }
AI_tdst_Node *AI_EvalFunc_ACTActionSetRate(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_ACTActionSetRate_C, Obj, Int, Float>(node);
}
AI_tdst_Node *AI_EvalFunc_ACTItemWordGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_ACTItemWordGet_C, Obj>(node);
}
AI_tdst_Node *AI_EvalFunc_ACTItemWordTest(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_ACTItemWordTest_C, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ACTKitIs(AI_tdst_Node *node) { return MakeEvaluator<&AI_EvalFunc_ACTKitIs_C, Obj>(node); }
AI_tdst_Node *AI_EvalFunc_ACTActionDurationGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_ACTActionDurationGet_C, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ACTActionItemDurationGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_ACTActionItemDurationGet_C, Obj, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ACTActionSetEx(AI_tdst_Node *node) {
    // Goes through the local adapter, since the C function's narrow parameters do not match the
    // script's integers.
    return MakeEvaluator<&ActionSetEx, Obj, Int, Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ACTActionItemCountGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_ACTActionItemCountGet_C, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ACTKitFreeActions(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_ACTKitFreeActions_C, Obj, Other>(node);
}
AI_tdst_Node *AI_EvalFunc_ACTKitCopyActions(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_ACTKitCopyActions_C, Obj, Other>(node);
}
AI_tdst_Node *AI_EvalFunc_ACTPlayerActionGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_ACTPlayerActionGet_C, Obj>(node);
}
AI_tdst_Node *AI_EvalFunc_ACTPlayerActionSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_ACTPlayerActionSet_C, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ACTPlayerIsIdle(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_ACTPlayerIsIdle_C, Obj>(node);
}
AI_tdst_Node *AI_EvalFunc_ACTPlayerWordGet(AI_tdst_Node *node) { return MakeEvaluator<&PlayerWordGet, Obj>(node); }
AI_tdst_Node *AI_EvalFunc_ACTPlayerStop(AI_tdst_Node *node) {
    // The Int must stay even though the function ignores its value, as it accounts for the
    // script's second argument.
    return MakeEvaluator<&AI_EvalFunc_ACTPlayerStop_C, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ACTPlayerItemFlagsGet(AI_tdst_Node *node) {
    return MakeEvaluator<&PlayerItemFlagsGet, Obj>(node);
}
AI_tdst_Node *AI_EvalFunc_ACTPlayerItemFlagsTest(AI_tdst_Node *node) {
    return MakeEvaluator<&PlayerItemFlagsTest, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ACTPlayerItemWordGet(AI_tdst_Node *node) { return MakeEvaluator<&PlayerItemWordGet, Obj>(node); }
AI_tdst_Node *AI_EvalFunc_ACTPlayerItemWordTest(AI_tdst_Node *node) {
    return MakeEvaluator<&PlayerItemWordTest, Obj, Int>(node);
}
