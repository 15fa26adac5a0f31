// Render targets, the depth surface, viewport and scissor, and the copies
// between images: StretchRect (OpenGL blits; every colour image has row 0 at
// the top, so rectangles map one to one), read-backs into system-memory
// surfaces, the front-buffer capture and UpdateTexture (CPU copies only, so it
// may run on any thread).
#include "platform/d3d/device.h"

#include "platform/d3d/gl_api.h"
#include "platform/d3d/gl_backend.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

namespace d3d {

namespace {

// Colour images that live in OpenGL: targets, the back buffer, levels of
// render-target textures.
bool IsGlColor(Surface *s) {
    // Null counts as not an OpenGL image, so callers that require a true result need no null check
    // of their own.
    if (s == nullptr) return false;
    // Levels of default-pool textures count even when the texture is not a render target. They can
    // be a StretchRect source, while SetRenderTarget and the StretchRect destination apply a
    // stricter test.
    if (s->kind() == Surface::Kind::TextureLevel) return s->parent()->isRenderTarget() || s->pool() == POOL_DEFAULT;
    return s->kind() == Surface::Kind::Color || s->kind() == Surface::Kind::BackBuffer;
}

// Right and bottom are exclusive, so {0, 0, 640, 480} just fits a 640x480 image. Empty and
// inverted rectangles fail, which also rules out mirrored blits.
bool RectInside(const Rect &r, const Image &image) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= int32_t(image.width) &&
           r.bottom <= int32_t(image.height);
}

Rect Whole(const Image &image) { return {0, 0, int32_t(image.width), int32_t(image.height)}; }

} // namespace

Result Device::GetBackBuffer(uint32_t swapChain, uint32_t index, uint32_t, Surface **surface) {
    if (swapChain != 0 || index != 0 || surface == nullptr) return ERR_INVALIDCALL;
    // The caller receives its own reference and must release it.
    m_backBuffer->AddRef();
    *surface = m_backBuffer;
    return OK;
}

Result Device::GetDepthStencilSurface(Surface **surface) {
    if (surface == nullptr) return ERR_INVALIDCALL;
    *surface = m_gl->depth;
    // With no depth surface set, the caller's pointer has already been cleared to null, and no
    // reference is taken.
    if (*surface == nullptr) return ERR_NOTFOUND;
    (*surface)->AddRef();
    return OK;
}

Result Device::SetDepthStencilSurface(Surface *surface) {
    // Null is allowed and means drawing without a depth surface; any other surface must be of the
    // Depth kind.
    if (surface != nullptr && surface->kind() != Surface::Kind::Depth) return ERR_INVALIDCALL;
    Rebind(m_gl->depth, surface);
    m_gl->Invalidate(DIRTY_TARGETS);
    return OK;
}

Result Device::GetRenderTarget(uint32_t index, Surface **surface) {
    if (index != 0 || surface == nullptr) return ERR_INVALIDCALL;
    // The target is used without a null check because SetRenderTarget never accepts null. Keep
    // that rule if targets ever become optional.
    m_gl->target->AddRef();
    *surface = m_gl->target;
    return OK;
}

Result Device::SetRenderTarget(uint32_t index, Surface *surface) {
    if (index != 0 || !IsGlColor(surface)) return ERR_INVALIDCALL;
    if (surface->kind() == Surface::Kind::TextureLevel && !surface->parent()->isRenderTarget()) return ERR_INVALIDCALL;
    Rebind(m_gl->target, surface);
    // Setting a target resets the viewport and scissor to the whole target.
    const Image &im = surface->image();
    m_gl->viewport = {0, 0, im.width, im.height, 0.0f, 1.0f};
    m_gl->scissor = Whole(im);
    m_gl->Invalidate(DIRTY_TARGETS | DIRTY_VIEWPORT | DIRTY_SCISSOR);
    // The viewport has just changed, so the uniform version goes up as it does in SetViewport. A
    // scissor change alone does not raise it.
    ++m_gl->uniformVersion;
    return OK;
}

Result Device::SetViewport(const Viewport *vp) {
    if (vp == nullptr) return ERR_INVALIDCALL;
    const Image &im = m_gl->target->image();
    // The sums are 64-bit because x = 0xFFFFFFFF with width 2 would wrap to 1 in 32 bits and pass.
    // Equal minZ and maxZ are allowed.
    if (vp->width == 0 || vp->height == 0 || uint64_t(vp->x) + vp->width > im.width ||
        uint64_t(vp->y) + vp->height > im.height || vp->minZ < 0.0f || vp->maxZ > 1.0f || vp->minZ > vp->maxZ)
        return ERR_INVALIDCALL;
    m_gl->viewport = *vp;
    m_gl->Invalidate(DIRTY_VIEWPORT);
    ++m_gl->uniformVersion;
    return OK;
}

Result Device::GetViewport(Viewport *vp) const {
    if (vp == nullptr) return ERR_INVALIDCALL;
    *vp = m_gl->viewport;
    return OK;
}

Result Device::SetScissorRect(const Rect *rect) {
    if (rect == nullptr) return ERR_INVALIDCALL;
    m_gl->scissor = *rect;
    m_gl->Invalidate(DIRTY_SCISSOR);
    return OK;
}

