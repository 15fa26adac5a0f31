// The render-state cache (see pc_render_state.h).
#include "graphics/pc/pc_render_state.h"

#include "graphics/display.h"
#include "graphics/pc/pc_colour.h"
#include "graphics/pc/pc_links.h"
#include "graphics/pc/pc_shader_state.h"
#include "graphics/pc/pixel_shaders.h"
#include "graphics/pc/texture_mgr.h"
#include "platform/d3d/device.h"
#include "sdk/MATHs/MATHscalar.h"

// Collects material, fog and depth-bias inputs as they arrive and turns them into device calls
// when Apply runs. SetMaterial compares the new flags with the stored ones and marks groups in
// m_dirty; Apply sends the marked groups and clears the marks, so a setter has to run before the
// Apply of the draw it is meant for. Depth test and culling have no group of their own: they
// follow from comparing the draw flags with m_lastDrawFlags. Texture generation is handed to
// g_PCShaderState, whose own flush sends it.
PCRenderState g_PCRenderState;

namespace {

// Which groups a change of material flag bits marks.
constexpr struct {
    // One flag may sit in two rows: PCMAT_Inverted (0x80) is in both 0x90 and 0xF1080, because it
    // flips the alpha comparison as well as the blend factors.
    uint32_t bits, group;
} kGroupsOfFlags[] = {
    {0x7, PCRS_Sampler},          {0x68, PCRS_ColourWrite}, {0x90, PCRS_AlphaTest},
    {PCMAT_NoDepthWrite, PCRS_DepthWrite}, {0xF1080, PCRS_Blend},
};

uint32_t BlendMode(uint32_t flags) { return (flags & PCMAT_BlendMask) >> PCMAT_BlendShift; }

// The planes come from the display's current matrix at the moment of the call; without a display
// or matrix the earlier planes stay.
void LoadEnvironmentPlanes(const DisplayData *display) {
    if (display && display->pst_CurrentMatrix)
        g_PCShaderState.SetTexGenPlanes(PCShaderState_KitMatrix(*display->pst_CurrentMatrix));
}

} // namespace

// The three senders do not test m_device, so callers must. The trace runs before the device call.
void PCRenderState::RenderState(uint32_t state, uint32_t value) {
    if (m_trace) m_trace("render", 0, state, value);
    m_device->SetRenderState(d3d::RenderState(state), value);
}

void PCRenderState::StageState(uint32_t stage, uint32_t state, uint32_t value) {
    if (m_trace) m_trace("stage", stage, state, value);
    m_device->SetTextureStageState(stage, d3d::TextureStageState(state), value);
}

void PCRenderState::SamplerState(uint32_t state, uint32_t value) {
    if (m_trace) m_trace("sampler", 0, state, value);
    m_device->SetSamplerState(0, d3d::SamplerState(state), value);
}

// Marks what differs from the previous material without touching the render states. Apply must
// follow before the next draw.
void PCRenderState::SetMaterial(uint32_t flags, uint32_t alphaReference, int32_t texture) {
    uint32_t changed = flags ^ m_flags;
    for (const auto &entry : kGroupsOfFlags)
        if (changed & entry.bits) m_dirty |= entry.group;
    // The reference is no part of the flag word, so it needs its own comparison to mark the alpha
    // test group.
    if (alphaReference != m_alphaReference) {
        m_alphaReference = alphaReference;
        m_dirty |= PCRS_AlphaTest;
    }
    // 0xE400 is PCMAT_ColourArgMask with PCMAT_FactorAlpha, the flags that choose between texture
    // factor and vertex colour.
    if (changed & 0xE400) {
        m_dirty |= PCRS_Factor;
        m_colourOr = (flags & PCMAT_FactorAlpha) ? 0xFF000000u : 0;
    }
    const DisplayData *display = GFX_gpst_CurrentDisplay;
    const DisplayWorkBuffer *work = display ? display->pst_WorkBuffer : nullptr;
    // Worked out on every call, since the display's colour can change under unchanged flags. With
    // PCMAT_FactorAlpha, ul_Color 0x80402010 becomes 0xFF402010 before the XOR. A colour given to
    // SetFactor is replaced here, so SetFactor has to come after SetMaterial.
    uint32_t factor = work ? (work->ul_Color | m_colourOr) ^ work->ul_ColorXor : m_colourOr;
    if (factor != m_factor) {
        m_factor = factor;
        m_dirty |= PCRS_Factor;
    }
    if (changed & PCMAT_BlendMask) {
        uint32_t mode = BlendMode(flags);
        // Fog is held back for modes 4 to 6 and 8 to 15, whatever the draw flags ask for.
        m_fogAllowed = mode <= 3 || mode == 7;
        m_dirty |= PCRS_Fog;
    }
    if (changed & PCMAT_TexGenMask) {
        bool environment = ((flags & PCMAT_TexGenMask) >> PCMAT_TexGenShift) == PCMAT_TexGenEnvironment;
        g_PCShaderState.SetTexGen(0, environment);
        if (environment) LoadEnvironmentPlanes(display);
    }
    m_texture = texture;
    // A material's numbered texture replaces an earlier named one, so SetTextureObject must be
    // called after SetMaterial to have effect.
    m_textureObject = nullptr;
    m_flags = flags;
}

