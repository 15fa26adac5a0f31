// Fuzz target: decoding any bytes as an image file either fails cleanly or
// gives pixels that the mip filter and the BMP encoder take.
#include "platform/d3d/d3dx_image.h"

#include "platform/d3d/d3d_types.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    d3d::DecodedImage image;
    std::string error;
    if (!d3d::DecodeImage(data, size, image, error)) {
        if (error.empty())
            abort();
        return 0;
    }
    if (image.bgra.size() != size_t(image.width) * image.height * 4)
        abort();
    int32_t pitch = int32_t(image.width * 4);
    std::vector<uint8_t> half(size_t(image.width > 1 ? image.width / 2 : 1) * (image.height > 1 ? image.height / 2 : 1) * 4);
    std::vector<uint8_t> bmp;
    if (!d3d::BoxFilterLevel(d3d::FMT_A8R8G8B8, image.bgra.data(), pitch, image.width, image.height, half.data(),
                             int32_t(image.width > 1 ? image.width / 2 * 4 : 4)) ||
        !d3d::EncodeBmp(d3d::FMT_A8R8G8B8, image.bgra.data(), pitch, image.width, image.height, bmp))
        abort();
    return 0;
}
