/*
 * Sends the stream's text to the debugger output through a single buffer, handed out again for
 * every block whatever the position, so each chunk goes out before the next is filled.
 */
#include "base/debuggerstream.h"

#include "base/singleton.h"
#include "platform/debug_output.h"

#include <chrono>
#include <thread>

namespace zyl {

DebuggerStream *DebuggerStream::GetInstance() { return Singleton<DebuggerStream>::GetInstance(); }

DebuggerStream::DebuggerStream() : BlockStream(&m_provider) {}

// The provider is a member, gone before the base destructor runs: flush here.
DebuggerStream::~DebuggerStream() { Flush(); }

void DebuggerStream::Provider::GetBlock(uint32_t, void **handle, uint8_t **begin, uint8_t **end) {
    *handle = m_acBuffer;
    *begin = reinterpret_cast<uint8_t *>(m_acBuffer);
    *end = *begin + kBufferSize;
}

// The 0 ends the text for DebugOutput; after a full chunk of 1023 it lands in the buffer's extra
// last byte.
void DebuggerStream::Provider::Flush(void *, uint8_t *endOfData) {
    *endOfData = 0;
    plat::DebugOutput(m_acBuffer);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void DebuggerStream::Provider::ReleaseBlock(void *) {
    Flush(nullptr, reinterpret_cast<uint8_t *>(m_acBuffer) + kBufferSize);
}

} // namespace zyl
