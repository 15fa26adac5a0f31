/*
 * Serialises sound events, resource records, banks, projects and map files into little-endian byte
 * images, and packs finished files onto sound disks. Small builders turn one structure into one
 * fixed-size record, and the bank, project and map builders join those records into whole files.
 * Offsets are taken from a buffer's current size just before the bytes they point to are appended,
 * so the order of statements is part of the format. Where a table must precede data of unknown
 * length, its space is reserved zeroed and patched later by offset, since growing a buffer may
 * move it.
 */
#include "tools/datakit/sound_writer.h"

#include "tools/datakit/packwriter.h"
#include "tools/datakit/sndtoc_writer.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <utility>

namespace datakit {

namespace {

// An event is 8 bytes of identifier and type, type words up to byte 48, then 13 shared words: 48 +
// 52 = 100.
constexpr uint32_t kEventSize = 100, kStoredSize = 128;

// Writes no terminator itself: it copies at most field - 1 bytes and relies on the target being
// zeroed beforehand.
void PutFieldText(Bytes &bytes, uint32_t offset, const std::string &text, size_t field) {
    std::memcpy(bytes.data() + offset, text.data(), std::min(text.size(), field - 1));
}

void Append(Bytes &bytes, const Bytes &more) { bytes.insert(bytes.end(), more.begin(), more.end()); }

// Type words past the list keep the values of a fresh StoredEvent. The list must not be longer
// than m_TypeWords, as the copy does not check.
StoredEvent Event(uint32_t editorId, int32_t type, std::initializer_list<int32_t> words) {
    StoredEvent event;
    event.m_EditorId = editorId;
    event.m_Type = type;
    std::copy(words.begin(), words.end(), event.m_TypeWords.begin());
    return event;
}

void PutRollOff(StoredEvent &event, size_t firstWord, const RollOff &rollOff) {
    std::copy(rollOff.begin(), rollOff.end(), event.m_TypeWords.begin() + long(firstWord));
}

} // namespace

// Overwrites four bytes in place and does not grow the buffer, so offset + 4 must lie within it.
// The value is shifted as unsigned, so -2 is stored as FE FF FF FF.
void PutWord(Bytes &bytes, uint32_t offset, int32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + uint32_t(i)] = uint8_t(uint32_t(value) >> (8 * i));
}

void AppendWord(Bytes &bytes, int32_t value) {
    // The room has to exist before PutWord stores into it.
    bytes.resize(bytes.size() + 4);
    PutWord(bytes, uint32_t(bytes.size() - 4), value);
}

// Rounds the size up to a multiple of four with zero bytes: 5 becomes 8, and 8 stays 8.
void AlignWords(Bytes &bytes) { bytes.resize((bytes.size() + 3) / 4 * 4); }

Bytes BuildEvent(const StoredEvent &event) {
    Bytes bytes(kEventSize);
    PutWord(bytes, 0, int32_t(event.m_EditorId));
    PutWord(bytes, 4, event.m_Type);
    for (uint32_t i = 0; i < event.m_TypeWords.size(); ++i) PutWord(bytes, 8 + 4 * i, event.m_TypeWords[i]);
    // These words have the same place in every event type. The literal 0 holds the slot at byte 72
    // so that the later ones keep their offsets.
    const int32_t shared[] = {event.m_PlayWord, event.m_FadeOnStop, event.m_Follow, event.m_Variables,
                              event.m_ChannelSharing, event.m_Doppler, 0, event.m_Positional, event.m_3DKind,
                              event.m_LayerValueMask, event.m_LayerSwitchMask, event.m_StartVariableMask,
                              event.m_UpdateVariableMask};
    for (uint32_t i = 0; i < std::size(shared); ++i) PutWord(bytes, 48 + 4 * i, shared[i]);
    return bytes;
}

// Events are joined without a count; BuildBank and BuildMaps store the number in their own
// headers.
Bytes BuildEvents(const std::vector<StoredEvent> &events) {
    Bytes bytes;
    for (const StoredEvent &event : events) Append(bytes, BuildEvent(event));
    return bytes;
}

StoredEvent PlayEvent(uint32_t editorId, int32_t resource, int32_t randomPitch, int32_t pitchRatio, int32_t fadeIn,
                      int32_t fadeCurve, RollOff rollOff) {
    StoredEvent event = Event(editorId, 1, {resource, randomPitch, pitchRatio, fadeIn, fadeCurve});
    // The roll-off starts at word 5 here, one later than in the extra events, because five words
    // come before it.
    PutRollOff(event, 5, rollOff);
    return event;
}

