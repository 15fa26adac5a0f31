// The companion spot preview (start track 0x64001db8, frame track
// 0x64001db5): while its enable word is set it hides the hero and four
// level objects, keeps the hero placed on the companion (telling him with
// an id-2 message every frame) and steps her through nine spots on pad 0's
// buttons, the first pressed of 0 (play the spot: placed there, then the
// interaction of spots 3-6 or the walk of the others), 2 (next spot, 8
// wraps to 0), 1 (place again) and 3 (previous spot, 0 wraps to 8).
#pragma once

#include <cstdint>

constexpr uint32_t CompanionSpotPreview_C_FrameKey = 0x64001db5;
constexpr uint32_t CompanionSpotPreview_C_StartKey = 0x64001db8;
constexpr int32_t CompanionSpotPreview_C_Spots = 9;

int CompanionSpotPreview_StartTrack();
int CompanionSpotPreview_FrameTrack();
void CompanionSpotPreview_RegisterTracks();
