// Pixel-shader slots (see pixel_shaders.h).
#include "graphics/pc/pixel_shaders.h"

#include "graphics/pc/d3d_error.h"
#include "graphics/pc/pc_device.h"
#include "graphics/pc/pc_links.h"
#include "platform/d3d/d3dx_shader.h"
#include "platform/d3d/device.h"

#include <cstring>

PCPixelShaderSet g_PixelShaders;

namespace {

using d3d::TA_CURRENT, d3d::TA_DIFFUSE, d3d::TA_TEXTURE, d3d::TA_TFACTOR;
using State = PCFixedPixelShader::StageState;
// Marker values in the stage field of a StageState: the first sends its value to the texture
// factor, the second ends the table.
constexpr uint32_t kTextureFactor = 0xFE, kEnd = 0xFF;
constexpr uint32_t COP = d3d::TSS_COLOROP, CA1 = d3d::TSS_COLORARG1, CA2 = d3d::TSS_COLORARG2,
                   CA0 = d3d::TSS_COLORARG0, AOP = d3d::TSS_ALPHAOP, AA1 = d3d::TSS_ALPHAARG1,
                   AA2 = d3d::TSS_ALPHAARG2, AA0 = d3d::TSS_ALPHAARG0;

// Stage 0 with texture and diffuse as the arguments; stage 1 off.
#define PC_STAGE0(colourOp, alphaOp)                                                                                   \
    {0, COP, colourOp}, {0, CA1, TA_TEXTURE}, {0, CA2, TA_DIFFUSE}, {0, AOP, alphaOp}, {0, AA1, TA_TEXTURE},           \
        {0, AA2, TA_DIFFUSE}, {1, COP, d3d::TOP_DISABLE}

// Colour is 2 x texture x diffuse and alpha is texture x diffuse. A diffuse grey of 0x80 thus
// leaves the texture's colour nearly unchanged: 2 x 128 / 255 = 1.004.
const State kModulate2x[] = {PC_STAGE0(d3d::TOP_MODULATE2X, d3d::TOP_MODULATE), {kEnd, 0, 0}};
// Colour comes from the diffuse alone; the texture contributes through alpha, which is texture x
// diffuse.
const State kDiffuseColour[] = {PC_STAGE0(d3d::TOP_SELECTARG2, d3d::TOP_MODULATE), {kEnd, 0, 0}};
// Colour is texture x diffuse without doubling; alpha is the diffuse alpha, so the texture's own
// alpha has no effect on blending.
const State kDiffuseAlpha[] = {PC_STAGE0(d3d::TOP_MODULATE, d3d::TOP_SELECTARG2), {kEnd, 0, 0}};
const State kTextureColour[] = {PC_STAGE0(d3d::TOP_SELECTARG1, d3d::TOP_SELECTARG2), {kEnd, 0, 0}};
// The entries are applied in order, so the two after the macro replace its diffuse arguments with
// the texture factor. The table does not set that factor: the caller provides it.
const State kConstantColour[] = {PC_STAGE0(d3d::TOP_SELECTARG2, d3d::TOP_SELECTARG2),
                                 {0, CA2, TA_TFACTOR},
                                 {0, AA2, TA_TFACTOR},
                                 {kEnd, 0, 0}};
#undef PC_STAGE0

// Four taps at 0x3F / 255 each: the shader's weights c0..c3 cannot be expressed.
#define PC_TAP(stage)                                                                                                  \
    {stage, COP, d3d::TOP_MULTIPLYADD}, {stage, CA0, TA_CURRENT}, {stage, CA1, TA_TEXTURE}, {stage, CA2, TA_TFACTOR},  \
        {stage, AOP, d3d::TOP_MODULATE}, {stage, AA0, TA_CURRENT}, {stage, AA1, TA_TEXTURE}, {stage, AA2, TA_TFACTOR}
// Stage 0 starts the colour sum with texture x factor, and stages 1 to 3 each add their own
// texture x factor to it. 0x3F / 255 is 0.247, so four taps add up to 0.988 of full brightness.
const State kFourTaps[] = {{kTextureFactor, 0, 0x3F3F3F3F},
                           {0, COP, d3d::TOP_MODULATE},
                           {0, CA1, TA_TEXTURE},
                           {0, CA2, TA_TFACTOR},
                           {0, AOP, d3d::TOP_MODULATE},
                           {0, AA1, TA_TEXTURE},
                           {0, AA2, TA_TFACTOR},
                           PC_TAP(1),
                           PC_TAP(2),
                           PC_TAP(3),
                           {kEnd, 0, 0}};
#undef PC_TAP

// Indexed by slot; the null entries have no shader text. Constants not defined in the text come
// from the caller before the draw: c0 to c3 for slot 2, c0 for slots 6 and 9, c7 for slot 8. Slot
// 8's fixed version reads the texture factor instead, so a caller that serves both must set both.
// Slot 9 gives 2 c0 (t0 + t1).
const char *const kSources[kPixelShaderSlots] = {
    nullptr,
    "ps.1.1\ntex t0\nmul_x2 r0.rgb, v0, t0\n+mul r0.a, v0, t0\n",
    "ps.1.1\ntex t0\ntex t1\ntex t2\ntex t3\nmul r0, c0, t0\nmad r0, c1, t1, r0\nmad r0, c2, t2, r0\nmad r0, c3, t3, r0\n",
    "ps.1.1\ntex t0\nmov r0.rgb, v0\nmul r0.a, v0, t0\n",
    "ps.1.1\ntex t0\nmul r0.rgb, t0, v0\nmov r0.a, v0\n",
    "ps.1.1\ntex t0\nmov r0, t0\nmov r0.a, v0.a\n",
    // Environment blend: base b = 2 t0 v0, environment e = 2 t1 c0, mixed by the
    // base alpha a: colour a e + (1 - a) b, alpha a t1.a + (1 - a) a.
    "ps.1.1\ntex t0\ntex t1\nmul_x2 r0, t0, v0\nmul_x2 r1, t1, c0\nlrp r0.rgb, t0.a, r1, r0\n"
    "+lrp r0.a, t0.a, t1.a, t0.a\n",
    // Water: t0 carries the specular term, t1..t3 the scene through three
    // projected coordinate sets. A texel above the water (t2.a) takes the
    // unperturbed sample; then the vertex colour at 0.085 and the specular at 0.1.
    "ps.1.1\ndef c0, 0.0, 0.0, 0.0, 0.1\ndef c1, 0.0, 0.0, 0.0, 0.085\ndef c2, 1.0, 1.0, 1.0, 1.0\n"
    "texcoord t0\ntex t1\ntex t2\ntex t3\nlrp_sat r1, t2.a, t2, t3\nlrp r1, r1.a, r1, t1\nlrp r1, c1.a, v0, r1\n"
    "lrp r0.rgb, c0.a, t0, r1\n+mov r0.a, c2.a\n",
    "ps.1.1\n; use c7 as a constant color\nmov r0,c7\n",
    "ps.1.1\ntex t0\ntex t1\nmul_x2 r0, c0, t0\nmul_x2 r1, c0, t1\nadd r0, r0, r1\n",
    nullptr,
};

} // namespace


