// Multitracks over streams the data kit writes: the demultiplexer (each track
// pulled by its own key gives back its bytes; damaged streams are refused)
// and the part source that mixes the tracks.
#include "sound/library/SNDthread.h"
#include "sound/library/SNDtool.h"
#include "sound/tool/SNDdecoder.h"
#include "sound/tool/SNDmultitrack.h"

#include "sound/snd_graph_fixture.h"
#include "sound/snd_reports.h"
#include "support/audio_measure.h"
#include "tools/datakit/sound_multitrack_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// Named: the unity batches put other sound tests' helpers beside these.
namespace snd_multitrack {

using datakit::Bytes;

// A byte stream: its bytes, answering "not ready" a given number of times
// first, and the end code with the last bytes unless told not to.
class StreamNode : public SoundNode {
public:
    // Announces a byte stream with no rate, channels or sample size, since it carries container
    // data and not samples.
    explicit StreamNode(Bytes bytes) : m_Bytes(std::move(bytes)) { m_stFormat = {SND_C_FormatByteStream, 0, 0, 0}; }
    int32_t Connect(SoundNode *) override { return -1; }
    int32_t Reconnect(SoundNode *, int32_t) override { return 0; }
    int32_t Disconnect(int32_t) override { return 0; }
    int32_t IsInputFormatAccepted(const SND_tdstOutputFormat *) override { return 0; }
    int32_t GetBytes(const SND_tdstRequest *request, uint32_t *count, void *) override {
        // Counts each call, also those that answer "not ready" or the end, so a test can tell a
        // real read from a track that only waited.
        ++m_Reads;
        *count = 0;
        if (m_NotReady > 0) {
            --m_NotReady;
            return SND_C_DataNotReady;
        }
        // A read past the end gives no bytes and the ended code, however often it is repeated.
        if (m_At >= m_Bytes.size()) return SND_C_DataEnded;
        *count = std::min<uint32_t>(request->ul_Count, uint32_t(m_Bytes.size() - m_At));
        std::memcpy(request->p_Buffer, m_Bytes.data() + m_At, *count);
        m_At += *count;
        // The last code comes together with the final bytes. Without m_EndCode they come as
        // ordinary data, and only the next read tells of the end.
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
    // Each track has its own stride and start: track 0 runs 0, 3, 6 and track 1 runs 41, 45, 49,
    // wrapping at 256. Bytes given to the wrong track therefore show up in a comparison.
    for (uint32_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * (track + 3) + track * 41);
    return bytes;
}

datakit::MultiTrackStreamSpec Spec(int tracks, uint32_t size = 20000) {
    datakit::MultiTrackStreamSpec spec;
    for (int t = 0; t < tracks; ++t) {
        spec.tracks.push_back(TrackBytes(t, size));
        // Track 0 gets no initial bytes, track 1 gets 64, track 2 gets 128 and so on. The tests of
        // damaged streams count on the 64 of track 1.
        spec.initialBytes.push_back(64 * uint32_t(t));
        spec.alignment.push_back(4);
    }
    spec.chunkSize = 2048;
    return spec;
}

class MultiTrackDemuxTest : public ::testing::Test {
protected:
    void Open(const Bytes &stream, int tracks) {
        // Replaces the stream of an earlier Open, so a test that opens several must call TearDown
        // in between to release the demultiplexer connected to it.
        m_Input = std::make_unique<StreamNode>(stream);
        m_Demux = MultiTrackDemux::Create(tracks);
        ASSERT_NE(m_Demux, nullptr);
        ASSERT_EQ(m_Demux->Connect(m_Input.get()), 0);
        // Set before the first pull. No test asks for more than kRequest bytes at once, which
        // stays below this bound.
        m_Demux->m_ulLargestRequest = kRequest + 8;
        // Tracks are told apart by the address of their key; the integers in m_Keys are never
        // read.
        for (int t = 0; t < tracks; ++t) ASSERT_EQ(m_Demux->Associate(&m_Keys[t], t), 1);
    }
    void TearDown() override {
        SND_fn_vReleaseNode(m_Demux);
        // The turn is static and outlives the demultiplexer. Left at another track, it could make
        // the first track of the next test wait.
        MultiTrackDemux::s_lTurn = 0;
    }
    int32_t Pull(int track, uint32_t bytes, Bytes *out, uint32_t *got) {
        out->resize(bytes);
        SND_tdstRequest request{bytes, out->data()};
        int32_t code = m_Demux->GetBytes(&request, got, &m_Keys[track]);
        // Cuts the buffer to the bytes delivered, so that comparisons and appends never take in
        // the unused rest.
        out->resize(*got);
        return code;
    }
    // Round-robin pulls of every track until each answered the end; what each got.
    std::vector<Bytes> PullAll(int tracks, uint32_t request = kRequest) {
        std::vector<Bytes> heard(tracks);
        std::vector<bool> ended(tracks);
        // The limit turns a track that never ends into a failed comparison instead of a hang.
        // 20000 bytes at 3000 a pull need only about 7 rounds.
        for (int round = 0; round < 1000 && std::count(ended.begin(), ended.end(), true) < tracks; ++round) {
            for (int t = 0; t < tracks; ++t) {
                if (ended[t]) continue;
                Bytes piece;
                uint32_t got = 0;
                int32_t code = Pull(t, request, &piece, &got);
                heard[t].insert(heard[t].end(), piece.begin(), piece.end());
                // "Not ready" is not an end: the track is simply asked again in the next round.
                if (code == SND_C_DataLast || code == SND_C_DataEnded || code == SND_C_DataError) ended[t] = true;
            }
        }
        return heard;
    }
    // Larger than the 2048-byte chunks of Spec, so one pull has to be put together from several
    // chunks.
    static constexpr uint32_t kRequest = 3000;
    std::unique_ptr<StreamNode> m_Input;
    MultiTrackDemux *m_Demux = nullptr;
    int m_Keys[8] = {};
    snd_test::Reports m_Reports;
};

TEST_F(MultiTrackDemuxTest, EveryTrackGivesBackItsBytes) {
    // Two to eight tracks are accepted; 1 and 9 are the nearest counts outside, and m_Keys has
    // room for eight.
    EXPECT_EQ(MultiTrackDemux::Create(1), nullptr);
    EXPECT_EQ(MultiTrackDemux::Create(9), nullptr);
    for (int tracks : {2, 3, 8}) {
        SCOPED_TRACE(tracks);
        datakit::MultiTrackStreamSpec spec = Spec(tracks);
        Open(datakit::BuildMultiTrackStream(spec), tracks);
        std::vector<Bytes> heard = PullAll(tracks);
        for (int t = 0; t < tracks; ++t) EXPECT_EQ(heard[t], spec.tracks[t]) << "track " << t;
        EXPECT_EQ(m_Demux->m_lState, SND_C_NodeEnded);
        // The position counts the bytes of one track, not the sum of them all, and so is 20000 for
        // each number of tracks.
        EXPECT_EQ(m_Demux->GetPositionBytes(), 20000);
        EXPECT_TRUE(m_Reports.m_List.empty());
        // Releases this round's demultiplexer before the next Open. The fixture's own call at the
        // end then finds the pointer already null.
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
        // Overwrites one header word of an otherwise good stream, so the refusal can only come
        // from that word.
        datakit::PutWord(stream, c.offset, c.value);
        Open(stream, 2);
        Bytes piece;
        uint32_t got = 1;
        EXPECT_EQ(Pull(0, kRequest, &piece, &got), SND_C_DataError);
        EXPECT_EQ(got, 0u);
        EXPECT_EQ(m_Reports.Has(13, "You have an old MultiTrack version. Rebuild your MultiTrack files!"), c.reported);
        EXPECT_EQ(m_Reports.m_List.size(), c.reported ? 1u : 0u);
        // The refusal ended the whole node, so the other track is told of the end, not of the
        // error.
        EXPECT_EQ(Pull(1, kRequest, &piece, &got), SND_C_DataEnded);
        TearDown();
    }
}

TEST_F(MultiTrackDemuxTest, AHeaderThatIsNotReadyIsRetriedOncePerRoundOfTracks) {
    Open(datakit::BuildMultiTrackStream(Spec(3)), 3);
    // Set after Open, which works because connecting and associating read nothing; the first read
    // is made by the first pull.
    m_Input->m_NotReady = 1;
    Bytes piece;
    uint32_t got = 0;
    // Track 0 tries the header and passes the turn on. Tracks 1 and 2 answer "not ready" without
    // reading, and after the last of them the turn is back at 0.
    for (int t = 0; t < 3; ++t) EXPECT_EQ(Pull(t, kRequest, &piece, &got), SND_C_DataNotReady) << t;
    EXPECT_EQ(m_Input->m_Reads, 1); // the later two waited their turn
    EXPECT_EQ(MultiTrackDemux::s_lTurn, 0);
    // The second round belongs to track 0 again. This time the header arrives, and the same pull
    // goes on to fill the whole request.
    EXPECT_EQ(Pull(0, kRequest, &piece, &got), SND_C_Data);
    EXPECT_GT(m_Input->m_Reads, 1);
    EXPECT_EQ(got, kRequest);
}

TEST_F(MultiTrackDemuxTest, InitialDataComesFirstAndAloneWhenItFillsTheRequest) {
    datakit::MultiTrackStreamSpec spec = Spec(2);
    // Raises track 1 to 128 initial bytes so that a request of 128 is filled by them alone.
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
    // The next pull goes on in the chunks exactly where the initial bytes stopped: 128 + 72 = 200.
    EXPECT_EQ(piece, Bytes(spec.tracks[1].begin() + 128, spec.tracks[1].begin() + 200));
}

TEST_F(MultiTrackDemuxTest, ALastChunkWithoutTheEndCodeIsReportedAndStillPlays) {
    datakit::MultiTrackStreamSpec spec = Spec(2);
    Open(datakit::BuildMultiTrackStream(spec), 2);
    // The stream now hands over its final bytes as plain data. The demultiplexer has to notice
    // from the chunk itself that nothing follows.
    m_Input->m_EndCode = false;
    std::vector<Bytes> heard = PullAll(2);
    EXPECT_EQ(heard[0], spec.tracks[0]);
    EXPECT_EQ(heard[1], spec.tracks[1]);
    EXPECT_TRUE(m_Reports.Has(8, "Problem found with stream source, C_END_OF_STREAM never returned!!"));
}

TEST_F(MultiTrackDemuxTest, AKeyWithoutATrackIsReported) {
    Open(datakit::BuildMultiTrackStream(Spec(2)), 2);
    EXPECT_EQ(m_Demux->Associate(&m_Keys[5], 2), 0); // no third track
    // Track 1 already belongs to m_Keys[1], and a second key does not take it over.
    EXPECT_EQ(m_Demux->Associate(&m_Keys[5], 1), 0); // taken
    // From here on this key names no track, so its pull is an error and gives no data.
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
        // A plain function pointer is enough, as the lambdas in the table capture nothing.
        void (*damage)(Bytes &stream);
        uint32_t request;
        const char *report; // null: the header checks' silent refusal
    };
    // With two tracks a chunk header takes 12 + 4 x 2 = 20 bytes, so a header size of 24 and a
    // chunk size of 12 are both wrong. The initial sizes start at byte 32 with one word a track,
    // so 32 + 4 is track 1; a chunk's byte counts start at its byte 12.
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
        // The stream has two tracks in every case. The first case leaves it whole and opens it as
        // a resource of three.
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
        // After a refusal the node is ended for the other track too, even with a request of normal
        // size.
        EXPECT_EQ(Pull(0, kRequest, &piece, &got), SND_C_DataEnded);
        TearDown();
    }
}

