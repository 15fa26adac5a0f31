// Stored payloads of portal-zone modifiers (type 36).
#pragma once

#include "tools/datakit/modifier_writer.h"

namespace datakit {

struct PortalZoneFields {
    uint32_t kind = 0; // 0 room, 1 portal
    uint32_t keyA = 0;
    uint32_t keyB = 0;
    uint32_t flags = 0; // bit 0x1: stored registered
};

// The present word 1 and the four fields (20 bytes).
PayloadWriter PortalZonePayload(const PortalZoneFields &fields, ByteOrder order = ByteOrder::Little);
// The present word 0 alone (4 bytes): no zone.
PayloadWriter NoPortalZonePayload(ByteOrder order = ByteOrder::Little);

} // namespace datakit
