// The shadow manager (see shadow_mgr.h).
#include "graphics/pc/shadow_mgr.h"

#include "base/log.h"
#include "graphics/display.h"
#include "graphics/engine_links.h"
#include "graphics/geometry.h"
#include "graphics/graphic_object.h"
#include "graphics/material.h"
#include "graphics/pc/buffers.h"
#include "graphics/pc/pc_device.h"
#include "graphics/pc/pc_entry_points.h"
#include "graphics/pc/pc_links.h"
#include "graphics/pc/pc_render_state.h"
#include "graphics/pc/pc_shader_state.h"
#include "graphics/pc/pixel_shaders.h"
#include "graphics/visual.h"

#include <algorithm>
#include <cmath>

ShadowMgr g_ShadowMgr;

namespace {

constexpr float kEyeDistance = 10.0f;
constexpr uint32_t kControlNoShadow = 0x800000;
// No depth write, colour and alpha from the texture factor.
constexpr uint32_t kCasterMaterial = 0x4600;
// Filtered, alpha test, no depth write, blend mode 15.
constexpr uint32_t kReceiverMaterial = 0xF0214;
// Marks a texture number as a shadow texture index: index 3 is passed as 0x80000003, which is
// negative once cast to int32_t.
constexpr uint32_t kShadowTextureBit = 0x80000000u;
constexpr uint32_t kMaterialReceives = 0x80, kMaterialNoShadow = 0x40;

// Vectors are rows here, so a is applied first and b second.
d3d::D3DXMATRIX Multiply(const d3d::D3DXMATRIX &a, const d3d::D3DXMATRIX &b) {
    d3d::D3DXMATRIX out;
    d3d::D3DXMatrixMultiply(&out, &a, &b);
    return out;
}

// The object's world matrix, its scale folded in; identity without one.
d3d::D3DXMATRIX ObjectMatrix(OBJ_tdst_GameObject *object) {
    if (const MATH_tdst_Matrix *m = GFX_gst_EngineLinks.pfnpst_ObjectMatrix(object, -1))
        return PCShaderState_KitMatrix(*m);
    d3d::D3DXMATRIX identity{};
    for (int i = 0; i < 4; ++i) identity.m[i][i] = 1.0f;
    return identity;
}

// Whether the element's material (its sub-material for a multi-material)
// receives shadows: its own flags, which the data sets (the render flags'
// 0x80 never comes without 0x40, and a multi-material has none of its own).
bool ElementReceives(GraphicObject *material, const GeometryElement &element) {
    // An element without material data counts as flags 0 and receives nothing. Flags 0x80 receive,
    // while 0xC0 do not, because the refusing bit wins.
    const Material *single = material ? Material_GetSubMaterialData(material, element.l_MaterialId) : nullptr;
    const uint32_t flags = single ? single->ul_Flags : 0;
    return (flags & kMaterialReceives) && !(flags & kMaterialNoShadow);
}

} // namespace

// Radius 1 gives a size of about 1.0 and depths 9 to 11. Radius 2 is past the 1.75 step, so its
// angle doubles: size about 4.03, depths 8 to 12. From radius 9.9 on, the near plane stays at 0.1.
ShadowProjection ShadowMgr_Projection(float radius) {
    const float zNear = std::max(kEyeDistance - radius, 0.1f);
    // Beyond the eye distance the half angle would have no sine: a half turn at most.
    float a = std::asin(std::min(radius / kEyeDistance, 1.0f));
    if (radius > 1.75f) a *= 2.0f;
    return {10.0f * a, zNear, zNear + 2.0f * radius};
}

bool ShadowMgr::ShadowsExist() { return g_PCTextureMgr.ShadowSize() != 0; }

void ShadowMgr::RestoreDevice() { m_device = g_pD3DDevice; }

// A non-null colour pointer is what marks a state as taken, here and in CreateShadow.
ShadowState *ShadowMgr::Find(const OBJ_tdst_GameObject *object) {
    if (!object) return nullptr;
    for (ShadowState &state : m_states)
        if (state.colour && state.object == object) return &state;
    return nullptr;
}

// The colour must not be null, or the state would still count as free. The pointer itself is kept
// and read at each render, so the colour has to outlive the state and may change meanwhile. Find
// returns the first match, so give an object one state.
ShadowState *ShadowMgr::CreateShadow(OBJ_tdst_GameObject *object, const uint32_t *colour) {
    for (int32_t i = 0; i < MaxShadowStates; ++i) {
        ShadowState &state = m_states[i];
        if (state.colour) continue;
        state = ShadowState{};
        state.index = i;
        state.texture = -1;
        state.colour = colour;
        state.object = object;
        return &state;
    }
    LOG_Printf("ShadowMgr::CreateShadow(): all %d shadow states are taken, the object casts no shadow\n",
               MaxShadowStates);
    return nullptr;
}

void ShadowMgr::FreeShadow(OBJ_tdst_GameObject *object) {
    ShadowState *state = Find(object);
    if (!state) return;
    // Without this the texture would stay marked as taken after its state is gone, since
    // RenderReceivers frees textures only through the states.
    if (state->texture >= 0) m_inUse[state->texture] = 0;
    *state = ShadowState{};
    state->texture = -1;
}

