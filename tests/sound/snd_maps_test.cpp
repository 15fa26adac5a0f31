// Maps and submaps over maps files written by the data kit.
#include "sound/library/SNDbytes.h"
#include "sound/library/SNDevent.h"
#include "sound/library/SNDfiles.h"
#include "sound/library/SNDmaps.h"
#include "sound/library/SNDplatform.h"
#include "sound/library/SNDproject.h"

#include "sound/snd_data_fixture.h"
#include "support/temp_folder.h"

#include "sdk/PackFiles/bigfile.h"

#include <cstring>
#include <functional>

namespace {

using namespace datakit;
using snd_test::Pattern;

// The eight attack bytes fix how much data a load takes for this sample: Map hands submap 7
// exactly eight bytes, and the tests compare eight bytes from the submap fix. The id is the number
// that appears in the "prepare" and "release" entries the tests count.
Bytes InMemorySample(int32_t id) {
    StoredSample sample;
    sample.m_Id = id;
    sample.m_AttackBytes = 8;
    return BuildSampleRecord(sample);
}

// A map: one play event per resource (editor ids from eventBase), an
// in-memory sample, a silence and a streamed sample; the submap fix holds the
// first sample's data at offset 16 of its sub-block, submap 7 another sample.
MapSpec Map(const std::string &name, int32_t fix, int32_t mapId, bool localised, uint32_t eventBase, uint8_t seed,
            uint32_t extraEvents = 0) {
    MapSpec map;
    map.m_Name = name;
    map.m_Fix = fix;
    map.m_MapId = mapId;
    StoredSample streamed;
    // Resource ids leave out eventBase + 2, so from the third resource on they no longer match the
    // ids of the events that play them. With base 100, event 102 plays resource 103 and event 103
    // plays resource 104; a count of "prepare 104" is therefore about the sample behind event 103.
    streamed.m_Id = int32_t(eventBase) + 3;
    streamed.m_Streamed = 1;
    streamed.m_FileName = "music.wav";
    map.m_Resources = {InMemorySample(int32_t(eventBase)), BuildSilenceRecord(int32_t(eventBase) + 1, 0, 65536),
                       BuildSampleRecord(streamed), InMemorySample(int32_t(eventBase) + 4)};
    // Each event refers to its resource by position, through a MapId made from the same fix and
    // localised flags as the map itself. The flags have to agree, or the event would point into
    // another map's or half's resources.
    for (uint32_t i = 0; i < map.m_Resources.size(); ++i)
        map.m_Events.push_back(PlayEvent(eventBase + i, MapId(fix != 0, localised, i)));
    // The extra events make the block larger without touching resources or submaps. They start at
    // eventBase + 50, clear of the play events: base 800 with five extras gives 850 to 854.
    for (uint32_t i = 0; i < extraEvents; ++i) map.m_Events.push_back(StopAllEvent(eventBase + 50 + i));
    // Different seeds let a test tell from the bytes alone which map and which submap a sample was
    // loaded from. Level1 has seed 2, so its submap 7 data is Pattern(8, 102).
    Bytes fixData = Pattern(40, seed), subData = Pattern(8, uint8_t(seed + 100));
    // The submap fix is stored under id -1. Its second reference, -2, names no resource, so
    // loading has to pass over it without a report. Its 40 bytes of data leave room around the
    // sample at 16 to 24, so a load that ignored the offset would yield different bytes.
    map.m_SubMaps = {{-1, {{MapId(fix != 0, localised, 0), 16}, {-2, 0}}, {{0, fixData}, {2, Pattern(30, 1)}}},
                     {7, {{MapId(fix != 0, localised, 3), 0}}, {{0, subData}}}};
    return map;
}

// Gives each test the same set of maps files: a main one with Fix, Level1 and Level2, and an
// English and a French one with Fix and Level1. Editor id bases differ per map and language, so a
// single lookup through Has shows which half of which map is loaded.
class SoundMapsTest : public snd_test::SoundDataTest {
protected:
    void SetUp() override {
        SoundDataTest::SetUp();
        MapsFile main;
        main.m_Maps = {Map("Fix", 1, 0, false, 200, 1), Map("Level1", 0, 1, false, 100, 2), Map("Level2", 0, 2, false, 400, 3)};
        Put("maps.sm0", BuildMaps(main));
        MapsFile english;
        // Level2 is left out of both localised files on purpose; LocalisedHalves needs a map that
        // exists in the main file alone.
        english.m_Maps = {Map("Fix", 1, 0, true, 600, 4), Map("Level1", 0, 1, true, 300, 5)};
        Put("english/maps.lm0", BuildMaps(english));
        MapsFile french;
        // The French maps carry three and five extra events, so their blocks are larger than the
        // English ones and a language change cannot simply read into the old blocks.
        french.m_Maps = {Map("Fix", 1, 0, true, 700, 6, 3), Map("Level1", 0, 1, true, 800, 7, 5)};
        Put("french/maps.lm0", BuildMaps(french));
    }
    // A test may call this again after unloading the project, to go from plain to localised data.
    // The table of contents lists both maps files either way; the project's localised flag decides
    // whether the second is used.
    void LoadProject(bool localised) {
        ProjectFile project;
        project.m_Localised = localised;
        project.m_Toc = {{"MAPS.SM0", false}, {"MAPS.LM0", true}};
        PutProject(project);
        // The language directory has to be chosen before the project loads, so that localised
        // files are looked up under "english/".
        if (localised) SND_fn_vSetCurrentLangDirectory("english");
        ASSERT_EQ(SND_fn_bLoadProjectSnd("gamesnd"), 1);
        ASSERT_EQ(LoadMode, 1);
    }
    static bool Has(uint32_t editorId) { return SND_fn_hGetSoundEventHandleFromEditorId(editorId) != nullptr; }
};

TEST_F(SoundMapsTest, MapsSubmapsAndLookups) {
    snd_test::Reports reports;
    LoadProject(false);
    // Counted with the project loaded but before the first map load, so no descriptor list has
    // been read yet.
    uint32_t blocks = LiveBlocks();
    ASSERT_EQ(SND_fn_bLoadMapSnd("Fix", nullptr, 0, nullptr, 0), 1);
    // The name differs from the stored "Level1" in case: map names are matched without regard to
    // it.
    ASSERT_EQ(SND_fn_bLoadMapSnd("level1", nullptr, 0, nullptr, 0), 1);
    EXPECT_TRUE(reports.m_List.empty());
    EXPECT_TRUE(Has(100) && Has(200)); // the map over the fix keeps the fix
    // The submap fix came with the map: its sample's bytes are at offset 16 of the sub-block.
    Bytes fixData = Pattern(40, 2);
    ASSERT_GE(m_StandIns.m_SampleBytes.size(), 2u);
    EXPECT_EQ(m_StandIns.m_SampleBytes.back(), Bytes(fixData.begin() + 16, fixData.begin() + 24));
    // The number is the resource id 103, played by event 102.
    EXPECT_EQ(Count("prepare 103"), 1); // streamed: loaded with the map
    SoundEvent *silence = SND_fn_hGetSoundEventHandleFromEditorId(101);
    ASSERT_NE(SND_fn_pGetEventResourceSnd(silence), nullptr);
    EXPECT_EQ(SND_fn_pGetEventResourceSnd(silence)->st_Header.l_Kind, TYPE_SILENCE);
    EXPECT_EQ(SND_fn_pGetEventResourceSnd(silence), SND_fn_pGetBinRes(MapId(false, false, 1)));
    EXPECT_EQ(SND_fn_pGetBinEvent(MapId(true, false, 0)), SND_fn_hGetSoundEventHandleFromEditorId(200));
    // -2 is a valid way to say "no resource": the result is null but nothing is reported, which
    // the empty list below confirms. An index past the four resources, such as 9, is null with a
    // report.
    EXPECT_EQ(SND_fn_pGetBinRes(-2), nullptr);
    EXPECT_EQ(SND_fn_pstGetResFromEdIdSnd(100), nullptr); // maps offer no resource lookup by editor id
    EXPECT_TRUE(reports.m_List.empty());
    EXPECT_EQ(SND_fn_pGetBinRes(MapId(false, false, 9)), nullptr);
    EXPECT_TRUE(reports.Has(8, "ERROR: Cannot find block resource memory"));
    // The project is not localised, so no localised half is loaded and an id with that flag finds
    // no event.
    EXPECT_EQ(SND_fn_pGetBinEvent(MapId(false, true, 0)), nullptr);
    EXPECT_TRUE(reports.Has(8, "ERROR: Cannot find block event."));

    // The current map again: 1 without reading.
    Bytes file = m_Disks.m_Disks["sound/sound"]["maps.sm0"];
    // With the file gone, a load that tried to read the map again would fail, so the two results
    // of 1 show that what is in memory was used. The file is put back because Level2 is read from
    // it later.
    Drop("maps.sm0");
    EXPECT_EQ(SND_fn_bLoadMapSnd("LEVEL1", nullptr, 0, nullptr, 0), 1);
    EXPECT_EQ(SND_fn_bLoadMapSnd("Fix", nullptr, 0, nullptr, 0), 1);
    Put("maps.sm0", file);

    // Submaps: the loaded one again reloads nothing.
    reports.Clear();
    EXPECT_EQ(SND_fn_bUnLoadMapFixSnd(0), 0);
    EXPECT_TRUE(reports.Has(8, "ERROR: Cannot unload Map Fix, Current Map must be unloaded first."));
    ASSERT_EQ(SND_fn_bChangeSubMapSnd(7), 1);
    EXPECT_EQ(Count("prepare 104"), 1);
    // Level1 was built with seed 2, and Map adds 100 for the submap's data.
    EXPECT_EQ(m_StandIns.m_SampleBytes.back(), Pattern(8, 102));
    EXPECT_EQ(SND_fn_bChangeSubMapSnd(7), 1);
    EXPECT_EQ(Count("prepare 104"), 1);
    reports.Clear();
    EXPECT_EQ(SND_fn_bChangeSubMapSnd(-2), 0); // unloads the submap, then finds none
    EXPECT_TRUE(reports.Has(8, "ERROR: Cannot find SubMap."));
    EXPECT_EQ(Count("release 104"), 1);

    // Another map unloads the current one first.
    ASSERT_EQ(SND_fn_bLoadMapSnd("Level2", nullptr, 0, nullptr, 0), 1);
    EXPECT_FALSE(Has(100));
    EXPECT_TRUE(Has(400) && Has(200));
    // Resource 100 lives in Level1's submap fix, so its release shows that changing maps also
    // unloads that submap. The map fix stays, as event 200 shows.
    EXPECT_EQ(Count("release 100"), 1);
    EXPECT_EQ(SND_fn_bUnLoadCurrentMapSnd(), 1);
    EXPECT_EQ(SND_fn_bUnLoadMapFixSnd(0), 1);
    EXPECT_FALSE(Has(200));
    EXPECT_EQ(SND_fn_bUnLoadProjectSnd(), 1);
    EXPECT_EQ(LiveBlocks(), blocks); // the descriptor lists went with the layer
}

TEST_F(SoundMapsTest, CallerMemoryMustHaveTheBlockSize) {
    snd_test::Reports reports;
    LoadProject(false);
    uint8_t *memory = static_cast<uint8_t *>(SND_fn_pvMallocSnd_Real(8, nullptr));
    // Eight bytes is not the size of Level1's block, so the load is refused. The memory stays the
    // caller's, who frees it, and no map becomes current, which is why the submap change below
    // fails as well.
    EXPECT_EQ(SND_fn_bLoadMapSnd("Level1", memory, 8, nullptr, 0), 0);
    EXPECT_TRUE(reports.Has(10, "ERROR: Cannot allocate sufficient memory to load map descriptor."));
    SND_fn_vFreeSnd(memory);
    EXPECT_EQ(SND_fn_bChangeSubMapSnd(7), 0);
    EXPECT_TRUE(reports.Has(8, "No map is currenlty loaded; cannot change SubMap."));
    EXPECT_EQ(SND_fn_bLoadMapSnd("Nowhere", nullptr, 0, nullptr, 0), 0);
    EXPECT_TRUE(reports.Has(8, "ERROR: Cannot load map, can't find map in Maps BigFile."));
}

TEST_F(SoundMapsTest, LocalisedHalves) {
    snd_test::Reports reports;
    // Without localised data the localised half is never read.
    LoadProject(false);
    ASSERT_EQ(SND_fn_bLoadMapSnd("Level1", nullptr, 0, nullptr, 0), 1);
    EXPECT_FALSE(Has(300));
    // The project is unloaded with Level1 still loaded; the next project starts without it.
    SND_fn_bUnLoadProjectSnd();

    LoadProject(true);
    reports.Clear();
    ASSERT_EQ(SND_fn_bLoadMapSnd("Fix", nullptr, 0, nullptr, 0), 1) << (reports.m_List.empty() ? "" : reports.m_List[0].second);
    ASSERT_EQ(SND_fn_bLoadMapSnd("Level1", nullptr, 0, nullptr, 0), 1);
    EXPECT_TRUE(Has(300) && Has(600) && Has(100) && Has(200));
    EXPECT_EQ(SND_fn_pGetBinEvent(MapId(true, true, 1)), SND_fn_hGetSoundEventHandleFromEditorId(601));
    ASSERT_EQ(SND_fn_bChangeSubMapSnd(7), 1);
    // Resource 304 belongs to the English Level1 and 104 to the main one: one request for submap 7
    // serves both halves.
    EXPECT_EQ(Count("prepare 304"), 1); // both halves' submaps
    EXPECT_EQ(Count("prepare 104"), 1);

    uint32_t blocks = LiveBlocks(); // with both descriptor lists
    // A map missing from the localised file cannot load at all.
    reports.Clear();
    // The refusal must leave Level1 and its submap as they were, since the language change below
    // reloads them.
    EXPECT_EQ(SND_fn_bLoadMapSnd("Level2", nullptr, 0, nullptr, 0), 0);
    EXPECT_TRUE(reports.Has(8, "ERROR: Cannot load map, can't find map in localised Maps BigFile."));

    // A new language whose blocks differ in size: both sets reload, with their submaps.
    SND_fn_vSetCurrentLanguage("english");
    reports.Clear();
    SND_fn_vSetCurrentLanguage("french");
    EXPECT_TRUE(reports.m_List.empty());
    EXPECT_FALSE(Has(300) || Has(600));
    // 854 and 752 are the last extra events of the French Level1 and Fix, so finding them shows
    // that the larger blocks were read to their end. 100 and 200 come from the main file and
    // survive the change.
    EXPECT_TRUE(Has(800) && Has(854) && Has(700) && Has(752) && Has(100) && Has(200));
    EXPECT_EQ(Count("prepare 804"), 1);
    EXPECT_EQ(LiveBlocks(), blocks); // the old localised blocks were freed
    EXPECT_EQ(SND_fn_bUnLoadCurrentMapSnd(), 1);
    EXPECT_EQ(SND_fn_bUnLoadMapFixSnd(0), 1);
}

TEST_F(SoundMapsTest, SubmapRequestsThatDoNotFitAreRefused) {
    LoadProject(false);
    ASSERT_EQ(SND_fn_bLoadMapSnd("Level1", nullptr, 0, nullptr, 0), 1);
    // The cases run in sequence and build on each other's state. The "second submap" case loads
    // submap 7 before asking for it again, and the two after it need it to be loaded still; moving
    // one changes the message that is reported.
    struct Case {
        const char *what;
        std::function<int32_t()> request;
        const char *message;
    } cases[] = {
        {"the submap fix twice", [] { return SND_fn_bLoadSubMapSnd(-1, 0); }, "ERROR: Submap fix of map already loaded."},
        {"an unknown submap", [] { return SND_fn_bLoadSubMapSnd(9, 0); }, "ERROR: Cannot find SubMap."},
        {"an unload of no submap", [] { return SND_fn_bUnLoadSubMapSnd(7, 0); },
         "ERROR: Can't unload SubMap, there's no SubMap currently loaded."},
        {"an unload of -2", [] { return SND_fn_bUnLoadSubMapSnd(-2, 0); }, "ERROR: Can't unload SubMap, SubMap Id specified is invalid."},
        {"a submap in the empty map-fix set", [] { return SND_fn_bLoadSubMapSnd(7, 1); }, "ERROR: Invalid Map header."},
        {"a second submap", [] { return SND_fn_bChangeSubMapSnd(7) && SND_fn_bLoadSubMapSnd(7, 0); }, "ERROR: A SubMap is already loaded."},
        {"an unload of another submap", [] { return SND_fn_bUnLoadSubMapSnd(9, 0); }, "ERROR: Can't unload SubMap, another SubMap is loaded."},
        {"the submap fix under a submap", [] { return SND_fn_bUnLoadSubMapSnd(-1, 0); },
         "ERROR: Can't unload SubMapFix because another SubMap is loaded."},
    };
    snd_test::Reports reports;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        reports.Clear();
        EXPECT_EQ(c.request(), 0);
        EXPECT_TRUE(reports.Has(8, c.message));
    }
    // In order they are accepted: the submap, then the submap fix.
    EXPECT_EQ(SND_fn_bUnLoadSubMapSnd(7, 0), 1);
    EXPECT_EQ(SND_fn_bUnLoadSubMapSnd(-1, 0), 1);
    EXPECT_EQ(Count("release 100"), 1);
    // Once unloaded, the submap fix can be loaded again, unlike in the first case, where it was
    // still in place.
    EXPECT_EQ(SND_fn_bLoadSubMapSnd(-1, 0), 1);
}

