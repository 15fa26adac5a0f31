// What the level objects share to tell others: whether the object lists are
// enabled (GlobalState word 70), a level event (id 2) to one object at once
// or after a delay, and the trigger broadcast (id 2, code 352) to the
// registry's listeners.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct AI_tdst_Message;

bool IO_ListsEnabled();
// Id 2 from the sender with the code in +40, the second object in +4 and the value in +32.
void IO_SendEvent(OBJ_tdst_GameObject *target, OBJ_tdst_GameObject *sender, int32_t code, float delay,
                  uint32_t second = 0, float value = 0.0f);
// The event number to the registry's listeners; nothing for -1 or while the lists are off.
void IO_BroadcastEvent(OBJ_tdst_GameObject *sender, int32_t number);
// A start: message 110 or level event 206. A stop: message 111 or level event 207.
bool IO_IsStartMessage(const AI_tdst_Message &message);
bool IO_IsStopMessage(const AI_tdst_Message &message);
// The trigger broadcast of an object with its own word 2 as event number
// (what the companion sends for the object she has served).
void fn_BroadcastEvent352(OBJ_tdst_GameObject *object);
