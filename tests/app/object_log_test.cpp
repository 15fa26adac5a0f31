// The object log hook: its entries, the refusal of malformed ones, the
// words of the script block at the end of an object's line, and the lines of
// a model's live objects as they come and go.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "../ai/script_fixture.h"
#include "app/object_log.h"
#include "base/memory/address32.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORview.h"
#include "engine/WORld/WORworld.h"
#include "engine/sound/SNDITFstart.h"
#include "engine/world.h"
#include "logic/shared/WellKnown.h"
#include "sdk/MATHs/MATHmatrix.h"
#include "sdk/MATHs/MATHvector.h"
#include "support/log_capture.h"

namespace {

// Checks the object log hook in two stages: APP_ParseObjectLog turns a comma-separated list into
// entries, and APP_LogObjects writes the lines of one frame for what they name. An entry is a hex
// key with optional word indexes, a starred key for a model's live objects, or the word listener
// or view. The first tests need only the parser and the line builder APP_ObjectLogLine. The
// ModelObjectLog tests fill a world, point WOR_gpst_ViewWorld at it and compare the captured
// lines.
TEST(ObjectLog, entriesNameAKeyAndTheWordsToLog) {
    const auto entries = APP_ParseObjectLog("CC000431:227:3,3e000050,*320007af:341:133,*CC000230");
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].ul_Key, 0xCC000431u);
    EXPECT_EQ(entries[0].aul_Words, (std::vector<uint32_t>{227, 3}));
    EXPECT_FALSE(entries[0].b_Model);
    EXPECT_EQ(entries[1].ul_Key, 0x3E000050u);
    EXPECT_TRUE(entries[1].aul_Words.empty());
    EXPECT_FALSE(entries[1].b_Model);
    EXPECT_EQ(entries[2].ul_Key, 0x320007AFu);
    EXPECT_EQ(entries[2].aul_Words, (std::vector<uint32_t>{341, 133}));
    EXPECT_TRUE(entries[2].b_Model);
    EXPECT_EQ(entries[3].ul_Key, 0xCC000230u);
    EXPECT_TRUE(entries[3].aul_Words.empty());
    EXPECT_TRUE(entries[3].b_Model);
    EXPECT_TRUE(APP_ParseObjectLog(nullptr).empty());
    EXPECT_TRUE(APP_ParseObjectLog("").empty());
}

TEST(ObjectLog, theListenerEntryNamesNoKeyAndItsLineOnlyThePosition) {
    const auto entries = APP_ParseObjectLog("CC000403,listener");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_FALSE(entries[0].b_Listener);
    EXPECT_TRUE(entries[1].b_Listener);
    EXPECT_FALSE(entries[1].b_Model);
    // The block and the serial 3 are passed in but must leave no trace in a listener's line.
    const uint8_t block[4] = {};
    EXPECT_EQ(APP_ObjectLogLine(entries[1], 9, 3, {0.5f, 39.0f, -3.25f}, block, sizeof block),
              "[OBJ] frame 9 listener 0.500 39.000 -3.250\n");
}

TEST(ObjectLog, aMalformedEntryIsRefusedWithALineAndTheRestStillLog) {
    LogCapture log;
    const char *bad[] = {"zz",  "CC000431:", "CC000431:x", "CC000431:12y", "12 ",    "1:2:-3", "123456789",
                         "*",   "**1",       "*zz",        "* 1",          "*1:",    "*1:2x",  "1*2",
                         "*-1", "*123456789", "listener:3", "Listener", "listeners", "view:1", "views"};
    // Each bad entry stands between two good ones, which shows that parsing goes on behind it. The
    // rules they break include a key of at most eight hex digits, word indexes made of digits
    // only, a single star at the very front, and listener in lower case without words.
    for (const char *entry : bad) {
        SCOPED_TRACE(entry);
        const std::string text = std::string("3E000020,") + entry + ",3E000050:1";
        const auto entries = APP_ParseObjectLog(text.c_str());
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].ul_Key, 0x3E000020u);
        EXPECT_EQ(entries[1].ul_Key, 0x3E000050u);
        EXPECT_FALSE(entries[1].b_Model) << "a refused model entry leaves nothing behind";
        EXPECT_NE(log.Text().find(std::string("[OBJ] refused entry '") + entry + "'"), std::string::npos);
    }
}

