// The letter effects' storage: up to 32 per text in the order added, ids
// from one kit-wide counter, parameters set by code. A one-entry kit-wide
// cache keeps the text and slot of the effect found or added last; it is
// checked against the text asked about and cleared by every removal and
// when a text is freed, so it never names a freed or moved effect.
//
// Running reads the quads of the render that has just drawn the text: the
// effect's letters from the first letter's quad on, four vertices and
// colours each, never past the quads built this frame. Timers advance by
// the frame delta only on frames the string is drawn and not paused. A
// duration of 0 or less ends fades and transitions at once and makes a
// blink toggle every frame without easing.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/color.h"
#include "graphics/effects/effect.h"
#include "graphics/engine_links.h"
#include "graphics/geometry.h"
#include "graphics/text/text_object.h"
#include "graphics/text/text_ops.h"
#include "sdk/MATHs/MATHscalar.h"

int32_t TextObj_gl_NextEffectId = 0;

namespace {

const TextObj_tdst_Data *g_cachedText = nullptr;
int g_cachedSlot = -1;

void Cache(const TextObj_tdst_Data *text, int slot) {
    g_cachedText = text;
    g_cachedSlot = slot;
}

int Slot(TextObj_tdst_Data *text, int id) {
    if (g_cachedText == text && g_cachedSlot >= 0 && g_cachedSlot < text->uc_EffectCount &&
        text->ast_Effect[g_cachedSlot].l_Id == id)
        return g_cachedSlot;
    for (int i = 0; i < text->uc_EffectCount; ++i)
        if (text->ast_Effect[i].l_Id == id) {
            Cache(text, i);
            return i;
        }
    Cache(nullptr, -1);
    return -1;
}

// The last effect moves into the freed slot.
void RemoveSlot(TextObj_tdst_Data *text, int slot) {
    text->ast_Effect[slot] = text->ast_Effect[--text->uc_EffectCount];
    Cache(nullptr, -1);
}

// Every effect whose field (its id or its string index) holds the value.
void RemoveWhere(TextObj_tdst_Data *text, int32_t TextObj_tdst_LetterEffect::*field, int32_t value) {
    for (int i = 0; i < text->uc_EffectCount;)
        if (text->ast_Effect[i].*field == value) RemoveSlot(text, i);
        else ++i;
}

uint32_t FloatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

float ParamFloat(const TextObj_tdst_LetterEffect *effect, int word) {
    float value;
    std::memcpy(&value, &effect->aul_Param[word - 5], 4);
    return value;
}

void SetParamFloat(TextObj_tdst_LetterEffect *effect, int word, float value) {
    effect->aul_Param[word - 5] = FloatBits(value);
}

constexpr uint32_t kEased = 0x10000, kBlinkPhase = 0x1000000;

// The effect's letters as this frame's quads: first quad and quad count.
struct QuadRange {
    int first = 0, count = 0;
};

QuadRange Quads(const TextObj_tdst_Data *text, const TextObj_tdst_String *string,
                const TextObj_tdst_LetterEffect *effect) {
    const Geometry *geometry = Effect_gpst_ScratchGeometry;
    if (!geometry || !text->pl_QuadOfLetter) return {};
    const int first = TextObj_ResolveLetter(text, string, effect->l_Letter);
    const int n = TextObj_ResolveCount(text, string, first, effect->l_Count);
    const int letter = string->uw_First + first;
    if (n <= 0 || letter < 0 || letter >= text->l_QuadCapacity) return {};
    const int quad = text->pl_QuadOfLetter[letter];
    const int built = geometry->l_NbPoints / 4;
    if (quad < 0 || quad >= built) return {};
    return {quad, std::min(n, built - quad)};
}

void FillColour(const QuadRange &range, uint32_t colour) {
    for (int v = 4 * range.first; v < 4 * (range.first + range.count); ++v) Effect_gpul_ScratchColors[1 + v] = colour;
}

// Time t (word `timeWord`) moves on by the frame; true once it reaches d.
bool Advance(TextObj_tdst_LetterEffect *effect, int timeWord, float d) {
    const float t = ParamFloat(effect, timeWord) + GFX_gst_EngineLinks.pfnf_FrameDelta();
    SetParamFloat(effect, timeWord, t);
    return t >= d;
}

float Share(float t, float d) { return d > 0.0f ? t / d : 1.0f; }

} // namespace

