// Texture preparation: between reading a texture file and handing it to the
// display driver, the world texture set-up decides each texture's size and
// depth on the device (TEX_ComputeBudget), rescales the pixels (halving and
// doubling for powers of two, an area-weighted resampler otherwise), widens
// 16- and 24-bit pixels to 32 bits, swaps red and blue when the device wants
// the other colour order, and uploads. Main thread only.
#pragma once

#include <cstdint>

struct DisplayData;
struct TEX_tdst_FileInfo;
struct TEX_tdst_Texture;

// Texture option word 0 (the display's st_TextureOptions[0]).
constexpr uint32_t TEX_C_OptionPow2Scaling = 0x4;
constexpr uint32_t TEX_C_OptionMipmaps = 0x8;
constexpr uint32_t TEX_C_Option24Bit = 0x200;
constexpr uint32_t TEX_C_Option16Bit = 0x400;
constexpr uint32_t TEX_C_OptionSecondary = 0x200000;

// Texture uw_Extra: the pixels stay in memory instead of going to the device.
constexpr uint16_t TEX_C_ExtraKeepPixels = 0x20;

// For every in-use texture of the list whose descriptor (descriptors[index])
// is not done and is of the class (0 normal, 1 header flag 0x0200 with
// option 0x200000): target size and depth from the read ones (24 and 16 bits
// become 32 unless allowed, paletted kind 7 becomes 32); stores the needed
// bytes and the remaining budget in the class's option words (2-4 or 5-7).
void TEX_ComputeBudget(uint32_t *options, TEX_tdst_FileInfo *descriptors, int textureClass);
// Device bytes of the target image, with its mip levels when mipmapped.
uint32_t TEX_DeviceSize(const TEX_tdst_FileInfo *info);
// Prepares the descriptor's texture and uploads it through the display's
// driver; a texture whose pixels cannot be read stays off the device.
void TEX_PrepareAndUpload(DisplayData *display, TEX_tdst_Texture *texture, TEX_tdst_FileInfo *info, int16_t index);
// Rescales to the target size by halving and doubling; false (nothing done)
// unless both sizes are powers of two and the depth is 4, 8, 24 or 32.
bool TEX_ScalePow2(TEX_tdst_FileInfo *info);
// Area-weighted resampling of the source image into the destination's size
// and buffer, channel by channel through the source's masks (8 to 32 bits a
// pixel; 4-bit images are left as they are).
void TEX_Resample(const TEX_tdst_FileInfo *source, TEX_tdst_FileInfo *destination);
// The smallest power of two not below n, at most 2^30.
uint32_t TEX_NextPow2(uint32_t n);
