/*
 * Builds one text piece by piece in a single malloc block, with the NUL kept at m_text[m_length].
 * Printf and both Append overloads go through Reserve, which moves the text to a larger block when
 * the present one is too small, so a pointer from Text() can go stale after them.
 */
#include "graphics/pc/pc_shader_text.h"

#include "platform/d3d/d3d_types.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

PCShaderText::~PCShaderText() { std::free(m_text); }

int32_t PCShaderText::Reserve(uint32_t n) {
    if (m_capacity >= n + 1) return d3d::OK;
    uint32_t capacity = n + 4096;
    auto *text = static_cast<char *>(std::malloc(capacity));
    if (!text) return d3d::ERR_OUTOFMEMORY;
    if (m_text) std::memcpy(text, m_text, m_length);
    text[m_length] = '\0';
    std::free(m_text);
    m_text = text;
    m_capacity = capacity;
    return d3d::OK;
}

int32_t PCShaderText::Printf(const char *format, ...) {
    if (m_capacity - m_length < 1000 && Reserve(m_capacity + 2000) != d3d::OK) return d3d::ERR_OUTOFMEMORY;
    uint32_t space = m_capacity - m_length;
    va_list args;
    va_start(args, format);
    int written = std::vsnprintf(m_text + m_length, space, format, args);
    va_end(args);
    // vsnprintf returns the length it wanted, so output cut off at space - 1 characters advances
    // by just that much and m_length stays on the NUL.
    if (written > 0) m_length += uint32_t(written) < space ? uint32_t(written) : space - 1;
    return d3d::OK;
}

int32_t PCShaderText::Append(const char *text, uint32_t n) {
    if (Reserve(m_length + n) != d3d::OK) return d3d::ERR_OUTOFMEMORY;
    std::memcpy(m_text + m_length, text, n);
    m_length += n;
    m_text[m_length] = '\0';
    return d3d::OK;
}

int32_t PCShaderText::Append(const char *text) { return Append(text, uint32_t(std::strlen(text))); }
