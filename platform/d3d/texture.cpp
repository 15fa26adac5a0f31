// Textures and surfaces.
//
// A texture keeps one Image per level. Lockable textures (managed, system
// memory, dynamic) hold their pixels in the CPU copy in Direct3D's layout;
// PrepareForDraw, on the render thread, creates the OpenGL texture with
// immutable storage and uploads the levels marked dirty. Render-target
// textures have no CPU copy: their pixels exist only in OpenGL. A surface is
// either a level of a texture (it shares the texture's reference count, as in
// Direct3D) or an image of its own: a render target or back buffer (an
// OpenGL texture), a depth surface (a renderbuffer), or a plain surface (CPU
// copy only).
#include "platform/d3d/device.h"
#include "platform/d3d/gl_api.h"
#include "platform/d3d/resource.h"

#include <algorithm>

namespace d3d {

namespace {

// Fails on a null output, on an image that is already locked and on one without a CPU copy, so
// each image holds at most one lock at a time.
Result LockImage(Image &image, LockedRect *locked, const Rect *rect) {
    if (locked == nullptr || image.locked || image.bytes.empty()) return ERR_INVALIDCALL;
    uint32_t pitch = ImagePitch(image.format, image.width);
    size_t offset = 0;
    if (rect != nullptr) {
        // Right and bottom are exclusive, so they may equal the image size; an empty or inverted
        // rectangle is refused.
        if (rect->left < 0 || rect->top < 0 || rect->right > int32_t(image.width) ||
            rect->bottom > int32_t(image.height) || rect->left >= rect->right || rect->top >= rect->bottom)
            return ERR_INVALIDCALL;
        // Compressed pixels are stored as 4x4 blocks, so the offset counts blocks, not pixels: in
        // DXT1, left 8 and top 4 give one pitch plus 2 * 8 bytes. A corner inside a block rounds
        // down to that block's start.
        if (IsCompressed(image.format))
            offset = size_t(rect->top / 4) * pitch + size_t(rect->left / 4) * (image.format == FMT_DXT1 ? 8 : 16);
        else
            offset = size_t(rect->top) * pitch + size_t(rect->left) * BytesPerPixel(image.format);
    }
    image.locked = true;
    locked->pitch = int32_t(pitch);
    locked->bits = image.bytes.data() + offset;
    return OK;
}

// Sends the whole level, whatever part was locked. Uncompressed rows are read with the context's
// current unpack settings, which must agree with the pitch from ImagePitch.
void UploadLevel(GLuint name, uint32_t level, const Image &image) {
    GlFormat f;
    GlFormatOf(image.format, &f);
    if (IsCompressed(image.format))
        glCompressedTextureSubImage2D(name, GLint(level), 0, 0, GLsizei(image.width), GLsizei(image.height), f.internal,
                                      GLsizei(image.bytes.size()), image.bytes.data());
    else
        glTextureSubImage2D(name, GLint(level), 0, 0, GLsizei(image.width), GLsizei(image.height), f.format, f.type,
                            image.bytes.data());
}

// Needs a current GL context. A format that GlFormatOf rejects gives 0 before any GL object is
// made.
GLuint CreateTextureStorage(Format format, uint32_t levels, uint32_t width, uint32_t height) {
    GlFormat f;
    if (!GlFormatOf(format, &f)) return 0;
    GLuint name = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &name);
    glTextureStorage2D(name, GLsizei(levels), f.internal, GLsizei(width), GLsizei(height));
    glTextureParameteri(name, GL_TEXTURE_MAX_LEVEL, GLint(levels - 1));
    return name;
}

} // namespace

// Makes no GL call itself. Each level halves the size but stops at 1: 16x4 with four levels gives
// 16x4, 8x2, 4x1 and 2x1.
Texture::Texture(Device *device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
                 Pool pool)
    : Resource(device, pool == POOL_DEFAULT), m_usage(usage), m_format(format), m_pool(pool) {
    bool cpuCopy = !(usage & USAGE_RENDERTARGET);
    for (uint32_t i = 0; i < levels; ++i) {
        Image image;
        image.width = std::max(1u, width >> i);
        image.height = std::max(1u, height >> i);
        image.format = format;
        // Render-target levels keep an empty vector, and that emptiness is what LockImage and
        // MarkAllDirty test for.
        if (cpuCopy) image.bytes.assign(size_t(ImagePitch(format, image.width)) * ImageRows(format, image.height), 0);
        image.dirty = cpuCopy;
        m_levels.push_back(std::move(image));
    }
    m_surfaces.resize(levels);
}

Texture::~Texture() { m_link->DeleteGl(DeviceLink::TEXTURE, m_gl); }

Result Texture::GetLevelDesc(uint32_t level, SurfaceDesc *desc) const {
    if (level >= m_levels.size() || desc == nullptr) return ERR_INVALIDCALL;
    *desc = {m_format, RTYPE_SURFACE, m_usage, m_pool, m_levels[level].width, m_levels[level].height};
    return OK;
}

Result Texture::GetSurfaceLevel(uint32_t level, Surface **surface) {
    if (level >= m_levels.size() || surface == nullptr) return ERR_INVALIDCALL;
    // The level's surface is made on first request and kept by the texture, so later calls return
    // the same pointer. The reference added below is on the texture, where the surface's Release
    // gives it back.
    if (!m_surfaces[level]) m_surfaces[level].reset(new Surface(this, level));
    AddRef();
    *surface = m_surfaces[level].get();
    return OK;
}