StoredEvent StopEvent(uint32_t editorId, int32_t target, int32_t fade, int32_t curve) {
    return Event(editorId, 2, {target, fade, curve});
}

// With no target to name, the fade moves up to word 0, whereas StopEvent has it in word 1.
StoredEvent StopAllEvent(uint32_t editorId, int32_t fade, int32_t curve) { return Event(editorId, 3, {fade, curve}); }

StoredEvent StopNGoEvent(uint32_t editorId, int32_t target, int32_t go, int32_t fade, int32_t curve, int32_t goAtOnce,
                         int32_t allOfObject) {
    return Event(editorId, 4, {target, go, fade, curve, goAtOnce, allOfObject});
}

// The caller passes the type, as several event types can share this layout. Words 0 to 3 hold the
// resource and its parameters, the roll-off starts at 4, and the fade words sit at 8 and 9.
StoredEvent ExtraEvent(int32_t type, uint32_t editorId, int32_t resource, int32_t a, int32_t b, int32_t randomPitch,
                       RollOff rollOff, int32_t fadeIn, int32_t fadeCurve) {
    StoredEvent event = Event(editorId, type, {resource, a, b, randomPitch});
    PutRollOff(event, 4, rollOff);
    event.m_TypeWords[8] = fadeIn;
    event.m_TypeWords[9] = fadeCurve;
    return event;
}

StoredEvent ReverbEvent(uint32_t editorId, int32_t effect) { return Event(editorId, 8, {effect}); }

// Same word positions as ExtraEvent, but the type is fixed at 9 and words 1 to 3 carry the three
// pair arguments.
StoredEvent ExtraAllEvent(uint32_t editorId, int32_t resource, int32_t pitchPair, int32_t volumePair, int32_t panPair,
                          RollOff rollOff, int32_t fadeIn, int32_t fadeCurve) {
    StoredEvent event = Event(editorId, 9, {resource, pitchPair, volumePair, panPair});
    PutRollOff(event, 4, rollOff);
    event.m_TypeWords[8] = fadeIn;
    event.m_TypeWords[9] = fadeCurve;
    return event;
}

StoredEvent ChangeVolumeEvent(uint32_t editorId, int32_t group, int32_t volume, int32_t duration, int32_t curve,
                              int32_t track, int32_t channel) {
    return Event(editorId, 10, {group, volume, duration, curve, track, channel});
}

// The table offset is stored as given, so the caller must know where the bytes of BuildSwitchTable
// will land. The count is in entries, not bytes.
StoredEvent SwitchEvent(uint32_t editorId, int32_t followValue, int32_t variable, int32_t fallback, int32_t tableOffset,
                        int32_t entryCount) {
    return Event(editorId, 11, {followValue, variable, fallback, tableOffset, entryCount});
}

// Eight bytes an entry, with no count or end mark; the switch event carries the count.
Bytes BuildSwitchTable(const std::vector<SwitchEntry> &entries) {
    Bytes bytes;
    for (const SwitchEntry &entry : entries) {
        AppendWord(bytes, int32_t(entry.m_EditorId));
        AppendWord(bytes, entry.m_Value);
    }
    return bytes;
}

Bytes BuildSampleRecord(const StoredSample &sample) {
    Bytes bytes(kStoredSize);
    // Pairs of byte offset and value. Offsets not listed, such as 8 and 12, stay zero. The word at
    // 72 packs two halves: 16 bits and 2 channels give 0x00020010.
    const std::pair<uint32_t, int32_t> words[] = {
        {0, sample.m_Id}, {4, 1}, {16, int32_t(sample.m_Offset)}, {20, sample.m_Volume}, {24, sample.m_PanAllowed},
        {28, sample.m_Reverb}, {32, sample.m_3D}, {36, sample.m_Streamed}, {40, sample.m_Looping},
        {44, sample.m_SoftwareMixed}, {48, int32_t(sample.m_AttackSamples)}, {52, int32_t(sample.m_AttackBytes)},
        {56, int32_t(sample.m_LoopSamples)}, {60, int32_t(sample.m_LoopBytes)}, {64, int32_t(sample.m_BytesPerSecond)},
        {68, int32_t(sample.m_Rate)}, {72, int32_t(sample.m_Bits | uint32_t(sample.m_Channels) << 16)},
        {76, sample.m_Encoding}, {120, sample.m_BufferPairs}, {124, sample.m_InstanceLimit}};
    for (auto [offset, value] : words) PutWord(bytes, offset, value);
    // At most 36 characters, ending before byte 117, so the name cannot reach the word at 120.
    PutFieldText(bytes, 80, sample.m_FileName, 37);
    return bytes;
}

