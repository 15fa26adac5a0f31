/*
 * Satisfies its callers with stateless functions, so they may run in any order.
 */
#include "app/local_settings_seam.h"

void PCLocalSettings_SetText(const char *, const char *, const char *) {}
int PCLocalSettings_GetRegion() { return 0; }
