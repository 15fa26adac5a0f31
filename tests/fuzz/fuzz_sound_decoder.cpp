// Fuzz target: the input is a part in memory read by an SMemory reader into
// each decoder (PCM, IMA-ADPCM, adaptive ADPCM) at the head of a voice chain
// (resampler, gain, fade), pulled to its end in request sizes the input
// chooses, with a seek part way. Each decoder also meets the input laid over a
// valid stream of its kind (written by the data kit), so the pulls get past
// the header checks into the codes and key records. The input is also read as
// a multitrack stream of 2 to 8 tracks through an SMemory reader and the
// demultiplexer, raw and laid over a valid stream, every track pulled to its
// end.
#include "sound/library/SNDerror.h"
#include "sound/library/SNDmicro.h"
#include "sound/tool/SNDchain.h"
#include "sound/tool/SNDmultitrack.h"
#include "sound/tool/SNDreader.h"
#include "tools/datakit/sound_codec_writer.h"
#include "tools/datakit/sound_multitrack_writer.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

std::vector<int16_t> FuzzSine(uint32_t frames, uint32_t channels) {
    std::vector<int16_t> out(size_t(frames) * channels);
    for (size_t i = 0; i < out.size(); ++i) out[i] = int16_t(9000 * std::sin(0.05 * double(i)));
    return out;
}

// The valid streams the input is laid over (made once).
const Bytes &ValidStream(int32_t type, uint16_t channels) {
    static Bytes streams[4][3];
    Bytes &stream = streams[type][channels];
    if (stream.empty()) {
        auto frames = FuzzSine(700, channels);
        if (type == SND_C_DecoderIma) stream = datakit::BuildImaResource(frames, channels);
        else stream = datakit::BuildAdpcmStream(frames, {channels, channels == 1 ? 1u : 3u, 40u * channels, 3});
    }
    return stream;
}

void PullChain(const Bytes &data, int32_t type, uint16_t channels, uint32_t rate, const uint8_t *steer, size_t steerSize) {
    SND_tdstSampleRecord record{};
    record.l_Id = 0x77;
    record.l_Kind = TYPE_SAMPLE;
    auto *resource = reinterpret_cast<SND_tdstResourceHeader *>(&record);
    SoundPartDesc description{};
    description.p_Data = const_cast<uint8_t *>(data.data());
    description.ul_Length = uint32_t(data.size());
    description.ul_ReadAhead = 2000;
    SMemory *reader = nullptr;
    if (SMemory::Create(&description, resource, &reader) != 0) return;
    SoundChain *chain = SoundChain::Create();
    SND_tdstOutputFormat input{SND_C_FormatPcm, 16, channels, rate}, output{SND_C_FormatPcm, 16, 2, 44100};
    if (chain && chain->Init(&input, &output, type, resource) && chain->ConnectInput(reader) == 0) {
        SND_tdstPrivateParams params{};
        params.r_Pitch = 65536 + (steerSize ? steer[0] * 300 : 0);
        params.uc_Pan = 64;
        chain->SetParams(&params);
        SoundNode *top = chain->GetOutputNode();
        std::vector<int16_t> buffer(2 * 1100);
        for (int pull = 0; pull < 400; ++pull) {
            uint32_t frames = steerSize ? 1 + steer[pull % steerSize] * 4 : 256;
            SND_tdstRequest request{frames, buffer.data()};
            uint32_t got = 0;
            int32_t code = top->GetData(&request, &got, nullptr);
            if (pull == 5) chain->SetPosition(int32_t(steerSize > 1 ? steer[1] : 0) << 10);
            if (code != SND_C_Data && code != SND_C_DataNearEnd && code != SND_C_DataNotReady) break;
        }
        chain->GetPosition();
    }
    delete chain;
    SND_fn_vReleaseNode(reader);
}