// Each track takes five words, 20 bytes. The number of tracks is not stored here but in the
// multitrack record's m_TrackCount.
Bytes BuildTrackRecords(const std::vector<StoredTrack> &tracks) {
    Bytes bytes;
    for (const StoredTrack &track : tracks) {
        AppendWord(bytes, int32_t(track.m_Rate));
        AppendWord(bytes, int32_t(track.m_Bits | uint32_t(track.m_Channels) << 16));
        AppendWord(bytes, int32_t(track.m_Decoder));
        AppendWord(bytes, track.m_Volume);
        AppendWord(bytes, int32_t(track.m_Samples));
    }
    return bytes;
}

// Has the size of a sample record but a layout of its own: type 13 at byte 4, and the file name at
// 48 instead of 80.
Bytes BuildMultiTrackRecord(const StoredMultiTrack &multiTrack) {
    Bytes bytes(kStoredSize);
    const std::pair<uint32_t, int32_t> words[] = {
        {0, multiTrack.m_Id}, {4, 13}, {12, multiTrack.m_TracksOffset}, {20, multiTrack.m_Volume},
        {24, multiTrack.m_ChannelId}, {28, multiTrack.m_ReadAhead}, {32, multiTrack.m_TrackCount},
        {36, multiTrack.m_Word36}, {40, multiTrack.m_Looping}, {44, multiTrack.m_Streamed},
        {88, int32_t(multiTrack.m_FileOffset)}, {96, int32_t(multiTrack.m_Length)}, {100, int32_t(multiTrack.m_SecondLength)}};
    for (auto [offset, value] : words) PutWord(bytes, offset, value);
    PutFieldText(bytes, 48, multiTrack.m_FileName, 37);
    return bytes;
}

// Type 15 refers to no sample data: apart from the identifier and type, only the volume and
// duration are set.
Bytes BuildSilenceRecord(int32_t id, int32_t volume, int32_t duration) {
    Bytes bytes(kStoredSize);
    PutWord(bytes, 0, id);
    PutWord(bytes, 4, 15);
    PutWord(bytes, 20, volume);
    PutWord(bytes, 24, duration);
    return bytes;
}

// Returns the fixed-size record and appends its variable part to data, which several composites
// may share. The stored offsets count from the start of data, so bytes already in it must not move
// afterwards.
Bytes BuildCompositeRecord(const StoredComposite &composite, Bytes &data) {
    Bytes bytes(kStoredSize);
    PutWord(bytes, 0, composite.m_Id);
    PutWord(bytes, 4, composite.m_Kind);
    // Taken before anything is appended, so it marks the start of this composite's own part.
    PutWord(bytes, 12, int32_t(data.size()));
    PutWord(bytes, 20, composite.m_Volume);
    auto append = [&data](std::initializer_list<int32_t> words) {
        for (int32_t word : words) AppendWord(data, word);
    };
    switch (composite.m_Kind) {
    case 4:
        for (int32_t element : composite.m_Elements) append({element});
        // Kinds 4 and 12 keep their count at byte 40, while kinds 8, 10 and 14 keep it at 24.
        PutWord(bytes, 40, int32_t(composite.m_Elements.size()));
        break;
    case 8:
        for (auto &c : composite.m_Cases) append({c.first, c.second});
        PutWord(bytes, 24, int32_t(composite.m_Cases.size()));
        break;
    case 10:
        for (auto &e : composite.m_Entries) append({e[0], e[1], e[2]});
        PutWord(bytes, 24, int32_t(composite.m_Entries.size()));
        break;
    case 12:
        for (auto &p : composite.m_Parts) append({p.m_Resource, p.m_BlockStart, p.m_BlockEnd, p.m_Repeat, p.m_Word});
        PutWord(bytes, 40, int32_t(composite.m_Parts.size()));
        // Turns a part index into a byte offset within the parts, each being five words: index 2
        // becomes 40. A negative index is stored as -1.
        PutWord(bytes, 44, composite.m_Special < 0 ? -1 : composite.m_Special * 20);
        break;
    case 14: {
        // Layers first, then each layer's curves, then each curve's points.
        uint32_t layers = uint32_t(data.size());
        // Reserves all layer records at once so they stay contiguous while curves and points grow
        // behind them. Starting from empty data, one layer with one curve of two points puts the
        // layer at 0, the curve at 28, the points at 52 and the end at 68.
        data.resize(data.size() + 28 * composite.m_Layers.size());
        for (size_t l = 0; l < composite.m_Layers.size(); ++l) {
            const CompositeLayer &layer = composite.m_Layers[l];
            uint32_t curves = uint32_t(data.size());
            // A curve record takes 24 bytes, of which the four words written below fill 16; the
            // rest stays zero.
            data.resize(data.size() + 24 * layer.m_Curves.size());
            for (size_t c = 0; c < layer.m_Curves.size(); ++c) {
                const CompositeCurve &curve = layer.m_Curves[c];
                uint32_t points = uint32_t(data.size());
                for (auto &point : curve.m_Points) append({point.first, point.second});
                uint32_t at = curves + uint32_t(24 * c);
                // The exchange hands PutWord the current offset and moves it on by one word.
                for (int32_t word : {curve.m_Target, curve.m_Parameter, int32_t(curve.m_Points.size()), int32_t(points)})
                    PutWord(data, std::exchange(at, at + 4), word);
            }
            uint32_t at = layers + uint32_t(28 * l);
            // Patched after the curves, once their start is known. Five of the record's seven
            // words are set and the last two stay zero.
            for (int32_t word : {layer.m_Resource, int32_t(layer.m_Curves.size()), int32_t(curves), layer.m_Condition,
                                 layer.m_Polarity})
                PutWord(data, std::exchange(at, at + 4), word);
        }
        PutWord(bytes, 24, int32_t(composite.m_Layers.size()));
        break;
    }
    default: break;
    }
    // Applied last, so these offset and value pairs override anything set above, counts and the
    // data offset included. Each offset must be at most 124 to stay inside the record.
    for (auto &word : composite.m_Words) PutWord(bytes, word.first, word.second);
    return bytes;
}

