// The renderer's full-screen passes against the same passes written directly
// in OpenGL on the same context, at 640 x 480.
//
// Post-processing: one frame with the trail, camera blur (the camera turns
// 0.1 rad between frames), distortion, glow and soft focus on, through
// PostFXMgr::Render and the Direct3D-9-shaped layer. The peer draws the same
// passes into framebuffer objects of its own (a 640 x 480 back buffer, three
// 512 x 512 work targets, the glow's two six-level pyramids): the same
// copies, quads, grid strips, blend states and the GLSL of the pixel shaders
// the passes select (1, 2, 4, 5 and 9).
//
// Shadows: 16 casters (cubes of 12 triangles) drawn into their shadow
// textures and a receiver plane drawn once per shadow, through ShadowMgr. The
// peer clears 16 R5G6B5 framebuffers, draws each cube with its shadow
// camera's matrix and the plane with each shadow projected onto it. Our
// objects draw first from their geometries' arrays, then, as a geometry file
// with a device-buffer block gives them, from device buffers of vertex format
// 4 with their colours in the visual's light stream (stream 1), as the peer
// draws from buffers of its own.
//
// Each side's frame ends with glFinish; the sides run in alternating rounds
// (bench::RunPairedRounds). The peer saves the device's OpenGL state before
// its round and puts it back after, so the layer's next round finds what it
// left. Before timing, one frame of each side is read back: both must draw.
#include "engine/OBJects/OBJBoundingvolume.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/render/object_draw.h"
#include "base/memory/allocator.h"
#include "graphics/camera.h"
#include "graphics/display.h"
#include "graphics/geometry.h"
#include "graphics/graphic_object.h"
#include "graphics/material.h"
#include "graphics/pc/buffers.h"
#include "graphics/pc/pc_entry_points.h"
#include "graphics/pc/pc_links.h"
#include "graphics/pc/pc_render.h"
#include "graphics/pc/pc_shader_state.h"
#include "graphics/pc/postfx_effects.h"
#include "graphics/pc/postfx_mgr.h"
#include "graphics/pc/shadow_mgr.h"
#include "graphics/pc/texture_mgr.h"
#include "graphics/textures/texture_file.h"
#include "platform/d3d/d3dx_math.h"
#include "platform/d3d/device.h"
#include "platform/window.h"
#include "sdk/MATHs/MATHmatrix.h"
#include "sdk/MATHs/MATHtables.h"
#include "support/ratio.h"
#include "tests/support/drawable_object.h"

// Must come before the OpenGL headers: without it glext.h declares function pointer types but no
// prototypes, and the direct-state calls below would not compile.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr uint32_t kWidth = 640, kHeight = 480, kWork = PostFXMgr::kWorkSize;
constexpr int kCasters = 16;
constexpr float kTurn = 0.1f;      // radians the camera turns between frames
constexpr float kTrailAlpha = 0.5f;
constexpr float kDistortionAlpha = 128.0f;
constexpr uint32_t kGround = 0x00204080u, kMask = 0xFFFFFFFFu;
// A 200 x 200 square centred in the 640 x 480 frame. Its top and bottom margins are both 140, so
// it covers the same pixels counted from either edge.
constexpr d3d::Rect kSquare{220, 140, 420, 340};
constexpr uint32_t kGrey = 0x80808080u, kOpaqueGrey = 0xFF808080u, kShadowColour = 0xFF808080u;
// Visual flags: textured, drawn, depth-tested; the plane also receives shadows.
constexpr uint32_t kReceiver = 0x10000;
constexpr uint32_t kPlaneColour = 0xFF808080u, kCubeColour = 0xFF402080u;

// Handed to the renderer through PCRender_gst_Links. The struct is reset first, so whatever is not
// named here stays at its default; options is a mask with one bit per PCOPT value.
void Settings(PCRenderSettings &out) {
    out = PCRenderSettings{};
    out.width = kWidth;
    out.height = kHeight;
    out.caps = PCCAPS_PixelShader11 | PCCAPS_VertexShader11 | PCCAPS_ForceVSFog | PCCAPS_ColorDiffusion;
    out.caps2 = PCCAPS2_R5G6B5Targets | PCCAPS2_ShadowScaling;
    out.shadowLevel = 1;
    out.options = (1u << PCOPT_Pinch) | (1u << PCOPT_SmartBlur) | (1u << PCOPT_Glow) | (1u << PCOPT_MotionSmooth) |
                  (1u << PCOPT_MotionBlur);
}
void WriteCaps(uint32_t) {}
void NoErrorCode(int32_t) {}
const char *Folder() { return "."; }
void NoScreenSize(uint32_t, uint32_t) {}
void NoVideoQuad() {}

// The world-to-camera matrix of a turn of `yaw` about the vertical axis.
void SetCameraYaw(DisplayData *display, float yaw) {
    MATH_tdst_Matrix &m = display->st_Camera.st_InverseMatrix;
    // Clearing first leaves the translation and the unnamed axis terms at zero. With yaw 0 the
    // rest gives the identity.
    std::memset(&m, 0, sizeof m);
    m.Ix = std::cos(yaw), m.Iz = -std::sin(yaw);
    m.Jy = 1.0f;
    m.Kx = std::sin(yaw), m.Kz = std::cos(yaw);
    m.lType = MATH_Ci_Rotation;
    m.w = 1.0f;
}

// ---- Our side ---------------------------------------------------------------

struct Ours {
    plat::Window *window = nullptr;
    DisplayData *display = nullptr;
    Geometry *cube = nullptr, *plane = nullptr;
    // The same meshes in device buffers, their colours in light streams.
    Geometry *bufferedCube = nullptr, *bufferedPlane = nullptr;
    PCVertexBuffer *cubeStream = nullptr, *planeStream = nullptr;
    Material *receiving = nullptr, *plain = nullptr;
    rendertest::DrawableObject casters[kCasters];
    rendertest::DrawableObject receiver;
    int frame = 0;
} g_ours;

Geometry *Mesh(const std::vector<MATH_tdst_Vector> &points, const std::vector<uint16_t> &triangles, uint32_t colour) {
    Geometry *g = Geometry_Create(int32_t(points.size()), 1, 1, int32_t(points.size()));
    std::copy(points.begin(), points.end(), g->dst_Point);
    g->dst_UV[0] = {0.5f, 0.5f};
    // Point colours start at entry 1, leaving entry 0 as Geometry_Create made it.
    for (size_t i = 0; i < points.size(); ++i) g->dul_Colors[1 + i] = colour;
    GeometryElement &element = g->dst_Element[0];
    // Set before Element_AllocTriangles, which is given nothing but the element and so must find
    // the count in it. The cube's 36 indices make 12 triangles.
    element.l_NbTriangles = int32_t(triangles.size() / 3);
    Element_AllocTriangles(&element);
    for (int32_t t = 0; t < element.l_NbTriangles; ++t)
        for (int k = 0; k < 3; ++k) element.dst_Triangle[t].auw_Index[k] = triangles[size_t(3 * t + k)];
    return g;
}