Result Device::StretchRect(Surface *source, const Rect *sourceRect, Surface *dest, const Rect *destRect,
                           TextureFilter filter) {
    if (!Ready() || !IsGlColor(source) || !IsGlColor(dest) || source == dest) return ERR_INVALIDCALL;
    if (dest->kind() == Surface::Kind::TextureLevel && !dest->parent()->isRenderTarget()) return ERR_INVALIDCALL;
    // A missing rectangle stands for the whole image. The two may differ in size, in which case
    // the blit scales.
    Rect s = sourceRect ? *sourceRect : Whole(source->image());
    Rect d = destRect ? *destRect : Whole(dest->image());
    if (!RectInside(s, source->image()) || !RectInside(d, dest->image())) return ERR_INVALIDCALL;
    // Source and destination go on two framebuffers kept by the backend, so the framebuffer used
    // for drawing keeps its attachments.
    if (!GlBackend::AttachColor(m_gl->readFramebuffer(), source) || !GlBackend::AttachColor(m_gl->drawFramebuffer(), dest))
        return ERR_INVALIDCALL;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_gl->readFramebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_gl->drawFramebuffer());
    // OpenGL clips blits to the scissor box, so a scissor left on by an earlier draw would cut the
    // copy short.
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, d.top, d.right, d.bottom, GL_COLOR_BUFFER_BIT,
                      filter == TEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
    // The blit changed the framebuffer bindings and the scissor switch behind the backend's back.
    // Marking both makes the next draw set them again.
    m_gl->Invalidate(DIRTY_TARGETS | DIRTY_SCISSOR);
    return OK;
}

Result Device::GetRenderTargetData(Surface *target, Surface *dest) {
    if (!Ready() || !IsGlColor(target) || dest == nullptr || IsGlColor(dest)) return ERR_INVALIDCALL;
    const Image &from = target->image();
    Image &to = dest->image();
    GlFormat f;
    // The read copies pixels one to one, so size and format must match exactly, and the
    // destination must have CPU memory to write to.
    if (to.bytes.empty() || to.width != from.width || to.height != from.height || to.format != from.format ||
        !GlFormatOf(to.format, &f) || f.format == 0)
        return ERR_INVALIDCALL;
    if (!GlBackend::AttachColor(m_gl->readFramebuffer(), target)) return ERR_INVALIDCALL;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_gl->readFramebuffer());
    glReadPixels(0, 0, GLsizei(to.width), GLsizei(to.height), f.format, f.type, to.bytes.data());
    // Only the read binding moved here, but DIRTY_TARGETS is what gets the bindings restored.
    m_gl->Invalidate(DIRTY_TARGETS);
    return OK;
}

Result Device::GetFrontBufferData(uint32_t swapChain, Surface *dest) {
    if (!Ready() || swapChain != 0 || dest == nullptr || m_frontTexture == 0) return ERR_INVALIDCALL;
    Image &to = dest->image();
    if (to.bytes.empty() || to.format != FMT_A8R8G8B8) return ERR_INVALIDCALL;
    uint32_t w = m_params.backBufferWidth, h = m_params.backBufferHeight;
    // The picture is read in full into a temporary first, because the window may lie partly
    // outside the destination and its rows then need cropping.
    std::vector<uint8_t> pixels(size_t(w) * h * 4);
    // This replaces the read framebuffer's attachment, which does no harm because StretchRect and
    // GetRenderTargetData attach their own source before each use.
    glNamedFramebufferTexture(m_gl->readFramebuffer(), GL_COLOR_ATTACHMENT0, m_frontTexture, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_gl->readFramebuffer());
    // BGRA bytes are the memory order of A8R8G8B8 on a little-endian machine, so rows can be
    // copied unchanged.
    glReadPixels(0, 0, GLsizei(w), GLsizei(h), GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    m_gl->Invalidate(DIRTY_TARGETS);
    // The front buffer is the screen: the window's picture sits at its position.
    int x = 0, y = 0;
    // A full-screen picture stays at 0, 0.
    if (m_params.windowed) SDL_GetWindowPosition(m_window, &x, &y);
    for (uint32_t row = 0; row < h; ++row) {
        int64_t ty = int64_t(y) + row;
        if (ty < 0 || ty >= int64_t(to.height)) continue;
        // Clips the row to the destination. With x = -10, a 640-pixel window and a 1920-pixel
        // destination, first is 10 and last is 640, so 630 pixels go to column 0. Pixels the
        // window does not cover keep their old contents.
        int64_t first = std::max<int64_t>(0, -int64_t(x));
        int64_t last = std::min<int64_t>(w, int64_t(to.width) - x);
        if (first >= last) continue;
        std::memcpy(to.bytes.data() + size_t(ty) * to.width * 4 + size_t(x + first) * 4,
                    pixels.data() + (size_t(row) * w + size_t(first)) * 4, size_t(last - first) * 4);
    }
    return OK;
}

Result Device::UpdateTexture(Texture *source, Texture *dest) {
    if (source == nullptr || dest == nullptr || source->pool() != POOL_SYSTEMMEM || dest->pool() != POOL_DEFAULT ||
        source->format() != dest->format() || dest->isRenderTarget())
        return ERR_INVALIDCALL;
    // The source level whose size matches the destination's first level starts the copy.
    uint32_t first = 0;
    // A 256x256 source with 9 levels and a 64x64 destination with 7 give first = 2, and the 7
    // levels left are just enough.
    while (first < source->GetLevelCount() && (source->level(first).width != dest->level(0).width ||
                                               source->level(first).height != dest->level(0).height))
        ++first;
    // The search may run off the end without a match, so that is tested before the remaining
    // levels are counted.
    if (first == source->GetLevelCount() || source->GetLevelCount() - first < dest->GetLevelCount())
        return ERR_INVALIDCALL;
    for (uint32_t i = 0; i < dest->GetLevelCount(); ++i) dest->level(i).bytes = source->level(first + i).bytes;
    // Only the CPU copies have changed so far. Without this mark the destination's OpenGL texture
    // would keep its old picture.
    dest->MarkAllDirty();
    return OK;
}

} // namespace d3d
