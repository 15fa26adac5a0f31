/*
 * Keeps streams supplied by requesting their blocks ahead of use. OpenStream sets the byte range,
 * Update has to be called repeatedly to queue reads, and Read copies arrived bytes out in file
 * order without waiting; WaitForData is the blocking step between reads. All streams share one
 * byte budget, charged when a block is requested and returned when its request is dropped. m_Mutex
 * guards the streams, except that OnArrival changes two atomic counters without it.
 */
#include "base/file/readahead.h"

#include "base/file/diskcache.h"
#include "base/file/filemanager.h"
#include "base/file/nativedevice.h"
#include "base/file/nativefile.h"
#include "base/file/request.h"
#include "base/log.h"
#include "base/singleton.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace zyl {


ReadAheadSet *ReadAheadSet::GetInstance() { return Singleton<ReadAheadSet>::GetInstance(); }

// Arguments are evaluated in no fixed order: the file manager, which
// configures the cache, is made first by the delegation's own helper.
ReadAheadSet::ReadAheadSet() : ReadAheadSet(ConfiguredCache()) {}

ReadAheadSet::ReadAheadSet(const DiskCache *cache) : ReadAheadSet(cache->GetTotalSize(), cache->GetBlockSize()) {}

DiskCache *ReadAheadSet::ConfiguredCache() {
    FileManager::GetInstance();
    return DiskCache::GetInstance();
}

// A stream competing with others may have requests for at most three quarters of the cache: 4 MiB
// in 64 KiB blocks gives 48. The product is formed in 64 bits so it cannot overflow, and a zero
// block size gives a limit of 0.
ReadAheadSet::ReadAheadSet(uint32_t totalSize, uint32_t blockSize)
    : m_iBudget(totalSize), m_uiBlockSize(blockSize),
      m_uiMaxRequests(blockSize ? uint32_t(uint64_t(totalSize) * 3 / (uint64_t(blockSize) * 4)) : 0) {}

ReadAheadSet::~ReadAheadSet() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    while (!m_Open.empty()) CloseLocked(m_Open.back());
}

// The new stream is not open and reads nothing yet. The window is in bytes and must not be zero,
// as Refill divides by it.
ReadAheadStream *ReadAheadSet::CreateStream(NativeFile *file, uint32_t window) {
    auto *stream = new ReadAheadStream;
    stream->m_pFile = file;
    stream->m_uiWindow = window;
    return stream;
}

void ReadAheadSet::DestroyStream(ReadAheadStream *stream) {
    CloseStream(stream);
    delete stream;
}

void ReadAheadSet::OpenStream(ReadAheadStream *stream, uint64_t offset, uint32_t length) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    CloseLocked(stream);
    // The file's end bounds what is left to deliver, so a range past the end
    // still finishes instead of waiting for bytes that never come.
    uint64_t end = std::min<uint64_t>(offset + length, stream->m_pFile->GetSize());
    // An empty range leaves the stream closed; a nonzero m_uiEnd is what marks it open.
    if (end <= offset) return;
    stream->m_uiNextBlock = uint32_t(offset / m_uiBlockSize);
    stream->m_uiEnd = end;
    stream->m_uiRemaining = uint32_t(end - offset);
    stream->m_uiBlockCursor = 0;
    stream->m_uiBlockOffset = uint32_t(offset % m_uiBlockSize);
    // Starts negative because arrivals count whole blocks. With 65536-byte blocks, offset 100000
    // lies 34464 bytes into block 1, so that block's arrival brings the count to 31072, the bytes
    // really usable.
    stream->m_iAvailable = -int32_t(offset % m_uiBlockSize);
    stream->m_iPending = 0;
    m_Open.push_back(stream);
}

void ReadAheadSet::CloseStream(ReadAheadStream *stream) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    CloseLocked(stream);
}

