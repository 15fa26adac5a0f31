// The PCM, IMA-ADPCM and adaptive ADPCM decoders over memory readers, with
// the data kit's encoders for their stored forms.
#include "sound/tool/SNDdecoder.h"
#include "sound/tool/SNDreader.h"
#include "tools/datakit/sound_codec_writer.h"

#include "sound/snd_graph_fixture.h"
#include "sound/snd_reports.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using snd_graph::Pcm;
using snd_graph::PieceSource;
using snd_graph::Sine;
using snd_graph::SnrDb;

// A memory reader over `bytes` and a decoder of `type` connected to it.
struct DecoderRig {
    // Without an input the rig makes its own SMemory over the bytes; with one, reader stays null
    // and the caller must keep the input alive longer than the rig. The factory's answer goes to
    // created, and without a decoder nothing is connected.
    DecoderRig(const std::vector<uint8_t> &data, int32_t type, uint16_t channels, uint32_t rate,
               SoundNode *input = nullptr)
        : bytes(data) {
        resource.l_Id = 0x1234;
        resource.l_Kind = TYPE_SAMPLE;
        SoundPartDesc description{};
        // Points into the rig's own copy of the data, which lives as long as the reader does.
        description.p_Data = bytes.data();
        description.ul_Length = uint32_t(bytes.size());
        description.ul_ReadAhead = 0;
        if (!input) {
            EXPECT_EQ(SMemory::Create(&description, reinterpret_cast<SND_tdstResourceHeader *>(&resource), &reader), 0);
            input = reader;
        }
        SND_tdstOutputFormat format = Pcm(channels, rate);
        created = Create_TDecoder(&decoder, &format, type, reinterpret_cast<SND_tdstResourceHeader *>(&resource));
        if (decoder) {
            EXPECT_EQ(decoder->Connect(input), 0);
        }
    }
    ~DecoderRig() {
        // The decoder goes first, since the reader is its input.
        SND_fn_vReleaseNode(decoder);
        SND_fn_vReleaseNode(reader);
    }
    std::vector<int16_t> Pull(uint32_t frames, uint32_t channels, int32_t &code, uint32_t &got) {
        return snd_graph::PullFrames(decoder, frames, channels, code, got);
    }
    // Everything, in pulls of `step` frames.
    std::vector<int16_t> PullAll(uint32_t step, uint32_t channels) {
        std::vector<int16_t> all;
        // The limit turns a decoder that never ends into a failed comparison instead of a hang.
        for (int guard = 0; guard < 100000; ++guard) {
            int32_t code;
            uint32_t got;
            auto part = Pull(step, channels, code, got);
            // The frames are added before the code is looked at, because the pull that answers
            // SND_C_DataLast still brings frames.
            all.insert(all.end(), part.begin(), part.end());
            if (code != SND_C_Data && code != SND_C_DataNearEnd && code != SND_C_DataNotReady) break;
        }
        return all;
    }

    std::vector<uint8_t> bytes;
    SND_tdstSampleRecord resource{};
    SMemory *reader = nullptr;
    TDecoder *decoder = nullptr;
    int32_t created = -1;
};

TEST(SoundDecoderFactory, TypesMakeTheirDecodersOrRefuse) {
    snd_test::Reports reports;
    // The second format has 8-bit samples, which the PCM decoder refuses.
    SND_tdstOutputFormat format = Pcm(2, 22050), eight{1, 8, 2, 22050};
    TDecoder *decoder = nullptr;
    // Asking for no decoder is refused quietly, unlike the unknown type 7 below, which is
    // reported.
    EXPECT_EQ(Create_TDecoder(&decoder, &format, SND_C_DecoderNone, nullptr), -1);
    EXPECT_TRUE(reports.m_List.empty());
    EXPECT_EQ(Create_TDecoder(&decoder, &format, 7, nullptr), -1);
    EXPECT_TRUE(reports.Has(24, "Create_TDecoder : Invalid decoder type"));
    EXPECT_EQ(Create_TDecoder(&decoder, &eight, SND_C_DecoderPcm, nullptr), -1);
    EXPECT_EQ(decoder, nullptr);
    for (int32_t type : {SND_C_DecoderPcm, SND_C_DecoderAdpcm, SND_C_DecoderIma}) {
        ASSERT_EQ(Create_TDecoder(&decoder, &format, type, nullptr), 0);
        PieceSource pcmInput({}, 1);
        snd_graph::GraphSource pcm(2, 22050);
        EXPECT_EQ(decoder->Connect(&pcm), -1); // a decoder reads byte streams
        EXPECT_EQ(decoder->Connect(&pcmInput), 0);
        // A decoder takes one input, so a second Connect fails while the first is in place.
        EXPECT_EQ(decoder->Connect(&pcmInput), -1);
        EXPECT_EQ(decoder->Disconnect(1), 0);
        EXPECT_EQ(decoder->Reconnect(&pcm, 0), 0); // refused: the old input is back
        EXPECT_EQ(decoder->m_pInput, &pcmInput);
        EXPECT_EQ(decoder->Disconnect(0), 1);
        SND_fn_vReleaseNode(decoder);
    }
}

