// Script messages: each object with identity flag 0x8000 holds five message
// slots and a count, read newest first; a message to a full list and a
// message sent with a delay wait in the delayed list, which the script pass
// delivers first each frame. Delayed messages survive a time rewind: a rewind
// before their due time makes them due again, one before their posting
// removes them; delivered ones stay 13 s for that. Main thread.
#pragma once

#include <cstdint>

#include "ai/AIstruct.h"

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;

// The message the reading built-ins give when there is nothing to give.
extern AI_tdst_Message AI_gst_EmptyMessage;

// Sends the message (a sender of 0 becomes the current object, in the
// caller's message); a full list posts it with delay 0. 1 when it was put in a slot.
int AI_EvalFunc_MSGSend_C(OBJ_tdst_GameObject *object, AI_tdst_Message *message);
void AI_EvalFunc_MSGSendSimple_C(OBJ_tdst_GameObject *object, int32_t id, int32_t int1);
void AI_EvalFunc_MSGSendInts_C(OBJ_tdst_GameObject *object, int32_t id, int32_t int1, int32_t int2);
void AI_EvalFunc_MSGSendFull_C(OBJ_tdst_GameObject *object, int32_t id, OBJ_tdst_GameObject *sender,
                               OBJ_tdst_GameObject *second, const MATH_tdst_Vector *vector1,
                               const MATH_tdst_Vector *vector2, float float1, float float2, int32_t int1, int32_t int2);
// Sends {current object, id, int1}, then plays the sound event on the object
// (group 0 music, 1 voices, 2 effects); the play handle, -1 when nothing plays.
int32_t AI_EvalFunc_MSGSendWithSound_C(OBJ_tdst_GameObject *object, int32_t group, int32_t soundEvent, int32_t id,
                                       int32_t int1);
// Sends the message to every object of every loaded world that runs its AI
// this frame (control 0x40000, not 0x400000) and has identity 0x20 and 0x8000.
void AI_EvalFunc_MSGSendAll_C(AI_tdst_Message *message);
void AI_EvalFunc_MSGSendDelayed_C(OBJ_tdst_GameObject *object, AI_tdst_Message *message, float seconds);
int32_t AI_EvalFunc_MSGCount_C(OBJ_tdst_GameObject *object);
AI_tdst_Message *AI_EvalFunc_MSGGetLast_C(OBJ_tdst_GameObject *object);
AI_tdst_Message *AI_EvalFunc_MSGGet_C(OBJ_tdst_GameObject *object, int32_t index);
int AI_EvalFunc_MSGExists_C(OBJ_tdst_GameObject *object, int32_t id, int32_t bits);
// Index of the first message of the id whose first integer is int1 (-1: any); -1 when none.
int32_t AI_EvalFunc_MSGFind_C(OBJ_tdst_GameObject *object, int32_t id, int32_t int1);
// Name map: AI_EvalFunc_MSGRemove_C = AI_EvalFunc_MSGTakeAt_C.
AI_tdst_Message *AI_EvalFunc_MSGTakeAt_C(OBJ_tdst_GameObject *object, int32_t index);
AI_tdst_Message *AI_EvalFunc_MSGTakeById_C(OBJ_tdst_GameObject *object, int32_t id);
void AI_EvalFunc_MSGClearAll_C(OBJ_tdst_GameObject *object);
void AI_EvalFunc_MSGClear_C(AI_tdst_Message *message);
// Gives the object a message list.
void AI_EvalFunc_MSGEnable_C(OBJ_tdst_GameObject *object);

// The object ID 8062 remembers.
extern OBJ_tdst_GameObject *AI_gpst_MessageOwner;

// Evaluators; the target is the called object.
AI_tdst_Node *AI_EvalFunc_MSGSend(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MSGSendFull(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MSGSendWithSound(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MSGSendAll(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MSGSendAllOwner(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MSGGetLast(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MSGClearAll(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MSGEnable(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MSGSendSimple(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MSGTakeById(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MSGExists(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MSGGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MSGGetById(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MSGCount(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MSGSetOwner(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MSGClear(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MSGSendDelayed(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MSGSendInts(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MSGFind(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MSGTakeAt(AI_tdst_Node *node);

void AI_PostDelayedMessage(OBJ_tdst_GameObject *target, const AI_tdst_Message *message, float seconds);
// Delivers the delayed messages that are due, at the start of the script pass.
void AI_ProcessDelayedMessages();
// Forgets the delayed messages to or about the object.
void AI_RemoveDelayedMessagesOf(OBJ_tdst_GameObject *object);