void PCRenderState::SetTextureObject(const PCNamedTexture *texture) {
    m_textureObject = texture;
    m_dirty |= PCRS_Sampler;
}

void PCRenderState::Invalidate() {
    m_dirty = 0xFFFFFFFFu;
    // Depth test and culling are resent when the draw flags differ from this value, so it is set
    // to a word that ordinary draw flags do not match.
    m_lastDrawFlags = 0xFFFFFFFFu;
}

void PCRenderState::SetFogEnable(bool on) {
    m_fogOn = on;
    m_dirty |= PCRS_Fog;
    // Takes effect at once for draws that do not go through Apply; the mark lets the next Apply
    // decide again with the material and draw flags counted in.
    if (m_device) RenderState(d3d::RS_FOGENABLE, on);
}

void PCRenderState::SetDepthBias(float slope, float bias) {
    if (!(PCRender_ReadSettings().caps & PCCAPS_ZBias) || (slope == m_slopeBias && bias == m_depthBias)) return;
    m_slopeBias = slope;
    m_depthBias = bias;
    m_dirty |= PCRS_DepthBias;
}

// Goes through SetMaterial so that differences get marked. The factor is therefore computed from
// the current display and not copied, and a named texture is not carried over.
void PCRenderState::CopyMaterial(const PCRenderState &other) {
    SetMaterial(other.m_flags, other.m_alphaReference, other.m_texture);
}

void PCRenderState::SendBlend() {
    const bool variant = m_flags & PCMAT_BlendVariant, inverted = m_flags & PCMAT_Inverted;
    uint32_t on = 1, source, dest;
    switch (BlendMode(m_flags)) {
    case 0: on = 0, source = d3d::BLEND_ONE, dest = d3d::BLEND_ZERO; break;
    case 1:
        if (variant) {
            RenderState(d3d::RS_ALPHABLENDENABLE, 0); // the factors stay as the last draw set them
            return;
        }
        source = inverted ? d3d::BLEND_INVSRCALPHA : d3d::BLEND_SRCALPHA;
        dest = inverted ? d3d::BLEND_SRCALPHA : d3d::BLEND_INVSRCALPHA;
        break;
    case 2: source = d3d::BLEND_ONE, dest = variant ? d3d::BLEND_DESTALPHA : d3d::BLEND_SRCALPHA; break;
    case 3:
        source = d3d::BLEND_ZERO;
        if (variant) dest = inverted ? d3d::BLEND_INVDESTALPHA : d3d::BLEND_DESTALPHA;
        else dest = inverted ? d3d::BLEND_INVSRCALPHA : d3d::BLEND_SRCALPHA;
        break;
    case 4: source = d3d::BLEND_ONE, dest = d3d::BLEND_ONE; break;
    case 5:
    case 15: source = d3d::BLEND_ZERO, dest = d3d::BLEND_INVSRCCOLOR; break;
    case 6: source = variant ? d3d::BLEND_DESTALPHA : d3d::BLEND_SRCALPHA, dest = d3d::BLEND_ONE; break;
    case 7: source = d3d::BLEND_ZERO, dest = inverted ? d3d::BLEND_INVSRCCOLOR : d3d::BLEND_SRCCOLOR; break;
    // Apply still clears the blend mark after this return, so the device keeps the previous draw's
    // blending until a blend flag changes.
    default: return; // modes 8 to 14 leave blending as it is
    }
    RenderState(d3d::RS_ALPHABLENDENABLE, on);
    RenderState(d3d::RS_SRCBLEND, source);
    RenderState(d3d::RS_DESTBLEND, dest);
}

