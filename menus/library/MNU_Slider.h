// The slider: a value between a minimum and a maximum shown by a decrement
// button, a surface, an increment button and a handle placed along the
// surface, horizontal or vertical. Keys and the buttons step by one, the
// handle drags and a press on the surface jumps; with whole steps the value
// shown and reported is rounded, while dragging keeps fractions.
#pragma once

#include "menus/library/MNU_AreaLink.h"
#include "menus/library/MNU_Widget.h"

class MNU_CSlider : public MNU_CWidget {
public:
    enum Part { E_NONE, E_DECREMENT, E_INCREMENT, E_HANDLE, E_SURFACE };
    enum Flags : uint8_t { E_FOCUSED = 1, E_ENABLED = 2, E_DRAGGING = 4, E_WHOLE = 8 };

    MNU_CSlider() : MNU_CWidget(new MNU_CState) {}
    void Accept(MNU_CVisitor &visitor) override;
    void Render() override;
    int GetType() const override { return 10; }
    void GetRect(MNU_Rect &rect) const override;
    bool OnKeyDown(MNU_CElement *element, const MNU_KeyEvent &key) override;
    bool OnMouseDown(MNU_CElement *element, const MNU_MouseEvent &mouse) override;
    bool OnMouseUp(MNU_CElement *element, const MNU_MouseEvent &mouse) override;
    bool OnMouseMove(MNU_CElement *element, const MNU_MouseEvent &mouse) override;
    bool OnMouseLeave(MNU_CElement *element) override;
    void OnStateChanged(MNU_CElement *element) override;
    bool IsCapturing() const override { return m_Flags & E_DRAGGING; }
    void GetAnchor(MNU_Point &point) const override;
    std::vector<MNU_CAreaLink *> GetLinks() override {
        return {&m_DecrementLink, &m_IncrementLink, &m_HandleLink, &m_SurfaceLink};
    }

    // A range whose minimum is not below its maximum is refused with a
    // logged line and the old range stays.
    bool SetRange(int min, int max);
    int GetMin() const { return m_iMin; }
    int GetMax() const { return m_iMax; }
    static int Whole(float value);
    bool CanIncrement() const;
    bool CanDecrement() const;
    void Increment();
    void Decrement();
    float ValueAt(MNU_Point point) const;
    int PartHit(MNU_Point point) const;
    void Layout() const;
    const MNU_Rect &GetPartRect(int part) const { return m_Rects[part - 1]; }
    void SetFlag(uint8_t flag, bool on) { m_Flags = on ? uint8_t(m_Flags | flag) : uint8_t(m_Flags & ~flag); }

    MNU_CAreaLink m_DecrementLink, m_IncrementLink, m_HandleLink, m_SurfaceLink;
    float m_fValue = 0;
    int m_iMargin = 0;
    int m_iOrientation = 0; // 0 horizontal, 1 vertical

private:
    MNU_CArea *PartArea(int part) const;
    int PartState(int part) const;
    void Activated(MNU_CElement *element, int wholeBefore);

    int m_iMin = 0, m_iMax = 10;
    int m_iPressed = E_NONE, m_iOver = E_NONE;
    uint8_t m_Flags = E_ENABLED | E_WHOLE;
    mutable MNU_Rect m_Rects[4]; // decrement, increment, handle, surface
};
