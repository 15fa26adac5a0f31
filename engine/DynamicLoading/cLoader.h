// The world loader: streams the worlds of a world list into the SuperWorld on
// a thread of its own.
//
// The game asks for a world list (the wanted key, set by the hero's portal
// pass); a loading pass on the loader thread reads the list, purges the
// worlds marked for purge, loads the missing worlds and merges them. Loaded
// worlds go through the states of the map: 0 loaded, 1 merged, 3 to purge.
// A list becomes the live one only when the main thread activates it
// (ActivateWOL): the resident set then names its worlds and the worlds it no
// longer names are marked for purge.
//
// Strict hand-off: the main thread and the loader thread never run together.
// They pass control through two semaphores of maximum 1: the main thread's
// RunLoader releases the loader and waits; the loader's YieldToMain releases
// the main thread and waits. The loader yields only at checkpoints
// (CheckTimeSlice), once its 1 ms slice has run out, and while a file read
// is pending (WaitForRead). So the loader thread may run engine code written
// for one thread: world close and object removal, script callbacks 6 and 8,
// sound forgets, texture set-up, and the key loader, whose section a resolve
// keeps across a yield (the main thread must not queue or resolve while a
// loader-thread resolve is suspended; debug builds check it, LOAdefs.cpp).
// Debug builds also count the sides running and stop when it passes 1.
//
// Checkpoints yield only on the loader thread; from any other thread (the
// main thread, or the movie thread running Finish) they do nothing, so shared
// code calls them freely. While the main thread drives a pass to its end
// (Finish, shutdown) or a pass has merged, checkpoints do not yield.
//
// Made with every SuperWorld in game mode (WOR_gb_GameMode, on; tests clear it
// to load lists on the main thread) and freed by WOR_DynamicLoadingClose. The
// loader's thread and the main thread hand control over through two
// plat::Semaphores of maximum 1 (a release past it fails), so exactly one
// runs; RunningSides counts the sides running and a count above 1 is fatal.
// Checkpoints (ENG_LoaderCheckpoint and the archive's
// BIG_gst_Links.pfnv_CheckTimeSlice) yield only on the loader thread, after
// its slice (1 ms, SetSliceLength in tests), and never while the main thread
// finishes a pass.
//
// A key-loader resolve keeps its section across a yield: queueing or resolving
// from another thread meanwhile stops with "LOA: references queued or resolved
// while another thread's resolve is suspended" instead of blocking for ever.
// Activating the list that is already live keeps its worlds (only a pass fills
// the wanted set that activation swaps in). A world removal (WOR_RemoveWorld)
// takes the objects another world still holds out of the leaving world's
// table, so several worlds may be removed before any is destroyed; the first
// list of each new SuperWorld loads on the main thread. The thread uses the
// platform's default stack: the walks it runs are iterative.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "base/memory/allocator.h"
#include "engine/WORld/WORDynLoad.h"

struct WOR_tdst_World;
class cLoaderThread;
namespace zyl {
class ReadAheadStream;
}

class cLoader {
public:
    // Map states of a loaded world.
    static constexpr int32_t kLoaded = 0;
    static constexpr int32_t kMerged = 1;
    static constexpr int32_t kPurge = 3;
    using WorldMap =
        std::map<uint32_t, int32_t, std::less<uint32_t>, MemAllocator<std::pair<const uint32_t, int32_t>>>;

    // Made with the SuperWorld: starts the thread and installs the archive's
    // time-slice check.
    explicit cLoader(WOR_tdst_World *superWorld);
    // Drives a running pass to its end, ends the thread, then removes and
    // destroys every loaded world.
    ~cLoader();
    cLoader(const cLoader &) = delete;
    cLoader &operator=(const cLoader &) = delete;