TEST_F(SoundMapsTest, CallerMemoryIsKeptThroughTheLanguageReload) {
    LoadProject(true);
    const Bytes &file = m_Disks.m_Disks["sound/sound"]["maps.sm0"];
    // The file starts with a 12-byte header followed by 52-byte descriptors, each with its block's
    // size at offset 12. Level1 is the second map, so its size is at 12 + 52 + 12 = 76.
    uint32_t size = uint32_t(SND_fn_lStoredWordSnd(file.data(), 12 + 52 + 12)); // Level1's block
    uint8_t *memory = static_cast<uint8_t *>(SND_fn_pvMallocSnd_Real(size, nullptr));
    // Taken after the allocation, so the count includes the caller's block.
    uint32_t blocks = LiveBlocks();
    ASSERT_EQ(SND_fn_bLoadMapSnd("Level1", memory, size, nullptr, 0), 1);
    // Tells whether an event lies within the caller's block. An event that is not found gives a
    // null pointer, which counts as outside.
    auto inside = [&](uint32_t editorId) {
        auto *event = reinterpret_cast<uint8_t *>(SND_fn_hGetSoundEventHandleFromEditorId(editorId));
        return event >= memory && event < memory + size;
    };
    EXPECT_TRUE(inside(100));
    SND_fn_vSetCurrentLanguage("english");
    SND_fn_vSetCurrentLanguage("french");
    EXPECT_TRUE(inside(100)); // the caller's block again
    EXPECT_TRUE(Has(800));
    // The map has to be unloaded before its memory is freed, because its events lie in that
    // memory. Unloading leaves the block to the caller.
    EXPECT_EQ(SND_fn_bUnLoadMapSnd("Level1", 1), 1);
    EXPECT_FALSE(Has(100));
    SND_fn_vFreeSnd(memory);
    EXPECT_EQ(LiveBlocks(), blocks - 1 + 2); // the caller's block gone, the two descriptor lists read
    // Unloaded by name, the map is read again by its next load.
    ASSERT_EQ(SND_fn_bLoadMapSnd("Level1", nullptr, 0, nullptr, 0), 1);
    EXPECT_TRUE(Has(100));
}