void PCRenderState::Apply(uint32_t drawFlags) {
    // Returning here keeps the marks, so nothing is lost before a device is set.
    if (!m_device) return;
    bool untextured = false;
    if (m_textureObject) {
        if (m_trace) m_trace("texture", 0, 0, 1);
        g_PCTextureMgr.BindTextureObject(0, m_textureObject);
    } else {
        if (m_trace) m_trace("texture", 0, uint32_t(m_texture), 0);
        g_PCTextureMgr.BindTexture(0, m_texture);
        untextured = m_texture == -1;
    }
    // Untextured draws take the vertex colour alone: not doubled by the texture stage.
    StageState(0, d3d::TSS_COLOROP, untextured ? d3d::TOP_SELECTARG2 : d3d::TOP_MODULATE2X);
    StageState(0, d3d::TSS_ALPHAOP, untextured ? d3d::TOP_SELECTARG2 : d3d::TOP_MODULATE);
    // While disabled, the texture and its operations still go out but the marks pile up in
    // m_dirty, to be sent by the first enabled Apply.
    if (!m_enabled) return;

    // Settings are read when a block below uses them: filtering, fog, or the depth value after a
    // change of draw flags.
    bool needSettings = (m_dirty & (PCRS_Sampler | PCRS_Fog)) || drawFlags != m_lastDrawFlags;
    PCRenderSettings settings = needSettings ? PCRender_ReadSettings() : PCRenderSettings{};
    if (m_dirty & PCRS_Sampler) {
        SamplerState(d3d::SAMP_ADDRESSU, (m_flags & PCMAT_WrapU) ? d3d::TADDRESS_WRAP : d3d::TADDRESS_CLAMP);
        SamplerState(d3d::SAMP_ADDRESSV, (m_flags & PCMAT_WrapV) ? d3d::TADDRESS_WRAP : d3d::TADDRESS_CLAMP);
        uint32_t filter = d3d::TEXF_POINT, mip = d3d::TEXF_LINEAR;
        if (m_flags & PCMAT_Filtered) {
            // A textureFilter of 0 gives point sampling throughout, 1 gives linear with point mip
            // selection, and 2 or more gives linear for both.
            filter = settings.textureFilter > 0 ? d3d::TEXF_LINEAR : d3d::TEXF_POINT;
            mip = settings.textureFilter > 1 ? d3d::TEXF_LINEAR : d3d::TEXF_POINT;
        }
        SamplerState(d3d::SAMP_MAGFILTER, filter);
        SamplerState(d3d::SAMP_MINFILTER, filter);
        SamplerState(d3d::SAMP_MIPFILTER, mip);
    }
    if (m_dirty & PCRS_ColourWrite) {
        uint32_t mask = (m_flags & PCMAT_NoColourWrite) ? 0
                                                        : d3d::COLORWRITE_RED | d3d::COLORWRITE_GREEN | d3d::COLORWRITE_BLUE;
        // Added after the colour test, so PCMAT_NoColourWrite together with PCMAT_Glow writes
        // alpha alone.
        if (m_flags & (PCMAT_Glow | PCMAT_AlphaWrite)) mask |= d3d::COLORWRITE_ALPHA;
        RenderState(d3d::RS_COLORWRITEENABLE, mask);
    }
    if (m_dirty & PCRS_AlphaTest) {
        if (m_flags & PCMAT_AlphaTest) {
            RenderState(d3d::RS_ALPHAFUNC, (m_flags & PCMAT_Inverted) ? d3d::CMP_LESS : d3d::CMP_GREATER);
            RenderState(d3d::RS_ALPHAREF, m_alphaReference);
            RenderState(d3d::RS_ALPHATESTENABLE, 1);
        } else {
            RenderState(d3d::RS_ALPHATESTENABLE, 0);
        }
    }
    if (m_dirty & PCRS_DepthWrite) RenderState(d3d::RS_ZWRITEENABLE, !(m_flags & PCMAT_NoDepthWrite));
    if (m_dirty & PCRS_Blend) SendBlend();
    if (drawFlags != m_lastDrawFlags) {
        uint32_t depth = 0;
        if (drawFlags & PCDRAW_DepthTest) depth = (settings.caps2 & PCCAPS2_ZEnableFix) ? 255 : 1;
        RenderState(d3d::RS_ZENABLE, depth);
        uint32_t cull = (drawFlags & PCDRAW_NoCulling)             ? d3d::CULL_NONE
                        : (drawFlags & PCDRAW_CullCounterClockwise) ? d3d::CULL_CCW
                                                                    : d3d::CULL_CW;
        RenderState(d3d::RS_CULLMODE, cull);
        // Fog depends on the draw flags too, so this block must stay ahead of the fog block.
        m_dirty |= PCRS_Fog;
        m_lastDrawFlags = drawFlags;
    }
    if (m_dirty & PCRS_Fog) {
        bool fog = (drawFlags & PCDRAW_Fog) && (settings.caps & PCCAPS_PixelFog) &&
                   PCRender_Option(settings, PCOPT_Fog) && m_fogOn && m_fogAllowed;
        RenderState(d3d::RS_FOGENABLE, fog);
    }
    if (m_dirty & PCRS_Factor) {
        StageState(0, d3d::TSS_ALPHAARG2, (m_flags & PCMAT_FactorAlpha) ? d3d::TA_TFACTOR : d3d::TA_DIFFUSE);
        uint32_t argument = (m_flags & PCMAT_ColourArgMask) >> PCMAT_ColourArgShift;
        // Flags 0x4000 shift down to 2 and 0x8000 to 4, the two values that select the texture
        // factor.
        StageState(0, d3d::TSS_COLORARG2, argument == 2 || argument == 4 ? d3d::TA_TFACTOR : d3d::TA_DIFFUSE);
        RenderState(d3d::RS_TEXTUREFACTOR, PC_ABGRToARGB(m_factor));
    }
    if (m_dirty & PCRS_DepthBias) {
        // The device takes these floats as raw 32-bit patterns: 1.0f is passed as 0x3F800000, not
        // as the integer 1.
        RenderState(d3d::RS_SLOPESCALEDEPTHBIAS, MATH_FloatBits(m_slopeBias));
        RenderState(d3d::RS_DEPTHBIAS, MATH_FloatBits(m_depthBias));
    }
    m_dirty = 0;
}