TEST(SoundPcmDecoder, PositionCountsFramesOfTheReader) {
    // Two seconds of 16-bit stereo: 22,050 frames of 4 bytes are 88,200 bytes a second, and a
    // position counts 65536 to the second.
    std::vector<uint8_t> data(88200 * 2, 1);
    DecoderRig rig(data, SND_C_DecoderPcm, 2, 22050);
    int32_t code;
    uint32_t got;
    rig.Pull(22050, 2, code, got); // 88,200 bytes
    EXPECT_EQ(got, 22050u);
    EXPECT_EQ(rig.decoder->GetPosition(), 65536);
    // 0x8000 is half a second, so the decoder must move its reader to frame 11,025, which is byte
    // 44,100.
    rig.decoder->SetPosition(0x8000);
    EXPECT_EQ(rig.reader->m_ulPosition, 11025u * 4);
    // 26214 / 65536 is about 0.4 seconds. The integer division leaves 8819 frames, and at 4 bytes
    // each they make 35,276 bytes.
    EXPECT_EQ(rig.decoder->GetReadSize(), 22050u * 26214 / 65536 * 2 * 2);
}

// Builds a 28-byte header: the version at 0, the stereo flag at 12, and the starting states of the
// two channels at 16 and 20, each a predictor with its low byte first and then a step index. Both
// channels get the same state.
std::vector<uint8_t> DecImaHeader(uint8_t version, bool stereo, int16_t predictor, int8_t index) {
    std::vector<uint8_t> h(28, 0);
    h[0] = version;
    h[12] = stereo;
    h[16] = h[20] = uint8_t(predictor);
    h[17] = h[21] = uint8_t(uint16_t(predictor) >> 8);
    h[18] = h[22] = uint8_t(index);
    return h;
}

TEST(SoundImaDecoder, HeaderFaultsReportAndEnd) {
    snd_test::Reports reports;
    struct Case {
        std::vector<uint8_t> data;
        const char *text;
    };
    // The first header has the old version 4, the second calls itself stereo while the rig asks
    // for mono, and the third has only 12 of the 28 bytes.
    const Case cases[] = {
        {DecImaHeader(4, false, 0, 0), "TImaAdpcm: IMA-ADPCM version seems to be too old (res id 0x1234)."},
        {DecImaHeader(5, true, 0, 0), "TImaAdpcm: Incoherency in IMA-ADPCM resource header (res id 0x1234)."},
        {std::vector<uint8_t>(12, 5), "TImaAdpcm: IMA-ADPCM header is truncated (res id 0x1234)."},
    };
    for (const Case &c : cases) {
        DecoderRig rig(c.data, SND_C_DecoderIma, 1, 22050);
        int32_t code;
        uint32_t got;
        rig.Pull(8, 1, code, got);
        EXPECT_EQ(code, SND_C_DataError) << c.text;
        EXPECT_EQ(got, 0u);
        EXPECT_TRUE(reports.Has(8, c.text)) << c.text;
        EXPECT_EQ(rig.decoder->m_lState, SND_C_NodeEnded);
    }
    {
        // A step index past 88 is clamped before the table is read: as 88.
        auto bad = DecImaHeader(5, false, 0, 120), good = DecImaHeader(5, false, 0, 88);
        for (auto *h : {&bad, &good}) {
            h->insert(h->end(), 20, 0); // ten raw frames
            h->push_back(0x71);
        }
        DecoderRig a(bad, SND_C_DecoderIma, 1, 22050), b(good, SND_C_DecoderIma, 1, 22050);
        EXPECT_EQ(a.PullAll(64, 1), b.PullAll(64, 1));
    }
}

