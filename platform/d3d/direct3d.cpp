// The Direct3D 9 object: one adapter, the OpenGL implementation.
//
// Its identifier, caps and format support are read once from a context made
// on a hidden 1 x 1 window, so they can be asked before any device exists. The
// caps say what this layer and the OpenGL implementation really do, with two
// values the renderer depends on: the vendor id is 0 (no vendor blacklist
// applies), and the maximum point size is the implementation's own (small on
// Mesa's software rasterizer, which sends the renderer down its quad path).
#include "platform/d3d/device.h"

#include "platform/d3d/gl_api.h"
#include "platform/debug_output.h"
#include "platform/driver_allocations.h"
#include "platform/window.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>

namespace d3d {

namespace {

// Walks the indexed extension list and compares whole names, so a longer name that merely starts
// the same way does not match. It needs a current context, since the count and strings are read
// from that context.
bool HasExtension(const char *name) {
    GLint n = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &n);
    for (GLint i = 0; i < n; ++i)
        if (std::strcmp(reinterpret_cast<const char *>(glGetStringi(GL_EXTENSIONS, GLuint(i))), name) == 0) return true;
    return false;
}

bool GlVersionAtLeast(int major, int minor) {
    GLint ma = 0, mi = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &ma);
    glGetIntegerv(GL_MINOR_VERSION, &mi);
    return ma > major || (ma == major && mi >= minor);
}

// Text that does not fit is cut and still ends in a zero byte; a null string from OpenGL becomes
// an empty one.
void Copy(char *to, size_t size, const GLubyte *from) {
    std::snprintf(to, size, "%s", from ? reinterpret_cast<const char *>(from) : "");
}

} // namespace

void PrepareWindowAttributes() { plat::PrepareOpenGLAttributes(); }

// Returns an object only once Probe has filled the identifier and caps, so the getters can copy
// them without checking that they are ready.
Direct3D *Direct3D::Create() {
    auto *d3d = new Direct3D;
    if (!d3d->Probe()) {
        delete d3d;
        return nullptr;
    }
    return d3d;
}

uint32_t Direct3D::AddRef() { return ++m_refs; }

// The new count is kept in a local because m_refs no longer exists once the object has deleted
// itself.
uint32_t Direct3D::Release() {
    uint32_t left = --m_refs;
    if (left == 0) delete this;
    return left;
}

bool Direct3D::Probe() {
    [[maybe_unused]] plat::DriverAllocations loading;
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    PrepareWindowAttributes();
    // Creating a context makes it current, so the caller's window and context are remembered first
    // and put back at the end.
    SDL_Window *previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
    SDL_Window *window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window == nullptr) return false;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    bool ok = context != nullptr && GlVersionAtLeast(4, 5);
    if (ok) {
        std::memset(&m_id, 0, sizeof m_id);
        Copy(m_id.description, sizeof m_id.description, glGetString(GL_RENDERER));
        Copy(m_id.driver, sizeof m_id.driver, glGetString(GL_VERSION));
        std::snprintf(m_id.deviceName, sizeof m_id.deviceName, "%s", "\\\\.\\DISPLAY1");
        // Driver version: the implementation's own numbers after its name ("Mesa 22.3.6").
        unsigned a = 0, b = 0, c = 0;
        // With "4.5 (Compatibility Profile) Mesa 22.3.6" the scan starts after "Mesa " and reads
        // 22, 3 and 6, giving a high word of 0x00160003 and a low word of 0x00060000. Without that
        // name it reads the start of the string; numbers not found stay 0.
        const char *mesa = std::strstr(m_id.driver, "Mesa ");
        std::sscanf(mesa ? mesa + 5 : m_id.driver, "%u.%u.%u", &a, &b, &c);
        m_id.driverVersionHigh = (a & 0xFFFF) << 16 | (b & 0xFFFF);
        m_id.driverVersionLow = (c & 0xFFFF) << 16;
        m_s3tc = HasExtension("GL_EXT_texture_compression_s3tc");
        // The starting values are fallbacks: a query OpenGL rejects leaves its variable untouched.
        GLint maxTexture = 0, maxIndex = 0, maxStride = 2048;
        GLfloat points[2] = {1.0f, 1.0f};
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
        glGetIntegerv(GL_MAX_ELEMENTS_INDICES, &maxIndex);
        glGetIntegerv(GL_MAX_VERTEX_ATTRIB_STRIDE, &maxStride);
        glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, points);
        m_caps = {};
        m_caps.deviceType = DEVTYPE_HAL;
        m_caps.primitiveMiscCaps = PMISCCAPS_COLORWRITEENABLE | PMISCCAPS_BLENDOP;
        m_caps.rasterCaps = PRASTERCAPS_FOGVERTEX | PRASTERCAPS_FOGTABLE | PRASTERCAPS_DEPTHBIAS |
                            PRASTERCAPS_SLOPESCALEDEPTHBIAS;
        m_caps.textureCaps = PTEXTURECAPS_ALPHA | PTEXTURECAPS_PROJECTED | PTEXTURECAPS_MIPMAP;
        m_caps.textureOpCaps = 0x03FFFFFF; // every operation through LERP
        m_caps.maxTextureWidth = m_caps.maxTextureHeight = uint32_t(maxTexture);
        m_caps.maxTextureBlendStages = m_caps.maxSimultaneousTextures = kMaxStages;
        m_caps.maxPointSize = points[1];
        m_caps.maxPrimitiveCount = 0x7FFFFFFF;
        // A reported limit of 65535 or less is replaced by 0xFFFFFF; a larger one, such as
        // 1048576, is passed on as it is.
        m_caps.maxVertexIndex = uint32_t(maxIndex > 0xFFFF ? maxIndex : 0xFFFFFF);
        m_caps.maxStreams = kMaxStreams;
        m_caps.maxStreamStride = uint32_t(maxStride);
        m_caps.vertexShaderVersion = 0xFFFE0101;
        m_caps.maxVertexShaderConst = kVertexConstants;
        m_caps.pixelShaderVersion = 0xFFFF0101;
        m_caps.numSimultaneousRTs = 1;
    } else {
        plat::DebugOutput("d3d: OpenGL 4.5 (compatibility profile) is not available\n");
    }
    // The context goes before the window it was made on. It can exist even when ok is false,
    // namely when its version is too low.
    if (context) SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    if (previousContext) SDL_GL_MakeCurrent(previousWindow, previousContext);
    return ok;
}

