/*
 * Sends requests to one of two member allocators. Choose picks an index from the rounded size, and
 * both Malloc forms go straight to that member, while Free and Realloc start from the allocator
 * that owns the block's page. FreeAll, Validate, Dump and the loading calls go to the members in
 * array order, the same order in which Choose prefers them.
 */
#include "base/memory/hybridallocator.h"

#include "base/memory/pagemanager.h"

// The size limits are read once here, so a member whose limit changed later would still be routed
// by the old one.
HybridAllocator::HybridAllocator(Allocator *first, bool ownsFirst, Allocator *second, bool ownsSecond)
    : m_aMembers{{first, first->GetMaxAllocSize(), ownsFirst}, {second, second->GetMaxAllocSize(), ownsSecond}} {
    PageManager::GetInstance();
}

HybridAllocator::~HybridAllocator() {
    for (Member &m : m_aMembers)
        if (m.owned) Mem_DeleteAllocator(m.allocator);
}

int HybridAllocator::Choose(uint32_t size) const {
    // Widened to 64 bits so a size near 4 GB rounds up past 32 bits instead of wrapping to 0. Size
    // 250 becomes 256 and fits a limit of 256; size 257 becomes 272 and goes on to the next
    // member.
    uint64_t rounded = (uint64_t(size) + 15) & ~uint64_t(15);
    for (int i = 0; i < kMembers; ++i)
        if (m_aMembers[i].maxSize >= rounded) return i;
    return -1;
}

void *HybridAllocator::Malloc(uint32_t size) {
    int i = Choose(size);
    return i < 0 ? nullptr : m_aMembers[i].allocator->Malloc(size);
}

void *HybridAllocator::Malloc(uint32_t size, uint32_t tag, const char *file, uint32_t line) {
    int i = Choose(size);
    return i < 0 ? nullptr : m_aMembers[i].allocator->Malloc(size, tag, file, line);
}

void HybridAllocator::Free(void *block) {
    if (!block) return;
    Allocator *owner = Mem_GetOwnerAllocator(block);
    if constexpr (kMemQuarantine) return Mem_Quarantine(owner, block);
    owner->Free(block);
}

void HybridAllocator::Free(void *block, const char *file, uint32_t line) {
    if (!block) return;
    Allocator *owner = Mem_GetOwnerAllocator(block);
    if constexpr (kMemQuarantine) return Mem_Quarantine(owner, block);
    owner->Free(block, file, line);
}

void *HybridAllocator::Realloc(void *block, uint32_t size) {
    if (!block) return Malloc(size);
    Allocator *owner = Mem_GetOwnerAllocator(block);
    int t = Choose(size);
    // No member can serve the size, so the old block is left as it was.
    if (t < 0) return nullptr;
    Allocator *target = m_aMembers[t].allocator;
    void *result = owner == target ? owner->Realloc(block, size) : owner->MoveTo(target, block, size);
    // When the preferred member fails, the later ones are tried, so a small block may end up in
    // the second member.
    for (int i = t + 1; !result && i < kMembers; ++i) result = owner->MoveTo(m_aMembers[i].allocator, block, size);
    return result;
}

void *HybridAllocator::Realloc(void *block, uint32_t size, uint32_t, const char *, uint32_t) {
    return Realloc(block, size);
}

void HybridAllocator::FreeAll() {
    for (Member &m : m_aMembers) m.allocator->FreeAll();
}

void HybridAllocator::Dump(uint32_t flags, const uint32_t *first, const uint32_t *last, zyl::BlockStream *stream,
                           const char *title) {
    if (flags & 0x60) return;
    for (Member &m : m_aMembers) m.allocator->Dump(flags, first, last, stream, title);
}

bool HybridAllocator::Validate() {
    // Both results are taken before they are combined, so a failure in the first member does not
    // skip the second.
    bool first = m_aMembers[0].allocator->Validate();
    bool second = m_aMembers[1].allocator->Validate();
    return first && second;
}

bool HybridAllocator::ValidatePointer(void *block) { return Mem_GetOwnerAllocator(block)->ValidatePointer(block); }

uint32_t HybridAllocator::GetMaxAllocSize() {
    return m_aMembers[0].maxSize > m_aMembers[1].maxSize ? m_aMembers[0].maxSize : m_aMembers[1].maxSize;
}

void HybridAllocator::ReservedB(uint32_t value) {
    for (Member &m : m_aMembers) m.allocator->ReservedB(value);
}

void HybridAllocator::ReservedC() {
    for (Member &m : m_aMembers) m.allocator->ReservedC();
}

void HybridAllocator::BeginLoading() {
    for (Member &m : m_aMembers) m.allocator->BeginLoading();
}

void HybridAllocator::EndLoading() {
    for (Member &m : m_aMembers) m.allocator->EndLoading();
}
