// Feeds arbitrary bytes to the menu packages' XML reader and walks every tag
// it accepts with the cursor operations the package loader uses; then loads
// the document as a package with factories that draw nothing (link solver
// included) and runs one update and one drawing of every area of a package
// that loads.
#include "menus/library/FNT_FontServer.h"
#include "menus/library/MNU_Interpolator.h"
#include "menus/library/MNU_LoadVisitor.h"
#include "menus/library/MNU_Package.h"
#include "menus/library/MNU_XmlReader.h"

#include <cstddef>
#include <cstdint>

namespace {

void Walk(MNU_CXmlReader &xml) {
    while (xml.FindTag()) {
        xml.GetSubTagName();
        xml.GetSubTagData();
        if (xml.EnterTag()) {
            xml.GetTagName();
            Walk(xml);
            xml.LeaveTag();
        }
    }
}

class SilentMaterial : public MNU_CMaterial {
public:
    bool LoadTexture(MNU_CPackage *, const char *, const char *) override { return true; }
    void InheritTexture(MNU_CMaterial *, MNU_CMaterial *) override {}
    void GetTextureSize(MNU_Point &size) const override { size = {64, 64}; }
};

class SilentFont : public FNT_CPixmapFont {
public:
    bool Load(const char *, const char *name) override { return SetName(name); }
    void DrawText(const char16_t *, int, int, float, uint32_t, bool, bool, bool, int) override {}
};

class Widgets : public MNU_CWidgetFactory {
public:
    MNU_CMaterial *CreateMaterial() override { return new SilentMaterial; }
};

class Visitors : public MNU_CVisitorFactory {
public:
    MNU_CVisitor *CreateVisitor(MNU_CPackage *package, const char *root, const MNU_PackageList &packages) override {
        return new MNU_CLoadVisitor(package, root, packages);
    }
};

class Fonts : public FNT_CFontFactory {
public:
    FNT_CFont *CreateFont(int) override { return new SilentFont; }
};

void LoadPackage(const uint8_t *data, size_t size) {
    MNU_CPackage package;
    MNU_CLoadVisitor visitor(&package, "Menu", {});
    if (!visitor.LoadText(reinterpret_cast<const char *>(data), size)) return;
    package.Accept(visitor);
    for (const auto &area : package.GetAreas()) {
        area->SetPlaying(true);
        area->Update(0.1f);
        area->Render();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool kMade = [] {
        MNU_CFactory::Create(new Widgets, new Visitors);
        FNT_CFontServer::Create(new Fonts);
        MNU_CInterpolator::Create();
        return true;
    }();
    (void)kMade;
    MNU_CXmlReader xml;
    if (!xml.Parse(reinterpret_cast<const char *>(data), size)) return 0;
    xml.ResetToRoot();
    Walk(xml);
    // Named lookups from the document tag, as the loader makes them.
    xml.ResetToRoot();
    while (xml.FindTag("AREA")) {
        if (xml.EnterTag()) {
            xml.FindTag("NAME");
            xml.GetSubTagData();
            xml.LeaveTag();
        }
    }
    LoadPackage(data, size);
    return 0;
}
