// Data directories, the table-of-contents key and image, file-name
// resolution over an in-memory disk, and the options file.
#include "sound/library/SNDfiles.h"
#include "sound/library/SNDoptions.h"
#include "sound/library/SNDthread.h"
#include "sound/library/SNDtool.h"

#include "sound/snd_reports.h"
#include "support/snd_memory_disk.h"
#include "support/temp_folder.h"
#include "tools/datakit/sndtoc_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Each test starts with the sound library's thread state set up and in-memory disks installed.
// TearDown clears the table of contents, the data directories and the language one by one, because
// the library holds them outside the fixture and they would carry over into the next test.
class SoundFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        SND_fn_vInitThreadSnd();
        QuitCriticalSectionTool();
        SND_fn_vQuitCriticalSectionThreadSnd();
        snd_test::InstallMemoryDisks(&m_Disks);
    }
    void TearDown() override {
        SND_fn_vFreeSndTocSnd();
        SND_fn_vPurgeAllDirectories();
        // Purging the directories keeps the current language, so it needs a reset of its own.
        SND_fn_vSetCurrentLangDirectory("");
        snd_test::RemoveMemoryDisks();
        SND_fn_vDesInitThreadSnd();
    }
    // The buffer takes 255 characters and the terminator. The check is an EXPECT because gtest's
    // ASSERT macros cannot be used in a function that returns a value.
    std::string Master() {
        char buffer[256];
        EXPECT_EQ(SND_fn_bGetMasterDirectory(buffer, sizeof buffer), 1);
        return buffer;
    }
    // Resolution gives no status, so a failure shows only as the bare name coming back.
    std::string Resolve(const char *name) {
        char out[256];
        SND_fn_vResolveFileName(name, out, sizeof out);
        return out;
    }
    // The init call has to come first: a load into an uninitialised table does nothing.
    void LoadToc(const std::vector<datakit::SndTocFile> &files) {
        std::vector<uint8_t> image = datakit::BuildSndToc(files);
        SND_fn_bInitSndTocSnd();
        SND_fn_vLoadSndTocSnd(uint32_t(image.size()), image.data());
    }
    snd_test::MemoryDisks m_Disks;
};

TEST_F(SoundFilesTest, MasterDirectoryNeedsItsFinalSeparator) {
    snd_test::Reports reports;
    SND_fn_vSetMasterDirectory("sound");
    EXPECT_TRUE(reports.Has(47, "Error in SND_fn_vSetMasterDirectory : path string must include final \\ or /."));
    EXPECT_EQ(Master(), "");
    SND_fn_vSetMasterDirectory("sound\\");
    // Backslashes are stored as forward slashes; letter case is kept.
    EXPECT_EQ(Master(), "sound/");
    SND_fn_vSetMasterDirectory("Data\\Sound/");
    EXPECT_EQ(Master(), "Data/Sound/");
    SND_fn_vSetMasterDirectory(nullptr);
    EXPECT_TRUE(reports.Has(47, "Error in SND_fn_vSetMasterDirectory : Game send us a NULL pointer string"));
    EXPECT_EQ(SND_fn_bGetMasterDirectory(nullptr, 10), 0);
    reports.Clear();
    SND_fn_vSetMasterDirectory((std::string(300, 'd') + "/").c_str()); // cut to its field
    // The source is 301 characters long, so the 255 kept are all 'd' and the stored path has lost
    // its final separator.
    EXPECT_EQ(Master().size(), 255u);
    EXPECT_TRUE(reports.Has(8, "Could not copy entirely source into destination string."));
    SND_fn_vSetMasterDirectory("");
    EXPECT_EQ(Master(), "");
}

