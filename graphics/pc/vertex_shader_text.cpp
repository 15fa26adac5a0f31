// The vs_1_1 text of a feature key, built from fixed fragments.
//
// Registers: inputs v0 position, v1 blend weights, v2 normal, v3 colour, v4
// point size, v7 blend indices, v9..v12 texture coordinates; r0 eye-space
// position, r1 eye-space normal, r2 lit diffuse, r8 the output position until
// the end, r9..r11 scratch; c16 = (0, 1, 0.5, 2). Constants are the mirror of
// PCShaderState (pc_shader_state.h).
#include "graphics/pc/pc_shader_state.h"
#include "graphics/pc/pc_shader_text.h"
#include "graphics/pc/vertex_shader_mgr.h"

#include <cstdio>

namespace {

// Sums three bones picked by v7.xyz (register offsets into the palette at c42)
// weighted by v1.xyz: skinned position into r0 (w = 1), normal through c8 into
// r1; oPos from c0..c3 (w kept in r8.w), then r0 to eye space through c4..c6.
const char *const kSkinBone = "mov a0.x, v7.%c\n"
                              "dp4 r9.x, v0, c[a0.x + 42]\n"
                              "dp4 r9.y, v0, c[a0.x + 43]\n"
                              "dp4 r9.z, v0, c[a0.x + 44]\n"
                              "dp3 r10.x, v2, c[a0.x + 42]\n"
                              "dp3 r10.y, v2, c[a0.x + 43]\n"
                              "dp3 r10.z, v2, c[a0.x + 44]\n";
// The bone sums fill only xyz, so w is set to 1 before the matrix products. Each product goes to a
// register other than its source: the macros expand to one dot product per component, and writing
// onto the source would spoil it for the components still to come.
const char *const kSkinEnd = "mov r0.w, c16.y\n"
                             "m3x3 r11.xyz, r1, c8\n"
                             "dp3 r11.w, r11, r11\n"
                             "rsq r11.w, r11.w\n"
                             "mul r1.xyz, r11, r11.w\n"
                             "m4x4 r8, r0, c0\n"
                             "mov oPos, r8\n"
                             "m4x3 r9.xyz, r0, c4\n"
                             "mov r0.xyz, r9\n";

// Prints the bone block once for each of the x, y and z indices. An index is used as it stands,
// three registers to a bone: v7.y = 6 reads c48 to c50. Nothing rescales the weights, so they must
// sum to 1 for an unscaled position.
void Skinning(PCShaderText &text) {
    text.Append("; s_pszSkinning\n");
    const char components[3] = {'x', 'y', 'z'};
    for (int bone = 0; bone < 3; ++bone) {
        text.Printf(kSkinBone, components[bone]);
        if (bone == 0)
            text.Append("mul r0.xyz, r9, v1.x\nmul r1.xyz, r10, v1.x\n");
        else
            text.Printf("mad r0.xyz, r9, v1.%c, r0\nmad r1.xyz, r10, v1.%c, r1\n", components[bone],
                        components[bone]);
    }
    text.Append(kSkinEnd);
}

// r10.x = clamp((far - d) / (far - near), 0, 1) for the distance d in r10.w.
void Attenuation(PCShaderText &text, uint32_t base) {
    // The light's fourth register holds far in x and 1 / (far - near) in y. With near 50 and far
    // 100, y is 0.02: a distance of 75 gives 25 * 0.02 = 0.5, and one of 40 gives 1.2, cut to 1.
    text.Printf("add r10.x, c%u.x, -r10.w\n"
                "mul r10.x, r10.x, c%u.y\n"
                "max r10.x, r10.x, c16.x\n"
                "min r10.x, r10.x, c16.y\n",
                base + 3, base + 3);
}

// r9.xyz = unit vector from r0 to the light, r10.w = the distance.
void ToLight(PCShaderText &text, uint32_t base) {
    // For an offset of (3, 0, 4), r9.w is 25, rsq gives 0.2 and the vector becomes (0.6, 0, 0.8).
    // r10.w is the inverse length until rcp turns it into 5, so the mul has to come first.
    text.Printf("add r9.xyz, c%u, -r0\n"
                "dp3 r9.w, r9, r9\n"
                "rsq r10.w, r9.w\n"
                "mul r9.xyz, r9, r10.w\n"
                "rcp r10.w, r10.w\n",
                base);
}

// r11.x = clamp(r1 . `vector`, 0, 1).
void Facing(PCShaderText &text, const char *vector) {
    // Both r1 and the named register must hold unit vectors for this to be a cosine; a surface
    // turned away gets 0.
    text.Printf("dp3 r11.x, r1, %s\n"
                "max r11.x, r11.x, c16.x\n"
                "min r11.x, r11.x, c16.y\n",
                vector);
}

// Adds one light to r2, reading the eye-space r0 and r1 that must be ready by then. A slot owns
// four constants from c26 on: position, direction, colour and ranges, so slot 2 uses c34 to c37. A
// type with no case here adds no text.
void EmitLight(PCShaderText &text, uint32_t type, uint32_t slot) {
    uint32_t base = 26 + 4 * slot;
    char direction[8];
    std::snprintf(direction, sizeof direction, "c%u", base + 1);
    switch (type) {
    case PCLIGHT_Directional:
        // No distance is involved, so r10.x is never set and this case returns before the shared
        // tail that multiplies by it.
        text.Printf("; s_pszDirectionalLight\n"
                    "dp3 r11.x, r1, c%u\n"
                    "max r11.x, r11.x, c16.x\n"
                    "mad r2.xyz, r11.x, c%u, r2\n",
                    base + 1, base + 2);
        return;
    case PCLIGHT_AttenuatedDirectional:
        text.Append("; s_pszAttenuatedDirectionalLight\n");
        text.Printf("add r9.xyz, c%u, -r0\n"
                    "dp3 r9.w, r9, r9\n"
                    "rsq r10.w, r9.w\n"
                    "rcp r10.w, r10.w\n",
                    base);
        Attenuation(text, base);
        Facing(text, direction);
        break;
    case PCLIGHT_Omni:
        text.Append("; s_pszOmniLight\n");
        ToLight(text, base);
        Attenuation(text, base);
        Facing(text, "r9");
        break;
    case PCLIGHT_Spot:
        text.Append("; s_pszSpotLight\n");
        ToLight(text, base);
        Attenuation(text, base);
        // Cone factor: the cosine between r9 and the spot's direction, less z, times w, clamped.
        // With z = 0.8 and w = 5, a cosine of 0.9 gives 0.5. It is folded into r10.x, so the tail
        // needs no spot case.
        text.Printf("dp3 r11.y, r9, c%u\n"
                    "add r11.y, r11.y, -c%u.z\n"
                    "mul r11.y, r11.y, c%u.w\n"
                    "max r11.y, r11.y, c16.x\n"
                    "min r11.y, r11.y, c16.y\n"
                    "mul r10.x, r10.x, r11.y\n",
                    base + 1, base + 3, base + 3);
        Facing(text, direction);
        break;
    default: return;
    }
    // Writing xyz only leaves r2.w as the ambient constant set it.
    text.Printf("mul r11.x, r11.x, r10.x\n"
                "mad r2.xyz, r11.x, c%u, r2\n",
                base + 2);
}

const char *const kEyePosition = "; s_pszTransformPosEye\nm4x4 r0, v0, c[%d]\n";
const char *const kEyeNormal =
    "; s_pszTransformNormalEye\nm3x3 r1, v2, c[%d]\ndp3 r1.w, r1, r1\nrsq r1.w, r1.w\nmul r1, r1, r1.w\n";

// The max of r9.z and its negative is the absolute value, so 0.25 and -0.25 both give a colour of
// 0.75. The values pass through r9 because output registers cannot be read back.
const char *const kShadowMap = "; s_pszTransformTexShadowMap\n"
                               "dp4 oT0.x, v0, c12\n"
                               "dp4 oT0.y, v0, c13\n"
                               "dp4 r9.z, v0, c14\n"
                               "mov oT0.z, r9.z\n"
                               "dp4 r9.w, v0, c15\n"
                               "max oT0.w, r9.w, c16.x\n"
                               "max r9.z, r9.z, -r9.z\n"
                               "add oD0, c16.y, -r9.z\n";

// Moves the eye-space point along its ray from the eye by c19.z units, then projects it with c21
// to c24. With c19.z = 2, (0, 0, 10) becomes (0, 0, 12); a negative value brings it nearer.
const char *const kDepthPush = "; s_pszDepthPush\n"
                               "m4x4 r9, v0, c4\n"
                               "dp3 r10.w, r9, r9\n"
                               "rsq r10.w, r10.w\n"
                               "mul r10.xyz, r9, r10.w\n"
                               "mad r9.xyz, r10, c19.z, r9\n"
                               "m4x4 r8, r9, c21\n"
                               "mov oPos, r8\n";

// t = clamp((end - z_eye) / (end - start), 0, 1) into r9.z.
const char *const kFogRange = "; s_pszFog\n"
                              "dp4 r9.z, v0, c6\n"
                              "add r9.z, c20.y, -r9.z\n"
                              "mul r9.z, r9.z, c20.w\n"
                              "max r9.z, r9.z, c16.x\n"
                              "min r9.z, r9.z, c16.y\n";
// A: 1 - (density - density t).
const char *const kFogA = "mad r9.z, c20.z, r9.z, -c20.z\n"
                          "add oFog, c16.y, r9.z\n";
// B: (1 - t) density.
const char *const kFogB = "add r9.z, c16.y, -r9.z\n"
                          "mul oFog, r9.z, c20.z\n";

// Size over distance, capped at c19.x: v4.x = 64 at a distance of 4 gives 16. It reads r0, so the
// eye position must be emitted first.
const char *const kPointSize = "; s_pszPointSize\n"
                               "dp3 r9.w, r0, r0\n"
                               "rsq r9.w, r9.w\n"
                               "mul r9.w, v4.x, r9.w\n"
                               "min oPts, r9.w, c19.x\n";

void Declare(PCShaderText &text, const char *usage, int reg) { text.Printf("dcl_%s v%d\n", usage, reg); }

} // namespace