void ShadowMgr::MarkForClear(OBJ_tdst_GameObject *object) {
    if (ShadowState *state = Find(object)) state->clear = 1;
}

// Takes the lowest free texture. When none is left the state keeps its index of -1, and the log
// line is written once until RenderReceivers clears m_skipLogged.
bool ShadowMgr::AssignShadowTextureIndex(ShadowState &state) {
    for (int32_t n = 0; n < kShadowTextures; ++n) {
        if (m_inUse[n]) continue;
        m_inUse[n] = 1;
        state.texture = n;
        return true;
    }
    if (!m_skipLogged)
        LOG_Printf("ShadowMgr::AssignShadowTextureIndex(): more than %d shadows this frame, the rest are skipped\n",
                   kShadowTextures);
    m_skipLogged = true;
    return false;
}

// Adds one geometry to the object's shadow texture. The first draw after MarkForClear clears the
// texture; further geometries of the same object find rendered set and draw on top, so a shadow
// can be built from several parts.
void ShadowMgr::RenderShadowTexture(OBJ_tdst_GameObject *object, Geometry *geometry) {
    const DisplayData *display = GFX_gpst_CurrentDisplay;
    if (!ShadowsExist() || !geometry || !display) return;
    if (display->pst_Object && (GFX_gst_EngineLinks.pfnul_ControlFlags(display->pst_Object) & kControlNoShadow))
        return;
    ShadowState *state = Find(object);
    // Unmarked this frame: nobody cleared a texture for it.
    if (!state || (!state->clear && !state->rendered)) return;
    // Without a volume the shadow camera would see nothing.
    const float radius = GFX_gst_EngineLinks.pfnf_BoundingRadius(object);
    // Written as a negated comparison so that a radius that is not a number is turned away as
    // well.
    if (!(radius > 0.0f)) return;
    // The drawn object's streams again: its sprites may have bound others since.
    const OBJ_tdst_Visual *drawn =
        display->pst_Object ? GFX_gst_EngineLinks.pfnpst_ObjectVisual(display->pst_Object) : nullptr;
    if (!PCGraphics_BindGeometryStreams(geometry, drawn)) return;
    // Taken only after the tests above have passed, so an object that draws nothing does not use
    // up one of the few textures.
    if (state->texture < 0 && !AssignShadowTextureIndex(*state)) return;
    state->rendered = 1;
    PCGraphics_SetRenderTarget(state->texture, state->clear);
    state->clear = 0;

    const bool fog = g_PCRenderState.FogOn();
    g_PixelShaders.Select(PCPS_Modulate2x); // the texture stages, which select the factor
    PCGraphics_SetRenderFlags(-1, kCasterMaterial, 0);
    g_PCRenderState.SetFogEnable(false);
    g_PCRenderState.SetFactor(state->colour ? *state->colour : 0xFFFFFFFFu);

    PCShaderState &shader = g_PCShaderState;
    // This runs in the middle of the display's drawing, so the matrices replaced below are saved
    // and put back at the end.
    const d3d::D3DXMATRIX savedModelView = shader.ModelView(), savedProjection = shader.Projection();
    const d3d::D3DXMATRIX world = ObjectMatrix(object);
    const d3d::D3DXVECTOR3 target{world.m[3][0], world.m[3][1], world.m[3][2]};
    // The light looks along +z from ten units in front of the object's origin. The direction is
    // fixed, so turning the object changes its outline but not the side it is lit from.
    const d3d::D3DXVECTOR3 eye{target.x, target.y, target.z - kEyeDistance}, up{0.0f, 1.0f, 0.0f};
    d3d::D3DXMatrixLookAtRH(&state->lightView, &eye, &target, &up);
    const ShadowProjection p = ShadowMgr_Projection(radius);
    d3d::D3DXMatrixOrthoRH(&state->lightProjection, p.size, p.size, p.zNear, p.zFar);
    // The view is folded into the world matrix. The light's view and projection also stay in the
    // state, where RenderReceivers reads them to project the finished texture.
    shader.SetWorldMatrix(Multiply(world, state->lightView));
    shader.SetProjection(state->lightProjection);

    // The display's vertices take precedence when it has any, so the outline follows them rather
    // than the geometry's stored points.
    const MATH_tdst_Vector *positions = display->pst_Vertices ? display->pst_Vertices : geometry->dst_Point;
    for (int32_t e = 0; e < geometry->l_NbElements; ++e)
        PCGraphics_DrawElement(&geometry->dst_Element[e], positions, nullptr, geometry->l_NbPoints);

    shader.SetWorldMatrix(savedModelView);
    shader.SetProjection(savedProjection);
    g_PCRenderState.Invalidate(); // stage 0 back to the material's operations at the next draw
    PCGraphics_SetRenderTarget(-1, 0);
    g_PCRenderState.SetFogEnable(fog);
}

