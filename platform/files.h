// Files of the game folder. The game names its files with backslashes and in
// mixed case ("Sound\Sound.FAT"); ResolveGamePath turns such a name into a
// host path: backslashes become slashes and each component is matched without
// regard to case against what exists on disk (an exact match wins). Components
// that do not exist are kept as written, so new files get the game's spelling.
// Relative names are resolved from the current directory, which the game sets
// to its own folder at entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace plat {

std::string ResolveGamePath(const char *name);

// The entry of FOLDER that NAME names: NAME itself when an entry of that exact
// name exists, else the smallest (in byte order) entry equal to NAME with only
// ASCII letters folded; empty when none is. Serves every case-blind lookup.
std::string MatchEntryNoCase(const std::string &folder, const std::string &name);
// The pieces of TEXT between SEPARATORs, empty pieces included ("" gives one).
std::vector<std::string> SplitAt(const std::string &text, char separator);

// True for an existing regular file that can be opened for reading.
bool FileExists(const char *name);
// Writes all the bytes to the open descriptor, retrying interrupted and
// partial writes; false when a write fails or writes nothing.
bool WriteAll(int fd, const void *data, size_t size);
// Creates or truncates the file and writes the bytes; false on any failure.
bool WriteWholeFile(const char *name, const void *data, size_t size);
bool DeleteFile(const char *name);
// Deletes the file; true when it is gone or was never there, false (errno
// set) when it stays.
bool DeleteFileIfPresent(const char *name);

std::string GetCurrentDirectory();
bool SetCurrentDirectory(const char *path);

// The absolute path the program was started with (argv[0] made absolute, or
// found on PATH), without following symbolic links: a game started through a
// link lives in the link's folder.
std::string StartedPath(const char *argv0);
// StartedPath of the running program's first argument (from the process's
// command line), for code that runs before main.
std::string ProgramPath();
// The folder part of a path (everything before its last slash), "." when none.
std::string FolderOf(const std::string &path);

// Host folders and files by their host path, without the game-name matching:
// the entry names of a folder ("." and ".." among them, in the system's
// order), false when it cannot be read; folders made (mode 0755; true when it
// exists afterwards) and removed (when empty); files removed; a file whose
// write permission bits are all clear; the size of an open file.
bool ListFolder(const std::string &folder, std::vector<std::string> &names);
bool IsFolder(const std::string &path);
bool MakeFolder(const std::string &path);
bool RemoveFolder(const std::string &path);
bool RemoveFile(const std::string &path);
bool IsReadOnlyFile(const std::string &path);
uint64_t OpenFileSize(std::FILE *file);
// Writes the bytes to PATH.new, flushes them to the disk and renames that over
// PATH, so PATH holds the old or the new bytes whatever happens; on failure
// the fresh file is removed and errno tells the step that failed.
bool ReplaceFile(const std::string &path, const void *bytes, size_t size);

// The local wall-clock time, with the milliseconds of the second.
struct LocalTime {
    uint16_t year, month, weekday, day, hour, minute, second, millisecond;
};
LocalTime LocalTimeNow();

} // namespace plat