TEST_F(SoundMapsTest, DamagedMapsFilesAreRefused) {
    MapsFile maps;
    // With a single map, its descriptor directly follows the 12-byte header: block offset at 12 +
    // 8, size at 12 + 12 and a 36-byte name at 12 + 16. The damage below relies on these
    // positions.
    maps.m_Maps = {Map("Level1", 0, 1, false, 100, 2)};
    Bytes good = BuildMaps(maps);
    uint32_t block = uint32_t(SND_fn_lStoredWordSnd(good.data(), 12 + 8));
    // Offsets inside a block count from the block's start, so they need its file position added
    // before a word can be read or written.
    auto blockWord = [block](uint32_t offset) { return block + offset; };
    uint32_t entries = uint32_t(SND_fn_lStoredWordSnd(good.data(), blockWord(20)));
    struct Case {
        const char *what;
        std::function<void(Bytes &)> damage;
        int32_t code;
        const char *message;
    } cases[] = {
        {"another version", [](Bytes &b) { PutWord(b, 0, (10 << 16) + 3); }, 13, "ERROR: Invalid Maps BigFile version number."},
        {"a header cut short", [](Bytes &b) { b.resize(8); }, 13, "ERROR: Error reading, project file is corrupted MAPS."},
        {"a descriptor count past the file", [](Bytes &b) { PutWord(b, 8, 0x10000000); }, 13, "ERROR: Maps file is corrupted."},
        {"a block past the file", [](Bytes &b) { PutWord(b, 12 + 12, 1 << 24); }, 13, "ERROR: Maps file is corrupted."},
        {"a name without its end", [](Bytes &b) { std::memset(b.data() + 12 + 16, 'n', 36); }, 13, "ERROR: Maps file is corrupted."},
        {"events past the block", [&](Bytes &b) { PutWord(b, blockWord(8), 1000); }, 13, "ERROR: Maps file is corrupted."},
        {"an unaligned resource array", [&](Bytes &b) { PutWord(b, blockWord(12), 2); }, 13, "ERROR: Maps file is corrupted."},
        {"a data area past the block", [&](Bytes &b) { PutWord(b, blockWord(32), 1 << 20); }, 13, "ERROR: Maps file is corrupted."},
        {"submap references past the block", [&](Bytes &b) { PutWord(b, block + entries + 8, 1 << 20); }, 13,
         "ERROR: Maps file is corrupted."},
        {"a sub-block read larger than its memory",
         [&](Bytes &b) {
             uint32_t descriptors = uint32_t(SND_fn_lStoredWordSnd(b.data(), block + entries + 12));
             // The sub-block holds the 40 bytes of fixData, so 41 is the smallest size that no
             // longer fits.
             PutWord(b, block + descriptors + 8, 41);
         },
         13, "ERROR: Maps file is corrupted."},
        {"a sub-block past the file",
         [&](Bytes &b) {
             uint32_t descriptors = uint32_t(SND_fn_lStoredWordSnd(b.data(), block + entries + 12));
             // Starting 20 bytes before the end of the file, a 40-byte read would run 20 bytes
             // past it.
             PutWord(b, block + descriptors + 12, int32_t(b.size()) - 20);
         },
         13, "ERROR: Maps file is corrupted."},
    };
    snd_test::Reports reports;
    LoadProject(false);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case damages a fresh copy, so each refusal has a single cause.
        Bytes bytes = good;
        c.damage(bytes);
        Put("maps.sm0", bytes);
        reports.Clear();
        uint32_t before = LiveBlocks();
        EXPECT_EQ(SND_fn_bLoadMapSnd("Level1", nullptr, 0, nullptr, 0), 0);
        EXPECT_TRUE(reports.Has(c.code, c.message));
        EXPECT_FALSE(Has(100));
        // A refused load must give back whatever it had allocated by then, the descriptor list
        // included.
        EXPECT_EQ(LiveBlocks(), before);
    }
    Put("maps.sm0", good);
    // The intact file loads after all the refusals, so none of them left state behind that blocks
    // a later load.
    EXPECT_EQ(SND_fn_bLoadMapSnd("Level1", nullptr, 0, nullptr, 0), 1);
}

} // namespace

