// The voice-bank objects (LevelEvent_640008B7: registration 0x640008b7,
// removal 0x640008b8): each owns one voice bank, an id and up to 60 lines,
// that the level events play by id and line. The registration hands an id
// of 0 to 999 to the companion as her bank and registers the lines up to
// the last one present (empty ones between included) with the voice
// manager, or nothing when every line is 0; the removal unregisters the id.
#pragma once

#include <cstdint>

constexpr uint32_t LevelEvent_640008B7_C_RegisterKey = 0x640008b7;
constexpr uint32_t LevelEvent_640008B7_C_RemoveKey = 0x640008b8;
constexpr int32_t LevelEvent_640008B7_C_Lines = 60;

int LevelEvent_640008B7_RegisterTrack();
int LevelEvent_640008B7_RemoveTrack();
