// Script-call events of event tracks: node lists read from a track file,
// resolved when the list is linked and run by the track player.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ai/AIinterp.h"
#include "ai/AIstruct.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/events/EVEdata.h"
#include "engine/events/EVEload.h"
#include "engine/events/EVEplay.h"
#include "engine/events/EVEplayer.h"
#include "engine/events/EVEscript.h"
#include "script_fixture.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "tools/datakit/track_writer.h"

namespace {

using datakit::NodeListBuilder;
using datakit::TrackEvent;
using datakit::TrackList;
using datakit::TrackNode;
using datakit::TrackRecord;

// Turns a node list into the data fields of an event, with the ids left unresolved as a file
// stores them. End supplies the closing node, without which the loader refuses the list.
std::vector<datakit::TrackField> ScriptCall(const NodeListBuilder &list) {
    std::vector<TrackNode> nodes;
    for (const datakit::StoredNode &n : list.End()) nodes.push_back({n.value, n.param, n.flags, n.category});
    return datakit::NodeFields(nodes);
}

// The value the played event left, plus one: counts the runs in the run's second word.
NodeListBuilder Counter() {
    NodeListBuilder list;
    // Three nodes, which with the end node make the four that the linking test expects.
    list.EventValue(33).Int(1).Keyword(2216);
    return list;
}

// Runs one track on a bare object without going through a world. Load writes a track file and
// reads it back, Start links the result and attaches it to run data, and Play steps track 0 by
// hand. A test that calls Start more than once frees the data itself in between.
class ScriptEvents : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        LOA_Init();
        owner = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject);
    }
    void TearDown() override {
        // Null when a test never started a track or has already freed its data.
        if (data) EVE_FreeData(data);
        OBJ_GameObject_Remove(owner);
        EVE_gst_Play = {};
        // Zeroing the play settings also turns capture off, so this field is set again for the
        // tests that follow.
        EVE_gst_Play.i_CaptureEnable = 1;
        LOA_Close();
        ScriptFixture::TearDown();
    }
    // One track without object key (trackFlags added) of the given events.
    EVE_tdst_ListTracks *Load(std::vector<TrackEvent> events, uint16_t trackFlags = 0, uint16_t gizmo = 0xFFFF) {
        // The bit 0x8000 marks the track as having no object key; the flags a test asks for are
        // added to it.
        TrackRecord track;
        track.flags = uint16_t(0x8000 | trackFlags);
        track.gizmo = gizmo;
        track.events = std::move(events);
        // Room for every record: the stored bytes and a size word each.
        for (const TrackEvent &e : track.events)
            for (const datakit::TrackField &f : e.data) track.keySize += uint32_t(f.width);
        // One size word for each event, even one without data: two events add 8 bytes to the sum
        // of their field widths.
        track.keySize += 4 * uint32_t(track.events.size());
        TrackList file;
        file.tracks = {track};
        bytes = datakit::WriteTrackList(file);
        // Null when the reader refuses the file. The check is left to the callers, since the last
        // test expects exactly that.
        return EVE_ReadListTracks(bytes.data(), uint32_t(bytes.size()));
    }
    // Loads, links and gives the list to fresh run data, track 0 running.
    void Start(std::vector<TrackEvent> events, uint16_t trackFlags = 0, uint16_t gizmo = 0xFFFF) {
        EVE_tdst_ListTracks *list = Load(std::move(events), trackFlags, gizmo);
        ASSERT_NE(list, nullptr);
        list->l_NbUsers = 1;
        // Linking has to come before play: it replaces the stored ids of the nodes with table
        // rows.
        EVE_LinkListTracks(list);
        data = EVE_CreateObjectData(nullptr);
        // Fresh run data comes with a list of its own, which is released before the loaded one
        // takes its place.
        EVE_ListTracks_Release(data->pst_ListTracks);
        EVE_SetDataList(data, list);
        // Assigned, not added, so the run starts with no other flag set.
        data->pst_Runs[0].uw_Flags = EVE_C_RunFlag_Running;
    }
    // Steps the first track frame by frame with a fixed time: three frames of 0.1 bring the run's
    // time to 0.3.
    void Play(float step, int frames) {
        for (int i = 0; i < frames; ++i)
            EVE_PlayTrackWithTime(owner, data->pst_ListTracks, &data->pst_Runs[0],
                                  &data->pst_ListTracks->pst_AllTracks[0], step);
    }
    uint32_t RunValue() const {
        uint32_t value;
        // Copies four bytes starting at this field, the word in which Counter keeps its count,
        // whatever the declared width of the field.
        std::memcpy(&value, &data->pst_Runs[0].uw_RingSize, 4);
        return value;
    }
    std::vector<uint8_t> bytes;
    OBJ_tdst_GameObject *owner = nullptr;
    EVE_tdst_Data *data = nullptr;
};

