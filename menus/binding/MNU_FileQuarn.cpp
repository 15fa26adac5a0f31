/*
 * Reads whole files into a byte vector, either by entry name from the data pack or by host path
 * from disk. Both routes use the same normalised spelling: the pack needs it for its lookup, and
 * the disk route needs it for its check on folder components.
 */
#include "menus/binding/MNU_FileQuarn.h"

#include "menus/binding/MNU_EngineLinks.h"
#include "platform/files.h"

#include <cctype>
#include <fstream>
#include <iterator>

namespace {

// Whole components are compared, so "a\..\b" is refused while "a..b" passes.
bool LeavesFolder(const std::string &path) {
    std::string name = MNU_PackEntryName(path);
    for (const std::string &part : plat::SplitAt(name, '/'))
        if (part == "..") return true;
    return false;
}

} // namespace

std::string MNU_PackEntryName(const std::string &path) {
    std::string name = path;
    // The cast keeps bytes above 127 in the range std::tolower accepts.
    for (char &c : name) c = c == '\\' ? '/' : char(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

bool MNU_ReadFromPack(const std::string &path, std::vector<uint8_t> &bytes) {
    return MNU_ReadPackEntry(MNU_PackEntryName(path).c_str(), bytes);
}

MNU_DiskRead MNU_ReadFromDisk(const std::string &path, std::vector<uint8_t> &bytes) {
    bytes.clear();
    if (path.empty() || LeavesFolder(path)) return E_READ_MISSING;
    std::string host = plat::ResolveGamePath(path.c_str());
    if (!plat::FileExists(host.c_str())) return E_READ_MISSING;
    std::ifstream file(host, std::ios::binary);
    if (!file) return E_READ_MISSING;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (file.bad()) {
        bytes.clear();
        return E_READ_MISSING;
    }
    // A zero-byte file is told apart from a missing one so callers can log the right cause.
    return bytes.empty() ? E_READ_EMPTY : E_READ_DONE;
}
