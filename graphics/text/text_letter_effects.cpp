// The letter effects' storage: up to 32 per text in the order added, ids
// from one kit-wide counter, parameters set by code. A one-entry kit-wide
// cache keeps the text and slot of the effect found or added last; it is
// checked against the text asked about and cleared by every removal and
// when a text is freed, so it never names a freed or moved effect.
#include <cstring>

#include "graphics/text/text_object.h"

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

void RemoveWhere(TextObj_tdst_Data *text, int32_t id) {
    for (int i = 0; i < text->uc_EffectCount;)
        if (text->ast_Effect[i].l_Id == id) RemoveSlot(text, i);
        else ++i;
}

uint32_t FloatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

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
    RemoveWhere(text, id);
}

void TextObj_SetLetterEffectParam(OBJ_tdst_GameObject *object, int id, int code, int32_t value) {
    TextObj_tdst_Data *text = TextObj_GetData(object);
    if (!text) return;
    if (code == -1) {
        if (id == 0) TextObj_RemoveAllLetterEffects(text);
        else if (id == 1) RemoveWhere(text, value);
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