int TextObj_AddLetterEffect(OBJ_tdst_GameObject *object, uint32_t type, int string, int letter, int count) {
    TextObj_tdst_Data *text = TextObj_GetData(object);
    if (!text || text->uc_EffectCount >= text->uc_EffectCapacity) return -1;
    const int slot = text->uc_EffectCount++;
    TextObj_tdst_LetterEffect &effect = text->ast_Effect[slot];
    effect = {};
    effect.ul_Type = type;
    effect.l_Id = TextObj_gl_NextEffectId++;
    effect.l_String = string;
    effect.l_Letter = letter;
    effect.l_Count = count;
    Cache(text, slot);
    return effect.l_Id;
}

TextObj_tdst_LetterEffect *TextObj_FindLetterEffect(TextObj_tdst_Data *text, int id) {
    const int slot = text ? Slot(text, id) : -1;
    return slot < 0 ? nullptr : &text->ast_Effect[slot];
}

void TextObj_RemoveAllLetterEffects(TextObj_tdst_Data *text) {
    text->uc_EffectCount = 0;
    Cache(nullptr, -1);
}

void TextObj_RemoveLetterEffect(OBJ_tdst_GameObject *object, int id) {
    TextObj_tdst_Data *text = TextObj_GetData(object);
    if (!text) return;
    if (id < 0) return TextObj_RemoveAllLetterEffects(text);
    RemoveWhere(text, &TextObj_tdst_LetterEffect::l_Id, id);
}

void TextObj_SetLetterEffectParam(OBJ_tdst_GameObject *object, int id, int code, int32_t value) {
    TextObj_tdst_Data *text = TextObj_GetData(object);
    if (!text) return;
    // Code -1 with id 1 removes every effect of the string the value names:
    // read as an effect id it would only repeat TextObj_RemoveLetterEffect,
    // and an id names one effect at most.
    if (code == -1) {
        if (id == 0) TextObj_RemoveAllLetterEffects(text);
        else if (id == 1) RemoveWhere(text, &TextObj_tdst_LetterEffect::l_String, value);
        return;
    }
    TextObj_tdst_LetterEffect *effect = TextObj_FindLetterEffect(text, id);
    if (!effect) return;
    const uint32_t v = uint32_t(value);
    switch (code) {
    case 0: effect->ul_Type = (effect->ul_Type & ~0xFF0000u) | ((v & 0xFF) << 16); break;
    case 300: effect->aul_Param[0] = v; break;
    case 301: effect->aul_Param[1] = v; break;
    case 200: case 302: case 400: effect->aul_Param[2] = v; break;
    case 201: case 303: case 401: effect->aul_Param[3] = v; break;
    default: break;
    }
}

void TextObj_SetLetterEffectFloat(OBJ_tdst_GameObject *object, int id, int code, float value) {
    TextObj_tdst_LetterEffect *effect = TextObj_FindLetterEffect(TextObj_GetData(object), id);
    if (!effect) return;
    switch (code) {
    case 150: case 250: case 450: case 550: case 650: effect->aul_Param[0] = FloatBits(value); break;
    case 551: case 651: effect->aul_Param[1] = FloatBits(value); break;
    case 552: case 652: effect->aul_Param[2] = FloatBits(value); break;
    case 553: effect->aul_Param[3] = FloatBits(value); break;
    default: break;
    }
}

