// Translation of the recorded Direct3D state to OpenGL, group by group.
#include "platform/d3d/gl_backend.h"

#include "platform/d3d/gl_api.h"

#include <cstring>

namespace d3d {

namespace {

// The default covers values without a case of their own. ApplyBlend handles the two "both" factors
// before calling this, since they decide source and destination together.
GLenum GlBlend(uint32_t b) {
    switch (b) {
    case BLEND_ZERO: return GL_ZERO;
    case BLEND_ONE: return GL_ONE;
    case BLEND_SRCCOLOR: return GL_SRC_COLOR;
    case BLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case BLEND_SRCALPHA: return GL_SRC_ALPHA;
    case BLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case BLEND_DESTALPHA: return GL_DST_ALPHA;
    case BLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case BLEND_DESTCOLOR: return GL_DST_COLOR;
    case BLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case BLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
    }
}

// Unlisted values fall back to addition, the operation SetDefaults also chooses.
GLenum GlBlendOp(uint32_t op) {
    switch (op) {
    case BLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case BLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case BLENDOP_MIN: return GL_MIN;
    case BLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

GLenum GlCompare(uint32_t c) {
    switch (c) {
    case CMP_NEVER: return GL_NEVER;
    case CMP_LESS: return GL_LESS;
    case CMP_EQUAL: return GL_EQUAL;
    case CMP_LESSEQUAL: return GL_LEQUAL;
    case CMP_GREATER: return GL_GREATER;
    case CMP_NOTEQUAL: return GL_NOTEQUAL;
    case CMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
    }
}

// The names cross over: Direct3D's saturating INCRSAT is OpenGL's plain GL_INCR, which clamps,
// while Direct3D's INCR wraps and needs GL_INCR_WRAP.
GLenum GlStencilOp(uint32_t op) {
    switch (op) {
    case STENCILOP_ZERO: return GL_ZERO;
    case STENCILOP_REPLACE: return GL_REPLACE;
    case STENCILOP_INCRSAT: return GL_INCR;
    case STENCILOP_DECRSAT: return GL_DECR;
    case STENCILOP_INVERT: return GL_INVERT;
    case STENCILOP_INCR: return GL_INCR_WRAP;
    case STENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
    }
}

GLenum GlAddress(uint32_t a) {
    switch (a) {
    case TADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case TADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case TADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    case TADDRESS_MIRRORONCE: return GL_MIRROR_CLAMP_TO_EDGE;
    default: return GL_REPEAT;
    }
}

// The three glVertexAttribPointer arguments that depend on the element type. size is a component
// count, except for colours, where it is the token GL_BGRA.
struct AttribFormat {
    GLint size;
    GLenum type;
    GLboolean normalized;
};

// Normalized types are scaled to the unit range and the others keep their number: a short of 32767
// arrives as 1.0 from SHORT2N but as 32767.0 from SHORT2. An unknown type returns false, and
// SetupInputs then skips the element.
bool AttribFormatOf(uint8_t type, AttribFormat *out) {
    switch (type) {
    case DECLTYPE_FLOAT1: *out = {1, GL_FLOAT, GL_FALSE}; return true;
    case DECLTYPE_FLOAT2: *out = {2, GL_FLOAT, GL_FALSE}; return true;
    case DECLTYPE_FLOAT3: *out = {3, GL_FLOAT, GL_FALSE}; return true;
    case DECLTYPE_FLOAT4: *out = {4, GL_FLOAT, GL_FALSE}; return true;
    case DECLTYPE_D3DCOLOR: *out = {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE}; return true; // bytes B, G, R, A
    case DECLTYPE_UBYTE4: *out = {4, GL_UNSIGNED_BYTE, GL_FALSE}; return true;
    case DECLTYPE_SHORT2: *out = {2, GL_SHORT, GL_FALSE}; return true;
    case DECLTYPE_SHORT4: *out = {4, GL_SHORT, GL_FALSE}; return true;
    case DECLTYPE_UBYTE4N: *out = {4, GL_UNSIGNED_BYTE, GL_TRUE}; return true;
    case DECLTYPE_SHORT2N: *out = {2, GL_SHORT, GL_TRUE}; return true;
    case DECLTYPE_SHORT4N: *out = {4, GL_SHORT, GL_TRUE}; return true;
    case DECLTYPE_USHORT2N: *out = {2, GL_UNSIGNED_SHORT, GL_TRUE}; return true;
    case DECLTYPE_USHORT4N: *out = {4, GL_UNSIGNED_SHORT, GL_TRUE}; return true;
    case DECLTYPE_FLOAT16_2: *out = {2, GL_HALF_FLOAT, GL_FALSE}; return true;
    case DECLTYPE_FLOAT16_4: *out = {4, GL_HALF_FLOAT, GL_FALSE}; return true;
    default: return false;
    }
}

// The shader's input register number doubles as the attribute location. -1 means the program does
// not read this usage and index, so the element needs no attribute.
int ProgramInputLocation(const Shader *vs, uint8_t usage, uint8_t index) {
    for (const Shader::Input &in : vs->inputs())
        if (in.usage == usage && in.usageIndex == index) return in.reg;
    return -1;
}

} // namespace

// m_depthUnits is the number of steps in the depth buffer, 16777216 for 24 bits, and later scales
// the depth bias. depthBits must be below 32 for the shift to be valid. A current context is
// required, as the body creates OpenGL objects.
GlBackend::GlBackend(bool clipControl, uint32_t depthBits)
    : m_clipControl(clipControl), m_depthUnits(float(1u << depthBits)) {
    glCreateFramebuffers(1, &m_fbo);
    glCreateFramebuffers(1, &m_readFbo);
    glCreateFramebuffers(1, &m_drawFbo);
    glCreateSamplers(GLsizei(kMaxStages), m_samplers);
    // Each sampler stays on its own unit, so ApplySampler only has to change parameters and never
    // rebinds.
    for (uint32_t i = 0; i < kMaxStages; ++i) glBindSampler(i, m_samplers[i]);
    // Gives clip space Direct3D's 0 to 1 depth range. Without it OpenGL expects -1 to 1; Prepare
    // passes the same flag to the program cache.
    if (clipControl) glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    glFrontFace(GL_CCW); // with y flipped, Direct3D's clockwise triangles are OpenGL's counter-clockwise
    // Lets the vertex shader set the point size; otherwise OpenGL would use the fixed glPointSize
    // value.
    glEnable(GL_PROGRAM_POINT_SIZE);
    // Rows are packed without padding. A 3-pixel row of a 16-bit format is 6 bytes, but OpenGL's
    // default alignment of 4 would step 8 and skew the image.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Inputs a declaration lacks read as Direct3D's defaults: white diffuse, and
    // a specular whose alpha (the vertex fog factor) means no fog.
    glVertexAttrib4f(3, 1.0f, 1.0f, 1.0f, 1.0f);
    glVertexAttrib4f(5, 0.0f, 0.0f, 0.0f, 1.0f);
}

GlBackend::~GlBackend() {
    glDeleteFramebuffers(1, &m_fbo);
    glDeleteFramebuffers(1, &m_readFbo);
    glDeleteFramebuffers(1, &m_drawFbo);
    glDeleteSamplers(GLsizei(kMaxStages), m_samplers);
}

// Resets only the recorded state; OpenGL sees it at the next Prepare, which is why everything is
// marked dirty and the versions are raised at the end. Arrays are zeroed first, so states not
// listed here start at 0.
void GlBackend::SetDefaults(bool depthEnabled) {
    std::memset(rs, 0, sizeof rs);
    rs[RS_ZENABLE] = depthEnabled ? 1 : 0;
    rs[RS_FILLMODE] = FILL_SOLID;
    rs[RS_SHADEMODE] = 2;
    rs[RS_ZWRITEENABLE] = 1;
    rs[RS_LASTPIXEL] = 1;
    rs[RS_SRCBLEND] = BLEND_ONE;
    rs[RS_DESTBLEND] = BLEND_ZERO;
    rs[RS_CULLMODE] = CULL_CCW;
    rs[RS_ZFUNC] = CMP_LESSEQUAL;
    rs[RS_ALPHAFUNC] = CMP_ALWAYS;
    // Float states are stored as bit patterns, so they go through Bits; a plain 1 would read back
    // through AsFloat as a tiny denormal.
    rs[RS_FOGEND] = Bits(1.0f);
    rs[RS_FOGDENSITY] = Bits(1.0f);
    rs[RS_STENCILFAIL] = rs[RS_STENCILZFAIL] = rs[RS_STENCILPASS] = STENCILOP_KEEP;
    rs[RS_STENCILFUNC] = CMP_ALWAYS;
    rs[RS_STENCILMASK] = rs[RS_STENCILWRITEMASK] = 0xFFFFFFFFu;
    rs[RS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    rs[RS_CLIPPING] = rs[RS_LIGHTING] = rs[RS_COLORVERTEX] = rs[RS_MULTISAMPLEANTIALIAS] = 1;
    rs[RS_POINTSIZE] = rs[RS_POINTSIZE_MIN] = Bits(1.0f);
    rs[RS_POINTSIZE_MAX] = Bits(64.0f);
    rs[RS_COLORWRITEENABLE] = 0xF;
    rs[RS_BLENDOP] = rs[RS_BLENDOPALPHA] = BLENDOP_ADD;
    rs[RS_SRCBLENDALPHA] = BLEND_ONE;
    rs[RS_DESTBLENDALPHA] = BLEND_ZERO;
    for (uint32_t i = 0; i < kMaxStages; ++i) {
        uint32_t *t = tss[i];
        std::memset(t, 0, sizeof tss[i]);
        // Only stage 0 is active by default. BuildKey stops at the first disabled stage, so this
        // state yields one stage.
        t[TSS_COLOROP] = i == 0 ? TOP_MODULATE : TOP_DISABLE;
        t[TSS_COLORARG1] = t[TSS_ALPHAARG1] = TA_TEXTURE;
        t[TSS_COLORARG2] = t[TSS_ALPHAARG2] = TA_CURRENT;
        t[TSS_ALPHAOP] = i == 0 ? TOP_SELECTARG1 : TOP_DISABLE;
        t[TSS_TEXCOORDINDEX] = i;
        t[TSS_COLORARG0] = t[TSS_ALPHAARG0] = t[TSS_RESULTARG] = TA_CURRENT;
        uint32_t *s = ss[i];
        std::memset(s, 0, sizeof ss[i]);
        s[SAMP_ADDRESSU] = s[SAMP_ADDRESSV] = s[SAMP_ADDRESSW] = TADDRESS_WRAP;
        s[SAMP_MAGFILTER] = s[SAMP_MINFILTER] = TEXF_POINT;
        s[SAMP_MAXANISOTROPY] = 1;
    }
    std::memset(vc, 0, sizeof vc);
    std::memset(pc, 0, sizeof pc);
    scissor = {0, 0, 0, 0};
    dirty = DIRTY_ALL;
    // Raising the versions makes each program upload again on its next use, because its stored
    // versions no longer match.
    ++uniformVersion;
    ++vcVersion;
    ++pcVersion;
}

// Sorts a changed state by what it costs to apply: a dirty bit for a group of OpenGL calls,
// DIRTY_KEY when a different program may be needed, or a new uniform version when only a value
// changes. A state newly used by an Apply method, BuildKey or UploadUniforms must be listed here,
// or its change goes unnoticed.
void GlBackend::RenderStateChanged(RenderState state) {
    switch (state) {
    case RS_ZENABLE:
    case RS_ZWRITEENABLE:
    case RS_ZFUNC: dirty |= DIRTY_DEPTH; break;
    case RS_FILLMODE:
    case RS_CULLMODE:
    case RS_DEPTHBIAS:
    case RS_SLOPESCALEDEPTHBIAS: dirty |= DIRTY_RASTER; break;
    case RS_SCISSORTESTENABLE: dirty |= DIRTY_SCISSOR; break;
    case RS_ALPHATESTENABLE:
    case RS_ALPHAFUNC:
    case RS_FOGENABLE:
    case RS_FOGTABLEMODE:
    case RS_FOGVERTEXMODE:
    case RS_SPECULARENABLE: dirty |= DIRTY_KEY; break;
    case RS_SRCBLEND:
    case RS_DESTBLEND:
    case RS_ALPHABLENDENABLE:
    case RS_BLENDOP:
    case RS_SEPARATEALPHABLENDENABLE:
    case RS_SRCBLENDALPHA:
    case RS_DESTBLENDALPHA:
    case RS_BLENDOPALPHA: dirty |= DIRTY_BLEND; break;
    case RS_STENCILENABLE:
    case RS_STENCILFAIL:
    case RS_STENCILZFAIL:
    case RS_STENCILPASS:
    case RS_STENCILFUNC:
    case RS_STENCILREF:
    case RS_STENCILMASK:
    case RS_STENCILWRITEMASK: dirty |= DIRTY_STENCIL; break;
    case RS_COLORWRITEENABLE: dirty |= DIRTY_COLORMASK; break;
    // These are plain numbers to the shader, so changing them keeps the program; the fog modes and
    // alpha function above select another one.
    case RS_ALPHAREF:
    case RS_FOGCOLOR:
    case RS_FOGSTART:
    case RS_FOGEND:
    case RS_FOGDENSITY:
    case RS_TEXTUREFACTOR:
    case RS_POINTSIZE:
    case RS_POINTSIZE_MIN:
    case RS_POINTSIZE_MAX: ++uniformVersion; break;
    default: break; // kept for GetRenderState only
    }
}

// The stage constant is uploaded as a uniform. The other stage states are treated as part of the
// program key, so they cause a new lookup.
void GlBackend::StageStateChanged(TextureStageState state) {
    if (state == TSS_CONSTANT)
        ++uniformVersion;
    else
        dirty |= DIRTY_KEY;
}

// For use after other code has changed OpenGL's bindings: cached names are dropped so that the
// next Prepare binds again. The m_attached values stay, since attachments belong to the
// framebuffer object and survive a change of binding.
void GlBackend::ForgetGlBindings() {
    m_usedProgram = 0;
    m_program = nullptr;
    // No texture is expected to have this name. Zero would not do, because it stands for an empty
    // unit and would skip the unbinding.
    for (uint32_t &name : m_boundTextures) name = ~0u;
    dirty |= DIRTY_TARGETS | DIRTY_VIEWPORT | DIRTY_SCISSOR | DIRTY_BLEND | DIRTY_DEPTH | DIRTY_STENCIL |
             DIRTY_RASTER | DIRTY_COLORMASK | DIRTY_KEY;
}

// A texture level is attached at its own mip level, other surfaces at level 0. Returns false,
// leaving the framebuffer as it was, when the surface has no OpenGL texture.
bool GlBackend::AttachColor(uint32_t fbo, Surface *surface) {
    if (surface->kind() == Surface::Kind::TextureLevel) {
        GLuint name = surface->glTexture();
        if (name == 0) return false;
        glNamedFramebufferTexture(fbo, GL_COLOR_ATTACHMENT0, name, GLint(surface->level()));
        return true;
    }
    GLuint name = surface->glTexture();
    if (name == 0) return false;
    glNamedFramebufferTexture(fbo, GL_COLOR_ATTACHMENT0, name, 0);
    return true;
}

// Brings framebuffer, viewport and scissor up to date, clearing each dirty bit once its group is
// applied. It returns false without a usable colour target; DIRTY_TARGETS then stays set, so the
// next call tries again.
bool GlBackend::BindTargets() {
    if (target == nullptr) return false;
    if (dirty & DIRTY_TARGETS) {
        GLuint color = target->glTexture();
        if (color == 0) return false;
        // The level is compared as well as the name, because two mip levels of one texture share a
        // name.
        if (color != m_attachedColor || target->level() != m_attachedLevel) {
            glNamedFramebufferTexture(m_fbo, GL_COLOR_ATTACHMENT0, color, GLint(target->level()));
            m_attachedColor = color;
            m_attachedLevel = target->level();
        }
        GLuint rb = 0;
        if (depth != nullptr && depth->CreateGl()) rb = depth->glRenderbuffer();
        if (rb != m_attachedDepth) {
            // Both depth and stencil are detached first. Going from D24S8 to D16 attaches depth
            // alone, and the old buffer would otherwise remain as the stencil attachment.
            glNamedFramebufferRenderbuffer(m_fbo, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
            if (rb != 0) {
                GLenum point = depth->image().format == FMT_D24S8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
                glNamedFramebufferRenderbuffer(m_fbo, point, GL_RENDERBUFFER, rb);
            }
            m_attachedDepth = rb;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        dirty &= ~DIRTY_TARGETS;
    }
    if (dirty & DIRTY_VIEWPORT) {
        glViewport(GLint(viewport.x), GLint(viewport.y), GLsizei(viewport.width), GLsizei(viewport.height));
        glDepthRange(viewport.minZ, viewport.maxZ);
        dirty &= ~DIRTY_VIEWPORT;
    }
    if (dirty & DIRTY_SCISSOR) {
        if (rs[RS_SCISSORTESTENABLE]) {
            glEnable(GL_SCISSOR_TEST);
            // OpenGL takes a corner and a size where the rectangle holds edges: left 10 and right
            // 110 become x 10 and width 100. The top edge serves as y unchanged, since the image
            // is rendered with y flipped.
            glScissor(scissor.left, scissor.top, scissor.right - scissor.left, scissor.bottom - scissor.top);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        dirty &= ~DIRTY_SCISSOR;
    }
    return true;
}

// Factors and equations are set even while blending is off. Any change to a blend state runs the
// whole method again, so no part can fall behind.
void GlBackend::ApplyBlend() {
    if (rs[RS_ALPHABLENDENABLE])
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    // Source 12 gives source alpha and its inverse, 13 the same pair swapped; in both cases dst is
    // ignored.
    auto factors = [](uint32_t src, uint32_t dst, GLenum *s, GLenum *d) {
        // "Both" factors set the destination from the source alone.
        if (src == 12) { *s = GL_SRC_ALPHA; *d = GL_ONE_MINUS_SRC_ALPHA; return; }
        if (src == 13) { *s = GL_ONE_MINUS_SRC_ALPHA; *d = GL_SRC_ALPHA; return; }
        *s = GlBlend(src);
        *d = GlBlend(dst);
    };
    GLenum s, d, sa, da;
    factors(rs[RS_SRCBLEND], rs[RS_DESTBLEND], &s, &d);
    GLenum op = GlBlendOp(rs[RS_BLENDOP]), opa = op;
    // Without separate alpha blending, alpha uses the colour factors and operation, and the
    // recorded alpha states are left unread.
    if (rs[RS_SEPARATEALPHABLENDENABLE]) {
        factors(rs[RS_SRCBLENDALPHA], rs[RS_DESTBLENDALPHA], &sa, &da);
        opa = GlBlendOp(rs[RS_BLENDOPALPHA]);
    } else {
        sa = s;
        da = d;
    }
    glBlendFuncSeparate(s, d, sa, da);
    glBlendEquationSeparate(op, opa);
}

// OpenGL draws write no depth while the depth test is disabled, so for them the mask matters only
// with RS_ZENABLE set.
void GlBackend::ApplyDepth() {
    if (rs[RS_ZENABLE])
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthMask(rs[RS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    glDepthFunc(GlCompare(rs[RS_ZFUNC]));
}

// Uses the calls without a face argument, so front and back faces share one set of stencil rules.
void GlBackend::ApplyStencil() {
    if (rs[RS_STENCILENABLE])
        glEnable(GL_STENCIL_TEST);
    else
        glDisable(GL_STENCIL_TEST);
    glStencilFunc(GlCompare(rs[RS_STENCILFUNC]), GLint(rs[RS_STENCILREF]), rs[RS_STENCILMASK]);
    glStencilOp(GlStencilOp(rs[RS_STENCILFAIL]), GlStencilOp(rs[RS_STENCILZFAIL]), GlStencilOp(rs[RS_STENCILPASS]));
    glStencilMask(rs[RS_STENCILWRITEMASK]);
}

void GlBackend::ApplyRaster() {
    // The constructor made Direct3D's clockwise triangles the front faces, so culling clockwise
    // removes GL_FRONT and culling counter-clockwise removes GL_BACK.
    switch (rs[RS_CULLMODE]) {
    case CULL_CW: glEnable(GL_CULL_FACE); glCullFace(GL_FRONT); break;
    case CULL_CCW: glEnable(GL_CULL_FACE); glCullFace(GL_BACK); break;
    default: glDisable(GL_CULL_FACE); break;
    }
    GLenum fill = rs[RS_FILLMODE] == FILL_WIREFRAME ? GL_LINE : rs[RS_FILLMODE] == FILL_POINT ? GL_POINT : GL_FILL;
    glPolygonMode(GL_FRONT_AND_BACK, fill);
    // Both values are float bit patterns. With 24 depth bits a bias of 0.0001 becomes about 1678
    // steps; the slope factor needs no scaling. Fill, line and point offsets are switched together
    // so the bias holds in each fill mode.
    float bias = AsFloat(rs[RS_DEPTHBIAS]), slope = AsFloat(rs[RS_SLOPESCALEDEPTHBIAS]);
    if (bias != 0.0f || slope != 0.0f) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glEnable(GL_POLYGON_OFFSET_LINE);
        glEnable(GL_POLYGON_OFFSET_POINT);
        // Direct3D's bias is in depth units; OpenGL's in steps of the depth buffer.
        glPolygonOffset(slope, bias * m_depthUnits);
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_POLYGON_OFFSET_LINE);
        glDisable(GL_POLYGON_OFFSET_POINT);
    }
}

void GlBackend::ApplySampler(uint32_t stage) {
    const uint32_t *s = ss[stage];
    GLuint sm = m_samplers[stage];
    glSamplerParameteri(sm, GL_TEXTURE_WRAP_S, GLint(GlAddress(s[SAMP_ADDRESSU])));
    glSamplerParameteri(sm, GL_TEXTURE_WRAP_T, GLint(GlAddress(s[SAMP_ADDRESSV])));
    // Values up to TEXF_POINT, including TEXF_NONE, sample the nearest texel; higher ones are
    // treated as linear.
    glSamplerParameteri(sm, GL_TEXTURE_MAG_FILTER, s[SAMP_MAGFILTER] <= TEXF_POINT ? GL_NEAREST : GL_LINEAR);
    bool linear = s[SAMP_MINFILTER] > TEXF_POINT;
    GLenum min;
    // OpenGL packs the filter within a level and the one between levels into a single value, so
    // the two settings are combined here. With TEXF_NONE the mip levels are not used at all.
    switch (s[SAMP_MIPFILTER]) {
    case TEXF_NONE: min = linear ? GL_LINEAR : GL_NEAREST; break;
    case TEXF_POINT: min = linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST; break;
    default: min = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR; break;
    }
    glSamplerParameteri(sm, GL_TEXTURE_MIN_FILTER, GLint(min));
    float border[4];
    ColorToFloats(s[SAMP_BORDERCOLOR], border);
    glSamplerParameterfv(sm, GL_TEXTURE_BORDER_COLOR, border);
    glSamplerParameterf(sm, GL_TEXTURE_LOD_BIAS, AsFloat(s[SAMP_MIPMAPLODBIAS]));
    // Direct3D's "max" level is the most detailed image allowed, counted from 0, and so becomes
    // OpenGL's minimum LOD: a value of 2 keeps levels 0 and 1 from being sampled.
    glSamplerParameterf(sm, GL_TEXTURE_MIN_LOD, float(s[SAMP_MAXMIPLEVEL]));
}

// Condenses the state that shapes the shader code into a key for the program cache. Fields that do
// not matter in the current mode stay 0, so states differing only there share a program.
ProgramKey GlBackend::BuildKey() const {
    ProgramKey key;
    std::memset(&key, 0, sizeof key);
    bool pretransformed = decl != nullptr && decl->pretransformed();
    // A pretransformed declaration wins over a bound vertex shader; the serial is then left at 0,
    // as the shader plays no part.
    key.vertexKind = pretransformed ? VertexKind::Pretransformed : vs ? VertexKind::Program : VertexKind::FixedFunction;
    key.vsSerial = key.vertexKind == VertexKind::Program ? vs->serial() : 0;
    key.psSerial = ps ? ps->serial() : 0;
    // A table fog mode takes precedence over the vertex mode, which is recorded only for
    // fixed-function vertices. With fog disabled, neither mode reaches the key.
    if (rs[RS_FOGENABLE]) {
        switch (rs[RS_FOGTABLEMODE]) {
        case FOG_EXP: key.fog = FogKind::Exp; break;
        case FOG_EXP2: key.fog = FogKind::Exp2; break;
        case FOG_LINEAR: key.fog = FogKind::Linear; break;
        default:
            key.fog = FogKind::Vertex;
            if (key.vertexKind == VertexKind::FixedFunction) key.fogVertexMode = uint8_t(rs[RS_FOGVERTEXMODE]);
            break;
        }
    }
    // An enabled test that always passes gets the same key as a disabled one, avoiding a second,
    // equivalent program.
    if (rs[RS_ALPHATESTENABLE] && rs[RS_ALPHAFUNC] != CMP_ALWAYS) key.alphaFunc = uint8_t(rs[RS_ALPHAFUNC]);
    for (uint32_t i = 0; i < kMaxStages; ++i) {
        uint32_t flags = tss[i][TSS_TEXTURETRANSFORMFLAGS];
        if (!(flags & TTFF_PROJECTED)) continue;
        // The low byte holds the coordinate count. In fixed function, 3 gives divisor index 2 and
        // 4 gives index 3; counts below 3 also use index 3.
        uint32_t count = flags & 0xFF;
        key.projected |= uint8_t(1u << i);
        // With a vertex program the divide is by w; fixed function divides by the last coordinate.
        key.projectDivisor[i] = uint8_t(ps != nullptr || key.vertexKind == VertexKind::Program || count < 3 ? 3 : count - 1);
    }
    // A pixel shader replaces the texture stages, so their operations and the specular flag are
    // left out; changing them then does not ask for another program.
    if (ps != nullptr) return key;
    key.specular = rs[RS_SPECULARENABLE] ? 1 : 0;
    uint32_t n = 0;
    // Ends at the first stage whose colour operation is disabled, even if later ones are set up.
    // Whether a texture is bound is part of the key, so a stage with and without one gets
    // different programs.
    for (; n < kMaxStages && tss[n][TSS_COLOROP] != TOP_DISABLE; ++n) {
        const uint32_t *t = tss[n];
        StageKey &st = key.stages[n];
        st.colorOp = uint8_t(t[TSS_COLOROP]);
        st.colorArg0 = uint8_t(t[TSS_COLORARG0]);
        st.colorArg1 = uint8_t(t[TSS_COLORARG1]);
        st.colorArg2 = uint8_t(t[TSS_COLORARG2]);
        st.alphaOp = uint8_t(t[TSS_ALPHAOP]);
        st.alphaArg0 = uint8_t(t[TSS_ALPHAARG0]);
        st.alphaArg1 = uint8_t(t[TSS_ALPHAARG1]);
        st.alphaArg2 = uint8_t(t[TSS_ALPHAARG2]);
        st.texCoord = uint8_t(t[TSS_TEXCOORDINDEX] & 7);
        st.flags = uint8_t((textures[n] ? STAGE_TEXTURE : 0) | (t[TSS_RESULTARG] == TA_TEMP ? STAGE_RESULT_TEMP : 0) |
                           ((key.projected >> n) & 1 ? STAGE_PROJECTED : 0));
    }
    key.stageCount = uint8_t(n);
    return key;
}

// Uniform values live in each program object, so each program remembers the versions it last
// received. A program unused for a while catches up here, and one already current costs only three
// comparisons. A location below 0 means the program lacks that uniform.
void GlBackend::UploadUniforms(Program &p) {
    if (p.uniformVersion != uniformVersion) {
        p.uniformVersion = uniformVersion;
        GLuint n = p.name;
        // An empty viewport counts as 1 pixel wide or high, so the reciprocals below stay finite.
        float w = float(viewport.width ? viewport.width : 1), h = float(viewport.height ? viewport.height : 1);
        if (p.locView >= 0) glProgramUniform4f(n, p.locView, 1.0f / w, 1.0f / h, float(viewport.x), float(viewport.y));
        if (p.locDepth >= 0) {
            // The scale is the reciprocal of the range: 0 to 0.5 gives 2. An empty or reversed
            // range gives 0 instead of a division by zero.
            float range = viewport.maxZ - viewport.minZ;
            glProgramUniform4f(n, p.locDepth, viewport.minZ, range > 0.0f ? 1.0f / range : 0.0f, 0.0f, 0.0f);
        }
        float c[4];
        if (p.locTFactor >= 0) {
            ColorToFloats(rs[RS_TEXTUREFACTOR], c);
            glProgramUniform4fv(n, p.locTFactor, 1, c);
        }
        if (p.locFogColor >= 0) {
            ColorToFloats(rs[RS_FOGCOLOR], c);
            glProgramUniform4fv(n, p.locFogColor, 1, c);
        }
        if (p.locFog >= 0) {
            // The last component spares the shader a division: start 50 and end 250 give 0.005.
            // Equal distances give 0.
            float start = AsFloat(rs[RS_FOGSTART]), end = AsFloat(rs[RS_FOGEND]);
            glProgramUniform4f(n, p.locFog, start, end, AsFloat(rs[RS_FOGDENSITY]),
                               end != start ? 1.0f / (end - start) : 0.0f);
        }
        // The reference stays on the 0 to 255 scale, with higher bits dropped: 0x180 is uploaded
        // as 128.
        if (p.locAlphaRef >= 0) glProgramUniform1f(n, p.locAlphaRef, float(rs[RS_ALPHAREF] & 0xFF));
        if (p.locConst >= 0) {
            float k[kMaxStages][4];
            for (uint32_t i = 0; i < kMaxStages; ++i) ColorToFloats(tss[i][TSS_CONSTANT], k[i]);
            glProgramUniform4fv(n, p.locConst, GLsizei(kMaxStages), &k[0][0]);
        }
        if (p.locPoint >= 0)
            glProgramUniform4f(n, p.locPoint, AsFloat(rs[RS_POINTSIZE]), AsFloat(rs[RS_POINTSIZE_MIN]),
                               AsFloat(rs[RS_POINTSIZE_MAX]), 0.0f);
    }
    // The shader constants have versions of their own because the whole array is sent each time; a
    // fog or point size change should not trigger that.
    if (p.locVc >= 0 && p.vcVersion != vcVersion) {
        p.vcVersion = vcVersion;
        glProgramUniform4fv(p.name, p.locVc, GLsizei(kVertexConstants), &vc[0][0]);
    }
    if (p.locPc >= 0 && p.pcVersion != pcVersion) {
        p.pcVersion = pcVersion;
        glProgramUniform4fv(p.name, p.locPc, GLsizei(kPixelConstants), &pc[0][0]);
    }
}

// Points the attributes at the vertex buffers the declaration names. It relies on Prepare having
// checked decl and refreshed m_streamNames. A non-zero userStream0 replaces stream 0 for this
// draw, with its own stride and no offset.
bool GlBackend::SetupInputs(uint32_t userStream0, uint32_t userStride) {
    uint32_t enabled = 0;
    bool program = vs != nullptr && !decl->pretransformed();
    for (const VertexElement &e : decl->elements()) {
        int loc = program ? ProgramInputLocation(vs, e.usage, e.usageIndex) : FixedInputLocation(e.usage, e.usageIndex);
        AttribFormat f;
        // Elements the vertex stage does not read, or whose stream or type is unsupported, are
        // skipped rather than failing the draw.
        if (loc < 0 || e.stream >= kMaxStreams || !AttribFormatOf(e.type, &f)) continue;
        GLuint name = m_streamNames[e.stream];
        uint32_t stride = streams[e.stream].stride, offset = streams[e.stream].offset;
        if (userStream0 != 0 && e.stream == 0) {
            name = userStream0;
            stride = userStride;
            offset = 0;
        }
        // A needed stream has no buffer. Returning here leaves the enabled set and
        // m_enabledAttribs untouched, so the two still agree.
        if (name == 0) return false;
        // glVertexAttribPointer records the buffer bound at that moment, so the binding must come
        // before each call.
        glBindBuffer(GL_ARRAY_BUFFER, name);
        glVertexAttribPointer(GLuint(loc), f.size, f.type, f.normalized, GLsizei(stride),
                              reinterpret_cast<const void *>(uintptr_t(offset + e.offset)));
        enabled |= 1u << loc;
    }
    // Only attributes whose state differs are switched. With 0011 enabled before and 1011 wanted,
    // changed is 1000 and just location 3 is enabled. A disabled attribute supplies its constant
    // value, such as the white diffuse set in the constructor.
    uint32_t changed = enabled ^ m_enabledAttribs;
    for (uint32_t loc = 0; changed; ++loc, changed >>= 1) {
        if (!(changed & 1)) continue;
        if (enabled & (1u << loc))
            glEnableVertexAttribArray(loc);
        else
            glDisableVertexAttribArray(loc);
    }
    m_enabledAttribs = enabled;
    return true;
}

// Run before a draw to bring OpenGL in line with the recorded state; false means the draw cannot
// go ahead. Targets come first, then fixed state, textures, program, uniforms and vertex inputs.
// Uniforms need the chosen program, and inputs need the stream names collected just before them.
bool GlBackend::Prepare(uint32_t userStream0, uint32_t userStride) {
    if (decl == nullptr || !BindTargets()) return false;
    if (dirty & DIRTY_BLEND) ApplyBlend();
    if (dirty & DIRTY_DEPTH) ApplyDepth();
    if (dirty & DIRTY_STENCIL) ApplyStencil();
    if (dirty & DIRTY_RASTER) ApplyRaster();
    if (dirty & DIRTY_COLORMASK) {
        uint32_t m = rs[RS_COLORWRITEENABLE];
        glColorMask((m & COLORWRITE_RED) != 0, (m & COLORWRITE_GREEN) != 0, (m & COLORWRITE_BLUE) != 0,
                    (m & COLORWRITE_ALPHA) != 0);
    }
    for (uint32_t i = 0; i < kMaxStages; ++i) {
        // The sampler bits follow each other, one per stage, so shifting the first by i selects
        // stage i.
        if (dirty & (DIRTY_SAMPLER0 << i)) ApplySampler(i);
        // Asked on every draw, not only when dirty, because the texture's OpenGL name may differ
        // from the one bound last; only a difference causes a bind.
        GLuint name = textures[i] ? textures[i]->PrepareForDraw() : 0;
        if (name != m_boundTextures[i]) {
            glBindTextureUnit(i, name);
            m_boundTextures[i] = name;
        }
    }
    // A null m_program forces a lookup even with a clean key, which also makes a failed lookup
    // repeat on the next draw.
    if ((dirty & DIRTY_KEY) || m_program == nullptr) {
        m_program = m_programs.Get(BuildKey(), vs, ps, m_clipControl);
        if (m_program == nullptr) {
            // The other groups have already been applied, so their bits are dropped; the key and
            // input bits survive because that work is still to be done.
            dirty &= DIRTY_KEY | DIRTY_INPUT;
            return false;
        }
        if (m_program->name != m_usedProgram) {
            glUseProgram(m_program->name);
            m_usedProgram = m_program->name;
        }
    }
    UploadUniforms(*m_program);
    // Buffers may return a new name from PrepareForDraw, and the attribute pointers would then
    // still refer to the old one. A changed name therefore marks the inputs dirty.
    for (uint32_t i = 0; i < kMaxStreams; ++i) {
        GLuint name = streams[i].buffer ? streams[i].buffer->PrepareForDraw(GL_ARRAY_BUFFER) : 0;
        if (name != m_streamNames[i]) {
            m_streamNames[i] = name;
            dirty |= DIRTY_INPUT;
        }
    }
    if ((dirty & DIRTY_INPUT) || userStream0 != 0) {
        if (!SetupInputs(userStream0, userStride)) {
            // Everything but the inputs has reached OpenGL, so that is the only group left for the
            // next attempt.
            dirty = DIRTY_INPUT;
            return false;
        }
        // A user-pointer draw leaves stream 0 unbound: re-point at the next draw.
        if (userStream0 != 0) {
            dirty = DIRTY_INPUT;
            return true;
        }
    }
    dirty = 0;
    return true;
}

} // namespace d3d
