/*
 * Assembles the whole demo folder: the data pack with menus, texts and pad layouts, the sound
 * archives, the game archive, the profiles and the movies. DemoArchive gathers the object keys
 * answered by the other modules' Add functions into one list and hands it to the start world, and
 * the DemoStart choice decides which of them take part. WriteDemoFolder writes everything and
 * reports the first file that failed. DemoLocalTexts is shared with the controls text, so both
 * show the same names.
 */
#include "tools/mkdemo/demo_folder.h"
#include "tools/mkdemo/demo_arena.h"
#include "tools/mkdemo/demo_boss.h"
#include "tools/mkdemo/demo_camera.h"
#include "tools/mkdemo/demo_cinematic.h"
#include "tools/mkdemo/demo_collision.h"
#include "tools/mkdemo/demo_combat.h"
#include "tools/mkdemo/demo_companion.h"
#include "tools/mkdemo/demo_hero.h"
#include "tools/mkdemo/demo_hints.h"
#include "tools/mkdemo/demo_level_objects.h"
#include "tools/mkdemo/demo_look.h"
#include "tools/mkdemo/demo_level_flow.h"
#include "tools/mkdemo/demo_menus.h"
#include "tools/mkdemo/demo_movies.h"
#include "tools/mkdemo/demo_overlaps.h"
#include "tools/mkdemo/demo_profiles.h"
#include "tools/mkdemo/demo_scenery.h"
#include "tools/mkdemo/demo_script.h"
#include "tools/mkdemo/demo_soldiers.h"
#include "tools/mkdemo/demo_sound.h"
#include "tools/mkdemo/demo_text.h"
#include "tools/mkdemo/demo_title.h"
#include "tools/mkdemo/demo_rumble.h"
#include "tools/mkdemo/demo_wind.h"

#include "tools/datakit/archive_writer.h"
#include "tools/datakit/datapack_writer.h"
#include "tools/datakit/file_bytes.h"
#include "tools/datakit/localsettings_writer.h"
#include "tools/datakit/packwriter.h"
#include "tools/datakit/wow_start_world.h"

#include <cstring>
#include <filesystem>
#include <utility>