TEST_F(SoundFilesTest, PartialDirectoriesKeepOneRecordEach) {
    snd_test::Reports reports;
    // The count is one more than the number of partial records: 1 with none added, 3 with two.
    EXPECT_EQ(SND_fn_ulGetNumberOfPartialDirectory(), 1u);
    SND_fn_vAddPartialDirectory("extra/");
    EXPECT_TRUE(reports.Has(47, "Error in SndFile:SND_fn_vAddPartialDirectory : Game has not set the Master Directory."));
    SND_fn_vSetMasterDirectory("master/");
    SND_fn_vSetCurrentLangDirectory("english");
    // Only "one/" and "two/" become records. "ONE/" repeats the first when case is ignored,
    // "master/" and "MASTER/English/" are the master and its language directory, and "three" has
    // no final separator.
    for (const char *path : {"one/", "two\\", "ONE/", "master/", "MASTER/English/", "three"})
        SND_fn_vAddPartialDirectory(path);
    EXPECT_EQ(SND_fn_ulGetNumberOfPartialDirectory(), 3u);
    char buffer[256];
    ASSERT_EQ(SND_fn_bGetOnePartialDirectory(1, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "two/");
    // Indices start at 0, so with two records index 2 is already out of range although the count
    // reads 3.
    EXPECT_EQ(SND_fn_bGetOnePartialDirectory(2, buffer, sizeof buffer), 0);
    EXPECT_TRUE(reports.Has(8, "Partial directory element number is bigger than current number of PArtial directories."));
    // The comparison ignores case and also accepts the language directory below a registered one.
    EXPECT_EQ(SND_fn_bIsDataDirectory("Two/"), 1);
    EXPECT_EQ(SND_fn_bIsDataDirectory("two/english/"), 1);
    EXPECT_EQ(SND_fn_bIsDataDirectory("four/"), 0);
    // Removal ignores case too, and the records behind the removed one move down: "two/" goes from
    // index 1 to 0.
    SND_fn_vRemovePartialDirectory("ONE/");
    ASSERT_EQ(SND_fn_bGetOnePartialDirectory(0, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "two/");
    SND_fn_vPurgeAllDirectories();
    EXPECT_EQ(SND_fn_ulGetNumberOfPartialDirectory(), 1u);
    EXPECT_EQ(Master(), "");
    EXPECT_STREQ(SND_fn_szGetCurrentLangDirectory(), "english"); // the language stays
}

TEST_F(SoundFilesTest, TocKeysHashLowerCaseAsciiNames) {
    snd_test::Reports reports;
    // A single character never reaches the table T: the key is its code plus one, 97 + 1 = 98.
    EXPECT_EQ(SND_fn_lGenerateSndTocKey("a"), 98);
    EXPECT_EQ(SND_fn_lGenerateSndTocKey(""), 1);
    EXPECT_EQ(SND_fn_lGenerateSndTocKey(nullptr), -1);
    EXPECT_EQ(SND_fn_lGenerateSndTocKey("ab"), 0);  // h2 = T[(97 + 1) ^ 98] = T[0]
    EXPECT_EQ(SND_fn_lGenerateSndTocKey("ba"), 166); // h2 = T[(98 + 1) ^ 97] = T[2]
    EXPECT_EQ(SND_fn_lGenerateSndTocKey("Music.WAV"), SND_fn_lGenerateSndTocKey("music.wav"));
    // The null name above was answered with -1 and no report; only the non-ASCII name below is
    // reported.
    EXPECT_TRUE(reports.m_List.empty());
    EXPECT_EQ(SND_fn_lGenerateSndTocKey("caf\xE9.wav"), -1);
    EXPECT_TRUE(reports.Has(12, "Filename caf\xE9.wav contains an invalid character for SNDTOC."));
}

TEST_F(SoundFilesTest, ResolutionFollowsTheTableOfContents) {
    m_Disks.m_Disks["sound/sound"] = {
        {"part/plain.wav", {1}},        {"master/plain.wav", {1}},      {"master/english/loc.wav", {1}},
        {"part/english/unknown.wav", {1}}, {"master/other.wav", {1}},
    };
    // The directories are registered with capitals while the disk's names are lower case. A
    // lower-case result below is therefore a file that was found, and a capitalised one is a path
    // built without finding it.
    SND_fn_vSetMasterDirectory("Master/");
    SND_fn_vAddPartialDirectory("Part/");
    SND_fn_vSetCurrentLangDirectory("English");
    snd_test::Reports reports;
    // Before a project: no table, every name fails.
    EXPECT_EQ(Resolve("plain.wav"), "plain.wav");
    EXPECT_TRUE(reports.Has(12, "File plain.wav cannot be found in any DataDirectory"));
    LoadToc({{"Plain.wav", false}, {"loc.wav", true}, {"missing.wav", true}, {"gone.wav", false}});
    struct Case {
        const char *name;
        // 1 is a localised entry, 2 an entry that is not localised, 3 a name absent from the
        // table, and 0 a name that has no key or a lookup with no table.
        int32_t toc;
        std::string path;
    };
    // "plain.wav" exists in both the partial and the master directory, and the partial one wins. A
    // name with code 2 that is found nowhere still gets the master path, whereas one with code 3
    // is searched in the language directories as well and falls back to its bare name.
    const Case cases[] = {
        {"plain.wav", 2, "part/plain.wav"},                // found in a partial directory, lower case
        {"loc.wav", 1, "Master/English/loc.wav"},          // localised: the master answers untested
        {"missing.wav", 1, "Master/English/missing.wav"},  // the master's language path even when missing
        {"gone.wav", 2, "Master/gone.wav"},
        {"unknown.wav", 3, "part/english/unknown.wav"},
        {"other.wav", 3, "master/other.wav"},
        {"nowhere.wav", 3, "nowhere.wav"},                 // failure: the bare name
        {"caf\xE9.wav", 0, "caf\xE9.wav"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SND_fn_lFindInSndTocSnd(c.name), c.toc) << c.name;
        EXPECT_EQ(Resolve(c.name), c.path) << c.name;
    }
    char out[256];
    SND_fn_vResolveInMasterDirSnd("Other.wav", out, sizeof out);
    EXPECT_STREQ(out, "master/other.wav");
    SND_fn_vResolveInMasterDirSnd("plainer.wav", out, sizeof out);
    EXPECT_STREQ(out, "plainer.wav");
    char small[8];
    SND_fn_vResolveFileName("plain.wav", small, sizeof small); // cut to the caller's size
    // Seven characters and the terminator fill the eight bytes.
    EXPECT_STREQ(small, "part/pl");
    EXPECT_EQ(SND_fn_bFileNameExist("plain.wav"), 1);
    EXPECT_EQ(SND_fn_bFileNameExist("loc.wav"), 0); // language directories are not consulted
    EXPECT_EQ(SND_fn_bFileNameExist(std::string(300, 'n').c_str()), 0);
    uint8_t byte = 0;
    EXPECT_EQ(SND_fn_bLoadDataInMem(&byte, 1, "master/plain.wav", 0), 1);
    EXPECT_EQ(byte, 1);
    // The file holds one byte, so asking for two fails instead of returning a short read.
    EXPECT_EQ(SND_fn_bLoadDataInMem(&byte, 2, "master/plain.wav", 0), 0);
}

TEST_F(SoundFilesTest, ADamagedTocIsReadToItsEndOnly) {
    std::vector<uint8_t> image = datakit::BuildSndToc({{"a", false}, {"b", true}});
    snd_test::Reports reports;
    // Cut inside the bucket of "b" (key 99): "a" (key 98) stays.
    size_t cut = 4 * 98 + 4 + 44 + 4 + 10;
    // The cut falls at byte 454: 98 empty buckets of one 4-byte count each (392), the count and
    // 44-byte entry of "a" (48), the count of "b" (4), and 10 bytes of its entry.
    SND_fn_bInitSndTocSnd();
    SND_fn_vLoadSndTocSnd(uint32_t(cut), image.data());
    EXPECT_EQ(reports.Codes(), std::vector<int32_t>{13});
    EXPECT_EQ(SND_fn_lFindInSndTocSnd("A"), 2);
    // The answer is 3 and not 0: the table stays in use, only without the damaged entry.
    EXPECT_EQ(SND_fn_lFindInSndTocSnd("b"), 3);
    // A count as large as it gets.
    std::vector<uint8_t> huge(8, 0xFF);
    SND_fn_vLoadSndTocSnd(uint32_t(huge.size()), huge.data());
    // "a" was found before this load, so a new load replaces the earlier entries even when its own
    // image is unusable.
    EXPECT_EQ(SND_fn_lFindInSndTocSnd("a"), 3);
    SND_fn_vFreeSndTocSnd();
    EXPECT_EQ(SND_fn_lFindInSndTocSnd("a"), 0);
    SND_fn_vLoadSndTocSnd(uint32_t(image.size()), image.data()); // not initialised: nothing
    EXPECT_EQ(SND_fn_lFindInSndTocSnd("a"), 0);
}

TEST_F(SoundFilesTest, LanguageChangesReloadOnlyAfterAFirstLanguage) {
    SND_fn_vSetCurrentLanguage("french");
    EXPECT_STREQ(SND_fn_szGetCurrentLangDirectory(), "french");
    SND_fn_vSetCurrentLanguage("FRENCH"); // equal: nothing
    // The lower-case spelling shows that the second call stored nothing.
    EXPECT_STREQ(SND_fn_szGetCurrentLangDirectory(), "french");
    SND_fn_vSetCurrentLanguage("portuguese"); // cut to 8 characters
    EXPECT_STREQ(SND_fn_szGetCurrentLangDirectory(), "portugue");
}

// These tests use a real options file in a temporary folder. Write comes before Start, which names
// the folder first and then initialises the options from it.
class SoundOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SND_fn_vInitThreadSnd();
        QuitCriticalSectionTool();
        SND_fn_vQuitCriticalSectionThreadSnd();
    }
    void TearDown() override { SND_fn_vDesInitThreadSnd(); }
    // The stream is a temporary, so the file is flushed and closed when the statement ends, before
    // Start reads it. Each call replaces the earlier contents.
    void Write(const std::string &text) { std::ofstream(m_Folder / "VOSK.INI") << text; }
    void Start() {
        SND_fn_vSetSoftDirectory(m_Folder.Path().c_str());
        SND_fn_vInitOptions();
    }
    TempFolder m_Folder;
};

