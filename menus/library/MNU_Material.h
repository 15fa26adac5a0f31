// The material base: a named texture reference of a package with its blend
// operation and the used region of the texture in texels. Loading and
// sharing the texture belong to the engine binding.
#pragma once

#include "menus/library/MNU_Object.h"

#include <string>

class MNU_CPackage;

class MNU_CMaterial : public MNU_CObject {
public:
    void Accept(MNU_CVisitor &visitor) override;
    virtual bool LoadTexture(MNU_CPackage *package, const char *folder, const char *file) = 0;
    virtual void InheritTexture(MNU_CMaterial *source, MNU_CMaterial *previousSource) = 0;
    virtual void GetTextureSize(MNU_Point &size) const = 0;

    // An empty name is refused with a logged line.
    bool SetName(const char *name);
    const std::string &GetName() const { return m_Name; }
    void SetBlendOp(int blendOp) { m_iBlendOp = blendOp; }
    int GetBlendOp() const { return m_iBlendOp; }
    // The region {x0, x1, y0, y1} in texels.
    void SetRegion(int16_t x0, int16_t x1, int16_t y0, int16_t y1);
    // The region in texture coordinates; 0 while the texture has no size.
    float GetUStart() const;
    float GetVStart() const;
    float GetUSize() const;
    float GetVSize() const;

private:
    float ToTexture(int texels, bool vertical) const;

    std::string m_Name;
    int m_iBlendOp = 2;
    int16_t m_x0 = 0, m_x1 = 0, m_y0 = 0, m_y1 = 0;
};
