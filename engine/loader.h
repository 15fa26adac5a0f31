// The world loader thread as the main loop sees it. The loader is not built
// yet: this is a seam; no loader exists.
#pragma once

#include <cstdint>

class cLoader {
public:
    bool IsIdle() const;
    // Hands control to the loader until its pending work is done.
    void Finish();
    // Game time in µs at which the next pointer-table compaction is due.
    uint64_t NextCompactionTime() const;
};

extern cLoader *g_pLoader;

// A checkpoint between units of world work that may run on the loader
// thread (object removal, world close): the loader may suspend its thread
// here, told the label and step of the work. Nothing while no loader exists.
void ENG_LoaderCheckpoint(const char *label, uint32_t step = 0);