TEST(SoundImaDecoder, RawFramesFirstThenCodesWithAHeldSample) {
    // Of the 41 frames, ten are stored raw and 31 coded, two codes to a byte. The pull of 13 takes
    // the last two raw frames and eleven coded ones; six bytes decode to twelve samples, so one is
    // held over.
    auto frames = Sine(41, 1, 440, 22050);
    DecoderRig rig(datakit::BuildImaResource(frames, 1), SND_C_DecoderIma, 1, 22050);
    auto *ima = static_cast<TImaAdpcm *>(rig.decoder);
    int32_t code;
    uint32_t got;
    auto first = rig.Pull(8, 1, code, got);
    EXPECT_EQ(first, std::vector<int16_t>(frames.begin(), frames.begin() + 8));
    auto second = rig.Pull(13, 1, code, got);
    ASSERT_EQ(got, 13u);
    EXPECT_EQ(second[0], frames[8]);
    EXPECT_EQ(second[1], frames[9]);
    EXPECT_EQ(ima->m_ulRawFrames, 0u);
    EXPECT_EQ(ima->m_lHeld, 1); // the 12th decoded sample waits
    int16_t held = ima->m_wHeld;
    auto third = rig.Pull(1, 1, code, got);
    EXPECT_EQ(third[0], held);
    EXPECT_EQ(ima->m_lHeld, 0);
}

// The ten raw frames are 0, yet decoding starts from the header's predictor 100 and index 0, whose
// step is 7. Code 7 adds 105 >> 3 = 13 and raises the index by 8, to step 16; code 1 then adds 48
// >> 3 = 6. Plain IMA, which cuts off each shifted step on its own, would add 11 for the first
// code.
TEST(SoundImaDecoder, ByteDecodesHighNibbleFirstWithTheVariantsDifference) {
    auto data = DecImaHeader(5, false, 100, 0);
    data.insert(data.end(), 20, 0);
    data.push_back(0x71);
    DecoderRig rig(data, SND_C_DecoderIma, 1, 22050);
    auto out = rig.PullAll(64, 1);
    ASSERT_EQ(out.size(), 12u);
    EXPECT_EQ(out[10], 100 + 13); // code 7: (7 x 15) >> 3
    EXPECT_EQ(out[11], 113 + 6);  // code 1 at index 8: (16 x 3) >> 3
}

TEST(SoundImaDecoder, ATailSampleThatDoesNotFitWaitsForTheNextPull) {
    auto frames = Sine(15, 1, 440, 22050); // 5 coded samples: 4 as codes, the 5th as the tail
    auto data = datakit::BuildImaResource(frames, 1);
    ASSERT_EQ(data[24], 1);
    DecoderRig rig(data, SND_C_DecoderIma, 1, 22050);
    int32_t code;
    uint32_t got;
    rig.Pull(14, 1, code, got); // all the bytes: the input ends, the tail does not fit
    // Still plain data and not the last: the pending tail sample keeps the stream open.
    EXPECT_EQ(code, SND_C_Data);
    EXPECT_EQ(got, 14u);
    EXPECT_EQ(static_cast<TImaAdpcm *>(rig.decoder)->m_lTailPending, 1);
    auto tail = rig.Pull(4, 1, code, got);
    EXPECT_EQ(code, SND_C_DataLast);
    ASSERT_EQ(got, 1u);
    EXPECT_EQ(tail[0], frames[14]);
    EXPECT_EQ(rig.decoder->GetPosition(), SND_C_PositionEnded);
}

TEST(SoundImaDecoder, EncoderRoundTripsASine) {
    for (uint16_t channels : {1, 2}) {
        auto frames = Sine(22050, channels, 1000, 22050);
        DecoderRig rig(datakit::BuildImaResource(frames, channels), SND_C_DecoderIma, channels, 22050);
        // 333 is odd, so mono pulls also end in the middle of a pair of codes and depend on the
        // held sample.
        auto out = rig.PullAll(333, channels);
        ASSERT_EQ(out.size(), frames.size());
        EXPECT_GE(SnrDb(frames, out), 20.0) << channels;
    }
}