// After the seven header words come events, resource records, shared data, the sub-block directory
// and the sub-block bytes. The file holds no offsets for these sections, so their order and sizes
// alone determine where each begins.
Bytes BuildBank(const BankFile &bank) {
    Bytes bytes;
    for (int32_t word : {bank.m_Version, int32_t(bank.m_Events.size()), int32_t(bank.m_Resources.size()),
                         int32_t(bank.m_SubBlocks.size()), int32_t(bank.m_Data.size()), 0, 0})
        AppendWord(bytes, word);
    Append(bytes, BuildEvents(bank.m_Events));
    for (const Bytes &record : bank.m_Resources) Append(bytes, record);
    Append(bytes, bank.m_Data);
    // The whole directory of identifiers and sizes comes first; the bytes follow in the same
    // order, so a block's position is the sum of the sizes before it.
    for (const SubBlockData &subBlock : bank.m_SubBlocks) {
        AppendWord(bytes, subBlock.m_Id);
        AppendWord(bytes, int32_t(subBlock.m_Bytes.size()));
    }
    for (const SubBlockData &subBlock : bank.m_SubBlocks) Append(bytes, subBlock.m_Bytes);
    return bytes;
}

// Header and data are built in separate buffers and joined at the end. Table offsets in the
// header, and the bank lists' offsets inside the data, therefore count from the start of the data,
// not of the file.
Bytes BuildProject(const ProjectFile &project) {
    constexpr uint32_t kHeader = 160;
    Bytes header(kHeader), data;
    PutWord(header, 0, project.m_Version);
    PutFieldText(header, 4, project.m_Kind, 9);
    PutWord(header, 12, project.m_Localised);
    PutWord(header, 16, project.m_ToolWords[0]);
    PutWord(header, 20, project.m_MaxStreams);
    PutWord(header, 24, project.m_ToolWords[1]);
    PutWord(header, 28, project.m_ToolWords[2]);
    PutWord(header, 40, project.m_ReadAhead);
    // Must be called before the table's entries are appended, because it records the current end
    // of the data as their start.
    auto table = [&](uint32_t headerByte, uint32_t count) {
        PutWord(header, headerByte, int32_t(data.size()));
        PutWord(header, headerByte + 4, int32_t(count));
    };
    table(44, uint32_t(project.m_ReverbEffects.size()));
    for (int32_t id : project.m_ReverbEffects) {
        // Only the identifier of the 236-byte effect is filled in; the rest stays zero.
        Bytes effect(236);
        PutWord(effect, 0, id);
        Append(data, effect);
    }
    table(52, uint32_t(project.m_Channels.size()));
    for (const auto &[name, id] : project.m_Channels) {
        Bytes channel(260);
        PutFieldText(channel, 0, name, 256);
        PutWord(channel, 256, id);
        Append(data, channel);
    }
    table(60, uint32_t(project.m_BankSets.size()));
    uint32_t sets = uint32_t(data.size());
    // All 48-byte set records are reserved first, since each set's bank list is appended behind
    // them while the loop runs.
    data.resize(data.size() + 48 * project.m_BankSets.size());
    for (size_t i = 0; i < project.m_BankSets.size(); ++i) {
        const BankSetSpec &set = project.m_BankSets[i];
        uint32_t at = sets + uint32_t(i) * 48;
        PutFieldText(data, at, set.m_Name, 36);
        PutWord(data, at + 36, 1); // replaced when the list is installed
        // The bank list starts at the current end of the data, so this has to precede the loop
        // that appends it.
        PutWord(data, at + 40, int32_t(data.size()));
        PutWord(data, at + 44, int32_t(set.m_Banks.size()));
        for (const std::string &bank : set.m_Banks) {
            // A bank name keeps at most 11 characters; the last eight bytes of the entry stay
            // zero.
            Bytes entry(20);
            PutFieldText(entry, 0, bank, 12);
            Append(data, entry);
        }
    }
    std::vector<SndTocFile> toc;
    for (const TocFile &file : project.m_Toc) toc.push_back({file.m_Name, file.m_bLocalised});
    Bytes image = BuildSndToc(toc);
    // Size first, then offset: the reverse of the offset and count pairs that table() writes.
    PutWord(header, 68, int32_t(image.size()));
    PutWord(header, 72, int32_t(data.size()));
    Append(data, image);
    PutWord(header, 76, project.m_EnvironmentKind);
    for (uint32_t t = 0; t < 2; ++t) {
        PutWord(header, 80 + 8 * t, int32_t(data.size()));
        // The count comes from the project, not from the table's byte length, so the two must be
        // kept in step by the caller.
        PutWord(header, 84 + 8 * t, project.m_EnvironmentCounts[t]);
        Append(data, project.m_EnvironmentTables[t]);
        // The records before are whole words long, so padding here keeps the next table's offset a
        // multiple of four.
        AlignWords(data);
    }
    // Durations fill bytes 96 to 119 and curves 120 to 143; the roll-off words then end exactly at
    // the header's 160 bytes.
    for (uint32_t i = 0; i < 6; ++i) {
        PutWord(header, 96 + 4 * i, project.m_FadeDurations[i]);
        PutWord(header, 120 + 4 * i, project.m_FadeCurves[i]);
    }
    for (uint32_t i = 0; i < 4; ++i) PutWord(header, 144 + 4 * i, project.m_RollOff[i]);
    PutWord(header, 32, int32_t(kHeader));
    // The data is complete only at this point, so its length cannot be stored earlier.
    PutWord(header, 36, int32_t(data.size()));
    Append(header, data);
    return header;
}

