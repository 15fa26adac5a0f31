// Instance, model and global-table built-ins (6016-6018, 6028-6036): frame
// spreading, the model test, the AI byte of the extended record, the global
// object table (AI_gpst_MainActors, whose slots 0 and 1 the reference codes 1
// and 2 name) and the callbacks one object registers in another's instance.
// The C twins are what compiled scripts call.
#pragma once

#include <cstdint>

#include "ai/AIstruct.h"

struct OBJ_tdst_GameObject;

// True one AI pass in 2, 5 or 11, with a phase taken from the object's serial.
int AI_EvalFunc_AIEveryOtherFrame_C(OBJ_tdst_GameObject *object);
int AI_EvalFunc_AIEvery5Frames_C(OBJ_tdst_GameObject *object);
int AI_EvalFunc_AIEvery11Frames_C(OBJ_tdst_GameObject *object);
int AI_EvalFunc_AIModelIs_C(OBJ_tdst_GameObject *object, const AI_tdst_Model *model);
void AI_EvalFunc_AIByteSet_C(OBJ_tdst_GameObject *object, int32_t value);
// Slots 0 and 1; any other slot is a script error that changes nothing and reads none.
void AI_EvalFunc_AIGlobalSet_C(OBJ_tdst_GameObject *object, int32_t slot);
OBJ_tdst_GameObject *AI_EvalFunc_AIGlobalGet_C(int32_t slot);
void AI_EvalFunc_AIGlobalClear_C(int32_t slot);
// Registers {function, kind, object} in the holder's instance: the first free
// entry, else one more entry. An equal entry already there is kept and nothing
// is added, where a plain append would hold it twice: a script that registers
// on each run (the combat manager's clean-up, run every frame) would grow the
// array by one entry a run and run the callback as many times.
void AI_EvalFunc_AIKeyedEntryAdd_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *holder, int32_t kind,
                                   AI_tdst_Function *function);
// Frees the holder's first entry equal to {function, kind, object}.
void AI_EvalFunc_AIKeyedEntryRemove_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *holder, int32_t kind,
                                      AI_tdst_Function *function);

AI_tdst_Node *AI_EvalFunc_AIEveryOtherFrame(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_AIEvery5Frames(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_AIEvery11Frames(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_AIModelIs(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_AIByteGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_AIByteSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_AIGlobalSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_AIGlobalGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_AIGlobalClear(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_AIKeyedEntryAdd(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_AIKeyedEntryRemove(AI_tdst_Node *node);