TEST(ObjectLog, wordsEndTheLineAndAWordPastTheBlockIsUnknown) {
    // Sixteen bytes are four words, 0 to 3. Word 1 lies at byte 4 and word 3 at byte 12, while
    // word 4 would start at byte 16, past the end, and shows as "?".
    uint8_t block[16] = {};
    const int32_t moveClass = 2, negative = -7;
    std::memcpy(block + 4, &moveClass, 4);
    std::memcpy(block + 12, &negative, 4);
    const MATH_tdst_Vector at{1.0f, -2.5f, 0.125f};
    APP_tdst_ObjectLogEntry entry{0xCC000431u, {1, 3, 4}};
    EXPECT_EQ(APP_ObjectLogLine(entry, 7, 12, at, block, sizeof block),
              "[OBJ] frame 7 0xCC000431 1.000 -2.500 0.125 w1=2 w3=-7 w4=?\n");
    // Without a block every word is unknown, yet the position is still logged.
    EXPECT_EQ(APP_ObjectLogLine(entry, 7, 12, at, nullptr, 0),
              "[OBJ] frame 7 0xCC000431 1.000 -2.500 0.125 w1=? w3=? w4=?\n");
    // A model entry can match many objects, so its line carries the star and the object's serial,
    // here 12; the plain form above leaves the serial out.
    entry.b_Model = true;
    EXPECT_EQ(APP_ObjectLogLine(entry, 7, 12, at, block, sizeof block),
              "[OBJ] frame 7 *0xCC000431#12 1.000 -2.500 0.125 w1=2 w3=-7 w4=?\n");
    entry.aul_Words.clear();
    entry.b_Model = false;
    EXPECT_EQ(APP_ObjectLogLine(entry, 8, 12, at, block, sizeof block),
              "[OBJ] frame 8 0xCC000431 1.000 -2.500 0.125\n");
}

// Objects of two script models in the view world; the logged model's key bound
// as a loaded model resolves.
class ModelObjectLog : public ScriptFixture {
protected:
    // Line spells this key out in its format text, so both must change together.
    static constexpr uint32_t kLoggedKey = 0x320007AF;

    void SetUp() override {
        ScriptFixture::SetUp();
        Logged = NewModel(16);
        Other = NewModel(16);
        // A starred entry finds its model through this binding. Other gets none, so its objects
        // serve as the ones that must not show.
        ASSERT_TRUE(AIModel_BindKey(kLoggedKey, Mem_PtrToWord(Logged)));
        WOR_gpst_ViewWorld = World;
    }
    void TearDown() override {
        // The view world and the key binding are global, so they are reset before the base fixture
        // tears down.
        WOR_gpst_ViewWorld = nullptr;
        AIModel_UnbindWellKnown();
        ScriptFixture::TearDown();
    }
    // An object of the model at x whose block word 2 holds life.
    OBJ_tdst_GameObject *Spawn(AI_tdst_Model *model, float x, int32_t life) {
        AI_tdst_Instance *instance = Instance({}, model);
        // Word 2 starts at byte 8; it is the word that ":2" in an entry asks for.
        std::memcpy(instance->pc_VarsBuffer + 8, &life, 4);
        OBJ_tdst_GameObject *object = ScriptObject(instance);
        object->pst_Matrices->T = {x, 0.0f, 0.5f};
        return object;
    }
    void Free(OBJ_tdst_GameObject *object) {
        // The object leaves the world first, so the world never holds one that is already removed.
        WOR_LeaveWorld(World, object);
        OBJ_GameObject_Remove(object);
    }
    // The "[OBJ]" lines one frame of the hook logs for the entries.
    std::string LogFrame(const char *entries, long frame) {
        LogCapture log;
        APP_LogObjects(APP_ParseObjectLog(entries), frame);
        std::istringstream text(log.Text());
        std::string lines;
        for (std::string line; std::getline(text, line);)
            if (line.starts_with("[OBJ]")) lines += line + "\n";
        return lines;
    }
    static std::string Line(long frame, uint32_t serial, float x, int32_t life) {
        char text[96];
        std::snprintf(text, sizeof text, "[OBJ] frame %ld *0x320007AF#%u %.3f 0.000 0.500 w2=%d\n", frame, serial,
                      x, life);
        return text;
    }

    AI_tdst_Model *Logged = nullptr;
    AI_tdst_Model *Other = nullptr;
};

