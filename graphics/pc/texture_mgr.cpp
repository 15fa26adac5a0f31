// Device textures, palettes, shadow targets and named textures (see texture_mgr.h).
#include "graphics/pc/texture_mgr.h"

#include "base/log.h"
#include "graphics/pc/d3d_error.h"
#include "graphics/pc/pc_colour.h"
#include "graphics/pc/pc_links.h"
#include "graphics/pc/texture_layout.h"
#include "graphics/textures/texture_file.h"
#include "graphics/textures/texture_list.h"
#include "platform/d3d/d3dx_texture.h"
#include "platform/d3d/device.h"

#include <cstring>

// Keeps numbered texture slots, palettes, shadow render targets and reference-counted named
// textures, and binds them to device stages. A slot loaded from a descriptor has a system-memory
// staging copy beside its device texture: pixels are written to staging, then UpdateTexture
// carries them over. Paletted slots also keep their indices; a palette change only marks them
// dirty, and BindTexture converts them when next needed. ReleaseDeviceObjects runs before a device
// reset and RestoreDeviceObjects after it. Init comes first, because the PCTexture methods reach
// the device through this global.
PCTextureMgr g_PCTextureMgr;

namespace {

// Bit 31 of a texture number selects a shadow target instead of a slot: 0x80000003 is shadow 3.
// The number -1 has the bit set too, so BindTexture excludes it by hand.
constexpr uint32_t kShadowBit = 0x80000000u;
// Palettes are allocated at this size even when only 16 colours are filled, so an 8-bit index
// can't run past the array.
constexpr uint32_t kPaletteColours = 256;

// Gives up one reference only; a texture shared through CopyFrom lives on until its last holder
// drops it. Nulling the pointer makes a second call harmless.
void Drop(d3d::Texture *&texture) {
    if (texture) texture->Release();
    texture = nullptr;
}

// Source pixels are plain bytes with no promised alignment, so the word is copied out rather than
// read through a cast pointer.
uint32_t ReadWord(const uint8_t *bytes) {
    uint32_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// One level of the source into a locked staging level: colour words swapped
// to the device's order on the way (the descriptor is never changed), DXT
// blocks copied as they are.
void CopyLevel(const PCTextureLayout &layout, const PCTextureLevel &level, const uint8_t *source,
               const d3d::LockedRect &locked, uint32_t rows) {
    auto *to = static_cast<uint8_t *>(locked.bits);
    const uint8_t *from = source + level.sourceOffset;
    if (!layout.sourceBits) {
        // The smaller of the stored bytes and the locked rows limits the copy, so neither side is
        // overrun. A 64x64 DXT1 level stores 16 x 16 x 8 = 2048 bytes, which fills 16 block rows
        // at a pitch of 128.
        uint32_t bytes = level.sourceBytes < rows * uint32_t(locked.pitch) ? level.sourceBytes
                                                                           : rows * uint32_t(locked.pitch);
        std::memcpy(to, from, bytes);
        return;
    }
    // Only 24 and 32 bit sources get here, as Load returns early for paletted ones; the step is 3
    // or 4 bytes.
    uint32_t step = layout.sourceBits / 8;
    for (uint32_t y = 0; y < level.height; ++y) {
        // Each row starts at the locked pitch, which may exceed width x 4, while the source is
        // packed and simply runs on.
        auto *row = reinterpret_cast<uint32_t *>(to + size_t(y) * uint32_t(locked.pitch));
        for (uint32_t x = 0; x < level.width; ++x, from += step) {
            // A 24-bit pixel gets full alpha: bytes 0x10, 0x20, 0x30 become 0xFF302010 before the
            // swap.
            uint32_t abgr = step == 4 ? ReadWord(from) : 0xFF000000u | from[0] | from[1] << 8 | from[2] << 16;
            row[x] = PC_ABGRToARGB(abgr);
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------
// PCTexture

void PCTexture::Release() {
    // Only the two textures go. The indices, the palette number and the paletted flag stay, so a
    // palette chosen before a reload still applies after it.
    Drop(m_pTexture);
    Drop(m_pStaging);
}

// The staging copy is kept, since RestoreAfterReset takes the size, level count and format from
// it.
void PCTexture::ReleaseDevice() { Drop(m_pTexture); }

// POOL_SYSTEMMEM asks for a pair, a staging texture and a POOL_DEFAULT one of the same shape, as
// UpdateTexture requires. Another pool gives the device texture alone, which Refresh refuses and
// RestoreAfterReset skips. On failure both pointers end up null.
int32_t PCTexture::Create(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                          uint32_t pool) {
    Release();
    d3d::Device *device = g_PCTextureMgr.Device();
    if (!device) return d3d::ERR_INVALIDCALL;
    d3d::Result result = d3d::OK;
    auto fmt = d3d::Format(format);
    if (pool == d3d::POOL_SYSTEMMEM)
        result = device->CreateTexture(width, height, levels, usage, fmt, d3d::POOL_SYSTEMMEM, &m_pStaging);
    if (result == d3d::OK) {
        d3d::Pool devicePool = pool == d3d::POOL_SYSTEMMEM ? d3d::POOL_DEFAULT : d3d::Pool(pool);
        result = device->CreateTexture(width, height, levels, usage, fmt, devicePool, &m_pTexture);
    }
    if (result != d3d::OK) {
        D3DError("PCTexture::Create", "IDirect3DDevice9::CreateTexture", result);
        Release();
    }
    return result;
}

int32_t PCTexture::Load(const TEX_tdst_FileInfo &info, bool fullDetail) {
    m_bPaletted = false;
    m_bRefreshRefused = false;
    PCTextureLayout layout;
    // The layout is worked out before anything is created, so a descriptor that can't be loaded
    // never reaches the device.
    if (!PCTexture_Layout(info, fullDetail, &layout) || !info.p_Pixels) {
        LOG_Printf("PCTexture::Load(): texture of %ux%u, format %u, %u bits a pixel cannot be loaded\n",
                   info.uw_Width, info.uw_Height, info.uc_Format, info.uc_TargetBpp);
        return d3d::ERR_INVALIDCALL;
    }
    m_pIndices.clear();
    m_pIndices.shrink_to_fit();
    // There is at least one level here, because the layout drops the largest only when there are
    // more than two. Without full detail, a 256x256 texture of three levels is created as 128x128
    // with two.
    const PCTextureLevel &first = layout.levels.front();
    int32_t result = Create(first.width, first.height, uint32_t(layout.levels.size()), 0, layout.format,
                            d3d::POOL_SYSTEMMEM);
    if (result != d3d::OK) return result;
    const auto *source = static_cast<const uint8_t *>(info.p_Pixels);
    // No colours are written yet: the palette may not be loaded or chosen at this point. The
    // indices are expanded to a byte a pixel and the dirty mark leaves the conversion to
    // BindTexture.
    if (layout.paletted) {
        m_bPaletted = m_bDirty = true;
        m_pIndices.resize(layout.indexBytes);
        PCTexture_ExpandIndices(source, layout, m_pIndices.data());
        return d3d::OK;
    }
    for (uint32_t i = 0; i < layout.levels.size(); ++i) {
        d3d::LockedRect locked;
        if (m_pStaging->LockRect(i, &locked, nullptr, 0) != d3d::OK) continue;
        d3d::SurfaceDesc desc;
        m_pStaging->GetLevelDesc(i, &desc);
        CopyLevel(layout, layout.levels[i], source, locked, d3d::ImageRows(d3d::Format(layout.format), desc.height));
        m_pStaging->UnlockRect(i);
    }
    // A mipmapped header without stored levels has one level: the filter has nothing to fill.
    if (layout.generateMips) d3d::D3DXFilterTexture(m_pStaging, nullptr, 0, d3d::D3DX_DEFAULT);
    return g_PCTextureMgr.Device()->UpdateTexture(m_pStaging, m_pTexture);
}

// Replaces the picture and rebuilds the lower levels from it. The pixels must be packed rows
// already in the device's colour order, as they are copied unswapped. The size has to match the
// largest kept level: a 256x256 texture loaded as 128x128 refuses a 256x256 picture.
bool PCTexture::Refresh(const uint32_t *pixels, uint32_t width, uint32_t height) {
    d3d::SurfaceDesc desc;
    if (!m_pStaging || !m_pTexture || m_pStaging->GetLevelDesc(0, &desc) != d3d::OK ||
        desc.width != width || desc.height != height || desc.format != d3d::FMT_A8R8G8B8)
        return false;
    d3d::LockedRect locked;
    if (m_pStaging->LockRect(0, &locked, nullptr, 0) != d3d::OK) return false;
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(static_cast<uint8_t *>(locked.bits) + size_t(y) * uint32_t(locked.pitch), pixels + size_t(y) * width,
                    size_t(width) * 4);
    m_pStaging->UnlockRect(0);
    if (m_pStaging->GetLevelCount() > 1) d3d::D3DXFilterTexture(m_pStaging, nullptr, 0, d3d::D3DX_DEFAULT);
    // A paletted texture shows the picture until its palette changes again.
    m_bDirty = false;
    return g_PCTextureMgr.Device()->UpdateTexture(m_pStaging, m_pTexture) == d3d::OK;
}

// Writes the indices through the palette into staging, then updates the device texture. It does
// nothing once the slot has been released.
void PCTexture::Convert(const uint32_t *palette) {
    if (!m_pStaging || !m_pTexture) return;
    // One running position serves all levels, since the indices lie level after level, largest
    // first, in the order of the staging levels. After a 4x4 level the 2x2 one starts at index 16.
    size_t next = 0;
    for (uint32_t i = 0; i < m_pStaging->GetLevelCount(); ++i) {
        d3d::SurfaceDesc desc;
        d3d::LockedRect locked;
        m_pStaging->GetLevelDesc(i, &desc);
        if (m_pStaging->LockRect(i, &locked, nullptr, 0) != d3d::OK) continue;
        for (uint32_t y = 0; y < desc.height; ++y) {
            auto *row = reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(locked.bits) + size_t(y) * locked.pitch);
            for (uint32_t x = 0; x < desc.width && next < m_pIndices.size(); ++x)
                row[x] = PC_ABGRToARGB(palette[m_pIndices[next++]]);
        }
        m_pStaging->UnlockRect(i);
    }
    g_PCTextureMgr.Device()->UpdateTexture(m_pStaging, m_pTexture);
    m_bDirty = false;
}

// Slots without staging, such as empty ones, are skipped. The new device texture takes its shape
// from the staging copy.
void PCTexture::RestoreAfterReset() {
    if (!m_pStaging) return;
    Drop(m_pTexture);
    d3d::SurfaceDesc desc;
    m_pStaging->GetLevelDesc(0, &desc);
    d3d::Device *device = g_PCTextureMgr.Device();
    d3d::Result result = device ? device->CreateTexture(desc.width, desc.height, m_pStaging->GetLevelCount(),
                                                        desc.usage, desc.format, d3d::POOL_DEFAULT, &m_pTexture)
                                : d3d::ERR_INVALIDCALL;
    if (result != d3d::OK) {
        D3DError("PCTexture::RestoreAfterReset", "IDirect3DDevice9::CreateTexture", result);
        m_pTexture = nullptr;
        return;
    }
    device->UpdateTexture(m_pStaging, m_pTexture);
    // Makes a paletted texture convert again at its next bind; for a true-colour one the mark has
    // no effect.
    m_bDirty = true;
}

// A paletted copy gets its own textures and indices, because each slot may use a different
// palette. A true-colour copy shares the source's textures by reference, so a Refresh of one slot
// shows in the other.
void PCTexture::CopyFrom(const PCTexture &other) {
    if (&other == this) return;
    Release();
    if (other.m_bPaletted && other.m_pStaging) {
        d3d::SurfaceDesc desc;
        other.m_pStaging->GetLevelDesc(0, &desc);
        Create(desc.width, desc.height, other.m_pStaging->GetLevelCount(), desc.usage, desc.format,
               d3d::POOL_SYSTEMMEM);
    } else if (!other.m_bPaletted) {
        m_pTexture = other.m_pTexture;
        m_pStaging = other.m_pStaging;
        if (m_pTexture) m_pTexture->AddRef();
        if (m_pStaging) m_pStaging->AddRef();
    }
    m_bPaletted = other.m_bPaletted;
    m_iPalette = other.m_iPalette;
    m_bDirty = true;
    if (other.m_bPaletted && other.m_pTexture) m_pIndices = other.m_pIndices;
}

// Replaces the device's colour target and removes the depth surface; neither is put back here, so
// later drawing elsewhere has to set its own.
void PCTexture::SetAsRenderTarget() {
    d3d::Device *device = g_PCTextureMgr.Device();
    d3d::Surface *surface = nullptr;
    if (!m_pTexture || !device || m_pTexture->GetSurfaceLevel(0, &surface) != d3d::OK) return;
    device->SetRenderTarget(0, surface);
    device->SetDepthStencilSurface(nullptr);
    // GetSurfaceLevel added a reference; the device holds its own while the surface is the target.
    surface->Release();
}

// ---------------------------------------------------------------------------
// PCTextureMgr

void PCTextureMgr::Init(d3d::Device *device, int32_t textures, int32_t palettes) {
    m_device = device;
    m_textures.clear();
    for (int32_t i = 0; i < textures; ++i) m_textures.push_back(std::make_unique<PCTexture>());
    m_palettes.clear();
    // Palette slots start as null pointers, which is how HasPalette tells an unloaded one.
    m_palettes.resize(size_t(palettes));
    // The new slots have nothing to restore, so at this point the call only creates the shadow
    // textures.
    RestoreDeviceObjects();
}

PCTexture *PCTextureMgr::Slot(int32_t n, const char *caller) {
    if (n >= 0 && size_t(n) < m_textures.size()) return m_textures[size_t(n)].get();
    LOG_Printf("%s(): texture %d is outside the %zu slots\n", caller, n, m_textures.size());
    return nullptr;
}

bool PCTextureMgr::PaletteInRange(int32_t n, const char *caller) const {
    if (n >= 0 && size_t(n) < m_palettes.size()) return true;
    LOG_Printf("%s(): palette %d is outside the %zu slots\n", caller, n, m_palettes.size());
    return false;
}

const PCTexture *PCTextureMgr::Texture(int32_t n) const {
    return n >= 0 && size_t(n) < m_textures.size() ? m_textures[size_t(n)].get() : nullptr;
}

const PCTexture *PCTextureMgr::Shadow(int32_t n) const {
    return n >= 0 && size_t(n) < m_shadows.size() ? m_shadows[size_t(n)].get() : nullptr;
}

const uint32_t *PCTextureMgr::Palette(int32_t n) const {
    return n >= 0 && size_t(n) < m_palettes.size() ? m_palettes[size_t(n)].get() : nullptr;
}

bool PCTextureMgr::HasPalette(int32_t n) const { return Palette(n) != nullptr; }

int32_t PCTextureMgr::LoadTexture(int32_t n, const TEX_tdst_FileInfo &info) {
    PCTexture *texture = Slot(n, "PCTextureMgr::LoadTexture");
    if (!texture) return d3d::ERR_INVALIDCALL;
    // Released before the load, so a descriptor that is refused leaves the slot empty instead of
    // showing the old picture.
    texture->Release();
    // The detail setting is read at each load; changing it leaves slots already loaded as they
    // are.
    return texture->Load(info, PCRender_Option(PCRender_ReadSettings(), PCOPT_FullTextureDetail));
}

bool PCTextureMgr::RefreshTexture(int32_t n, const uint32_t *pixels, uint32_t width, uint32_t height) {
    PCTexture *texture = Slot(n, "PCTextureMgr::RefreshTexture");
    if (!texture || !pixels || !m_device) return false;
    if (texture->Refresh(pixels, width, height)) return true;
    // Refreshes come every frame: one line says it.
    if (!texture->m_bRefreshRefused)
        LOG_Printf("PCTextureMgr::RefreshTexture(): texture %d is not a loaded %ux%u true-colour texture\n", n, width,
                   height);
    // Stays set until the slot is loaded again, which allows one new log line.
    texture->m_bRefreshRefused = true;
    return false;
}

void PCTextureMgr::UnloadTexture(int32_t n) {
    if (PCTexture *texture = Slot(n, "PCTextureMgr::UnloadTexture")) texture->Release();
}

void PCTextureMgr::LoadPalette(int32_t n, const TEX_tdst_Palette &entry) {
    if (!PaletteInRange(n, "PCTextureMgr::LoadPalette")) return;
    // An existing array is reused. A new one starts zeroed, so after a 16-colour palette entries
    // 16 to 255 are 0; over an older 256-colour palette they keep their former colours.
    if (!m_palettes[size_t(n)]) m_palettes[size_t(n)] = std::make_unique<uint32_t[]>(kPaletteColours);
    FillPalette(n, entry);
}

// Rewrites the colours of a palette that is already loaded; an empty slot or an entry without
// colours is ignored silently.
void PCTextureMgr::FillPalette(int32_t n, const TEX_tdst_Palette &entry) {
    uint32_t *colours = const_cast<uint32_t *>(Palette(n));
    if (!colours || !entry.p_Colors) return;
    uint32_t count = (entry.uc_Flags & TEX_C_Palette16) ? 16 : kPaletteColours;
    // Without the alpha flag the colours are forced opaque: 0x00302010 is stored as 0xFF302010.
    for (uint32_t i = 0; i < count; ++i)
        colours[i] = (entry.uc_Flags & TEX_C_PaletteAlpha) ? entry.p_Colors[i] : entry.p_Colors[i] | 0xFF000000u;
    for (auto &texture : m_textures)
        if (texture->m_bPaletted && texture->m_iPalette == n) texture->m_bDirty = true;
}

void PCTextureMgr::UnloadPalette(int32_t n) {
    if (!PaletteInRange(n, "PCTextureMgr::UnloadPalette")) return;
    m_palettes[size_t(n)].reset();
    // Textures using the palette are released with it. Loading the palette again doesn't bring
    // them back; they have to be loaded again as well.
    for (auto &texture : m_textures)
        if (texture->m_bPaletted && texture->m_iPalette == n) texture->Release();
}

void PCTextureMgr::SetTexturePalette(int32_t t, int32_t p) {
    if (PCTexture *texture = Slot(t, "PCTextureMgr::SetTexturePalette")) {
        // The palette number isn't checked here. While it names no loaded palette, BindTexture
        // skips the conversion and the texture stays dirty until one is there.
        texture->m_iPalette = p;
        texture->m_bDirty = true;
    }
}

void PCTextureMgr::CopyTexture(int32_t t, int32_t s) {
    PCTexture *target = Slot(t, "PCTextureMgr::CopyTexture"), *source = Slot(s, "PCTextureMgr::CopyTexture");
    if (target && source) target->CopyFrom(*source);
}

// Numbers that name nothing, including -1, empty slots and shadows that don't exist, bind null, so
// the stage never keeps the texture of an earlier draw.
void PCTextureMgr::BindTexture(uint32_t stage, int32_t n) {
    if (!m_device) return;
    d3d::Texture *bound = nullptr;
    if (uint32_t(n) & kShadowBit && n != -1) {
        uint32_t shadow = uint32_t(n) & ~kShadowBit;
        if (shadow >= uint32_t(MaxShadows))
            LOG_Printf("PCTextureMgr::BindTexture(): Maximum number of shadows exceeded\n");
        else if (shadow < m_shadows.size())
            bound = m_shadows[shadow]->m_pTexture;
    } else if (n >= 0 && size_t(n) < m_textures.size()) {
        PCTexture &texture = *m_textures[size_t(n)];
        // Conversion waits until here, so several palette changes between two binds cost one
        // conversion.
        if (texture.m_bPaletted && texture.m_bDirty)
            if (const uint32_t *palette = Palette(texture.m_iPalette)) texture.Convert(palette);
        bound = texture.m_pTexture;
    }
    m_device->SetTexture(stage, bound);
}

void PCTextureMgr::BindTextureObject(uint32_t stage, const PCNamedTexture *texture) {
    if (m_device) m_device->SetTexture(stage, texture ? texture->texture : nullptr);
}

void PCTextureMgr::SetShadowRenderTarget(int32_t n) {
    if (n >= 0 && size_t(n) < m_shadows.size()) m_shadows[size_t(n)]->SetAsRenderTarget();
}

void PCTextureMgr::CreateShadowTextures() {
    PCRenderSettings settings = PCRender_ReadSettings();
    m_shadowSize = 0;
    // Without the R5G6B5 target capability or with a level of 0 or less the size stays 0 and no
    // targets are made; level 1 gives 128 a side, higher levels 256.
    if (settings.caps2 & PCCAPS2_R5G6B5Targets) m_shadowSize = settings.shadowLevel <= 0 ? 0
                                                               : settings.shadowLevel == 1 ? 128
                                                                                           : 256;
    if (!m_shadowSize || !m_device) return;
    m_shadows.clear();
    d3d::Viewport viewport{0, 0, m_shadowSize, m_shadowSize, 0.0f, 1.0f};
    m_device->SetViewport(&viewport);
    for (int32_t i = 0; i < MaxShadows; ++i) {
        auto shadow = std::make_unique<PCTexture>();
        if (shadow->Create(m_shadowSize, m_shadowSize, 1, d3d::USAGE_RENDERTARGET, d3d::FMT_R5G6B5,
                           d3d::POOL_DEFAULT) == d3d::OK) {
            shadow->SetAsRenderTarget();
            // Cleared to black, which darkens nothing when a shadow is projected as the
            // destination times one minus its colour.
            m_device->Clear(0, nullptr, d3d::CLEAR_TARGET, 0, 1.0f, 0);
        }
        // Added even when creation failed, so that position n in the list remains shadow n;
        // binding such an entry gives a null texture.
        m_shadows.push_back(std::move(shadow));
    }
}

void PCTextureMgr::ReleaseShadowTextures() {
    m_shadows.clear();
    m_shadowSize = 0;
}

// A Direct3D 9 reset fails while POOL_DEFAULT resources are alive, so slots and shadow targets let
// go of theirs. Named textures are in the managed pool and stay.
void PCTextureMgr::ReleaseDeviceObjects() {
    ReleaseShadowTextures();
    for (auto &texture : m_textures) texture->ReleaseDevice();
}

void PCTextureMgr::RestoreDeviceObjects() {
    for (auto &texture : m_textures) texture->RestoreAfterReset();
    // Shadow targets have no staging copy to rebuild from, so they are created afresh at the size
    // the current settings give.
    CreateShadowTextures();
}

void PCTextureMgr::Clear() {
    m_palettes.clear();
    m_shadows.clear();
    m_shadowSize = 0;
    m_textures.clear();
    // Named textures are deleted whatever their reference count, so pointers handed out earlier
    // must not be used after this.
    for (auto &[name, texture] : m_named) {
        Drop(texture->texture);
        delete texture;
    }
    m_named.clear();
    m_device = nullptr; // the device goes with the close: nothing binds to it after
}

// A name already present returns the existing entry with one more reference, and the data, size
// and levels passed are ignored. A failed creation registers nothing, so a later call tries again.
PCNamedTexture *PCTextureMgr::CreateTextureFromMemory(const char *name, const void *data, uint32_t size,
                                                      uint32_t levels) {
    auto found = m_named.find(name);
    if (found != m_named.end()) {
        ++found->second->refCount;
        return found->second;
    }
    d3d::Texture *texture = nullptr;
    d3d::Result result = m_device ? d3d::D3DXCreateTextureFromFileInMemoryEx(
                                        m_device, data, size, d3d::D3DX_DEFAULT, d3d::D3DX_DEFAULT, levels, 0,
                                        d3d::Format(d3d::D3DX_DEFAULT), d3d::POOL_MANAGED, d3d::D3DX_DEFAULT,
                                        d3d::D3DX_DEFAULT, 0, nullptr, nullptr, &texture)
                                  : d3d::ERR_INVALIDCALL;
    if (result != d3d::OK) {
        D3DError("PCTextureMgr::CreateTextureFromMemory", "D3DXCreateTextureFromFileInMemoryEx", result);
        return nullptr;
    }
    d3d::SurfaceDesc desc;
    // The size is read back from the texture because D3DX, given default dimensions, may round the
    // image's size up to powers of two.
    texture->GetLevelDesc(0, &desc);
    auto *entry = new PCNamedTexture{1, name, texture, desc.width, desc.height};
    m_named.emplace(entry->name, entry);
    return entry;
}

// A hit counts as a new reference, so each successful call needs its own ReleaseTexture.
PCNamedTexture *PCTextureMgr::FindTexture(const char *name) {
    auto found = m_named.find(name ? name : "");
    if (found == m_named.end()) return nullptr;
    ++found->second->refCount;
    return found->second;
}

void PCTextureMgr::ReleaseTexture(PCNamedTexture *texture) {
    if (!texture) return;
    // The last reference takes the name out of the map before the entry is deleted, as the erase
    // reads the name from the entry. With a count of 2, only the count drops and the name can
    // still be found.
    if (texture->refCount == 1) m_named.erase(texture->name);
    if (--texture->refCount > 0) return;
    Drop(texture->texture);
    delete texture;
}
