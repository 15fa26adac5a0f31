// Not built: the menus' profile pages, where the player picks a profile. Start-up makes the first profile on disk current (none when there is none), without applying its settings.
#include "app/codepage.h"
#include "app/profiles.h"
#include "base/log.h"

void PCHD_SelectStartProfile() {
    PCHD_ScanProfiles();
    const char16_t *name = PCHD_GetProfileName(0);
    if (!name || !PCHD_SelectProfile(name)) return;
    std::string folder;
    PCHD_FolderName(name, folder);
    LOG_Printf("Profile \"%s\" is current (the first on disk: no profile pages yet)\n", CP1252_ToUtf8(folder).c_str());
}