// A mesh in a device buffer of vertex format 4 (position, normal, texture
// coordinates) with an index list, and its colour in a light stream.
Geometry *BufferedMesh(const std::vector<MATH_tdst_Vector> &points, const std::vector<uint16_t> &triangles,
                       uint32_t colour, PCVertexBuffer **stream) {
    // The member order is the layout of vertex format 4, and sizeof(Vertex) is the stride given to
    // CreateVertexBuffer; a reordered or added member would shift what the renderer reads.
    struct Vertex {
        MATH_tdst_Vector position, normal;
        float u, v;
    };
    struct LightVertex {
        uint32_t colour;
        float u, v;
    };
    // The arrays are filled as well, so this geometry still carries its points, colours and
    // triangles beside the device buffers.
    Geometry *g = Mesh(points, triangles, colour);
    // The kit's colours keep red in the low byte, the stream's D3DCOLOR blue.
    const uint32_t argb = (colour & 0xFF00FF00u) | ((colour & 0xFFu) << 16) | ((colour >> 16) & 0xFFu);
    const uint32_t n = uint32_t(points.size());
    PCVertexBuffer *vertices = g_BufferMgr.CreateVertexBuffer(n, sizeof(Vertex), 0);
    *stream = g_BufferMgr.CreateVertexBuffer(n, sizeof(LightVertex), 0);
    for (uint32_t i = 0; i < n; ++i) {
        reinterpret_cast<Vertex *>(vertices->Data())[i] = {points[i], {0, 0, -1}, 0.5f, 0.5f};
        reinterpret_cast<LightVertex *>((*stream)->Data())[i] = {argb, 0.5f, 0.5f};
    }
    vertices->MarkDirty();
    (*stream)->MarkDirty();
    g->p_DeviceBuffers = vertices;
    g->l_VertexFormat = 4;
    g->l_NoDeviceBuffer = 0;
    auto *indices = new PCElementIndices;
    indices->Create(uint32_t(triangles.size() / 3), triangles.data());
    g->dst_Element[0].p_DeviceIndices = indices;
    return g;
}

// Two triangles per side, in the corner numbering of CubeCorners. The first pair, 0 2 1 and 1 2 3,
// uses corners without bit 2, so it is the side nearest the camera.
const std::vector<uint16_t> kCubeTriangles = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                              2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
// kCasterRadius is both the bounding sphere given to our casters and the input to the peer's
// shadow projection, so the two sides keep the same shadow scale.
constexpr float kCubeHalf = 0.2f, kPlaneHalf = 2.0f, kCasterRadius = 1.5f, kPlaneZ = 3.7f;

std::vector<MATH_tdst_Vector> CubeCorners() {
    std::vector<MATH_tdst_Vector> corners;
    // Bits 0, 1 and 2 of the index choose the sign of x, y and z: corner 5 is (0.2, -0.2, 0.2).
    for (int i = 0; i < 8; ++i)
        corners.push_back({i & 1 ? kCubeHalf : -kCubeHalf, i & 2 ? kCubeHalf : -kCubeHalf, i & 4 ? kCubeHalf : -kCubeHalf});
    return corners;
}
const std::vector<MATH_tdst_Vector> kPlaneCorners = {
    {-kPlaneHalf, -kPlaneHalf, 0}, {kPlaneHalf, -kPlaneHalf, 0}, {kPlaneHalf, kPlaneHalf, 0}, {-kPlaneHalf, kPlaneHalf, 0}};
const std::vector<uint16_t> kPlaneTriangles = {0, 2, 1, 0, 3, 2};

// Caster c's position: a 4 x 4 grid between the camera and the plane.
MATH_tdst_Vector CasterAt(int c) { return {-1.5f + float(c % 4), -1.5f + float(c / 4), kPlaneZ - 1.2f}; }

// Texture 0: white.
bool LoadWhiteTexture() {
    // Every texel is white, so the texture coordinates do not matter and the geometry's colours
    // come through alone.
    uint32_t texels[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    TEX_tdst_FileInfo info{};
    info.uw_Width = info.uw_Height = 2;
    info.uc_Format = 16;
    info.uc_TargetBpp = 32;
    info.p_Pixels = texels;
    return PCGraphics_LoadTexture(nullptr, nullptr, &info, 0) == 0;
}

// A material of the geometry's colours over texture 0, with the given material flags.
Material *PlainMaterial(uint32_t flags) {
    Material *material = Material_Create(GRO_C_TypeMaterial);
    material->ul_Flags = flags;
    material->ul_RenderFlags = 0x10;
    material->pst_FirstLayer = static_cast<MaterialLayer *>(Mem_AllocZeroed(sizeof(MaterialLayer)));
    material->pst_FirstLayer->w_Texture = 0;
    material->pst_FirstLayer->ul_Flags = 3u << MAT_C_Layer_ColorModeShift; // the geometry's colours
    return material;
}

// Brings up window, device, effects, meshes and casters in that order and returns false at the
// first step that fails, which main reports as a missing device.
bool StartOurs() {
    // Filled before PCGraphics_Init, so that the renderer finds its settings and callbacks when it
    // starts.
    PCRender_gst_Links = {Settings, WriteCaps, NoErrorCode, Folder, NoScreenSize, NoVideoQuad};
    g_ours.window = plat::CreateWindow("bench_postfx", plat::WindowStyle::Borderless, kWidth, kHeight,
                                       plat::DefWindowProc);
    g_ours.display = Display_Create();
    if (!g_ours.window || !g_ours.display) return false;
    Display_SetDefaultCallbacks(g_ours.display);
    g_ours.display->st_Viewport = {0, 1.0f, 0.75f, 0};
    // Without the effect targets or the shadow textures our side would have less to draw than the
    // peer, so such a device is refused.
    if (PCGraphics_Init(g_ours.window, g_ours.display) != 0 || !g_PostFXMgr.IsReady() || !ShadowMgr::ShadowsExist())
        return false;
    for (uint32_t n : {PostFX_Trail, PostFX_CameraBlur, PostFX_Distortion}) PostFX_SetEffectEnabled(n, 1);
    PostFX_SetEffectParam(PostFX_Trail, 0, kTrailAlpha);
    PostFX_SetEffectParam(PostFX_Distortion, 9, kDistortionAlpha);

    if (!LoadWhiteTexture()) return false;
    g_ours.cube = Mesh(CubeCorners(), kCubeTriangles, kCubeColour);
    g_ours.plane = Mesh(kPlaneCorners, kPlaneTriangles, kPlaneColour);
    g_ours.bufferedCube = BufferedMesh(CubeCorners(), kCubeTriangles, kCubeColour, &g_ours.cubeStream);
    g_ours.bufferedPlane = BufferedMesh(kPlaneCorners, kPlaneTriangles, kPlaneColour, &g_ours.planeStream);
    g_ours.receiving = PlainMaterial(0x80);
    g_ours.plain = PlainMaterial(0);
    // One reference for this program on each geometry and material; the six GRO_Release calls in
    // StopOurs give them back.
    for (void *object : {static_cast<void *>(g_ours.cube), static_cast<void *>(g_ours.plane),
                         static_cast<void *>(g_ours.bufferedCube), static_cast<void *>(g_ours.bufferedPlane),
                         static_cast<void *>(g_ours.receiving), static_cast<void *>(g_ours.plain)})
        GRO_AddRef(object);
    g_ours.receiver.Place(&g_ours.plane->st_Header, &g_ours.receiving->st_Header, {0, 0, kPlaneZ});
    g_ours.receiver.visual.ul_VisualFlags |= kReceiver;
    float *box = g_ours.receiver.volume;
    // Lower corner in entries 0 to 2, upper corner in 3 to 5. The flat plane gets a thickness of
    // 0.2 in z.
    box[0] = box[1] = -kPlaneHalf, box[2] = -0.1f;
    box[3] = box[4] = kPlaneHalf, box[5] = 0.1f;
    for (int c = 0; c < kCasters; ++c) {
        rendertest::DrawableObject &caster = g_ours.casters[c];
        caster.Place(&g_ours.cube->st_Header, &g_ours.plain->st_Header, CasterAt(c));
        caster.Sphere(kCasterRadius);
        if (!g_ShadowMgr.CreateShadow(&caster.object, &kShadowColour)) return false;
    }
    // The camera at the origin looking along z, as the renderer's tests place it.
    DisplayCamera &camera = g_ours.display->st_Camera;
    camera.f_FieldOfView = 1.0f;
    camera.f_Near = 0.5f;
    camera.f_Far = 100.0f;
    camera.f_AspectFactor = 1.0f;
    camera.f_VpW = camera.f_VpH = 1.0f;
    PCGraphics_SetCamera(&camera);
    MatrixStack_Reset(&g_ours.display->st_MatrixStack, nullptr);
    return true;
}

// Our objects draw from the device buffers and light streams, or from the arrays.
void UseDeviceBuffers(bool buffers) {
    // Geometry and stream are switched together, since the buffered mesh goes with a light stream
    // and the array mesh with none.
    g_ours.receiver.visual.pst_GraphicObject = buffers ? g_ours.bufferedPlane : g_ours.plane;
    g_ours.receiver.visual.pst_VertexData = buffers ? g_ours.planeStream : nullptr;
    for (rendertest::DrawableObject &caster : g_ours.casters) {
        caster.visual.pst_GraphicObject = buffers ? g_ours.bufferedCube : g_ours.cube;
        caster.visual.pst_VertexData = buffers ? g_ours.cubeStream : nullptr;
    }
}

void StopOurs() {
    // Points the visuals back at the array meshes, so no visual still refers to a light stream
    // once the streams are released.
    UseDeviceBuffers(false);
    for (rendertest::DrawableObject &caster : g_ours.casters) g_ShadowMgr.FreeShadow(&caster.object);
    GRO_Release(g_ours.cube);
    GRO_Release(g_ours.plane);
    GRO_Release(g_ours.bufferedCube);
    GRO_Release(g_ours.bufferedPlane);
    GEO_VertexDataRelease(g_ours.cubeStream);
    GEO_VertexDataRelease(g_ours.planeStream);
    GRO_Release(g_ours.receiving);
    GRO_Release(g_ours.plain);
    PCGraphics_Close(g_ours.display);
    Display_Destroy(g_ours.display);
    plat::DestroyWindow(g_ours.window);
}

void OursPostFXFrame() {
    // Even frames look straight ahead and odd ones are turned by kTurn, so consecutive frames
    // differ by 0.1 rad and the camera blur has a turn to work on.
    SetCameraYaw(g_ours.display, (g_ours.frame++ & 1) ? kTurn : 0.0f);
    d3d::Device *device = g_PCRender.Device();
    device->Clear(0, nullptr, d3d::CLEAR_TARGET, kGround, 1.0f, 0);
    device->Clear(1, &kSquare, d3d::CLEAR_TARGET, kMask, 1.0f, 0);
    g_PostFXMgr.Render();
    // Waits until OpenGL has finished, so the frame's whole drawing cost falls inside its timing.
    glFinish();
}

// The game's order: the plane drawn (and listed as a receiver), each cube
// drawn and its silhouette into its shadow texture, then the receivers.
void OursShadowFrame() {
    PCGraphics_Clear(3, kGround);
    PCGraphics_SetDefaultRenderState();
    for (rendertest::DrawableObject &caster : g_ours.casters) g_ShadowMgr.MarkForClear(&caster.object);
    GFX_DrawObject(&g_ours.receiver.object);
    for (rendertest::DrawableObject &caster : g_ours.casters) GFX_DrawObject(&caster.object);
    PCGraphics_RenderShadowReceivers();
    glFinish();
}

// ---- The peer ---------------------------------------------------------------

struct Target {
    GLuint texture = 0, fbo = 0;
    uint32_t width = 0, height = 0;
};

// The pixel shaders' GLSL, in the order of kPeerShaders.
enum PeerShader { kPs1, kPs2, kPs4, kPs5, kPs9, kPeerShaders };

// 52 bytes: position at 0, colour at 16 and the four coordinate pairs from 20, 8 bytes apart.
// StartPeer writes these offsets as numbers, so a change here must be made there too.
struct QuadVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float uv[4][2];
};
struct GridVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
constexpr GLsizei kQuadRing = 4096; // vertices of the quad ring before it is orphaned

