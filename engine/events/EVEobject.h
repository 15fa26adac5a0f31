// What game objects call in the event-track services: the object's event-track
// record. Not built yet: seams that make no record and do nothing.
#pragma once

struct OBJ_tdst_GameObject;

void *EVE_CreateRecord(OBJ_tdst_GameObject *object);
void EVE_FreeRecord(void *record);
void *EVE_CopyRecord(void *record);
// Every track back to its start.
void EVE_ResetRecord(void *record);
// After a game object with event tracks is loaded: its run state for each
// track of its list, the list linked, and with takeReference one more use of
// the list.
void EVE_AttachObjectTracks(OBJ_tdst_GameObject *object, int takeReference);
