#include "tools/mkdemo/demo_text.h"

#include "graphics/material.h"
#include "graphics/textures/texture_file.h"
#include "tools/datakit/fontdesc_writer.h"
#include "tools/datakit/gao_writer.h"
#include "tools/datakit/graphic_object_writer.h"
#include "tools/datakit/material_writer.h"
#include "tools/datakit/mft_writer.h"
#include "tools/datakit/nodelist_builder.h"
#include "tools/datakit/texture_writer.h"
#include "tools/mkdemo/demo_codes.h"
#include "tools/mkdemo/demo_script.h"

#include <cstring>
#include <string>

namespace mkdemo {

namespace {

constexpr uint32_t kTextObject = kDemoTextKey + 1, kMaterial = kDemoTextMaterialKey,
                   kFontDesc = kDemoTextKey + 4, kTextInstance = kDemoTextKey + 5; // and its script's files after it
static_assert(kTextInstance == DEMO_C_TextInstanceKey && kTextInstance + 3 == DEMO_C_TextTrackKey,
              "the compiled twin's key");
constexpr int kFontPixels = 16;

// runs += 1; if (runs == 1) string 0 = the demo's string (a string constant
// at offset 0 of the function's string data)
datakit::FunctionFile TextTrack0() {
    datakit::NodeListBuilder list;
    list.Var(kInt, 0).Keyword(kIncrement);
    list.Var(kInt, 0).Int(1).Keyword(kEqual);
    const size_t skip = list.Jump(kJumpIfZero);
    list.Int(0).Constant(kString, 0).Call(kTextStringSet);
    list.Land(skip);
    std::vector<uint8_t> data(DEMO_C_TextString, DEMO_C_TextString + std::strlen(DEMO_C_TextString) + 1);
    return {1, list.End(), {}, data};
}

// The font texture (flagged as a font, naming its descriptor) and the descriptor; false without the font file.
bool AddFont(datakit::ArchiveWriter &archive) {
    datakit::MftFont font;
    std::string error;
    if (!datakit::MakeFixtureFont(datakit::kFixtureFontFile, "Demo text", kFontPixels, font, error)) return false;
    const datakit::CellFontTexture cells = datakit::MakeCellFontTexture(
        font, kDemoTextFirstChar, kDemoTextLastChar, kDemoTextCellWidth, kDemoTextCellHeight);
    datakit::TextureHeader header;
    header.kind = kTextureKindRaw;
    header.format = kTextureFormatRgba;
    header.flags = TEX_C_HeaderFont;
    header.param = kFontDesc;
    header.width = cells.width;
    header.height = cells.height;
    archive.AddFile(kDemoTextFontTextureKey, datakit::WriteTextureFile(header, cells.rgba));
    archive.AddFile(kFontDesc, datakit::WriteFontDesc(cells.glyphs));
    return true;
}

} // namespace

uint32_t AddDemoText(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    datakit::MaterialRecord material;
    datakit::MaterialLayerRecord layer;
    // Alpha-blended (the glyphs' coverage), coloured by the letters' own colours.
    layer.flags = 1u << MAT_C_Layer_BlendModeShift | 3u << MAT_C_Layer_ColorModeShift;
    if (AddFont(archive)) layer.textureKey = kDemoTextFontTextureKey;
    material.layers = {layer};
    archive.AddFile(kMaterial, datakit::WriteMaterial(MAT_C_CurrentVersion, material));
    archive.AddFile(kTextObject, datakit::WriteTextObject(kDemoTextLetters));
    AddScriptFiles(archive, kTextInstance, TextTrack0(), OneInt("runs"), layout);

    datakit::GaoObject gao;
    gao.name = "Demo text";
    gao.identity = 0x1000 | 0x2000 | 0x20 | 0x4000; // base and extended records, a script, a visual
    // Drawn on the screen where its letters say, wherever the camera looks:
    // the view volume's test would drop it once the view turns from where it stands.
    gao.controlFlags = kAlwaysDrawn;
    gao.matrix.T = {0, -5, 1};
    gao.matrix.lType = MATH_Ci_Translation;
    gao.box = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    gao.instanceKey = kTextInstance;
    gao.visual.graphicObjectKey = kTextObject;
    gao.visual.materialKey = kMaterial;
    gao.visual.flags = 0x8 | 0x1; // visible, textured
    archive.AddFile(kDemoTextKey, datakit::WriteGao(gao));
    return kDemoTextKey;
}

} // namespace mkdemo
