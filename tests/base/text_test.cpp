/*
 * Checks lower-case copying and bounded printing, above all what happens when the destination is
 * too small.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(StrLowerCopy, LowersAsciiAndLatin1CapitalsOnly) {
    char out[16];
    EXPECT_EQ(Str_LowerCopy(out, "Disks/ABC-xyz", sizeof out), 13u);
    EXPECT_STREQ(out, "disks/abc-xyz");
    // Capitals gain 0x20, so 0xC0 becomes 0xE0; the multiplication sign 0xD7 and sharp s 0xDF
    // stay.
    const unsigned char in[] = {0xC0, 0xD6, 0xD7, 0xD8, 0xDE, 0xDF, 0xE0, '@', '[', 0};
    const unsigned char want[] = {0xE0, 0xF6, 0xD7, 0xF8, 0xFE, 0xDF, 0xE0, '@', '[', 0};
    Str_LowerCopy(out, reinterpret_cast<const char *>(in), sizeof out);
    EXPECT_EQ(std::memcmp(out, want, sizeof want), 0);
}

TEST(StrLowerCopy, FullDestinationGetsNoTerminator) {
    char out[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(Str_LowerCopy(out, "ABCDEF", 3), 3u);
    EXPECT_EQ(std::string(out, 4), "abcx");
    EXPECT_EQ(Str_LowerCopy(out, "AB", 3), 2u);
    EXPECT_STREQ(out, "ab");
}

TEST(StrPrintf, ReportsSizeWhenCut) {
    char out[8];
    EXPECT_EQ(Str_Printf(out, sizeof out, "%d", 1234), 4);
    // A cut result returns the buffer size, 8, not the full length 9 as snprintf would.
    EXPECT_EQ(Str_Printf(out, sizeof out, "%s", "123456789"), 8);
    EXPECT_STREQ(out, "1234567");
}
