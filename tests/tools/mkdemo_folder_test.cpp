// The demo folder read back by the game's own readers.
#include "app/datapack.h"
#include "app/game_settings.h"
#include "app/input/pad_layout.h"
#include "app/local_settings.h"
#include "app/profiles.h"
#include "app/settings_fixture.h"
#include "tools/datakit/packwriter.h"
#include "platform/video/movie_decoder.h"
#include "logic/interface/StartupSequence.h"
#include "tools/mkdemo/demo_controls.h"
#include "tools/mkdemo/demo_folder.h"
#include "tools/mkdemo/demo_movies.h"
#include "tools/mkdemo/demo_profiles.h"
#include "tools/mkdemo/demo_sound.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

class DemoFolder : public GameFolderTest {};

TEST_F(DemoFolder, shouldHoldEveryFileStartUpReads) {
    std::string error;
    ASSERT_TRUE(mkdemo::WriteDemoFolder(m_dir.Path(), error)) << error;
    for (const char *name : {"Sound/SoundLocal.BIG", "Sound/SoundLocal.FAT"})
        EXPECT_EQ(std::filesystem::file_size(Path(name)), 0u) << name << ": a pack with no files";
    // The main sound disk lists the sound data under the master directory, in lower case.
    const std::string fat = ReadFile("Sound/Sound.FAT");
    const std::vector<datakit::PackFileEntry> sound = mkdemo::DemoSoundFiles();
    const std::vector<uint8_t> big = datakit::BuildPackBig(sound);
    EXPECT_EQ(ReadFile("Sound/Sound.BIG"), std::string(big.begin(), big.end()));
    for (const char *name : {"sound/gamesnd.sp0", "sound/demo.sb0", "sound/demomusic0.mtk", "sound/demomusic1.mtk"})
        EXPECT_NE(fat.find(name), std::string::npos) << name;
    EXPECT_EQ(ReadFile("Vantor.BF").substr(0, 4), std::string("BIG\0", 4));

    g_pDataPack = new DataPack();
    ASSERT_TRUE(g_pDataPack->Open("QORData", true));
    PCLocalSettings settings;
    EXPECT_TRUE(settings.Load());
    EXPECT_STRNE(settings.GetText("Messages", "SafeMode"), " ");
    EXPECT_STRNE(settings.GetText("P_MainMenu", "Version"), " ");
    EXPECT_EQ(settings.GetLanguage(), 0);
    EXPECT_EQ(settings.GetRegion(), 0);
    // The pages' own keys: the save lists' play-time format and new-save row,
    // the hint levels, the actions, the maps and the boxes.
    EXPECT_STREQ(settings.GetText("P_SaveGame", "SaveTime"), "%02u:%02u");
    EXPECT_STREQ(settings.GetText("P_LoadSavedGame", "SaveTime"), "%02u:%02u");
    for (const auto &[section, key] : std::vector<std::pair<const char *, const char *>>{
             {"P_SaveGame", "EmptySlot"},   {"P_GameOptions", "IF_3"},         {"Actions", "Action_42"},
             {"MapNames", "SL_125"},        {"P_VideoMenu", "NotSet"},         {"P_ControlsMenu", "TitleGamepad"},
             {"BindReplaceConfirm", "Text"}, {"VideoApplyValidation", "Line4S"}, {"SaveSucceded", "Text"}})
        EXPECT_STRNE(settings.GetText(section, key), " ") << section << " " << key;
    // One picture per save point.
    for (int row : {0, 41}) {
        char name[48];
        std::snprintf(name, sizeof name, "menu/texture/savepoints/sp_%02d.dds", row);
        DataPackFile *picture = g_pDataPack->OpenFile(name);
        ASSERT_NE(picture, nullptr) << name;
        EXPECT_GT(picture->GetSize(), 128u) << "a DDS header and its pixels";
        picture->Delete();
    }
    EXPECT_EQ(g_pDataPack->OpenFile("menu/texture/savepoints/sp_42.dds"), nullptr);

    DataPackFile *pads = g_pDataPack->OpenFile("gamepads.dat");
    ASSERT_NE(pads, nullptr);
    std::vector<uint8_t> bytes(pads->GetSize());
    EXPECT_TRUE(pads->Read(pads->GetSize(), bytes.data()));
    pads->Delete();
    std::vector<PadLayout> layouts = PadLayout_Parse(bytes);
    ASSERT_EQ(layouts.size(), 1u);
    EXPECT_EQ(layouts[0].axisScale, 1.0f);
    EXPECT_EQ(layouts[0].codes[8], 255) << "unused code byte";
    delete g_pDataPack;
    g_pDataPack = nullptr;
    EXPECT_EQ(APP_GetErrorCode(), 0);
}