// An adaptive ADPCM header after its 8 ignored bytes.
std::vector<uint8_t> DecAdpcmHeader(uint32_t blocks, uint32_t spb, uint32_t bits, uint32_t mode, uint32_t channels,
                                    uint32_t separate = 0, uint32_t perKey = 4) {
    std::vector<uint8_t> s(56, 0);
    datakit::Bytes &b = s;
    datakit::PutWord(b, 8, 8);
    // The samples of a block count all channels together, so the frames in word 12 are blocks *
    // spb / channels, for example 4 * 64 / 1 = 256. Word 8 is the version, where 8 is current and
    // 7 is too old.
    datakit::PutWord(b, 12, int32_t(blocks * spb / channels));
    datakit::PutWord(b, 16, int32_t(blocks));
    datakit::PutWord(b, 20, int32_t(spb));
    datakit::PutWord(b, 24, int32_t(spb));
    datakit::PutWord(b, 28, int32_t(perKey));
    datakit::PutWord(b, 36, int32_t(separate));
    datakit::PutWord(b, 44, int32_t(bits));
    datakit::PutWord(b, 48, int32_t(mode));
    datakit::PutWord(b, 52, int32_t(channels));
    // The zero bytes behind the header give the decoder something to read, so a refusal cannot be
    // due to a stream that stops after its header.
    s.resize(56 + 1024, 0);
    return s;
}

TEST(SoundAdpcmDecoder, HeaderFaultsAreRefusedBeforeAnyBufferIsSized) {
    struct Case {
        std::vector<uint8_t> data;
        int32_t code, reportCode;
        const char *text;
        bool ended;
    };
    auto old = DecAdpcmHeader(4, 64, 4, 1, 1);
    datakit::PutWord(old, 8, 7);
    const char *invalid = "TAdpcm: invalid stream header (res id 0x1234, file=unknown).";
    // Unsupported layouts answer SND_C_DataError and leave the node open, while an unusable header
    // or channel count answers SND_C_DataEnded and ends it. Bits and mode must agree, 4 with 1 and
    // 6 with 3, so each mixed pair is refused. A block of 65537 samples is refused as well.
    const Case cases[] = {
        {old, SND_C_DataEnded, 13,
         "ADPCM file used by ResId 1234 (file=unknown) is too old.\n\n Please recompress the original wave file with "
         "SoundEditor",
         true},
        {DecAdpcmHeader(4, 64, 4, 1, 3), SND_C_DataError, 0,
         "Adpcm allows only sound files with 1, 2, 4 and 6 channels", false},
        {DecAdpcmHeader(4, 64, 6, 3, 4), SND_C_DataError, 0,
         "Only adpcm 4 Bits Separate work with sounds having more than 2 channels", false},
        {DecAdpcmHeader(4, 64, 4, 1, 6, 1), SND_C_DataError, 0,
         "Only adpcm 4 Bits Separate work with sounds having more than 2 channels", false},
        {DecAdpcmHeader(0, 64, 4, 1, 1), SND_C_DataEnded, 13, invalid, true},
        {DecAdpcmHeader(4, 0, 4, 1, 1), SND_C_DataEnded, 13, invalid, true},
        {DecAdpcmHeader(4, 65537, 4, 1, 1), SND_C_DataEnded, 13, invalid, true},
        {DecAdpcmHeader(4, 64, 6, 1, 1), SND_C_DataEnded, 13, invalid, true},
        {DecAdpcmHeader(4, 64, 4, 3, 1), SND_C_DataEnded, 13, invalid, true},
        {DecAdpcmHeader(4, 64, 4, 1, 1, 0, 0), SND_C_DataEnded, 13, invalid, true},
        {std::vector<uint8_t>(30, 0), SND_C_DataEnded, 13, invalid, true},
        // More channels than the caller's frames hold.
        {DecAdpcmHeader(4, 64, 4, 1, 2), SND_C_DataEnded, 13,
         "TAdpcm: 2 channels in the stream, 1 expected (res id 0x1234).", true},
    };
    for (const Case &c : cases) {
        snd_test::Reports reports;
        DecoderRig rig(c.data, SND_C_DecoderAdpcm, 1, 22050);
        int32_t code;
        uint32_t got;
        rig.Pull(64, 6, code, got);
        EXPECT_EQ(code, c.code) << c.text;
        EXPECT_EQ(got, 0u);
        EXPECT_TRUE(reports.Has(c.reportCode, c.text)) << c.text;
        EXPECT_EQ(rig.decoder->m_lState == SND_C_NodeEnded, c.ended) << c.text;
        rig.Pull(64, 6, code, got); // a refused layout keeps refusing
        if (!c.ended) {
            EXPECT_EQ(code, SND_C_DataError);
        }
    }
}

