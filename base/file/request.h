// Block requests of the native files: each one asks the device's reader
// thread to bring blocks of a file into the disk cache (ReadRequest) or to
// write cached blocks back (WriteRequest).
//
// A request is made by a file, queued on the file's device and owned by its
// maker until the maker deletes it or hands it to the device's CancelRequest.
// Only the reader thread executes it, holding the request's lock from start to
// finish, callback included; the state is also kept atomically so that a
// finished request can be examined without the lock. A request holds a
// reference to its file, and the cache blocks it has gathered until it dies.
#pragma once

#include "base/file/refcounted.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace zyl {

class NativeFile;
struct BlockDescriptor;

class Request {
public:
    enum State : int {
        kStateDone = 0,
        kStateCancelled = 1, // cancelled before it ran
        kStateQueued = 2,
        kStateRunning = 3,
        kStateNoBlock = 4, // no free cache block: nothing was read, ask again later
        kStateFailed = 5,  // the system refused the read or write
    };
    using Callback = void (*)(Request *request, void *argument);

    virtual ~Request();
    Request(const Request &) = delete;
    Request &operator=(const Request &) = delete;

    // True once the request is done, cancelled or failed; a timeout of 0 waits
    // without limit, otherwise false after timeoutMs milliseconds.
    bool Wait(uint32_t timeoutMs);
    void SetCallback(Callback callback, void *argument);
    // Waits for a running execution to end, so no callback follows the return.
    void ClearCallback();
    int GetState() const { return m_iState.load(std::memory_order_acquire); }
    NativeFile *GetFile() const { return m_File.Get(); }
    // The gathered blocks in block order; read them only once the request is done.
    const std::vector<BlockDescriptor *> &GetBlocks() const { return m_Blocks; }

    // Reader thread only.
    virtual void Execute() = 0;
    // Device only, for a request still in its queue.
    void MarkCancelled();

protected:
    Request(NativeFile *file, uint32_t count);
    void AddBlock(BlockDescriptor *block);
    // Sorts the blocks when they arrived out of order, calls back, then done.
    void Complete();
    // Gives the blocks back and ends in the given failure state.
    void Fail(int state);
    void ReleaseBlocks();
    void SetState(int state);

    std::mutex m_Mutex;
    std::condition_variable m_Finished;
    Callback m_pfnCallback = nullptr;
    void *m_pArgument = nullptr;
    std::vector<BlockDescriptor *> m_Blocks;
    bool m_bSorted = true;
    std::atomic<int> m_iState{kStateQueued};
    uint32_t m_uiCount;
    Ref<NativeFile> m_File;
};

class ReadRequest : public Request {
public:
    ReadRequest(NativeFile *file, uint32_t firstBlock, uint32_t count);
    uint32_t GetFirstBlock() const { return m_uiFirst; }
    void Execute() override;

private:
    uint32_t m_uiFirst;
};

class WriteRequest : public Request {
public:
    // Takes a reference to each block; writes each block's valid bytes back.
    WriteRequest(NativeFile *file, BlockDescriptor *const *blocks, uint32_t count);
    void Execute() override;
};

} // namespace zyl