Result Direct3D::GetAdapterIdentifier(uint32_t adapter, uint32_t, AdapterIdentifier *id) {
    if (adapter != 0 || id == nullptr) return ERR_INVALIDCALL;
    *id = m_id;
    return OK;
}

// The device type, adapter format and resource type are ignored; usage picks the list to check.
// Depth is tested first, so it decides when both usage flags are set.
Result Direct3D::CheckDeviceFormat(uint32_t adapter, DevType, Format, uint32_t usage, ResourceType, Format format) {
    if (adapter != 0) return ERR_INVALIDCALL;
    if (usage & USAGE_DEPTHSTENCIL) return format == FMT_D24S8 || format == FMT_D16 ? OK : ERR_NOTAVAILABLE;
    bool target = format == FMT_A8R8G8B8 || format == FMT_X8R8G8B8 || format == FMT_R5G6B5;
    if (usage & USAGE_RENDERTARGET) return target ? OK : ERR_NOTAVAILABLE;
    switch (format) {
    case FMT_A8R8G8B8:
    case FMT_X8R8G8B8:
    case FMT_R5G6B5:
    case FMT_A1R5G5B5:
    case FMT_X1R5G5B5: return OK;
    case FMT_DXT1:
    case FMT_DXT3:
    case FMT_DXT5: return m_s3tc ? OK : ERR_NOTAVAILABLE;
    default: return ERR_NOTAVAILABLE;
    }
}

Result Direct3D::GetDeviceCaps(uint32_t adapter, DevType, Caps *caps) {
    if (adapter != 0 || caps == nullptr) return ERR_INVALIDCALL;
    *caps = m_caps;
    return OK;
}

// Bad arguments return before *device is touched; later failures leave it null. params is both
// input and output: on success it receives the values the device settled on.
Result Direct3D::CreateDevice(uint32_t adapter, DevType, SDL_Window *window, uint32_t, PresentParameters *params,
                              Device **device) {
    if (adapter != 0 || window == nullptr || params == nullptr || device == nullptr) return ERR_INVALIDCALL;
    *device = nullptr;
    SDL_Window *target = params->deviceWindow ? static_cast<SDL_Window *>(params->deviceWindow) : window;
    // SDL's OpenGL attributes are global and read when a context is created, so they are set again
    // in case they changed since Probe.
    PrepareWindowAttributes();
    SDL_GLContext context = SDL_GL_CreateContext(target);
    if (context == nullptr) {
        plat::DebugOutput("d3d: no OpenGL context on the device window\n");
        return ERR_NOTAVAILABLE;
    }
    // Checked again because this is a new context on another window, not the one Probe examined.
    if (!GlVersionAtLeast(4, 5)) {
        SDL_GL_DeleteContext(context);
        return ERR_NOTAVAILABLE;
    }
    bool clipControl = HasExtension("GL_ARB_clip_control");
    auto *created = new Device(target, context, m_caps, clipControl, m_s3tc);
    Result result = created->ApplyPresentParameters(*params);
    // The context was handed to the device, so from here on failure drops the device's reference
    // instead of deleting the context directly.
    if (result != OK) {
        created->Release();
        return result;
    }
    *params = created->m_params;
    created->ResetStates();
    *device = created;
    return OK;
}

} // namespace d3d
