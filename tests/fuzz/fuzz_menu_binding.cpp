// Feeds arbitrary bytes to the menu binding's file readers: the pixmap font
// parser (".mft") and the image decoder the menu textures go through (TGA,
// DDS and the other image files); a font that parses also builds its TGA
// image and has it decoded.
#include "menus/binding/FNT_PixmapFontQuarn.h"
#include "platform/d3d/d3dx_image.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FNT_CPixmapFontQuarn font;
    d3d::DecodedImage image;
    std::string error;
    if (font.LoadFromMemory(data, size)) {
        const std::vector<uint8_t> tga = font.BuildTga();
        d3d::DecodeImage(tga.data(), tga.size(), image, error);
    }
    d3d::DecodeImage(data, size, image, error);
    return 0;
}
