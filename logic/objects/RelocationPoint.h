// The hero's relocation point (IO_RelocationPoint): message 110 stamps the
// time and puts the relocation on track 2; 0.1 s later, with a destination
// set, it moves the hero there out of the world lists, tells him (2 with
// 254), locks the rewind out for 20 s, sends the feedback relay its delayed
// command 110, its linked object 110 and the registry's listeners its level
// event, plays its sounds and clears itself.
#pragma once

#include <cstdint>

constexpr uint32_t IO_RelocationPoint_C_MessageKey = 0x33001316, IO_RelocationPoint_C_RelocateKey = 0x3300131c;

int IO_RelocationPoint_MessageTrack();
int IO_RelocationPoint_RelocateTrack();
void IO_RelocationPoint_RegisterTracks();
