// The engine-bound image widget: draws its material's texture region as one
// rotated, tinted screen quad through the renderer, in page coordinates
// scaled to the back buffer. Edges snap outwards to whole pixels and sit on
// pixel centres (floor or ceil, minus half a pixel). SetRect places the image
// explicitly, overriding its state's rectangle (the message boxes' frame).
#pragma once

#include "menus/library/MNU_Widget.h"

class MNU_CImageQuarn : public MNU_CImage {
public:
    void Render() override;
    void SetRect(float x, float y, float width, float height);
    bool HasExplicitRect() const { return m_bExplicitRect; }

    // The renderer's blend mode for a material blend operation.
    static uint32_t BlendMode(int blendOp);

private:
    bool m_bExplicitRect = false;
    float m_x = 0, m_y = 0, m_fWidth = 0, m_fHeight = 0;
};
