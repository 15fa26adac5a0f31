#include "tools/mkdemo/demo_sound.h"

#include "logic/demo/demo_scripts.h"
#include "logic/objects/LevelFlow.h"
#include "sound/library/SNDrecords.h"
#include "sound/tool/SNDdecoder.h"
#include "tools/datakit/sound_multitrack_writer.h"
#include "tools/datakit/sound_writer.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace mkdemo {

namespace {

using datakit::Bytes;

constexpr const char *kMasterDirectory = "sound/";
constexpr const char *kBankName = "demo";
const char *const kPartFiles[2] = {"demomusic0.mtk", "demomusic1.mtk"};
// Bank resource indices, which events and theme parts name.
enum : int32_t { kPart0, kPart1, kTheme, kEffect };
constexpr int32_t kMusicChannel = 1;
constexpr uint32_t kReadAhead = 65536;

// 16-bit mono little-endian samples of a sine.
Bytes Tone(double hz, double seconds, double amplitude) {
    const uint32_t frames = uint32_t(seconds * kDemoSoundRate);
    Bytes bytes;
    bytes.reserve(frames * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        const double phase = 2.0 * std::numbers::pi * hz * double(i) / kDemoSoundRate;
        const auto sample = int16_t(std::lround(amplitude * 32767.0 * std::sin(phase)));
        bytes.push_back(uint8_t(uint16_t(sample)));
        bytes.push_back(uint8_t(uint16_t(sample) >> 8));
    }
    return bytes;
}

// Without initial data: the renderer's first pull of a track can be shorter than any.
Bytes PartStream(int part) {
    datakit::MultiTrackStreamSpec spec;
    for (double hz : kDemoMusicTones[part]) {
        spec.tracks.push_back(Tone(hz, kDemoMusicPartSeconds, kDemoMusicAmplitude));
        spec.alignment.push_back(2);
    }
    spec.chunkSize = 8192;
    return datakit::BuildMultiTrackStream(spec);
}

// A streamed multitrack part, its track records appended to the bank's data.
Bytes PartRecord(int part, uint32_t streamBytes, Bytes &data) {
    std::vector<datakit::StoredTrack> tracks(2);
    for (datakit::StoredTrack &track : tracks) {
        track.m_Rate = kDemoSoundRate;
        track.m_Channels = 1;
        track.m_Decoder = SND_C_DecoderPcm;
        track.m_Samples = uint32_t(kDemoMusicPartSeconds * kDemoSoundRate);
    }
    datakit::StoredMultiTrack record;
    record.m_Id = part;
    record.m_TracksOffset = int32_t(data.size());
    record.m_ChannelId = kMusicChannel;
    record.m_ReadAhead = int32_t(kReadAhead);
    record.m_TrackCount = 2;
    record.m_FileName = kPartFiles[part];
    record.m_Length = streamBytes;
    const Bytes records = datakit::BuildTrackRecords(tracks);
    data.insert(data.end(), records.begin(), records.end());
    return datakit::BuildMultiTrackRecord(record);
}

// Neither event follows an object in space.
datakit::StoredEvent Plain(datakit::StoredEvent event) {
    event.m_Positional = 0;
    event.m_Doppler = 0;
    return event;
}

// The bank set the game loads as it enters the map of the world list key.
std::string BankSetName(uint32_t mapKey) {
    char name[16];
    std::snprintf(name, sizeof name, "0x%08x", unsigned(mapKey));
    return name;
}

} // namespace

std::vector<datakit::PackFileEntry> DemoSoundFiles() {
    const std::string master = kMasterDirectory;
    std::vector<datakit::PackFileEntry> files;
    datakit::BankFile bank;
    for (int part : {kPart0, kPart1}) {
        Bytes stream = PartStream(part);
        bank.m_Resources.push_back(PartRecord(part, uint32_t(stream.size()), bank.m_Data));
        files.push_back({master + kPartFiles[part], std::move(stream)});
    }
    datakit::StoredComposite theme;
    theme.m_Id = kTheme;
    theme.m_Kind = TYPE_THEME;
    theme.m_Parts = {{kPart0}, {kPart1}}; // looping back to part 0 (stored words 24 and 28 left 0)
    theme.m_Words = {{32, int32_t(2 * kDemoMusicPartSeconds * 65536)}};  // its duration, 16.16 seconds
    bank.m_Resources.push_back(datakit::BuildCompositeRecord(theme, bank.m_Data));
    const Bytes effect = Tone(kDemoEffectTone, kDemoEffectSeconds, kDemoEffectAmplitude);
    datakit::StoredSample sample;
    sample.m_Id = kEffect;
    sample.m_3D = 0;
    sample.m_AttackSamples = uint32_t(effect.size() / 2);
    sample.m_AttackBytes = uint32_t(effect.size());
    bank.m_Resources.push_back(datakit::BuildSampleRecord(sample));
    bank.m_SubBlocks = {{0, effect}};
    bank.m_Events = {Plain(datakit::PlayEvent(DEMO_C_MusicEvent, kTheme)),
                     Plain(datakit::PlayEvent(DEMO_C_EffectEvent, kEffect))};
    const std::string bankFile = std::string(kBankName) + ".sb0";
    files.push_back({master + bankFile, datakit::BuildBank(bank)});

    datakit::ProjectFile project;
    project.m_Kind = "BANK";
    // Both maps share the bank: the music goes on into the front end.
    project.m_BankSets = {{BankSetName(LevelFlow_C_DefaultStartMap), {kBankName}},
                          {BankSetName(LevelFlow_C_FrontEndMap), {kBankName}}};
    project.m_Toc = {{bankFile, false}, {kPartFiles[0], false}, {kPartFiles[1], false}};
    files.push_back({master + "gamesnd.sp0", datakit::BuildProject(project)});
    return files;
}

} // namespace mkdemo