// Emits the declarations, which vs_1_1 wants ahead of the instructions, then position, lighting,
// texture coordinates, depth push, fog and point size. The order matters: later blocks read
// registers filled by earlier ones, and some overwrite their outputs.
void VertexShaderMgr::BuildText(uint32_t key, bool invertFogRange, PCShaderText &text) {
    uint32_t sets = (key & PCKEY_TextureSets) >> PCKEY_TextureSetShift;
    bool skinning = (key & PCKEY_Skinning) != 0, transformed = (key & PCKEY_Transformed) != 0;

    text.Append("vs_1_1\n\n");
    Declare(text, "position", 0);
    if (key & PCKEY_Normals) Declare(text, "normal", 2);
    if (key & PCKEY_VertexColour) Declare(text, "color0", 3);
    if (skinning) {
        Declare(text, "blendweight", 1);
        Declare(text, "blendindices", 7);
    }
    // Exchanging the input registers is enough to swap the sets: the code below reads v9 and now
    // gets texcoord1.
    if (key & PCKEY_SwappedStreams) {
        Declare(text, "texcoord0", 10);
        Declare(text, "texcoord1", 9);
    } else {
        if (sets >= 1) Declare(text, "texcoord0", 9);
        if (sets >= 2) Declare(text, "texcoord1", 10);
        if (sets >= 3) Declare(text, "texcoord2", 11);
        if (key & (4u << PCKEY_TextureSetShift)) Declare(text, "texcoord3", 12);
    }
    if (key & PCKEY_PointSprites) Declare(text, "psize", 4);

    if (!transformed) text.Append("mov r8, v0\nmov oPos, r8\n");
    else if (skinning) Skinning(text);
    else text.Printf("m4x4 r8, v0, c[%d]\n", 0);

    if (key & PCKEY_Lighting) {
        text.Printf("; s_pszAmbientLight\nmov r2, c[%d]\n", 25);
        // Eye-space position and normal are made only when slot 0 is in use, so lights must fill
        // the slots from 0 up. Skinning has already left both in r0 and r1.
        uint32_t first = PCKey_LightType(key, 0);
        if (first != PCLIGHT_None) {
            if (!skinning) {
                text.Printf(kEyePosition, 4);
                text.Printf(kEyeNormal, 8);
            }
            EmitLight(text, first, 0);
        }
        for (uint32_t slot = 1; slot < kMaxShaderLights; ++slot) EmitLight(text, PCKey_LightType(key, slot), slot);
        text.Append("; s_pszOutputDiffuseLighting\nmov oD0, r2\n");
    } else if ((key & PCKEY_VertexColour) && !(key & PCKEY_ShadowMap)) {
        text.Printf("mov oD%d, v%d\n", 0, 3);
    }

    if (key & PCKEY_ShadowMap) {
        text.Append(kShadowMap);
    } else if (sets >= 1) {
        // Direct3D fills up a two-float coordinate with w = 1, so each row's third component is
        // the offset: (0.5, 0.25) with c12 = (2, 0, 0.1) gives x = 1.1. The shadow map also uses
        // c12 and c13, but in the other branch.
        if (key & PCKEY_TexTransform)
            text.Printf("dp3 oT%d.x, v%d.xyw, c[%d + 0]\ndp3 oT%d.y, v%d.xyw, c[%d + 1]\n", 0, 9, 12, 0, 9, 12);
        else
            text.Printf("mov oT%d, v%d\n", 0, 9);
    }
    if (key & PCKEY_Normals) {
        // Coordinates from the normal alone, with w = 1 bringing in the offset: a row of (0.5, 0,
        // 0, 0.5) takes a normal x of -1..1 to 0..1. Coming after the copy above, it replaces oT0.
        const char *chrome = "; s_pszTexGenChrome\ndp4 oT%d.x, v2, c[%d]\ndp4 oT%d.y, v2, c[%d + 1]\n";
        if (key & PCKEY_TexGen0) text.Printf(chrome, 0, 17, 0, 17);
        if (key & PCKEY_TexGen1) text.Printf(chrome, 1, 17, 1, 17);
    }
    if (key & PCKEY_DepthPush) text.Append(kDepthPush);
    text.Append(kFogRange);
    // With density 0.8 and t = 0.25, A writes 1 - (0.8 - 0.2) = 0.4 and B writes 0.75 * 0.8 = 0.6:
    // the two add up to 1.
    text.Append(invertFogRange ? kFogB : kFogA);
    // The other paths have already written oPos: the untransformed and skinned ones from r8, the
    // depth push from its moved position.
    if (transformed && !skinning && !(key & PCKEY_DepthPush)) text.Append("mov oPos, r8\n");
    if (key & PCKEY_PointSprites) {
        text.Printf(kEyePosition, 4);
        text.Append(kPointSize);
    }
    text.Append("\n");
}