constexpr uint32_t kRate = 44100;
const SND_tdstOutputFormat kStereo = snd_graph::Pcm(2, kRate);
constexpr int32_t kChannel = 5;

SoundPlayParams Plain(SND_tdstReal pitch = SND_C_One) {
    // Fields not named below stay zero through the empty braces.
    SoundPlayParams params{};
    params.r_Pitch = pitch;
    params.uc_Pan = 64;
    params.ul_Flags = SND_C_ParamNot3D;
    return params;
}

struct Tone {
    double hz;
    uint32_t rate;
};

// A multitrack resource in memory: one 16-bit mono PCM tone a track.
struct MultiTrack {
    // The resource points into these two vectors, so they must not be resized once it is filled,
    // and the object has to outlive the sources that play it.
    Bytes stream, records;
    SoundResource resource{};
};

class MultiTrackSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The thread layer comes up first and the tool state last; TearDown takes them down the
        // other way round.
        SND_fn_vInitThreadSnd();
        QuitCriticalSectionTool();
        SND_fn_vQuitCriticalSectionThreadSnd();
        SND_fn_vInitToolState();
    }
    void TearDown() override {
        // The sources go first, while the tool state and the thread layer still exist. The streams
        // they read are members and are destroyed after this function.
        for (SoundPartSource *source : m_Sources) delete source;
        SND_fn_vFreeToolState();
        SND_fn_vDesInitThreadSnd();
        MultiTrackDemux::s_lTurn = 0;
    }
    MultiTrack &Make(const std::vector<Tone> &tones, double seconds) {
        // Growing a deque at its end does not move its elements, so references returned by earlier
        // calls stay valid when a test makes two.
        MultiTrack &made = m_MultiTracks.emplace_back();
        datakit::MultiTrackStreamSpec spec;
        std::vector<datakit::StoredTrack> records;
        for (const Tone &tone : tones) {
            uint32_t frames = uint32_t(seconds * tone.rate);
            std::vector<int16_t> samples = audio_test::Sine(tone.hz, tone.rate, frames, 0.25);
            auto *bytes = reinterpret_cast<const uint8_t *>(samples.data());
            // Two bytes a sample: the writer takes raw bytes and knows nothing of the sample
            // format, which is told in the track record below.
            spec.tracks.emplace_back(bytes, bytes + samples.size() * 2);
            // 256 bytes are 128 samples of a track, and the alignment of 2 keeps a 16-bit sample
            // from being split.
            spec.initialBytes.push_back(256);
            spec.alignment.push_back(2);
            datakit::StoredTrack record;
            record.m_Rate = tone.rate;
            record.m_Bits = 16;
            record.m_Channels = 1;
            record.m_Decoder = SND_C_DecoderPcm;
            record.m_Samples = frames;
            records.push_back(record);
        }
        made.stream = datakit::BuildMultiTrackStream(spec);
        made.records = datakit::BuildTrackRecords(records);
        SND_tdstMultiTrackRecord &record = made.resource.st_MultiTrack;
        record.l_Kind = TYPE_MULTITRACK;
        record.l_Loaded = 1;
        record.l_ChannelId = kChannel;
        record.l_TrackCount = int32_t(tones.size());
        // Taken only after the stream is complete, as a later change of the vector could move its
        // bytes.
        record.st_Part.p_Data = made.stream.data();
        record.st_Part.ul_Length = uint32_t(made.stream.size());
        record.st_Part.ul_ReadAhead = kRate * 2;
        record.p_Tracks = made.records.data();
        return made;
    }
    MultiTrackPartSource *Play(MultiTrack &multiTrack, SND_tdstReal pitch = SND_C_One) {
        SoundPlayParams params = Plain(pitch);
        SoundPartSource *source = nullptr;
        EXPECT_EQ(SND_fn_lCreatePartSourceSnd(&source, &multiTrack.resource.st_MultiTrack.st_Part, &kStereo,
                                              &multiTrack.resource, &params),
                  0);
        // The fixture owns the source from here and deletes it in TearDown; tests must not delete
        // it themselves.
        if (source) m_Sources.push_back(source);
        // The cast holds because Make marks each resource as a multitrack.
        return static_cast<MultiTrackPartSource *>(source);
    }
    // Stereo frames pulled from the source's output, only those it gave; the last code.
    static int32_t Pull(SoundPartSource *source, uint32_t frames, std::vector<int16_t> *heard) {
        int32_t code = SND_C_Data;
        // frames is the total length of heard, not an amount to add: a second call with a larger
        // total goes on from the first. Pulls are whole blocks of 256, so asking for 22050 frames
        // can give 22272.
        while (heard->size() < size_t(frames) * 2) {
            uint32_t got = 0;
            std::vector<int16_t> chunk = snd_graph::PullFrames(source->GetOutputNode(), 256, 2, code, got);
            // The block has room for 256 frames, but only those reported are kept; the rest would
            // look like a gap in the sound.
            heard->insert(heard->end(), chunk.begin(), chunk.begin() + got * 2);
            if (code == SND_C_DataLast || code == SND_C_DataEnded || code == SND_C_DataError) break;
        }
        return code;
    }
    static double Level(const std::vector<int16_t> &heard, size_t first, double hz) {
        // The window is 0.2 s. Each frequency tested fits whole cycles into it, such as 100 at 500
        // Hz, so the tones of a mix do not leak into each other's level.
        return audio_test::Decibels(audio_test::ToneLevel(heard, 0, first, kRate / 5, hz, kRate));
    }
    std::deque<MultiTrack> m_MultiTracks;
    std::vector<SoundPartSource *> m_Sources;
    snd_test::Reports m_Reports;
};

