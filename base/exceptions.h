// The base library's exception types. They are plain values: thrown and caught
// by value, copied by copying their message array.
#pragma once

namespace zyl {

class Exception {
public:
    static constexpr unsigned kMessageSize = 4096;

    Exception();
    // Name map: Exception_SetMessage = this constructor (the text copied through Append).
    explicit Exception(const char *message);

    const char *GetMessage() const { return m_szMessage; }

protected:
    // Appends text within the 4095-character limit.
    void Append(const char *text);

    char m_szMessage[kMessageSize];
};

class MemoryException : public Exception {
public:
    MemoryException();
};

} // namespace zyl
