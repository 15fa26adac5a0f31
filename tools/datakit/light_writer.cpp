/*
 * Builds a light's body field by field in a byte vector, then hands it to WriteGraphicObject,
 * which puts the type and version in front. The version decides which fields exist and where the
 * reserved word sits, so the order of the writes is the file format itself.
 */
#include "tools/datakit/light_writer.h"

#include "tools/datakit/graphic_object_writer.h"

namespace datakit {

namespace {

constexpr uint32_t kLightType = 2;
constexpr uint32_t kFogZone = 3;

void PutVector(std::vector<uint8_t> &out, const std::array<float, 3> &v, ByteOrder order) {
    for (float f : v) PutFloat(out, f, order);
}

// Zero is a forced count too; a negative value selects the real size.
uint32_t CountOf(int64_t forced, size_t size) { return forced >= 0 ? uint32_t(forced) : uint32_t(size); }

} // namespace

std::vector<uint8_t> WriteLight(uint32_t version, const LightRecord &light, ByteOrder order, bool compact) {
    std::vector<uint8_t> body;
    auto reserved = [&] {
        if (!compact) PutWord(body, 0, order);
    };
    PutWord(body, light.flags, order);
    PutWord(body, light.colour, order);
    // The reserved word moved between versions: up to 4 it follows the four floats, from 6 it
    // follows the colour, and version 5 has it in both places.
    if (version > 4) reserved();
    for (float f : {light.nearDistance, light.farDistance, light.inner, light.outer}) PutFloat(body, f, order);
    if (version > 0) PutFloat(body, light.extra, order);
    if (version < 6) reserved();
    // For other kinds, portals and boxes in the record are left out without an error.
    if ((light.flags & 0xF) == kFogZone) {
        if (version >= 8) {
            PutWord(body, CountOf(light.portalCount, light.portals.size()), order);
            // Writes the records present, whatever count was stored above; a portal takes 20
            // bytes, or 16 in compact form.
            for (const LightPortalRecord &portal : light.portals) {
                PutWord(body, portal.zoneKey, order);
                PutVector(body, portal.position, order);
                reserved();
            }
        }
        if (version >= 9) {
            PutWord(body, CountOf(light.boxCount, light.boxes.size()), order);
            for (const LightBoxRecord &box : light.boxes) {
                PutVector(body, box.minimum, order);
                PutVector(body, box.maximum, order);
                for (float f : box.matrix) PutFloat(body, f, order);
                PutWord(body, box.matrixType, order);
            }
        }
    }
    return WriteGraphicObject(kLightType, version, body, order);
}

} // namespace datakit
