// Text files; see text_writer.h.
#include "tools/datakit/text_writer.h"

#include "tools/datakit/file_bytes.h"
#include "tools/datakit/worldlist_writer.h"

namespace datakit {

namespace {

// Text files take no byte order from the caller; their words are little-endian.
void PutTextWord(std::vector<uint8_t> &out, uint32_t value) { PutLittleEndian(out, value, 4); }

constexpr size_t kLabel = 64;

} // namespace

// A text list has the form of a world list.
std::vector<uint8_t> WriteTextList(const std::vector<std::pair<uint32_t, std::string>> &entries) {
    return WriteWorldList(entries);
}

std::vector<uint8_t> WriteTextBank(const std::vector<std::pair<uint32_t, uint32_t>> &languages, bool compact,
                                   uint32_t compactIdsLength) {
    std::vector<uint8_t> out;
    // Each language takes 16 bytes, its two values each followed by a zero word. Two languages
    // give 32 bytes, or 36 with the compact form's closing word.
    for (const auto &[ids, strings] : languages) {
        PutTextWord(out, ids);
        PutTextWord(out, 0);
        PutTextWord(out, strings);
        PutTextWord(out, 0);
    }
    if (compact) PutTextWord(out, compactIdsLength);
    return out;
}

std::vector<uint8_t> WriteTextIds(const std::vector<uint32_t> &ids, bool compact) {
    std::vector<uint8_t> out;
    for (uint32_t id : ids) {
        PutTextWord(out, id);
        // The full form keeps a zeroed label after each id, so three ids take 204 bytes against 12
        // in the compact form.
        if (!compact) out.insert(out.end(), kLabel, 0);
    }
    return out;
}

// No count or offsets are stored, so only the zero bytes part the strings and their order must be
// kept. An empty string still takes one byte.
std::vector<uint8_t> WriteTextStrings(const std::vector<std::string> &strings) {
    std::vector<uint8_t> out;
    for (const std::string &s : strings) {
        out.insert(out.end(), s.begin(), s.end());
        out.push_back(0);
    }
    return out;
}

} // namespace datakit
