/*
 * Keeps the look of a menu element in its fields and writes it into text strings and world
 * effects. Setters store a value and call Redraw, which has each part blend its colours, place its
 * string and set its flags, and then updates the listed effects. Redraw does nothing while the
 * element is hidden, so values set meanwhile wait in the fields. SetTextKey and SetLastPartString
 * call a part's Draw directly and so reach the string even then.
 */
#include "menus/ingame/CGameMenuElement.h"

#include <algorithm>
#include <cstring>

#include "menus/ingame/OVL_Links.h"

namespace {

constexpr uint32_t kHiddenFlag = 0x400;
constexpr uint32_t kEffectsPausedFlag = 0x800;

// Each byte blended from normal to highlight by level / 255, truncated.
uint32_t BlendColour(uint32_t normal, uint32_t highlight, uint32_t level) {
    // Both ends equal what the formula below would give; they only save the loop.
    if (level == 255) return highlight;
    if (level == 0) return normal;
    uint32_t colour = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t n = (normal >> shift) & 0xFF, h = (highlight >> shift) & 0xFF;
        // With 100, 200 and level 128 this is (12700 + 25600) / 255 = 150. The quotient stays
        // within 255, so no byte spills into the next.
        colour |= ((n * (255 - level) + h * level) / 255) << shift;
    }
    return colour;
}

} // namespace

// Only the low 16 bits of the flags are kept. Nothing reaches the text object until the part is
// drawn or placed.
CGameMenuElementPart::CGameMenuElementPart(OBJ_tdst_GameObject *textObject, int stringIndex, int font, int flags,
                                           uint32_t normalColour, uint32_t highlightColour, const float position[3],
                                           const float letterSize[3])
    : m_textObject(textObject), m_stringIndex(stringIndex), m_font(font), m_flags(flags & 0xFFFF),
      m_normalColour(normalColour), m_highlightColour(highlightColour) {
    std::copy_n(position, 3, m_position);
    std::copy_n(letterSize, 3, m_letterSize);
}

void CGameMenuElementPart::SetString(const char *) {}
// Null means no offset, and PlaceString then uses the bare position.
const float *CGameMenuElementPart::GetOffset() { return nullptr; }
void CGameMenuElementPart::Move(const float *) {}
void CGameMenuElementPart::SetNormalColour(uint32_t colour) { m_normalColour = colour; }

void CGameMenuElementPart::SetPosition(const float vector[3]) {
    std::copy_n(vector, 3, m_position);
    PlaceString();
}

// Adds the offset to a copy, so m_position stays the base and repeated calls do not pile up.
void CGameMenuElementPart::PlaceString() {
    TextObj_tdst_Data *text = OVL_TextData(m_textObject);
    if (!text || !OVL_gst_Links.pfnv_SetStringVector) return;
    float vector[3] = {m_position[0], m_position[1], m_position[2]};
    if (const float *offset = GetOffset())
        for (int i = 0; i < 3; ++i) vector[i] += offset[i];
    OVL_gst_Links.pfnv_SetStringVector(text, m_stringIndex, vector);
}

void CGameMenuElementPart::Draw(const CGameMenuElement &element, bool refreshString) {
    TextObj_tdst_Data *text = OVL_TextData(m_textObject);
    if (!text) return;
    const OVL_tdst_Links &links = OVL_gst_Links;
    // A null text, such as that of a reference with file key -1, leaves the present string as it
    // is while the colour, placement and flags are still written.
    const char *string = refreshString ? GetText() : nullptr;
    if (string && links.pfnv_SetString) links.pfnv_SetString(m_textObject, m_stringIndex, string);
    uint32_t colour = BlendColour(m_normalColour, m_highlightColour, element.m_highlightLevel);
    // The top byte is the opacity, scaled by alpha / 256 and truncated: 128 with alpha 128 gives
    // 64, 255 with alpha 255 gives 254.
    colour = (colour & 0x00FFFFFF) | (((colour >> 24) * element.m_alpha) >> 8) << 24;
    PlaceString();
    OVL_tdst_StringInfo info;
    // The letter count is needed because colour, font and size are set on a range of letters, here
    // the whole string.
    if (OVL_GetString(text, m_stringIndex, &info)) {
        if (links.pfnv_SetLettersColor) links.pfnv_SetLettersColor(text, m_stringIndex, 0, info.l_LetterCount, colour);
        // Font -1 keeps the font the string already has.
        if (m_font != -1 && links.pfnv_SetLettersFont)
            links.pfnv_SetLettersFont(text, m_stringIndex, 0, info.l_LetterCount, m_font);
        if (links.pfnv_SetLettersSize)
            links.pfnv_SetLettersSize(m_textObject, m_stringIndex, 0, info.l_LetterCount, m_letterSize[0],
                                      m_letterSize[1]);
    }
    uint32_t flags = uint32_t(m_flags);
    // The element's visibility decides the hidden bit, whatever the part's own flags say.
    flags = element.m_visible ? flags & ~kHiddenFlag : flags | kHiddenFlag;
    // Cleared in the local copy only, so a bit set in m_flags comes back once the level is 0
    // again.
    if (element.m_highlightLevel != 0) flags &= ~kEffectsPausedFlag;
    if (links.pfnv_SetStringField) links.pfnv_SetStringField(text, m_stringIndex, flags);
}

