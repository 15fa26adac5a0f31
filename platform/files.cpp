/*
 * Finds files by names written with backslashes or in the wrong case, and wraps the POSIX calls
 * for files, folders and time. FileExists, WriteWholeFile and DeleteFile send their name through
 * ResolveGamePath first, while functions such as ReplaceFile and RemoveFile use the path exactly
 * as given. Relative paths depend on the current directory, which SetCurrentDirectory changes for
 * the whole process.
 */
#include "platform/files.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <ctime>
#include <unistd.h>

namespace plat {
namespace {

// Folds ASCII letters only, whatever the locale; other bytes, such as those of UTF-8 letters, must
// match exactly.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c; }

bool EqualNoCase(const char *a, const char *b) {
    for (; *a && *b; ++a, ++b)
        if (LowerAscii(*a) != LowerAscii(*b)) return false;
    // True only if both strings ended together, so "map" does not equal "maps".
    return *a == *b;
}

bool Absolute(const std::string &path) { return !path.empty() && path[0] == '/'; }

} // namespace

std::vector<std::string> SplitAt(const std::string &text, char separator) {
    std::vector<std::string> pieces;
    size_t pos = 0;
    // The <= keeps a last empty piece: "a:" gives "a" and "", and an empty text gives one empty
    // piece.
    while (pos <= text.size()) {
        size_t end = text.find(separator, pos);
        if (end == std::string::npos) end = text.size();
        pieces.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return pieces;
}

std::string MatchEntryNoCase(const std::string &folder, const std::string &name) {
    struct stat info;
    // An exact name wins without reading the folder. lstat also accepts a link whose target is
    // gone.
    if (lstat((folder + "/" + name).c_str(), &info) == 0) return name;
    std::string best;
    DIR *dir = opendir(folder.c_str());
    if (!dir) return best;
    while (dirent *entry = readdir(dir)) {
        if (!EqualNoCase(entry->d_name, name.c_str())) continue;
        // readdir has no fixed order, so the smallest name in byte order wins: "DATA" before
        // "Data".
        if (best.empty() || std::strcmp(entry->d_name, best.c_str()) < 0) best = entry->d_name;
    }
    closedir(dir);
    return best;
}

std::string ResolveGamePath(const char *name) {
    std::string text = name ? name : "";
    for (char &c : text)
        if (c == '\\') c = '/';
    std::string result = Absolute(text) ? "/" : "";
    for (const std::string &component : SplitAt(text, '/')) {
        if (component.empty() || component == ".") continue;
        std::string folder = result.empty() ? "." : result;
        if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        std::string matched = component == ".." ? component : MatchEntryNoCase(folder, component);
        // A component with no match keeps its given spelling, so a file that does not exist yet
        // can still be named and created.
        if (matched.empty()) matched = component;
        if (!result.empty() && result.back() != '/') result += '/';
        result += matched;
    }
    return result.empty() ? "." : result;
}

bool FileExists(const char *name) {
    std::string path = ResolveGamePath(name);
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    return access(path.c_str(), R_OK) == 0;
}

bool WriteWholeFile(const char *name, const void *data, size_t size) {
    int fd = open(ResolveGamePath(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool written = WriteAll(fd, data, size);
    // Closing comes first so the descriptor is released even after a failed write; an error
    // reported only by close also counts as failure.
    return close(fd) == 0 && written;
}

bool WriteAll(int fd, const void *data, size_t size) {
    const char *bytes = static_cast<const char *>(data);
    size_t done = 0;
    while (done < size) {
        // write may accept only part of the data, so the loop goes on from what was taken.
        ssize_t n = write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

bool DeleteFile(const char *name) { return unlink(ResolveGamePath(name).c_str()) == 0; }

bool DeleteFileIfPresent(const char *name) { return DeleteFile(name) || errno == ENOENT; }

std::string GetCurrentDirectory() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

bool SetCurrentDirectory(const char *path) { return path && chdir(path) == 0; }

// Searches PATH as a shell does, with an empty entry meaning the current directory. A name found
// nowhere is placed under the current directory.
std::string StartedPath(const char *argv0) {
    std::string name = argv0 ? argv0 : "";
    if (name.find('/') == std::string::npos) {
        const char *search = std::getenv("PATH");
        for (const std::string &folder : SplitAt(search ? search : "", ':')) {
            std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
            if (access(candidate.c_str(), X_OK) == 0) {
                name = candidate;
                break;
            }
        }
    }
    return Absolute(name) ? name : GetCurrentDirectory() + "/" + name;
}

std::string ProgramPath() {
    // The arguments here are separated by zero bytes, so reading up to the first one gives
    // argv[0]. If that is relative, the answer depends on the directory at the time of the call.
    std::ifstream commandLine("/proc/self/cmdline", std::ios::binary);
    std::string argv0;
    std::getline(commandLine, argv0, '\0');
    return StartedPath(argv0.c_str());
}

std::string FolderOf(const std::string &path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Appends to names without clearing it, in no fixed order and with "." and ".." included.
bool ListFolder(const std::string &folder, std::vector<std::string> &names) {
    DIR *dir = opendir(folder.c_str());
    if (!dir) return false;
    while (dirent *entry = readdir(dir)) names.push_back(entry->d_name);
    closedir(dir);
    return true;
}

bool IsFolder(const std::string &path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A folder that already exists counts as success, but missing parents are not created.
bool MakeFolder(const std::string &path) { return mkdir(path.c_str(), 0755) == 0 || IsFolder(path); }

bool RemoveFolder(const std::string &path) { return rmdir(path.c_str()) == 0; }

bool RemoveFile(const std::string &path) { return unlink(path.c_str()) == 0; }

bool IsReadOnlyFile(const std::string &path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && (info.st_mode & 0222) == 0;
}

// Data still in the stream's buffer is not counted, and a failure also gives 0.
uint64_t OpenFileSize(std::FILE *file) {
    struct stat info;
    return fstat(fileno(file), &info) == 0 ? uint64_t(info.st_size) : 0;
}

bool ReplaceFile(const std::string &path, const void *bytes, size_t size) {
    std::string fresh = path + ".new";
    int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    // The new content is flushed to disk before the rename puts it in place, so a reader of path
    // finds either the old file or the complete new one.
    bool ok = WriteAll(fd, bytes, size) && fsync(fd) == 0;
    int error = errno;
    ok = close(fd) == 0 && ok;
    if (ok && rename(fresh.c_str(), path.c_str()) == 0) return true;
    unlink(fresh.c_str());
    errno = error;
    return false;
}

LocalTime LocalTimeNow() {
    timeval now;
    gettimeofday(&now, nullptr);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    return {uint16_t(local.tm_year + 1900), uint16_t(local.tm_mon + 1), uint16_t(local.tm_wday), uint16_t(local.tm_mday),
            uint16_t(local.tm_hour), uint16_t(local.tm_min), uint16_t(local.tm_sec), uint16_t(now.tv_usec / 1000)};
}

} // namespace plat