TEST_F(MultiTrackSourceTest, ATrackVolumeFadesOnlyItsTrackAndOnlyOnItsChannel) {
    for (int32_t channel : {kChannel, kChannel + 1}) {
        SCOPED_TRACE(channel);
        MultiTrack &music = Make({{500, kRate}, {1100, kRate}, {2300, kRate}}, 2.0);
        MultiTrackPartSource *source = Play(music);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->m_ulMixingRate, kRate);
        std::vector<int16_t> heard;
        Pull(source, kRate / 2, &heard);
        // 0xFFA00000 is -96.0 in 16.16, the silent end. The 2 picks the third tone, 2300 Hz.
        source->SetTrackVolume(SND_tdstReal(0xFFA00000), SND_C_One / 2, 0, 2, channel);
        Pull(source, kRate * 3 / 2, &heard);
        // The command is given at about 0.5 s. The first window covers 0.2 to 0.4 s, well before
        // it, and the second 1.25 to 1.45 s, just inside the 1.5 s pulled.
        const size_t before = kRate / 5, after = kRate * 5 / 4;
        for (double hz : {500.0, 1100.0}) EXPECT_NEAR(Level(heard, after, hz), Level(heard, before, hz), 0.5) << hz;
        if (channel == kChannel)
            EXPECT_LT(Level(heard, after, 2300), Level(heard, before, 2300) - 40);
        else
            EXPECT_NEAR(Level(heard, after, 2300), Level(heard, before, 2300), 0.5);
        // Without this a tone that was silent from the start would pass the comparison on the
        // other channel.
        EXPECT_GT(Level(heard, before, 2300), -20); // each tone is heard at first
    }
}

