/*
 * Builds messages in a fixed array inside the exception, so reporting exhausted memory needs no
 * allocation for the text.
 */
#include "base/exceptions.h"

#include <cstring>

namespace zyl {

Exception::Exception() { m_szMessage[0] = 0; }

Exception::Exception(const char *message) {
    m_szMessage[0] = 0;
    Append(message);
}

void Exception::Append(const char *text) {
    if (!text) return;
    size_t used = std::strlen(m_szMessage);
    // Cannot wrap: the text ends by index 4095, so used is at most 4095.
    size_t room = kMessageSize - 1 - used;
    size_t n = std::strlen(text);
    if (n > room) n = room;
    std::memcpy(m_szMessage + used, text, n);
    m_szMessage[used + n] = 0;
}

MemoryException::MemoryException() : Exception("There is not enough memory!") {}

} // namespace zyl
