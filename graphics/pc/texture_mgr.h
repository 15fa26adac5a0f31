// Every device texture of the game.
//
// PCTextureMgr (one global, g_PCTextureMgr) keeps the numbered texture slots
// that mirror the kit's global texture list, the palettes of paletted
// textures, the shadow render textures and the named textures the menus make
// from image files in memory. A numbered texture is a PCTexture: a device
// texture in the default pool plus a system-memory staging copy it is rebuilt
// from after a device reset, and for paletted textures the palette indices,
// kept so the texture can be converted again whenever its palette changes;
// the conversion runs at the first bind after such a change. The display
// driver and the render-state cache drive it, on the main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace d3d {
class Device;
class Texture;
} // namespace d3d
struct TEX_tdst_FileInfo;
struct TEX_tdst_Palette;

class PCTexture {
public:
    PCTexture() = default;
    PCTexture(const PCTexture &) = delete;
    PCTexture &operator=(const PCTexture &) = delete;
    ~PCTexture() { Release(); }

    int32_t Create(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format, uint32_t pool);
    // The descriptor's pixels into the staging copy (paletted: into the index copy).
    int32_t Load(const TEX_tdst_FileInfo &info, bool fullDetail);
    // New content: width x height device-order colour words into the first
    // level (the others filtered from it) and on to the device; a paletted
    // texture keeps the picture until its palette changes. False for an
    // unloaded texture, one of another size or one not of 32-bit colours.
    bool Refresh(const uint32_t *pixels, uint32_t width, uint32_t height);
    void RestoreAfterReset();
    // palette: 256 kit colours (red in the low byte).
    void Convert(const uint32_t *palette);
    void CopyFrom(const PCTexture &other);
    void SetAsRenderTarget();
    // Both textures released (the index copy stays).
    void Release();
    void ReleaseDevice();

    d3d::Texture *m_pTexture = nullptr;
    std::vector<uint8_t> m_pIndices;
    bool m_bPaletted = false;
    int32_t m_iPalette = -1;
    bool m_bDirty = true;
    bool m_bRefreshRefused = false; // a refused refresh is reported once per load
    d3d::Texture *m_pStaging = nullptr;
};

struct PCNamedTexture {
    int32_t refCount;
    std::string name;
    d3d::Texture *texture;
    uint32_t width, height;
};

class PCTextureMgr {
public:
    static constexpr int32_t kTextures = 500;
    static constexpr int32_t kPalettes = 150;
    static constexpr int32_t MaxShadows = 16;

    void Init(d3d::Device *device, int32_t textures, int32_t palettes);
    int32_t LoadTexture(int32_t n, const TEX_tdst_FileInfo &info);
    // Slot n's texture takes new pixels each frame (procedural and video textures).
    bool RefreshTexture(int32_t n, const uint32_t *pixels, uint32_t width, uint32_t height);
    void UnloadTexture(int32_t n);
    void LoadPalette(int32_t n, const TEX_tdst_Palette &entry);
    void FillPalette(int32_t n, const TEX_tdst_Palette &entry);
    void UnloadPalette(int32_t n);
    bool HasPalette(int32_t n) const;
    void SetTexturePalette(int32_t t, int32_t p);
    void CopyTexture(int32_t t, int32_t s);
    // n = -1: none; bit 31: shadow texture n & 0x7FFFFFFF; else slot n.
    void BindTexture(uint32_t stage, int32_t n);
    void BindTextureObject(uint32_t stage, const PCNamedTexture *texture);
    void SetShadowRenderTarget(int32_t n);
    void CreateShadowTextures();
    void ReleaseShadowTextures();
    void ReleaseDeviceObjects();
    void RestoreDeviceObjects();
    void Clear();
    PCNamedTexture *CreateTextureFromMemory(const char *name, const void *data, uint32_t size, uint32_t levels);
    void ReleaseTexture(PCNamedTexture *texture);
    // The named texture with one more reference, null when none has the name.
    PCNamedTexture *FindTexture(const char *name);

    uint32_t ShadowSize() const { return m_shadowSize; }
    size_t ShadowCount() const { return m_shadows.size(); }
    const PCTexture *Texture(int32_t n) const;
    const PCTexture *Shadow(int32_t n) const;
    const uint32_t *Palette(int32_t n) const;
    size_t NamedCount() const { return m_named.size(); }
    d3d::Device *Device() const { return m_device; }

private:
    PCTexture *Slot(int32_t n, const char *caller);
    bool PaletteInRange(int32_t n, const char *caller) const;

    d3d::Device *m_device = nullptr;
    std::vector<std::unique_ptr<PCTexture>> m_textures;
    std::vector<std::unique_ptr<uint32_t[]>> m_palettes;
    std::map<std::string, PCNamedTexture *> m_named;
    std::vector<std::unique_ptr<PCTexture>> m_shadows;
    uint32_t m_shadowSize = 0;
};

extern PCTextureMgr g_PCTextureMgr;