TEST_F(MultiTrackSourceTest, TracksOfTwoRatesMixAtTheHigherAndAPitchAboveOneIsClamped) {
    MultiTrack &music = Make({{1000, 22050}, {3000, kRate}}, 1.0);
    MultiTrackPartSource *source = Play(music, SND_C_One * 3 / 2);
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(m_Reports.Has(29, "Pitch factor cannot be greater than 1.0 for MultiTrack resources.\nPitch ratio will "
                                  "be clamp to 1.0)"));
    // The mix runs at the higher of 22050 and 44100 Hz.
    EXPECT_EQ(source->m_ulMixingRate, kRate);
    std::vector<int16_t> heard;
    Pull(source, kRate / 2, &heard);
    // Both tones at their own pitch: the slower track is resampled, nothing is raised by 1.5.
    for (double hz : {1000.0, 3000.0}) EXPECT_GT(Level(heard, kRate / 10, hz), -20) << hz;
    // 1000 and 3000 Hz raised by 1.5 would sound here, so silence at these two shows that the
    // factor was not applied.
    for (double hz : {1500.0, 4500.0}) EXPECT_LT(Level(heard, kRate / 10, hz), -60) << hz;
}

TEST_F(MultiTrackSourceTest, SwitchingToASameLayoutMultiTrackLeavesNoGap) {
    // In 0.5 s both tones make whole cycles, 300 and 450, so the second multitrack starts at the
    // phase where the first one stops.
    MultiTrack &first = Make({{600, kRate}, {900, kRate}}, 0.5);
    MultiTrack &next = Make({{600, kRate}, {900, kRate}}, 0.5);
    MultiTrackPartSource *source = Play(first);
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->PrepareNext(&next.resource.st_MultiTrack.st_Part, &next.resource), 1);
    std::vector<int16_t> heard;
    // Asks for a full second although the music lasts half of one, so the pull stops at the end
    // code and not at the length.
    int32_t code = Pull(source, kRate, &heard);
    EXPECT_TRUE(code == SND_C_DataLast || code == SND_C_DataEnded) << code;
    const size_t splice = heard.size() / 2;
    // The end may fall anywhere in a block, hence a tolerance of two blocks of 256 frames.
    EXPECT_NEAR(double(splice), kRate / 2.0, 512.0);
    ASSERT_EQ(source->SwitchTo(&next.resource.st_MultiTrack.st_Part, &next.resource), 1);
    EXPECT_EQ(source->m_pResource, &next.resource);
    // The total again includes what was heard before, so this adds a quarter of a second after the
    // splice.
    Pull(source, uint32_t(splice) + kRate / 4, &heard);
    ASSERT_GT(heard.size() / 2, splice + kRate / 10);
    // 10 ms windows around the splice keep the level of the steady mix.
    const size_t window = kRate / 100;
    const double steady = audio_test::Rms(heard, 0, splice - 10 * window, window);
    // Three windows on each side. About 2 ms of silence inside one would lower its level by 1 dB,
    // so a longer gap fails.
    for (size_t at = splice - 3 * window; at < splice + 3 * window; at += window)
        EXPECT_NEAR(audio_test::Decibels(audio_test::Rms(heard, 0, at, window) / steady), 0.0, 1.0) << at;
}

} // namespace snd_multitrack
