#include "platform/video/mpeg_program_stream.h"

#include <algorithm>

namespace plat::video {

namespace {

// Bytes of the element starting at p (a start code), 0 when more bytes are
// needed, or -1 for a stray byte to step over.
long ElementSize(const std::vector<uint8_t> &b, size_t p) {
    const size_t left = b.size() - p;
    const uint8_t code = b[p + 3];
    if (code == 0xBA) { // pack header
        if (left < 5)
            return 0;
        if ((b[p + 4] >> 6) == 1) { // MPEG-2: 14 bytes and stuffing
            if (left < 14)
                return 0;
            return 14 + (b[p + 13] & 7);
        }
        return 12;
    }
    if (code == 0xB9) // end code
        return 4;
    if (code < 0xBB)
        return -1;
    if (left < 6)
        return 0;
    return 6 + (long(b[p + 4]) << 8 | b[p + 5]);
}

// The payload offset of a video packet of the given size, or its size when it has no room for one.
size_t PayloadStart(const uint8_t *packet, size_t size) {
    size_t q = 6;
    if (q < size && (packet[q] >> 6) == 2) // MPEG-2 header, its length no further than the packet
        return q + 3 <= size ? std::min(size, q + 3 + packet[q + 2]) : size;
    while (q < size && packet[q] == 0xFF) // MPEG-1: stuffing, buffer size, time stamps
        q++;
    if (q < size && (packet[q] >> 6) == 1)
        q += 2;
    if (q < size) {
        if ((packet[q] >> 4) == 2)
            q += 5;
        else if ((packet[q] >> 4) == 3)
            q += 10;
        else if (packet[q] == 0x0F)
            q += 1;
    }
    return q < size ? q : size;
}

} // namespace

void ProgramStreamFeed(ProgramStreamReader *reader, const uint8_t *data, size_t size, std::vector<uint8_t> *out) {
    std::vector<uint8_t> &b = reader->pending;
    b.insert(b.end(), data, data + size);
    size_t p = 0;
    while (p + 4 <= b.size()) {
        if (b[p] != 0 || b[p + 1] != 0 || b[p + 2] != 1) {
            p++;
            continue;
        }
        const long element = ElementSize(b, p);
        if (element < 0) {
            p++;
            continue;
        }
        if (element == 0 || p + size_t(element) > b.size())
            break;
        if (b[p + 3] == 0xE0) {
            const size_t start = PayloadStart(&b[p], size_t(element));
            out->insert(out->end(), b.begin() + long(p + start), b.begin() + long(p) + element);
        }
        p += size_t(element);
    }
    b.erase(b.begin(), b.begin() + long(p));
}

} // namespace plat::video
