/*
 * Turns type indexes into newly made library objects. An index first passes through Supported;
 * widgets and materials come from the widget factory, so the engine binding can put its own
 * classes in place, while areas, states and actions are made here. Elements and keyframes are
 * built around a widget or state made first, and a null from that step is passed on as null.
 */
#include "menus/library/MNU_Factory.h"

#include "base/log.h"
#include "menus/library/MNU_Page.h"
#include "menus/library/MNU_Text.h"
#include "menus/library/MNU_Util.h"

namespace {

// A count of NB_ELEMENT_TYPES also tells that the index is an element type, and only then is
// E_MOVIE refused; an area or action index of the same value passes.
bool Supported(const char *operation, int type, int count) {
    if (type >= 0 && type < count && !(count == NB_ELEMENT_TYPES && type == E_MOVIE)) return true;
    LOG_Printf("[Error] MNU_CFactory::%s() - type %d is not supported\n", operation, type);
    return false;
}

} // namespace

MNU_CWidget *MNU_CWidgetFactory::CreateImage() { return new MNU_CImage; }
MNU_CWidget *MNU_CWidgetFactory::CreateText() { return new MNU_CText; }
MNU_CWidget *MNU_CWidgetFactory::CreatePlaceholder() { return new MNU_CPlaceholder; }

MNU_CFactory::MNU_CFactory(MNU_CWidgetFactory *pWidgetFactory, MNU_CVisitorFactory *pVisitorFactory)
    : m_pWidgetFactory(pWidgetFactory), m_pVisitorFactory(pVisitorFactory) {
    MNU_ASSERT(pWidgetFactory);
    MNU_ASSERT(pVisitorFactory);
}

// Both factories given to the constructor are owned here, so they must come from new and be
// deleted nowhere else.
MNU_CFactory::~MNU_CFactory() {
    delete m_pWidgetFactory;
    delete m_pVisitorFactory;
}

// Buttons and check boxes (areas 2 and 3) and the instance, edit box, list
// and slider widgets are not built yet: they come out null.
MNU_CArea *MNU_CFactory::CreateArea(int areaType) {
    if (!Supported("CreateArea", areaType, 5)) return nullptr;
    switch (areaType) {
    case E_AREA_PAGE: return new MNU_CPage;
    case E_AREA_AREA: return new MNU_CArea;
    case E_AREA_CURSOR: return new MNU_CCursor;
    // Indexes that pass the range check but have no class yet come out null without a logged line.
    default: return nullptr;
    }
}

MNU_CWidget *MNU_CFactory::CreateWidget(int elementType) {
    if (!Supported("CreateWidget", elementType, NB_ELEMENT_TYPES)) return nullptr;
    switch (elementType) {
    case E_IMAGE: return m_pWidgetFactory->CreateImage();
    case E_TEXT: return m_pWidgetFactory->CreateText();
    case E_PLACEHOLDER: return m_pWidgetFactory->CreatePlaceholder();
    default: return nullptr;
    }
}

MNU_CElement *MNU_CFactory::CreateElement(int elementType) {
    MNU_CWidget *widget = CreateWidget(elementType);
    if (!widget) return nullptr;
    switch (elementType) {
    case E_BUTTONINST:
    case E_EDITBOX:
    case E_LIST:
    case E_SLIDER: return new MNU_CFocusable(widget);
    default: return new MNU_CElement(widget);
    }
}

MNU_CState *MNU_CFactory::CreateState(int elementType) {
    if (!Supported("CreateState", elementType, NB_ELEMENT_TYPES)) return nullptr;
    switch (elementType) {
    case E_IMAGE: return new MNU_CImageState;
    case E_TEXT: return new MNU_CTextState;
    case E_PLACEHOLDER: return new MNU_CRectState;
    // Element types without a state class of their own get the plain base state.
    default: return new MNU_CState;
    }
}

MNU_CKeyframe *MNU_CFactory::CreateKeyframe(int elementType) {
    MNU_CState *state = CreateState(elementType);
    return state ? new MNU_CKeyframe(state) : nullptr;
}

MNU_CAction *MNU_CFactory::CreateAction(int actionType) {
    if (!Supported("CreateAction", actionType, 3)) return nullptr;
    switch (actionType) {
    case E_GOTOFRAME: return new MNU_CGotoFrameAction;
    case E_STOP: return new MNU_CStopAction;
    // Supported let through only 0 to 2, so this takes whichever of them is neither E_GOTOFRAME
    // nor E_STOP.
    default: return new MNU_CContinueAction;
    }
}

MNU_CMaterial *MNU_CFactory::CreateMaterial() { return m_pWidgetFactory->CreateMaterial(); }

MNU_CVisitor *MNU_CFactory::CreateVisitor(MNU_CPackage *package, const char *rootPath,
                                          const MNU_PackageList &packages) {
    return m_pVisitorFactory->CreateVisitor(package, rootPath, packages);
}