// Everything the direct side owns. target and shader are set by Bind and Use and read by Quad, so
// those two must run before a quad is drawn.
struct Peer {
    Target back, work[3], levels[PostFXGlow::kLevels], blurs[PostFXGlow::kLevels], shadows[kCasters];
    // Uniform locations are stored unsigned. A uniform that a shader does not use has location -1,
    // which the cast back to GLint restores, and OpenGL ignores an upload to it.
    GLuint programs[kPeerShaders] = {}, sizeAt[kPeerShaders] = {}, constantsAt[kPeerShaders] = {};
    GLuint quadArray = 0, quadBuffer = 0, quadIndices = 0, gridArray = 0, gridBuffer = 0, sampler = 0;
    GLsizei quadNext = 0;
    const Target *target = nullptr;
    PeerShader shader = kPs1;
    std::vector<GridVertex> grid;
    // Shadows.
    GLuint depth = 0, white = 0;
    GLuint casterProgram = 0, drawProgram = 0, receiverProgram = 0;
    GLuint cubeArray = 0, cubeBuffer = 0, planeArray = 0, planeBuffer = 0;
    GLint casterMatrixAt = -1, factorAt = -1, drawMatrixAt = -1, colourAt = -1, receiverMatrixAt = -1,
          shadowMatrixAt = -1;
    int frame = 0;
} g_peer;

// Turns pixel positions into clip space. The 0.5 undoes the half pixel that Quad subtracts: in a
// 640 wide target -0.5 becomes -1 and 639.5 becomes 1.
const char *kScreenVertex = "#version 130\n"
                            "uniform vec2 size;\n"
                            "in vec4 pos; in vec4 colour; in vec2 uv0; in vec2 uv1; in vec2 uv2; in vec2 uv3;\n"
                            "out vec4 v0; out vec2 t0; out vec2 t1; out vec2 t2; out vec2 t3;\n"
                            "void main() {\n"
                            "    gl_Position = vec4((pos.xy + 0.5) * 2.0 / size - 1.0, 0.0, 1.0);\n"
                            "    v0 = colour; t0 = uv0; t1 = uv1; t2 = uv2; t3 = uv3;\n}\n";
// Statements placed inside main by StartPeer, in the order of PeerShader. Where a body doubles its
// result, a grey of 0x80 (128 / 255) leaves the texture almost unchanged, by a factor of 1.004.
const char *kScreenFragments[kPeerShaders] = {
    "vec4 x = texture(s0, t0); gl_FragColor = vec4(2.0 * x.rgb * v0.rgb, x.a * v0.a);",
    "gl_FragColor = c[0] * texture(s0, t0) + c[1] * texture(s1, t1) + c[2] * texture(s2, t2) + c[3] * texture(s3, t3);",
    "vec4 x = texture(s0, t0); gl_FragColor = vec4(x.rgb * v0.rgb, v0.a);",
    "gl_FragColor = vec4(texture(s0, t0).rgb, v0.a);",
    "gl_FragColor = 2.0 * c[0] * texture(s0, t0) + 2.0 * c[0] * texture(s1, t1);",
};

// Attribute locations follow the list, from 0 up, and must be bound before the link to count.
// Compile errors are not read one by one: a shader that failed to compile makes the link fail, and
// the result is 0.
GLuint Link(const char *vertex, const char *fragment, std::initializer_list<const char *> attributes) {
    GLuint program = glCreateProgram();
    for (auto [type, text] : {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}}) {
        GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    GLuint location = 0;
    for (const char *name : attributes) glBindAttribLocation(program, location++, name);
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    return linked ? program : 0;
}

