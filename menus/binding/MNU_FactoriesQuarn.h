// The factories the binding hands to the menu library: engine-bound images
// and materials, the binding's load visitor, and fonts by type (Pixmap the
// engine-bound pixmap font, External a font that never loads, Vector none).
#pragma once

#include "menus/library/FNT_FontServer.h"
#include "menus/library/MNU_Factory.h"
#include "menus/library/MNU_Visitor.h"

class MNU_CWidgetFactoryQuarn : public MNU_CWidgetFactory {
public:
    MNU_CWidget *CreateImage() override;
    MNU_CWidget *CreateText() override;
    MNU_CWidget *CreatePlaceholder() override;
    MNU_CMaterial *CreateMaterial() override;
};

class MNU_CVisitorFactoryQuarn : public MNU_CVisitorFactory {
public:
    MNU_CVisitor *CreateVisitor(MNU_CPackage *package, const char *rootPath, const MNU_PackageList &packages) override;
};

class FNT_CFontFactoryQuarn : public FNT_CFontFactory {
public:
    FNT_CFont *CreateFont(int type) override;
};

// A font of type External: it never loads, so the font server never keeps one.
class FNT_CExternalFontQuarn : public FNT_CFont {
public:
    bool Load(const char *, const char *) override { return false; }
    void DrawText(const char16_t *, int, int, float, uint32_t, bool, bool, bool, int) override {}
    int GetCharWidth(uint16_t) const override { return 0; }
    int GetTextWidth(const char16_t *) const override { return 0; }
    bool IsScalable() const override { return false; }
    int GetType() const override { return E_FONT_EXTERNAL; }
    void Accept(MNU_CVisitor &visitor) override;
};
