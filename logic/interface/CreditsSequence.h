// The end credits (CreditsSequence): hides the HUD, parks the main camera,
// pauses game time and disables the world, plays the credits music and
// scrolls the texts of the credits file upwards through the sixteen strings
// of the object's text, one line every half second, fading the four lines at
// each end. Twelve steps after the last text, or at the first step after
// the player skips, it brings the world and time back and changes to the
// title map.
#pragma once

#include <cstdint>

constexpr uint32_t CreditsSequence_C_SetupKey = 0x0b00a855;
constexpr uint32_t CreditsSequence_C_FreezeKey = 0x0b00a856;
constexpr uint32_t CreditsSequence_C_ScrollKey = 0x0b00a865;
// Run at once by the scroll track, never on a track of its own.
constexpr uint32_t CreditsSequence_C_NextLineKey = 0x0b00a863;

constexpr uint32_t CreditsSequence_C_TextFile = 0x0b00a85f;
constexpr uint32_t CreditsSequence_C_EndMap = 0x0e00016c;
constexpr int32_t CreditsSequence_C_Lines = 16;

int CreditsSequence_SetupTrack();
int CreditsSequence_FreezeTrack();
int CreditsSequence_ScrollTrack();
int CreditsSequence_NextLineTrack();
void CreditsSequence_RegisterTracks();
