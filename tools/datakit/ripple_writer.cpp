// Ripple-texture payloads; see ripple_writer.h.
#include "tools/datakit/ripple_writer.h"

namespace datakit {

PayloadWriter RippleTexturePayload(const RippleMask *mask, ByteOrder order) {
    PayloadWriter p(order);
    p.Word(0).Word(mask ? 1 : 0);
    // A null mask stops at 8 bytes, while an empty one still stores switch 1 and two zero counts,
    // 16 bytes.
    if (!mask) return p;
    p.Word(uint32_t(mask->rows.size())).Bytes(mask->rows);
    p.Word(uint32_t(mask->columns.size())).Bytes(mask->columns);
    return p;
}

} // namespace datakit