// A failure in either step is logged and leaves m_shader null. The object still fills its slot,
// and Set then selects no pixel shader, which leaves the texture stages in charge.
PCProgrammablePixelShader::PCProgrammablePixelShader(const char *text, uint32_t length) {
    const char *function = "PCProgrammablePixelShader::PCProgrammablePixelShader";
    d3d::D3DXBuffer *code = nullptr, *errors = nullptr;
    d3d::Result result = d3d::D3DXAssembleShader(text, length, nullptr, nullptr, 0, &code, &errors);
    if (result != d3d::OK) D3DError(function, "D3DXAssembleShader", result);
    if (code) {
        // Without a device the creation counts as an invalid call and takes the same logging path.
        result = g_pD3DDevice ? g_pD3DDevice->CreatePixelShader(
                                    static_cast<const uint32_t *>(code->GetBufferPointer()), &m_shader)
                              : d3d::ERR_INVALIDCALL;
        if (result != d3d::OK) {
            m_shader = nullptr;
            D3DError(function, "IDirect3DDevice9::CreatePixelShader", result);
        }
        // The assembled code is needed just for the creation call; both buffers belong to this
        // constructor and are released whether or not that call succeeded.
        code->Release();
    }
    if (errors) errors->Release();
}

PCProgrammablePixelShader::~PCProgrammablePixelShader() {
    if (m_shader) m_shader->Release();
}

