// Portal-zone payloads; see portalzone_writer.h.
#include "tools/datakit/portalzone_writer.h"

namespace datakit {

PayloadWriter PortalZonePayload(const PortalZoneFields &f, ByteOrder order) {
    PayloadWriter p(order);
    // The leading 1 announces the four fields; NoPortalZonePayload stores 0 there and nothing
    // after it.
    p.Word(1).Word(f.kind).Key(f.keyA).Key(f.keyB).Word(f.flags);
    return p;
}

PayloadWriter NoPortalZonePayload(ByteOrder order) {
    PayloadWriter p(order);
    p.Word(0);
    return p;
}

} // namespace datakit
