// The local settings (localised texts by section and key) as start-up sees
// them. Not built yet: this is a seam; loading succeeds and every text is empty.
#pragma once

class PCLocalSettings {
public:
    bool Load();
    const char *GetText(const char *section, const char *key) const;
};

extern PCLocalSettings *g_pLocalSettings;
