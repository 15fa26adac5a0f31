// The ".mft" file, little-endian, read front to back: 11 bytes of header and
// 4 more (not interpreted), the 64-byte font name, the nominal size byte, 4
// bytes (not interpreted), 224 glyph records of 23 bytes (code u16, width u8,
// height u8, x offset s8, y offset s8, advance u8, then the floats u left,
// v top, u right, v bottom), two 32-bit values kept and unused, the image
// width and height (u16 each) and width x height coverage bytes, rows from
// the top. Bytes after the image are ignored.
#include "menus/binding/FNT_PixmapFontQuarn.h"

#include "base/log.h"
#include "menus/binding/MNU_EngineLinks.h"
#include "menus/binding/MNU_FileQuarn.h"

#include <cmath>
#include <cstring>

namespace {

// A bounded cursor over the file image: a read of more than what remains
// fails and leaves the cursor where it was.
class FontReader {
public:
    FontReader(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    bool Read(void *out, size_t n) {
        if (n > m_size - m_at) return false;
        if (n) std::memcpy(out, m_data + m_at, n);
        m_at += n;
        return true;
    }
    template <class T>
    bool Value(T &out) {
        return Read(&out, sizeof out);
    }
    size_t Left() const { return m_size - m_at; }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
};

void PutLe16(std::vector<uint8_t> &out, size_t at, uint16_t value) {
    out[at] = uint8_t(value);
    out[at + 1] = uint8_t(value >> 8);
}

} // namespace

FNT_CPixmapFontQuarn::~FNT_CPixmapFontQuarn() { ReleaseTexture(); }

void FNT_CPixmapFontQuarn::ReleaseTexture() {
    MNU_ReleaseTexture(m_pTexture);
    m_pTexture = nullptr;
}

bool FNT_CPixmapFontQuarn::Load(const char *folder, const char *name) {
    folder = folder ? folder : "";
    name = name ? name : "";
    bool loaded = SetName(name);
    ReleaseTexture();
    const std::string path = std::string(folder) + name + ".mft";
    std::vector<uint8_t> buffer;
    loaded = loaded && path.size() <= MNU_kMaxPath &&
             (LoadFileFromPack(path, buffer) || LoadFileFromDisk(path, buffer)) &&
             LoadFromMemory(buffer.data(), buffer.size()) && CreateTexture(name);
    if (!loaded) LOG_Printf("[Error] FNT_CPixmapFontQuarn::Load() - Unable to load '%s%s.mft\n", folder, name);
    return loaded;
}

bool FNT_CPixmapFontQuarn::LoadFileFromPack(const std::string &path, std::vector<uint8_t> &buffer) {
    return MNU_ReadFromPack(path, buffer);
}

bool FNT_CPixmapFontQuarn::LoadFileFromDisk(const std::string &path, std::vector<uint8_t> &buffer) {
    switch (MNU_ReadFromDisk(path, buffer)) {
    case E_READ_DONE: return true;
    case E_READ_EMPTY:
        LOG_Printf("[Error] FNT_CPixmapFontQuarn::LoadFileFromDisk() - Font file '%s' is empty\n", path.c_str());
        return false;
    case E_READ_MISSING: break;
    }
    LOG_Printf("[Error] FNT_CPixmapFontQuarn::LoadFileFromDisk() - Font file '%s' was not found\n", path.c_str());
    return false;
}

bool FNT_CPixmapFontQuarn::LoadFromMemory(const uint8_t *buffer, size_t size) {
    FontReader in(buffer, buffer ? size : 0);
    uint8_t skipped[11];
    char name[MAX_NAME_STRLEN + 1] = {};
    uint8_t fontSize = 0;
    if (!in.Read(skipped, 11) || !in.Read(skipped, 4) || !in.Read(name, MAX_NAME_STRLEN)) return false;
    SetName(name);
    if (!in.Value(fontSize)) return false;
    SetSize(fontSize);
    if (!in.Read(skipped, 4)) return false;
    for (FNT_Glyph &g : m_Glyphs)
        if (!in.Value(g.code) || !in.Value(g.width) || !in.Value(g.height) || !in.Value(g.xOffset) ||
            !in.Value(g.yOffset) || !in.Value(g.advance) || !in.Read(g.texture, sizeof g.texture))
            return false;
    if (!in.Value(m_Unused[0]) || !in.Value(m_Unused[1]) || !in.Value(m_ImageWidth) || !in.Value(m_ImageHeight))
        return false;
    // The image size comes from two 16-bit fields: checked against what is
    // left before anything is allocated.
    const size_t pixels = size_t(m_ImageWidth) * size_t(m_ImageHeight);
    if (pixels > in.Left()) return false;
    m_Pixels.assign(pixels, 0);
    return in.Read(m_Pixels.data(), pixels);
}

std::vector<uint8_t> FNT_CPixmapFontQuarn::BuildTga() const {
    std::vector<uint8_t> tga(18, 0);
    tga[2] = 2;
    PutLe16(tga, 12, m_ImageWidth);
    PutLe16(tga, 14, m_ImageHeight);
    tga[16] = 32;
    tga[17] = 0x20;
    tga.reserve(18 + 4 * m_Pixels.size());
    for (uint8_t coverage : m_Pixels) tga.insert(tga.end(), {255, 255, 255, coverage});
    return tga;
}

bool FNT_CPixmapFontQuarn::CreateTexture(const char *name) {
    const std::vector<uint8_t> tga = BuildTga();
    ReleaseTexture();
    m_pTexture = MNU_CreateTexture(name, tga.data(), uint32_t(tga.size()), 1);
    return m_pTexture != nullptr;
}

void FNT_CPixmapFontQuarn::DrawText(const char16_t *text, int x, int y, float scale, uint32_t colour, bool bold,
                                    bool italics, bool, int count) {
    if (!text) return;
    const float sx = MNU_ScaleX(), sy = MNU_ScaleY();
    const FNT_Glyph *at = GetGlyph(64);
    const float shift = italics && at ? float(at->width) * sx * 0.25f : 0.0f;
    const uint32_t colours[4] = {colour, colour, colour, colour};
    const float pageHeight = MNU_PageSize.height;
    float px = float(x);
    for (int i = 0; i < count && text[i]; ++i) {
        const FNT_Glyph *g = GetGlyph(text[i]);
        if (!g) continue;
        const float a = (px + scale * float(g->xOffset)) * sx;
        const float b = (pageHeight - (float(y) + scale * float(g->yOffset))) * sy;
        const float left = std::floor(a) - 0.5f + shift, top = std::floor(b) - 0.5f;
        const float right = std::ceil(a + scale * float(g->width) * sx) - 0.5f + shift;
        const float bottom = std::ceil(b + scale * float(g->height) * sy) - 0.5f;
        MNU_DrawQuad(left, top, right, bottom, g->texture, colours, 0.0f, 1, m_pTexture);
        if (bold) MNU_DrawQuad(left + scale * sx, top, right + scale * sx, bottom, g->texture, colours, 0.0f, 1, m_pTexture);
        px += scale * float(g->advance);
    }
}
