#include "tools/mkdemo/demo_profiles.h"

#include "app/codepage.h"
#include "app/game_settings.h"
#include "app/profiles.h"
#include "tools/datakit/nodelist_builder.h"
#include "tools/mkdemo/demo_script.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace mkdemo {

namespace {

// The profile file at PATH, its folders made, holding the chunks of MASK.
// The settings are those the game holds after loading the default profile,
// whose vertical-sync word is written as 0: a player profile the game made
// then holds the same, so choosing it changes no display setting.
bool WriteProfile(const std::string &path, const char16_t *name, uint32_t mask, const DemoDisplay &display) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    GameSettingsMgr defaults;
    GameVideoRecord *video = defaults.GetVideoBlock();
    video->flags[VIDEO_VSyncOff] = 0;
    // The flags as the video page leaves them for its levels, and all off for
    // kDemoNoEffects (the seven a level sets): the game loads a profile
    // before its device exists without checking them against the level.
    video->specialEffects = display.effects;
    if (display.effects == kDemoNoEffects) std::fill(video->flags, video->flags + VIDEO_Water, 0);
    else GameSettingsMgr::ApplyEffectsLevel(*video);
    if (display.width > 0) {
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

uint32_t AddDemoProfileChooser(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    AddScriptFiles(archive, DEMO_C_ProfileChooserInstanceKey, {1, datakit::NodeListBuilder().End(), {}, {}},
                   OneInt("runs"), layout);
    AddScriptObject(archive, kDemoProfileChooserKey, "Demo profile chooser", DEMO_C_ProfileChooserInstanceKey);
    return kDemoProfileChooserKey;
}

} // namespace mkdemo
