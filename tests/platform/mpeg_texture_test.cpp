// Video textures decoded from MPEG-2 streams the encoder writes: the skip
// flags, looping, the grey and colour outputs, stream kinds and fields; and
// the program-stream reader on packs made by hand.
#include "platform/video/mpeg_program_stream.h"
#include "platform/video/mpeg_texture.h"
#include "platform/video/video_writer.h"
#include "support/mpeg_memory_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using plat::video::Mpeg2Container;
using plat::video::Mpeg2Spec;

// Luminance of picture i: far enough apart to tell the pictures by a grey pixel.
int LevelOf(int picture) { return 32 + 24 * picture; }

std::vector<uint8_t> GreyStream(Mpeg2Spec spec) {
    std::string reason;
    auto bytes = plat::video::WriteMpeg2(
        spec,
        [](int picture, uint8_t *y, uint8_t *cb, uint8_t *cr, int ys, int cs) {
            // Rows are filled one by one because the encoder's row stride may be wider than the
            // picture. Pictures are 64x64 with chrominance at half size both ways, 32x32, where
            // 128 is neutral.
            for (int r = 0; r < 64; r++)
                std::memset(y + r * ys, LevelOf(picture), 64);
            for (int r = 0; r < 32; r++) {
                std::memset(cb + r * cs, 128, 32);
                std::memset(cr + r * cs, 128, 32);
            }
        },
        &reason);
    EXPECT_FALSE(bytes.empty()) << reason;
    return bytes;
}

// The picture whose level the request's first pixel shows, -1 without pixels, -2 when the stream looped.
int Request(MemoryMpegStream &s) {
    // A return of 1 means the stream wrapped round, and that request must bring no pixels; -3
    // marks one that did and matches no expected list.
    if (MPEG_DecodeNextFrame(&s.record) == 1)
        return s.record.p_Pixels ? -3 : -2;
    if (!s.record.p_Pixels)
        return -1;
    // A grey pixel holds the same value in its three colour bytes, so the lowest is enough.
    const int level = int(s.record.p_Pixels[0] & 0xFF);
    // Rounds to the nearest level, so encoding loss of up to 11 either way does no harm: picture 2
    // is level 80, and (80 - 32 + 12) / 24 = 2.
    return (level - 32 + 12) / 24;
}

// Requests until a picture comes out (a decoded reference picture waits for the next one).
const uint32_t *FirstPicture(MemoryMpegStream &s) {
    // Three requests are enough for a one-picture stream, whose first request yields nothing; the
    // limit also ends the loop for a stream that never gives pixels.
    for (int i = 0; i < 3 && !s.record.p_Pixels; i++)
        MPEG_DecodeNextFrame(&s.record);
    return s.record.p_Pixels;
}

std::vector<int> Requests(MemoryMpegStream &s, int count) {
    std::vector<int> shown;
    for (int i = 0; i < count; i++)
        shown.push_back(Request(s));
    return shown;
}

