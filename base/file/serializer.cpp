/*
 * Reads typed values from a block stream: the kind picks the element size, the tracer hears of the
 * read first, and booleans are normalised afterwards.
 */
#include "base/file/serializer.h"

#include "base/blockstream.h"

#include <cstring>

namespace zyl {

namespace {

// Indexed by ValueKind, so the order must follow the enum: kValueFloat, 8, gives 4 bytes.
constexpr uint32_t kSizes[] = {1, 1, 2, 2, 4, 4, 8, 8, 4, 8, 1, 1};

void NormaliseBools(uint8_t *destination, uint32_t count, uint32_t stride) {
    for (uint32_t i = 0; i < count; ++i) destination[size_t(i) * stride] = destination[size_t(i) * stride] != 0;
}

} // namespace


void ReadSerializer::Trace(ValueKind kind, uint32_t count) {
    if (m_pTracer) m_pTracer->OnRead(m_pStream->GetPosition(), kind, count);
}

void ReadSerializer::ReadValue(ValueKind kind, void *destination) {
    Trace(kind, 1);
    uint32_t size = kSizes[kind];
    // Zeroing first gives a cut-off value defined bytes, as the element count is not checked here.
    std::memset(destination, 0, size);
    m_pStream->ReadElements(destination, 1, size, size);
    if (kind == kValueBool) NormaliseBools(static_cast<uint8_t *>(destination), 1, 1);
}

uint32_t ReadSerializer::ReadValues(ValueKind kind, void *destination, uint32_t count, uint32_t stride) {
    Trace(kind, count);
    uint32_t got = m_pStream->ReadElements(destination, count, stride, kSizes[kind]);
    // Normalises only the elements reported as read; the caller must not rely on those past got.
    if (kind == kValueBool) NormaliseBools(static_cast<uint8_t *>(destination), got, stride);
    return got;
}

} // namespace zyl