TEST_F(ScriptEvents, linkingResolvesTheNodeListOnce) {
    Start({{30, EVE_C_Event_AIFunction, ScriptCall(Counter())}});
    const EVE_tdst_Event &event = data->pst_ListTracks->pst_AllTracks[0].pst_AllEvents[0];
    // The nodes start after the first word of the event's data.
    const auto *nodes = reinterpret_cast<const AI_tdst_Node *>(event.ul_Data + 4);
    // The builder resolves the same list with the same id lookup, which gives the nodes that
    // linking should have produced.
    std::vector<datakit::StoredNode> expected = Counter().Resolved([](int id) { return AI_IdToRow(id); });
    ASSERT_EQ(expected.size(), 4u);
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(nodes[i].uc_Category, expected[i].category);
        EXPECT_EQ(nodes[i].w_Param, expected[i].param);
        EXPECT_EQ(nodes[i].l_Value, expected[i].value);
    }
    // The mark that a list is already translated. Without it a second link would take table rows
    // for ids and look them up again.
    EXPECT_TRUE(nodes[0].uc_Flags & AI_C_NodeFlag_Resolved);
    // Linking again (a second track linked by hand) translates nothing twice.
    std::vector<AI_tdst_Node> before(nodes, nodes + 4);
    EVE_LinkTrack(data->pst_ListTracks, &data->pst_ListTracks->pst_AllTracks[0]);
    EXPECT_EQ(std::memcmp(before.data(), nodes, sizeof(AI_tdst_Node) * 4), 0);
}

