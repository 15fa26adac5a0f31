// One frame of the demo's start world at 640 x 480: the engine's way (the
// display's frame bracket around WOR_Render, through the PC display driver and
// the device layer) against direct OpenGL on the same context drawing the
// same triangles from buffers prepared once: each displayed geometry's
// elements, one pass a material layer with its texture and blend mode, and the
// lightmap pass of visuals with a lightmap page. The direct side's vertices
// are projected once by the world's camera, as the scene does not move here.
// Both sides clear, draw and present; before timing, each side's frame is read
// back and must cover pixels, so neither side can be a no-op.
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORdisplay.h"
#include "engine/WORld/WORview.h"
#include "engine/WORld/WORworld.h"
#include "engine/world.h"
#include "graphics/camera.h"
#include "graphics/display.h"
#include "graphics/display_links.h"
#include "graphics/geometry.h"
#include "graphics/graphic_object.h"
#include "graphics/material.h"
#include "graphics/pc/buffers.h"
#include "graphics/pc/pc_links.h"
#include "graphics/pc/pc_render.h"
#include "graphics/pc/texture_mgr.h"
#include "graphics/textures/lightmap.h"
#include "platform/d3d/device.h"
#include "platform/d3d/resource.h"
#include "platform/window.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "sdk/MATHs/MATHmatrix.h"
#include "sdk/MATHs/MATHtables.h"
#include "support/ratio.h"
#include "tools/datakit/wow_start_world.h"
#include "tools/mkdemo/demo_folder.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int32_t kWidth = 640, kHeight = 480;

void Settings(PCRenderSettings &out) {
    out = PCRenderSettings{};
    out.width = kWidth;
    out.height = kHeight;
    out.caps = PCCAPS_PixelShader11 | PCCAPS_VertexShader11 | PCCAPS_ForceVSFog | PCCAPS_StreamsCount;
    out.options = 1u << PCOPT_LightData;
    out.textureFilter = 1;
}
void WriteCaps(uint32_t) {}
void NoErrorCode(int32_t) {}
const char *Folder() { return "."; }
void NoScreenSize(uint32_t, uint32_t) {}
void NoVideoQuad() {}
void Resolution(int32_t *width, int32_t *height) { *width = kWidth, *height = kHeight; }

// One direct draw: a vertex buffer of clip-space positions and texture
// coordinates, its texture and its blend factors (source ONE, dest ZERO: off).
struct DirectPass {
    GLuint buffer;
    GLsizei vertices;
    GLuint texture;
    GLenum source, dest;
};

struct Scene {
    plat::Window *window = nullptr;
    DisplayData *display = nullptr;
    WOR_tdst_World *world = nullptr;
    std::vector<DirectPass> passes;
    GLuint vertexArray = 0, sampler = 0;
};
Scene g_scene;

// The GL name of texture-list entry n, or 0.
GLuint TextureName(int32_t n) {
    const PCTexture *texture = n >= 0 ? g_PCTextureMgr.Texture(n) : nullptr;
    return texture && texture->m_pTexture ? texture->m_pTexture->PrepareForDraw() : 0;
}

// The blend factors of a layer's blend mode as the render state sets them
// for the plain (neither variant nor inverted) case.
void BlendOf(uint32_t mode, GLenum &source, GLenum &dest) {
    switch (mode) {
    case 1: source = GL_SRC_ALPHA, dest = GL_ONE_MINUS_SRC_ALPHA; break;
    case 2: source = GL_ONE, dest = GL_SRC_ALPHA; break;
    case 3: source = GL_ZERO, dest = GL_SRC_ALPHA; break;
    case 4: source = GL_ONE, dest = GL_ONE; break;
    case 5: source = GL_ZERO, dest = GL_ONE_MINUS_SRC_COLOR; break;
    case 6: source = GL_SRC_ALPHA, dest = GL_ONE; break;
    case 7: source = GL_ZERO, dest = GL_SRC_COLOR; break;
    default: source = GL_ONE, dest = GL_ZERO; break;
    }
}