void ReadAheadSet::CloseLocked(ReadAheadStream *stream) {
    auto found = std::find(m_Open.begin(), m_Open.end(), stream);
    if (found != m_Open.end()) {
        while (!stream->m_Requests.empty()) DropFront(stream);
        m_Open.erase(found);
    }
    stream->m_uiNextBlock = 0;
    stream->m_uiEnd = 0;
    stream->m_uiBlockCursor = 0;
    stream->m_uiBlockOffset = 0;
    stream->m_uiRemaining = 0;
    stream->m_iAvailable = 0;
    stream->m_iPending = 0;
}

void ReadAheadSet::DropFront(ReadAheadStream *stream) {
    Request *request = stream->m_Requests.front();
    stream->m_Requests.pop_front();
    m_iBudget += m_uiBlockSize;
    // Cancelling may wait for a running callback while m_Mutex is held, which is why OnArrival
    // must not take that lock.
    stream->m_pFile->GetDevice()->CancelRequest(request);
}

void ReadAheadSet::OnArrival(Request *request, void *argument) {
    auto *stream = static_cast<ReadAheadStream *>(argument);
    int32_t blockSize = int32_t(request->GetFile()->GetBlockSize());
    // A full block is counted even when the file ends inside it, so this serves as a fill level;
    // Read relies on m_uiRemaining and the block's valid size for the exact amount.
    stream->m_iAvailable.fetch_add(blockSize, std::memory_order_release);
    stream->m_iPending.fetch_sub(blockSize, std::memory_order_release);
}

void ReadAheadSet::Update() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    // One open stream is filled to its window, two or more to twice their windows.
    float fillFactor = std::min(float(m_Open.size()), 2.0f);
    for (ReadAheadStream *stream : m_Open) Refill(stream, fillFactor);
}

void ReadAheadSet::Refill(ReadAheadStream *stream, float fillFactor) {
    float ratio = float(stream->m_iAvailable + stream->m_iPending) / float(stream->m_uiWindow);
    if (ratio >= 1.0f) return;
    // With a 262144-byte window half full and a factor of 2, this is 393216 bytes, or six 64 KiB
    // blocks.
    float ahead = float(stream->m_uiWindow) * (fillFactor - ratio);
    uint32_t wanted = uint32_t(std::min(float(stream->m_uiRemaining), ahead)) / m_uiBlockSize;
    // A tail shorter than a block divides to 0 but still needs one request.
    wanted = std::max(wanted, 1u);
    if (m_Open.size() > 1) {
        uint32_t outstanding = uint32_t(stream->m_Requests.size());
        wanted = outstanding >= m_uiMaxRequests ? 0 : std::min(wanted, m_uiMaxRequests - outstanding);
    }
    for (uint32_t i = 0; i < wanted; ++i) {
        // The end is exclusive: for end 150000 and 64 KiB blocks, block 2 at 131072 is requested
        // and block 3 is not.
        if (uint64_t(stream->m_uiNextBlock) * m_uiBlockSize >= stream->m_uiEnd) return;
        // The budget is spent for now; a later Update goes on from the same block.
        if (m_iBudget < m_uiBlockSize) return;
        m_iBudget -= m_uiBlockSize;
        stream->m_Requests.push_back(stream->m_pFile->RequestReadNotify(stream->m_uiNextBlock, 1, OnArrival, stream));
        ++stream->m_uiNextBlock;
        // The block may have arrived already and lowered the counter; both changes are atomic, so
        // the sum still comes out right.
        stream->m_iPending += int32_t(m_uiBlockSize);
    }
}

