// Video textures: MPEG-2 video streams (elementary or program streams) decoded
// picture by picture into 32-bit pixels. The graphics kit owns a stream record
// per texture and asks for the next picture once a frame; the decoder state
// hangs off the record, so textures decode independently. Main thread only.
#pragma once

#include <cstdint>

struct MPEG_Decoder;

// Flag bits of a request.
enum : uint32_t {
    MPEG_Cte_Grey = 1u << 0,         // each pixel is its luminance Y x 0x010101
    MPEG_Cte_SkipB = 1u << 1,        // B pictures are skipped
    MPEG_Cte_OnlyI = 1u << 2,        // only I pictures
    MPEG_Cte_EveryTwoI = 1u << 3,    // only every 2nd I picture
    MPEG_Cte_EveryFourI = 1u << 4,   // only every 4th
    MPEG_Cte_EveryEightI = 1u << 5,  // only every 8th
    MPEG_Cte_EverySixteenI = 1u << 6, // only every 16th
    MPEG_Cte_NoPicture = 1u << 7,    // no picture is decoded
    MPEG_Cte_BottomUp = 1u << 10,    // the first output row is the picture's last
    MPEG_Cte_SwapRedBlue = 1u << 11, // red and blue swapped in the colour map
};

struct MPEG_tdst_Stream {
    uint32_t ul_Flags = 0;      // in: flag bits of the next request
    int32_t l_Width = 0;        // out: picture size
    int32_t l_Height = 0;
    uint32_t ul_Calls = 0;      // out: requests made
    // in: fills the buffer with up to 2048 further bytes of the stream; the count, 0 at the end
    int (*pfn_Read)(void *user, uint8_t *buffer) = nullptr;
    void (*pfn_Rewind)(void *user) = nullptr; // in: back to the first byte
    void *p_User = nullptr;
    // out: the pixels of the picture this request produced (width x height), or null
    const uint32_t *p_Pixels = nullptr;
    MPEG_Decoder *p_Decoder = nullptr; // owned, from MPEG_Open to MPEG_Close
};

// Resets the record's decoder, rewinds the stream and reads up to its first
// picture. 0 when the stream is refused (a transport stream, an unknown first
// start code, no picture); the record then produces no pixels.
int MPEG_Open(MPEG_tdst_Stream *stream);
// The open as the video textures name it.
inline constexpr auto &MPEG_OpenStream = MPEG_Open;
// One request: 1 when the stream ended and was opened again, else 0.
int MPEG_DecodeNextFrame(MPEG_tdst_Stream *stream);
void MPEG_Close(MPEG_tdst_Stream *stream);
// The second field of the last interlaced frame converted, as its own
// full-height picture (null when the last picture was progressive).
const uint32_t *MPEG_SecondField(const MPEG_tdst_Stream *stream);

// The 256-entry colour map of a stream with the given matrix coefficients (ISO/IEC 13818-2 table 6-9).
void MPEG_BuildColourMap(uint32_t map[256], int matrixCoefficients, bool swapRedBlue);

struct MPEG_tdst_Dither {
    uint8_t luma[272];  // looked up at Y + d
    uint8_t cb[144];    // looked up at Cb / 2 + d
    uint8_t cr[144];    // looked up at Cr / 2 + d
};
void MPEG_BuildDither(MPEG_tdst_Dither *tables);
// The ordered-dither offset of a pixel, and the four offsets of a row.
int MPEG_DitherOffset(int row, int column);
const uint8_t *MPEG_DitherRow(int row);
// One output line: the luminance line and its chrominance line (a sample per
// 1 << chromaShift pixels) dithered through the colour map, the dither's row
// chosen by ditherRow.
void MPEG_ConvertLine(const uint32_t map[256], const uint8_t *y, const uint8_t *cb, const uint8_t *cr, int chromaShift,
                      int width, int ditherRow, uint32_t *out);