// The world point p in clip space by the display's camera (x right, y down,
// z forward in camera space), depth 0 at the near plane and 1 at the far.
void Project(const DisplayCamera &camera, const MATH_tdst_Vector &p, float out[4]) {
    MATH_tdst_Vector c;
    Matrix_TransformVertex(&c, &camera.st_InverseMatrix, &p);
    const float halfW = 0.5f * float(kWidth), halfH = 0.5f * float(kHeight);
    out[0] = (camera.f_ProjX * c.x + (camera.f_CenterX - halfW) * c.z) / halfW;
    out[1] = -(camera.f_ProjY * c.y + (camera.f_CenterY - halfH) * c.z) / halfH;
    out[2] = camera.f_Far * (c.z - camera.f_Near) / (camera.f_Far - camera.f_Near);
    out[3] = c.z;
}

const Material *SubMaterial(const GraphicObject *material, int32_t id) {
    if (!material) return nullptr;
    if (GRO_GetType(material) == GRO_C_TypeMultiMaterial) {
        const auto *multi = reinterpret_cast<const MultiMaterial *>(material);
        if (multi->l_NumberOfSubMaterials <= 0) return nullptr;
        id = id >= 0 && id < multi->l_NumberOfSubMaterials ? id : 0;
        return reinterpret_cast<const Material *>(multi->dpst_SubMaterials[id]);
    }
    return GRO_GetType(material) == GRO_C_TypeMaterial ? reinterpret_cast<const Material *>(material) : nullptr;
}

