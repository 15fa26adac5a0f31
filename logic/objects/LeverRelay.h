// The lever relay (IO_LeverRelay): a lever of its two slots that starts
// turning (codes 239 and 240) starts the object paired with it (110); one
// that stops (code 207) stops it (111). Other codes and other senders are
// passed over.
#pragma once

#include <cstdint>

constexpr uint32_t LeverRelay_C_TrackKey = 0x700003d7;

int LeverRelay_Track();
void LeverRelay_RegisterTracks();
