/*
 * Puts the type and version words shared by graphic objects in front of bytes the caller has
 * already serialised. Those bytes are copied unchanged, so they must already be in the same byte
 * order.
 */
#include "tools/datakit/graphic_object_writer.h"

namespace datakit {

std::vector<uint8_t> WriteGraphicObject(uint32_t type, uint32_t version, const std::vector<uint8_t> &kindBytes,
                                        ByteOrder order) {
    std::vector<uint8_t> out;
    PutWord(out, type, order);
    PutWord(out, version, order);
    out.insert(out.end(), kindBytes.begin(), kindBytes.end());
    return out;
}

std::vector<uint8_t> WriteTextObject(uint32_t letterCapacity, ByteOrder order) {
    std::vector<uint8_t> bytes;
    PutWord(bytes, letterCapacity, order);
    return WriteGraphicObject(10, 0, bytes, order);
}

} // namespace datakit
