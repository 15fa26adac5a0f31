// Changing the identity flags of a live game object.
//
// The identity word says which sub-records exist; OBJ_ChangeIdentityFlags
// creates the records a new word adds and frees those it drops, so flags and
// records always agree. Bits that force others are added first (base and
// extended records, additional matrices); bits that cannot be added at run
// time (zone sets, group, the file-only bit, the script instance, a collision
// map without a visual) are dropped from the new word. The object's lists in
// the current world follow. Engine thread only.
#pragma once

#include <cstdint>

#include "engine/OBJects/OBJstruct.h"

// old is the word to compare with, or 0xFFFFFFFF for the object's own. Returns
// the result of the volume recomputation when the volume changed size, else 0.
int OBJ_ChangeIdentityFlags(OBJ_tdst_GameObject *object, uint32_t flags, uint32_t old);