// Needs a device: PCPixelShaderSet::Select tests for one before it calls Set, and a direct caller
// must do the same.
int32_t PCProgrammablePixelShader::Set() { return g_pD3DDevice->SetPixelShader(m_shader); }

int32_t PCFixedPixelShader::Set() {
    // Texture-stage states take effect only while no pixel shader is bound, so the shader has to
    // go first.
    g_pD3DDevice->SetPixelShader(nullptr);
    // The loop has no length to check against; a table without its kEnd entry would be read past
    // its end.
    for (const State *s = m_states; s->stage != kEnd; ++s) {
        if (s->stage == kTextureFactor) g_pD3DDevice->SetRenderState(d3d::RS_TEXTUREFACTOR, s->value);
        else g_pD3DDevice->SetTextureStageState(s->stage, d3d::TextureStageState(s->state), s->value);
    }
    return d3d::OK;
}

void PCPixelShaderSet::Init(d3d::Device *device) {
    m_device = device;
    // Drops the shaders of an earlier Init first, so slots that stay empty this time do not keep
    // old ones.
    ReleaseAll();
    // Slot 0 uses the stage states even when the hardware has pixel shaders, so selecting it also
    // switches a shader off.
    m_slots[PCPS_Modulate2x] = std::make_unique<PCFixedPixelShader>(kModulate2x);
    if (PCRender_ReadSettings().caps & PCCAPS_PixelShader11) {
        // Slots 0 and 10 must stay out of this list, since their source is null and strlen would
        // read it. The added 1 counts the terminating zero, as the constructor expects.
        for (uint32_t slot : {1u, 3u, 4u, 5u, 6u, 2u, 8u, 9u, 7u})
            m_slots[slot] = std::make_unique<PCProgrammablePixelShader>(
                kSources[slot], uint32_t(std::strlen(kSources[slot]) + 1));
        return;
    }
    // Slots 0 and 1 share one table here, so both names give the same result on this path.
    m_slots[PCPS_Modulate2xShader] = std::make_unique<PCFixedPixelShader>(kModulate2x);
    m_slots[PCPS_DiffuseColour] = std::make_unique<PCFixedPixelShader>(kDiffuseColour);
    m_slots[PCPS_DiffuseAlpha] = std::make_unique<PCFixedPixelShader>(kDiffuseAlpha);
    m_slots[PCPS_TextureColour] = std::make_unique<PCFixedPixelShader>(kTextureColour);
    m_slots[PCPS_ConstantColour] = std::make_unique<PCFixedPixelShader>(kConstantColour);
    m_slots[PCPS_FourTaps] = std::make_unique<PCFixedPixelShader>(kFourTaps);
}

int32_t PCPixelShaderSet::Select(uint32_t slot) {
    if (!g_pD3DDevice) return d3d::ERR_INVALIDCALL;
    // Slot returns null for a number past the end, so such a number is treated like an empty slot.
    // The stage states of the last fixed set then stay in force.
    PCPixelShader *shader = Slot(slot);
    // Empty slots (6, 7, 9, 10 without the capability) switch pixel shaders off.
    return shader ? shader->Set() : g_pD3DDevice->SetPixelShader(nullptr);
}

void PCPixelShaderSet::ReleaseAll() {
    for (auto &slot : m_slots) slot.reset();
}