TEST(MpegTexture, skipFlagsPickThePicturesThatProducePixels) {
    const struct {
        const char *name;
        int pictures, gop, b;
        uint32_t flags;
        std::vector<int> shown;
    } cases[] = {
        {"only I of I P P P", 8, 4, 0, MPEG_Cte_OnlyI, {0, -1, -1, -1, 4, -1, -1, -1, -2, 0}},
        {"every second I", 8, 1, 0, MPEG_Cte_OnlyI | MPEG_Cte_EveryTwoI, {-1, 1, -1, 3, -1, 5, -1, 7, -2, -1, 1}},
        {"every fourth I", 8, 1, 0, MPEG_Cte_EveryFourI, {-1, -1, -1, 3, -1, -1, -1, 7}},
        {"no picture", 3, 1, 0, MPEG_Cte_NoPicture, {-1, -1, -1, -2, -1}},
        {"B skipped of I B B P", 4, 12, 2, MPEG_Cte_SkipB, {0, 3, -1, -1, -2, 0, 3}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Grey output is added to the flags in each case so that Request can read the picture
        // number from a pixel.
        MemoryMpegStream s(GreyStream({.pictures = c.pictures, .gopSize = c.gop, .bPictures = c.b}),
                           c.flags | MPEG_Cte_Grey);
        ASSERT_EQ(MPEG_Open(&s.record), 1);
        EXPECT_EQ(Requests(s, int(c.shown.size())), c.shown);
        // The call counter goes up on every request, including those that give no pixels or loop.
        EXPECT_EQ(s.record.ul_Calls, c.shown.size());
    }
}

TEST(MpegTexture, showsPicturesInDisplayOrderAndLoopsWithoutPixelsAtTheEnd) {
    // Reference pictures wait for the next one, as in any MPEG-2 decoder; the
    // last one comes out when the stream ends.
    MemoryMpegStream s(GreyStream({.pictures = 4, .gopSize = 12, .bPictures = 2}), MPEG_Cte_Grey);
    ASSERT_EQ(MPEG_Open(&s.record), 1);
    EXPECT_EQ(s.record.l_Width, 64);
    EXPECT_EQ(s.record.l_Height, 64);
    // The first request only fills the decoder, then the four pictures follow in display order.
    // Looping takes a request of its own, -2, and the decoder has to be filled again afterwards.
    EXPECT_EQ(Requests(s, 11), (std::vector<int>{-1, 0, 1, 2, 3, -2, -1, 0, 1, 2, 3}));
}

TEST(MpegTexture, greyPixelIsItsLuminanceInEveryColourByte) {
    std::string reason;
    const auto bytes = plat::video::WriteMpeg2(
        {.pictures = 1},
        [](int, uint8_t *y, uint8_t *cb, uint8_t *cr, int ys, int cs) {
            // Luminance is mid grey while the chrominance is far from neutral, so any colour
            // leaking into the grey output would make the three bytes differ.
            for (int r = 0; r < 64; r++)
                std::memset(y + r * ys, 0x80, 64);
            for (int r = 0; r < 32; r++) {
                std::memset(cb + r * cs, 40, 32);
                std::memset(cr + r * cs, 200, 32);
            }
        },
        &reason);
    MemoryMpegStream s(bytes, MPEG_Cte_Grey);
    ASSERT_EQ(MPEG_Open(&s.record), 1);
    ASSERT_NE(FirstPicture(s), nullptr);
    EXPECT_EQ(s.record.p_Pixels[0], 0x00808080u);
    // The last pixel of the 64x64 picture; the top byte of a pixel is 0.
    EXPECT_EQ(s.record.p_Pixels[64 * 64 - 1], 0x00808080u);
}

TEST(MpegTexture, refusesTransportStreamsAndUnknownStartCodes) {
    const std::vector<uint8_t> transport = GreyStream({.pictures = 2, .container = Mpeg2Container::Transport});
    // 0x47 is the sync byte of a transport stream packet, which confirms that the encoder produced
    // the kind the test means to refuse.
    ASSERT_EQ(transport[0], 0x47);
    // A stream has to begin with a pack header or a whole sequence header. User data is a valid
    // start code but not one a stream may open with, and the last case has the right code with too
    // little behind it.
    const struct {
        const char *name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"transport stream", transport},
        {"user data first", {0, 0, 1, 0xB2, 1, 2, 3, 4}},
        {"no start code", std::vector<uint8_t>(100, 0xAB)},
        {"empty", {}},
        {"sequence header cut short", {0, 0, 1, 0xB3, 4}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MemoryMpegStream s(c.bytes);
        EXPECT_EQ(MPEG_Open(&s.record), 0);
        // A request on a stream that failed to open returns 0 and leaves the pixels null.
        EXPECT_EQ(MPEG_DecodeNextFrame(&s.record), 0);
        EXPECT_EQ(s.record.p_Pixels, nullptr);
    }
}

// The pixels of the first `count` requests, one picture after another.
std::vector<uint32_t> Decode(const std::vector<uint8_t> &bytes, uint32_t flags, int count) {
    MemoryMpegStream s(bytes, flags);
    EXPECT_EQ(MPEG_Open(&s.record), 1);
    std::vector<uint32_t> all;
    for (int i = 0; i < count; i++) {
        MPEG_DecodeNextFrame(&s.record);
        // Requests that only fill the decoder or loop add nothing, so the result's size shows how
        // many pictures came out. The pixels are copied before the next request.
        if (s.record.p_Pixels)
            all.insert(all.end(), s.record.p_Pixels, s.record.p_Pixels + s.record.l_Width * s.record.l_Height);
    }
    return all;
}

// A colour picture: luminance falls down the rows, chrominance varies across.
std::vector<uint8_t> ColourStream(Mpeg2Spec spec) {
    std::string reason;
    return plat::video::WriteMpeg2(
        spec,
        [](int picture, uint8_t *y, uint8_t *cb, uint8_t *cr, int ys, int cs) {
            // Values stay inside a byte without wrapping: luminance runs from 220 down to 31 plus
            // the picture number, Cb from 40 up to 195 and Cr from 200 down to 76.
            for (int r = 0; r < 64; r++)
                for (int x = 0; x < 64; x++)
                    y[r * ys + x] = uint8_t(220 - 3 * r + picture);
            for (int r = 0; r < 32; r++)
                for (int x = 0; x < 32; x++) {
                    cb[r * cs + x] = uint8_t(40 + 5 * x);
                    cr[r * cs + x] = uint8_t(200 - 4 * x);
                }
        },
        &reason);
}

TEST(MpegTexture, programStreamGivesTheSamePicturesAsTheElementaryStream) {
    const Mpeg2Spec spec{.pictures = 6, .gopSize = 3, .bPictures = 1};
    Mpeg2Spec program = spec;
    program.container = Mpeg2Container::Program;
    const auto elementaryBytes = ColourStream(spec);
    const auto programBytes = ColourStream(program);
    // The fourth byte of a pack header's start code, so the second stream really is a program
    // stream.
    ASSERT_EQ(programBytes[3], 0xBA);
    // Eight requests cover one to fill the decoder, six pictures and one for the loop.
    const auto pictures = Decode(elementaryBytes, 0, 8);
    EXPECT_EQ(pictures.size(), 6u * 64 * 64);
    EXPECT_EQ(Decode(programBytes, 0, 8), pictures);
}

TEST(MpegTexture, bottomUpAndSwappedRedBlueBits) {
    const auto bytes = ColourStream({.pictures = 1});
    // Two requests: the first leaves the only picture waiting, the second brings it out.
    const auto plain = Decode(bytes, 0, 2);
    ASSERT_EQ(plain.size(), 64u * 64);
    // Top and bottom rows have to differ, or the flip check below would pass on an unflipped
    // picture.
    ASSERT_NE(plain[0], plain[63 * 64]);
    const auto flipped = Decode(bytes, MPEG_Cte_BottomUp, 2);
    const auto swapped = Decode(bytes, MPEG_Cte_SwapRedBlue, 2);
    for (int r = 0; r < 64; r++)
        for (int x = 0; x < 64; x++) {
            const uint32_t p = plain[size_t(r * 64 + x)];
            // Dither rows follow the picture's rows, so a flipped row is the same row.
            ASSERT_EQ(flipped[size_t((63 - r) * 64 + x)], p);
            // Red and blue change places and green stays: 0x936699 becomes 0x996693.
            ASSERT_EQ(swapped[size_t(r * 64 + x)], (p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF));
        }
}

TEST(MpegTexture, interlacedFrameGivesOnePicturePerField) {
    for (const bool topFirst : {true, false}) {
        SCOPED_TRACE(topFirst ? "top field first" : "bottom field first");
        std::string reason;
        // Top field lines bright, bottom field lines dark.
        const auto bytes = plat::video::WriteMpeg2(
            {.pictures = 1, .interlaced = true, .topFieldFirst = topFirst},
            [](int, uint8_t *y, uint8_t *cb, uint8_t *cr, int ys, int cs) {
                // Odd rows belong to the bottom field, so each field is one flat brightness and a
                // mix of the two would show.
                for (int r = 0; r < 64; r++)
                    std::memset(y + r * ys, r % 2 ? 40 : 200, 64);
                for (int r = 0; r < 32; r++) {
                    std::memset(cb + r * cs, 128, 32);
                    std::memset(cr + r * cs, 128, 32);
                }
            },
            &reason);
        MemoryMpegStream s(bytes);
        ASSERT_EQ(MPEG_Open(&s.record), 1);
        const uint32_t *first = FirstPicture(s);
        // Asked for after the request that decoded the frame; it gives the field that is displayed
        // later.
        const uint32_t *second = MPEG_SecondField(&s.record);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        const uint32_t *bright = topFirst ? first : second;
        const uint32_t *dark = topFirst ? second : first;
        // Each field fills a whole 64x64 picture. The green byte is compared, with limits far
        // enough from both brightnesses to allow for dithering and coding loss.
        for (int i = 0; i < 64 * 64; i++) {
            ASSERT_GE(bright[i] >> 8 & 0xFF, 150u) << i;
            ASSERT_LE(dark[i] >> 8 & 0xFF, 80u) << i;
        }
    }
}

TEST(MpegTexture, progressivePictureHasNoSecondField) {
    MemoryMpegStream s(ColourStream({.pictures = 1}));
    ASSERT_EQ(MPEG_Open(&s.record), 1);
    EXPECT_NE(FirstPicture(s), nullptr);
    // A progressive frame is one moment in time, so there is nothing to show after the first
    // picture.
    EXPECT_EQ(MPEG_SecondField(&s.record), nullptr);
}

TEST(MpegTexture, twoTexturesDecodeIndependently) {
    // Different lengths and flags make the two sequences differ at almost every step.
    MemoryMpegStream a(GreyStream({.pictures = 3, .gopSize = 1, .bPictures = 0}), MPEG_Cte_Grey);
    MemoryMpegStream b(GreyStream({.pictures = 5, .gopSize = 1, .bPictures = 0}), MPEG_Cte_Grey | MPEG_Cte_EveryTwoI);
    ASSERT_EQ(MPEG_Open(&a.record), 1);
    ASSERT_EQ(MPEG_Open(&b.record), 1);
    std::vector<int> shownA, shownB;
    // Requests alternate between the two, so decoder state or a counter shared by them would
    // disturb one of the lists: the first loops at its fifth request, the second at its sixth.
    for (int i = 0; i < 6; i++) {
        shownA.push_back(Request(a));
        shownB.push_back(Request(b));
    }
    EXPECT_EQ(shownA, (std::vector<int>{-1, 0, 1, 2, -2, -1}));
    EXPECT_EQ(shownB, (std::vector<int>{-1, 1, -1, 3, -1, -2}));
}

TEST(MpegTexture, colourMapFollowsTheStreamsMatrixCoefficients) {
    // A flat picture: pixel (0, 0) has dither offset 0, so its map entry is
    // luminance 0x80 (level 7), Cb 40 (level 0) and Cr 200 (level 3): 0x73.
    for (const int matrix : {0, 1, 7}) {
        SCOPED_TRACE(matrix);
        std::string reason;
        const auto bytes = plat::video::WriteMpeg2(
            {.pictures = 1, .matrixCoefficients = matrix},
            [](int, uint8_t *y, uint8_t *cb, uint8_t *cr, int ys, int cs) {
                for (int r = 0; r < 64; r++)
                    std::memset(y + r * ys, 0x80, 64);
                for (int r = 0; r < 32; r++) {
                    std::memset(cb + r * cs, 40, 32);
                    std::memset(cr + r * cs, 200, 32);
                }
            },
            &reason);
        MemoryMpegStream s(bytes);
        ASSERT_EQ(MPEG_Open(&s.record), 1);
        ASSERT_NE(FirstPicture(s), nullptr);
        uint32_t map[256];
        // The map index is the luminance level in the high four bits, then Cb and Cr with two bits
        // each: 7 << 4 | 0 << 2 | 3 = 0x73.
        MPEG_BuildColourMap(map, matrix ? matrix : 5, false); // no colour description: 5
        EXPECT_EQ(s.record.p_Pixels[0], map[0x73]);
    }
}

TEST(MpegTexture, colourMapSpotValues) {
    uint32_t map[256];
    MPEG_BuildColourMap(map, 5, false);
    EXPECT_EQ(map[16], 0x004300u);
    EXPECT_EQ(map[239], 0xFFC2FFu);
    EXPECT_EQ(map[0x7A], 0x936699u);
    // Luminance levels 0 and 15 are not used, because the dither tables clamp to 1..14; these
    // entries, at the end of level 0 and the start of level 15, stay 0.
    EXPECT_EQ(map[15], 0u);
    EXPECT_EQ(map[240], 0u);
    MPEG_BuildColourMap(map, 1, false);
    // The same entry under other matrix coefficients gives a slightly different colour.
    EXPECT_EQ(map[0x7A], 0x966D9Bu);
    MPEG_BuildColourMap(map, 5, true);
    // The last argument swaps red and blue: 0x936699 for the same matrix becomes 0x996693.
    EXPECT_EQ(map[0x7A], 0x996693u);
}

TEST(MpegTexture, ditherTableSpotValues) {
    MPEG_tdst_Dither t;
    MPEG_BuildDither(&t);
    EXPECT_EQ(t.luma[0], 16);    // clamped up to level 1
    EXPECT_EQ(t.luma[88], 80);   // (88 - 8) >> 4 = 5
    EXPECT_EQ(t.luma[271], 224); // clamped down to level 14
    // The Cb table holds its level already shifted by two bits (0, 4, 8, 12) and the Cr table
    // holds it as it is (0 to 3), so the three lookups can simply be ORed into a map index.
    EXPECT_EQ(t.cb[39], 0);
    EXPECT_EQ(t.cb[56], 4);
    EXPECT_EQ(t.cb[143], 12);
    EXPECT_EQ(t.cr[72], 2);
    EXPECT_EQ(t.cr[143], 3);
    // The arguments are the row, then the column.
    EXPECT_EQ(MPEG_DitherOffset(0, 0), 0);
    EXPECT_EQ(MPEG_DitherOffset(1, 2), 14);
    EXPECT_EQ(MPEG_DitherOffset(7, 5), 7);
    EXPECT_EQ(MPEG_DitherOffset(2, 3), 9);
}

// Every pixel of a line is the map's entry the dither tables pick at its
// row and column, whatever the width (whole runs of sixteen and the rest),
// the chroma's sharing and values up to both ends of the tables.
TEST(MpegTexture, lineConversionPicksEachPixelsEntryThroughTheDither) {
    MPEG_tdst_Dither t;
    MPEG_BuildDither(&t);
    uint32_t map[256];
    // The multiplier is odd, so the 256 entries all differ and a wrong index cannot pass as the
    // right one.
    for (uint32_t i = 0; i < 256; i++) map[i] = 0xFF000000u | i * 0x010203u;
    std::vector<uint8_t> y(80), cb(80), cr(80);
    // A fixed seed makes each run use the same values, so a failure can be repeated.
    uint32_t seed = 12345;
    auto next = [&] { return uint8_t((seed = seed * 1103515245u + 12345u) >> 16); };
    for (int round = 0; round < 20; round++) {
        for (size_t i = 0; i < y.size(); i++) {
            // Every fourth round holds the ends of the range.
            y[i] = round % 4 == 0 ? (i & 1 ? 255 : 0) : next();
            // Cb changes every two pixels and luminance every pixel, so both ends of one meet both
            // ends of the other.
            cb[i] = round % 4 == 0 ? (i & 2 ? 255 : 0) : next();
            cr[i] = next();
        }
        for (int chromaShift : {0, 1})
            for (int width : {5, 16, 37, 64, 80})
                for (int row = 0; row < 4; row++) {
                    // One element more than the line, with a marker in it, to catch a write past
                    // the end.
                    std::vector<uint32_t> out(size_t(width) + 1, 0xDEADBEEFu);
                    MPEG_ConvertLine(map, y.data(), cb.data(), cr.data(), chromaShift, width, row, out.data());
                    for (int x = 0; x < width; x++) {
                        // With a shift of 1 two neighbouring pixels share a chroma sample, x 6 and
                        // 7 both using sample 3; with 0 each has its own.
                        const int d = MPEG_DitherOffset(row, x), c = x >> chromaShift;
                        // Chroma is halved before the offset is added. With offsets up to 15 the
                        // highest indexes are 255 + 15 = 270 for luminance and 127 + 15 = 142 for
                        // chroma, inside the tables' last checked entries 271 and 143.
                        const int entry = t.luma[y[size_t(x)] + d] | t.cb[(cb[size_t(c)] >> 1) + d] |
                                          t.cr[(cr[size_t(c)] >> 1) + d];
                        ASSERT_EQ(out[size_t(x)], map[entry])
                            << "round " << round << ", shift " << chromaShift << ", width " << width << ", row " << row
                            << ", x " << x;
                    }
                    EXPECT_EQ(out[size_t(width)], 0xDEADBEEFu) << "nothing written past the line";
                }
    }
}

} // namespace

