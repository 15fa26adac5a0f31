// Writes event-track list files: the list head, track records and their
// events (durations, flags, script-call node lists, shared-key references and
// interpolation keys), in either byte order and in the normal or the compact
// (streamed) layout, which leaves out the tracks' names.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/datakit/archive_byte_order.h"

namespace datakit {

// One field of a stored form: width 1, 2 or 4 bytes.
struct TrackField {
    int width;
    uint32_t value;
};

struct TrackEvent {
    uint16_t duration = 0;
    uint16_t flags = 0;                 // written unless the track shares event 0's flags
    std::vector<TrackField> data;       // the event's data as stored, field by field
};

struct TrackRecord {
    uint16_t flags = 0;                 // T, format bits G included; 0x8000: no object key
    uint16_t gizmo = 0xFFFF;
    uint32_t keySize = 0;               // S
    uint32_t extraValue = 0;            // with 0x8000 and no format bits
    uint32_t objectKey = 0;             // without 0x8000
    std::vector<TrackEvent> events;
    uint32_t eventCountWord = 0;        // 0: the number of events
};

struct TrackList {
    uint16_t format = 0;                // F; bit 15 written before the track count
    uint16_t flags = 0;
    std::vector<TrackRecord> tracks;
};

// Fields of a stored key: u16 size (omitted when omitSize), u16 flags (omitted
// when omitFlags), then the payload words.
std::vector<TrackField> KeyFields(uint16_t size, uint16_t flags, const std::vector<TrackField> &payload,
                                  bool omitSize = false, bool omitFlags = false);
// Float fields.
std::vector<TrackField> FloatFields(const std::vector<float> &values);
// A script-call node list: count, then (value, parameter, flags, category) nodes.
struct TrackNode {
    int32_t value;
    int16_t param;
    uint8_t flags;
    uint8_t category;
};
std::vector<TrackField> NodeFields(const std::vector<TrackNode> &nodes);

std::vector<uint8_t> WriteTrackList(const TrackList &list, ByteOrder order = ByteOrder::Little, bool compact = false);

} // namespace datakit
