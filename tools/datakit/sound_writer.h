// Writers of the sound library's data files: events, stored resource records,
// banks (".SB0"), the binary project (".SP0") and the maps files ("MAPS.SM0",
// "MAPS.LM0"), and the two sound disks ("sound/sound", "sound/soundlocal")
// that hold them. All words are little-endian 32-bit; offsets are checked by
// nothing here, so tests can write damaged files on purpose.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

using Bytes = std::vector<uint8_t>;

constexpr int32_t kSoundDataVersion = (10 << 16) + 4;
constexpr int32_t kRollOffDefault = -2;

void PutWord(Bytes &bytes, uint32_t offset, int32_t value);
void AppendWord(Bytes &bytes, int32_t value);
// Pads to a multiple of four bytes (the readers keep records word-aligned).
void AlignWords(Bytes &bytes);

// A 100-byte event: type words from byte 8, shared words from byte 48.
struct StoredEvent {
    uint32_t m_EditorId = 0;
    int32_t m_Type = 0;
    std::array<int32_t, 10> m_TypeWords{}; // bytes 8..47
    int32_t m_PlayWord = 0;
    int32_t m_FadeOnStop = 1;
    int32_t m_Follow = 1;
    int32_t m_Variables = 0;
    int32_t m_ChannelSharing = 0;
    int32_t m_Doppler = 1;
    int32_t m_Positional = 1;
    int32_t m_3DKind = 1;
    int32_t m_LayerValueMask = 0;
    int32_t m_LayerSwitchMask = 0;
    int32_t m_StartVariableMask = 0;
    int32_t m_UpdateVariableMask = 0;
};
Bytes BuildEvent(const StoredEvent &event);
Bytes BuildEvents(const std::vector<StoredEvent> &events);

using RollOff = std::array<int32_t, 4>; // DistSatur, DistMax, TransitLinear, DistInaudible (16.16)
constexpr RollOff kDefaultRollOff = {kRollOffDefault, kRollOffDefault, kRollOffDefault, kRollOffDefault};

// The eleven event types. Ids are project ids (-1 none); durations and ratios 16.16.
StoredEvent PlayEvent(uint32_t editorId, int32_t resource, int32_t randomPitch = 0, int32_t pitchRatio = 65536,
                      int32_t fadeIn = 0, int32_t fadeCurve = 0, RollOff rollOff = kDefaultRollOff);
StoredEvent StopEvent(uint32_t editorId, int32_t target, int32_t fade = 0, int32_t curve = 0);
StoredEvent StopAllEvent(uint32_t editorId, int32_t fade = 0, int32_t curve = 0);
StoredEvent StopNGoEvent(uint32_t editorId, int32_t target, int32_t go, int32_t fade = -65536, int32_t curve = 0,
                         int32_t goAtOnce = 0, int32_t allOfObject = 0);
// Types 5, 6 and 7.
StoredEvent ExtraEvent(int32_t type, uint32_t editorId, int32_t resource, int32_t a, int32_t b, int32_t randomPitch = 0,
                       RollOff rollOff = kDefaultRollOff, int32_t fadeIn = 0, int32_t fadeCurve = 0);
StoredEvent ReverbEvent(uint32_t editorId, int32_t effect);
// Pairs pack two signed 8.8 values, the first in the high half; 0 means not driven.
StoredEvent ExtraAllEvent(uint32_t editorId, int32_t resource, int32_t pitchPair, int32_t volumePair, int32_t panPair,
                          RollOff rollOff = kDefaultRollOff, int32_t fadeIn = 0, int32_t fadeCurve = 0);
StoredEvent ChangeVolumeEvent(uint32_t editorId, int32_t group, int32_t volume, int32_t duration = -65536, int32_t curve = 0,
                              int32_t track = -1, int32_t channel = 0);
// The table lies at tableOffset in the data block (see BuildSwitchTable).
StoredEvent SwitchEvent(uint32_t editorId, int32_t followValue, int32_t variable, int32_t fallback, int32_t tableOffset,
                        int32_t entryCount);
struct SwitchEntry {
    uint32_t m_EditorId;
    int32_t m_Value;
};
Bytes BuildSwitchTable(const std::vector<SwitchEntry> &entries);

// Stored resource records (128 bytes).
struct StoredSample {
    int32_t m_Id = 0;
    int32_t m_Volume = 0;
    int32_t m_PanAllowed = 0, m_Reverb = 0, m_3D = 1;
    int32_t m_Streamed = 0;
    int32_t m_Looping = 0;
    int32_t m_SoftwareMixed = 0;
    // An in-memory sample's bytes lie at m_Offset in the memory its loader hands over
    // (a bank's sub-block, or a submap's sub-block from the reference's offset); a
    // streamed sample's at m_Offset in its file.
    uint32_t m_Offset = 0;
    uint32_t m_AttackSamples = 0, m_AttackBytes = 0, m_LoopSamples = 0, m_LoopBytes = 0;
    uint32_t m_BytesPerSecond = 88200, m_Rate = 44100;
    uint16_t m_Bits = 16, m_Channels = 1;
    int32_t m_Encoding = 0;
    std::string m_FileName; // streamed samples, at most 36 characters
    int32_t m_BufferPairs = 0;
    int32_t m_InstanceLimit = -1;
};
Bytes BuildSampleRecord(const StoredSample &sample);

