// The library's default roll-off and its checked setter.
#include "sound/library/SNDerror.h"
#include "sound/library/SNDparams.h"

#include <bit>
#include <cstdint>

namespace {

// Reals here are 16.16 fixed point, so one unit is 1/65536.
constexpr SND_tdstReal kDefaultSatur = 32768; // 0.5
RollOffParams g_Default = {kDefaultSatur, SND_C_RollOffNone, SND_C_RollOffNone, SND_C_RollOffNone};

// -1.0 is matched on its exact bit pattern.
SND_tdstReal ToWord(float value) {
    if (std::bit_cast<uint32_t>(value) == std::bit_cast<uint32_t>(-1.0f)) return SND_C_RollOffNone;
    // The cast drops what is left below 1/65536; 1.5 becomes 98304.
    return SND_tdstReal(value * 65536.0f);
}

} // namespace

void SND_fn_vSetDefaultRollOff(const RollOffParams *rollOff) {
    // Works on a copy, so the caller's values stay as given and g_Default changes only once all
    // fields are settled.
    RollOffParams set = *rollOff;
    if (set.DistSatur == SND_C_RollOffDefault) set.DistSatur = kDefaultSatur;
    if (set.DistMax == SND_C_RollOffDefault) set.DistMax = SND_C_RollOffNone;
    if (set.TransitLinear == SND_C_RollOffDefault) set.TransitLinear = SND_C_RollOffNone;
    if (set.DistInaudible == SND_C_RollOffDefault) set.DistInaudible = SND_C_RollOffNone;
    // Has to follow the substitutions, because it compares the final distances: a maximum closer
    // than the saturation distance is dropped.
    if (set.DistMax < set.DistSatur) set.DistMax = SND_C_RollOffNone;
    g_Default = set;
}

void SND_fn_vGetDefaultRollOff(RollOffParams *rollOff) { *rollOff = g_Default; }

void SND_fn_vSetDefaultRollOffParamSnd(float distSatur, float distMax, float transitLinear, float distInaudible) {
    // Written as a negated test so that a NaN, which fails every comparison, is refused as well.
    if (!(distSatur > 0.0f)) {
        SND_fn_vDisplayError(8, "DistSatur must be greater than 0.");
        return;
    }
    // A -1.0 in either value skips the check, and equal distances pass.
    if (transitLinear != -1.0f && distInaudible != -1.0f && distInaudible < transitLinear) {
        SND_fn_vDisplayError(8, "DistInaudible must be greater than TransitLinear.");
        return;
    }
    RollOffParams set = {ToWord(distSatur), ToWord(distMax), ToWord(transitLinear), ToWord(distInaudible)};
    SND_fn_vSetDefaultRollOff(&set);
    SND_fn_vSetDefaultRollOffTool(&set);
}