TEST(SoundAdpcmCodes, FourBitCodesComeMostSignificantFirstFromWordPairs) {
    // Each group of four bytes is a little-endian word, here 0x12345678 and 0x9ABCDEF0, read from
    // its top four bits down. That gives the codes 1 to 15 and then 0.
    const uint8_t block[] = {0x78, 0x56, 0x34, 0x12, 0xF0, 0xDE, 0xBC, 0x9A, 0};
    for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(SND_fn_ulAdpcmCode(block, sizeof block, 4, i), (i + 1) % 16) << i;
    // 6-bit codes run across word boundaries; packing and unpacking agree.
    std::vector<uint32_t> codes(37);
    for (uint32_t i = 0; i < codes.size(); ++i) codes[i] = (i * 29 + 3) % 64;
    // 37 codes of 6 bits are 222 bits, which need 28 bytes.
    std::vector<uint8_t> packed(37 * 6 / 8 + 1);
    SND_fn_vAdpcmPackCodes(codes.data(), 37, 6, packed.data(), uint32_t(packed.size()));
    for (uint32_t i = 0; i < codes.size(); ++i)
        EXPECT_EQ(SND_fn_ulAdpcmCode(packed.data(), uint32_t(packed.size()), 6, i), codes[i]) << i;
    EXPECT_EQ(SND_fn_ulAdpcmCode(packed.data(), 2, 6, 36), 0u); // bytes past the block count as 0
}

TEST(SoundAdpcmDecoder, StereoBlocksSplitOddAndEvenCodes) {
    auto data = DecAdpcmHeader(1, 16, 4, 2, 2); // mode 2 would be 6-bit: make it mode 1 below
    datakit::PutWord(data, 48, 1);
    datakit::PutWord(data, 20, 16);
    // The helper wrote 1 * 16 / 2 = 8 frames here, fewer than the nine expected below.
    datakit::PutWord(data, 12, 16);
    // Cuts the zero padding down to two key records of 52 bytes, one for each channel, so that the
    // block of codes can follow directly.
    data.resize(56 + 2 * 52);
    for (uint32_t c = 0; c < 2; ++c) { // key records: cleared states, first frame 0
        SND_tdstAdpcmState cleared = SND_fn_stAdpcmClearedState();
        SND_fn_vAdpcmStoreState(&cleared, 4, data.data() + 56 + c * 52);
    }
    const uint8_t block[] = {0x78, 0x56, 0x34, 0x12, 0xF0, 0xDE, 0xBC, 0x9A, 0};
    data.insert(data.end(), block, block + sizeof block);
    DecoderRig rig(data, SND_C_DecoderAdpcm, 2, 22050);
    auto out = rig.PullAll(64, 2);
    // The key records supply the first frame, and the block's 16 codes make eight stereo frames.
    ASSERT_EQ(out.size(), 2u * 9); // the first frame, then eight
    // Both channels are decoded again by hand. The left takes the codes 1, 3, 5 and so on, and the
    // right takes 2, 4 and so on up to 16, which is 0 in four bits.
    SND_tdstAdpcmState left = SND_fn_stAdpcmClearedState(), right = left;
    for (uint32_t f = 0; f < 8; ++f) {
        EXPECT_EQ(out[2 + 2 * f], SND_fn_wAdpcmDecode4(&left, 2 * f + 1)) << f;
        EXPECT_EQ(out[3 + 2 * f], SND_fn_wAdpcmDecode4(&right, (2 * f + 2) % 16)) << f;
    }
}

