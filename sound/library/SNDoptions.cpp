/*
 * Builds the path of the options file once, then reads and writes single keys in it through the
 * platform's private-profile calls. SND_fn_vInitOptions must run first, because reading and
 * writing both use the path it stores. The same start-up call checks the platform and logs one
 * debugging setting, and neither result stops it.
 */
#include "sound/library/SNDoptions.h"

#include "sound/library/SNDerror.h"
#include "sound/library/SNDfiles.h"
#include "sound/library/SNDmaths.h"
#include "sound/library/SNDthread.h"

#include "platform/ini.h"

#include <cstring>

namespace {

char g_szSoftDirectory[256];
char g_szOptionsPath[256];
int32_t g_bDebugSupervisor = 0;

// Appends text to a 256-character field, cut at 255 characters.
void Append(char *field, const char *text) {
    // The field never holds more than 255 characters, so at least one place is left for the
    // terminator. With 250 used, the limit passed is 6: five characters and the terminator.
    size_t used = std::strlen(field);
    SND_fn_vStrncpy(field + used, text, uint32_t(256 - used));
}

} // namespace

void SND_fn_vInitOptions() {
    SND_fn_vStrncpy(g_szSoftDirectory, SND_fn_szGetSoftDirectory(), sizeof g_szSoftDirectory);
    SND_fn_vStrncpy(g_szOptionsPath, g_szSoftDirectory, sizeof g_szOptionsPath);
    Append(g_szOptionsPath, "\\");
    Append(g_szOptionsPath, "VOSK.INI");
    if (!SND_fn_bTestSnd_Platform()) SND_fn_vDisplayErrorEx(4, "Windows needed", 3);
    char value[256];
    plat::GetPrivateProfileString("Options", "SUPERVISATER_ON_OFF", "None", value, sizeof value, g_szOptionsPath);
    // The comparison is exact, so "on" or "1" does not switch the setting on.
    if (std::strcmp(value, "ON") == 0) g_bDebugSupervisor = 1;
    // The debugging library is outside the system: no code is loaded, the setting is only logged.
    if (g_bDebugSupervisor)
        SND_fn_vDisplayErrorEx(17, "SUPERVISATER_ON_OFF is ON: the sound debugging library is not loaded", 3);
}

void SND_fn_vFreeOptions() {}

int32_t SND_fn_bGetOptions(const char *section, const char *key, char *buffer, uint32_t size) {
    // "None" is also the fallback text, so a missing key and a stored "None" look alike. The
    // buffer is overwritten in both cases, so a caller must keep its default elsewhere and test
    // the answer first. It needs room for at least five characters, or the comparison below cannot
    // match.
    plat::GetPrivateProfileString(section, key, "None", buffer, size, g_szOptionsPath);
    return std::strcmp(buffer, "None") != 0;
}

int32_t SND_fn_vSetOptions(const char *section, const char *key, const char *value) {
    if (plat::WritePrivateProfileString(section, key, value, g_szOptionsPath)) return 1;
    SND_fn_vDisplayErrorEx(8, "Cannot change options in VOSK.INI (check if file has write access).", 3);
    return 0;
}

void *SND_fn_vGetHModuleDbg() { return nullptr; }

const char *SND_fn_szGetOptionsPathSnd() { return g_szOptionsPath; }
