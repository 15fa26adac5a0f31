// In-game menu and message built-ins (16100-16185, 16214-16231): the
// interface scripts build their in-game menus, message boxes and overlays in
// the in-game menu manager (menus/ingame/CGameMenuManager.h) piece by piece
// and address every piece by handle; the creating built-ins make the called
// object the owner of what they create. Every handle is checked by the
// manager: a bad one is refused with a logged line and no effect.
//
// The scripts name the manager's objects by older names:
//
// | scripts' name                                   | manager object                  |
// |-------------------------------------------------|---------------------------------|
// | element (OVLElement*, OVL_CreateElementKindA)   | item (OVL_CreateItem)           |
// | sequence (OVLSequence*, OVL_CreateElementKindB) | display element (OVL_CreateElement), main = A, second = B |
// | sequence step (timed: a string; plain: a text reference) | string part / text-reference part |
// | step integers 0-4, vectors 0-1                  | string index, font, flags, normal and highlight colour; position, letter size |
// | combined action, OVL_CreateCombinedElement      | action list                     |
// | focus action, OVL_CreateValueAction             | select-item action              |
// | refresh action, OVL_CreateCallAction            | navigate action                 |
// | close action, OVL_CreateTripleValueAction       | close-page action               |
// | open action, OVL_CreateIndirectAction           | open-page action                |
// | answer action, OVL_CreatePageAction             | answer action                   |
// | OVL_CreateTimedElement                          | OVL_CreateFade                  |
// | press / release / stick condition               | button / button-release / stick condition |
// | OVL_CreateBasePage                              | OVL_CreatePage                  |
// | OVL_SetSlotElement                              | OVL_SetSlotPage                 |
// | OVL_GetElementRank                              | OVL_GetSelectedItem             |
// | page focus (OVLPageFocus, OVLPageFocusSet)      | the page's Select               |
// | element activation                              | the item's highlight            |
// | OVLPageAddItem / AddSubItem                     | OVLPageAddAction / AddFade      |
// | OVLElementAddItem / AddSubItem                  | OVLElementAddAction / AddFade   |
// | OVLItemLink / OVLItemSetTarget                  | OVLActionLink / OVLActionAddCondition |
// | OVLSequenceQuery                                | OVLSequenceAddEffect            |
// | OVLConditionButton / OVLConditionStick          | OVLPressConditionCreate / OVLStickConditionCreate |
//   (the twins AI_EvalFunc_OVLConditionButton_C and AI_EvalFunc_OVLConditionStick_C are
//   AI_EvalFunc_OVLPressConditionCreate_C and AI_EvalFunc_OVLStickConditionCreate_C)
//
// The parts of the sequences write into one text object the manager's shell
// provides (OVL_MenuText); its strings are addressed by the step's string index.
#pragma once

#include "ai/builtins/AIfrontend.h"

#include <cstdint>

#include "ai/AIstruct.h"

struct AI_tdst_Message;
struct MATH_tdst_Vector;
struct OBJ_tdst_GameObject;

// The text a script accumulates (16218) and a list page takes over (16223).
constexpr int AI_C_TextAccumulatorSize = 256;
extern char AI_gac_TextAccumulator[AI_C_TextAccumulatorSize];

// C twins called by compiled scripts (handles of the manager's tables).
void AI_EvalFunc_OVLDestroyOwned_C(OBJ_tdst_GameObject *owner);
int AI_EvalFunc_OVLMessageShown_C();
// The front end's answer to the message on screen (the message id is not
// consulted): 0 none yet, 1 to 3 the button, 0x10000 no box, 0x20000 another.
int AI_EvalFunc_OVLFrontEndResult_C(int32_t message);
// Shows a message in the display slot with the focus and three button texts
// (empty ones absent); answers its id.
int AI_EvalFunc_OVLMessageShow_C(const char *title, int32_t slot, int32_t focus, const char *text2, const char *text3,
                                 const char *text4);
// The focused item of the page (its rank in the manager's items), 0 when none.
int AI_EvalFunc_OVLPageFocusGet_C(int32_t page);
// Creates a base page and registers its kind from the title with the front end.
int AI_EvalFunc_OVLElementCreate_C(OBJ_tdst_GameObject *owner, const char *title);
// The creators compiled scripts call (the name the evaluators take is not kept).
int AI_EvalFunc_OVLItemCreate_C(OBJ_tdst_GameObject *owner);
int AI_EvalFunc_OVLSequenceCreate_C(OBJ_tdst_GameObject *owner);
int AI_EvalFunc_OVLActionCombinedCreate_C(OBJ_tdst_GameObject *owner, int32_t action1, int32_t action2);
int AI_EvalFunc_OVLActionFocusCreate_C(OBJ_tdst_GameObject *owner, int32_t item);
int AI_EvalFunc_OVLActionCloseCreate_C(OBJ_tdst_GameObject *owner, int32_t code, int32_t page, int32_t value);
int AI_EvalFunc_OVLActionOpenCreate_C(OBJ_tdst_GameObject *owner, int32_t page, int32_t reset, int32_t mode);
// The message is copied into the action.
int AI_EvalFunc_OVLActionMessageCreate_C(OBJ_tdst_GameObject *owner, const AI_tdst_Message *message);
int AI_EvalFunc_OVLActionSoundCreate_C(OBJ_tdst_GameObject *owner, int32_t group, int32_t soundEvent);
int AI_EvalFunc_OVLActionAnswerCreate_C(OBJ_tdst_GameObject *owner, int32_t value);
int AI_EvalFunc_OVLFadeCreate_C(OBJ_tdst_GameObject *owner, int32_t kind, int32_t from, int32_t to, float duration,
                                float delay, float end);
