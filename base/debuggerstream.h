// The debugger stream: a writer block stream whose text goes to the debugger
// output in chunks of at most 1023 characters, one when the buffer fills and
// one at each flush. Memory dumps write here by default. It has no lock: its
// writers hold their own (each dump holds its allocator's lock).
#pragma once

#include "base/blockstream.h"

namespace zyl {

class DebuggerStream : public BlockStream {
public:
    static constexpr const char *kClassName = "zyl::DebuggerStream";
    static constexpr bool kOnHeap = false;
    static constexpr uint32_t kBufferSize = 1023;
    static DebuggerStream *GetInstance();

    DebuggerStream();
    ~DebuggerStream() override;

private:
    class Provider final : public BlockProvider {
    public:
        Provider() { m_bActive = true; }
        void GetBlock(uint32_t, void **handle, uint8_t **begin, uint8_t **end) override;
        void Flush(void *, uint8_t *endOfData) override;
        void ReleaseBlock(void *handle) override;

    private:
        char m_acBuffer[kBufferSize + 1];
    };

    Provider m_provider;
};

} // namespace zyl
