// Display elements: what an in-game menu item or message slot shows. An
// element owns text parts, each of which drives one string of a world text
// object (a fixed string of its own, or a game-text entry), and lists the
// keys of world display effects switched with it. The element's visibility,
// highlight, highlight level (a blend from each part's normal colour to its
// highlight colour) and alpha (a factor on every part's opacity) are written
// into the strings and effects by Redraw.
//
// Elements start hidden and SetVisible only ever hides one: the front end
// shows the pages and messages that stand for these menus, so the overlay
// draws none of its own texts or effects (a second menu over the front end's
// would also act on game input). Draw still writes a part's string, colour
// and placement, flagged hidden.
#pragma once

#include <cstdint>

#include "menus/ingame/CGameMenuObject.h"

struct OBJ_tdst_GameObject;

class CGameMenuElement;

class CGameMenuElementPart : public OVL_Allocated {
public:
    CGameMenuElementPart(OBJ_tdst_GameObject *textObject, int stringIndex, int font, int flags,
                         uint32_t normalColour, uint32_t highlightColour, const float position[3],
                         const float letterSize[3]);
    virtual ~CGameMenuElementPart() = default;
    CGameMenuElementPart(const CGameMenuElementPart &) = delete;
    CGameMenuElementPart &operator=(const CGameMenuElementPart &) = delete;

    virtual const char *GetText() = 0;
    virtual void SetString(const char *string);
    virtual int GetKind() = 0; // 0 string part, 1 text-reference part
    virtual const float *GetOffset();
    virtual void Move(const float vector[3]);
    virtual void SetNormalColour(uint32_t colour);
    virtual void SetPosition(const float vector[3]);

    void Draw(const CGameMenuElement &element, bool refreshString);
    // Widens [min, max] (screen units) by the part's box on screen.
    void GetScreenRect(float min[2], float max[2]);

    OBJ_tdst_GameObject *m_textObject;
    int32_t m_stringIndex;
    int32_t m_font;
    int32_t m_flags;
    uint32_t m_normalColour;
    uint32_t m_highlightColour;
    float m_position[3];
    float m_letterSize[3];

protected:
    // Position plus offset into the string's vector.
    void PlaceString();
};

// A game-text entry: file key (-1 none) and index.
struct OVL_tdst_TextRef {
    int32_t l_FileKey;
    int32_t l_Index;
};

class CGameMenuTextRefPart : public CGameMenuElementPart {
public:
    CGameMenuTextRefPart(OBJ_tdst_GameObject *textObject, OVL_tdst_TextRef reference, int stringIndex, int font,
                         int flags, uint32_t normalColour, uint32_t highlightColour, const float position[3],
                         const float letterSize[3]);
    const char *GetText() override;
    int GetKind() override { return 1; }

    OVL_tdst_TextRef m_reference;
};

class CGameMenuStringPart : public CGameMenuElementPart {
public:
    using CGameMenuElementPart::CGameMenuElementPart;
    ~CGameMenuStringPart() override;
    const char *GetText() override { return m_buffer; }
    void SetString(const char *string) override;
    int GetKind() override { return 0; }
    const float *GetOffset() override { return m_offset; }
    void Move(const float vector[3]) override;

    char *m_buffer = nullptr;
    uint32_t m_capacity = 0;
    float m_offset[3] = {0.0f, 0.0f, 0.0f};
};

class CGameMenuElement : public CGameMenuObject {
public:
    using CGameMenuObject::CGameMenuObject;
    ~CGameMenuElement() override;

    void AddStringPart(OBJ_tdst_GameObject *textObject, const char *string, int stringIndex, int font, int flags,
                       uint32_t normalColour, uint32_t highlightColour, const float position[3],
                       const float letterSize[3]);
    void AddTextPart(OBJ_tdst_GameObject *textObject, OVL_tdst_TextRef reference, int stringIndex, int font,
                     int flags, uint32_t normalColour, uint32_t highlightColour, const float position[3],
                     const float letterSize[3]);
    void AddEffectId(uint16_t key) { m_effectIds.push_back(key); }
    CGameMenuElementPart *GetPart(uint32_t index) const;
    uint16_t GetEffectId(uint32_t index) const;

    void Redraw(bool refreshString);
    void SetVisible(int visible);
    void HighlightOn();
    void HighlightOff();
    void SetHighlightLevel(uint8_t level);
    void SetAlpha(uint8_t alpha);
    void SetTextKey(OVL_tdst_TextRef reference);
    void SetLastPartString(const char *string);
    void SetEffectAlpha(uint16_t key);

    OVL_Array<CGameMenuElementPart *> m_parts;
    OVL_Array<uint16_t> m_effectIds;
    int32_t m_visible = 0;
    int32_t m_highlighted = 0;
    uint8_t m_highlightLevel = 0;
    uint8_t m_alpha = 0;
};
