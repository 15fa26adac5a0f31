// The disk cache: one pool of fixed-size file blocks through which every
// asynchronous read of the file layer passes.
//
// The native devices' reader threads fill blocks keyed by (file, block index)
// and readers consume them by reference. A referenced block is never reused;
// among the others the least recently used goes first. All blocks live in one
// buffer allocated when the cache is configured, so reading allocates nothing.
// One lock guards the key map, the recency list and every reference count;
// any thread may call in.
//
// Reads go through the disk cache (16 blocks of 256 KB), filled by each
// device's reader thread with positioned reads; read-ahead streams
// (ReadAheadSet) share the cache among sequential readers. Lock order:
// read-ahead set, device, request, disk cache.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace zyl {

struct BlockDescriptor {
    const void *m_pFile = nullptr; // identity of the file object the block belongs to
    uint32_t m_uiIndex = 0;        // block index in that file
    uint8_t *m_pData = nullptr;    // 64-byte aligned, inside the cache's buffer
    uint32_t m_uiRefs = 0;         // changed only under the cache's lock
    uint32_t m_uiValid = 0;        // bytes of file data; short at the end of a file
};

class DiskCache {
public:
    static constexpr const char *kClassName = "zyl::DiskCache";
    static constexpr bool kOnHeap = true;
    static DiskCache *GetInstance();
    // The cache when it is alive, without making it: files and requests that
    // outlive it at process exit have no blocks left to give back.
    static DiskCache *Peek();

    DiskCache();
    ~DiskCache();
    DiskCache(const DiskCache &) = delete;
    DiskCache &operator=(const DiskCache &) = delete;

    // Drops every block and, when both sizes are non-zero, builds total /
    // blockSize blocks. Throws zyl::MemoryException when memory runs out.
    void Configure(uint32_t totalSize, uint32_t blockSize);
    uint32_t GetBlockSize() const { return m_uiBlockSize; }
    uint32_t GetTotalSize() const { return m_uiTotalSize; }

    // The cached block with one more reference, made most recently used; or null.
    BlockDescriptor *Lookup(const void *file, uint32_t index);
    // As Lookup when cached; otherwise the least recently used unreferenced
    // block takes the key and one reference (its data is the caller's to fill),
    // or null when every block is referenced.
    BlockDescriptor *Acquire(const void *file, uint32_t index);
    // One more reference to a block already held; gives the block.
    BlockDescriptor *Retain(BlockDescriptor *block);
    // Drops the handle's reference and clears the handle; null does nothing.
    void Release(BlockDescriptor *&handle);
    // Removes every key of the file; the blocks are reused like any other.
    void Forget(const void *file);
    // Removes one block's key, for a block whose read failed.
    void Discard(BlockDescriptor *block);

private:
    using Key = std::pair<const void *, uint32_t>;
    using Recency = std::list<BlockDescriptor *>;

    BlockDescriptor *LookupLocked(const Key &key);
    void EraseKeyOf(BlockDescriptor *block);
    void Clear();

    std::mutex m_Mutex;
    Recency m_Recency; // front: least recently used
    std::map<Key, Recency::iterator> m_Map;
    std::vector<BlockDescriptor> m_Blocks;
    void *m_pBuffer = nullptr;
    uint32_t m_uiTotalSize = 0;
    uint32_t m_uiBlockSize = 0;
};

} // namespace zyl
