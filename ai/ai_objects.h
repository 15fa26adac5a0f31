// What game objects call in the script engine: their script instance, their
// callbacks, delayed messages and the engine's object lists. The script
// engine is not built yet: seams that do nothing (no instance is ever copied).
#pragma once

struct OBJ_tdst_GameObject;

constexpr int AI_C_Callback_Remove = 6;

void AI_FreeInstance(void *instance);
void *AI_CopyInstance(void *instance, int keepInitialStates);
void AI_ReinitInstance(void *instance);
// Clears the instance's last field when its object is detached from a world.
void AI_DetachInstance(void *instance);
// The instance's post-load pass, run once after its world is loaded.
void AI_InstancePostLoad(void *instance);
void AI_DropDelayedMessages(OBJ_tdst_GameObject *object);
// Takes the object out of the script engine's object list (w_Id1, w_Id2).
void AI_RemoveFromObjectList(OBJ_tdst_GameObject *object);
void AI_ResetObjectGroups();
void AI_SetFloatEpsilon(float epsilon);
