// The world loader and its thread; see cLoader.h.
#include "engine/DynamicLoading/cLoader.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "base/file/readahead.h"
#include "base/log.h"
#include "base/singleton.h"
#include "engine/Text/TEXTload.h"
#include "engine/WORld/WORdestroy.h"
#include "engine/WORld/WORframe.h"
#include "engine/WORld/WORload.h"
#include "engine/WORld/WORsuperworld.h"
#include "engine/WORld/WORview.h"
#include "engine/WORld/WORworld.h"
#include "engine/script_links.h"
#include "engine/world_change.h"
#include "engine/world_objects_reset.h"
#include "graphics/textures.h"
#include "platform/thread.h"
#include "engine/sound/SNDITFstart.h"
#include "sdk/BIGfiles/BIGcomp.h"
#include "sdk/BIGfiles/BIGindex.h"
#include "sdk/BIGfiles/BIGio.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "sdk/containers/ptrtable.h"

// Runs loading passes on a second thread that works only while the main thread waits for it.
// SetWanted records a key; the next turn given to ThreadLoop finds that it differs from the
// current key and enters LoadWOL, which compares the list with the loaded worlds, purges, loads
// and merges. ActivateWOL then swaps the wanted and resident sets on the main thread. The members
// of cLoader are shared without locks, which works only because the semaphores of cLoaderThread
// let one side run at a time.
cLoader *g_pLoader = nullptr;

