// The local settings: the texts and switches of one localised edition, read
// once at start-up from "qor4pclocal.dat" (the data pack's entry, or the file
// in the game folder when there is no pack) and answered for the whole run.
//
// The file is INI-like: lines split at every CR and LF, ";" at the start of a
// line makes a comment, "[name]" opens (or reopens) a section, "key=value"
// inside a section sets a key; keys and values lose their surrounding spaces
// and an empty value is stored as one blank. Texts are bytes of the
// Windows-1252 code page; the wide forms convert them to UTF-16. A missing
// section or key answers " ". The static result buffers of the key-name and
// wide-text calls make them non-reentrant. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>

class PCLocalSettings {
public:
    static constexpr size_t kMaxLine = 2047;

    bool Load();
    // Parses one buffer of file text (no terminator needed).
    void Parse(const char *text, size_t size);
    void ProcessLine(const char *line);

    const char *GetText(const char *section, const char *key) const;
    const char16_t *GetWideText(const char *section, const char *key) const;
    void SetText(const char *section, const char *key, const char *value);
    void Clear();

    int GetLanguage() const; // "English" 0, "French" 1, "German" 2, "Spanish" 3, "Italian" 4
    int GetRegion() const;   // 1 for "NA", else 0

    // The name of a key for prompts and menus; device 255 (nothing bound) gives " ".
    const char *GetKeyName(uint32_t device, uint32_t code, bool shortForm) const;
    const char16_t *GetWideKeyName(uint32_t device, uint32_t code, bool shortForm) const;

private:
    using Keys = std::map<std::string, std::string>;
    std::map<std::string, Keys> m_sections;
    Keys *m_current = nullptr;
};

extern PCLocalSettings *g_pLocalSettings;