TEST_F(SoundOptionsTest, TheSupervisorSettingIsLoggedAndLoadsNothing) {
    struct Case {
        const char *value;
        bool logged;
    };
    // Only the exact upper-case "ON" is logged; the module handle stays null in all three cases.
    for (const Case &c : {Case{"on", false}, Case{"None", false}, Case{"ON", true}}) {
        snd_test::Reports reports;
        Write(std::string("[Options]\r\nSUPERVISATER_ON_OFF=") + c.value + "\r\n");
        Start();
        EXPECT_EQ(reports.Codes().size(), c.logged ? 1u : 0u) << c.value;
        EXPECT_EQ(SND_fn_vGetHModuleDbg(), nullptr);
        // Freed on each pass so that the next Start begins afresh with the rewritten file.
        SND_fn_vFreeOptions();
    }
}

TEST_F(SoundOptionsTest, OptionsReadAbsentAsNoneAndWriteBack) {
    Write("[Renderer options]\r\nOutput frequency=None\r\n[Sound Manager Options]\r\nNB_AUDIBLE_VOICES=12\r\n");
    Start();
    char value[16];
    // A stored "None" reads the same as a missing key.
    EXPECT_EQ(SND_fn_bGetOptions("Renderer options", "Output frequency", value, sizeof value), 0);
    EXPECT_EQ(SND_fn_bGetOptions("Renderer options", "Missing", value, sizeof value), 0);
    EXPECT_EQ(SND_fn_bGetOptions("Sound Manager Options", "NB_AUDIBLE_VOICES", value, sizeof value), 1);
    EXPECT_STREQ(value, "12");
    // Neither this section nor the key is in the file yet; the write adds both.
    EXPECT_EQ(SND_fn_vSetOptions("Renderer DS3D Options", "DS3D_CACHE_SIZE", "2097152"), 1);
    EXPECT_EQ(SND_fn_bGetOptions("Renderer DS3D Options", "DS3D_CACHE_SIZE", value, sizeof value), 1);
    EXPECT_STREQ(value, "2097152");
    EXPECT_EQ(std::string(SND_fn_szGetOptionsPathSnd()), m_Folder.Path() + "\\VOSK.INI");
}

