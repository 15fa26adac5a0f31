// The factory singleton: makes every library object from its keyword index
// while a package loads. The engine binding supplies the widgets, materials
// and visitors bound to the engine through the two factories it passes in.
// Unsupported types (MOVIE, indexes out of range) give null with a logged
// line; the loader refuses the package then.
#pragma once

#include "menus/library/MNU_Singleton.h"

#include <vector>

class MNU_CAction;
class MNU_CArea;
class MNU_CElement;
class MNU_CKeyframe;
class MNU_CMaterial;
class MNU_CPackage;
class MNU_CState;
class MNU_CVisitor;
class MNU_CWidget;

using MNU_PackageList = std::vector<MNU_CPackage *>;

class MNU_CWidgetFactory {
public:
    virtual ~MNU_CWidgetFactory() = default;
    virtual MNU_CWidget *CreateImage();
    virtual MNU_CWidget *CreateText();
    virtual MNU_CWidget *CreatePlaceholder();
    virtual MNU_CMaterial *CreateMaterial() = 0;
};

class MNU_CVisitorFactory {
public:
    virtual ~MNU_CVisitorFactory() = default;
    virtual MNU_CVisitor *CreateVisitor(MNU_CPackage *package, const char *rootPath, const MNU_PackageList &packages) = 0;
};

class MNU_CFactory : public MNU_TSingleton<MNU_CFactory> {
public:
    MNU_CFactory(MNU_CWidgetFactory *pWidgetFactory, MNU_CVisitorFactory *pVisitorFactory);
    ~MNU_CFactory();
    MNU_CFactory(const MNU_CFactory &) = delete;
    MNU_CFactory &operator=(const MNU_CFactory &) = delete;

    MNU_CArea *CreateArea(int areaType);
    MNU_CElement *CreateElement(int elementType);
    MNU_CWidget *CreateWidget(int elementType);
    MNU_CState *CreateState(int elementType);
    MNU_CKeyframe *CreateKeyframe(int elementType);
    MNU_CAction *CreateAction(int actionType);
    MNU_CMaterial *CreateMaterial();
    MNU_CVisitor *CreateVisitor(MNU_CPackage *package, const char *rootPath, const MNU_PackageList &packages);

private:
    MNU_CWidgetFactory *m_pWidgetFactory;
    MNU_CVisitorFactory *m_pVisitorFactory;
};