namespace {

TEST(ProgramStream, extractsVideoPayloadsOfBothPackLayersFedInPieces) {
    // A packet's length counts the bytes after the length field, header included: in the first
    // video packet 8 is two stuffing bytes, the 0x0F and five letters. The letters run on from
    // packet to packet, so a lost, repeated or misplaced payload byte shows in the joined text.
    const std::vector<uint8_t> stream = {
        0, 0, 1, 0xBA, 0x21, 0, 1, 0, 1, 0x80, 0, 1,                   // MPEG-1 pack: 12 bytes
        0, 0, 1, 0xE0, 0, 8, 0xFF, 0xFF, 0x0F, 'a', 'b', 'c', 'd', 'e', // stuffing, no time stamps
        0, 0, 1, 0xC0, 0, 3, 9, 9, 9,                                   // audio: skipped
        0, 0, 1, 0xE0, 0, 9, 0x41, 0x00, 0x21, 0, 1, 0, 1, 'f', 'g',    // buffer size, presentation time
        0, 0, 1, 0xBA, 0x44, 0, 4, 0, 4, 1, 1, 0x89, 0xC3, 0xFA,        // MPEG-2 pack with 2 stuffing bytes
        0xFF, 0xFF,
        0, 0, 1, 0xE0, 0, 6, 0x80, 0x00, 0x00, 'h', 'i', 'j',          // MPEG-2 header, no fields
        0, 0, 1, 0xB9,                                                  // end code
    };
    // Pieces of one byte split every start code and header across calls, pieces of five split them
    // at shifting places, and the last round feeds the stream whole. The output must not depend on
    // it.
    for (size_t piece : {size_t(1), size_t(5), stream.size()}) {
        SCOPED_TRACE(piece);
        // The reader carries the unfinished part from one call to the next, so each round needs a
        // new one.
        plat::video::ProgramStreamReader reader;
        std::vector<uint8_t> out;
        for (size_t at = 0; at < stream.size(); at += piece)
            plat::video::ProgramStreamFeed(&reader, stream.data() + at, std::min(piece, stream.size() - at), &out);
        EXPECT_EQ(std::string(out.begin(), out.end()), "abcdefghij");
    }
}

TEST(ProgramStream, packetLongerThanTheRestWaitsAndHeaderLongerThanThePacketGivesNothing) {
    plat::video::ProgramStreamReader reader;
    std::vector<uint8_t> out;
    // The length says 40 but only two bytes follow, so nothing is given out and all eight bytes
    // are kept for the next call.
    const std::vector<uint8_t> cut = {0, 0, 1, 0xE0, 0, 40, 0xFF, 'x'};
    plat::video::ProgramStreamFeed(&reader, cut.data(), cut.size(), &out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(reader.pending.size(), cut.size());
    plat::video::ProgramStreamReader second;
    // The header claims 0xF0 = 240 further bytes in a packet of 4. The packet is complete, so it
    // is dropped rather than waited for, and y must not come out as video.
    const std::vector<uint8_t> overlong = {0, 0, 1, 0xE0, 0, 4, 0x80, 0x00, 0xF0, 'y'};
    plat::video::ProgramStreamFeed(&second, overlong.data(), overlong.size(), &out);
    EXPECT_TRUE(out.empty());
}

} // namespace
