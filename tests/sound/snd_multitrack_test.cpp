// The multitrack demultiplexer over streams the data kit writes: each track
// pulled by its own key gives back its bytes; damaged streams are refused.
#include "sound/tool/SNDmultitrack.h"

#include "sound/snd_reports.h"
#include "tools/datakit/sound_multitrack_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using datakit::Bytes;

// A byte stream: its bytes, answering "not ready" a given number of times
// first, and the end code with the last bytes unless told not to.
class StreamNode : public SoundNode {
public:
    explicit StreamNode(Bytes bytes) : m_Bytes(std::move(bytes)) { m_stFormat = {SND_C_FormatByteStream, 0, 0, 0}; }
    int32_t Connect(SoundNode *) override { return -1; }
    int32_t Reconnect(SoundNode *, int32_t) override { return 0; }
    int32_t Disconnect(int32_t) override { return 0; }
    int32_t IsInputFormatAccepted(const SND_tdstOutputFormat *) override { return 0; }
    int32_t GetBytes(const SND_tdstRequest *request, uint32_t *count, void *) override {
        ++m_Reads;
        *count = 0;
        if (m_NotReady > 0) {
            --m_NotReady;
            return SND_C_DataNotReady;
        }
        if (m_At >= m_Bytes.size()) return SND_C_DataEnded;
        *count = std::min<uint32_t>(request->ul_Count, uint32_t(m_Bytes.size() - m_At));
        std::memcpy(request->p_Buffer, m_Bytes.data() + m_At, *count);
        m_At += *count;
        return m_At == m_Bytes.size() && m_EndCode ? SND_C_DataLast : SND_C_Data;
    }
    Bytes m_Bytes;
    size_t m_At = 0;
    int m_NotReady = 0, m_Reads = 0;
    bool m_EndCode = true;
};

// Distinct bytes for each track.
Bytes TrackBytes(int track, uint32_t size) {
    Bytes bytes(size);
    for (uint32_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * (track + 3) + track * 41);
    return bytes;
}

datakit::MultiTrackStreamSpec Spec(int tracks, uint32_t size = 20000) {
    datakit::MultiTrackStreamSpec spec;
    for (int t = 0; t < tracks; ++t) {
        spec.tracks.push_back(TrackBytes(t, size));
        spec.initialBytes.push_back(64 * uint32_t(t));
        spec.alignment.push_back(4);
    }
    spec.chunkSize = 2048;
    return spec;
}

class MultiTrackDemuxTest : public ::testing::Test {
protected:
    void Open(const Bytes &stream, int tracks) {
        m_Input = std::make_unique<StreamNode>(stream);
        m_Demux = MultiTrackDemux::Create(tracks);
        ASSERT_NE(m_Demux, nullptr);
        ASSERT_EQ(m_Demux->Connect(m_Input.get()), 0);
        m_Demux->m_ulLargestRequest = kRequest + 8;
        for (int t = 0; t < tracks; ++t) ASSERT_EQ(m_Demux->Associate(&m_Keys[t], t), 1);
    }
    void TearDown() override {
        SND_fn_vReleaseNode(m_Demux);
        MultiTrackDemux::s_lTurn = 0;
    }
    int32_t Pull(int track, uint32_t bytes, Bytes *out, uint32_t *got) {
        out->resize(bytes);
        SND_tdstRequest request{bytes, out->data()};
        int32_t code = m_Demux->GetBytes(&request, got, &m_Keys[track]);
        out->resize(*got);
        return code;
    }
    // Round-robin pulls of every track until each answered the end; what each got.
    std::vector<Bytes> PullAll(int tracks, uint32_t request = kRequest) {
        std::vector<Bytes> heard(tracks);
        std::vector<bool> ended(tracks);
        for (int round = 0; round < 1000 && std::count(ended.begin(), ended.end(), true) < tracks; ++round) {
            for (int t = 0; t < tracks; ++t) {
                if (ended[t]) continue;
                Bytes piece;
                uint32_t got = 0;
                int32_t code = Pull(t, request, &piece, &got);
                heard[t].insert(heard[t].end(), piece.begin(), piece.end());
                if (code == SND_C_DataLast || code == SND_C_DataEnded || code == SND_C_DataError) ended[t] = true;
            }
        }
        return heard;
    }
    static constexpr uint32_t kRequest = 3000;
    std::unique_ptr<StreamNode> m_Input;
    MultiTrackDemux *m_Demux = nullptr;
    int m_Keys[8] = {};
    snd_test::Reports m_Reports;
};

