#include "tools/mkdemo/demo_profiles.h"

#include "app/codepage.h"
#include "app/game_settings.h"
#include "app/profiles.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace mkdemo {

namespace {

// The profile file at PATH, its folders made, holding the chunks of MASK.
bool WriteProfile(const std::string &path, const char16_t *name, uint32_t mask, const DemoDisplay &display) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    GameSettingsMgr defaults;
    if (display.width > 0) {
        GameVideoRecord *video = defaults.GetVideoBlock();
        video->width = display.width;
        video->height = display.height;
        video->fullScreen = 0;
    }
    GameSettingsMgr *previous = std::exchange(g_pGameSettings, &defaults);
    const bool written = PCHD_SaveProfileFile(path.c_str(), name, mask);
    g_pGameSettings = previous;
    return written;
}

} // namespace

bool WriteDemoDefaultProfile(const std::string &folder, const DemoDisplay &display) {
    return WriteProfile(folder + "/Profiles/DefaultProfile.DAT", u"Default", PCHD_kChunkVideo | PCHD_kChunkAudio,
                        display);
}

bool WriteDemoPlayerProfile(const std::string &folder, const char16_t *name, const DemoDisplay &display) {
    std::string player;
    return PCHD_FolderName(name, player) &&
           WriteProfile(folder + "/Profiles/" + CP1252_ToUtf8(player) + "/Profile.DAT", name,
                        PCHD_kChunkVideo | PCHD_kChunkAudio | PCHD_kChunkGame, display);
}

} // namespace mkdemo
