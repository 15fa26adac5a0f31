// The application shell's links into the engine; see world_change.h. Apart
// from the world change so that modules reading them do not bring it in.
#include "engine/world_change.h"

ENG_tdst_AppLinks ENG_gst_AppLinks = {};
