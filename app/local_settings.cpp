#include "app/local_settings.h"

PCLocalSettings *g_pLocalSettings = nullptr;

bool PCLocalSettings::Load() { return true; }
const char *PCLocalSettings::GetText(const char *, const char *) const { return ""; }
