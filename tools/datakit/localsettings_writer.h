// Writer of local-settings text ("qor4pclocal.dat"): sections in order, each a
// "[name]" line followed by "key=value" lines, CR LF line ends. Texts are
// written as given, bytes of the Windows-1252 code page.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace datakit {

struct LocalSettingsSection {
    std::string name;
    std::vector<std::pair<std::string, std::string>> keys;
};

std::vector<uint8_t> BuildLocalSettings(const std::vector<LocalSettingsSection> &sections);

} // namespace datakit