bool TextObj_RunLetterEffect(TextObj_tdst_Data *text, TextObj_tdst_LetterEffect *effect) {
    if (effect->l_String < 0 || effect->l_String >= TextObj_C_Strings) return true;
    const TextObj_tdst_String *string = &text->dst_String[effect->l_String];
    if (string->ul_Flags & (TextObj_C_Hidden | TextObj_C_EffectsPaused)) return false;
    const QuadRange range = Quads(text, string, effect);
    if (range.count == 0) return false;
    MATH_tdst_Vector *points = Effect_gpst_ScratchGeometry->dst_Point + 4 * range.first;
    uint32_t *colours = Effect_gpul_ScratchColors + 1 + 4 * range.first;
    const int vertices = 4 * range.count;
    switch (effect->ul_Type & 0xFF) {
    case 1: { // fade out: P5 d, P6 t
        const float d = ParamFloat(effect, 5), share = Share(ParamFloat(effect, 6), d);
        for (int v = 0; v < vertices; ++v) colours[v] = Color_Lerp(colours[v], 0, share);
        return Advance(effect, 6, d);
    }
    case 2: { // blink: P5 half period, P6 t, P7 A, P8 B
        const float d = ParamFloat(effect, 5), t = ParamFloat(effect, 6);
        const bool phase = effect->ul_Type & kBlinkPhase;
        const uint32_t a = effect->aul_Param[2], b = effect->aul_Param[3];
        uint32_t colour = phase ? a : b;
        if ((effect->ul_Type & kEased) && d > 0.0f) {
            const float share = (t - d * 0.5f) / d, k = 2.0f * share * share;
            colour = Color_Lerp(a, b, phase ? 1.0f - k : k);
        }
        FillColour(range, colour);
        if (Advance(effect, 6, d)) {
            SetParamFloat(effect, 6, 0.0f);
            effect->ul_Type ^= kBlinkPhase;
        }
        return false;
    }
    case 3: { // gradient: P5 top-left, P6 top-right, P7 bottom-right, P8 bottom-left
        const float x0 = points[0].x, y0 = points[0].y;
        const float dx = points[vertices - 2].x - x0, dy = points[vertices - 2].y - y0;
        if (dx == 0.0f || dy == 0.0f) return false;
        const uint32_t *p = effect->aul_Param;
        for (int v = 0; v < vertices; ++v) {
            const float u = (points[v].x - x0) / dx, w = (points[v].y - y0) / dy;
            colours[v] = Color_Lerp(Color_Lerp(p[0], p[1], u), Color_Lerp(p[3], p[2], u), w);
        }
        return false;
    }
    case 4: { // transition: P5 d, P6 t, P7 from, P8 to
        const float d = ParamFloat(effect, 5);
        FillColour(range, Color_Lerp(effect->aul_Param[2], effect->aul_Param[3], Share(ParamFloat(effect, 6), d)));
        return Advance(effect, 6, d);
    }
    case 5: { // wave: P5 amplitude, P6 time frequency, P7 position frequency, P8 d, P9 t
        const float left = ParamFloat(effect, 8) - ParamFloat(effect, 9);
        const float amplitude = ParamFloat(effect, 5) * left * left;
        for (int q = 0; q < vertices; q += 4) {
            const float centre = (points[q].x + points[q + 2].x) * 0.5f;
            const float offset =
                amplitude * std::fabs(Math_FastSin(ParamFloat(effect, 6) * left + centre * ParamFloat(effect, 7)));
            for (int v = q; v < q + 4; ++v) points[v].y -= offset;
        }
        return Advance(effect, 9, ParamFloat(effect, 8));
    }
    case 6: { // shake: P5 x amplitude, P6 y amplitude, P7 d, P8 t
        const float d = ParamFloat(effect, 7), share = d > 0.0f ? 1.0f - ParamFloat(effect, 8) / d : 0.0f;
        const float k = share * share;
        for (int q = 0; q < vertices; q += 4) {
            const float ox = Math_RandomFloat(-ParamFloat(effect, 5), ParamFloat(effect, 5)) * k;
            const float oy = Math_RandomFloat(-ParamFloat(effect, 6), ParamFloat(effect, 6)) * k;
            for (int v = q; v < q + 4; ++v) {
                points[v].x += ox;
                points[v].y -= oy;
            }
        }
        return Advance(effect, 8, d);
    }
    default: return false;
    }
}

void TextObj_RunLetterEffects(TextObj_tdst_Data *text) {
    for (int i = 0; i < text->uc_EffectCount;) {
        if (TextObj_RunLetterEffect(text, &text->ast_Effect[i])) RemoveSlot(text, i);
        else ++i;
    }
}