TEST_F(ModelObjectLog, everyLiveObjectOfTheModelLogsUnderANumberItKeepsAndANewObjectGetsANewOne) {
    OBJ_tdst_GameObject *first = Spawn(Logged, 1.0f, 30);
    Spawn(Other, 2.0f, 40);
    OBJ_tdst_GameObject *second = Spawn(Logged, 3.0f, 50);
    const uint32_t firstId = first->ul_Serial, secondId = second->ul_Serial;
    ASSERT_NE(firstId, secondId);
    EXPECT_EQ(LogFrame("*320007AF:2", 1), Line(1, firstId, 1.0f, 30) + Line(1, secondId, 3.0f, 50));

    // The spawn right after the free gives the new object the chance to reuse the old one's
    // memory; its number must be new all the same.
    Free(first);
    OBJ_tdst_GameObject *spawned = Spawn(Logged, 4.0f, 60);
    const uint32_t spawnedId = spawned->ul_Serial;
    EXPECT_NE(spawnedId, firstId) << "a new object never takes a freed one's number";
    EXPECT_NE(spawnedId, secondId);
    second->pst_Matrices->T.x = 3.5f;
    // From here single lines are searched for, which leaves the order of the objects open after a
    // free and a spawn.
    const std::string lines = LogFrame("*320007AF:2", 2);
    EXPECT_NE(lines.find(Line(2, secondId, 3.5f, 50)), std::string::npos) << lines;
    EXPECT_NE(lines.find(Line(2, spawnedId, 4.0f, 60)), std::string::npos) << lines;
    // The blank after the number matters: without it, a search for #1 would also match #12.
    EXPECT_EQ(lines.find("#" + std::to_string(firstId) + " "), std::string::npos) << "the freed object is gone";
    EXPECT_EQ(lines.find("w2=40"), std::string::npos) << "another model's object";
}

// The listener's line follows the object it is on; none without a listener.
TEST_F(ModelObjectLog, theListenerLogsThePositionOfTheObjectItIsOn) {
    EXPECT_EQ(LogFrame("listener", 1), "") << "sound has no listener";
    CSoundListener *listener = CSoundListener::Create();
    ASSERT_NE(listener, nullptr);
    OBJ_tdst_GameObject *camera = Spawn(Other, 2.0f, 0);
    listener->SetObject(camera);
    EXPECT_EQ(LogFrame("listener", 1), "[OBJ] frame 1 listener 2.000 0.000 0.500\n");
    camera->pst_Matrices->T = {-1.5f, 39.0f, 3.0f};
    EXPECT_EQ(LogFrame("listener", 2), "[OBJ] frame 2 listener -1.500 39.000 3.000\n");
    listener->SetObject(nullptr);
    EXPECT_EQ(LogFrame("listener", 3), "[OBJ] frame 3 listener 0.000 0.000 0.000\n") << "on no object: the origin";
    // Other tests must again start without a listener, as the first check here expects.
    CSoundListener::Destroy();
}

// The view's line gives view 0's camera as the world's view holds it; none without a view world.
TEST_F(ModelObjectLog, theViewLogsViewZerosCameraMatrixAndFieldOfView) {
    const auto entries = APP_ParseObjectLog("view");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].b_View);
    EXPECT_FALSE(entries[0].b_Listener);
    ASSERT_GT(World->ul_NbViews, 0u);
    WOR_tdst_View &view = World->pst_View[0];
    // Each matrix row holds four floats and the line prints the first three, so 0 -1 0, 1 0 0 and
    // 0 0 1 come out as the axes. Swapped rows and columns would show, since the -1 and the 1
    // beside the diagonal would trade places.
    view.st_CameraMatrix = {0.0f, -1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f,
                            {0.5f, 39.0f, 4.75f}, 1.0f, MATH_Ci_Rotation};
    view.f_Ratio = 1.2f;
    EXPECT_EQ(LogFrame("view", 4), "[OBJ] frame 4 view 0.500 39.000 4.750 fov 1.2000 axes 0.0000 -1.0000 0.0000 "
                                   "1.0000 0.0000 0.0000 0.0000 0.0000 1.0000\n");
    WOR_gpst_ViewWorld = nullptr;
    EXPECT_EQ(LogFrame("view", 5), "") << "no view world";
}

TEST_F(ModelObjectLog, aModelNotLoadedOrWithoutObjectsLogsNothing) {
    Spawn(Other, 2.0f, 40);
    EXPECT_EQ(LogFrame("*320007AF", 1), "") << "no object of the model lives";
    // With an object of the logged model alive, the empty results below come from the unknown key
    // and then from the missing world.
    Spawn(Logged, 1.0f, 30);
    EXPECT_EQ(LogFrame("*320007B0", 1), "") << "a model key that resolves to nothing";
    WOR_gpst_ViewWorld = nullptr;
    EXPECT_EQ(LogFrame("*320007AF", 1), "") << "no view world";
}

} // namespace
