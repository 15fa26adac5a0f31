// The widget base: what an element shows. A widget owns its current state
// (the look the keyframes give it), draws itself, answers its element type
// and its rectangle, and takes the input its element receives; the base
// passes input on to the element's focusable handlers and answers false.
// The image widget draws nothing here: the engine binding's image draws.
#pragma once

#include "menus/library/MNU_State.h"

class MNU_CElement;
class MNU_CMaterial;

class MNU_CWidget : public MNU_CObject {
public:
    explicit MNU_CWidget(MNU_CState *state) : m_pState(state) {}
    ~MNU_CWidget() override;
    MNU_CWidget(const MNU_CWidget &) = delete;
    MNU_CWidget &operator=(const MNU_CWidget &) = delete;

    void Accept(MNU_CVisitor &) override {}
    virtual void Render() = 0;
    virtual int GetType() const = 0;
    // The state's rectangle for the widget types whose states have one;
    // otherwise the rectangle is left as given.
    virtual void GetRect(MNU_Rect &rect) const;
    virtual void Update(float time);
    virtual bool OnKeyDown(MNU_CElement *element, const MNU_KeyEvent &key);
    virtual bool OnKeyUp(MNU_CElement *element, const MNU_KeyEvent &key);
    virtual bool OnMouseDown(MNU_CElement *element, const MNU_MouseEvent &mouse);
    virtual bool OnMouseUp(MNU_CElement *element, const MNU_MouseEvent &mouse);
    virtual bool OnDoubleClick(MNU_CElement *element, const MNU_MouseEvent &mouse);
    virtual bool OnMouseMove(MNU_CElement *element, const MNU_MouseEvent &mouse);
    virtual bool OnMouseEnter(MNU_CElement *element);
    virtual bool OnMouseLeave(MNU_CElement *element);
    virtual void OnStateChanged(MNU_CElement *element);
    virtual bool IsCapturing() const { return false; }
    // The middle of the rectangle across, a quarter of its height above the bottom.
    virtual void GetAnchor(MNU_Point &point) const;

    MNU_CState *GetState() const { return m_pState; }

protected:
    MNU_CState *m_pState;
};

class MNU_CImage : public MNU_CWidget {
public:
    MNU_CImage();
    void Accept(MNU_CVisitor &visitor) override;
    void Render() override {}
    int GetType() const override { return 4; }
    MNU_CImageState *GetImageState() const { return static_cast<MNU_CImageState *>(m_pState); }
    void SetMaterial(MNU_CMaterial *material) { m_pMaterial = material; }
    MNU_CMaterial *GetMaterial() const { return m_pMaterial; }

private:
    MNU_CMaterial *m_pMaterial = nullptr;
};
