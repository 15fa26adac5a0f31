// The script rig's sound library with a project and one bank loaded from
// in-memory sound disks: a play event for each editor id given, each on a
// sample whose id is the editor id, so code that plays sounds by editor id
// (the modifiers) is heard by the recording tool. Start after the test
// world's set-up, Stop before its tear-down.
#pragma once

#include "support/snd_memory_disk.h"
#include "support/sound_script_rig.h"

#include <cstdint>
#include <vector>

struct SoundBankRig : SoundScriptRig {
    void Start(const std::vector<uint32_t> &editorIds);
    void Stop();
    // How many voices of the tool play the sample of this editor id (alive or not).
    int32_t Played(uint32_t editorId) const;

    snd_test::MemoryDisks m_Disks;
};
