// The engine-bound pixmap font. A ".mft" file holds the metrics of the 224
// glyphs of codes 32 to 255 and one 8-bit coverage image holding them all
// (layout in FNT_PixmapFontQuarn.cpp). The coverage becomes a white 32-bit
// texture whose alpha is the coverage, so the vertex colour tints the glyphs;
// strings draw as one screen quad per character, bold as a second quad one
// scaled page pixel to the right, italics as every glyph moved right by a
// quarter of the width of the glyph of code 64. Files are outside input: a
// short file fails at its first short read and nothing reads past it.
#pragma once

#include "menus/library/FNT_Font.h"

#include <string>
#include <vector>

struct PCNamedTexture;

class FNT_CPixmapFontQuarn : public FNT_CPixmapFont {
public:
    static constexpr size_t kHeaderSize = 5248; // bytes before the coverage image

    FNT_CPixmapFontQuarn() = default;
    ~FNT_CPixmapFontQuarn() override;
    FNT_CPixmapFontQuarn(const FNT_CPixmapFontQuarn &) = delete;
    FNT_CPixmapFontQuarn &operator=(const FNT_CPixmapFontQuarn &) = delete;

    // Loads folder + name + ".mft"; the folder ends with a backslash.
    bool Load(const char *folder, const char *name) override;
    void DrawText(const char16_t *text, int x, int y, float scale, uint32_t colour, bool bold, bool italics,
                  bool underlined, int count) override;

    static bool LoadFileFromDisk(const std::string &path, std::vector<uint8_t> &buffer);
    static bool LoadFileFromPack(const std::string &path, std::vector<uint8_t> &buffer);
    bool LoadFromMemory(const uint8_t *buffer, size_t size);
    bool CreateTexture(const char *name);

    // The in-memory TGA file the texture is made from.
    std::vector<uint8_t> BuildTga() const;
    PCNamedTexture *GetTexture() const { return m_pTexture; }
    uint16_t GetImageWidth() const { return m_ImageWidth; }
    uint16_t GetImageHeight() const { return m_ImageHeight; }

private:
    void ReleaseTexture();

    PCNamedTexture *m_pTexture = nullptr;
};
