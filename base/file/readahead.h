// Read-ahead streams: sequential reads of byte ranges of native files while
// the files' reader threads fetch the next blocks into the disk cache.
//
// Every stream belongs to the one ReadAheadSet, which shares a budget of
// in-flight bytes equal to the disk cache's size among the open streams and
// refills them on each Update: one window ahead with one stream open, up to
// two windows (at most three quarters of the cache) each with several. Each
// outstanding request covers one block and costs one block of budget until it
// is consumed or the stream closes.
//
// One lock guards the set and its streams; a stream is read by one thread at
// a time. The arrival callback runs on a reader thread without the lock and
// only moves a block from pending to available (both atomic); closing a stream
// cancels its requests, which waits out a running callback, so none arrives
// after the close. A request that found no free cache block is asked again;
// one the system failed ends the stream, with a logged error.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace zyl {

class DiskCache;
class NativeFile;
class Request;

class ReadAheadStream {
public:
    // True when at least n bytes have arrived and not been read.
    bool HasAvailable(int32_t n) const { return m_iAvailable.load(std::memory_order_acquire) >= n; }

private:
    friend class ReadAheadSet;

    std::atomic<int32_t> m_iAvailable{0}; // from the stream's start; negative by the start's offset in its block
    std::atomic<int32_t> m_iPending{0};
    uint32_t m_uiWindow = 0;
    uint32_t m_uiNextBlock = 0;
    uint64_t m_uiEnd = 0; // end position in the file; 0 when closed
    uint32_t m_uiRemaining = 0;
    NativeFile *m_pFile = nullptr;
    uint32_t m_uiBlockCursor = 0;
    uint32_t m_uiBlockOffset = 0;
    std::deque<Request *> m_Requests; // oldest first
};

class ReadAheadSet {
public:
    static constexpr const char *kClassName = "ReadAheadSet";
    static constexpr bool kOnHeap = true;
    static ReadAheadSet *GetInstance();

    // The process-wide set over the disk cache's geometry; the file manager,
    // which configures the cache, is made first and so dies after the set.
    ReadAheadSet();
    ReadAheadSet(uint32_t totalSize, uint32_t blockSize);
    ~ReadAheadSet();
    ReadAheadSet(const ReadAheadSet &) = delete;
    ReadAheadSet &operator=(const ReadAheadSet &) = delete;

    // A closed stream over the file (which must outlive it).
    ReadAheadStream *CreateStream(NativeFile *file, uint32_t window);
    // Closes the stream when open and frees it.
    void DestroyStream(ReadAheadStream *stream);
    void OpenStream(ReadAheadStream *stream, uint64_t offset, uint32_t length);
    void CloseStream(ReadAheadStream *stream);
    void Update();
    // Copies what has arrived, in file order: between 0 and count bytes.
    uint32_t Read(ReadAheadStream *stream, uint32_t count, void *destination);
    // Blocks until the stream's oldest request has finished (or timeoutMs,
    // 0 for no limit, has passed); false when the stream has nothing coming.
    bool WaitForData(ReadAheadStream *stream, uint32_t timeoutMs);
    bool IsStreamOpen(ReadAheadStream *stream);
    // Open, with its oldest request queued or running: bytes are on their way.
    bool IsArriving(ReadAheadStream *stream);
    // Every block up to the end requested and nothing pending.
    bool IsStreamLoaded(ReadAheadStream *stream);
    uint32_t GetBudget();

private:
    explicit ReadAheadSet(const DiskCache *cache);
    static DiskCache *ConfiguredCache();
    static void OnArrival(Request *request, void *stream);
    void CloseLocked(ReadAheadStream *stream);
    void Refill(ReadAheadStream *stream, float fillFactor);
    // Hands the front request back to its device and returns its budget.
    void DropFront(ReadAheadStream *stream);

    std::mutex m_Mutex;
    std::vector<ReadAheadStream *> m_Open;
    int64_t m_iBudget;
    uint32_t m_uiBlockSize;
    uint32_t m_uiMaxRequests;
};

} // namespace zyl
