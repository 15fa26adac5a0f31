/*
 * Carries out block reads and writes and publishes how they ended. Execute holds the request's
 * mutex throughout, moves the blocks, then ends in Complete or Fail, which set the final state and
 * wake the waiters. Only Complete runs the callback, so a failure shows in the state alone.
 */
#include "base/file/request.h"

#include "base/file/diskcache.h"
#include "base/file/nativefile.h"

#include <algorithm>
#include <chrono>

namespace zyl {

namespace {

bool IsFinished(int state) {
    return state == Request::kStateDone || state == Request::kStateCancelled || state == Request::kStateNoBlock ||
           state == Request::kStateFailed;
}

} // namespace

Request::Request(NativeFile *file, uint32_t count) : m_uiCount(count), m_File(file) {}

Request::~Request() { ReleaseBlocks(); }

bool Request::Wait(uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(m_Mutex);
    auto finished = [this] { return IsFinished(GetState()); };
    if (timeoutMs == 0) {
        m_Finished.wait(lock, finished);
        return true;
    }
    return m_Finished.wait_for(lock, std::chrono::milliseconds(timeoutMs), finished);
}

// Takes the mutex that Execute holds, so calling this from inside the callback would deadlock.
void Request::SetCallback(Callback callback, void *argument) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_pfnCallback = callback;
    m_pArgument = argument;
}

void Request::ClearCallback() { SetCallback(nullptr, nullptr); }

void Request::MarkCancelled() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    SetState(kStateCancelled);
}

// Callers hold the mutex, so a waiter cannot test the old state and then miss the wake-up.
void Request::SetState(int state) {
    m_iState.store(state, std::memory_order_release);
    if (IsFinished(state)) m_Finished.notify_all();
}

// Indices 4, 5, 3 clear the flag at 3; equal neighbours leave it set.
void Request::AddBlock(BlockDescriptor *block) {
    if (m_bSorted && !m_Blocks.empty() && block->m_uiIndex < m_Blocks.back()->m_uiIndex) m_bSorted = false;
    m_Blocks.push_back(block);
}

void Request::Complete() {
    if (!m_bSorted) {
        std::stable_sort(m_Blocks.begin(), m_Blocks.end(),
                         [](const BlockDescriptor *a, const BlockDescriptor *b) { return a->m_uiIndex < b->m_uiIndex; });
        m_bSorted = true;
    }
    // The state is still running during the callback; waiters see done only after it returns.
    if (m_pfnCallback) m_pfnCallback(this, m_pArgument);
    SetState(kStateDone);
}

void Request::Fail(int state) {
    ReleaseBlocks();
    SetState(state);
}

// Clearing the list makes a second call, such as the destructor's after Fail, harmless.
void Request::ReleaseBlocks() {
    if (DiskCache *cache = DiskCache::Peek())
        for (BlockDescriptor *&block : m_Blocks) cache->Release(block);
    m_Blocks.clear();
}

ReadRequest::ReadRequest(NativeFile *file, uint32_t firstBlock, uint32_t count)
    : Request(file, count), m_uiFirst(firstBlock) {}

void ReadRequest::Execute() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    SetState(kStateRunning);
    DiskCache *cache = DiskCache::GetInstance();
    NativeFile *file = m_File.Get();
    uint32_t blockSize = file->GetBlockSize();
    for (uint32_t i = 0; i < m_uiCount; ++i) {
        uint32_t index = m_uiFirst + i;
        BlockDescriptor *block = cache->Lookup(file, index);
        if (!block) {
            block = cache->Acquire(file, index);
            if (!block) return Fail(kStateNoBlock);
            // Widening before the multiplication keeps offsets past 4 GB: block 70000 of 65536
            // bytes starts at 4587520000.
            ssize_t got = file->ReadAt(block->m_pData, blockSize, uint64_t(index) * blockSize);
            if (got < 0) {
                // The block is not in m_Blocks yet, so Fail would not release it.
                cache->Discard(block);
                cache->Release(block);
                return Fail(kStateFailed);
            }
            block->m_uiValid = static_cast<uint32_t>(got);
        }
        AddBlock(block);
        // A short block ends the request early, still as done: with 4096-byte blocks, first 2 and
        // count 3, a block 3 holding 100 bytes means block 4 is not read.
        if (block->m_uiValid < blockSize) break;
    }
    Complete();
}

WriteRequest::WriteRequest(NativeFile *file, BlockDescriptor *const *blocks, uint32_t count) : Request(file, count) {
    DiskCache *cache = DiskCache::GetInstance();
    for (uint32_t i = 0; i < count; ++i) AddBlock(cache->Retain(blocks[i]));
}

void WriteRequest::Execute() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    SetState(kStateRunning);
    NativeFile *file = m_File.Get();
    uint32_t blockSize = file->GetBlockSize();
    for (const BlockDescriptor *block : m_Blocks) {
        // Fail clears the list being walked, so the loop must be left at once.
        if (file->WriteAt(block->m_pData, block->m_uiValid, uint64_t(block->m_uiIndex) * blockSize) < 0)
            return Fail(kStateFailed);
    }
    // The blocks go back before the callback, which therefore sees an empty list.
    ReleaseBlocks();
    Complete();
}

} // namespace zyl
