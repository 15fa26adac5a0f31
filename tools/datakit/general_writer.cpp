// Sound modifier and parameter block payloads; see general_writer.h.
#include "tools/datakit/general_writer.h"

namespace datakit {

namespace {

// The sound body's fields after the version: byte count, absent in speed mode.
struct SoundField {
    size_t bytes;
    bool absentInSpeedMode;
};
constexpr SoundField kSoundBody[] = {{24, false}, {4, true}, {16, false}, {4, true}, {4, true},
                                     {8, false},  {4, true}, {4, true},   {56, false}, {64, true}};

} // namespace

PayloadWriter SoundModifierPayload(uint32_t version, uint8_t fill, ByteOrder order, bool speedMode) {
    PayloadWriter p(order, speedMode);
    p.Word(version);
    for (const SoundField &f : kSoundBody) p.Bytes(std::vector<uint8_t>(f.bytes, fill), f.absentInSpeedMode);
    return p;
}

PayloadWriter ParamBlockPayload(const ParamBlockSettings &s, ByteOrder order, bool speedMode) {
    PayloadWriter p(order, speedMode);
    p.Word(s.version);
    if (s.version != 256) return p;
    for (uint32_t w : s.words) p.Word(w);
    p.Bytes(std::vector<uint8_t>(256, s.tailFill), true);
    return p;
}

} // namespace datakit
