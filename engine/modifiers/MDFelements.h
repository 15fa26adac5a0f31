// The element count sum that a modifier type's creation callback uses to size
// a geometry. A record keeps its element count (l_NbElements) and its element
// array (dst_Element) in consecutive fields, and every element starts with a
// 32-bit count; the sum of those counts is returned, 0 for a null record.
#pragma once

#include <cstdint>
#include <cstring>

template <typename Record> uint32_t MDF_SumElementCounts(const Record *record) {
    if (!record) return 0;
    uint32_t sum = 0;
    for (uint32_t i = 0; i < static_cast<uint32_t>(record->l_NbElements); i++) {
        uint32_t count;
        std::memcpy(&count, &record->dst_Element[i], sizeof count);
        sum += count;
    }
    return sum;
}
