// The world change and the world reset that the engine frame applies. They
// need the world files and the object reset, not built yet: a seam.
#pragma once

void ENG_ResetWorlds();
void ENG_ApplyWorldChange();
