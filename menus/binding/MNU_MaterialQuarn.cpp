/*
 * Gives each material its texture by bare file name, reading a file only when the renderer has no
 * texture of that name. A load tries the pack and then the disk, and the bytes become a new named
 * texture. Inheriting takes a further reference to another material's texture by looking its name
 * up again, so each material releases only what it took itself.
 */
#include "menus/binding/MNU_MaterialQuarn.h"

#include "base/log.h"
#include "menus/binding/MNU_EngineLinks.h"
#include "menus/binding/MNU_FileQuarn.h"

#include <cstdint>

namespace {

// The bare file name: what follows the last separator.
std::string BareName(const std::string &path) {
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

MNU_CMaterialQuarn::~MNU_CMaterialQuarn() { ReleaseTexture(); }

void MNU_CMaterialQuarn::ReleaseTexture() {
    // Nulling the pointer keeps one reference from being given back twice, since reloads,
    // inheritance and the destructor all come through here.
    MNU_ReleaseTexture(m_pTexture);
    m_pTexture = nullptr;
}

bool MNU_CMaterialQuarn::LoadTexture(MNU_CPackage *, const char *folder, const char *file) {
    // Stored before any check so the error line can name the path even when it is refused.
    m_Path = std::string(folder ? folder : "") + (file ? file : "");
    ReleaseTexture();
    const std::string name = BareName(file ? file : "");
    std::vector<uint8_t> buffer;
    if (m_Path.size() <= MNU_kMaxPath && !name.empty()) {
        m_pTexture = MNU_FindTexture(name.c_str());
        // The disk is tried only after the pack misses, and the buffer is filled only when the
        // name lookup failed.
        if (!m_pTexture && (LoadFileFromPack(m_Path, buffer) || LoadFileFromDisk(m_Path, buffer)))
            m_pTexture = MNU_CreateTexture(name.c_str(), buffer.data(), uint32_t(buffer.size()), 2);
    }
    if (m_pTexture) return true;
    LOG_Printf("[Error] MNU_CMaterialQuarn::LoadTexture() - Unable to load '%s'\n", m_Path.c_str());
    return false;
}

bool MNU_CMaterialQuarn::LoadFileFromPack(const std::string &path, std::vector<uint8_t> &buffer) {
    return MNU_ReadFromPack(path, buffer);
}

bool MNU_CMaterialQuarn::LoadFileFromDisk(const std::string &path, std::vector<uint8_t> &buffer) {
    switch (MNU_ReadFromDisk(path, buffer)) {
    case E_READ_DONE: return true;
    case E_READ_EMPTY:
        LOG_Printf("[Error] MNU_CMaterialQuarn::LoadFileFromDisk() - Texture file '%s' is empty\n", path.c_str());
        return false;
    case E_READ_MISSING: break;
    }
    LOG_Printf("[Error] MNU_CMaterialQuarn::LoadFileFromDisk() - Texture file '%s' was not found\n", path.c_str());
    return false;
}

void MNU_CMaterialQuarn::InheritTexture(MNU_CMaterial *source, MNU_CMaterial *previousSource) {
    auto *previous = static_cast<MNU_CMaterialQuarn *>(previousSource);
    // A texture equal to the previous source's counts as inherited and is dropped to make room for
    // the new source's. A different texture is the material's own and stays, and naming the
    // material itself as source releases nothing.
    if (previous && source != this && m_pTexture && m_pTexture == previous->m_pTexture) ReleaseTexture();
    auto *from = static_cast<MNU_CMaterialQuarn *>(source);
    if (!m_pTexture && from && from->m_pTexture && MNU_gst_EngineLinks.pfnsz_TextureName)
        m_pTexture = MNU_FindTexture(MNU_gst_EngineLinks.pfnsz_TextureName(from->m_pTexture));
}

void MNU_CMaterialQuarn::GetTextureSize(MNU_Point &size) const {
    size = {};
    if (!m_pTexture || !MNU_gst_EngineLinks.pfnv_TextureSize) return;
    uint32_t width = 0, height = 0;
    MNU_gst_EngineLinks.pfnv_TextureSize(m_pTexture, &width, &height);
    // The size is narrowed to 16 bits, so it holds up to 32767 a side; with no texture it stays
    // zero.
    size = {int16_t(width), int16_t(height)};
}