// Bit 31 marks fix, bit 30 localised, and the low 16 bits hold the index: a fix map with index 3
// gives 0x80000003, a negative number as int32_t. Higher index bits are dropped.
int32_t MapId(bool fix, bool localised, uint32_t index) {
    return int32_t((fix ? 0x80000000u : 0) | (localised ? 0x40000000u : 0) | (index & 0xFFFF));
}

// The file holds a 12-byte header, one descriptor per map, the map blocks, and last the bytes of
// all sub-blocks. Offsets inside a block count from that block's start, except those of sub-block
// bytes, which count from the start of the file and are patched when everything before them is
// placed.
Bytes BuildMaps(const MapsFile &maps) {
    constexpr uint32_t kHeader = 12, kDescriptor = 52, kBlockHeader = 36;
    Bytes file;
    AppendWord(file, maps.m_Version);
    AppendWord(file, int32_t(kHeader));
    AppendWord(file, int32_t(maps.m_Maps.size()));
    file.resize(kHeader + kDescriptor * maps.m_Maps.size());
    // Where each sub-block descriptor's file offset goes, with its bytes.
    std::vector<std::pair<uint32_t, const Bytes *>> pending;
    for (size_t m = 0; m < maps.m_Maps.size(); ++m) {
        const MapSpec &map = maps.m_Maps[m];
        Bytes block(kBlockHeader);
        // Stores the offset before appending, so it points at the array's first byte; an empty
        // array gets the offset where it would have started.
        auto array = [&](uint32_t headerByte, uint32_t count, const Bytes &bytes) {
            PutWord(block, headerByte, int32_t(block.size()));
            PutWord(block, headerByte + 4, int32_t(count));
            Append(block, bytes);
        };
        array(4, uint32_t(map.m_Events.size()), BuildEvents(map.m_Events));
        Bytes stored;
        for (const Bytes &record : map.m_Resources) Append(stored, record);
        array(12, uint32_t(map.m_Resources.size()), stored);
        // Remembers where the sub-map entries begin, as they are appended zeroed next and filled
        // in by the loop below.
        uint32_t entries = uint32_t(block.size());
        array(20, uint32_t(map.m_SubMaps.size()), Bytes(20 * map.m_SubMaps.size()));
        // Positions of the offset words within this block; the block's place in the file is
        // applied further down.
        std::vector<std::pair<uint32_t, const Bytes *>> local;
        for (size_t s = 0; s < map.m_SubMaps.size(); ++s) {
            const SubMapSpec &subMap = map.m_SubMaps[s];
            uint32_t entry = entries + uint32_t(s) * 20;
            PutWord(block, entry, subMap.m_Id);
            PutWord(block, entry + 4, int32_t(block.size()));
            PutWord(block, entry + 8, int32_t(subMap.m_References.size()));
            for (const auto &[id, offset] : subMap.m_References) {
                AppendWord(block, id);
                AppendWord(block, int32_t(offset));
            }
            // Read after the references are appended, so the sub-block descriptors start right
            // behind them.
            PutWord(block, entry + 12, int32_t(block.size()));
            PutWord(block, entry + 16, int32_t(subMap.m_SubBlocks.size()));
            for (const SubBlockData &subBlock : subMap.m_SubBlocks) {
                AppendWord(block, subBlock.m_Id);
                AppendWord(block, int32_t(subBlock.m_Bytes.size()));
                // The descriptor is four words: identifier, the size twice, and the file offset.
                AppendWord(block, int32_t(subBlock.m_Bytes.size()));
                // Notes the position of the word appended next, a zero that holds the place of the
                // file offset.
                local.push_back({uint32_t(block.size()), &subBlock.m_Bytes});
                AppendWord(block, 0);
            }
        }
        PutWord(block, 28, int32_t(block.size()));
        PutWord(block, 32, int32_t(map.m_Data.size()));
        Append(block, map.m_Data);
        // Pads after the data size was stored, so that size excludes the padding while the
        // descriptor's block size includes it. The next block then starts on a multiple of four.
        AlignWords(block);
        uint32_t at = kHeader + kDescriptor * uint32_t(m);
        PutWord(file, at, map.m_Fix);
        PutWord(file, at + 4, map.m_MapId);
        // The block's file offset, valid only because the block is appended after this line.
        PutWord(file, at + 8, int32_t(file.size()));
        PutWord(file, at + 12, int32_t(block.size()));
        PutFieldText(file, at + 16, map.m_Name, 36);
        // Converts block positions to file positions. The first block of a one-map file starts at
        // 12 + 52 = 64, so a word at 80 in the block is at 144 in the file.
        for (auto &[offset, bytes] : local) pending.push_back({uint32_t(file.size()) + offset, bytes});
        Append(file, block);
    }
    // Sub-block bytes follow the last map block back to back without padding, and each placeholder
    // receives the position where its bytes start.
    for (auto &[field, bytes] : pending) {
        PutWord(file, field, int32_t(file.size()));
        Append(file, *bytes);
    }
    return file;
}

// Writes the packs "sound" and "soundlocal" into the folder's "sound" subfolder and returns true
// only when both succeed.
bool WriteSoundDisks(const std::string &folder, const std::vector<SoundDiskFile> &main,
                     const std::vector<SoundDiskFile> &localised) {
    std::error_code error;
    std::filesystem::create_directories(folder + "/sound", error);
    auto write = [&](const std::string &disk, const std::vector<SoundDiskFile> &files) {
        std::vector<PackFileEntry> entries;
        for (const SoundDiskFile &file : files) {
            std::string name = file.m_Name;
            // Entry names are stored in lower case. The unsigned char parameter matters because
            // tolower is undefined for negative values other than EOF.
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            entries.push_back({name, file.m_Bytes});
        }
        return WritePackFile(folder + "/sound/" + disk, entries);
    };
    // The second pack is not attempted when the first fails.
    return write("sound", main) && write("soundlocal", localised);
}

} // namespace datakit
