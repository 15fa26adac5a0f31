/*
 * Turns a material's used region, kept in texels, into texture coordinates by dividing by the size
 * the concrete material reports for its texture. The size is asked for at each call, so a texture
 * that gains its size later needs no update here.
 */
#include "menus/library/MNU_Material.h"

#include "base/log.h"
#include "menus/library/MNU_Visitor.h"

namespace {

float Ratio(int value, int size) { return size ? float(value) / float(size) : 0.0f; }

} // namespace

void MNU_CMaterial::Accept(MNU_CVisitor &visitor) { visitor.VisitMaterial(*this); }

bool MNU_CMaterial::SetName(const char *name) {
    if (!name || !name[0]) {
        LOG_Printf("[Error] MNU_CMaterial::SetName() - a material has no name\n");
        return false;
    }
    m_Name = name;
    return true;
}

void MNU_CMaterial::SetRegion(int16_t x0, int16_t x1, int16_t y0, int16_t y1) {
    m_x0 = x0;
    m_x1 = x1;
    m_y0 = y0;
    m_y1 = y1;
}

float MNU_CMaterial::ToTexture(int texels, bool vertical) const {
    MNU_Point size;
    GetTextureSize(size);
    return Ratio(texels, vertical ? size.y : size.x);
}

float MNU_CMaterial::GetUStart() const { return ToTexture(m_x0, false); }
float MNU_CMaterial::GetVStart() const { return ToTexture(m_y0, true); }
// Taken from the difference of the edges: x0 64 and x1 192 on a texture 256 wide give 128 / 256 =
// 0.5.
float MNU_CMaterial::GetUSize() const { return ToTexture(m_x1 - m_x0, false); }
float MNU_CMaterial::GetVSize() const { return ToTexture(m_y1 - m_y0, true); }
