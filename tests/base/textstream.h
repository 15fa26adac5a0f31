// A writer block stream that collects its text in a string, in small blocks so
// writes cross block boundaries.
#pragma once

#include "base/blockstream.h"

#include <string>

class TextProvider final : public zyl::BlockProvider {
public:
    TextProvider() { m_bActive = true; }
    void GetBlock(uint32_t, void **handle, uint8_t **begin, uint8_t **end) override {
        *handle = m_block;
        *begin = m_block;
        *end = m_block + sizeof m_block;
    }
    void Flush(void *, uint8_t *endOfData) override { text.append(reinterpret_cast<char *>(m_block), endOfData - m_block); }
    void ReleaseBlock(void *) override { text.append(reinterpret_cast<char *>(m_block), sizeof m_block); }

    std::string text;

private:
    uint8_t m_block[64];
};

struct TextStream {
    TextProvider provider;
    zyl::BlockStream stream{&provider};
};
