// Not built: the fog-zone modifier's view pass, until sound zones, portal zones and the modifier built-ins. No zone is applied.
#include "engine/modifiers/MDFrender.h"

void MDF_FogZone_PrepareView(WOR_tdst_World *) {}