// The caller must fill min and max beforehand, since they are widened, not set. They stay
// untouched when the string is not found or has no letters.
void CGameMenuElementPart::GetScreenRect(float min[2], float max[2]) {
    TextObj_tdst_Data *text = OVL_TextData(m_textObject);
    OVL_tdst_StringInfo info;
    if (!OVL_GetString(text, m_stringIndex, &info) || info.l_LetterCount <= 0 || !OVL_gst_Links.pfnv_GetLettersBox)
        return;
    float boxMin[2], boxMax[2], width, height;
    OVL_gst_Links.pfnv_GetLettersBox(text, m_stringIndex, boxMin, boxMax);
    OVL_ViewportSize(&width, &height);
    // The string's position is a share of the viewport. It is scaled up to the units of the letter
    // box, and the sums are divided back at the end.
    float x = info.f_X * width, y = info.f_Y * height;
    if (info.ul_Flags & 0xC) {
        if ((info.ul_Flags & 3) == 1) x -= (boxMin[0] + boxMax[0]) / 2.0f;
        if ((info.ul_Flags & 3) == 2) x -= boxMax[0] - boxMin[0];
    }
    // Bits 2 and 3 choose the vertical alignment: 1 moves the box up by its middle, 2 by its
    // height, cut to whole units. A box from 0 to 15 moves by 7 or 15.
    if (((info.ul_Flags >> 2) & 3) == 1) y -= float(int(boxMin[1] + boxMax[1]) / 2);
    if (((info.ul_Flags >> 2) & 3) == 2) y -= float(int(boxMax[1] - boxMin[1]));
    const float lo[2] = {(boxMin[0] + x) / width, (boxMin[1] + y) / height};
    const float hi[2] = {(boxMax[0] + x) / width, (boxMax[1] + y) / height};
    for (int i = 0; i < 2; ++i) {
        // Both corners go into both bounds, so a box whose corners are swapped still widens them
        // correctly.
        min[i] = std::min({min[i], lo[i], hi[i]});
        max[i] = std::max({max[i], lo[i], hi[i]});
    }
}

CGameMenuTextRefPart::CGameMenuTextRefPart(OBJ_tdst_GameObject *textObject, OVL_tdst_TextRef reference,
                                           int stringIndex, int font, int flags, uint32_t normalColour,
                                           uint32_t highlightColour, const float position[3],
                                           const float letterSize[3])
    : CGameMenuElementPart(textObject, stringIndex, font, flags, normalColour, highlightColour, position,
                           letterSize),
      m_reference(reference) {}

const char *CGameMenuTextRefPart::GetText() {
    return m_reference.l_FileKey == -1 ? nullptr : OVL_TextString(m_reference.l_FileKey, m_reference.l_Index);
}

CGameMenuStringPart::~CGameMenuStringPart() { Mem_Free(m_buffer); }

// The buffer only grows: "abc" takes 4 bytes with its terminator, and a later "hi" reuses them.
// Null needs no room and just empties a buffer that exists.
void CGameMenuStringPart::SetString(const char *string) {
    const uint32_t needed = string ? uint32_t(std::strlen(string)) + 1 : 0;
    if (m_capacity < needed) {
        Mem_Free(m_buffer);
        m_buffer = static_cast<char *>(Mem_AllocateArray(needed, 1));
        m_capacity = needed;
    }
    if (string)
        std::memcpy(m_buffer, string, needed);
    else if (m_buffer)
        m_buffer[0] = '\0';
    // New text drops the offset gathered by Move; the string itself shifts back at its next
    // placement.
    std::fill_n(m_offset, 3, 0.0f);
}

void CGameMenuStringPart::Move(const float vector[3]) {
    for (int i = 0; i < 3; ++i) m_offset[i] += vector[i];
    PlaceString();
}

CGameMenuElement::~CGameMenuElement() {
    // The element owns its parts, while the effects are known only by key and are left alone.
    for (CGameMenuElementPart *part : m_parts) delete part;
}

