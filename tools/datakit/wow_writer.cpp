// World file and object-list writers; see wow_writer.h.
#include "tools/datakit/wow_writer.h"

#include <cstring>

#include "tools/datakit/archive_byte_order.h"

namespace datakit {

namespace {

void Put(std::vector<uint8_t> &out, uint32_t w) { PutWord(out, w, ByteOrder::Little); }

void PutFloat(std::vector<uint8_t> &out, float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    Put(out, w);
}

} // namespace

// The normal layout takes 228 bytes. The compact one leaves out the two zero words and the 44 zero
// bytes, giving 176.
std::vector<uint8_t> WriteWow(const WowWorld &w, bool compact) {
    std::vector<uint8_t> out = {'.', 'w', 'o', 'w'};
    Put(out, w.version);
    Put(out, w.objectCount);
    if (!compact) Put(out, 0);
    char name[60] = {};
    // A name over 60 bytes is cut, and one of exactly 60 has no terminating zero; shorter names
    // stay zero-padded.
    std::memcpy(name, w.name.data(), w.name.size() < 60 ? w.name.size() : 60);
    out.insert(out.end(), name, name + 60);
    Put(out, w.muteListKey);
    // Walks sixteen floats from Ix on, so the matrix must keep them contiguous and ahead of lType.
    const float *m = &w.matrix.Ix;
    for (int i = 0; i < 16; ++i) PutFloat(out, m[i]);
    Put(out, w.matrix.lType);
    PutFloat(out, w.viewRatio);
    Put(out, w.settingA);
    if (!compact) Put(out, 0);
    Put(out, uint32_t(w.lodThreshold));
    if (!compact) out.insert(out.end(), 44, 0);
    for (uint32_t key : {w.gridKey1, w.gridKey2, w.objectListKey, w.networksKey, w.textKey}) Put(out, key);
    return out;
}

// Two keys give 16 bytes, or 8 when compact; no keys give an empty file.
std::vector<uint8_t> WriteObjectList(const std::vector<uint32_t> &keys, bool compact) {
    std::vector<uint8_t> out;
    for (uint32_t key : keys) {
        Put(out, key);
        if (!compact) Put(out, 0);
    }
    return out;
}

} // namespace datakit
