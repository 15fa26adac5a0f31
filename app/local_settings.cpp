/*
 * Loads the localised texts into a map of sections and answers look-ups from it. Load takes the
 * bytes from the data pack or the game folder, Parse cuts them into lines, and ProcessLine files a
 * key under m_current, the section opened last. The wide, language, region and key-name getters go
 * through GetText and so share its blank answer for a missing entry. Parsing again adds to the map
 * until Clear empties it.
 */
#include "app/local_settings.h"

#include "app/codepage.h"
#include "app/datapack.h"
#include "base/log.h"
#include "platform/files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <strings.h>
#include <vector>

PCLocalSettings *g_pLocalSettings = nullptr;

namespace {

constexpr const char *kFileName = "qor4pclocal.dat";
constexpr const char *kBlank = " ";
constexpr size_t kWideUnits = 512;
constexpr size_t kKeyNameBytes = 264;

std::string TrimSpaces(const std::string &text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    // For "  ab " the first position is 2 and the last is 3, so the length is 2. Tabs are not
    // trimmed.
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

int IndexOf(const char *text, const char *const *names, int count) {
    for (int i = 0; i < count; ++i)
        if (strcasecmp(text, names[i]) == 0) return i;
    // No match gives the first name, so an unknown or missing language counts as English and a
    // region as EMEA.
    return 0;
}

const char16_t *ToWide(const char *text, char16_t (&buffer)[kWideUnits]) {
    std::u16string wide = CP1252_ToUtf16(text);
    // Leaves room for the terminator, so longer texts are cut to 511 units.
    size_t units = std::min(wide.size(), kWideUnits - 1);
    std::copy_n(wide.begin(), units, buffer);
    buffer[units] = 0;
    return buffer;
}

bool ReadWhole(std::vector<char> &bytes) {
    // When there is a pack it is the sole source: an entry missing from it fails the load even if
    // the game folder has the file.
    if (DataPack *pack = DataPack::GetInstance()) {
        DataPackFile *file = pack->OpenFile(kFileName);
        if (!file) return false;
        bytes.resize(file->GetSize());
        bool complete = file->Read(file->GetSize(), bytes.data());
        file->Delete();
        return complete;
    }
    std::ifstream in(plat::ResolveGamePath(kFileName), std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

} // namespace

bool PCLocalSettings::Load() {
    std::vector<char> bytes;
    if (!ReadWhole(bytes)) return false;
    Parse(bytes.data(), bytes.size());
    LOG_Printf("Version: %s\n", GetText("P_MainMenu", "Version"));
    return true;
}

void PCLocalSettings::Parse(const char *text, size_t size) {
    // A buffer starts outside any section, so key lines before its first header are ignored.
    m_current = nullptr;
    size_t at = 0;
    while (at < size) {
        size_t end = at;
        while (end < size && text[end] != '\r' && text[end] != '\n' && text[end] != '\0') ++end;
        // A line longer than the format allows is cut to its first kMaxLine bytes.
        std::string line(text + at, std::min(end - at, kMaxLine));
        ProcessLine(line.c_str());
        // Steps over one terminator; the LF of a CR LF pair then makes an empty line, which
        // ProcessLine skips.
        at = end + 1;
    }
    m_current = nullptr;
}

void PCLocalSettings::ProcessLine(const char *text) {
    std::string line(text);
    if (line.empty() || line[0] == ';') return;
    size_t open = line.find('['), close = line.rfind(']');
    if (open != std::string::npos && close != std::string::npos && close > open + 1) {
        // An existing section keeps its keys when it is reopened. Map nodes do not move, so the
        // pointer stays good while other sections are added.
        m_current = &m_sections[TrimSpaces(line.substr(open + 1, close - open - 1))];
        return;
    }
    // The first '=' splits the line, so "a=b=c" sets a to "b=c".
    size_t equals = line.find('=');
    if (equals == std::string::npos || !m_current) return;
    std::string key = TrimSpaces(line.substr(0, equals));
    if (key.empty()) return;
    std::string value = TrimSpaces(line.substr(equals + 1));
    if (value.empty()) value = kBlank;
    // A repeated key is reported, and the later value wins.
    if (m_current->count(key))
        LOG_Printf("[Warning] PCLocalSettings::ProcessLine() - Key '%s' is already defined\n", key.c_str());
    (*m_current)[key] = value;
}

const char *PCLocalSettings::GetText(const char *section, const char *key) const {
    auto s = m_sections.find(section);
    if (s == m_sections.end()) return kBlank;
    auto k = s->second.find(key);
    // The pointer leads into the map and lasts until this key is set again or Clear runs.
    return k == s->second.end() ? kBlank : k->second.c_str();
}

const char16_t *PCLocalSettings::GetWideText(const char *section, const char *key) const {
    static char16_t buffer[kWideUnits];
    return ToWide(GetText(section, key), buffer);
}

void PCLocalSettings::SetText(const char *section, const char *key, const char *value) {
    // Stores the value as given, without the trimming and the blank for empty values that
    // ProcessLine applies.
    m_sections[section][key] = value;
}

void PCLocalSettings::Clear() {
    m_sections.clear();
    // Its section was destroyed by the line above.
    m_current = nullptr;
}

int PCLocalSettings::GetLanguage() const {
    static const char *const kNames[] = {"English", "French", "German", "Spanish", "Italian"};
    return IndexOf(GetText("General", "Language"), kNames, 5);
}

int PCLocalSettings::GetRegion() const {
    static const char *const kNames[] = {"EMEA", "NA"};
    return IndexOf(GetText("General", "Region"), kNames, 2);
}

const char *PCLocalSettings::GetKeyName(uint32_t device, uint32_t code, bool shortForm) const {
    static char buffer[kKeyNameBytes];
    // Tested first, because the mapping below would turn 255 into device 2.
    if (device == 255) return kBlank;
    char key[32];
    std::snprintf(key, sizeof key, "IOD_%u_%u", device < 3 ? device : 2u, code);
    std::snprintf(buffer, sizeof buffer, "%s", GetText(shortForm ? "Keys" : "KeysLong", key));
    // A long-form name of more than 15 bytes keeps 13 and gets two dots, so a name of 20 becomes
    // 15 bytes.
    if (!shortForm && std::strlen(buffer) > 15) std::strcpy(buffer + 13, "..");
    return buffer;
}

const char16_t *PCLocalSettings::GetWideKeyName(uint32_t device, uint32_t code, bool shortForm) const {
    static char16_t buffer[kWideUnits];
    // This call overwrites GetKeyName's buffer as well as its own.
    return ToWide(GetKeyName(device, code, shortForm), buffer);
}