void CGameMenuElement::AddStringPart(OBJ_tdst_GameObject *textObject, const char *string, int stringIndex, int font,
                                     int flags, uint32_t normalColour, uint32_t highlightColour,
                                     const float position[3], const float letterSize[3]) {
    auto *part = new CGameMenuStringPart(textObject, stringIndex, font, flags, normalColour, highlightColour,
                                         position, letterSize);
    part->SetString(string);
    m_parts.push_back(part);
    Redraw(true);
}

void CGameMenuElement::AddTextPart(OBJ_tdst_GameObject *textObject, OVL_tdst_TextRef reference, int stringIndex,
                                   int font, int flags, uint32_t normalColour, uint32_t highlightColour,
                                   const float position[3], const float letterSize[3]) {
    // Unlike AddStringPart this does not redraw, so the entry's text is written by a later draw
    // that refreshes strings.
    m_parts.push_back(new CGameMenuTextRefPart(textObject, reference, stringIndex, font, flags, normalColour,
                                               highlightColour, position, letterSize));
}

CGameMenuElementPart *CGameMenuElement::GetPart(uint32_t index) const {
    return index < m_parts.size() ? m_parts[index] : nullptr;
}

uint16_t CGameMenuElement::GetEffectId(uint32_t index) const {
    // A result of 0 can mean an index past the end as well as a stored key of 0.
    return index < m_effectIds.size() ? m_effectIds[index] : 0;
}

void CGameMenuElement::Redraw(bool refreshString) {
    if (!m_visible) return;
    for (CGameMenuElementPart *part : m_parts) part->Draw(*this, refreshString);
    for (uint16_t key : m_effectIds) {
        SpecialEffect **list = OVL_EffectListOfKey(key);
        if (!list) continue;
        SetEffectAlpha(key);
        if (OVL_gst_Links.pfnv_SetEffectActiveBit) OVL_gst_Links.pfnv_SetEffectActiveBit(list, key, 0, m_visible);
    }
}

// The argument is ignored and any call hides. The hidden flag is written here directly because
// Redraw returns early once m_visible is 0.
void CGameMenuElement::SetVisible(int) {
    if (!m_visible) return;
    m_visible = 0;
    for (CGameMenuElementPart *part : m_parts) {
        TextObj_tdst_Data *text = OVL_TextData(part->m_textObject);
        if (text && OVL_gst_Links.pfnv_SetStringField)
            OVL_gst_Links.pfnv_SetStringField(text, part->m_stringIndex, uint32_t(part->m_flags) | kHiddenFlag);
    }
    for (uint16_t key : m_effectIds) {
        SpecialEffect **list = OVL_EffectListOfKey(key);
        if (list && OVL_gst_Links.pfnv_SetEffectActiveBit) OVL_gst_Links.pfnv_SetEffectActiveBit(list, key, 0, 0);
    }
}

void CGameMenuElement::HighlightOn() {
    m_highlighted = 1;
    m_highlightLevel = 255;
    Redraw(false);
}

void CGameMenuElement::HighlightOff() {
    m_highlighted = 0;
    m_highlightLevel = 0;
    Redraw(false);
}

// Leaves m_highlighted alone, so a fade can move the level without changing whether the element
// counts as highlighted.
void CGameMenuElement::SetHighlightLevel(uint8_t level) {
    m_highlightLevel = level;
    Redraw(false);
}

void CGameMenuElement::SetAlpha(uint8_t alpha) {
    m_alpha = alpha;
    Redraw(false);
}

void CGameMenuElement::SetTextKey(OVL_tdst_TextRef reference) {
    // Searched from the back, so with several text-reference parts only the last one added
    // changes.
    for (auto it = m_parts.rbegin(); it != m_parts.rend(); ++it)
        if ((*it)->GetKind() == 1) {
            static_cast<CGameMenuTextRefPart *>(*it)->m_reference = reference;
            (*it)->Draw(*this, true);
            return;
        }
}

void CGameMenuElement::SetLastPartString(const char *string) {
    if (m_parts.empty()) return;
    // This does nothing on a text-reference part, whose own entry the draw below then writes
    // again.
    m_parts.back()->SetString(string);
    m_parts.back()->Draw(*this, true);
}

void CGameMenuElement::SetEffectAlpha(uint16_t key) {
    SpecialEffect **list = OVL_EffectListOfKey(key);
    const int kind = OVL_SelectEffect(list, key);
    // Effects of other kinds get no parameter and are skipped. The alpha is passed as a share, 51
    // becoming 0.2.
    const int parameter = kind == 23 ? 23005 : kind == 24 ? 24001 : 0;
    if (parameter && OVL_gst_Links.pfnv_SetEffectFloat)
        OVL_gst_Links.pfnv_SetEffectFloat(list, key, parameter, float(m_alpha) / 255.0f);
}