TEST_F(MultiTrackDemuxTest, EveryTrackGivesBackItsBytes) {
    EXPECT_EQ(MultiTrackDemux::Create(1), nullptr);
    EXPECT_EQ(MultiTrackDemux::Create(9), nullptr);
    for (int tracks : {2, 3, 8}) {
        SCOPED_TRACE(tracks);
        datakit::MultiTrackStreamSpec spec = Spec(tracks);
        Open(datakit::BuildMultiTrackStream(spec), tracks);
        std::vector<Bytes> heard = PullAll(tracks);
        for (int t = 0; t < tracks; ++t) EXPECT_EQ(heard[t], spec.tracks[t]) << "track " << t;
        EXPECT_EQ(m_Demux->m_lState, SND_C_NodeEnded);
        EXPECT_EQ(m_Demux->GetPositionBytes(), 20000);
        EXPECT_TRUE(m_Reports.m_List.empty());
        TearDown();
    }
}

TEST_F(MultiTrackDemuxTest, AnOldVersionIsReportedAndAnOffsetOf32EndsSilently) {
    struct Case {
        uint32_t offset;
        int32_t value;
        bool reported;
    };
    for (Case c : {Case{datakit::kMultiTrackVersion, 3, true}, Case{datakit::kMultiTrackOffset, 32, false}}) {
        SCOPED_TRACE(c.offset);
        m_Reports.Clear();
        Bytes stream = datakit::BuildMultiTrackStream(Spec(2));
        datakit::PutWord(stream, c.offset, c.value);
        Open(stream, 2);
        Bytes piece;
        uint32_t got = 1;
        EXPECT_EQ(Pull(0, kRequest, &piece, &got), SND_C_DataError);
        EXPECT_EQ(got, 0u);
        EXPECT_EQ(m_Reports.Has(13, "You have an old MultiTrack version. Rebuild your MultiTrack files!"), c.reported);
        EXPECT_EQ(m_Reports.m_List.size(), c.reported ? 1u : 0u);
        EXPECT_EQ(Pull(1, kRequest, &piece, &got), SND_C_DataEnded);
        TearDown();
    }
}

TEST_F(MultiTrackDemuxTest, AHeaderThatIsNotReadyIsRetriedOncePerRoundOfTracks) {
    Open(datakit::BuildMultiTrackStream(Spec(3)), 3);
    m_Input->m_NotReady = 1;
    Bytes piece;
    uint32_t got = 0;
    for (int t = 0; t < 3; ++t) EXPECT_EQ(Pull(t, kRequest, &piece, &got), SND_C_DataNotReady) << t;
    EXPECT_EQ(m_Input->m_Reads, 1); // the later two waited their turn
    EXPECT_EQ(MultiTrackDemux::s_lTurn, 0);
    EXPECT_EQ(Pull(0, kRequest, &piece, &got), SND_C_Data);
    EXPECT_GT(m_Input->m_Reads, 1);
    EXPECT_EQ(got, kRequest);
}

TEST_F(MultiTrackDemuxTest, InitialDataComesFirstAndAloneWhenItFillsTheRequest) {
    datakit::MultiTrackStreamSpec spec = Spec(2);
    spec.initialBytes = {0, 128};
    Open(datakit::BuildMultiTrackStream(spec), 2);
    Bytes piece;
    uint32_t got = 0;
    // Track 0 has none: its first pull is chunk data.
    EXPECT_EQ(Pull(0, 100, &piece, &got), SND_C_Data);
    EXPECT_EQ(piece, Bytes(spec.tracks[0].begin(), spec.tracks[0].begin() + 100));
    // Track 1's initial data fills its first request exactly.
    EXPECT_EQ(Pull(1, 128, &piece, &got), SND_C_Data);
    EXPECT_EQ(piece, Bytes(spec.tracks[1].begin(), spec.tracks[1].begin() + 128));
    EXPECT_EQ(Pull(1, 72, &piece, &got), SND_C_Data);
    EXPECT_EQ(piece, Bytes(spec.tracks[1].begin() + 128, spec.tracks[1].begin() + 200));
}

