// A sound library ready to load data: locks, the in-memory sound disks, the
// tool state and table of contents, and recording stand-ins for the sound
// manager (it takes the environment block, so a project loads) and the
// renderer (it fills, prepares and releases samples).
#pragma once

#include "sound/library/SNDres.h"
#include "sound/library/SNDtool.h"

#include "sound/snd_reports.h"
#include "support/snd_memory_disk.h"
#include "tools/datakit/sound_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace snd_test {

struct StandIns {
    std::vector<std::string> m_Calls;
    std::vector<uint32_t> m_Environment; // the last block handed over (5 words)
    int32_t m_PollsInProgress = 0;       // renderer polls answering 2 before 3
    int32_t m_PollAnswer = 3;
    int32_t m_ManagerReady = 1;
    // The first bytes of each in-memory sample the renderer was handed.
    std::vector<std::vector<uint8_t>> m_SampleBytes;
};

class SoundDataTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void Put(const std::string &name, const datakit::Bytes &bytes, bool localised = false);
    void Drop(const std::string &name);
    // A project with the given kind, localised flag and bank sets, written as "gamesnd.sp0".
    void PutProject(const datakit::ProjectFile &project);
    // Blocks live in allocators 0 and 1 (the default allocator's members).
    static uint32_t LiveBlocks();
    int32_t Count(const std::string &call) const;

    MemoryDisks m_Disks;
    StandIns m_StandIns;
};

// The renderer's fill of a sample record from its stored record: id, kind, streamed flag and length.
int32_t FillStoredSample(SND_tdstSampleRecord *record, const void *stored);

// size bytes that differ from their neighbours, from seed.
datakit::Bytes Pattern(uint32_t size, uint8_t seed);

// An event record in engine memory (event words may hold addresses).
SoundEvent *ArenaEvent(const datakit::StoredEvent &event);

} // namespace snd_test
