// The demo's text object: a game object whose visual holds a text graphic
// object (type 10) and a material over a font texture made from the fixture
// font (DejaVu Sans through FreeType), its glyphs in equal cells named by a
// font descriptor. Its own script writes the demo's string into it at its
// first run (built-in 8350); the string's markup sizes the letters to the
// cells' shape and places them in the empty band at the top of the start
// view, clear of the cube, the panel and the falling box. The script's
// compiled twin is in logic/demo/.
#pragma once

#include <cstdint>

#include "logic/demo/demo_scripts.h"
#include "tools/datakit/archive_writer.h"
#include "tools/datakit/script_writer.h"

namespace mkdemo {

constexpr uint32_t kDemoTextKey = 0x3E000260;
// Its material (alpha-blended glyphs coloured by the letters), which the hint text shares.
constexpr uint32_t kDemoTextMaterialKey = kDemoTextKey + 2, kDemoTextFontTextureKey = kDemoTextKey + 3;
constexpr uint32_t kDemoTextLetters = 64; // the text object's letter capacity
// The font texture's characters and cells (pixels).
constexpr uint32_t kDemoTextFirstChar = 32, kDemoTextLastChar = 126;
constexpr int kDemoTextCellWidth = 12, kDemoTextCellHeight = 20;

// Adds the object, its script and every file they name; answers the object
// key. Without the fixture font file (the menus need it too, so the demo
// folder is not written then) the material names no texture.
uint32_t AddDemoText(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout);

} // namespace mkdemo