namespace {

constexpr uint64_t kCompactionPeriod = 60000000u;
constexpr int kPurgeYields = 4;

// The sides of the hand-off that run: 1 (the side holding control) at any
// time; the hand-off is broken when it passes 1.
std::atomic<int> g_runningSides{1};

void EnterSide() {
    // fetch_add returns the count before the addition: 0 + 1 passes, 1 + 1 is fatal.
    if (g_runningSides.fetch_add(1) + 1 > 1) BIG_Fatal("cLoader: the main thread and the loader thread run together");
}
void LeaveSide() { g_runningSides.fetch_sub(1); }

// A steady clock, so setting the system time cannot stretch or cut a slice.
uint64_t NowMicroseconds() {
    return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

// The non-fatal engine check: the pass goes on.
void LoaderAssertion(int line, const char *message) {
    LOG_Printf("LoaderAssertion failed: cLoader(%d) 0: %s\n", line, message);
}

void LoaderCheckTimeSlice(const char *label, uint32_t step) {
    if (g_pLoader) g_pLoader->CheckTimeSlice(label, step);
}

// Binary search: the set must be sorted in ascending order, which ManageList and MarkMerged have
// to preserve.
bool KeySetContains(const WOR_tdst_KeySet &set, uint32_t key) { return std::binary_search(set.begin(), set.end(), key); }

void AllocatorEndLoading() { Mem_GetDefaultAllocator()->EndLoading(); }
void AllocatorBeginLoading() { Mem_GetDefaultAllocator()->BeginLoading(); }

} // namespace

// The loader thread and the two semaphores of the hand-off.
class cLoaderThread {
public:
    void Start(cLoader *loader) {
        m_Thread.Start(
            [](void *argument) -> unsigned {
                static_cast<cLoader *>(argument)->ThreadLoop();
                return 0;
            },
            loader);
    }
    // Loader side: control goes to the main thread until it runs the loader again.
    void YieldToMain() {
        // The count drops before the release, because the main thread may wake at once and its
        // EnterSide would otherwise find 1 and stop the program.
        LeaveSide();
        m_MainSema.Release();
        m_LoaderSema.Wait();
        EnterSide();
    }
    // Main side: control goes to the loader until it yields.
    void RunLoader() {
        LeaveSide();
        m_LoaderSema.Release();
        m_MainSema.Wait();
        EnterSide();
    }
    // The loader's first wait, before its loop.
    void WaitForFirstTurn() {
        // Until this store m_Id holds the default id, which matches no running thread, so
        // IsLoaderThread is false everywhere. A turn given before the thread gets here is not
        // lost: the semaphore keeps the release.
        m_Id.store(std::this_thread::get_id());
        m_LoaderSema.Wait();
        EnterSide();
    }
    bool IsLoaderThread() const { return std::this_thread::get_id() == m_Id.load(); }
    // On the loader thread: control goes back to the main thread for good;
    // the thread body returns after this.
    void ExitIfLoaderThread() {
        if (!IsLoaderThread()) return;
        LeaveSide();
        m_MainSema.Release();
    }
    // Shutdown: a release after the thread has left, which the maximum of 1
    // keeps from ever letting two turns through.
    void ReleaseLoader() { m_LoaderSema.Release(); }
    void Join() { m_Thread.Join(); }

private:
    plat::Thread m_Thread;
    plat::Semaphore m_MainSema{0, 1};   // "DynamicLoading_MainSema"
    plat::Semaphore m_LoaderSema{0, 1}; // "DynamicLoading_LoaderSema"
    std::atomic<std::thread::id> m_Id{};
};

cLoader::cLoader(WOR_tdst_World *superWorld) : m_pSuperWorld(superWorld) {
    RestartSlice();
    // m_pThread must be set before Start, since ThreadLoop uses it immediately. The object is
    // built in allocator memory, so the destructor ends it with an explicit destructor call and
    // Mem_Free.
    m_pThread = static_cast<cLoaderThread *>(Allocator::Allocate(Mem_GetDefaultAllocator(), sizeof(cLoaderThread)));
    new (m_pThread) cLoaderThread();
    g_pLoader = this;
    BIG_gst_Links.pfnv_CheckTimeSlice = LoaderCheckTimeSlice;
    m_pThread->Start(this);
}

cLoader::~cLoader() {
    while (!m_iIdle) Kick();
    // With passes disabled, a key that is still wanted costs Finish one empty turn instead of
    // starting a new pass.
    m_iEnabled = 0;
    Finish();
    m_iQuit = 1;
    // The last turn: ThreadLoop sees m_iQuit, hands control back without waiting again and
    // returns, so that Join can complete.
    RunLoader();
    m_iTimeSliced = 0;
    m_pThread->ReleaseLoader();
    m_pThread->Join();
    m_pThread->~cLoaderThread();
    Mem_Free(m_pThread);
    // IsLoaderThread tests this pointer, so checkpoints reached while the worlds are destroyed
    // below return without touching the freed thread object.
    m_pThread = nullptr;
    m_SetA.clear();
    m_SetB.clear();
    PurgeLoadedWorlds(1);
    // The link and g_pLoader are cleared only while they still belong to this loader, so a later
    // owner keeps its own.
    if (BIG_gst_Links.pfnv_CheckTimeSlice == LoaderCheckTimeSlice) BIG_gst_Links.pfnv_CheckTimeSlice = nullptr;
    if (g_pLoader == this) g_pLoader = nullptr;
}

bool cLoader::IsIdle() const { return m_iIdle != 0; }
uint64_t cLoader::NextCompactionTime() const { return m_ullNextCompaction; }

int cLoader::RunningSides() { return g_runningSides.load(); }

bool cLoader::IsLoaderThread() const { return m_pThread && m_pThread->IsLoaderThread(); }

void cLoader::RestartSlice() { m_ullSliceEnd = NowMicroseconds() + m_ullSliceLength; }

void cLoader::Yield() {
    ++m_ulYields;
    // Loading mode is switched off while the main thread has control and on again afterwards. The
    // slice restarts after the wait, so the main thread's time is not charged to it.
    AllocatorEndLoading();
    m_pThread->YieldToMain();
    RestartSlice();
    AllocatorBeginLoading();
}

void cLoader::RunLoader() {
    ++m_ulTurns;
    m_pThread->RunLoader();
}

void cLoader::Kick() {
    // LoadWOL sets the current key at its start, so equal keys alone do not mean the pass is over;
    // a suspended one still gets its turn.
    if (m_iIdle && m_ulWantedKey == m_ulCurrentKey) return;
    RunLoader();
}

void cLoader::Finish() {
    m_iFinishing = 1;
    // A pass suspended among the purge's consecutive yields needs several turns, hence the loop.
    // It stops once the running pass is done, so a key that became wanted during that pass may
    // still be waiting afterwards.
    do {
        if (zyl::ReadAheadSet *streams = zyl::Singleton<zyl::ReadAheadSet>::Peek()) streams->Update();
        if (!m_iIdle || m_ulWantedKey != m_ulCurrentKey) RunLoader();
    } while (!m_iIdle);
    m_iFinishing = 0;
}

void cLoader::SetWanted(uint32_t listKey, int32_t loaderValue) {
    m_ulWantedKey = listKey;
    m_iWantedLoaderValue = loaderValue;
}

void cLoader::MarkMerged(uint32_t worldKey) {
    m_LoadedWorlds[worldKey] = kMerged;
    // Inserting at the lower bound keeps the resident set sorted and free of duplicates.
    auto at = std::lower_bound(m_pResident->begin(), m_pResident->end(), worldKey);
    if (at == m_pResident->end() || *at != worldKey) m_pResident->insert(at, worldKey);
}

void cLoader::CheckTimeSlice(const char *, uint32_t) {
    if (!IsLoaderThread()) return;
    ++m_ulCheckpoints;
    // With a slice ending at 5000, a checkpoint at 4999 goes on and one at 5000 yields.
    if (!m_iTimeSliced || m_iFinishing || NowMicroseconds() < m_ullSliceEnd) return;
    Yield();
}

// The archive may have been opened again since the last read: its current
// stream is the one to wait on. A stream whose bytes are not on their way
// (closed, failed, or out of budget) is left to the read itself, which
// reports the failure or asks again.
void cLoader::WaitForRead() {
    m_pReadState = BIG_GetReadAheadStream();
    zyl::ReadAheadSet *streams = zyl::Singleton<zyl::ReadAheadSet>::Peek();
    if (m_iTimeSliced && streams)
        while (!m_iFinishing && m_pReadState && !m_pReadState->HasAvailable(1) && streams->IsArriving(m_pReadState))
            Yield();
    // Gives the work after the read a full slice, even if no yield was needed.
    RestartSlice();
}

// Every turn the main thread gives (from the first) looks for work; the
// thread body returns when told to quit.
void cLoader::ThreadLoop() {
    m_pThread->WaitForFirstTurn();
    // The hand-over is the loop's step expression, so the continue below also returns control to
    // the main thread.
    for (;; m_pThread->YieldToMain()) {
        if (m_iQuit) {
            m_pThread->ExitIfLoaderThread();
            return;
        }
        if (!m_iEnabled || m_ulWantedKey == m_ulCurrentKey) continue;
        LoadWOL();
        m_iIdle = 1;
        // Clears the flag that MergeLoadedWorlds sets, so the next pass can yield again.
        m_iFinishing = 0;
        PtrTable_CompactAll();
        uint64_t now = ENG_gst_AppLinks.pull_GameTime ? *ENG_gst_AppLinks.pull_GameTime : 0;
        // Counted in game time, not on the slice clock: at 5,000,000 the next compaction is due at
        // 65,000,000, and without a game clock at 60,000,000.
        m_ullNextCompaction = now + kCompactionPeriod;
    }
}

void cLoader::LoadWOL() {
    AllocatorBeginLoading();
    m_iIdle = 0;
    // Copied at the start, so a different key set while this pass is suspended leaves the two
    // unequal and starts another pass on a later turn.
    m_ulCurrentKey = m_ulWantedKey;
    m_iPassLoaderValue = m_iWantedLoaderValue;
    RestartSlice();
    ManageList();
    CheckTimeSlice("LoadWOL", 0);
    PurgeLoadedWorlds(0);
    CheckTimeSlice("LoadWOL", 1);
    LoadWorlds();
    CheckTimeSlice("LoadWOL", 2);
    MergeLoadedWorlds();
    AllocatorEndLoading();
}

// During a time-sliced pass the live list is still the resident one and its worlds must stay;
// otherwise the list being loaded decides.
bool cLoader::InActiveSet(uint32_t key) const { return KeySetContains(m_iTimeSliced ? *m_pResident : *m_pWanted, key); }

void cLoader::DeactivateWorld(uint32_t key) {
    if (WOR_tdst_World *world = WOR_FindLoadedWorld(key)) WOR_DeactivateObjects(world);
}

void cLoader::DestroyWorld(uint32_t key) {
    if (WOR_tdst_World *world = WOR_FindLoadedWorld(key)) {
        WOR_RemoveWorld(m_pSuperWorld, world);
        WOR_World_Destroy(world);
    }
}

void cLoader::ManageList() {
    m_pWanted->clear();
    m_iWantedFilled = 1;
    BIG_tdst_WorldList indexed;
    if (BIG_FindWorldListIndex(m_ulCurrentKey, &indexed)) {
        m_pWanted->assign(indexed.pul_Keys, indexed.pul_Keys + indexed.ul_Count);
        std::sort(m_pWanted->begin(), m_pWanted->end());
        m_pWanted->erase(std::unique(m_pWanted->begin(), m_pWanted->end()), m_pWanted->end());
        // Taken from the archive's order, not from the sorted set: keys 30, 10, 20 give the set
        // 10, 20, 30 and the main world 20.
        m_ulMainWorldKey = indexed.ul_Count ? indexed.pul_Keys[indexed.ul_Count - 1] : BIG_C_NoKey;
    } else {
        LOA_SetLoadFlag(1);
        LOA_BeginLoadKey(m_ulCurrentKey, 0);
        WaitForRead();
        // The walk below needs this set in ascending order and without duplicates, as in the
        // indexed case.
        m_ulMainWorldKey = WOR_ExpandWorldList(m_ulCurrentKey, m_pWanted);
        CheckTimeSlice("ManageList", 0);
        LOA_EndLoadKey();
        LOA_SetLoadFlag(0);
    }

    m_ToLoad.clear();
    auto wanted = m_pWanted->begin();
    auto loaded = m_LoadedWorlds.begin();
    // Steps through two ascending sequences together. With 10, 20, 40 wanted and 20, 30 loaded, 10
    // goes to m_ToLoad, 20 is kept, 30 is handled as dropped and 40 goes to m_ToLoad.
    while (wanted != m_pWanted->end() || loaded != m_LoadedWorlds.end()) {
        if (loaded == m_LoadedWorlds.end() || (wanted != m_pWanted->end() && *wanted < loaded->first)) {
            m_ToLoad.push_back(*wanted++);
            continue;
        }
        if (wanted != m_pWanted->end() && *wanted == loaded->first) {
            // A world marked for purge but still present is taken back as merged. One in state
            // kLoaded keeps it, so that MergeLoadedWorlds picks it up.
            if (loaded->second == 2 || loaded->second == kPurge) loaded->second = kMerged;
            ++wanted;
            ++loaded;
            continue;
        }
        // A loaded world the list no longer names.
        uint32_t key = loaded->first;
        if (loaded->second == kLoaded) {
            LoaderAssertion(437, "This case is not supported yet");
        } else if (loaded->second == kMerged) {
            // A world of the live list is left as it is; ActivateWOL marks it once the lists are
            // swapped.
            if (!InActiveSet(key)) {
                loaded->second = kPurge;
                DeactivateWorld(key);
            }
        } else if (loaded->second == kPurge) {
            LoaderAssertion(460, "Doh!!!! Pas suppose de passer ici...");
            DestroyWorld(key);
            // erase already returns the following entry, so the increment at the end of the loop
            // must be skipped.
            loaded = m_LoadedWorlds.erase(loaded);
            continue;
        }
        ++loaded;
    }
}

void cLoader::PurgeLoadedWorlds(int force) {
    WOR_tdst_KeySet purged;
    // Detaches every leaving world before the first is destroyed. The keys are gathered first
    // because the map is erased from only in the second loop.
    for (auto &[key, state] : m_LoadedWorlds) {
        if (!force && state != kPurge) continue;
        purged.push_back(key);
        if (WOR_tdst_World *world = WOR_FindLoadedWorld(key)) WOR_RemoveWorld(m_pSuperWorld, world);
        CheckTimeSlice("PurgeLoadedWorlds", 0);
    }
    if (purged.empty()) return;
    if (m_iTimeSliced && !m_iFinishing && IsLoaderThread()) {
        // Gives the main thread four turns between detaching and destroying. These go straight to
        // the hand-over, so they ignore the slice time and are not counted in m_ulYields.
        for (int i = 0; i < kPurgeYields; ++i) m_pThread->YieldToMain();
        RestartSlice();
    }
    for (uint32_t key : purged) {
        CheckTimeSlice("PurgeLoadedWorlds", 1);
        if (WOR_tdst_World *world = WOR_FindLoadedWorld(key)) WOR_World_Destroy(world);
        m_LoadedWorlds.erase(key);
        CheckTimeSlice("PurgeLoadedWorlds", 2);
    }
    if (!m_iTimeSliced && m_pSuperWorld) ENG_RemoveGeneratedObjects(m_pSuperWorld);
}

void cLoader::LoadWorlds() {
    CheckTimeSlice("LoadWorlds", 0);
    for (uint32_t key : m_ToLoad) {
        if (!BIG_HasRecord(key) && !LOA_gb_SpeedMode) {
            LOG_Printf("cLoader: world %08X is not in the archive: skipped\n", key);
            continue;
        }
        // A world already in memory is not read again, and its map entry is left unchanged.
        if (WOR_FindLoadedWorld(key)) continue;
        LOA_BeginLoadKey(key, 0);
        WaitForRead();
        WOR_tdst_World *world = WOR_LoadWorldForMerge(key);
        CheckTimeSlice("LoadWorlds", 1);
        if (world) Display_LoadWorldTextures(WOR_GetDisplay(m_pSuperWorld), world);
        // Comes before the null test, so the key is closed for a refused world too.
        LOA_EndLoadKey();
        CheckTimeSlice("LoadWorlds", 2);
        if (!world) {
            LOG_Printf("cLoader: world %08X refused: not merged\n", key);
            continue;
        }
        // Reached only on success: a skipped or refused key stays out of the map, so the next pass
        // whose list names it tries again.
        m_LoadedWorlds[key] = kLoaded;
    }
    WOR_tdst_World *main = m_ulMainWorldKey == BIG_C_NoKey ? nullptr : WOR_FindLoadedWorld(m_ulMainWorldKey);
    if (main) TEXT_LoadWorldText(main->ul_TextKey);
}

void cLoader::MergeLoadedWorlds() {
    for (auto &[key, state] : m_LoadedWorlds) {
        if (state != kLoaded) continue;
        if (WOR_tdst_World *world = WOR_FindLoadedWorld(key)) MergeWorld(m_pSuperWorld, world);
        CheckTimeSlice("MergeLoadedWorlds", 0);
        state = kMerged;
    }
    // Without time slicing the merged worlds enter the resident set here. MarkMerged only rewrites
    // entries that exist, so the map keeps its shape during the walk.
    if (!m_iTimeSliced)
        for (auto &[key, state] : m_LoadedWorlds)
            if (state == kMerged) MarkMerged(key);
    m_ulMergedKey = m_ulCurrentKey;
    // From here to the end of the pass no checkpoint yields, so the main thread cannot run between
    // the resolving steps.
    m_iFinishing = 1;
    WOR_ResolveSubRecordKeys(m_pSuperWorld);
    ENG_gst_ScriptLinks.pfnv_ResolveDynamicCalls();
    m_pSuperWorld->i_BroadPhaseRebuild = 1;
    ++ENG_gul_ReferenceGeneration;
}

void cLoader::ActivateWOL(uint32_t listKey, int keep) {
    // This ends only the pass in progress, which may belong to another list; the second Finish
    // below then loads listKey.
    if (!m_iIdle) {
        ENG_RequestRepeatDelta();
        Finish();
    }
    if (listKey != m_ulMergedKey) {
        ENG_RequestRepeatDelta();
        m_ulWantedKey = listKey;
        Finish();
    }
    SNDITF_SwitchListBanks(m_ulMergedKey, !m_iTimeSliced);
    // Only a pass fills the wanted set: activating the live list again must
    // not swap in the emptied set and purge every resident world.
    if (m_iWantedFilled) std::swap(m_pResident, m_pWanted);
    m_iWantedFilled = 0;
    // After a swap this is the former live list. Going from worlds 1, 2 to 2, 3, world 1 is
    // dropped, while 2 and 3 are activated below.
    const WOR_tdst_KeySet &previous = *m_pWanted;
    for (uint32_t key : previous) {
        if (KeySetContains(*m_pResident, key)) continue;
        // A kept world stays merged in the map, so a later pass that names it need not load it
        // again.
        if (keep) {
            DeactivateWorld(key);
            continue;
        }
        auto entry = m_LoadedWorlds.find(key);
        if (entry != m_LoadedWorlds.end()) entry->second = kPurge;
    }
    if (!keep) {
        m_pWanted->clear();
        PurgeLoadedWorlds(0);
    }
    for (uint32_t key : *m_pResident)
        if (WOR_tdst_World *world = WOR_FindLoadedWorld(key)) WOR_ActivateObjects(world);
    ENG_gi_WorldListChangeRequest = 1;
}

WOR_tdst_World *cLoader::SwitchWOLNow(uint32_t listKey) {
    WOR_SetDeferredDestroy(0);
    WOR_FlushDeferredDestroys(1);
    Finish();
    // Switched off only after Finish has ended any running pass. With it off, checkpoints, reads
    // and purges do not yield, so the RunLoader below completes the whole pass in one turn.
    m_iTimeSliced = 0;
    if (listKey != m_ulCurrentKey) {
        m_SetA.clear();
        m_SetB.clear();
        m_ulWantedKey = listKey;
        m_iWantedLoaderValue = 1;
        RunLoader();
        Finish();
    }
    ActivateWOL(listKey, listKey != m_ulCurrentKey);
    WOR_SetDeferredDestroy(1);
    m_iTimeSliced = 1;
    return m_ulMainWorldKey == BIG_C_NoKey ? nullptr : WOR_FindLoadedWorld(m_ulMainWorldKey);
}

// Through the archive's time-slice link, which the loader installs while it
// exists, so the archive's and the engine's yield points are one path.
void ENG_LoaderCheckpoint(const char *label, uint32_t step) {
    if (g_pLoader && BIG_gst_Links.pfnv_CheckTimeSlice) BIG_gst_Links.pfnv_CheckTimeSlice(label, step);
}