TEST_F(MultiTrackDemuxTest, ALastChunkWithoutTheEndCodeIsReportedAndStillPlays) {
    datakit::MultiTrackStreamSpec spec = Spec(2);
    Open(datakit::BuildMultiTrackStream(spec), 2);
    m_Input->m_EndCode = false;
    std::vector<Bytes> heard = PullAll(2);
    EXPECT_EQ(heard[0], spec.tracks[0]);
    EXPECT_EQ(heard[1], spec.tracks[1]);
    EXPECT_TRUE(m_Reports.Has(8, "Problem found with stream source, C_END_OF_STREAM never returned!!"));
}

TEST_F(MultiTrackDemuxTest, AKeyWithoutATrackIsReported) {
    Open(datakit::BuildMultiTrackStream(Spec(2)), 2);
    EXPECT_EQ(m_Demux->Associate(&m_Keys[5], 2), 0); // no third track
    EXPECT_EQ(m_Demux->Associate(&m_Keys[5], 1), 0); // taken
    m_Demux->Dissociate(&m_Keys[1]);
    Bytes piece;
    uint32_t got = 0;
    EXPECT_EQ(Pull(1, kRequest, &piece, &got), SND_C_DataError);
    EXPECT_TRUE(m_Reports.Has(8, "Problem associating tracks!"));
}

// Damaged streams: each is refused on the first pull that meets the damage,
// with a report and the node ended, and nothing is read past a buffer.
TEST_F(MultiTrackDemuxTest, DamagedStreamsAreRefused) {
    struct Case {
        const char *what;
        int tracks; // the resource's
        void (*damage)(Bytes &stream);
        uint32_t request;
        const char *report; // null: the header checks' silent refusal
    };
    const Case cases[] = {
        {"track count other than the resource's", 3, [](Bytes &) {}, kRequest, nullptr},
        {"chunk header size not 12 + 4 x tracks", 2, [](Bytes &s) { datakit::PutWord(s, datakit::kMultiTrackChunkHeader, 24); },
         kRequest, nullptr},
        {"chunk smaller than its header", 2, [](Bytes &s) { datakit::PutWord(s, datakit::kMultiTrackChunkSize, 12); },
         kRequest, "MultiTrack chunk smaller than its header!"},
        {"initial sizes past the block", 2, [](Bytes &s) { datakit::PutWord(s, 32 + 4, 5000); }, kRequest,
         "MultiTrack initial sizes run past the initial block!"},
        {"initial data larger than the first request", 2, [](Bytes &) {}, 32,
         "MultiTrack initial data larger than its track's first request!"},
        {"byte counts past the chunk", 2,
         [](Bytes &s) { datakit::PutWord(s, datakit::MultiTrackChunkOffset(s, 0) + 12, 4000); }, kRequest,
         "MultiTrack chunk byte counts run past the chunk!"},
        {"ring above the budget", 2, [](Bytes &s) { datakit::PutWord(s, datakit::kMultiTrackRingDivisor, 1); }, kRequest,
         "MultiTrack chunk ring out of range!"},
        {"initial block above the budget", 2,
         [](Bytes &s) { datakit::PutWord(s, datakit::kMultiTrackInitialSize, 64 << 20); }, kRequest,
         "MultiTrack initial block too large!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        m_Reports.Clear();
        Bytes stream = datakit::BuildMultiTrackStream(Spec(2));
        c.damage(stream);
        Open(stream, c.tracks);
        Bytes piece;
        uint32_t got = 0;
        // Track 1 has 64 initial bytes: a request of 32 cannot take them.
        EXPECT_EQ(Pull(1, c.request, &piece, &got), SND_C_DataError);
        EXPECT_EQ(m_Demux->m_lState, SND_C_NodeEnded);
        if (c.report)
            EXPECT_TRUE(m_Reports.Has(13, c.report));
        else
            EXPECT_TRUE(m_Reports.m_List.empty());
        EXPECT_EQ(Pull(0, kRequest, &piece, &got), SND_C_DataEnded);
        TearDown();
    }
}

} // namespace
