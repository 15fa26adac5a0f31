// Event-track list writer; see track_writer.h.
#include "tools/datakit/track_writer.h"

#include <cstring>

namespace datakit {

namespace {

// Keeps only the low bytes of the value that fit the width; a width other than 4 or 2 is written
// as one byte.
void PutTrackField(std::vector<uint8_t> &out, TrackField field, ByteOrder order) {
    if (field.width == 4) {
        PutWord(out, field.value, order);
    } else if (field.width == 2) {
        auto half = uint16_t(field.value);
        // The pushes below go low byte first, so big-endian order swaps beforehand: 0x1234 becomes
        // 0x3412 and is stored as 12 34.
        if (order == ByteOrder::Big) half = __builtin_bswap16(half);
        out.push_back(uint8_t(half));
        out.push_back(uint8_t(half >> 8));
    } else {
        out.push_back(uint8_t(field.value));
    }
}

} // namespace

// The size is stored as given, not computed: a key of three floats with both heads needs 16 (2 + 2
// + 12).
std::vector<TrackField> KeyFields(uint16_t size, uint16_t flags, const std::vector<TrackField> &payload, bool omitSize,
                                  bool omitFlags) {
    std::vector<TrackField> fields;
    if (!omitSize) fields.push_back({2, size});
    if (!omitFlags) fields.push_back({2, flags});
    fields.insert(fields.end(), payload.begin(), payload.end());
    return fields;
}

std::vector<TrackField> FloatFields(const std::vector<float> &values) {
    std::vector<TrackField> fields;
    for (float v : values) {
        uint32_t word;
        // Copies the bits; a conversion would turn 1.5 into 1.
        std::memcpy(&word, &v, 4);
        fields.push_back({4, word});
    }
    return fields;
}

std::vector<TrackField> NodeFields(const std::vector<TrackNode> &nodes) {
    std::vector<TrackField> fields{{4, uint32_t(nodes.size())}};
    for (const TrackNode &n : nodes) {
        fields.push_back({4, uint32_t(n.value)});
        fields.push_back({2, uint16_t(n.param)});
        // Flags and category are separate one-byte fields, so byte order never swaps them. A node
        // takes 8 bytes.
        fields.push_back({1, n.flags});
        fields.push_back({1, n.category});
    }
    return fields;
}

std::vector<uint8_t> WriteTrackList(const TrackList &list, ByteOrder order, bool compact) {
    std::vector<uint8_t> out;
    if (list.format & 0x8000) PutTrackField(out, {2, list.format}, order);
    PutTrackField(out, {2, uint32_t(list.tracks.size())}, order);
    PutTrackField(out, {2, list.flags}, order);
    for (const TrackRecord &track : list.tracks) {
        uint16_t formatBits = track.flags & 0x3F00;
        PutTrackField(out, {2, track.flags}, order);
        PutTrackField(out, {2, track.gizmo}, order);
        PutTrackField(out, {4, track.keySize}, order);
        if (track.flags & 0x8000) {
            // With format bits set, nothing is written in place of the object key.
            if (!formatBits) PutTrackField(out, {4, track.extraValue}, order);
        } else {
            PutTrackField(out, {4, track.objectKey}, order);
            // Sixteen zero bytes fill the place of the name.
            if (!compact) out.insert(out.end(), 16, 0);
        }
        // A non-zero eventCountWord replaces only the stored count; the loop still writes the
        // events present.
        PutTrackField(out, {4, track.eventCountWord ? track.eventCountWord : uint32_t(track.events.size())}, order);
        for (size_t i = 0; i < track.events.size(); ++i) {
            const TrackEvent &event = track.events[i];
            // Bit 0x0200 cuts durations to one byte, so they must stay below 256. With 0x0800 as
            // well, three events without data take 5 bytes when the list format lacks bit 15: 1 +
            // 2 for the first, then 1 each.
            PutTrackField(out, {formatBits & 0x0200 ? 1 : 2, event.duration}, order);
            if (i == 0 || !(formatBits & 0x0800)) PutTrackField(out, {list.format & 0x8000 ? 4 : 2, event.flags}, order);
            for (TrackField field : event.data) PutTrackField(out, field, order);
        }
    }
    return out;
}

} // namespace datakit
