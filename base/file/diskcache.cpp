/*
 * Hands out reference-counted blocks cut from one buffer, found by file and index through a map
 * whose values are positions in the recency list. Configure must build the pool first; until then
 * Lookup and Acquire give null. Acquire assigns a block to a key, the caller fills it, and after
 * Release it stays findable until another key takes it. The mutex is not recursive, so
 * LookupLocked and EraseKeyOf rely on the lock their caller holds.
 */
#include "base/file/diskcache.h"

#include "base/memory/allocator.h"
#include "base/singleton.h"

#include <cstdint>

namespace zyl {

DiskCache *DiskCache::GetInstance() { return Singleton<DiskCache>::GetInstance(); }

DiskCache *DiskCache::Peek() { return Singleton<DiskCache>::Peek(); }

// The buffer comes from the default allocator, which must therefore exist
// before the cache and so outlive it.
DiskCache::DiskCache() { Mem_GetDefaultAllocator(); }

DiskCache::~DiskCache() { Clear(); }

// Destroys the descriptors themselves, so no handle may be in use any more.
void DiskCache::Clear() {
    m_Map.clear();
    m_Recency.clear();
    m_Blocks.clear();
    Mem_Free(m_pBuffer);
    m_pBuffer = nullptr;
}

void DiskCache::Configure(uint32_t totalSize, uint32_t blockSize) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    Clear();
    m_uiTotalSize = totalSize;
    m_uiBlockSize = blockSize;
    if (!totalSize || !blockSize || totalSize / blockSize == 0) return;
    uint32_t count = totalSize / blockSize;
    m_pBuffer = Allocator::Allocate(Mem_GetDefaultAllocator(), blockSize * count + 64);
    // The 64 spare bytes pay for this rounding, which moves the start by at most 63: an address
    // ending in 0x10 moves up to 0x40.
    uintptr_t aligned = (reinterpret_cast<uintptr_t>(m_pBuffer) + 63) & ~uintptr_t(63);
    // Sized once, before any address is taken: the recency list points into this vector, which
    // must not grow later.
    m_Blocks.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        m_Blocks[i].m_pData = reinterpret_cast<uint8_t *>(aligned) + size_t(i) * blockSize;
        m_Recency.push_back(&m_Blocks[i]);
    }
}

BlockDescriptor *DiskCache::LookupLocked(const Key &key) {
    auto found = m_Map.find(key);
    if (found == m_Map.end()) return nullptr;
    // Splicing moves the node without invalidating its iterator, so the map entry stays correct.
    m_Recency.splice(m_Recency.end(), m_Recency, found->second);
    BlockDescriptor *block = *found->second;
    ++block->m_uiRefs;
    return block;
}

BlockDescriptor *DiskCache::Lookup(const void *file, uint32_t index) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return LookupLocked({file, index});
}

BlockDescriptor *DiskCache::Acquire(const void *file, uint32_t index) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    Key key{file, index};
    if (BlockDescriptor *cached = LookupLocked(key)) return cached;
    for (auto it = m_Recency.begin(); it != m_Recency.end(); ++it) {
        BlockDescriptor *block = *it;
        if (block->m_uiRefs) continue;
        // Must precede the new key, since the old one is read from the block's own fields.
        EraseKeyOf(block);
        block->m_pFile = file;
        block->m_uiIndex = index;
        block->m_uiValid = 0;
        block->m_uiRefs = 1;
        m_Recency.splice(m_Recency.end(), m_Recency, it);
        m_Map[key] = std::prev(m_Recency.end());
        return block;
    }
    return nullptr;
}

BlockDescriptor *DiskCache::Retain(BlockDescriptor *block) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    ++block->m_uiRefs;
    return block;
}

void DiskCache::Release(BlockDescriptor *&handle) {
    if (!handle) return;
    std::lock_guard<std::mutex> lock(m_Mutex);
    --handle->m_uiRefs;
    handle = nullptr;
}

void DiskCache::Forget(const void *file) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Keys sort by file and then index, so index 0 finds the file's first entry and the rest
    // follow it.
    auto it = m_Map.lower_bound({file, 0});
    while (it != m_Map.end() && it->first.first == file) it = m_Map.erase(it);
}

void DiskCache::Discard(BlockDescriptor *block) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    // The reference is untouched; the holder still has to Release the block.
    EraseKeyOf(block);
}

// A block keeps its old key after Forget; another file at the same address may
// own that key by now, so only an entry that points at this block is removed.
void DiskCache::EraseKeyOf(BlockDescriptor *block) {
    auto found = m_Map.find({block->m_pFile, block->m_uiIndex});
    if (found != m_Map.end() && *found->second == block) m_Map.erase(found);
}

} // namespace zyl