// No key of the demo's main archive, in either script layout, names two
// different files: the loader finds the first, and the other is never read
// (a file written twice alike, as a function two models name, is harmless).
TEST(DemoArchive, shouldNeverGiveTwoDifferentFilesOneKey) {
    for (mkdemo::DemoStart start : {mkdemo::DemoStart::Default, mkdemo::DemoStart::Title, mkdemo::DemoStart::Boss}) {
        SCOPED_TRACE(start == mkdemo::DemoStart::Title  ? "title start"
                     : start == mkdemo::DemoStart::Boss ? "boss start"
                                                        : "default start");
        for (datakit::ScriptLayout layout : {datakit::ScriptLayout::Normal, datakit::ScriptLayout::Speed}) {
            const datakit::ArchiveWriter archive = mkdemo::DemoArchive(layout, start);
            const std::vector<datakit::ArchiveWriter::KeyedFile> files = archive.Files();
            ASSERT_GT(files.size(), 100u);
            std::map<uint32_t, const std::vector<uint8_t> *> first;
            for (const datakit::ArchiveWriter::KeyedFile &file : files) {
                const auto [at, added] = first.emplace(file.key, file.data);
                if (!added && *at->second != *file.data)
                    ADD_FAILURE() << "key 0x" << std::hex << file.key << " names two different files";
            }
        }
    }
}

TEST_F(DemoFolder, shouldHoldTheStartUpMoviesOneSecondEachWithATrackPerLanguage) {
    std::string error;
    ASSERT_TRUE(mkdemo::WriteDemoFolder(m_dir.Path(), error)) << error;
    for (const mkdemo::DemoMovie &movie : mkdemo::kDemoMovies) {
        SCOPED_TRACE(movie.name);
        std::string reason;
        plat::video::Movie *decoder = plat::video::OpenMovie(Path(std::string("Video/") + movie.name).c_str(), &reason);
        ASSERT_NE(decoder, nullptr) << reason;
        const plat::video::MovieInfo &info = plat::video::GetMovieInfo(decoder);
        EXPECT_EQ(info.width, mkdemo::kDemoMovieWidth);
        EXPECT_EQ(info.height, mkdemo::kDemoMovieHeight);
        EXPECT_EQ(info.audioTracks, 5);
        EXPECT_DOUBLE_EQ(info.framesPerSecond, double(mkdemo::kDemoMovieFrames));
        std::vector<uint32_t> pixels(size_t(info.width) * size_t(info.height));
        int frames = 0;
        while (plat::video::DecodeMovieFrame(decoder, reinterpret_cast<uint8_t *>(pixels.data()), info.width * 4) ==
               plat::video::FrameResult::Frame) {
            ++frames;
            for (int shift : {0, 8, 16})
                EXPECT_NEAR(int((pixels[0] >> shift) & 0xFF), int((movie.colour >> shift) & 0xFF), 12) << frames;
        }
        EXPECT_EQ(frames, mkdemo::kDemoMovieFrames);
        plat::video::CloseMovie(decoder);
    }
}

