// Device life cycle: creation on a window's OpenGL context, the implicit swap
// chain (back buffer, last presented image, automatic depth surface), Reset,
// scenes, Clear, Present and the gamma ramp.
#include "platform/d3d/device.h"
#include "platform/driver_allocations.h"

#include "platform/d3d/gl_api.h"
#include "platform/d3d/gl_backend.h"
#include "platform/debug_output.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace d3d {

namespace {

// Makes one triangle out of gl_VertexID alone, with corners (-1,-1), (3,-1) and (-1,3). It covers
// the whole window, and no vertex buffer is needed.
const char *kGammaVertex =
    "#version 130\n"
    "void main() {\n"
    "    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);\n"
    "    gl_Position = vec4(p, 0.0, 1.0);\n}\n";
// The window is bottom-up, the back buffer top-down: read row (height - 1 - y).
const char *kGammaFragment =
    "#version 130\n"
    "uniform sampler2D image;\nuniform sampler2D ramp;\nuniform vec4 scale;\n"
    "void main() {\n"
    "    ivec2 at = ivec2(gl_FragCoord.x * scale.x, scale.w - 1.0 - floor(gl_FragCoord.y * scale.y));\n"
    "    vec3 c = texelFetch(image, at, 0).rgb;\n"
    "    ivec3 i = ivec3(c * 255.0 + 0.5);\n"
    "    gl_FragColor = vec4(texelFetch(ramp, ivec2(i.r, 0), 0).r, texelFetch(ramp, ivec2(i.g, 0), 0).g,\n"
    "                        texelFetch(ramp, ivec2(i.b, 0), 0).b, 1.0);\n}\n";

// True when the ramp changes nothing. Entry i is the byte repeated in both halves, so 0 maps to 0,
// 128 to 0x8080 and 255 to 0xFFFF; the constructor fills m_gamma with the same formula.
bool IdentityRamp(const GammaRamp &ramp) {
    for (int i = 0; i < 256; ++i) {
        uint16_t v = uint16_t(i << 8 | i);
        if (ramp.red[i] != v || ramp.green[i] != v || ramp.blue[i] != v) return false;
    }
    return true;
}

// The sampler units set here, 0 for the image and 1 for the ramp, must match the units that
// DrawGammaCorrected binds.
GLuint LinkGammaProgram() {
    GLuint program = glCreateProgram();
    for (auto [type, text] : {std::pair{GL_VERTEX_SHADER, kGammaVertex}, std::pair{GL_FRAGMENT_SHADER, kGammaFragment}}) {
        GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        // Only marks the shader for deletion: it lives on while it is attached to the program and
        // goes away with it.
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    glProgramUniform1i(program, glGetUniformLocation(program, "image"), 0);
    glProgramUniform1i(program, glGetUniformLocation(program, "ramp"), 1);
    return program;
}

} // namespace

// Needs the OpenGL context to be current on the calling thread, which becomes the render thread.
// No swap chain is made here: m_backBuffer is null until ApplyPresentParameters has succeeded, and
// Reset and Present use it without a test.
Device::Device(SDL_Window *window, void *context, const Caps &caps, bool clipControl, bool s3tc)
    : m_owner(std::this_thread::get_id()), m_window(window), m_context(context), m_caps(caps), m_s3tc(s3tc),
      m_link(std::make_shared<DeviceLink>()) {
    m_link->device = this;
    m_gl = std::make_unique<GlBackend>(clipControl, 24);
    glCreateBuffers(1, &m_userBuffer);
    for (int i = 0; i < 256; ++i) m_gamma.red[i] = m_gamma.green[i] = m_gamma.blue[i] = uint16_t(i << 8 | i);
}

// Tears down in dependency order: bindings drop their references first, then the device drops its
// own, then the names waiting in the graveyard are deleted. The context goes last, because the
// OpenGL deletions before it need it to be current.
Device::~Device() {
    for (uint32_t i = 0; i < kMaxStages; ++i) Rebind(m_gl->textures[i], static_cast<Texture *>(nullptr));
    for (uint32_t i = 0; i < kMaxStreams; ++i) Rebind(m_gl->streams[i].buffer, static_cast<VertexBuffer *>(nullptr));
    Rebind(m_gl->indices, static_cast<IndexBuffer *>(nullptr));
    Rebind(m_gl->decl, static_cast<VertexDeclaration *>(nullptr));
    Rebind(m_gl->vs, static_cast<Shader *>(nullptr));
    Rebind(m_gl->ps, static_cast<Shader *>(nullptr));
    Rebind(m_gl->target, static_cast<Surface *>(nullptr));
    Rebind(m_gl->depth, static_cast<Surface *>(nullptr));
    for (auto &entry : m_fvfDecls) entry.second->Release();
    if (m_backBuffer) m_backBuffer->Release();
    if (m_depth) m_depth->Release();
    m_link->DrainGraveyard();
    glDeleteTextures(1, &m_frontTexture);
    glDeleteTextures(1, &m_gammaTexture);
    glDeleteProgram(m_gammaProgram);
    glDeleteBuffers(1, &m_userBuffer);
    m_gl.reset();
    {
        // The link is shared and can outlive the device, so its pointer is cleared under the lock
        // that also guards the default-pool set.
        std::lock_guard<std::mutex> hold(m_link->lock);
        m_link->device = nullptr;
        if (!m_link->defaultPool.empty())
            plat::DebugOutput("d3d: device released while default-pool resources are alive\n");
    }
    SDL_GL_DeleteContext(m_context);
}

uint32_t Device::AddRef() { return ++m_refs; }

uint32_t Device::Release() {
    uint32_t left = --m_refs;
    // The count is read into a local first, since no member may be touched after the delete.
    if (left == 0) delete this;
    return left;
}

// Gate at the start of calls that need the context. Besides checking the thread, it deletes the
// OpenGL names of resources released since the last call, and tells the backend to forget the
// shaders among them by serial number.
bool Device::Ready() {
    if (!OnRenderThread()) {
        plat::DebugOutput("d3d: device call off the render thread refused\n");
        return false;
    }
    for (uint32_t serial : m_link->DrainGraveyard()) m_gl->ForgetShader(serial);
    return true;
}

// Checks the parameters, fits the window and rebuilds the swap chain. It works on a copy in which
// zero sizes are filled in, and stores that in m_params only at the end. Reset must have unbound
// the old surfaces first, or the bindings would keep them alive past the releases here.
Result Device::ApplyPresentParameters(const PresentParameters &in) {
    PresentParameters params = in;
    if (params.backBufferFormat != FMT_A8R8G8B8 && params.backBufferFormat != FMT_X8R8G8B8 &&
        params.backBufferFormat != FMT_R5G6B5)
        return ERR_INVALIDCALL;
    if (params.enableAutoDepthStencil && params.autoDepthStencilFormat != FMT_D24S8 &&
        params.autoDepthStencilFormat != FMT_D16)
        return ERR_INVALIDCALL;
    // The mode is switched before the size is read, because going to or from full screen can
    // change the window size that stands in for a zero width or height.
    SDL_SetWindowFullscreen(m_window, params.windowed ? 0 : SDL_WINDOW_FULLSCREEN);
    int w = 0, h = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    // With a zero width and a window 800 wide, the back buffer gets 800; a window that reports no
    // size gives 1, so the texture is never empty.
    if (params.backBufferWidth == 0) params.backBufferWidth = uint32_t(w > 0 ? w : 1);
    if (params.backBufferHeight == 0) params.backBufferHeight = uint32_t(h > 0 ? h : 1);
    if (params.backBufferWidth > m_caps.maxTextureWidth || params.backBufferHeight > m_caps.maxTextureHeight)
        return ERR_INVALIDCALL;
    if (uint32_t(w) != params.backBufferWidth || uint32_t(h) != params.backBufferHeight)
        SDL_SetWindowSize(m_window, int(params.backBufferWidth), int(params.backBufferHeight));
    SDL_GL_SetSwapInterval(params.presentationInterval == PRESENT_INTERVAL_IMMEDIATE ? 0 : 1);

    if (m_backBuffer) m_backBuffer->Release();
    if (m_depth) m_depth->Release();
    m_depth = nullptr;
    // The last presented image has the old size and format. Setting the name to 0 makes the next
    // Present create a matching one; deleting the name 0 is ignored by OpenGL.
    glDeleteTextures(1, &m_frontTexture);
    m_frontTexture = 0;
    m_backBuffer = new Surface(this, Surface::Kind::BackBuffer, params.backBufferWidth, params.backBufferHeight,
                               params.backBufferFormat, POOL_DEFAULT, USAGE_RENDERTARGET);
    if (params.enableAutoDepthStencil)
        m_depth = new Surface(this, Surface::Kind::Depth, params.backBufferWidth, params.backBufferHeight,
                              params.autoDepthStencilFormat, POOL_DEFAULT, USAGE_DEPTHSTENCIL);
    m_params = params;
    return OK;
}

// Puts the pipeline back to its defaults on the current swap chain. It must run after
// ApplyPresentParameters, as it binds the new surfaces and takes the viewport and scissor size
// from m_params.
void Device::ResetStates() {
    for (uint32_t i = 0; i < kMaxStages; ++i) Rebind(m_gl->textures[i], static_cast<Texture *>(nullptr));
    for (uint32_t i = 0; i < kMaxStreams; ++i) {
        Rebind(m_gl->streams[i].buffer, static_cast<VertexBuffer *>(nullptr));
        m_gl->streams[i].offset = m_gl->streams[i].stride = 0;
    }
    Rebind(m_gl->indices, static_cast<IndexBuffer *>(nullptr));
    Rebind(m_gl->decl, static_cast<VertexDeclaration *>(nullptr));
    Rebind(m_gl->vs, static_cast<Shader *>(nullptr));
    Rebind(m_gl->ps, static_cast<Shader *>(nullptr));
    m_gl->SetDefaults(m_depth != nullptr);
    Rebind(m_gl->target, m_backBuffer);
    Rebind(m_gl->depth, m_depth);
    m_gl->viewport = {0, 0, m_params.backBufferWidth, m_params.backBufferHeight, 0.0f, 1.0f};
    m_gl->scissor = {0, 0, int32_t(m_params.backBufferWidth), int32_t(m_params.backBufferHeight)};
}

Result Device::Reset(PresentParameters *params) {
    if (params == nullptr || !Ready()) return ERR_INVALIDCALL;
    // The device's own bindings are dropped before anything is counted; otherwise a texture or
    // target that is merely still bound would make the Reset fail.
    Rebind(m_gl->target, static_cast<Surface *>(nullptr));
    Rebind(m_gl->depth, static_cast<Surface *>(nullptr));
    for (uint32_t i = 0; i < kMaxStages; ++i) Rebind(m_gl->textures[i], static_cast<Texture *>(nullptr));
    for (uint32_t i = 0; i < kMaxStreams; ++i) Rebind(m_gl->streams[i].buffer, static_cast<VertexBuffer *>(nullptr));
    Rebind(m_gl->indices, static_cast<IndexBuffer *>(nullptr));
    {
        // As Direct3D: every default-pool resource, and every extra reference to
        // the swap chain's surfaces, must be released by the caller first.
        bool swapChainHeld = m_backBuffer->references() > 1 || (m_depth && m_depth->references() > 1);
        std::lock_guard<std::mutex> hold(m_link->lock);
        // An automatic depth surface is in the set but belongs to the device, so it is subtracted:
        // a set holding just that surface gives 1 - 1 = 0. Without one, m_depth is null and the
        // count is simply the size of the set.
        size_t alive = m_link->defaultPool.size() - m_link->defaultPool.count(m_depth); // the swap chain's own depth
        if (alive != 0 || swapChainHeld) {
            plat::DebugOutput("d3d: Reset refused: default-pool resources are still alive\n");
            Rebind(m_gl->target, m_backBuffer);
            Rebind(m_gl->depth, m_depth);
            return ERR_INVALIDCALL;
        }
    }
    // The lock's scope has ended here, before surfaces are released and created. On success the
    // caller's structure receives the sizes actually used in place of zeros.
    Result result = ApplyPresentParameters(*params);
    if (result != OK) return result;
    *params = m_params;
    ResetStates();
    m_inScene = false;
    return OK;
}

// The owner is cleared only after the context has been detached from this thread. In the other
// order a waiting thread could take ownership while the context is still current here.
Result Device::ReleaseContext() {
    if (!Ready()) return ERR_INVALIDCALL;
    glFlush();
    SDL_GL_MakeCurrent(m_window, nullptr);
    m_owner = std::thread::id();
    return OK;
}

Result Device::AcquireContext() {
    std::thread::id none;
    // Succeeds only when there is no owner, so of several threads trying at once just one gets the
    // context. A thread that already owns it is refused too.
    if (!m_owner.compare_exchange_strong(none, std::this_thread::get_id())) return ERR_INVALIDCALL;
    if (SDL_GL_MakeCurrent(m_window, m_context) != 0) {
        // Gives ownership back, so that a later attempt can succeed.
        m_owner = std::thread::id();
        return ERR_NOTAVAILABLE;
    }
    return OK;
}

// Scenes cannot be nested: a second BeginScene without EndScene fails, and so does an EndScene
// without a scene.
Result Device::BeginScene() {
    if (!Ready() || m_inScene) return ERR_INVALIDCALL;
    m_inScene = true;
    return OK;
}

Result Device::EndScene() {
    if (!Ready() || !m_inScene) return ERR_INVALIDCALL;
    m_inScene = false;
    return OK;
}

Result Device::Clear(uint32_t count, const Rect *rects, uint32_t flags, Color color, float z, uint32_t stencil) {
    if (!Ready()) return ERR_INVALIDCALL;
    if ((flags & (CLEAR_ZBUFFER | CLEAR_STENCIL)) && m_gl->depth == nullptr) return ERR_INVALIDCALL;
    if (!m_gl->BindTargets()) return ERR_INVALIDCALL;
    GLbitfield bits = 0;
    if (flags & CLEAR_TARGET) bits |= GL_COLOR_BUFFER_BIT;
    if (flags & CLEAR_ZBUFFER) bits |= GL_DEPTH_BUFFER_BIT;
    if (flags & CLEAR_STENCIL) bits |= GL_STENCIL_BUFFER_BIT;
    // A clear ignores write masks and covers the viewport (or its parts in rects).
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    // glClear ignores the viewport but obeys the scissor rectangle, so the scissor is what limits
    // the clear here.
    glEnable(GL_SCISSOR_TEST);
    float c[4];
    ColorToFloats(color, c);
    glClearColor(c[0], c[1], c[2], c[3]);
    glClearDepth(z);
    glClearStencil(GLint(stencil));
    const Viewport &vp = m_gl->viewport;
    Rect whole = {int32_t(vp.x), int32_t(vp.y), int32_t(vp.x + vp.width), int32_t(vp.y + vp.height)};
    if (count == 0 || rects == nullptr) {
        rects = &whole;
        count = 1;
    }
    for (uint32_t i = 0; i < count; ++i) {
        // Each rectangle is cut to the viewport. With an 800x600 viewport at the origin, (700,
        // 500, 900, 700) becomes (700, 500, 800, 600), a scissor of 100x100; one with nothing left
        // is skipped. No flip of y is needed, because row 0 of a target is its top row.
        Rect r = {std::max(rects[i].left, whole.left), std::max(rects[i].top, whole.top),
                  std::min(rects[i].right, whole.right), std::min(rects[i].bottom, whole.bottom)};
        if (r.left >= r.right || r.top >= r.bottom) continue;
        glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
        glClear(bits);
    }
    // The masks and scissor were set behind the backend's back, so these groups are marked for
    // sending again before the next draw.
    m_gl->Invalidate(DIRTY_COLORMASK | DIRTY_DEPTH | DIRTY_STENCIL | DIRTY_SCISSOR);
    return OK;
}

void Device::DrawGammaCorrected(int width, int height) {
    // The program and the 256x1 ramp texture are made on first use, so a device that never needs
    // the shader path does not pay for them.
    if (m_gammaProgram == 0) {
        m_gammaProgram = LinkGammaProgram();
        glCreateTextures(GL_TEXTURE_2D, 1, &m_gammaTexture);
        glTextureStorage2D(m_gammaTexture, 1, GL_RGBA16, 256, 1);
    }
    uint16_t ramp[256][4];
    for (int i = 0; i < 256; ++i) {
        ramp[i][0] = m_gamma.red[i];
        ramp[i][1] = m_gamma.green[i];
        ramp[i][2] = m_gamma.blue[i];
        ramp[i][3] = 0xFFFF;
    }
    glTextureSubImage2D(m_gammaTexture, 0, 0, 0, 256, 1, GL_RGBA, GL_UNSIGNED_SHORT, ramp);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    // The triangle is drawn with whatever state the last draw left behind, so everything that
    // could hide or alter it is switched off, including wireframe fill.
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glUseProgram(m_gammaProgram);
    // Scales window pixels to back buffer pixels; the last component is the height used for the
    // flip. With both 600 high, the bottom window row at y = 0.5 reads row 600 - 1 - 0 = 599, the
    // last one of the image.
    glProgramUniform4f(m_gammaProgram, glGetUniformLocation(m_gammaProgram, "scale"),
                       float(m_params.backBufferWidth) / float(width), float(m_params.backBufferHeight) / float(height),
                       0.0f, float(m_params.backBufferHeight));
    glBindTextureUnit(0, m_backBuffer->glTexture());
    glBindTextureUnit(1, m_gammaTexture);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // Programs, textures and states were changed directly, so the backend must not rely on what it
    // remembers having set.
    m_gl->ForgetGlBindings();
}

Result Device::Present(const Rect *source, const Rect *dest, SDL_Window *window, const void *) {
    if (!Ready()) return ERR_INVALIDCALL;
    // The driver keeps what its first blits and swaps allocate (a leak it owns).
    [[maybe_unused]] plat::DriverAllocations presenting;
    SDL_Window *target = window ? window : m_window;
    int ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(target, &ww, &wh);
    // The name is taken before the exchange at the end, where this texture becomes the front
    // image.
    GLuint back = m_backBuffer->glTexture();
    if (m_gammaByShader) {
        DrawGammaCorrected(ww, wh);
    } else {
        Rect s = source ? *source : Rect{0, 0, int32_t(m_params.backBufferWidth), int32_t(m_params.backBufferHeight)};
        Rect d = dest ? *dest : Rect{0, 0, ww, wh};
        glNamedFramebufferTexture(m_gl->readFramebuffer(), GL_COLOR_ATTACHMENT0, back, 0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_gl->readFramebuffer());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDisable(GL_SCISSOR_TEST);
        bool same = s.right - s.left == d.right - d.left && s.bottom - s.top == d.bottom - d.top;
        // Swapping the destination's y values turns the image the right way up: for a window 600
        // high, rows 0 to 600 go to 600 down to 0, so row 0 lands at the top. Linear filtering is
        // used only when the sizes differ, which keeps an unscaled copy exact.
        glBlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, wh - d.top, d.right, wh - d.bottom,
                          GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
        m_gl->Invalidate(DIRTY_TARGETS | DIRTY_SCISSOR);
    }
    SDL_GL_SwapWindow(target);
    // The presented image stays as the front buffer; the back buffer takes the
    // older one (its contents after Present are undefined, as with DISCARD).
    if (m_frontTexture == 0) {
        // Only the first Present after creation or a Reset gets here. Size and format must equal
        // the back buffer's, because from now on the two textures trade places at every Present.
        GlFormat f;
        GlFormatOf(m_params.backBufferFormat, &f);
        glCreateTextures(GL_TEXTURE_2D, 1, &m_frontTexture);
        glTextureStorage2D(m_frontTexture, 1, f.internal, GLsizei(m_params.backBufferWidth),
                           GLsizei(m_params.backBufferHeight));
    }
    m_backBuffer->SetGlTexture(m_frontTexture);
    m_frontTexture = back;
    // The back buffer now stands for another OpenGL texture, so the framebuffer attachments have
    // to be set again before the next draw or clear.
    m_gl->Invalidate(DIRTY_TARGETS);
    return OK;
}

Result Device::GetDeviceCaps(Caps *caps) const {
    if (caps == nullptr) return ERR_INVALIDCALL;
    *caps = m_caps;
    return OK;
}

Result Device::SetGammaRamp(uint32_t, uint32_t, const GammaRamp *ramp) {
    if (ramp == nullptr) return ERR_INVALIDCALL;
    m_gamma = *ramp;
    // An identity ramp never needs the shader path, even when the window refuses the ramp, since
    // the plain blit gives the same colours.
    bool identity = IdentityRamp(m_gamma);
    // The window system applies the ramp when it can; otherwise Present does.
    bool byWindow = SDL_SetWindowGammaRamp(m_window, m_gamma.red, m_gamma.green, m_gamma.blue) == 0;
    m_gammaByShader = !byWindow && !identity;
    return OK;
}

void Device::GetGammaRamp(uint32_t, GammaRamp *ramp) const {
    if (ramp) *ramp = m_gamma;
}

} // namespace d3d
