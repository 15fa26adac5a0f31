// A reference from a widget or an action to a package area by name: the
// names are kept while the package loads, and the link solver turns them into
// the area (and its package) once the whole package exists.
#pragma once

#include <memory>
#include <string>

class MNU_CArea;
class MNU_CPackage;

class MNU_CLinkTags {
public:
    std::string m_AreaName;
    std::string m_PackageName;
};

class MNU_CAreaLink {
public:
    MNU_CAreaLink() : m_pTags(std::make_unique<MNU_CLinkTags>()) {}

    MNU_CLinkTags *GetLinkTags() const { return m_pTags.get(); }
    void ReleaseLinkTags() { m_pTags.reset(); }

    MNU_CArea *m_pArea = nullptr;
    MNU_CPackage *m_pPackage = nullptr;

private:
    std::unique_ptr<MNU_CLinkTags> m_pTags;
};