TEST_F(SoundOptionsTest, AnUnwritableFileIsReported) {
    SND_fn_vSetSoftDirectory((m_Folder / "no/such/folder").c_str());
    SND_fn_vInitOptions();
    // Collected from here on, so the report checked below comes from the write and not from the
    // initialisation.
    snd_test::Reports reports;
    EXPECT_EQ(SND_fn_vSetOptions("Options", "Key", "1"), 0);
    EXPECT_TRUE(reports.Has(8, "Cannot change options in VOSK.INI (check if file has write access)."));
}

TEST_F(SoundOptionsTest, ALongSoftDirectoryCutsThePath) {
    std::string soft = "/" + std::string(249, 's');
    SND_fn_vSetSoftDirectory(soft.c_str());
    SND_fn_vInitOptions();
    // The directory is 250 characters and "\VOSK.INI" adds 9, making 259; the last four, ".INI",
    // are cut.
    EXPECT_EQ(std::string(SND_fn_szGetOptionsPathSnd()), soft + "\\VOSK"); // 255 characters
}

TEST_F(SoundOptionsTest, TheOutputFrequencyIsKeptOnlyWhenTheDeviceTakesIt) {
    // Static, so the lambda below can write to it without a capture and still convert to a plain
    // function pointer.
    static SND_tdstOutputFormat made;
    static const SND_tdstSoundManagerOps ops = [] {
        SND_tdstSoundManagerOps manager{};
        // Stands in for the device: it records the requested format and reports success.
        manager.p_fn_Create = [](const SND_tdstOutputFormat *format, const void *) {
            made = *format;
            return int32_t(1);
        };
        manager.p_fn_Destroy = [] {};
        return manager;
    }();
    SND_SetSoundManagerOps(&ops);
    struct Case {
        const char *value;
        uint32_t rate;
        bool reported;
    };
    // A rate that is refused or is not a number falls back to 44100 with a report; "None" gives
    // the same rate silently.
    for (const Case &c : {Case{"48000", 48000, false}, Case{"9999999", 44100, true}, Case{"abc", 44100, true},
                          Case{"None", 44100, false}}) {
        Write(std::string("[Renderer options]\r\nOutput frequency=") + c.value + "\r\n");
        Start();
        // Created after Start, so only reports from SND_fn_bInitTool are counted.
        snd_test::Reports reports;
        ASSERT_EQ(SND_fn_bInitTool(nullptr), 1);
        EXPECT_EQ(made.ul_Rate, c.rate) << c.value;
        EXPECT_EQ(!reports.m_List.empty(), c.reported) << c.value;
        SND_fn_vDesInitTool();
    }
    // The library would otherwise keep using the stub in later tests.
    SND_SetSoundManagerOps(nullptr);
}

} // namespace