struct DecAdpcmCase {
    uint32_t channels, mode;
    double minimumSnr;
};

TEST(SoundAdpcmDecoder, EncodersRoundTripASineThroughEveryLayout) {
    // Mode 1 goes up to six channels and has to reach 20 dB, while mode 3 with its 6-bit codes is
    // used for one or two channels and has to reach 30 dB.
    const DecAdpcmCase cases[] = {{1, 1, 20}, {2, 1, 20}, {4, 1, 20}, {6, 1, 20}, {1, 3, 30}, {2, 3, 30}};
    for (const DecAdpcmCase &c : cases) {
        auto frames = Sine(4410, c.channels, 1000, 22050);
        // The block size grows with the channels, which leaves 48 samples for each channel in
        // every layout. Pulls of 500 frames do not line up with that.
        datakit::AdpcmStreamSpec spec{c.channels, c.mode, 48 * c.channels, 3};
        DecoderRig rig(datakit::BuildAdpcmStream(frames, spec), SND_C_DecoderAdpcm, uint16_t(c.channels), 22050);
        auto out = rig.PullAll(500, c.channels);
        ASSERT_EQ(out.size(), frames.size()) << c.channels << " " << c.mode;
        EXPECT_GE(SnrDb(frames, out), c.minimumSnr) << c.channels << " " << c.mode;
        EXPECT_EQ(rig.decoder->m_lState, SND_C_NodeEnded);
    }
}

TEST(SoundAdpcmDecoder, ASeekYieldsTheSamplesOfAStraightDecode) {
    for (uint32_t mode : {1u, 3u}) {
        auto frames = Sine(2 * 22050, 2, 1000, 22050);
        datakit::AdpcmStreamSpec spec{2, mode, 128, 4};
        auto data = datakit::BuildAdpcmStream(frames, spec);
        DecoderRig straight(data, SND_C_DecoderAdpcm, 2, 22050), seeking(data, SND_C_DecoderAdpcm, 2, 22050);
        auto all = straight.PullAll(1000, 2);
        ASSERT_EQ(all.size(), frames.size());
        // These come out as frames 22050, 11050 and 1, so the seeks run backwards as well as
        // forwards, and the last one lands right beside the start.
        for (SND_tdstReal seconds : {65536, 0x8000 + 77, 3}) {
            seeking.decoder->SetPosition(seconds);
            uint32_t first = uint32_t((int64_t(seconds) * 22050) >> 16);
            int32_t code;
            uint32_t got;
            auto part = seeking.Pull(300, 2, code, got);
            ASSERT_EQ(got, 300u);
            // The position is worked out from the frame reached, not from the seconds asked for:
            // after the seek to 3, frame 301 gives 894.
            EXPECT_EQ(seeking.decoder->GetPosition(), SND_tdstReal((int64_t(first + 300) << 16) / 22050));
            EXPECT_EQ(part, std::vector<int16_t>(all.begin() + 2 * first, all.begin() + 2 * (first + 300)))
                << mode << " " << seconds;
        }
    }
}

TEST(SoundAdpcmDecoder, AKeyRecordCutAcrossReadsCompletesThroughTheCarry) {
    auto frames = Sine(3000, 6, 700, 22050);
    datakit::AdpcmStreamSpec spec{6, 1, 60, 2};
    auto data = datakit::BuildAdpcmStream(frames, spec);
    DecoderRig whole(data, SND_C_DecoderAdpcm, 6, 22050);
    // Six channels at 52 bytes each make the 312 bytes, so a record spans at least four pieces.
    // The source is declared before the rig that reads it and so outlives it.
    PieceSource pieces(data, 100); // a 312-byte key record comes in pieces
    DecoderRig cut(data, SND_C_DecoderAdpcm, 6, 22050, &pieces);
    auto expected = whole.PullAll(250, 6);
    auto got = cut.PullAll(250, 6);
    EXPECT_EQ(got, expected);
    // Rules out two decodes that agree only because both stopped early.
    EXPECT_EQ(expected.size(), frames.size());
}

} // namespace
