/*
 * Turns script indices into an element address: the block bounds are settled first, then each
 * index is checked against its dimension word while the offset builds up. The fixed-dimension
 * entry points order their indices slowest first and pass no block.
 */
#include "ai/AIarray.h"

#include <cstring>

#include "ai/AIinterp.h"
#include "ai/AItables.h"

void *AI_ArrayElement(int typeRow, void *array, int dims, const int32_t index[3], const AI_tdst_Bounds *block) {
    AI_tdst_Bounds found;
    if (!block && AI_ArrayBounds(array, &found)) block = &found;
    auto *base = static_cast<uint8_t *>(array);
    uint32_t size = AI_TypeSize(typeRow);
    bool ok = base != nullptr && (!block || (base >= block->pc_Begin && base + 4 * dims <= block->pc_End));
    uint64_t offset = 0;
    for (int d = 0; ok && d < dims; ++d) {
        uint32_t extent;
        std::memcpy(&extent, base + 4 * d, 4);
        if (index[d] < 0 || uint32_t(index[d]) >= extent) ok = false;
        // index[0] varies slowest: extents 3 and 4 with indices 1 and 2 give 1, then 1 * 4 + 2 =
        // 6. A refused index leaves an offset that goes unused, as ok is false.
        offset = offset * extent + uint32_t(index[d]);
    }
    uint8_t *element = ok ? base + 4 * dims + offset * size : nullptr;
    if (ok && block && element + size > block->pc_End) ok = false;
    if (!ok) {
        AI_ScriptError("array index beyond its dimensions");
        return AI_ScratchCell();
    }
    return element;
}

void *AI_ArrayElem1D(int typeRow, void *array, int32_t i) {
    int32_t index[3] = {i, 0, 0};
    return AI_ArrayElement(typeRow, array, 1, index, nullptr);
}

void *AI_ArrayElem2D(int typeRow, void *array, int32_t j, int32_t i) {
    int32_t index[3] = {i, j, 0};
    return AI_ArrayElement(typeRow, array, 2, index, nullptr);
}

void *AI_ArrayElem3D(int typeRow, void *array, int32_t k, int32_t j, int32_t i) {
    int32_t index[3] = {i, j, k};
    return AI_ArrayElement(typeRow, array, 3, index, nullptr);
}
