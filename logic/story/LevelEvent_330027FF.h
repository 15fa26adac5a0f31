// The angle relay (LevelEvent_330027FF: relay 0x330027ff, message-enable
// 0x33002802, start 0x33002803). Only its sender's messages 2/206 count:
// their first float, an angle reduced into [0, 2 pi), switches its three
// targets in angular order (206 on, 207 off): near 0 the first on and the
// second off, 70 to 110 degrees the second on and the others off, 160 to
// 200 degrees the third on, the second off and the exit point's trigger on
// track 2; other angles send nothing. The start also puts the exit trigger
// on track 2, so the relay's object is an exit point too.
#pragma once

#include <cstdint>

constexpr uint32_t LevelEvent_330027FF_C_RelayKey = 0x330027ff;
constexpr uint32_t LevelEvent_330027FF_C_EnableKey = 0x33002802;
constexpr uint32_t LevelEvent_330027FF_C_StartKey = 0x33002803;

int LevelEvent_330027FF_StartTrack();
int LevelEvent_330027FF_RelayTrack();