namespace {

TEST(SoundDisks, WrittenIntoTheGameFolderWithLowerCaseNames) {
    TempFolder dir;
    Bytes project = BuildProject({});
    ASSERT_TRUE(WriteSoundDisks(dir.Path(), {{"GameSnd.SP0", project}, {"MAPS.SM0", BuildMaps({})}},
                                {{"english/Voice.wav", {1, 2}}}));
    for (const char *disk : {"sound/sound", "sound/soundlocal"}) {
        PackFile_tdst_Pack *pack = PackFile_Open(("z:" + dir.Path() + "/" + disk).c_str());
        ASSERT_NE(pack, nullptr);
        bool main = std::string(disk) == "sound/sound";
        // The first list goes to the main disk, the second to the local one, hence two entries and
        // one.
        EXPECT_EQ(pack->ul_Count, main ? 2u : 1u);
        EXPECT_TRUE(PackFile_Exists(pack, main ? "gamesnd.sp0" : "english/voice.wav"));
        PackFile_Close(pack);
    }
    // A folder that cannot be made: a file stands in its way.
    ASSERT_TRUE(WriteSoundDisks(dir / "blocker", {}, {}));
    EXPECT_FALSE(WriteSoundDisks(dir / "blocker/sound/sound.big", {}, {}));
}

} // namespace
