#include "app/app_state.h"

#include "platform/files.h"

#include <cstdio>
#include <string>

namespace {

int32_t g_errorCode = 0;
bool g_safeMode = false;
std::string g_commandLine;
std::string g_workingDirectory;
bool g_workingDirectoryKnown = false;
std::string g_movieFolder;

} // namespace

void APP_SetErrorCode(int32_t code) {
    g_errorCode = code;
    if (code == 0) return;
    uint32_t value = uint32_t(code);
    const unsigned char bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    // Standard error carries the code whole to the launcher even when the
    // file cannot be written (and the exit status keeps only 8 bits).
    std::fprintf(stderr, "[ErrorCode] %d\n", code);
    std::fflush(stderr);
    plat::WriteWholeFile("QORError.DAT", bytes, sizeof bytes);
}

int32_t APP_GetErrorCode() { return g_errorCode; }
bool APP_IsSafeMode() { return g_safeMode; }
void APP_SetSafeMode() { g_safeMode = true; }
void APP_ClearSafeMode() { g_safeMode = false; }

void APP_SetCommandLine(const char *commandLine) { g_commandLine = commandLine ? commandLine : ""; }
const char *APP_GetCommandLine() { return g_commandLine.c_str(); }

const char *APP_GetWorkingDirectory() {
    if (!g_workingDirectoryKnown) {
        g_workingDirectory = plat::GetCurrentDirectory();
        // The root folder alone would give paths with a doubled separator.
        if (g_workingDirectory.find('/') == g_workingDirectory.size() - 1) g_workingDirectory.pop_back();
        g_workingDirectoryKnown = true;
    }
    return g_workingDirectory.c_str();
}

void APP_SetMovieFolder(const char *folder) { g_movieFolder = folder ? folder : ""; }
const char *APP_GetMovieFolder() { return g_movieFolder.c_str(); }

bool APP_CrashMarkerExists() { return plat::FileExists("VantorSM"); }