// The profiles read back by the shell's reader, every chunk's CRC checked: the
// default profile holds the video and audio chunks, the player profile also
// the game settings, each at the new settings' values; no chunk is refused.
TEST_F(DemoFolder, shouldHoldTheDefaultProfileAndThePlayerProfileOfNewSettings) {
    std::string error;
    ASSERT_TRUE(mkdemo::WriteDemoFolder(m_dir.Path(), error)) << error;
    struct Case {
        const char *file;
        uint32_t chunks;
    } cases[] = {
        {"Profiles/DefaultProfile.DAT", PCHD_kChunkVideo | PCHD_kChunkAudio},
        {"Profiles/Demo/Profile.DAT", PCHD_kChunkVideo | PCHD_kChunkAudio | PCHD_kChunkGame},
    };
    std::vector<std::string> videoChunks;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const std::string bytes = ReadFile(c.file);
        ASSERT_GE(bytes.size(), 26u);
        EXPECT_EQ(bytes.substr(0, 4), "QOR4");
        uint32_t found = 0;
        for (size_t at = 26; at + 12 <= bytes.size();) {
            uint32_t id, size;
            std::memcpy(&id, bytes.data() + at, 4);
            std::memcpy(&size, bytes.data() + at + 4, 4);
            EXPECT_GT(size, 0u) << "chunk " << id;
            if (id == PCHD_kChunkVideo) videoChunks.push_back(bytes.substr(at + 12, size));
            found |= id;
            at += 12 + size;
        }
        EXPECT_EQ(found, c.chunks);
        GameSettingsMgr settings;
        const float fresh = settings.GetVolume(0);
        settings.SetVolume(0, 0.25f);
        g_pGameSettings = &settings;
        // Video settings are checked against the display's modes, which a test has not.
        EXPECT_TRUE(PCHD_LoadProfileFile(Path(c.file).c_str(), PCHD_kChunkAudio | PCHD_kChunkGame));
        g_pGameSettings = nullptr;
        EXPECT_EQ(settings.GetVolume(0), fresh) << "the audio chunk was read";
    }
    // Choosing the player profile after start-up loaded the default one
    // changes no display setting (a changed vertical sync resets the device).
    ASSERT_EQ(videoChunks.size(), 2u);
    EXPECT_EQ(videoChunks[1], videoChunks[0]);
    EXPECT_EQ(Log().find("[Error]"), std::string::npos) << Log();
}