const Bytes &ValidMultiTrack(int32_t tracks) {
    static Bytes streams[9];
    Bytes &stream = streams[tracks];
    if (stream.empty()) {
        datakit::MultiTrackStreamSpec spec;
        for (int32_t t = 0; t < tracks; ++t) {
            auto frames = FuzzSine(900 + 100 * uint32_t(t), 1);
            auto *bytes = reinterpret_cast<const uint8_t *>(frames.data());
            spec.tracks.emplace_back(bytes, bytes + frames.size() * 2);
            spec.initialBytes.push_back(32 * uint32_t(t));
            spec.alignment.push_back(2);
        }
        spec.chunkSize = 512;
        stream = datakit::BuildMultiTrackStream(spec);
    }
    return stream;
}

void PullMultiTrack(const Bytes &data, int32_t tracks, const uint8_t *steer, size_t steerSize) {
    SND_tdstSampleRecord record{};
    record.l_Id = 0x78;
    record.l_Kind = TYPE_MULTITRACK;
    SoundPartDesc description{};
    description.p_Data = const_cast<uint8_t *>(data.data());
    description.ul_Length = uint32_t(data.size());
    description.ul_ReadAhead = 2000;
    SMemory *reader = nullptr;
    if (SMemory::Create(&description, reinterpret_cast<SND_tdstResourceHeader *>(&record), &reader) != 0) return;
    MultiTrackDemux *demux = MultiTrackDemux::Create(tracks);
    int keys[MultiTrackDemux::kMaxTracks];
    if (demux && demux->Connect(reader) == 0) {
        demux->m_ulLargestRequest = 2048 + 8;
        for (int32_t t = 0; t < tracks; ++t) demux->Associate(&keys[t], t);
        std::vector<uint8_t> buffer(2048);
        for (int round = 0; round < 2000; ++round) {
            bool live = false;
            for (int32_t t = 0; t < tracks; ++t) {
                uint32_t bytes = steerSize ? 1 + steer[size_t(round + t) % steerSize] * 8 : 2048;
                SND_tdstRequest request{bytes, buffer.data()};
                uint32_t got = 0;
                int32_t code = demux->GetBytes(&request, &got, &keys[t]);
                live = live || code == SND_C_Data || code == SND_C_DataNearEnd || code == SND_C_DataNotReady;
            }
            if (!live) break;
        }
        demux->GetPositionBytes();
    }
    SND_fn_vReleaseNode(demux);
    SND_fn_vReleaseNode(reader);
    MultiTrackDemux::s_lTurn = 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    SND_SetErrorSink([](int32_t, const char *) {});
    if (size < 2) return 0;
    uint16_t channels = uint16_t(1 + (data[0] & 1));
    uint32_t rate = 8000 + uint32_t(data[1]) * 300;
    const uint8_t *steer = data + 2;
    size_t steerSize = std::min<size_t>(size - 2, 16);
    Bytes raw(data + 2, data + size);
    for (int32_t type : {SND_C_DecoderPcm, SND_C_DecoderIma, SND_C_DecoderAdpcm}) {
        PullChain(raw, type, channels, rate, steer, steerSize);
        if (type == SND_C_DecoderPcm) continue;
        Bytes laid = ValidStream(type, channels);
        // Over the valid stream past its version word, so the checks further in meet the input.
        size_t start = type == SND_C_DecoderIma ? 1 : datakit::kAdpcmHeaderStart + 4;
        for (size_t i = 0; i < raw.size() && start + i < laid.size(); ++i)
            if (data[0] & 2 || i % 7 == 0) laid[start + i] = raw[i];
        PullChain(laid, type, channels, rate, steer, steerSize);
    }
    const int32_t tracks = 2 + (data[1] % 7);
    PullMultiTrack(raw, tracks, steer, steerSize);
    Bytes laid = ValidMultiTrack(tracks);
    // Over the valid stream past its version word.
    for (size_t i = 0; i < raw.size() && 4 + i < laid.size(); ++i)
        if (data[0] & 4 || i % 5 == 0) laid[4 + i] = raw[i];
    PullMultiTrack(laid, tracks, steer, steerSize);
    SND_SetErrorSink(nullptr);
    return 0;
}