// Makes a single-level texture and a framebuffer over it through direct-state calls, which leave
// the current bindings alone.
Target MakeTarget(uint32_t width, uint32_t height, GLenum format) {
    Target t{0, 0, width, height};
    glCreateTextures(GL_TEXTURE_2D, 1, &t.texture);
    glTextureStorage2D(t.texture, 1, format, GLsizei(width), GLsizei(height));
    glCreateFramebuffers(1, &t.fbo);
    glNamedFramebufferTexture(t.fbo, GL_COLOR_ATTACHMENT0, t.texture, 0);
    return t;
}

// Every attribute uses binding point 0, so repeated calls for one array attach the same buffer
// again; offset is where the attribute starts inside a vertex.
void Attribute(GLuint array, GLuint buffer, GLuint location, GLint size, GLenum type, GLboolean normalised,
               GLuint offset, GLsizei stride) {
    glEnableVertexArrayAttrib(array, location);
    glVertexArrayAttribFormat(array, location, size, type, normalised, offset);
    glVertexArrayAttribBinding(array, location, 0);
    glVertexArrayVertexBuffer(array, 0, buffer, 0, stride);
}

const char *kCasterVertex = "#version 130\nuniform mat4 matrix; in vec3 pos;\n"
                            "void main() { gl_Position = matrix * vec4(pos, 1.0); }\n";
const char *kCasterFragment = "#version 130\nuniform vec4 factor;\nvoid main() { gl_FragColor = factor; }\n";
// The objects' own draw: the white texture times the geometry's colour, doubled.
const char *kDrawFragment = "#version 130\nuniform sampler2D s0; uniform vec4 colour;\n"
                            "void main() { gl_FragColor = vec4(2.0 * texture(s0, vec2(0.5)).rgb * colour.rgb, colour.a); }\n";
const char *kReceiverVertex = "#version 130\nuniform mat4 matrix; uniform mat4 shadow; in vec3 pos; out vec4 st;\n"
                              "void main() { gl_Position = matrix * vec4(pos, 1.0); st = shadow * vec4(pos, 1.0); }\n";
// Pixel shader 1 over the projected shadow, the vertex colour grey; alpha test.
const char *kReceiverFragment = "#version 130\nuniform sampler2D s0; in vec4 st;\n"
                                "void main() { vec4 x = textureProj(s0, st); if (x.a * 0.5 <= 0.0) discard;\n"
                                "    gl_FragColor = vec4(x.rgb, x.a * 0.5); }\n";

bool StartPeer() {
    Peer &p = g_peer;
    p.back = MakeTarget(kWidth, kHeight, GL_RGBA8);
    glCreateRenderbuffers(1, &p.depth);
    glNamedRenderbufferStorage(p.depth, GL_DEPTH_COMPONENT24, kWidth, kHeight);
    glNamedFramebufferRenderbuffer(p.back.fbo, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, p.depth);
    const uint32_t white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    glCreateTextures(GL_TEXTURE_2D, 1, &p.white);
    glTextureStorage2D(p.white, 1, GL_RGBA8, 2, 2);
    glTextureSubImage2D(p.white, 0, 0, 0, 2, 2, GL_BGRA, GL_UNSIGNED_BYTE, white);
    for (Target &t : p.work) t = MakeTarget(kWork, kWork, GL_RGBA8);
    for (uint32_t k = 0; k < PostFXGlow::kLevels; ++k) {
        // The sizes run 256, 128, 64, 32, 16, 8. blurs[k] matches levels[k] because each blur goes
        // there and back.
        p.levels[k] = MakeTarget(256u >> k, 256u >> k, GL_RGBA8);
        p.blurs[k] = MakeTarget(256u >> k, 256u >> k, GL_RGBA8);
    }
    // The size comes from the renderer, so the peer's shadow textures have as many texels as ours.
    for (Target &t : p.shadows) t = MakeTarget(g_PCTextureMgr.ShadowSize(), g_PCTextureMgr.ShadowSize(), GL_RGB565);
    for (int s = 0; s < kPeerShaders; ++s) {
        const std::string fragment = std::string("#version 130\nuniform sampler2D s0, s1, s2, s3; uniform vec4 c[4];\n"
                                                 "in vec4 v0; in vec2 t0; in vec2 t1; in vec2 t2; in vec2 t3;\n"
                                                 "void main() { ") + kScreenFragments[s] + " }\n";
        GLuint program = Link(kScreenVertex, fragment.c_str(), {"pos", "colour", "uv0", "uv1", "uv2", "uv3"});
        if (!program) return false;
        p.programs[s] = program;
        p.sizeAt[s] = GLuint(glGetUniformLocation(program, "size"));
        p.constantsAt[s] = GLuint(glGetUniformLocation(program, "c"));
        // Sampler sN reads unit N for good, since the setting is stored in the program.
        for (int unit = 0; unit < 4; ++unit)
            glProgramUniform1i(program, glGetUniformLocation(program, ("s" + std::to_string(unit)).c_str()), unit);
    }
    glCreateSamplers(1, &p.sampler);
    for (GLenum name : {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER}) glSamplerParameteri(p.sampler, name, GL_LINEAR);
    for (GLenum name : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T}) glSamplerParameteri(p.sampler, name, GL_CLAMP_TO_EDGE);

    glCreateBuffers(1, &p.quadBuffer);
    glNamedBufferData(p.quadBuffer, kQuadRing * GLsizeiptr(sizeof(QuadVertex)), nullptr, GL_STREAM_DRAW);
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    glCreateBuffers(1, &p.quadIndices);
    glNamedBufferData(p.quadIndices, sizeof indices, indices, GL_STATIC_DRAW);
    glCreateVertexArrays(1, &p.quadArray);
    Attribute(p.quadArray, p.quadBuffer, 0, 4, GL_FLOAT, GL_FALSE, 0, sizeof(QuadVertex));
    // GL_BGRA with normalised bytes reads a 0xAARRGGBB colour as red, green, blue, alpha between 0
    // and 1.
    Attribute(p.quadArray, p.quadBuffer, 1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 16, sizeof(QuadVertex));
    for (GLuint s = 0; s < 4; ++s)
        Attribute(p.quadArray, p.quadBuffer, 2 + s, 2, GL_FLOAT, GL_FALSE, 20 + 8 * s, sizeof(QuadVertex));
    glVertexArrayElementBuffer(p.quadArray, p.quadIndices);

    glCreateBuffers(1, &p.gridBuffer);
    glCreateVertexArrays(1, &p.gridArray);
    Attribute(p.gridArray, p.gridBuffer, 0, 4, GL_FLOAT, GL_FALSE, 0, sizeof(GridVertex));
    Attribute(p.gridArray, p.gridBuffer, 1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 16, sizeof(GridVertex));
    Attribute(p.gridArray, p.gridBuffer, 2, 2, GL_FLOAT, GL_FALSE, 20, sizeof(GridVertex));

    p.casterProgram = Link(kCasterVertex, kCasterFragment, {"pos"});
    p.drawProgram = Link(kCasterVertex, kDrawFragment, {"pos"});
    p.receiverProgram = Link(kReceiverVertex, kReceiverFragment, {"pos"});
    if (!p.casterProgram || !p.drawProgram || !p.receiverProgram) return false;
    p.drawMatrixAt = glGetUniformLocation(p.drawProgram, "matrix");
    p.colourAt = glGetUniformLocation(p.drawProgram, "colour");
    glProgramUniform1i(p.drawProgram, glGetUniformLocation(p.drawProgram, "s0"), 0);
    p.casterMatrixAt = glGetUniformLocation(p.casterProgram, "matrix");
    p.factorAt = glGetUniformLocation(p.casterProgram, "factor");
    p.receiverMatrixAt = glGetUniformLocation(p.receiverProgram, "matrix");
    p.shadowMatrixAt = glGetUniformLocation(p.receiverProgram, "shadow");
    glProgramUniform1i(p.receiverProgram, glGetUniformLocation(p.receiverProgram, "s0"), 0);
    // Writes out one position per index, as the peer draws these meshes without an index buffer:
    // 36 vertices for the cube, 6 for the plane.
    auto triangles = [](const std::vector<MATH_tdst_Vector> &points, const std::vector<uint16_t> &indices) {
        std::vector<MATH_tdst_Vector> out;
        for (uint16_t i : indices) out.push_back(points[i]);
        return out;
    };
    for (auto [array, buffer, vertices] :
         {std::tuple{&p.cubeArray, &p.cubeBuffer, triangles(CubeCorners(), kCubeTriangles)},
          std::tuple{&p.planeArray, &p.planeBuffer, triangles(kPlaneCorners, kPlaneTriangles)}}) {
        glCreateBuffers(1, buffer);
        glNamedBufferData(*buffer, GLsizeiptr(vertices.size() * sizeof(MATH_tdst_Vector)), vertices.data(),
                          GL_STATIC_DRAW);
        glCreateVertexArrays(1, array);
        Attribute(*array, *buffer, 0, 3, GL_FLOAT, GL_FALSE, 0, sizeof(MATH_tdst_Vector));
    }
    return glGetError() == GL_NO_ERROR;
}