TEST_F(ScriptEvents, scriptCallsRunOnceOrEveryFrameAsTheirTrackAllows) {
    struct Case {
        const char *name;
        uint16_t eventFlags;
        uint16_t trackFlags;
        uint16_t gizmo;
        int restrict;
        uint32_t runs; // after three frames of 0.1 s inside the event
    };
    // An event of length 6 lasts 0.1 s in the wait test below, so the length of 30 used here is
    // 0.5 s and three frames of 0.1 s stay inside it. In the last two fields before the count,
    // 0xFFFF stands for no gizmo and 1 turns the restriction on.
    const Case cases[] = {
        {"every frame", 0, 0, 0xFFFF, 0, 3},
        {"one-shot", EVE_C_EventFlag_OneShot, 0, 0xFFFF, 0, 1},
        {"restricted, track without 0x0008", 0, 0, 0xFFFF, 1, 0},
        {"restricted, track with 0x0008", 0, EVE_C_TrackFlag_AllowAI, 0xFFFF, 1, 3},
        {"gizmo of an object without skeleton", 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Start({{30, uint16_t(EVE_C_Event_AIFunction | c.eventFlags), ScriptCall(Counter())}}, c.trackFlags, c.gizmo);
        EVE_gst_Play.i_AIRestrict = c.restrict;
        AI_gi_StackLevel = 0;
        Play(0.1f, 3);
        EXPECT_EQ(RunValue(), c.runs);
        EXPECT_EQ(AI_gi_StackLevel, 0);
        // Time moves on by the full 0.3 even in the cases where the call is held back, so a barred
        // script does not stall its track.
        EXPECT_NEAR(data->pst_Runs[0].f_Time, 0.3f, 1e-5f);
        EVE_FreeData(data);
        // The next Start overwrites this pointer and TearDown frees it when it is set, so it must
        // not keep naming freed data.
        data = nullptr;
        EVE_gst_Play.i_AIRestrict = 0;
    }
}

TEST_F(ScriptEvents, theScriptContextIsSetForTheCallAndPutBack) {
    Start({{30, EVE_C_Event_AIFunction, ScriptCall(Counter())}});
    AI_tdst_Instance *instance = Instance();
    OBJ_tdst_GameObject *other = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
    AI_gpst_CurrentInstance = instance;
    // The called instance and object start null while the current ones are set. Finding them equal
    // to the current ones afterwards shows that they are taken from the current pair and not from
    // their old values.
    AI_gpst_CalledInstance = nullptr;
    AI_gpst_CurrentGameObject = other;
    AI_gpst_CalledGameObject = nullptr;
    // Two cells in use, with the offset to match: the event's script must leave both as the caller
    // had them.
    AI_gi_StackLevel = 2;
    AI_gul_StackOffset = 2 * AI_C_StackCellSize;
    // As inside an outer event's call: its interpolation values come back.
    EVE_gb_Interpolating = true;
    EVE_gf_InterpolatingTime = 0.7f;
    EVE_guw_InterpolatingDuration = 9;
    Play(0.1f, 1);
    // Shows that the script did run, as otherwise the checks on restored values would prove
    // nothing.
    EXPECT_EQ(RunValue(), 1u);
    EXPECT_TRUE(EVE_gb_Interpolating);
    // Compared exactly, because the value is saved and put back, never computed.
    EXPECT_EQ(EVE_gf_InterpolatingTime, 0.7f);
    EXPECT_EQ(EVE_guw_InterpolatingDuration, 9);
    EVE_gb_Interpolating = false;
    // The called pair takes the current pair back; the stack is the caller's.
    EXPECT_EQ(AI_gpst_CurrentInstance, instance);
    EXPECT_EQ(AI_gpst_CalledInstance, instance);
    EXPECT_EQ(AI_gpst_CurrentGameObject, other);
    EXPECT_EQ(AI_gpst_CalledGameObject, other);
    EXPECT_EQ(AI_gi_StackLevel, 2);
    EXPECT_EQ(AI_gul_StackOffset, uint32_t(2 * AI_C_StackCellSize));
    // Outside play no event value is read.
    EXPECT_EQ(EVE_CurrentPlayValue(), nullptr);
    OBJ_GameObject_Remove(other);
}

TEST_F(ScriptEvents, waitFlagsHoldTheEventOnTheValueTheCallLeft) {
    struct Case {
        const char *name;
        uint16_t wait;
        int32_t left; // the value the nodes leave
        uint16_t event;
        float time;
    };
    // The flag 0x0008 holds the event while the value is non-zero, 0x0010 while it is zero. The 7
    // shows that the second one tests for non-zero and not for 1.
    const Case cases[] = {
        {"wait-false, non-zero: waits", 0x0008, 1, 0, 0.0f},
        {"wait-false, zero: goes on", 0x0008, 0, 1, 0.05f},
        {"wait-true, zero: waits", 0x0010, 0, 0, 0.0f},
        {"wait-true, non-zero: goes on", 0x0010, 7, 1, 0.05f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NodeListBuilder list;
        list.Int(c.left);
        // The first event lasts 0.1 s, so a step of 0.15 s either stays at its start, time 0, or
        // passes it and lands 0.05 s into the second event. The second event has no data and is
        // there to be reached.
        Start({{6, uint16_t(EVE_C_Event_AIFunction | c.wait), ScriptCall(list)}, {30, 0, {}}});
        Play(0.15f, 1);
        EXPECT_EQ(data->pst_Runs[0].uw_CurrentEvent, c.event);
        EXPECT_NEAR(data->pst_Runs[0].f_Time, c.time, 1e-5f);
        EVE_FreeData(data);
        data = nullptr;
    }
}

TEST_F(ScriptEvents, aNodeListWithoutItsEndNodeRefusesTheFile) {
    std::vector<TrackNode> nodes = {{5, 33, 0, 1}, {6, 33, 0, 1}};
    // Uses Load alone, so no run data exists and TearDown has none to free.
    EXPECT_EQ(Load({{30, EVE_C_Event_AIFunction, datakit::NodeFields(nodes)}}), nullptr);
    // A list after a key whose size is not a multiple of 4 cannot be read in place.
    std::vector<TrackEvent> events = {
        {6, EVE_C_Event_InterpolationKey, datakit::KeyFields(18, 1, datakit::FloatFields({1, 2, 3}))},
        {30, EVE_C_Event_AIFunction, ScriptCall(Counter())}};
    // The same script event loads in the tests above when it comes first, so the refusal is due to
    // the key stored ahead of it.
    EXPECT_EQ(Load(events), nullptr);
}

} // namespace
