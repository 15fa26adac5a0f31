// The application's links, alone in their file: the script engine reads them
// without pulling in the world reset and change.
#include "engine/world_change.h"

ENG_tdst_AppLinks ENG_gst_AppLinks = {};
