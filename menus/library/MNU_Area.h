// An area: a named timeline of elements with a frame rate. Setting its time
// positions every element; Update advances the time while playing; Render
// draws the elements in file order while visible. Pages, buttons, check boxes
// and cursors are areas too. A cursor draws its elements with their hotspot
// at the display offset in force.
#pragma once

#include "menus/library/MNU_Element.h"

#include <memory>
#include <vector>

enum MNU_AreaType { E_AREA_PAGE, E_AREA_AREA, E_AREA_BUTTON, E_AREA_CHECKBOX, E_AREA_CURSOR };

class MNU_CArea : public MNU_CObject {
public:
    static constexpr int MAX_NAME = 32;

    void Accept(MNU_CVisitor &visitor) override;
    virtual void Update(float dt);
    virtual void Render();
    virtual int GetType() const { return E_AREA_AREA; }

    void SetName(const char *name); // kept to 31 characters
    const char *GetName() const { return m_szName; }
    void AddElement(MNU_CElement *element) { m_Elements.emplace_back(element); }
    const std::vector<std::unique_ptr<MNU_CElement>> &GetElements() const { return m_Elements; }
    void SetTime(float t, bool fire);
    float GetTime() const { return m_fTime; }
    void SetMsPerFrame(int ms) { m_iMsPerFrame = ms; }
    int GetMsPerFrame() const { return m_iMsPerFrame; }
    void SetPlaying(bool playing) { m_bPlaying = playing; }
    bool IsPlaying() const { return m_bPlaying; }
    void SetVisible(bool visible, bool alsoElements);
    bool IsVisible() const { return m_bVisible; }
    // The union of the widgets' rectangles and the origin.
    void GetBoundingRect(MNU_Rect &rect) const;

private:
    char m_szName[MAX_NAME] = {};
    std::vector<std::unique_ptr<MNU_CElement>> m_Elements;
    float m_fTime = 0;
    int m_iMsPerFrame = 100;
    bool m_bPlaying = false;
    bool m_bVisible = true;
};

class MNU_CCursor : public MNU_CArea {
public:
    void Accept(MNU_CVisitor &visitor) override;
    void Render() override;
    int GetType() const override { return E_AREA_CURSOR; }
    // The drawing offset: the negated hotspot.
    void SetOffset(MNU_Point offset) { m_Offset = offset; }
    MNU_Point GetOffset() const { return m_Offset; }

private:
    MNU_Point m_Offset;
};