struct StoredTrack {
    uint32_t m_Rate = 44100;
    uint16_t m_Bits = 16, m_Channels = 2;
    uint32_t m_Decoder = 0;
    int32_t m_Volume = 0;
    uint32_t m_Samples = 0;
};
Bytes BuildTrackRecords(const std::vector<StoredTrack> &tracks);
struct StoredMultiTrack {
    int32_t m_Id = 0;
    int32_t m_TracksOffset = 0; // in the data block
    int32_t m_Volume = 0, m_ChannelId = 0, m_ReadAhead = 0, m_TrackCount = 0, m_Word36 = 0, m_Looping = 0;
    int32_t m_Streamed = 1;
    std::string m_FileName;
    uint32_t m_FileOffset = 0, m_Length = 0, m_SecondLength = 0;
};
Bytes BuildMultiTrackRecord(const StoredMultiTrack &multiTrack);
Bytes BuildSilenceRecord(int32_t id, int32_t volume, int32_t duration);
// Composites: the stored record and its arrays, appended to a bank's data
// block (the record's word 3 holds their offset). Counts are those of the
// arrays; a theme's special part is an index into its parts (-1 none).
struct CompositeCurve {
    int32_t m_Target = 0, m_Parameter = 0;
    std::vector<std::pair<int32_t, int32_t>> m_Points; // x, y
};
struct CompositeLayer {
    int32_t m_Resource = -1, m_Condition = -1, m_Polarity = 0;
    std::vector<CompositeCurve> m_Curves;
};
struct CompositeThemePart {
    int32_t m_Resource = -1, m_BlockStart = 0, m_BlockEnd = 0, m_Repeat = 0, m_Word = 0;
};
struct StoredComposite {
    int32_t m_Id = 0, m_Kind = 0, m_Volume = 0;
    std::vector<std::pair<uint32_t, int32_t>> m_Words; // further stored words by byte offset
    std::vector<int32_t> m_Elements;                     // sequence: resource ids
    std::vector<std::pair<int32_t, int32_t>> m_Cases;    // switch: resource id, value
    std::vector<std::array<int32_t, 3>> m_Entries;       // random: resource id, weight, repeat allowed
    std::vector<CompositeThemePart> m_Parts;             // theme
    int32_t m_Special = -1;
    std::vector<CompositeLayer> m_Layers;                // multilayer
};
Bytes BuildCompositeRecord(const StoredComposite &composite, Bytes &data);

// A bank file ".SB0".
struct SubBlockData {
    int32_t m_Id;
    Bytes m_Bytes;
};
struct BankFile {
    int32_t m_Version = kSoundDataVersion;
    std::vector<StoredEvent> m_Events;
    std::vector<Bytes> m_Resources; // 128-byte stored records
    Bytes m_Data;
    std::vector<SubBlockData> m_SubBlocks;
};
Bytes BuildBank(const BankFile &bank);

// The project ".SP0".
struct BankSetSpec {
    std::string m_Name;
    std::vector<std::string> m_Banks;
};
struct TocFile {
    std::string m_Name;
    bool m_bLocalised;
};
struct ProjectFile {
    int32_t m_Version = kSoundDataVersion;
    std::string m_Kind = "MAP "; // or "BANK"
    int32_t m_Localised = 0;
    int32_t m_MaxStreams = 4;
    int32_t m_ReadAhead = 65536;
    std::array<int32_t, 3> m_ToolWords{}; // header words 16, 24, 28
    std::vector<int32_t> m_ReverbEffects;   // ids; the rest of each record is zero
    std::vector<std::pair<std::string, int32_t>> m_Channels;
    std::vector<BankSetSpec> m_BankSets;
    std::vector<TocFile> m_Toc;
    int32_t m_EnvironmentKind = 0;
    std::array<Bytes, 2> m_EnvironmentTables;
    std::array<int32_t, 3> m_EnvironmentCounts{};
    std::array<int32_t, 6> m_FadeDurations{};
    std::array<int32_t, 6> m_FadeCurves{};
    RollOff m_RollOff = {32768, -1, -1, -1};
};
Bytes BuildProject(const ProjectFile &project);

// A maps file: a header, the descriptor list, the map blocks and the sub-block data.
struct SubMapSpec {
    int32_t m_Id; // -1 the submap fix
    std::vector<std::pair<int32_t, uint32_t>> m_References; // resource id (-2 none), offset in its sub-block
    std::vector<SubBlockData> m_SubBlocks;
};
struct MapSpec {
    std::string m_Name;
    int32_t m_Fix = 0;
    int32_t m_MapId = 0;
    std::vector<StoredEvent> m_Events;
    std::vector<Bytes> m_Resources;
    std::vector<SubMapSpec> m_SubMaps;
    Bytes m_Data;
};
struct MapsFile {
    int32_t m_Version = kSoundDataVersion;
    std::vector<MapSpec> m_Maps;
};
Bytes BuildMaps(const MapsFile &maps);
// A resource or event id of a map project: set (the map fix), half (localised), index.
int32_t MapId(bool fix, bool localised, uint32_t index);

// Writes the two sound disks into a game folder ("sound/sound" and "sound/soundlocal",
// each a ".big" and a ".fat"); names are stored in lower case, as the sound library
// looks them up.
struct SoundDiskFile {
    std::string m_Name;
    Bytes m_Bytes;
};
bool WriteSoundDisks(const std::string &folder, const std::vector<SoundDiskFile> &main,
                     const std::vector<SoundDiskFile> &localised);

} // namespace datakit
