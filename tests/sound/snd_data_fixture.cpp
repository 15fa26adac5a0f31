/*
 * Prepares a running sound library for data tests and takes it down again. SetUp points
 * g_pStandIns at the fixture's m_StandIns, puts up the in-memory disks, installs the two operation
 * tables and only then starts the tool. The lambdas in those tables capture nothing, so they reach
 * the current test through that global, logging calls by name for Count and reading their answers
 * from it. TearDown unloads the project and the tool while the tables are still in place, because
 * unloading can call back into them.
 */
#include "sound/snd_data_fixture.h"

#include "sound/library/SNDevent.h"
#include "sound/library/SNDfiles.h"
#include "sound/library/SNDplatform.h"
#include "sound/library/SNDproject.h"
#include "sound/library/SNDthread.h"

#include "base/memory/allocator.h"
#include "base/memory/packedallocator.h"
#include "base/memory/poolallocator.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace snd_test {

namespace {

StandIns *g_pStandIns = nullptr;

// Copies the word out, so the stored bytes need no alignment.
int32_t Word(const void *stored, uint32_t offset) {
    int32_t value;
    std::memcpy(&value, static_cast<const uint8_t *>(stored) + offset, sizeof value);
    return value;
}

const SND_tdstSoundManagerOps &Manager() {
    static const SND_tdstSoundManagerOps ops = [] {
        SND_tdstSoundManagerOps m{};
        m.p_fn_Create = [](const SND_tdstOutputFormat *, const void *) { return int32_t(1); };
        m.p_fn_Destroy = [] {};
        m.p_fn_SetDistanceDefaults = [](const RollOffParams *) { g_pStandIns->m_Calls.push_back("roll-off"); };
        m.p_fn_SetEnvironmentBlock = [](const void *block) {
            const auto *words = static_cast<const uint32_t *>(block);
            // A copy of the five words lets a test look at them after the call, whatever becomes
            // of the block.
            g_pStandIns->m_Environment.assign(words, words + 5);
            return int32_t(1);
        };
        m.p_fn_ProjectLoaded = [] { return g_pStandIns->m_ManagerReady; };
        m.p_fn_ProjectUnloaded = [] { g_pStandIns->m_Calls.push_back("project gone"); };
        return m;
    }();
    return ops;
}

const SND_tdstRendererOps &Renderer() {
    static const SND_tdstRendererOps ops = {
        [](SND_tdstSampleRecord *record, const void *) {
            g_pStandIns->m_Calls.push_back("prepare " + std::to_string(record->l_Id));
            if (!record->st_Part.l_Streamed) {
                const uint8_t *data = record->st_Part.p_Data;
                // Takes at most 8 bytes, and fewer for a shorter sample, so the copy stays within
                // its data.
                g_pStandIns->m_SampleBytes.emplace_back(data, data + std::min<uint32_t>(record->st_Part.ul_Length, 8));
            }
            return int32_t(1);
        },
        [](SND_tdstSampleRecord *) {
            // With 2 polls in progress the answers are 2, 2 and then m_PollAnswer, which is 3
            // unless a test changes it.
            if (g_pStandIns->m_PollsInProgress > 0) {
                --g_pStandIns->m_PollsInProgress;
                return int32_t(2);
            }
            return g_pStandIns->m_PollAnswer;
        },
        FillStoredSample,
        [](SND_tdstSampleRecord *record, int32_t) { g_pStandIns->m_Calls.push_back("release " + std::to_string(record->l_Id)); },
    };
    return ops;
}

} // namespace

int32_t FillStoredSample(SND_tdstSampleRecord *record, const void *stored) {
    record->l_Id = Word(stored, 0);
    record->l_Kind = Word(stored, 4);
    record->st_Part.l_Streamed = Word(stored, 36);
    record->st_Part.ul_Length = uint32_t(Word(stored, 52));
    return 1;
}

void SoundDataTest::SetUp() {
    g_pStandIns = &m_StandIns;
    SND_fn_vInitThreadSnd();
    QuitCriticalSectionTool();
    SND_fn_vQuitCriticalSectionThreadSnd();
    InstallMemoryDisks(&m_Disks);
    // Indexing creates the entry, so both disks exist even when a test puts no file on them.
    m_Disks.m_Disks["sound/sound"];
    m_Disks.m_Disks["sound/soundlocal"];
    SND_fn_vInitToolState();
    SND_fn_bInitSndTocSnd();
    SND_SetSoundManagerOps(&Manager());
    SND_SetRendererOps(&Renderer());
    ASSERT_EQ(SND_fn_bInitTool(nullptr), 1);
}

void SoundDataTest::TearDown() {
    SND_fn_bUnLoadProjectSnd();
    SND_fn_vDesInitTool();
    SND_SetSoundManagerOps(nullptr);
    SND_SetRendererOps(nullptr);
    SND_fn_vFreeToolState();
    SND_fn_vFreeSndTocSnd();
    SND_fn_vSetCurrentLangDirectory("");
    RemoveMemoryDisks();
    SND_fn_vDesInitThreadSnd();
    g_pStandIns = nullptr;
}

void SoundDataTest::Put(const std::string &name, const datakit::Bytes &bytes, bool localised) {
    // Files are kept under lower-case names. Drop does not convert its argument, so it needs the
    // lower-case form.
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    m_Disks.m_Disks[localised ? "sound/soundlocal" : "sound/sound"][lower] = bytes;
}

void SoundDataTest::Drop(const std::string &name) {
    for (auto &disk : m_Disks.m_Disks) disk.second.erase(name);
}

void SoundDataTest::PutProject(const datakit::ProjectFile &project) { Put("gamesnd.sp0", datakit::BuildProject(project)); }

uint32_t SoundDataTest::LiveBlocks() {
    auto *pool = static_cast<PoolAllocator *>(Mem_GetAllocator(0));
    auto *packed = static_cast<PackedAllocator *>(Mem_GetAllocator(1));
    return pool->GetTotals().allocs + packed->GetStatistics().allocs;
}

int32_t SoundDataTest::Count(const std::string &call) const {
    return int32_t(std::count(m_StandIns.m_Calls.begin(), m_StandIns.m_Calls.end(), call));
}

datakit::Bytes Pattern(uint32_t size, uint8_t seed) {
    datakit::Bytes bytes(size);
    // Seed 1 gives 1, 8, 15 and so on, modulo 256. As 7 is odd, no value comes back within 256
    // bytes.
    for (uint32_t i = 0; i < size; ++i) bytes[i] = uint8_t(seed + i * 7);
    return bytes;
}

SoundEvent *ArenaEvent(const datakit::StoredEvent &event) {
    auto *record = static_cast<SoundEvent *>(SND_fn_pvMallocSnd_Real(SND_C_EventSize, nullptr));
    datakit::Bytes bytes = datakit::BuildEvent(event);
    // A fixed size is copied, so BuildEvent has to supply at least SND_C_EventSize bytes.
    std::memcpy(record, bytes.data(), SND_C_EventSize);
    return record;
}

} // namespace snd_test
