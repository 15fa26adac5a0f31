// Not built: the type-31 modifier, until deformers and object effects. No object has one: no counts.
#include "engine/modifiers/MDFtype31.h"

bool MDF_Type31Counts(OBJ_tdst_GameObject *, uint32_t *, uint32_t *) { return false; }
