// An in-memory sound disk for tests and the fuzzer: named disks of named
// files; each file delivers a set number of bytes of its request per step
// (each read or readiness poll is a step), so streamed reads meet partly
// filled caches. Installing it closes the sound disks of the layer.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace snd_test {

struct MemoryDisks {
    // disk name ("sound/sound", "sound/soundlocal") -> file name (lower case) -> bytes
    std::map<std::string, std::map<std::string, std::vector<uint8_t>>> m_Disks;
    uint32_t m_ulStep = 0xFFFFFFFF; // bytes delivered per step
    int32_t m_lOpenDisks = 0;        // disks the layer holds open
};

void InstallMemoryDisks(MemoryDisks *disks);
void RemoveMemoryDisks();

} // namespace snd_test
