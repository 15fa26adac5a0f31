// A growable, NUL-terminated text on the C heap: the source of a generated
// vertex shader.
#pragma once

#include <cstdint>

class PCShaderText {
public:
    PCShaderText() = default;
    ~PCShaderText();
    PCShaderText(const PCShaderText &) = delete;
    PCShaderText &operator=(const PCShaderText &) = delete;

    // Room for n characters and the NUL; 0x8007000E (text unchanged) without memory.
    int32_t Reserve(uint32_t n);
    int32_t Printf(const char *format, ...) __attribute__((format(printf, 2, 3)));
    int32_t Append(const char *text, uint32_t n);
    int32_t Append(const char *text);

    const char *Text() const { return m_text ? m_text : ""; }
    uint32_t Length() const { return m_length; }
    uint32_t Capacity() const { return m_capacity; }

private:
    uint32_t m_capacity = 0;
    char *m_text = nullptr;
    uint32_t m_length = 0;
};
