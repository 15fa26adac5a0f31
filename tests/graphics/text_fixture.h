// Text objects on kit objects: a display on the recording driver, the text
// module started (its shared object made by the engine), font records for
// textures of the global list, single and multi-materials over them, and a
// row-1 render that records the scratch geometry each text draw submits.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/memory/allocator.h"
#include "graphics/effects.h"
#include "graphics/effects/effect.h"
#include "graphics/geometry.h"
#include "graphics/material.h"
#include "graphics/text/font.h"
#include "graphics/text/text_object.h"
#include "graphics/text/text_ops.h"
#include "graphics/textures.h"
#include "graphics/textures/texture_file.h"
#include "graphics/textures/texture_list.h"
#include "tests/graphics/kit_fixture.h"

namespace texttest {

// What one draw of the scratch geometry held: per element its material
// index and triangle count, the vertex positions and colours.
struct TextDraw {
    std::vector<std::pair<int, int>> elements;
    std::vector<MATH_tdst_Vector> points;
    std::vector<uint32_t> colours;
};

inline std::vector<TextDraw> &TextDraws() {
    static std::vector<TextDraw> draws;
    return draws;
}

struct TextFixture : KitFixture {
    std::vector<GraphicObject *> held;

    static void RecordScratch(OBJ_tdst_GameObject *object) {
        if (object != TextObj_gpst_Shared) return KitFixture::Render(object);
        const Geometry *g = Effect_gpst_ScratchGeometry;
        TextDraw draw;
        for (int e = 0; e < g->l_NbElements; ++e)
            draw.elements.emplace_back(g->dst_Element[e].l_MaterialId, g->dst_Element[e].l_NbTriangles);
        draw.points.assign(g->dst_Point, g->dst_Point + g->l_NbPoints);
        if (g->dul_Colors) draw.colours.assign(g->dul_Colors + 1, g->dul_Colors + 1 + g->l_NbPoints);
        TextDraws().push_back(draw);
    }

    TextFixture() {
        MAT_Register();
        GEO_Register(); // geometries (the scratch one too) are freed through their row
        TEX_List_Init();
        TextObj_InitModule();
        GFX_gast_TypeTable[GRO_C_TypeGeometry].pfn_Render = RecordScratch;
        TextDraws().clear();
        display->st_Camera.f_ViewWidth = 640.0f;
        display->st_Camera.f_ViewHeight = 480.0f;
        display->st_Camera.f_ProjX = display->st_Camera.f_ProjY = 1.0f;
        display->ul_FrameCounter = 1;
    }
    ~TextFixture() override {
        for (GraphicObject *object : held) GRO_Release(object);
        TextObj_CloseModule();
        Effect_FreeScratchGeometry();
        TEX_List_Close();
    }
    // A font record for a new texture of the list, glyphs in a 16 x 14 grid of a size x size texture.
    int16_t FontTexture(uint32_t key, uint16_t size = 256) {
        const int16_t texture = TEX_List_AddTexture(key, false);
        TEX_tdst_FileInfo info{};
        info.uw_Width = info.uw_Height = size;
        TEX_Font_Load(key, &info);
        TEX_tdst_Font &font = TEX_gdst_Fonts[TEX_gl_FontCount - 1];
        for (int c = 0; c < TEX_C_FontGlyphs; ++c) {
            const float u = float(c % 16) / 16.0f, v = float(c / 16) / 14.0f;
            font.ast_Glyph[c] = {u, u + 1.0f / 16.0f, v, v + 1.0f / 14.0f};
        }
        return texture;
    }
    Material *Single(int16_t texture) {
        Material *material = Material_Create(GRO_C_TypeMaterial);
        auto *layer = static_cast<MaterialLayer *>(Mem_AllocZeroed(sizeof(MaterialLayer)));
        layer->w_Texture = texture;
        TEX_List_IncRef(texture);
        material->pst_FirstLayer = layer;
        return material;
    }
    // A multi-material of one font texture per sub-material.
    GraphicObject *Fonts(int count) {
        if (count == 1) {
            Material *single = Single(FontTexture(0x7000));
            GRO_AddRef(single);
            held.push_back(&single->st_Header);
            return &single->st_Header;
        }
        MultiMaterial *multi = MultiMaterial_CreateEmpty();
        MultiMaterial_SetCount(multi, count);
        for (int i = 0; i < count; ++i) multi->dpst_SubMaterials[i] = &Single(FontTexture(0x7000 + uint32_t(i)))->st_Header;
        GRO_AddRef(multi); // forwarded to its sub-materials
        held.push_back(&multi->st_Header);
        return &multi->st_Header;
    }
    // A game object whose visual holds a text of `capacity` letters and the material.
    OBJ_tdst_GameObject *Text(int32_t capacity, GraphicObject *material = nullptr, const std::string &name = "text") {
        OBJ_tdst_GameObject *object = Make(name);
        TextObj_tdst_Data *text = TextObj_Create();
        text->l_LetterCapacity = capacity;
        text->dst_Letter =
            static_cast<TextObj_tdst_Letter *>(Mem_AllocZeroed(uint32_t(capacity) * sizeof(TextObj_tdst_Letter)));
        GRO_AddRef(text);
        held.push_back(&text->st_Header);
        KitObject *kit = KitObjects()[object];
        kit->visual.pst_GraphicObject = text;
        kit->visual.pst_Material = material;
        return object;
    }
    static std::string Chars(OBJ_tdst_GameObject *object, int string) {
        TextObj_tdst_Data *text = TextObj_GetData(object);
        const TextObj_tdst_String &s = text->dst_String[string];
        std::string out;
        for (int i = 0; i < s.uw_Count; ++i) out += char(text->dst_Letter[s.uw_First + i].ul_Flags & 0xFF);
        return out;
    }
    static TextObj_tdst_Letter &Letter(OBJ_tdst_GameObject *object, int string, int i) {
        TextObj_tdst_Data *text = TextObj_GetData(object);
        return text->dst_Letter[text->dst_String[string].uw_First + i];
    }
};

} // namespace texttest
