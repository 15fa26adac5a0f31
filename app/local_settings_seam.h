// Seam: the local settings' text store and region, until the settings are built.
// SetText keeps nothing; the region is 0.
#pragma once

void PCLocalSettings_SetText(const char *section, const char *key, const char *value);
int PCLocalSettings_GetRegion();
