// Not built: the shared text object. Nothing is freed.
#include "graphics/effects.h"

void TextObj_FreeShared() {}
