// The visitor of the menu library's objects: every object's Accept calls the
// one Visit operation of its class. Loading, link solving and widget building
// derive from it; here every Visit does nothing.
#pragma once

// Gives code that works on menu objects one overridable operation per kind of object, so that a
// new task needs no change in the object classes. The operations have distinct names and empty
// bodies, so a derived visitor overrides just what concerns it. Nothing here forwards from a
// special kind to its general one: a visitor overriding only VisitArea is not told of pages unless
// its VisitPage passes them on. The forward declarations suffice because the parameters are
// references; an override that uses an object needs the full class.
class MNU_CPackage;
class MNU_CText;
class MNU_CImage;
class MNU_CList;
class MNU_CEditBox;
class MNU_CPlaceholder;
class MNU_CSlider;
class MNU_CAreaInstance;
class MNU_CButtonInstance;
class MNU_CCheckBoxInstance;
class MNU_CRadioButtonInstance;
class MNU_CArea;
class MNU_CPage;
class MNU_CButton;
class MNU_CCheckBox;
class MNU_CCursor;
class MNU_CElement;
class MNU_CKeyframe;
class MNU_CState;
class MNU_CRectState;
class MNU_CTextState;
class MNU_CImageState;
class MNU_CFocusable;
class MNU_CCheckable;
class MNU_CRadioCheckable;
class MNU_CAreaLink;
class MNU_CMaterial;
class MNU_CGotoFrameAction;
class MNU_CContinueAction;
class MNU_CStopAction;
class FNT_CFont;
class FNT_CPixmapFont;

class MNU_CVisitor {
public:
    // Virtual so that a derived visitor can be deleted through a pointer to this base.
    virtual ~MNU_CVisitor() = default;
    virtual void VisitPackage(MNU_CPackage &) {}
    virtual void VisitText(MNU_CText &) {}
    virtual void VisitImage(MNU_CImage &) {}
    virtual void VisitList(MNU_CList &) {}
    virtual void VisitEditBox(MNU_CEditBox &) {}
    virtual void VisitPlaceholder(MNU_CPlaceholder &) {}
    virtual void VisitSlider(MNU_CSlider &) {}
    virtual void VisitAreaInstance(MNU_CAreaInstance &) {}
    virtual void VisitButtonInstance(MNU_CButtonInstance &) {}
    virtual void VisitCheckBoxInstance(MNU_CCheckBoxInstance &) {}
    virtual void VisitRadioButtonInstance(MNU_CRadioButtonInstance &) {}
    virtual void VisitArea(MNU_CArea &) {}
    virtual void VisitPage(MNU_CPage &) {}
    virtual void VisitButton(MNU_CButton &) {}
    virtual void VisitCheckBox(MNU_CCheckBox &) {}
    virtual void VisitCursor(MNU_CCursor &) {}
    virtual void VisitElement(MNU_CElement &) {}
    virtual void VisitKeyframe(MNU_CKeyframe &) {}
    // Takes the same type as VisitState but is a separate operation; overriding one does not catch
    // calls to the other.
    virtual void VisitStateBase(MNU_CState &) {}
    virtual void VisitRectState(MNU_CRectState &) {}
    virtual void VisitState(MNU_CState &) {}
    virtual void VisitTextState(MNU_CTextState &) {}
    virtual void VisitImageState(MNU_CImageState &) {}
    virtual void VisitFocusable(MNU_CFocusable &) {}
    virtual void VisitCheckable(MNU_CCheckable &) {}
    virtual void VisitRadioCheckable(MNU_CRadioCheckable &) {}
    virtual void VisitAreaLink(MNU_CAreaLink &) {}
    virtual void VisitMaterial(MNU_CMaterial &) {}
    virtual void VisitGotoFrameAction(MNU_CGotoFrameAction &) {}
    virtual void VisitContinueAction(MNU_CContinueAction &) {}
    virtual void VisitStopAction(MNU_CStopAction &) {}
    virtual void VisitFont(FNT_CFont &) {}
    virtual void VisitPixmapFont(FNT_CPixmapFont &) {}
    // Shares its parameter type with VisitFont, so only the operation's name tells an override
    // which of the two was called.
    virtual void VisitExternalFont(FNT_CFont &) {}
};
