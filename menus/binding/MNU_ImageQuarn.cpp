/*
 * Turns a widget's state and material into one textured quad. Each draw resolves the state through
 * the display stack, picks the material, works out texture coordinates and screen edges, and hands
 * them to the renderer; without a material or texture nothing is drawn.
 */
#include "menus/binding/MNU_ImageQuarn.h"

#include "menus/binding/MNU_EngineLinks.h"
#include "menus/binding/MNU_MaterialQuarn.h"
#include "menus/library/MNU_DisplayStack.h"

#include <cmath>

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

// With page edges 10.3 and 20.3 at scale 1.5, Low gives floor(15.45) - 0.5 = 14.5 and High gives
// ceil(30.45) - 0.5 = 30.5.
float Low(float page, float scale) { return std::floor(page * scale) - 0.5f; }
float High(float page, float scale) { return std::ceil(page * scale) - 0.5f; }

} // namespace

void MNU_CImageQuarn::SetRect(float x, float y, float width, float height) {
    m_x = x;
    m_y = y;
    m_fWidth = width;
    m_fHeight = height;
    m_bExplicitRect = true;
}

uint32_t MNU_CImageQuarn::BlendMode(int blendOp) {
    switch (blendOp) {
    case 2: return 1;
    case 0:
    case 3:
    case 4:
    case 5: return 0;
    default: return 4;
    }
}

void MNU_CImageQuarn::Render() {
    MNU_CImageState state;
    MNU_CDisplayStack::Get().Apply(state, *GetImageState());
    // While set, the override replaces every image's own material.
    auto *material = static_cast<MNU_CMaterialQuarn *>(MNU_MaterialOverride ? MNU_MaterialOverride : GetMaterial());
    if (!material || !material->GetTexture()) return;
    const float uLeft = material->GetUStart() + state.m_Offset[0];
    const float vTop = material->GetVStart() + state.m_Offset[1];
    // Tiling stretches only the extent, not the start: start 0.25, size 0.5 and tiling 2 end at
    // 1.25.
    const float uv[4] = {uLeft, vTop, uLeft + material->GetUSize() * state.m_Tiling[0],
                         vTop + material->GetVSize() * state.m_Tiling[1]};
    const float sx = MNU_ScaleX(), sy = MNU_ScaleY();
    float left = m_x, top = m_y, right = m_x + m_fWidth, bottom = m_y + m_fHeight;
    if (!m_bExplicitRect) {
        const MNU_Rect &rect = state.GetRect();
        left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
    }
    MNU_DrawQuad(Low(left, sx), Low(top, sy), High(right, sx), High(bottom, sy), uv, state.m_Colors,
                 state.GetRotation() * kDegreesToRadians, BlendMode(material->GetBlendOp()), material->GetTexture());
}
