// The process-wide application state: the error code left for the launcher in
// "QORError.DAT", the safe-mode flag, the command line, the cached working
// directory and the movie folder. Main thread only.
#pragma once

#include <cstdint>

void APP_SetErrorCode(int32_t code);
int32_t APP_GetErrorCode();
bool APP_IsSafeMode();
void APP_SetSafeMode();
// Name map: APP_LeaveSafeMode = APP_ClearSafeMode.
void APP_ClearSafeMode();

void APP_SetCommandLine(const char *commandLine);
const char *APP_GetCommandLine();

// Name map: APP_GetCurrentFolder = APP_GetWorkingDirectory.
// The current directory at the first call, without a trailing separator.
const char *APP_GetWorkingDirectory();

void APP_SetMovieFolder(const char *folder);
const char *APP_GetMovieFolder();

// True when the crash marker "VantorSM" can be opened for reading.
bool APP_CrashMarkerExists();