namespace {

// The water shader's body: oT0 the specular term 1 - n.z^8 of the unit object
// normal; oD0 the water colour c14; the unit eye-space position I (r10) and
// normal N (r1) give the refracted R (r9, with eta = c12.x, eta^2 = c12.y; a
// negative k, total reflection, counts as 0); the offset o = (R - I).xy times
// c12.zw times (min(depth, c13.w) + c13.z); s the projected screen coordinate
// (r10); oT1 = s, oT2 = s + o, oT3 = s + o / 2.
const char *const kWaterBody = "dcl_position v0\n"
                               "dcl_normal v2\n"
                               "dcl_color0 v3\n"
                               "dcl_texcoord0 v9\n"
                               "dp3 r9.w, v2, v2\n"
                               "rsq r9.w, r9.w\n"
                               "mul r9.z, v2.z, r9.w\n"
                               "mul r9.z, r9.z, r9.z\n"
                               "mul r9.z, r9.z, r9.z\n"
                               "mul r9.z, r9.z, r9.z\n"
                               "add oT0, c16.y, -r9.z\n"
                               "mov oD0, c14\n"
                               "m4x4 r0, v0, c4\n"
                               "dp3 r10.w, r0, r0\n"
                               "rsq r10.w, r10.w\n"
                               "mul r10.xyz, r0, r10.w\n"
                               "m3x3 r1.xyz, v2, c8\n"
                               "dp3 r1.w, r1, r1\n"
                               "rsq r1.w, r1.w\n"
                               "mul r1.xyz, r1, r1.w\n"
                               "dp3 r11.x, r1, r10\n"
                               "mul r11.y, r11.x, r11.x\n"
                               "add r11.y, c16.y, -r11.y\n"
                               "mul r11.y, r11.y, c12.y\n"
                               "add r11.y, c16.y, -r11.y\n"
                               "max r11.y, r11.y, c16.x\n"
                               "rsq r11.z, r11.y\n"
                               "rcp r11.z, r11.z\n"
                               "mad r11.w, c12.x, r11.x, r11.z\n"
                               "mul r9.xyz, r10, c12.x\n"
                               "mad r9.xyz, r1, -r11.w, r9\n"
                               "dp3 r9.w, r9, r9\n"
                               "rsq r9.w, r9.w\n"
                               "mul r9.xyz, r9, r9.w\n"
                               "add r9.xy, r9, -r10\n"
                               "mul r9.xy, r9, c12.zw\n"
                               "min r11.x, r0.z, c13.w\n"
                               "add r11.x, r11.x, c13.z\n"
                               "mul r9.xy, r9, r11.x\n"
                               "mov r9.zw, c16.x\n"
                               "m4x4 r8, v0, c0\n"
                               "mov oPos, r8\n"
                               "mul r10.x, r8.x, c16.z\n"
                               "mul r10.y, r8.y, -c16.z\n"
                               "mad r10.xy, r8.w, c16.z, r10\n"
                               "mov r10.zw, r8.w\n"
                               "mov oT1, r10\n"
                               "add oT2, r10, r9\n"
                               "mad oT3, r9, c16.z, r10\n";

} // namespace

// Three squarings make the 8th power: n.z = 0.9 goes through 0.81 and 0.656 to 0.430, so oT0 is
// 0.57, while a normal along z gives 0. Looking straight against the normal, the dot product is
// -1, k is 1 and R equals I, so the offset is 0.
void VertexShaderMgr::BuildWaterText(PCShaderText &text) {
    text.Append("vs_1_1\n\n");
    // The screen coordinate is (x + w) / 2 and (w - y) / 2, with w in both z and w; dividing by w
    // later maps clip -1..1 to 0..1 and turns y over. The offset's z and w are zeroed so that
    // adding it leaves the divisor alone.
    text.Append(kWaterBody);
    text.Append("\n");
}
