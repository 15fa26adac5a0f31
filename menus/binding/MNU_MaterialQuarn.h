// The engine-bound material: the texture of a package material as a named,
// reference-counted texture of the renderer. Textures are shared by their
// bare file name, so two files of one name in different folders resolve to
// whichever loaded first. The material holds exactly one reference while it
// has a texture, and a failed load leaves it without one.
#pragma once

#include "menus/library/MNU_Material.h"

#include <string>
#include <vector>

struct PCNamedTexture;

class MNU_CMaterialQuarn : public MNU_CMaterial {
public:
    MNU_CMaterialQuarn() = default;
    ~MNU_CMaterialQuarn() override;
    MNU_CMaterialQuarn(const MNU_CMaterialQuarn &) = delete;
    MNU_CMaterialQuarn &operator=(const MNU_CMaterialQuarn &) = delete;

    // folder + file (no separator added); the package is not used.
    bool LoadTexture(MNU_CPackage *package, const char *folder, const char *file) override;
    void InheritTexture(MNU_CMaterial *source, MNU_CMaterial *previousSource) override;
    void GetTextureSize(MNU_Point &size) const override;

    static bool LoadFileFromDisk(const std::string &path, std::vector<uint8_t> &buffer);
    static bool LoadFileFromPack(const std::string &path, std::vector<uint8_t> &buffer);

    PCNamedTexture *GetTexture() const { return m_pTexture; }
    const std::string &GetPath() const { return m_Path; }

private:
    void ReleaseTexture();

    std::string m_Path;
    PCNamedTexture *m_pTexture = nullptr;
};