void PCRenderState::BeginEnvLayer(int32_t texture, uint32_t flags, uint32_t alphaReference, int32_t envTexture) {
    if (m_trace) m_trace("texture", 1, uint32_t(envTexture), 0);
    g_PCTextureMgr.BindTexture(1, envTexture);
    // Must precede the constant below, because it brings m_factor up to date.
    SetMaterial(flags & ~PCMAT_AlphaWrite, alphaReference, texture);
    g_PixelShaders.Select(PCPS_EnvironmentBlend);
    // Unpacked with red first: a factor of 0xFF804020 gives about 0.125, 0.251, 0.502 and 1.0.
    const float constant[4] = {float(m_factor & 0xFF) / 255.0f, float((m_factor >> 8) & 0xFF) / 255.0f,
                               float((m_factor >> 16) & 0xFF) / 255.0f, float(m_factor >> 24) / 255.0f};
    if (m_device) m_device->SetPixelShaderConstantF(0, constant, 1);
    // SetMaterial may just have switched generation on for stage 0; in this layer it belongs to
    // stage 1.
    g_PCShaderState.SetTexGen(0, false);
    g_PCShaderState.SetTexGen(1, true);
    LoadEnvironmentPlanes(GFX_gpst_CurrentDisplay);
}

void PCRenderState::EndEnvLayer() {
    g_PCShaderState.SetTexGen(1, false);
    if (m_trace) m_trace("texture", 1, uint32_t(-1), 0);
    // Stage 1 is outside what Apply manages, so it has to be cleared here or later draws would
    // keep the environment texture bound.
    g_PCTextureMgr.BindTexture(1, -1);
    g_PixelShaders.Select(PCPS_Modulate2x);
}