    // Main-thread side.
    // One turn for the loader, unless it is idle with nothing wanted.
    void Kick();
    // Runs the loader until idle; its checkpoints do not yield meanwhile.
    void Finish();
    // Makes the merged list the live one (after finishing the list's pass);
    // keep: the dropped worlds are only deactivated, not purged.
    void ActivateWOL(uint32_t listKey, int keep);
    // Loads the list at once and activates it; its main world, or null.
    WOR_tdst_World *SwitchWOLNow(uint32_t listKey);
    // A world merged by the main thread's list load.
    void MarkMerged(uint32_t worldKey);
    // The list the game asks for, with the portal's loader value.
    void SetWanted(uint32_t listKey, int32_t loaderValue);
    bool IsIdle() const;
    // A disabled loader starts no pass for a newly wanted list.
    void SetEnabled(bool enabled) { m_iEnabled = enabled ? 1 : 0; }
    // Game time in µs at which the next pointer-table compaction is due.
    uint64_t NextCompactionTime() const;
    // Object removal may yield (on the loader thread, in a time-sliced pass).
    bool RemovalTimeSliced() const { return m_iTimeSliced && m_iRemovalCheckpoints; }

    // Loader-thread side: the checkpoint.
    void CheckTimeSlice(const char *label, uint32_t step);
    // Yields until the pending archive read has data.
    void WaitForRead();

    // Observers for tests and debugging.
    uint32_t CurrentKey() const { return m_ulCurrentKey; }
    uint32_t MergedKey() const { return m_ulMergedKey; }
    uint32_t WantedKey() const { return m_ulWantedKey; }
    uint32_t MainWorldKey() const { return m_ulMainWorldKey; }
    int32_t PassLoaderValue() const { return m_iPassLoaderValue; }
    const WorldMap &LoadedWorlds() const { return m_LoadedWorlds; }
    const WOR_tdst_KeySet &ResidentSet() const { return *m_pResident; }
    bool IsLoaderThread() const;
    // Turns the main side has given the loader thread; checkpoints passed and
    // yields made on the loader thread.
    uint32_t TurnsGiven() const { return m_ulTurns; }
    uint32_t CheckpointsPassed() const { return m_ulCheckpoints; }
    uint32_t Yields() const { return m_ulYields; }
    // Length of a time slice in µs (1000 at creation; 0 yields at every checkpoint).
    void SetSliceLength(uint64_t microseconds) { m_ullSliceLength = microseconds; }
    // Debug builds: how many of the two sides run at once (never above 1).
    static int RunningSides();

private:
    friend class cLoaderThread;
    void ThreadLoop();
    void LoadWOL();
    void ManageList();
    void PurgeLoadedWorlds(int force);
    void LoadWorlds();
    void MergeLoadedWorlds();
    void RestartSlice();
    void Yield();
    void DeactivateWorld(uint32_t key);
    void DestroyWorld(uint32_t key);
    void RunLoader();
    bool InActiveSet(uint32_t key) const;

    uint32_t m_ulCurrentKey = 0;
    uint32_t m_ulMergedKey = 0;
    uint32_t m_ulWantedKey = 0;
    uint32_t m_ulMainWorldKey = 0xFFFFFFFF;
    WOR_tdst_KeySet m_ToLoad;
    WOR_tdst_KeySet m_SetA, m_SetB;
    WOR_tdst_KeySet *m_pResident = &m_SetA;
    WOR_tdst_KeySet *m_pWanted = &m_SetB;
    int32_t m_iWantedFilled = 0; // a pass filled the wanted set since the last activation
    WOR_tdst_World *m_pSuperWorld;
    cLoaderThread *m_pThread = nullptr;
    int32_t m_iIdle = 1;
    int32_t m_iTimeSliced = 1;
    int32_t m_iFinishing = 0;
    int32_t m_iQuit = 0;
    int32_t m_iEnabled = 1;
    int32_t m_iPassLoaderValue = 1;
    int32_t m_iRemovalCheckpoints = 1;
    int32_t m_iWantedLoaderValue = 1;
    WorldMap m_LoadedWorlds;
    uint32_t m_ulTurns = 0;
    uint32_t m_ulCheckpoints = 0;
    uint32_t m_ulYields = 0;
    uint64_t m_ullSliceLength = 1000;
    uint64_t m_ullSliceEnd = 0;
    uint64_t m_ullNextCompaction = 60000000u;
    // The archive's read-ahead stream that a pending read waits on (taken at
    // each wait); null while the archive reads its file directly, so reads
    // never wait.
    zyl::ReadAheadStream *m_pReadState = nullptr;
};

extern cLoader *g_pLoader;

// A checkpoint between units of world work that may run on the loader
// thread (object removal, world close, merge): the loader may yield here.
// Nothing while no loader exists.
void ENG_LoaderCheckpoint(const char *label, uint32_t step = 0);
