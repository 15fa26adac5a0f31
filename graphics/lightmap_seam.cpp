/*
 * Does nothing in either call; the page passed in is ignored.
 */
#include "graphics/light.h"

void LIGHT_DrawQueued() {}
void LIGHT_ReleasePage(void *) {}
