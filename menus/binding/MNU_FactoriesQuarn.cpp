/*
 * Makes the concrete objects the menu library requests through its abstract factories. Each call
 * allocates a new one and keeps no pointer to it, so releasing it falls to the receiver.
 * Allocation uses the non-throwing new, so callers must expect null when memory runs out.
 */
#include "menus/binding/MNU_FactoriesQuarn.h"

#include "menus/binding/FNT_PixmapFontQuarn.h"
#include "menus/binding/MNU_ImageQuarn.h"
#include "menus/binding/MNU_LoadVisitorQuarn.h"
#include "menus/binding/MNU_MaterialQuarn.h"
#include "menus/library/MNU_Text.h"

#include <new>

MNU_CWidget *MNU_CWidgetFactoryQuarn::CreateImage() { return new (std::nothrow) MNU_CImageQuarn; }
MNU_CWidget *MNU_CWidgetFactoryQuarn::CreateText() { return new (std::nothrow) MNU_CText; }
MNU_CWidget *MNU_CWidgetFactoryQuarn::CreatePlaceholder() { return new (std::nothrow) MNU_CPlaceholder; }
MNU_CMaterial *MNU_CWidgetFactoryQuarn::CreateMaterial() { return new (std::nothrow) MNU_CMaterialQuarn; }

MNU_CVisitor *MNU_CVisitorFactoryQuarn::CreateVisitor(MNU_CPackage *package, const char *rootPath,
                                                      const MNU_PackageList &packages) {
    return new (std::nothrow) MNU_CLoadVisitorQuarn(package, rootPath, packages);
}

// Null has two causes here, a type without a case and a failed allocation, and the caller cannot
// tell them apart.
FNT_CFont *FNT_CFontFactoryQuarn::CreateFont(int type) {
    switch (type) {
    case E_FONT_PIXMAP: return new (std::nothrow) FNT_CPixmapFontQuarn;
    case E_FONT_EXTERNAL: return new (std::nothrow) FNT_CExternalFontQuarn;
    default: return nullptr;
    }
}

void FNT_CExternalFontQuarn::Accept(MNU_CVisitor &visitor) { visitor.VisitExternalFont(*this); }
