#include "app/local_settings.h"

PCLocalSettings *g_pLocalSettings = nullptr;

bool PCLocalSettings::Load() { return true; }
const char *PCLocalSettings::GetText(const char *, const char *) const { return ""; }
void PCLocalSettings::SetText(const char *, const char *, const char *) {}
int PCLocalSettings::GetRegion() const { return 0; }
