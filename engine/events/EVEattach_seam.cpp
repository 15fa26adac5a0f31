/*
 * Defines EVE_AttachObjectTracks with an empty body: no runs, linking or reference.
 */
#include "engine/events/EVEobject.h"

void EVE_AttachObjectTracks(OBJ_tdst_GameObject *, int) {}
