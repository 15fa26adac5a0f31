// The paths a test program's generated "test_paths.h" names (built programs,
// the build and source folders) are relative to the program's own folder, so
// that the header reads the same in every clone of the tree and the sources
// that include it hit the compiler cache from another folder.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

// RELATIVE (from the folder of the running program) made absolute and
// normal, without a trailing separator.
inline std::string ProgramRelativePath(const char *relative) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    std::string path = (self.parent_path() / relative).lexically_normal().string();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}
