// Reading kit and action files (the key loader's callbacks for their keys).
//
// Fields of the normal layout that streamed files leave out are read with the
// not-in-stream flag, and a kit's slot count follows the layout in use. A file
// whose counts do not fit it logs one "ACT:" line and is refused (null); the
// keys a file names are queued only once the whole file is accepted.
#pragma once

#include <cstdint>

#include "engine/animation/ACTstruct.h"

ACT_tdst_ActionKit *ACT_ReadActionKit(const void *data, uint32_t length);
ACT_tdst_Action *ACT_ReadAction(const void *data, uint32_t length);
void *ACT_LoadActionKit(uint32_t position);
void *ACT_LoadAction(uint32_t position);