// Installs the page as the layout of the message slot.
void AI_EvalFunc_OVLMessageSlotSet_C(int32_t slot, int32_t page);
int AI_EvalFunc_OVLPressConditionCreate_C(OBJ_tdst_GameObject *owner, int32_t pad, int32_t button);
int AI_EvalFunc_OVLStickConditionCreate_C(OBJ_tdst_GameObject *owner, int32_t pad, int32_t stick,
                                          int32_t direction);
// Opens an idle page; the front end is told of the page whatever its state.
void AI_EvalFunc_OVLPageOpen_C(int32_t page, int32_t reset, int32_t mode);
// page -1: the top page. Closes it with the code when it is open.
void AI_EvalFunc_OVLPageCommand_C(int32_t page, int32_t code);
int AI_EvalFunc_OVLPageAddElement_C(int32_t page, int32_t element, int32_t list, int32_t makeDefault);
// Name map: AI_EvalFunc_OVLPageAddItem_C = AI_EvalFunc_OVLPageAddAction_C,
//           AI_EvalFunc_OVLPageAddSubItem_C = AI_EvalFunc_OVLPageAddFade_C.
void AI_EvalFunc_OVLPageAddAction_C(int32_t page, int32_t action);
void AI_EvalFunc_OVLPageAddFade_C(int32_t page, int32_t fade, int32_t list);
// Name map: AI_EvalFunc_OVLElementAddItem_C = AI_EvalFunc_OVLElementAddAction_C,
//           AI_EvalFunc_OVLElementAddSubItem_C = AI_EvalFunc_OVLElementAddFade_C.
void AI_EvalFunc_OVLElementAddAction_C(int32_t element, int32_t action);
void AI_EvalFunc_OVLElementAddFade_C(int32_t element, int32_t fade, int32_t list);
void AI_EvalFunc_OVLElementSetLink_C(int32_t element, int32_t sequence);
// Name map: AI_EvalFunc_OVLItemLink_C = AI_EvalFunc_OVLActionLink_C,
//           AI_EvalFunc_OVLItemSetTarget_C = AI_EvalFunc_OVLActionAddCondition_C.
void AI_EvalFunc_OVLActionLink_C(int32_t combined, int32_t action);
void AI_EvalFunc_OVLActionAddCondition_C(int32_t action, int32_t condition);
void AI_EvalFunc_OVLSequenceAddTimedStep_C(OBJ_tdst_GameObject *owner, int32_t sequence, const char *text,
                                           int32_t stringIndex, int32_t font, int32_t flags, int32_t normal,
                                           int32_t highlight, const MATH_tdst_Vector *position,
                                           const MATH_tdst_Vector *letterSize);
// The text reference: file key (-1 none) and entry.
void AI_EvalFunc_OVLSequenceAddStep_C(OBJ_tdst_GameObject *owner, int32_t sequence, int32_t fileKey, int32_t entry,
                                      int32_t stringIndex, int32_t font, int32_t flags, int32_t normal,
                                      int32_t highlight, const MATH_tdst_Vector *position,
                                      const MATH_tdst_Vector *letterSize);
// Name map: AI_EvalFunc_OVLSequenceQuery_C = AI_EvalFunc_OVLSequenceAddEffect_C.
void AI_EvalFunc_OVLSequenceAddEffect_C(int32_t sequence, int32_t key);
void AI_EvalFunc_OVLSequenceStepSet_C(int32_t sequence, int32_t step, const char *text);
// Name map: AI_EvalFunc_OVLPageFocusSet_C = AI_EvalFunc_OVLPageFocus_C.
// element -1: the page's default item.
void AI_EvalFunc_OVLPageFocus_C(int32_t page, int32_t element);
void AI_EvalFunc_OVLElementActivate_C(int32_t element, int32_t flag);

// The front end's game-settings options value (the options word's layout
// for bits 0-3, 9 and 16-27): the options word's twin by the name the menus
// model calls it.
inline int32_t AI_EvalFunc_OVLGameOptionsGet_C() { return AI_EvalFunc_FEOptionWordGet_C(); }

// Evaluators.
AI_tdst_Node *AI_EvalFunc_OVLRemoveOwner(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLPageOnTop(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLPageCreate(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLElementCreate(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLSequenceCreate(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLTopPageState(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLActionCombinedCreate(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLActionFocusCreate(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLActionCloseCreate(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLActionOpenCreate(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLActionMessageCreate(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLActionSoundCreate(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLActionAnswerCreate(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLFadeCreate(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLPageOpen(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLPageCommand(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLPageAddElement(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLPageAddAction(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLPageAddFade(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLElementAddAction(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLElementAddFade(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLElementSetLink(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLElementSetLink2(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLActionLink(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLActionAddCondition(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLCondPressCreate(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLCondStickCreate(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLSequenceAddTimedStep(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLSequenceAddStep(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLSequenceAddEffect(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLSequenceStepSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLElementPositionSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLCondReleaseCreate(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLPageFocusGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLStepsParamSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLPageFocus(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLElementActivate(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLMessageSlotSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLMessageShow(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLMessageClose(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLFrontEndResult(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLListCount(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLListRemove(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLListRefresh(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLListFirstVisible(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLListSelected(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLGridPageCreate(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLListPageCreate(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLGridCellSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLListAdd(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLActionRefreshCreate(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLListReset(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OVLListSelectedText(AI_tdst_Node *node);
