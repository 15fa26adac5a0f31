/*
 * Checks an INI reader and writer by putting exact bytes into a scratch file, calling it and
 * comparing the answers or the file's new bytes. The fixture gives each test its own folder, so
 * tests share no state. The helpers wrap the string call: one fetches a value, the other a
 * 0-separated list of names. Write tests compare the whole file, so an unwanted change to another
 * line shows up too.
 */
#include "platform/ini.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

class Ini : public ::testing::Test {
protected:
    TempFolder dir;
    std::string file = dir / "Hardware.INI";
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the next call reads it. Binary mode keeps \r\n and \n as the test wrote them.
    void Write(const char *text) { std::ofstream(file, std::ios::binary) << text; }
    std::string Read() {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    std::string Get(const char *section, const char *key, const char *def = "dflt", uint32_t size = 64) {
        char buffer[64];
        // The returned length leaves out the terminating 0. The size passed must not exceed the 64
        // bytes of the local buffer.
        uint32_t n = plat::GetPrivateProfileString(section, key, def, buffer, size, file.c_str());
        EXPECT_EQ(n, std::string(buffer).size());
        return buffer;
    }
    // The 0-separated list answer, with '|' in place of each 0.
    std::string List(const char *section, uint32_t size, uint32_t *count) {
        char buffer[64];
        *count = plat::GetPrivateProfileString(section, nullptr, "", buffer, size, file.c_str());
        std::string text;
        for (uint32_t i = 0; i < size; ++i) {
            text += buffer[i] ? buffer[i] : '|';
            // Two zeros in a row end the list; i > 0 keeps the look back inside the buffer.
            if (!buffer[i] && i > 0 && !buffer[i - 1]) break;
        }
        return text;
    }
};

TEST_F(Ini, shouldReadValuesByTheWindowsRules) {
    Write("; comment=no\r\n[VIDEO]\r\n  Resolutions = 800x600 \r\nQuoted=\"  spaced  \"\r\nOdd='x\r\n"
          "Empty=\r\n[video]\r\nResolutions=second\r\n[CAPS]\nGamma=1\n");
    struct Case {
        const char *section, *key, *def, *expected;
    } cases[] = {
        {"VIDEO", "Resolutions", "d", "800x600"},
        {"video", "RESOLUTIONS", "d", "800x600"}, // first section and key win, any case
        {"VIDEO", "Quoted", "d", "  spaced  "},
        {"VIDEO", "Odd", "d", "'x"},
        {"VIDEO", "Empty", "d", ""},
        {"VIDEO", "Missing", "fallback  ", "fallback"},
        {"VIDEO", "Missing", nullptr, ""},
        {"NOPE", "Gamma", "d", "d"},
        {"CAPS", "Gamma", "d", "1"},
        {"VIDEO", "; comment", "d", "d"},
    };
    for (const Case &c : cases) EXPECT_EQ(Get(c.section, c.key, c.def), c.expected) << c.section << "/" << c.key;
}

TEST_F(Ini, shouldCutAnswersToTheBuffer) {
    Write("[A]\nKey=abcdef\n");
    // Four bytes hold three characters and the terminating 0; one byte holds only the 0.
    EXPECT_EQ(Get("A", "Key", "", 4), "abc");
    EXPECT_EQ(Get("A", "Key", "", 1), "");
    char untouched = 'z';
    EXPECT_EQ(plat::GetPrivateProfileString("A", "Key", "", &untouched, 0, file.c_str()), 0u);
    EXPECT_EQ(untouched, 'z');
}

TEST_F(Ini, shouldListSectionsAndKeysAndCutLongLists) {
    Write("[One]\nA=1\nBB=2\n[Two]\n");
    uint32_t count = 0;
    EXPECT_EQ(List(nullptr, 64, &count), "One|Two||");
    // The count takes in the 0 after each name but not the closing one: 3 + 1 + 3 + 1 = 8.
    EXPECT_EQ(count, 8u);
    EXPECT_EQ(List("One", 64, &count), "A|BB||");
    EXPECT_EQ(count, 5u);
    // A cut list still ends in two zeros, so 8 bytes carry 6 characters of it, and the count is
    // size - 2.
    EXPECT_EQ(List(nullptr, 8, &count), "One|Tw||");
    EXPECT_EQ(count, 6u);
}

TEST_F(Ini, shouldParseIntegersLikeWindows) {
    Write("[S]\nA=42\nB=-7xyz\nC=abc\nD=  12 \nE=\n");
    struct Case {
        const char *key;
        // Parsing stops at the first character that is no digit, so -7xyz gives -7. A key with
        // empty or non-numeric text gives 0; the default is for a missing key or file.
        int expected;
    } cases[] = {{"A", 42}, {"B", -7}, {"C", 0}, {"D", 12}, {"E", 0}, {"Missing", 99}};
    for (const Case &c : cases) EXPECT_EQ(plat::GetPrivateProfileInt("S", c.key, 99, file.c_str()), c.expected) << c.key;
    EXPECT_EQ(plat::GetPrivateProfileInt("S", "A", 5, (dir / "absent.ini").c_str()), 5);
}

TEST_F(Ini, shouldWriteInPlaceAndKeepEveryOtherLine) {
    Write("; keep me\r\n[Options]\r\nSUPERVISATER_ON_OFF=OFF\r\nOther=1\r\n\r\n[Tail]\r\nX=y\r\n");
    // The key is matched without regard to case, but the rewritten line takes the caller's
    // spelling.
    ASSERT_TRUE(plat::WritePrivateProfileString("options", "supervisater_on_off", "ON", file.c_str()));
    // A new key goes after the section's last entry, before the blank line that parts it from the
    // next section.
    ASSERT_TRUE(plat::WritePrivateProfileString("Options", "New", "v", file.c_str()));
    ASSERT_TRUE(plat::WritePrivateProfileString("Added", "K", "1", file.c_str()));
    EXPECT_EQ(Read(), "; keep me\r\n[Options]\r\nsupervisater_on_off=ON\r\nOther=1\r\nNew=v\r\n\r\n[Tail]\r\nX=y\r\n"
                      "[Added]\r\nK=1\r\n");
    // A null value removes the key's line; a null key removes the section with its header.
    ASSERT_TRUE(plat::WritePrivateProfileString("Options", "Other", nullptr, file.c_str()));
    ASSERT_TRUE(plat::WritePrivateProfileString("Tail", nullptr, nullptr, file.c_str()));
    EXPECT_EQ(Read(), "; keep me\r\n[Options]\r\nsupervisater_on_off=ON\r\nNew=v\r\n\r\n[Added]\r\nK=1\r\n");
}

TEST_F(Ini, shouldCreateAMissingFileOnWrite) {
    ASSERT_TRUE(plat::WritePrivateProfileString("Options", "Key", "Value", file.c_str()));
    EXPECT_EQ(Read(), "[Options]\r\nKey=Value\r\n");
    EXPECT_EQ(Get("Options", "Key"), "Value");
    // A missing file is created, a missing folder is not.
    EXPECT_FALSE(plat::WritePrivateProfileString("S", "K", "V", (dir / "no/folder.ini").c_str()));
}

} // namespace