void ShadowMgr::AddReceiver(OBJ_tdst_GameObject *object) {
    const DisplayData *display = GFX_gpst_CurrentDisplay;
    // Receivers past the limit are dropped without a log line.
    if (!ShadowsExist() || !display || !display->pst_CurrentMatrix || m_receiverCount >= kMaxReceivers) return;
    // The matrix is stored by value, as the display's current one moves on before RenderReceivers
    // runs. The object is kept as a pointer and must still exist by then.
    m_receivers[m_receiverCount++] = {object, PCShaderState_KitMatrix(*display->pst_CurrentMatrix)};
}

// Lays each texture rendered this frame over the receivers its caster's volume meets, then frees
// the textures and empties the receiver list for the next frame. It has to run after the casters
// and receivers have been gathered.
void ShadowMgr::RenderReceivers() {
    m_skipLogged = false;
    DisplayData *display = GFX_gpst_CurrentDisplay;
    if (!ShadowsExist() || !display) return;
    g_PixelShaders.Select(PCPS_Modulate2xShader);
    const float k = (PCRender_ReadSettings().caps2 & PCCAPS2_ShadowScaling) ? 0.5f : 0.05f;
    d3d::D3DXMATRIX bias{};
    // Turns projected positions into texture coordinates, with v flipped because it runs
    // downwards. At k = 0.5, x from -1 to 1 becomes u from 0 to 1, and y = 1 becomes v = 0. Depth
    // 0 to 1 becomes -1.25 to 1.25.
    bias.m[0][0] = k, bias.m[1][1] = -k, bias.m[2][2] = 2.5f;
    bias.m[3][0] = k, bias.m[3][1] = k, bias.m[3][2] = -1.25f, bias.m[3][3] = 1.0f;
    DisplayWorkBuffer *work = display->pst_WorkBuffer;
    const uint32_t savedRenderFlags = display->ul_RenderFlags;
    for (ShadowState &state : m_states) {
        if (!state.rendered) continue;
        state.rendered = 0;
        // Goes from world space through the light's view and projection to texture space; it is
        // the same for all receivers of this shadow.
        const d3d::D3DXMATRIX S = Multiply(Multiply(state.lightView, state.lightProjection), bias);
        g_PCShaderState.SetLighting(false, 0);
        if (work) {
            work->ul_Color = 0;
            work->pul_DrawColors = nullptr;
        }
        // Culled and depth tested whatever the object drawn last asked for: a
        // shadow never shows over what stands in front of its receiver.
        display->ul_RenderFlags = (savedRenderFlags & ~PCDRAW_NoCulling) | PCDRAW_DepthTest;
        PCGraphics_SetRenderFlags(int32_t(kShadowTextureBit | uint32_t(state.texture)), kReceiverMaterial, 0);
        for (int32_t r = 0; r < m_receiverCount; ++r) {
            Receiver &receiver = m_receivers[r];
            if (!GFX_gst_EngineLinks.pfnb_ShadowVolumesMeet(state.object, receiver.object)) continue;
            OBJ_tdst_Visual *visual = GFX_gst_EngineLinks.pfnpst_ObjectVisual(receiver.object);
            auto *object = visual ? static_cast<GraphicObject *>(visual->pst_GraphicObject) : nullptr;
            // The cast below holds only for geometry objects, so other types must be left out
            // first.
            if (!object || object->pst_Type->l_Type != GRO_C_TypeGeometry) continue;
            auto *geometry = reinterpret_cast<Geometry *>(object);
            if (!PCGraphics_BindGeometryStreams(geometry, visual)) continue;
            // The draw takes its normals from the display's geometry, which
            // otherwise names the one drawn last (it may be gone since).
            display->pst_Geometry = geometry;
            g_PCShaderState.SetWorldMatrix(receiver.matrix);
            // Texture coordinates start from the receiver's own points, so its world matrix comes
            // before S. The drawing itself uses the matrix stored by AddReceiver.
            const d3d::D3DXMATRIX projection = Multiply(ObjectMatrix(receiver.object), S);
            g_PCShaderState.SetShadowProjection(&projection);
            auto *material = static_cast<GraphicObject *>(visual->pst_Material);
            for (int32_t e = 0; e < geometry->l_NbElements; ++e)
                if (ElementReceives(material, geometry->dst_Element[e]))
                    PCGraphics_DrawElement(&geometry->dst_Element[e], geometry->dst_Point, nullptr,
                                           geometry->l_NbPoints);
        }
        // Freed whether or not a receiver was met, so that the next frame's casters find the
        // texture available.
        m_inUse[state.texture] = 0;
        state.texture = -1;
    }
    display->ul_RenderFlags = savedRenderFlags;
    // Leaves no pointer to a receiver's geometry behind, since that geometry may be gone before
    // the next draw.
    display->pst_Geometry = nullptr;
    g_PCShaderState.SetShadowProjection(nullptr);
    m_receiverCount = 0;
    g_PixelShaders.Select(PCPS_Modulate2x);
}

void PCGraphics_RenderShadowReceivers() { g_ShadowMgr.RenderReceivers(); }
