// Writes graphic-object files: the header every kind starts with (type id,
// version of the kind's format), then the kind's own bytes as the kind's
// writer made them, in either byte order.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/datakit/archive_byte_order.h"

namespace datakit {

std::vector<uint8_t> WriteGraphicObject(uint32_t type, uint32_t version, const std::vector<uint8_t> &kindBytes,
                                        ByteOrder order = ByteOrder::Little);

// A text object (type 10): its letter capacity word.
std::vector<uint8_t> WriteTextObject(uint32_t letterCapacity, ByteOrder order = ByteOrder::Little);

} // namespace datakit
