// Action built-ins: the action an animated object plays from its action kit
// (with a transition, start frame or rate), its current action and item and
// their flag bytes and words, action and item durations, the sharing of kit
// slots between objects, and the partial ("action") player that plays kit
// actions on some bones. Evaluators act on the called object and reset the
// called pair. An object without animation record or kit gives 0 and changes
// nothing; an action or item number outside the kit is a script error and
// changes nothing.
#pragma once

#include <cstdint>

#include "ai/AIinterp.h"

struct OBJ_tdst_GameObject;

int32_t AI_EvalFunc_ACTCurrentActionGet_C(OBJ_tdst_GameObject *object);
int32_t AI_EvalFunc_ACTItemGet_C(OBJ_tdst_GameObject *object);
// ACT_SetAction, not forced, without transition; the start frame is cleared
// after. Both setters restart the action (forced) when bit 31 of its number is set.
void AI_EvalFunc_ACTActionSet_C(OBJ_tdst_GameObject *object, int32_t action);
void AI_EvalFunc_ACTActionSetEx_C(OBJ_tdst_GameObject *object, int32_t action, uint16_t target, uint8_t flags,
                                  uint8_t blend);
// Forced; the action player's rate then (deferred while the event pass runs).
void AI_EvalFunc_ACTActionSetRate_C(OBJ_tdst_GameObject *object, int32_t action, float rate);
int32_t AI_EvalFunc_ACTItemFlagsGet_C(OBJ_tdst_GameObject *object);
int32_t AI_EvalFunc_ACTActionFlagTest_C(OBJ_tdst_GameObject *object, int32_t mask);
int32_t AI_EvalFunc_ACTItemWordGet_C(OBJ_tdst_GameObject *object);
int32_t AI_EvalFunc_ACTItemWordTest_C(OBJ_tdst_GameObject *object, int32_t mask);
// The first 16-bit word of the item after the current one (the loop item
// after the last; 0 when the action ends there), and that word ANDed with the mask.
int32_t AI_EvalFunc_ACTNextItemGet_C(OBJ_tdst_GameObject *object);
int32_t AI_EvalFunc_ACTNextItemTest_C(OBJ_tdst_GameObject *object, int32_t mask);
int32_t AI_EvalFunc_ACTActionFinished_C(OBJ_tdst_GameObject *object);
int32_t AI_EvalFunc_ACTTransitionPending_C(OBJ_tdst_GameObject *object);
// The action the pending transition leads to (-1 when none).
int32_t AI_EvalFunc_ANIRecordValueGet_C(OBJ_tdst_GameObject *object);
// The object's kit takes the source kit's action in every slot the source fills.
void AI_EvalFunc_ACTKitCopyActions_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *source);
// Releases the object's actions in every slot the source kit fills.
void AI_EvalFunc_ACTKitFreeActions_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *source);
void AI_EvalFunc_ACTKitActionsShare_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *source, int32_t first,
                                      int32_t last);
// Slots first to last of the source kit (empty ones too with force).
void AI_EvalFunc_ACTKitActionsCopyRange_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *source, int32_t first,
                                          int32_t last, int32_t force);
void AI_EvalFunc_ACTKitRestoreInit_C(OBJ_tdst_GameObject *object);
// Seconds: each item's duration times its repeat count, summed.
float AI_EvalFunc_ACTActionDurationGet_C(OBJ_tdst_GameObject *object, int32_t action);
float AI_EvalFunc_ACTActionItemDurationGet_C(OBJ_tdst_GameObject *object, int32_t action, int32_t item);
int32_t AI_EvalFunc_ACTActionItemCountGet_C(OBJ_tdst_GameObject *object, int32_t action);
int32_t AI_EvalFunc_ACTKitIs_C(OBJ_tdst_GameObject *object);

struct ANI_tdst_Anim;
// The partial player: active while the animation record says so (and it exists).
int32_t AI_ACTPlayerIsActive(const ANI_tdst_Anim *anim);
int32_t AI_EvalFunc_ACTPlayerActionGet_C(OBJ_tdst_GameObject *object);
void AI_EvalFunc_ACTPlayerActionSet_C(OBJ_tdst_GameObject *object, int32_t action);
int32_t AI_EvalFunc_ACTPlayerIsIdle_C(OBJ_tdst_GameObject *object);
void AI_EvalFunc_ACTPlayerStop_C(OBJ_tdst_GameObject *object, int32_t value);

AI_tdst_Node *AI_EvalFunc_ACTCurrentActionGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ACTActionSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ACTItemFlagsGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ACTActionFlagTest(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ACTActionFinished(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ACTTransitionPending(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ACTItemGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ANIRecordValueGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ACTKitActionsCopyRange(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ACTKitActionsCopyRangeForced(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ACTKitRestoreInit(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ACTActionRestart(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ACTActionSetRate(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ACTItemWordGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ACTItemWordTest(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ACTKitIs(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ACTActionDurationGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ACTActionItemDurationGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ACTActionSetEx(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ACTActionItemCountGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ACTKitFreeActions(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ACTKitCopyActions(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ACTPlayerActionGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ACTPlayerActionSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ACTPlayerIsIdle(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ACTPlayerWordGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ACTPlayerStop(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ACTPlayerItemFlagsGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ACTPlayerItemFlagsTest(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ACTPlayerItemWordGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ACTPlayerItemWordTest(AI_tdst_Node *node);