// The device's OpenGL state around the peer's repetitions.
class SavedGl {
public:
    // Texture and sampler bindings are read per unit, which moves the active unit; so that one is
    // read before the loop.
    SavedGl() {
        glGetIntegerv(GL_CURRENT_PROGRAM, &m_program);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &m_array);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &m_buffer);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &m_draw);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &m_read);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &m_active);
        for (GLuint unit = 0; unit < 4; ++unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &m_textures[unit]);
            glGetIntegerv(GL_SAMPLER_BINDING, &m_samplers[unit]);
        }
        // Covers the enables, blend, masks, viewport and clear values. The program, vertex array,
        // framebuffers and samplers are not part of the attribute stack, hence the queries above.
        glPushAttrib(GL_ALL_ATTRIB_BITS);
    }
    ~SavedGl() {
        // Popped first: the pushed state has unit 3 active, left by the constructor's loop, and
        // the lines below then put the real active unit back.
        glPopAttrib();
        for (GLuint unit = 0; unit < 4; ++unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, GLuint(m_textures[unit]));
            glBindSampler(unit, GLuint(m_samplers[unit]));
        }
        glActiveTexture(GLenum(m_active));
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(m_draw));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(m_read));
        glBindBuffer(GL_ARRAY_BUFFER, GLuint(m_buffer));
        glBindVertexArray(GLuint(m_array));
        glUseProgram(GLuint(m_program));
    }
    SavedGl(const SavedGl &) = delete;
    SavedGl &operator=(const SavedGl &) = delete;

private:
    GLint m_program = 0, m_array = 0, m_buffer = 0, m_draw = 0, m_read = 0, m_active = 0;
    GLint m_textures[4] = {}, m_samplers[4] = {};
};

// The states every peer pass starts from, as the manager's first effect sets them.
void PeerCommonStates() {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_ALPHA_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    for (GLuint unit = 0; unit < 4; ++unit) glBindSampler(unit, g_peer.sampler);
}

// Also sets the viewport and remembers the target, whose size Quad passes to the shader.
void Bind(const Target &target) {
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glViewport(0, 0, GLsizei(target.width), GLsizei(target.height));
    g_peer.target = &target;
}

void Use(PeerShader shader) {
    glUseProgram(g_peer.programs[shader]);
    g_peer.shader = shader;
}

void Texture(GLuint unit, const Target *source) { glBindTextureUnit(unit, source ? source->texture : 0); }

void Blend(bool on, GLenum source, GLenum destination) {
    if (on) glEnable(GL_BLEND);
    else glDisable(GL_BLEND);
    // Set even when blending is off, so that a later glEnable(GL_BLEND) by itself works with these
    // factors, as in PeerCameraBlur.
    glBlendFunc(source, destination);
}