// The flags are ignored, so a lock taken only for reading also marks its level dirty when it is
// unlocked.
Result Texture::LockRect(uint32_t level, LockedRect *locked, const Rect *rect, uint32_t) {
    if (level >= m_levels.size()) return ERR_INVALIDCALL;
    // Default-pool textures are written through UpdateTexture unless dynamic.
    if (m_pool == POOL_DEFAULT && !(m_usage & USAGE_DYNAMIC)) return ERR_INVALIDCALL;
    return LockImage(m_levels[level], locked, rect);
}

Result Texture::UnlockRect(uint32_t level) {
    if (level >= m_levels.size() || !m_levels[level].locked) return ERR_INVALIDCALL;
    m_levels[level].locked = false;
    m_levels[level].dirty = true;
    // Set after the level's own flag: the release store pairs with the acquire exchange in
    // PrepareForDraw, which then sees the level flag and the pixels written before it.
    m_dirty.store(true, std::memory_order_release);
    return OK;
}

void Texture::MarkAllDirty() {
    // Levels without a CPU copy stay clean, since there is nothing to upload from.
    for (Image &image : m_levels) image.dirty = !image.bytes.empty();
    m_dirty.store(true, std::memory_order_release);
}

uint32_t Texture::PrepareForDraw() {
    // Textures in these two pools get no GL object; 0 tells the caller there is nothing to bind.
    if (m_pool == POOL_SYSTEMMEM || m_pool == POOL_SCRATCH) return 0;
    if (m_gl == 0) {
        m_gl = CreateTextureStorage(m_format, uint32_t(m_levels.size()), m_levels[0].width, m_levels[0].height);
        // New storage has undefined contents, so every level with a CPU copy must be sent,
        // whatever its flag said before.
        MarkAllDirty();
    }
    // The flag is cleared before the uploads, so an unlock that comes during the loop raises it
    // again and the next call walks the levels once more.
    if (m_dirty.exchange(false, std::memory_order_acquire)) {
        for (uint32_t i = 0; i < m_levels.size(); ++i) {
            if (!m_levels[i].dirty) continue;
            m_levels[i].dirty = false;
            UploadLevel(m_gl, i, m_levels[i]);
        }
    }
    return m_gl;
}

// Only a plain surface gets pixels here. The colour, back buffer and depth kinds wait for CreateGl
// to make their storage.
Surface::Surface(Device *device, Kind kind, uint32_t width, uint32_t height, Format format, Pool pool, uint32_t usage)
    : Resource(device, pool == POOL_DEFAULT && kind != Kind::BackBuffer), m_kind(kind), m_pool(pool), m_usage(usage) {
    m_image.width = width;
    m_image.height = height;
    m_image.format = format;
    if (kind == Kind::Plain) m_image.bytes.assign(size_t(ImagePitch(format, width)) * ImageRows(format, height), 0);
}

// Takes no reference on the parent: the texture owns this surface, and a counted reference back
// would keep both alive for good. m_image stays unused, because image() goes to the parent's
// level.
Surface::Surface(Texture *parent, uint32_t level)
    : Resource(parent->GetDevice(), false), m_kind(Kind::TextureLevel), m_parent(parent), m_level(level),
      m_pool(parent->pool()), m_usage(parent->usage()) {}

Surface::~Surface() {
    m_link->DeleteGl(DeviceLink::TEXTURE, m_glTexture);
    m_link->DeleteGl(DeviceLink::RENDERBUFFER, m_glRenderbuffer);
}

// Holding a level's surface therefore keeps the whole texture alive.
uint32_t Surface::AddRef() { return m_parent ? m_parent->AddRef() : Resource::AddRef(); }
uint32_t Surface::Release() { return m_parent ? m_parent->Release() : Resource::Release(); }

Image &Surface::image() { return m_parent ? m_parent->level(m_level) : m_image; }
const Image &Surface::image() const { return m_parent ? m_parent->level(m_level) : m_image; }

Result Surface::GetDesc(SurfaceDesc *desc) const {
    if (desc == nullptr) return ERR_INVALIDCALL;
    const Image &im = image();
    *desc = {im.format, RTYPE_SURFACE, m_usage, m_pool, im.width, im.height};
    return OK;
}

Result Surface::LockRect(LockedRect *locked, const Rect *rect, uint32_t flags) {
    // Going through the texture applies its pool rule and, at unlock, its dirty marking.
    if (m_parent) return m_parent->LockRect(m_level, locked, rect, flags);
    if (m_kind != Kind::Plain) return ERR_INVALIDCALL;
    return LockImage(m_image, locked, rect);
}

Result Surface::UnlockRect() {
    if (m_parent) return m_parent->UnlockRect(m_level);
    if (!m_image.locked) return ERR_INVALIDCALL;
    // No dirty mark is needed, because a plain surface has no GL copy to refresh.
    m_image.locked = false;
    return OK;
}

// Can be called repeatedly, since storage is made only while the name is still 0. Plain surfaces
// and texture levels answer false.
bool Surface::CreateGl() {
    if (m_kind == Kind::Depth) {
        if (m_glRenderbuffer == 0) {
            GlFormat f;
            if (!GlFormatOf(m_image.format, &f)) return false;
            glCreateRenderbuffers(1, &m_glRenderbuffer);
            glNamedRenderbufferStorage(m_glRenderbuffer, f.internal, GLsizei(m_image.width), GLsizei(m_image.height));
        }
        return true;
    }
    if (m_kind == Kind::Color || m_kind == Kind::BackBuffer) {
        if (m_glTexture == 0) m_glTexture = CreateTextureStorage(m_image.format, 1, m_image.width, m_image.height);
        return m_glTexture != 0;
    }
    return false;
}

// For a texture level this also uploads pending changes, so it belongs on the render thread. A
// plain surface yields no texture.
uint32_t Surface::glTexture() {
    if (m_parent) return m_parent->PrepareForDraw();
    CreateGl();
    return m_glTexture;
}

} // namespace d3d