uint32_t ReadAheadSet::Read(ReadAheadStream *stream, uint32_t count, void *destination) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto *out = static_cast<uint8_t *>(destination);
    uint32_t copied = 0;
    while (copied < count && stream->m_uiEnd && !stream->m_Requests.empty()) {
        auto *front = static_cast<ReadRequest *>(stream->m_Requests.front());
        int state = front->GetState();
        if (state == Request::kStateNoBlock) {
            // Every cache block was held when it ran: ask again.
            uint32_t block = front->GetFirstBlock();
            stream->m_pFile->GetDevice()->CancelRequest(front);
            // The new request takes the old one's place at the front, so order is kept and the
            // budget stays as charged.
            stream->m_Requests.front() = stream->m_pFile->RequestReadNotify(block, 1, OnArrival, stream);
            break;
        }
        if (state == Request::kStateFailed) {
            LOG_Printf("ReadAheadSet: read error at block %u; the stream ends\n", front->GetFirstBlock());
            CloseLocked(stream);
            break;
        }
        // Later blocks may be there already, but bytes are handed out in order, so an unfinished
        // front ends the copy.
        if (state != Request::kStateDone) break;
        const std::vector<BlockDescriptor *> &blocks = front->GetBlocks();
        while (stream->m_uiBlockCursor < blocks.size() && copied < count) {
            const BlockDescriptor *block = blocks[stream->m_uiBlockCursor];
            // A block with fewer valid bytes than the offset gives 0 here and is passed over.
            uint32_t left = block->m_uiValid > stream->m_uiBlockOffset ? block->m_uiValid - stream->m_uiBlockOffset : 0;
            uint32_t n = std::min({left, stream->m_uiRemaining, count - copied});
            std::memcpy(out + copied, block->m_pData + stream->m_uiBlockOffset, n);
            copied += n;
            stream->m_uiBlockOffset += n;
            stream->m_uiRemaining -= n;
            stream->m_iAvailable -= int32_t(n);
            if (stream->m_uiRemaining == 0) {
                CloseLocked(stream);
                // Closing has dropped the requests, so the block list must not be touched again.
                return copied;
            }
            // The caller's buffer is full; m_uiBlockOffset marks where the next Read resumes.
            if (n < left) return copied;
            ++stream->m_uiBlockCursor;
            stream->m_uiBlockOffset = 0;
        }
        if (stream->m_uiBlockCursor < blocks.size()) break;
        // The block is used up; dropping its request returns the budget for Refill to spend.
        DropFront(stream);
        stream->m_uiBlockCursor = 0;
    }
    // The file shrank below the end fixed at opening: nothing more will come.
    if (stream->m_uiEnd && stream->m_Requests.empty() &&
        uint64_t(stream->m_uiNextBlock) * m_uiBlockSize >= stream->m_uiEnd) {
        LOG_Printf("ReadAheadSet: the file ended %u bytes early; the stream ends\n", stream->m_uiRemaining);
        CloseLocked(stream);
    }
    return copied;
}

// False means the stream is closed. True only means that Read is worth another try: the wait may
// have timed out, or nothing may be requested yet, in which case Update has to run first. The lock
// is released before waiting so other streams can go on.
bool ReadAheadSet::WaitForData(ReadAheadStream *stream, uint32_t timeoutMs) {
    Request *front;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (!stream->m_uiEnd) return false;
        if (stream->m_Requests.empty()) return true;
        front = stream->m_Requests.front();
    }
    // The stream's own thread is the only one that removes its requests.
    if (front->GetState() == Request::kStateNoBlock) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    else front->Wait(timeoutMs);
    return true;
}

bool ReadAheadSet::IsStreamOpen(ReadAheadStream *stream) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return stream->m_uiEnd != 0;
}

// Looks at the front request only, the one Read needs next.
bool ReadAheadSet::IsArriving(ReadAheadStream *stream) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!stream->m_uiEnd || stream->m_Requests.empty()) return false;
    int state = stream->m_Requests.front()->GetState();
    return state == Request::kStateQueued || state == Request::kStateRunning;
}

bool ReadAheadSet::IsStreamLoaded(ReadAheadStream *stream) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Also true for a closed stream, whose counters are all zero.
    return uint64_t(stream->m_uiNextBlock) * m_uiBlockSize >= stream->m_uiEnd && stream->m_iPending == 0;
}

uint32_t ReadAheadSet::GetBudget() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Bytes not charged to any request.
    return uint32_t(m_iBudget);
}

} // namespace zyl