// The profiles' special-effects level and the seven flags it brings, as the
// game reads them before its device exists (unchecked against the level): the
// full effects by default, a slow machine's without the glow, the motion
// effects and the lightmaps, none at all for a level the video page never
// sets (the game keeps the flags of such a level); the window asked for
// either way.
TEST_F(DemoFolder, shouldGiveTheProfilesTheSpecialEffectsLevelAskedForWithItsFlags) {
    struct Case {
        const char *name;
        mkdemo::DemoDisplay display;
        int32_t level;
        std::vector<int32_t> flags;
    } cases[] = {
        {"the full effects", {320, 240}, 2, {1, 1, 1, 1, 1, 1, 1}},
        {"a slow machine's", {320, 240, 0}, 0, {0, 1, 0, 0, 0, 0, 0}},
        {"the middle level", {640, 480, 1}, 1, {1, 1, 0, 1, 0, 1, 0}},
        {"no effect, not even the soft focus", {320, 240, mkdemo::kDemoNoEffects}, 3, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(Path("Profiles"));
        ASSERT_TRUE(mkdemo::WriteDemoDefaultProfile(m_dir.Path(), c.display));
        ASSERT_TRUE(mkdemo::WriteDemoPlayerProfile(m_dir.Path(), u"Demo1", c.display));
        for (const char *file : {"Profiles/DefaultProfile.DAT", "Profiles/Demo1/Profile.DAT"}) {
            SCOPED_TRACE(file);
            GameSettingsMgr settings;
            g_pGameSettings = &settings;
            EXPECT_TRUE(PCHD_LoadProfileFile(Path(file).c_str(), PCHD_kChunkVideo));
            g_pGameSettings = nullptr;
            const GameVideoRecord &video = *settings.GetVideoBlock();
            EXPECT_EQ(video.specialEffects, c.level);
            EXPECT_EQ(std::vector<int32_t>(video.flags, video.flags + 7), c.flags);
            EXPECT_EQ(std::vector<int32_t>(video.flags + 7, std::end(video.flags)), std::vector<int32_t>({1, 1, 0, 1}))
                << "water, fog, vertical sync (written off), texture quality: as the level leaves them";
            EXPECT_EQ(video.width, c.display.width);
            EXPECT_EQ(video.height, c.display.height);
            EXPECT_EQ(video.fullScreen, 0);
        }
    }
    EXPECT_EQ(Log().find("[Error]"), std::string::npos) << Log();
}

// The title start's folder: the intro movies the start-up sequence asks
// for, each one short picture, and the default profile without a player
// profile (its player makes one on the front end's first page).
TEST_F(DemoFolder, shouldHoldTheIntroMoviesAndNoPlayerProfileForTheTitleStart) {
    std::string error;
    ASSERT_TRUE(mkdemo::WriteDemoFolder(m_dir.Path(), error, {}, mkdemo::DemoStart::Title)) << error;
    for (const char *name : StartupSequence_gasz_Movies) {
        SCOPED_TRACE(name);
        std::string reason;
        plat::video::Movie *decoder = plat::video::OpenMovie(Path(std::string("Video/") + name).c_str(), &reason);
        ASSERT_NE(decoder, nullptr) << reason;
        EXPECT_DOUBLE_EQ(plat::video::GetMovieInfo(decoder).framesPerSecond, double(mkdemo::kDemoIntroFramesPerSecond));
        std::vector<uint32_t> pixels(size_t(mkdemo::kDemoMovieWidth) * size_t(mkdemo::kDemoMovieHeight));
        int frames = 0;
        while (plat::video::DecodeMovieFrame(decoder, reinterpret_cast<uint8_t *>(pixels.data()),
                                             mkdemo::kDemoMovieWidth * 4) == plat::video::FrameResult::Frame)
            ++frames;
        EXPECT_EQ(frames, mkdemo::kDemoIntroFrames);
        plat::video::CloseMovie(decoder);
    }
    // The default folder's movies stay: the title start only adds its own.
    for (const mkdemo::DemoMovie &movie : mkdemo::kDemoMovies)
        EXPECT_TRUE(std::filesystem::exists(Path(std::string("Video/") + movie.name))) << movie.name;
    EXPECT_TRUE(std::filesystem::exists(Path("Profiles/DefaultProfile.DAT")));
    size_t entries = 0;
    for (const auto &entry : std::filesystem::directory_iterator(Path("Profiles"))) entries += entry.exists();
    EXPECT_EQ(entries, 1u) << "the default profile alone";
}

// A player profile of any name goes to its own folder, the name in the file's
// header; a name that cannot name a folder writes nothing.
TEST_F(DemoFolder, shouldWriteAPlayerProfileUnderItsFolderNameAndRefuseANameThatCannotBeOne) {
    const mkdemo::DemoDisplay window{320, 240};
    ASSERT_TRUE(mkdemo::WriteDemoPlayerProfile(m_dir.Path(), u"Demo1", window));
    const std::string bytes = ReadFile("Profiles/Demo1/Profile.DAT");
    ASSERT_GE(bytes.size(), 26u);
    EXPECT_EQ(bytes.substr(0, 4), "QOR4");
    EXPECT_EQ(bytes.substr(4, 12), std::string("D\0e\0m\0o\0" "1\0\0\0", 12));
    for (const char16_t *name : {u"../Out", u"", u"ElevenChars"}) {
        EXPECT_FALSE(mkdemo::WriteDemoPlayerProfile(m_dir.Path(), name, window));
    }
    std::vector<std::string> folders;
    for (const auto &entry : std::filesystem::directory_iterator(Path("Profiles"))) folders.push_back(entry.path().filename());
    EXPECT_EQ(folders, std::vector<std::string>{"Demo1"}) << "nothing else written, nothing outside";
    EXPECT_FALSE(std::filesystem::exists(Path("Out")));
}

// The controls shown at start come from the game's default binding table:
// every role the demo plays with has the keys or buttons the table gives its
// action, named as the game names them, and a changed binding shows at once.
TEST(DemoControls, shouldShowTheDefaultBindingsOfEveryRoleAndFollowAChangedOne) {
    const std::string shown = mkdemo::DemoControlsText();
    for (const char *line : {"  Forward          W, Up\n", "  Left             A, Left\n", "  Back             S, Down\n",
                             "  Right            D, Right\n", "  Walk (held)      Left Shift, Keypad .\n",
                             "  Jump             Space, Right Ctrl\n", "  Strike           Left mouse button\n",
                             "  Guard            Right mouse button\n", "  Rewind           R, Right Shift\n",
                             "  Pause menu       Escape\n", "  Camera           moving the mouse\n",
                             "  Screenshot       PrintScreen\n"})
        EXPECT_NE(shown.find(line), std::string::npos) << line << "in:\n" << shown;

    std::vector<InputDefaultBinding> keys(std::begin(kInputKeyboardDefaults), std::end(kInputKeyboardDefaults));
    std::vector<InputDefaultBinding> mouse(std::begin(kInputMouseDefaults), std::end(kInputMouseDefaults));
    for (InputDefaultBinding &b : keys)
        if (b.action == 0 && b.slot == 0) b.code = 36; // Jump on J instead of Space
    mouse[0].action = 7;                               // both mouse buttons guard; nothing strikes
    const std::string changed = mkdemo::DemoControlsText(keys, mouse);
    EXPECT_NE(changed.find("  Jump             J, Right Ctrl\n"), std::string::npos) << changed;
    EXPECT_NE(changed.find("  Strike           (unbound)\n"), std::string::npos) << changed;
    EXPECT_NE(changed.find("  Guard            Left mouse button, Right mouse button\n"), std::string::npos) << changed;
}

} // namespace