// Six floats a vertex: clip position, texture coordinates.
void AddPass(const std::vector<float> &data, GLuint texture, uint32_t blendMode) {
    DirectPass pass{};
    glCreateBuffers(1, &pass.buffer);
    glNamedBufferData(pass.buffer, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    pass.vertices = GLsizei(data.size() / 6);
    pass.texture = texture;
    BlendOf(blendMode, pass.source, pass.dest);
    g_scene.passes.push_back(pass);
}

void PrepareObject(OBJ_tdst_GameObject *object, const DisplayCamera &camera) {
    const OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(object);
    const Geometry *geometry =
        visual ? GraphicObject_GetGeometry(static_cast<GraphicObject *>(visual->pst_GraphicObject)) : nullptr;
    if (!geometry || !geometry->dst_Point) return;
    std::vector<float> clip(size_t(geometry->l_NbPoints) * 4);
    for (int32_t i = 0; i < geometry->l_NbPoints; ++i) {
        MATH_tdst_Vector world;
        Matrix_TransformVertex(&world, OBJ_pst_GetAbsoluteMatrix(object), &geometry->dst_Point[i]);
        Project(camera, world, &clip[size_t(i) * 4]);
    }
    const auto *page = static_cast<const LIGHT_tdst_Page *>(visual->pst_ColourBlock);
    auto *lightStream = static_cast<PCVertexBuffer *>(visual->pst_VertexData);
    for (int32_t e = 0; e < geometry->l_NbElements; ++e) {
        const GeometryElement &element = geometry->dst_Element[e];
        const Material *material = SubMaterial(static_cast<const GraphicObject *>(visual->pst_Material),
                                               element.l_MaterialId);
        auto vertices = [&](auto uvOf) {
            std::vector<float> data;
            for (int32_t t = 0; t < element.l_NbTriangles; ++t)
                for (int k = 0; k < 3; ++k) {
                    const uint16_t index = element.dst_Triangle[t].auw_Index[k];
                    data.insert(data.end(), &clip[size_t(index) * 4], &clip[size_t(index) * 4] + 4);
                    float uv[2];
                    uvOf(element.dst_Triangle[t], k, uv);
                    data.insert(data.end(), uv, uv + 2);
                }
            return data;
        };
        auto layerUV = [&](const GeometryTriangle &triangle, int k, float uv[2]) {
            const uint16_t n = triangle.auw_UV[k];
            uv[0] = n < geometry->l_NbUVs ? geometry->dst_UV[n].fU : 0.0f;
            uv[1] = n < geometry->l_NbUVs ? geometry->dst_UV[n].fV : 0.0f;
        };
        const std::vector<float> withLayerUV = vertices(layerUV);
        if (!material || !material->pst_FirstLayer) AddPass(withLayerUV, 0, 0);
        for (const MaterialLayer *layer = material ? material->pst_FirstLayer : nullptr; layer; layer = layer->pst_Next)
            AddPass(withLayerUV, TextureName(layer->w_Texture), (layer->ul_Flags >> MAT_C_Layer_BlendModeShift) & 0xF);
        // The lightmap stream holds a vertex's page coordinates first.
        if (page && lightStream && lightStream->Stride() >= 8) {
            auto lightUV = [&](const GeometryTriangle &triangle, int k, float uv[2]) {
                const uint16_t n = triangle.auw_Index[k];
                if (n < lightStream->Capacity()) std::memcpy(uv, lightStream->Data() + size_t(n) * lightStream->Stride(), 8);
                else uv[0] = uv[1] = 0.0f;
            };
            AddPass(vertices(lightUV), TextureName(page->w_Texture), 7);
        }
    }
}

void PrepareDirect() {
    const DisplayCamera &camera = g_scene.display->st_Camera;
    WOR_ForEachDisplayed(g_scene.world, [&](OBJ_tdst_GameObject *object) { PrepareObject(object, camera); });
    glCreateVertexArrays(1, &g_scene.vertexArray);
    glCreateSamplers(1, &g_scene.sampler);
    glSamplerParameteri(g_scene.sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(g_scene.sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

// The device's clear of the back buffer (as the display's frame starts),
// then the prepared passes with fixed-function OpenGL; the device's GL state
// is put back afterwards so the engine's next frame finds what it left.
void DrawDirect() {
    d3d::Device *device = g_PCRender.Device();
    device->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    GLint program = 0, vertexArray = 0, arrayBuffer = 0, active = 0, texture = 0, sampler = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glUseProgram(0);
    glBindVertexArray(g_scene.vertexArray);
    glBindSampler(0, g_scene.sampler);
    glViewport(0, 0, kWidth, kHeight);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    for (const DirectPass &pass : g_scene.passes) {
        if (pass.texture) {
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, pass.texture);
        } else {
            glDisable(GL_TEXTURE_2D);
        }
        if (pass.source == GL_ONE && pass.dest == GL_ZERO) {
            glDisable(GL_BLEND);
        } else {
            glEnable(GL_BLEND);
            glBlendFunc(pass.source, pass.dest);
        }
        glBindBuffer(GL_ARRAY_BUFFER, pass.buffer);
        glVertexPointer(4, GL_FLOAT, 6 * sizeof(float), nullptr);
        glTexCoordPointer(2, GL_FLOAT, 6 * sizeof(float), reinterpret_cast<const void *>(4 * sizeof(float)));
        glDrawArrays(GL_TRIANGLES, 0, pass.vertices);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glPopAttrib();
    glBindSampler(0, GLuint(sampler));
    glBindTexture(GL_TEXTURE_2D, GLuint(texture));
    glActiveTexture(GLenum(active));
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(arrayBuffer));
    glBindVertexArray(GLuint(vertexArray));
    glUseProgram(GLuint(program));
}

void DrawEngine() {
    Display_BeginFrame(g_scene.display);
    WOR_Render(g_scene.world, g_scene.display);
}

// Pixels of the back buffer other than the clear's black.
size_t DrawnPixels() {
    d3d::Device *device = g_PCRender.Device();
    d3d::Surface *target = nullptr, *copy = nullptr;
    size_t drawn = 0;
    if (device->GetBackBuffer(0, 0, 0, &target) != d3d::OK) return 0;
    d3d::SurfaceDesc desc;
    target->GetDesc(&desc);
    d3d::LockedRect locked;
    if (device->CreateOffscreenPlainSurface(desc.width, desc.height, d3d::FMT_A8R8G8B8, d3d::POOL_SYSTEMMEM, &copy) ==
            d3d::OK &&
        device->GetRenderTargetData(target, copy) == d3d::OK && copy->LockRect(&locked, nullptr, d3d::LOCK_READONLY) == d3d::OK) {
        for (uint32_t y = 0; y < desc.height; ++y) {
            const auto *row = reinterpret_cast<const uint32_t *>(static_cast<uint8_t *>(locked.bits) + y * locked.pitch);
            for (uint32_t x = 0; x < desc.width; ++x) drawn += (row[x] & 0xFFFFFFu) != 0;
        }
        copy->UnlockRect();
    }
    if (copy) copy->Release();
    target->Release();
    return drawn;
}

void Present() {
    Display_EndFrame(g_scene.display);
    glFinish();
}

bool Start(const std::filesystem::path &archive) {
    PCRender_gst_Links = {Settings, WriteCaps, NoErrorCode, Folder, NoScreenSize, NoVideoQuad};
    GFX_gst_AppLinks.pfnv_GetResolution = Resolution;
    LOA_Init();
    MATH_InitModule();
    GFX_Init();
    WOR_InitModule();
    g_scene.window = plat::CreateWindow("bench_frame", plat::WindowStyle::Captioned, kWidth, kHeight, plat::DefWindowProc);
    if (!g_scene.window) return false;
    DisplayData *display = Display_Create();
    if (!display) return false;
    g_scene.display = display;
    GFX_gpst_CurrentDisplay = display;
    Display_SetDefaultCallbacks(display);
    display->p_DriverData = display->st_Driver.CreateContext(display);
    Display_Reset(display, g_scene.window);
    if (!g_PCRender.HasDevice()) return false;
    if (!mkdemo::DemoArchive().Write(archive.string())) return false;
    BIG_Open(archive.c_str());
    WOR_StartFromKey(datakit::kStartWorldKey); // the start map's own world
    g_scene.world = WOR_gpst_ViewWorld;
    if (!g_scene.world) return false;
    if (g_scene.world->ul_NbViews) g_scene.world->pst_View[0].pst_Display = display;
    Display_AttachWorld(display, g_scene.world);
    display->pst_World = g_scene.world;
    return true;
}

} // namespace

int main(int argc, char **argv) {
    const std::filesystem::path archive =
        std::filesystem::temp_directory_path() / ("bench_frame_" + std::to_string(getpid()) + ".bf");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0 || !Start(archive)) {
        std::fprintf(stderr, "bench_frame: no OpenGL device or no demo world\n");
        return 1;
    }
    // The engine's frame sets the camera the direct side projects with.
    DrawEngine();
    const size_t engineDrawn = DrawnPixels();
    Present();
    PrepareDirect();
    DrawDirect();
    const size_t directDrawn = DrawnPixels();
    Present();
    std::printf("pixels drawn: frame %zu, direct gl %zu of %d; direct passes %zu\n", engineDrawn, directDrawn,
                kWidth * kHeight, g_scene.passes.size());
    if (engineDrawn == 0 || directDrawn == 0) {
        std::fprintf(stderr, "bench_frame: a side drew nothing\n");
        return 1;
    }
    auto frames = [](void (*draw)()) {
        return [draw](benchmark::State &state) {
            const auto start = std::chrono::steady_clock::now();
            for (auto _ : state) {
                draw();
                Present();
            }
            // Frames per wall-clock second (the ratio compares processor time).
            const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
            state.counters["fps"] = double(state.iterations()) / wall.count();
        };
    };
    bench::RunFastestPair(argc, argv, "frame vs direct gl", {"frame", frames(DrawEngine)},
                          {"direct_gl", frames(DrawDirect)}, 9, 0.2);
    std::filesystem::remove(archive);
    return 0;
}
