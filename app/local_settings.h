// The local settings (localised texts by section and key) as start-up sees
// them. Not built yet: this is a seam; loading succeeds, every text is empty, texts set
// are not kept and the region is 0.
#pragma once

class PCLocalSettings {
public:
    bool Load();
    const char *GetText(const char *section, const char *key) const;
    void SetText(const char *section, const char *key, const char *value);
    int GetRegion() const; // 1 for "NA", else 0
};

extern PCLocalSettings *g_pLocalSettings;