void Copy(const Target &from, const Target &to) {
    // Stretches when the sizes differ, as from the 640 x 480 back buffer to a 512 x 512 work
    // target. The blit ignores bound framebuffers but obeys the scissor test.
    glBlitNamedFramebuffer(from.fbo, to.fbo, 0, 0, GLint(from.width), GLint(from.height), 0, 0, GLint(to.width),
                           GLint(to.height), GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

constexpr float kWholeUV[4][4] = {{0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}};

// A quad from the ring, its four corners with each stage's rectangle, as the manager's DrawQuad.
void Quad(float x0, float y0, float x1, float y1, uint32_t argb, const float uv[4][4]) {
    Peer &p = g_peer;
    // When the next quad would run past the end, the old contents are given up so the driver need
    // not wait for draws still reading them, and writing starts again at 0.
    if (p.quadNext + 4 > kQuadRing) {
        glInvalidateBufferData(p.quadBuffer);
        p.quadNext = 0;
    }
    QuadVertex quad[4];
    const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    // Positions within a stage's rectangle: corner 2, the far one, takes entries 2 and 3, that is
    // u1 and v1.
    const int us[4] = {0, 2, 2, 0}, vs[4] = {1, 1, 3, 3};
    for (int i = 0; i < 4; ++i) {
        // Half a pixel less, Direct3D 9's placing of pixel centres, which the vertex shader adds
        // back.
        quad[i] = {corners[i][0] - 0.5f, corners[i][1] - 0.5f, 0.0f, 1.0f, argb, {}};
        for (int s = 0; s < 4; ++s) quad[i].uv[s][0] = uv[s][us[i]], quad[i].uv[s][1] = uv[s][vs[i]];
    }
    glNamedBufferSubData(p.quadBuffer, p.quadNext * GLintptr(sizeof(QuadVertex)), sizeof quad, quad);
    glBindVertexArray(p.quadArray);
    glUniform2f(GLint(p.sizeAt[p.shader]), float(p.target->width), float(p.target->height));
    // quadNext is added to each index, so the six indices for vertices 0 to 3 serve a quad
    // anywhere in the ring.
    glDrawElementsBaseVertex(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr, p.quadNext);
    p.quadNext += 4;
}

void WholeQuad(uint32_t argb) { Quad(0, 0, float(g_peer.target->width), float(g_peer.target->height), argb, kWholeUV); }

// Stage 0's rectangle as given, the others the whole texture.
void StageZero(float (&uv)[4][4], float u0, float v0, float u1, float v1) {
    std::copy(&kWholeUV[0][0], &kWholeUV[0][0] + 16, &uv[0][0]);
    uv[0][0] = u0, uv[0][1] = v0, uv[0][2] = u1, uv[0][3] = v1;
}

// Three taps of a kernel in one pass of pixel shader 2, as the manager's Blur.
void Blur(const Target &dst, uint32_t dw, uint32_t dh, const Target &src, uint32_t sw, uint32_t sh,
          const PostFXTap *kernel, float offset, float ue, float ve) {
    Bind(dst);
    Use(kPs2);
    // Three units read the same texture at shifted coordinates, so one pass takes three taps.
    for (GLuint unit = 0; unit < 3; ++unit) Texture(unit, &src);
    Texture(3, nullptr);
    glDisable(GL_BLEND);
    float weights[4][4] = {}, uv[4][4] = {};
    // The UV size of one texel of the used part of the source. For the 256 x 256 quarter of a 512
    // work target it is 0.5 / 256 = 1 / 512.
    const float su = ue / float(sw), sv = ve / float(sh);
    for (int k = 0; k < 4; ++k) {
        // Shader 2 has a fourth stage. It repeats the third tap's coordinates, but its weight
        // stays 0 and its texture is unbound.
        const PostFXTap &tap = kernel[std::min(k, 2)];
        if (k < 3) std::fill(weights[k], weights[k] + 4, std::fabs(tap.weight + offset));
        uv[k][0] = tap.du * su, uv[k][1] = tap.dv * sv, uv[k][2] = ue + tap.du * su, uv[k][3] = ve + tap.dv * sv;
    }
    glUniform4fv(GLint(g_peer.constantsAt[kPs2]), 4, &weights[0][0]);
    Quad(0, 0, float(dw), float(dh), 0xFFFFFFFFu, uv);
}

void PeerTrail() {
    Use(kPs5);
    Bind(g_peer.back);
    // work[2] still holds the copy made at the end of the last frame, which is blended over the
    // new one.
    Texture(0, &g_peer.work[2]);
    Blend(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    // 0.5 * 255 = 127.5 is cut to 127, so the colour is 0x7F000000; shader 5 uses just its alpha,
    // about half.
    WholeQuad(uint32_t(uint8_t(int32_t(kTrailAlpha * 255.0f))) << 24);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void PeerCameraBlur(bool turned) {
    Peer &p = g_peer;
    const float W = float(kWork), H = float(kWork);
    // tan(0.1) * 512 * 0.2 gives about 10.3 texels of blur, positive or negative with the turn.
    const float dx = (turned ? 1.0f : -1.0f) * std::tan(kTurn) * W * 0.2f;
    const uint32_t most = uint32_t(std::fabs(dx) / 2.0f);
    // Each pass doubles the number of blended samples, so the count follows the bits of half the
    // length: 10.3 / 2 is cut to 5, which has 3 bits, hence 3 passes.
    const uint32_t passes = std::min<uint32_t>(uint32_t(std::bit_width(most)), 6);
    float l = dx / (2.0f * W), k = 0.0f;
    Blend(false, GL_ONE, GL_ONE);
    Use(kPs4);
    for (uint32_t i = 0; i < passes; ++i) {
        // The passes take turns between two targets: work[0] into work[1], work[1] into work[2],
        // then work[2] into work[1]. The source is never the target being drawn.
        const Target &source = i == 0 ? p.work[0] : (i & 1) ? p.work[1] : p.work[2];
        Bind((i & 1) ? p.work[2] : p.work[1]);
        Texture(0, &source);
        float uv[4][4];
        // The first quad overwrites what the target held and the second is added. Each carries
        // half strength through the grey, so together they average the picture shifted by -l and
        // by +l.
        glDisable(GL_BLEND);
        StageZero(uv, -l, -k, 1.0f - l, 1.0f - k);
        Quad(0, 0, W, H, kGrey, uv);
        glEnable(GL_BLEND);
        StageZero(uv, l, k, 1.0f + l, 1.0f + k);
        Quad(0, 0, W, H, kGrey, uv);
        // Halving the shift fills the gaps between the samples so far: about 0.0100, 0.0050 and
        // 0.0025 of the width.
        l /= 2.0f;
        k /= 2.0f;
    }
    glDisable(GL_BLEND);
    Bind(p.back);
    // An odd number of passes ends in work[1], an even one in work[2]; with none the untouched
    // copy is drawn.
    Texture(0, passes == 0 ? &p.work[0] : (passes & 1) ? &p.work[1] : &p.work[2]);
    WholeQuad(0xFFFFFFFFu);
}

// The default grid (20 x 20, exponent 0.5, radius 0.5, centred) at alpha 128.
void PeerDistortion() {
    Peer &p = g_peer;
    const float G = 20.0f, W = float(kWidth), H = float(kHeight), cx = 0.5f * G, cy = 0.5f * G, R = 0.5f * G;
    const uint32_t colour = (uint32_t(kDistortionAlpha) << 24) | 0xFFFFFFu;
    // A strip of 20 cells needs 21 columns with an upper and a lower vertex each, so 42 vertices.
    const uint32_t columns = uint32_t(G) + 1, n = 2 * columns;
    p.grid.resize(size_t(G) * n);
    auto write = [&](GridVertex &out, float x, float y) {
        const float dx = x - cx, dy = y - cy, q = dx * dx + dy * dy;
        float mx = x, my = y;
        // Inside the circle points move towards the centre by a factor that reaches 1 at the rim,
        // so the grid does not tear there. Five cells out, a is pi / 4, f is about 0.84 and the
        // point lands 4.2 cells out.
        if (q < R * R) {
            const float a = std::clamp(std::sqrt(q) * float(std::numbers::pi / 2) / R, 1e-7f, float(std::numbers::pi / 2));
            const float f = std::pow(std::sin(a), 0.5f);
            mx = cx + f * dx, my = cy + f * dy;
        }
        // The position is the moved point while the texture coordinates stay with the unmoved one;
        // that difference is the distortion.
        out = {mx * W / G, my * H / G, 1.0f, 1.0f, colour, x / G, y / G};
    };
    for (uint32_t j = 0; j < uint32_t(G); ++j)
        for (uint32_t c = 0; c < columns; ++c) {
            write(p.grid[j * n + 2 * c], float(c), float(j));
            write(p.grid[j * n + 2 * c + 1], float(c), float(j + 1));
        }
    glNamedBufferData(p.gridBuffer, GLsizeiptr(p.grid.size() * sizeof(GridVertex)), p.grid.data(), GL_STREAM_DRAW);
    Use(kPs4);
    Bind(p.back);
    Texture(0, &p.work[0]);
    for (GLuint unit = 1; unit < 4; ++unit) Texture(unit, nullptr);
    Blend(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(p.gridArray);
    glUniform2f(GLint(p.sizeAt[kPs4]), W, H);
    // One draw per row, since a single strip would join the end of one row to the start of the
    // next.
    for (uint32_t j = 0; j < uint32_t(G); ++j) glDrawArrays(GL_TRIANGLE_STRIP, GLint(j * n), GLsizei(n));
}

void PeerGlow() {
    Peer &p = g_peer;
    Bind(p.levels[0]);
    Texture(0, &p.work[0]);
    for (GLuint unit = 1; unit < 4; ++unit) Texture(unit, nullptr);
    // Multiplies the picture by its own alpha and drops what the target held. The ground was
    // cleared with alpha 0 and the square with 1, so only the square feeds the glow.
    Blend(true, GL_SRC_ALPHA, GL_ZERO);
    Use(kPs1);
    Quad(0, 0, 256, 256, kOpaqueGrey, kWholeUV);
    const float spread = 0.03125f;
    for (uint32_t k = 1; k < PostFXGlow::kLevels; ++k) {
        const uint32_t size = 256u >> k;
        glDisable(GL_BLEND);
        Texture(0, &p.levels[k - 1]);
        for (GLuint unit = 1; unit < 4; ++unit) Texture(unit, nullptr);
        Bind(p.levels[k]);
        Use(kPs1);
        Quad(0, 0, float(size), float(size), kOpaqueGrey, kWholeUV);
        // Across into blurs[k], then down back into levels[k], because a target cannot be read
        // while it is drawn into. The next level starts from the blurred result.
        Blur(p.blurs[k], size, size, p.levels[k], size, size, PostFX_KernelHorizontal, spread, 1.0f, 1.0f);
        Blur(p.levels[k], size, size, p.blurs[k], size, size, PostFX_KernelVertical, spread, 1.0f, 1.0f);
    }
    Bind(p.back);
    Use(kPs9);
    // Shader 9 doubles this constant: 2 * 128 / 255 is about 1.004, so each level is added at
    // nearly full strength.
    const float c = 128.0f / 255.0f, constant[4] = {c, c, c, c};
    glUniform4fv(GLint(p.constantsAt[kPs9]), 1, constant);
    Blend(true, GL_ONE, GL_ONE);
    // Two levels per quad, smallest first: 5 and 4, then 3 and 2, then 1 and 0.
    for (uint32_t pair = 0; pair < 3; ++pair) {
        Texture(0, &p.levels[5 - 2 * pair]);
        Texture(1, &p.levels[4 - 2 * pair]);
        WholeQuad(kOpaqueGrey);
    }
}

void PeerSoftFocus() {
    Peer &p = g_peer;
    Bind(p.work[1]);
    Texture(0, &p.work[0]);
    for (GLuint unit = 1; unit < 4; ++unit) Texture(unit, nullptr);
    glDisable(GL_BLEND);
    Use(kPs1);
    Quad(0, 0, 512, 512, kGrey, kWholeUV);
    Bind(p.work[2]);
    Texture(0, &p.work[1]);
    // Half size, so just a 256 x 256 corner of work[2] is filled; the 0.5 in the calls below is
    // 256 / 512.
    Quad(0, 0, 256, 256, kGrey, kWholeUV);
    // Blurs down to 128 x 128 and up to 256 x 256 again. The second call reads 0.25 of work[1],
    // which is 128 / 512.
    Blur(p.work[1], 128, 128, p.work[2], 256, 256, PostFX_KernelDiagonal, 0.0f, 0.5f, 0.5f);
    Blur(p.work[2], 256, 256, p.work[1], 128, 128, PostFX_KernelDiagonal, 0.0f, 0.25f, 0.25f);
    Bind(p.back);
    Texture(0, &p.work[2]);
    for (GLuint unit = 1; unit < 4; ++unit) Texture(unit, nullptr);
    Blend(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    Use(kPs4);
    float uv[4][4];
    StageZero(uv, 0.0f, 0.0f, 0.5f, 0.5f);
    // The alpha 0x68 is 104 / 255, so about 41 percent of the blurred picture is laid over the
    // sharp one.
    Quad(0, 0, float(kWidth), float(kHeight), 0x68FFFFFFu, uv);
}

void ClearPeerBack() {
    Bind(g_peer.back);
    // glClear obeys the scissor and the colour mask, so both are opened first; an earlier pass may
    // have left them narrowed.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0.125f, 0.25f, 0.5f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void PeerPostFXFrame() {
    const bool turned = (g_peer.frame++ & 1) != 0;
    ClearPeerBack();
    glEnable(GL_SCISSOR_TEST);
    // OpenGL counts rows from the bottom, so the lower edge 340 becomes 480 - 340 = 140.
    glScissor(kSquare.left, GLint(kHeight) - kSquare.bottom, kSquare.right - kSquare.left, kSquare.bottom - kSquare.top);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Also switches the scissor off, which must happen before Copy, or just the square would be
    // copied.
    PeerCommonStates();
    // A snapshot from before the passes; the camera blur, distortion, glow and soft focus all
    // start from work[0], not from each other's output.
    Copy(g_peer.back, g_peer.work[0]);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    PeerTrail();
    PeerCameraBlur(turned);
    PeerDistortion();
    PeerGlow();
    PeerSoftFocus();
    // Keeps the finished frame for the next PeerTrail.
    Copy(g_peer.back, g_peer.work[2]);
    glFinish();
}

// Column-major for OpenGL: Direct3D's row-vector matrices as they are.
void SetMatrix(GLint at, const d3d::D3DXMATRIX &m) { glUniformMatrix4fv(at, 1, GL_FALSE, &m.m[0][0]); }

d3d::D3DXMATRIX Translation(MATH_tdst_Vector at) {
    d3d::D3DXMATRIX m{};
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    m.m[3][0] = at.x, m.m[3][1] = at.y, m.m[3][2] = at.z;
    return m;
}

d3d::D3DXMATRIX Multiply(const d3d::D3DXMATRIX &a, const d3d::D3DXMATRIX &b) {
    d3d::D3DXMATRIX out;
    // With row vectors a is applied first, then b.
    d3d::D3DXMatrixMultiply(&out, &a, &b);
    return out;
}

// A kit colour (red in the low byte) as a uniform.
void SetColour(GLint at, uint32_t abgr) {
    glUniform4f(at, float(abgr & 0xFF) / 255.0f, float((abgr >> 8) & 0xFF) / 255.0f, float((abgr >> 16) & 0xFF) / 255.0f,
                float(abgr >> 24) / 255.0f);
}

// As ours: the plane, each cube followed by its silhouette in its shadow
// texture, then the plane once per shadow.
void PeerShadowFrame() {
    Peer &p = g_peer;
    ClearPeerBack();
    // glClear skips the depth buffer while depth writes are off, as the caster loop leaves them.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    PeerCommonStates();
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    // Equal depth must pass, because the receiver pass draws the plane again at the depth it
    // already has.
    glDepthFunc(GL_LEQUAL);
    // The renderer's own projection, used alone because the peer's meshes are placed straight in
    // camera coordinates.
    const d3d::D3DXMATRIX &camera = g_PCShaderState.Projection();
    const d3d::D3DXMATRIX plane = Translation({0, 0, kPlaneZ});
    glUseProgram(p.drawProgram);
    glBindTextureUnit(0, p.white);
    SetMatrix(p.drawMatrixAt, Multiply(plane, camera));
    SetColour(p.colourAt, kPlaneColour);
    glBindVertexArray(p.planeArray);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(kPlaneTriangles.size()));

    d3d::D3DXMATRIX views[kCasters], projections[kCasters];
    const ShadowProjection shape = ShadowMgr_Projection(kCasterRadius);
    const GLsizei size = GLsizei(p.shadows[0].width);
    glBindVertexArray(p.cubeArray);
    for (int c = 0; c < kCasters; ++c) {
        const MATH_tdst_Vector at = CasterAt(c);
        // The previous caster left its shadow texture bound with depth off, so the screen state is
        // set again for each cube.
        Bind(p.back);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glUseProgram(p.drawProgram);
        glBindTextureUnit(0, p.white);
        SetMatrix(p.drawMatrixAt, Multiply(Translation(at), camera));
        SetColour(p.colourAt, kCubeColour);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(kCubeTriangles.size()));

        // The shadow camera stands 10 in front of the cube on the z axis: a cube at z 2.5 has its
        // eye at -7.5.
        const d3d::D3DXVECTOR3 target{at.x, at.y, at.z}, eye{at.x, at.y, at.z - 10.0f}, up{0.0f, 1.0f, 0.0f};
        d3d::D3DXMatrixLookAtRH(&views[c], &eye, &target, &up);
        d3d::D3DXMatrixOrthoRH(&projections[c], shape.size, shape.size, shape.zNear, shape.zFar);
        glBindFramebuffer(GL_FRAMEBUFFER, p.shadows[c].fbo);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glViewport(0, 0, size, size);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        // The viewport leaves a border of one texel at the cleared 0. With clamped coordinates,
        // points of the plane outside the shadow read that border and stay as they are.
        glViewport(1, 1, size - 2, size - 2);
        glUseProgram(p.casterProgram);
        glUniform4f(p.factorAt, 0.5f, 0.5f, 0.5f, 1.0f);
        SetMatrix(p.casterMatrixAt, Multiply(Multiply(Translation(at), views[c]), projections[c]));
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(kCubeTriangles.size()));
    }
    Bind(p.back);
    glEnable(GL_DEPTH_TEST);
    glUseProgram(p.receiverProgram);
    glBindVertexArray(p.planeArray);
    // Keeps one minus the shadow texel of what is there: the silhouette's 0.5 halves the plane's
    // colour and 0 leaves it. Overlapping shadows darken it again.
    Blend(true, GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
    d3d::D3DXMATRIX bias{};
    // Maps clip x from -1..1 to 0..1. The third column has no effect on the lookup, as textureProj
    // divides s and t by q.
    bias.m[0][0] = 0.5f, bias.m[1][1] = -0.5f, bias.m[2][2] = 2.5f;
    bias.m[3][0] = 0.5f, bias.m[3][1] = 0.5f, bias.m[3][2] = -1.25f, bias.m[3][3] = 1.0f;
    SetMatrix(p.receiverMatrixAt, Multiply(plane, camera));
    for (int c = 0; c < kCasters; ++c) {
        SetMatrix(p.shadowMatrixAt, Multiply(plane, Multiply(Multiply(views[c], projections[c]), bias)));
        glBindTextureUnit(0, p.shadows[c].texture);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(kPlaneTriangles.size()));
    }
    glFinish();
}

// ---- Checking ---------------------------------------------------------------

// Pixels of a frame as 0xAARRGGBB, rows top first on both sides.
std::vector<uint32_t> OursPixels() {
    d3d::Device *device = g_PCRender.Device();
    std::vector<uint32_t> pixels;
    d3d::Surface *target = nullptr, *copy = nullptr;
    // Failures here and below return an empty vector, which Compare counts as nothing drawn.
    if (device->GetBackBuffer(0, 0, 0, &target) != d3d::OK) return pixels;
    d3d::LockedRect locked;
    if (device->CreateOffscreenPlainSurface(kWidth, kHeight, d3d::FMT_A8R8G8B8, d3d::POOL_SYSTEMMEM, &copy) == d3d::OK &&
        device->GetRenderTargetData(target, copy) == d3d::OK && copy->LockRect(&locked, nullptr, d3d::LOCK_READONLY) == d3d::OK) {
        for (uint32_t y = 0; y < kHeight; ++y) {
            // A locked row may be longer than the picture, so each starts at its own multiple of
            // the pitch.
            const auto *row = reinterpret_cast<const uint32_t *>(static_cast<uint8_t *>(locked.bits) + y * locked.pitch);
            pixels.insert(pixels.end(), row, row + kWidth);
        }
        copy->UnlockRect();
    }
    if (copy) copy->Release();
    target->Release();
    return pixels;
}

std::vector<uint32_t> PeerPixels() {
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    glGetTextureImage(g_peer.back.texture, 0, GL_BGRA, GL_UNSIGNED_BYTE, GLsizei(pixels.size() * 4), pixels.data());
    // OpenGL's rows run bottom first.
    for (uint32_t y = 0; y < kHeight / 2; ++y)
        std::swap_ranges(pixels.begin() + y * kWidth, pixels.begin() + (y + 1) * kWidth,
                         pixels.begin() + (kHeight - 1 - y) * kWidth);
    return pixels;
}

// Prints the pixels whose colour is not the ground's and the mean difference
// of the two frames per channel; false when a side drew nothing.
bool Compare(const char *what, const std::vector<uint32_t> &ours, const std::vector<uint32_t> &peer) {
    auto drawn = [](const std::vector<uint32_t> &p) {
        size_t n = 0;
        for (uint32_t c : p) n += (c & 0xFFFFFFu) != (kGround & 0xFFFFFFu);
        return n;
    };
    double difference = 0;
    for (size_t i = 0; i < ours.size() && i < peer.size(); ++i)
        for (int shift = 0; shift < 24; shift += 8)
            difference += std::abs(int((ours[i] >> shift) & 0xFF) - int((peer[i] >> shift) & 0xFF));
    const size_t oursDrawn = drawn(ours), peerDrawn = drawn(peer);
    std::printf("%s: drawn pixels ours %zu, direct gl %zu; mean channel difference %.1f\n", what, oursDrawn, peerDrawn,
                difference / (3.0 * double(ours.size())));
    return oursDrawn && peerDrawn;
}

// ---- Running ----------------------------------------------------------------

std::optional<SavedGl> g_saved; // the device's state while the peer draws

} // namespace

int main() {
    MATH_InitModule();
    GFX_Init();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0 || !StartOurs()) {
        std::fprintf(stderr, "bench_postfx: no OpenGL device with post-processing and shadow targets\n");
        return 1;
    }
    {
        // The guard ends with this block, so the device has its own state back before the next
        // frame of ours.
        SavedGl saved;
        if (!StartPeer()) {
            std::fprintf(stderr, "bench_postfx: the direct OpenGL side could not be set up\n");
            return 1;
        }
    }
    // The software rasterizer compiles a variant per state combination on
    // first use: a few frames of each side first keep that out of the timing.
    for (int frame = 0; frame < 6; ++frame) {
        // Ours draw before the guard exists, and it is gone at the end of the turn, so the layer
        // meets its own state each time.
        OursPostFXFrame();
        OursShadowFrame();
        SavedGl saved;
        PeerPostFXFrame();
        PeerShadowFrame();
    }
    using Frame = void (*)();
    for (auto [what, ours, peer] : {std::tuple<const char *, Frame, Frame>{"postfx", OursPostFXFrame, PeerPostFXFrame},
                                    std::tuple<const char *, Frame, Frame>{"shadows", OursShadowFrame, PeerShadowFrame}}) {
        ours();
        // Read before the guard and the peer's frame, while the back buffer still shows our frame.
        const std::vector<uint32_t> oursPixels = OursPixels();
        SavedGl saved;
        peer();
        if (!Compare(what, oursPixels, PeerPixels())) {
            std::fprintf(stderr, "bench_postfx: a side drew nothing\n");
            return 1;
        }
    }
    // A frame of either side keeps the main thread busy a few milliseconds
    // (the rasterizer's threads do the rest): rounds of two frames, paired.
    const auto saveGl = [] { g_saved.emplace(); };
    // The guard has to live from one callback to the other, so it sits in g_saved; reset runs the
    // destructor that restores the state.
    const auto restoreGl = [] { g_saved.reset(); };
    // Two frames per round take in one frame of each camera direction.
    bench::RunPairedRounds("postfx vs direct gl", {"postfx", OursPostFXFrame},
                           {"direct gl postfx", PeerPostFXFrame, saveGl, restoreGl}, 101, 2);
    bench::RunPairedRounds("shadows vs direct gl", {"shadows", OursShadowFrame},
                           {"direct gl shadows", PeerShadowFrame, saveGl, restoreGl}, 101, 2);
    UseDeviceBuffers(true);
    // The buffered draws may need state combinations not met before, so they get their own warm-up
    // before being compared and timed.
    for (int frame = 0; frame < 6; ++frame) OursShadowFrame();
    OursShadowFrame();
    const std::vector<uint32_t> buffered = OursPixels();
    {
        SavedGl saved;
        PeerShadowFrame();
        if (!Compare("shadows from device buffers", buffered, PeerPixels())) {
            std::fprintf(stderr, "bench_postfx: a side drew nothing\n");
            return 1;
        }
    }
    bench::RunPairedRounds("shadows from device buffers with light streams vs direct gl",
                           {"shadows from device buffers", OursShadowFrame},
                           {"direct gl shadows", PeerShadowFrame, saveGl, restoreGl}, 101, 2);
    StopOurs();
    return 0;
}