namespace mkdemo {

namespace {

// A sound archive of the files given (none: its ".BIG" and ".FAT" both empty).
bool WriteSoundPack(const std::string &basePath, const std::vector<datakit::PackFileEntry> &files) {
    // Both files are built from the same list and belong together; when the ".BIG" cannot be
    // written, the ".FAT" is not tried.
    return datakit::WriteFileBytes(basePath + ".BIG", datakit::BuildPackBig(files)) &&
           datakit::WriteFileBytes(basePath + ".FAT", datakit::BuildPackFat(files));
}

} // namespace

std::vector<datakit::LocalSettingsSection> DemoLocalTexts() {
    std::vector<datakit::LocalSettingsSection> sections = {
        {"General", {{"Language", "English"}, {"Region", "EMEA"}}},
        {"Messages",
         {{"SafeMode", "The last execution of the game failed. Do you want to start with the safe mode settings?"}}},
        {"Keys", {{"IOD_1_0", "Mouse 1"}, {"IOD_1_1", "Mouse 2"}, {"IOD_1_2", "Mouse 3"}, {"IOD_2_0", "Button 1"},
                  {"IOD_2_1", "Button 2"}, {"IOD_2_2", "Button 3"}, {"IOD_2_3", "Button 4"}}},
        {"KeysLong",
         {{"IOD_1_0", "Left mouse button"}, {"IOD_1_1", "Right mouse button"}, {"IOD_1_2", "Middle mouse button"},
          {"IOD_2_0", "Pad button 1"}, {"IOD_2_1", "Pad button 2"}, {"IOD_2_2", "Pad button 3"},
          {"IOD_2_3", "Pad button 4"}}},
    };
    // The menus bring their own sections, which follow the fixed ones. The version goes into the
    // main menu's section here, and has to be added before the section is moved into the result.
    for (datakit::LocalSettingsSection &section : DemoMenuTexts()) {
        if (section.name == "P_MainMenu") section.keys.push_back({"Version", "Demo 1.0"});
        sections.push_back(std::move(section));
    }
    return sections;
}

std::vector<uint8_t> DemoLocalSettings() { return datakit::BuildLocalSettings(DemoLocalTexts()); }

// Builds one record of 31 bytes: vendor and product (2 bytes each), the scale (4) and 23 one-byte
// codes. Numbers are written low byte first whatever the host's byte order, so 0x045E becomes 5E
// 04.
std::vector<uint8_t> DemoPadLayouts() {
    // A common two-stick pad: buttons 0..7 for actions 0..7, button 8 for
    // action 9, the hat for actions 12..15, the X/Y stick to move and the
    // Rx/Ry stick to look (forward, right, back, left).
    const uint8_t codes[23] = {0, 1, 2, 3, 4, 5, 6, 7, 255, 255, 8, 48, 49, 50, 51, 34, 33, 35, 32, 40, 39, 41, 38};
    const uint16_t vendor = 0x045E, product = 0x028E;
    const float scale = 1.0f;
    uint32_t bits;
    // Copies the float's bits into an integer so that they can be shifted out byte by byte; 1.0f
    // is 0x3F800000 and is written as 00 00 80 3F.
    std::memcpy(&bits, &scale, 4);
    std::vector<uint8_t> record;
    for (uint32_t value : {uint32_t(vendor), uint32_t(product)})
        for (int i = 0; i < 2; ++i) record.push_back(uint8_t(value >> (8 * i)));
    for (int i = 0; i < 4; ++i) record.push_back(uint8_t(bits >> (8 * i)));
    for (uint8_t code : codes) record.push_back(code);
    return record;
}

// Builds the archive for one of the starts. Default has the front-end trigger and no boss; Boss
// has the boss and no trigger; Title has neither, and also goes without the root script, the
// profile chooser and the hints, and takes the title's maps instead of the demo's.
datakit::ArchiveWriter DemoArchive(datakit::ScriptLayout layout, DemoStart start) {
    datakit::ArchiveWriter archive;
    const bool title = start == DemoStart::Title;
    // The title start's root runs no script: its save would take the new profile's first row.
    const uint32_t script = title ? datakit::kNoKey : AddDemoScript(archive, layout);
    // The start world gets its objects in the order they are pushed here. An Add call puts its
    // files in the archive, but an object joins the world's list only when its key is pushed too.
    std::vector<uint32_t> objects = {AddDemoRewind(archive, layout)};
    for (uint32_t key : AddDemoFloorAndBox(archive, layout)) objects.push_back(key);
    for (uint32_t key : AddDemoScenery(archive)) objects.push_back(key);
    objects.push_back(AddDemoText(archive, layout));
    // The boss fight outlasts the front-end trigger's run.
    if (start == DemoStart::Default) objects.push_back(AddDemoFrontEndTrigger(archive, layout));
    // The title start goes without it, as its player makes a profile on the front end's first
    // page.
    if (!title) objects.push_back(AddDemoProfileChooser(archive, layout));
    objects.push_back(AddDemoOverlaps(archive, layout));
    objects.push_back(AddDemoRumbleSpot(archive, layout));
    for (uint32_t key : AddDemoHero(archive, layout)) objects.push_back(key);
    objects.push_back(AddDemoCompanion(archive, layout));
    for (uint32_t key : AddDemoCamera(archive, layout)) objects.push_back(key);
    for (uint32_t key : AddDemoLevelObjects(archive, layout)) objects.push_back(key);
    for (uint32_t key : AddDemoWind(archive)) objects.push_back(key);
    for (uint32_t key : AddDemoCombat(archive, layout)) objects.push_back(key);
    for (uint32_t key : AddDemoSoldiers(archive, layout)) objects.push_back(key);
    for (uint32_t key : AddDemoArena(archive, layout)) objects.push_back(key);
    for (uint32_t key : AddDemoCinematic(archive, layout)) objects.push_back(key);
    if (start == DemoStart::Boss)
        for (uint32_t key : AddDemoBoss(archive, layout)) objects.push_back(key);
    // The hints' objects and their texts go together: the texts are passed to AddStartWorld under
    // the same condition, so a change to one test belongs in the other.
    if (!title)
        for (uint32_t key : AddDemoHints(archive, layout)) objects.push_back(key);
    // Answers no keys for the world's list, unlike the calls around it.
    AddDemoLooks(archive);
    for (uint32_t key : AddDemoLights(archive)) objects.push_back(key);
    for (uint32_t key : AddDemoBackdrop(archive)) objects.push_back(key);
    // The start world is its map's main world: the hints' texts load with it.
    datakit::AddStartWorld(archive, datakit::kStartWorldKey, script, objects, AddDemoGrid(archive),
                           kDemoArenaNetworkListKey, title ? datakit::kNoKey : AddDemoHintTexts(archive));
    // The boss start takes the same maps as the default one.
    if (title)
        AddDemoTitleMaps(archive, layout);
    else
        AddDemoMaps(archive, layout);
    return archive;
}

// Answers false with the reason in error. Files written before a failure stay in the folder, so a
// failed run can leave it partly filled.
bool WriteDemoFolder(const std::string &folder, std::string &error, const DemoDisplay &display, DemoStart start) {
    // The result is not looked at here: a folder that already exists is fine, and one that could
    // not be made shows up when the files in it are written.
    std::error_code ignored;
    std::filesystem::create_directories(folder + "/Sound", ignored);
    // An empty list means failure, and error was handed to the call for its reason, so it is not
    // overwritten here.
    std::vector<datakit::DataPackEntry> pack = DemoMenuEntries(error);
    if (pack.empty()) return false;
    pack.push_back({"qor4pclocal.dat", DemoLocalSettings()});
    pack.push_back({"gamepads.dat", DemoPadLayouts()});
    // The writes happen while this table is being initialised, from top to bottom, so the pack
    // must be complete before it. Each step runs even if an earlier one failed. For the title
    // start, the player's profile counts as done without being written, and the intro movies are
    // written in addition to the others.
    struct Step {
        const char *what;
        bool done;
    } steps[] = {
        {"QORData.BF", datakit::WriteDataPackSingle(folder + "/QORData", pack)},
        {"Sound/Sound.BIG/FAT", WriteSoundPack(folder + "/Sound/Sound", DemoSoundFiles())},
        {"Sound/SoundLocal.BIG/FAT", WriteSoundPack(folder + "/Sound/SoundLocal", {})},
        {"Vantor.BF", DemoArchive(datakit::ScriptLayout::Speed, start).Write(folder + "/Vantor.BF")},
        {"Profiles/DefaultProfile.DAT", WriteDemoDefaultProfile(folder, display)},
        // The title start's player makes a profile on the front end's first page.
        {"Profiles/Demo/Profile.DAT",
         start == DemoStart::Title || WriteDemoPlayerProfile(folder, kDemoProfile, display)},
        {"Video", WriteDemoMovies(folder) && (start != DemoStart::Title || WriteDemoIntroMovies(folder))},
    };
    // Only the first failure is reported: if Vantor.BF and Video both fail, the error names
    // Vantor.BF.
    for (const Step &step : steps) {
        if (!step.done) {
            error = "cannot write " + folder + "/" + step.what;
            return false;
        }
    }
    return true;
}

} // namespace mkdemo
