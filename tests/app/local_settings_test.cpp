// Local settings parsed from text, read through the data pack or the plain
// file, and the key names built from them.
#include "app/datapack.h"
#include "app/local_settings.h"
#include "settings_fixture.h"
#include "tools/datakit/datapack_writer.h"
#include "tools/datakit/localsettings_writer.h"

#include <cstring>

namespace {

// Checks PCLocalSettings from raw text to finished names: Parse takes section and key lines,
// GetText looks a value up, and GetLanguage, GetRegion, GetKeyName and GetWideText build on such
// values. The syntax cases list Lookups of section, key and expected text; a single blank is the
// answer for a missing key as well as for an empty value. The load tests work in a game folder and
// set g_pDataPack to choose between pack and plain file.
struct Lookup {
    const char *section, *key, *expected;
};

TEST(LocalSettingsParse, shouldFollowTheLineSyntax) {
    struct Case {
        const char *what, *text;
        std::vector<Lookup> lookups;
    } cases[] = {
        {"blanks around brackets and name", "  [  Messages  ]  \nSafeMode=Safe?\n", {{"Messages", "SafeMode", "Safe?"}}},
        {"';' inside a value is kept", "[S]\nk = a;b ; c \n;k2=x\n", {{"S", "k", "a;b ; c"}, {"S", ";k2", " "}}},
        {"empty value is one blank", "[S]\nk=\nj=   \n", {{"S", "k", " "}, {"S", "j", " "}}},
        {"line starting with '=' is ignored", "[S]\n=v\n", {{"S", "", " "}}},
        {"key before any section is ignored", "k=v\n[S]\n", {{"S", "k", " "}}},
        {"CR LF like LF", "[S]\r\na=1\r\nb=2\r\n", {{"S", "a", "1"}, {"S", "b", "2"}}},
        {"lone CR splits too", "[S]\ra=1\rb=2", {{"S", "a", "1"}, {"S", "b", "2"}}},
        {"section reopened", "[A]\nx=1\n[B]\ny=2\n[A]\nz=3\n", {{"A", "x", "1"}, {"A", "z", "3"}, {"B", "y", "2"}}},
        {"later key replaces", "[S]\nk=old\nk=new\n", {{"S", "k", "new"}}},
        {"names compare bytewise", "[S]\nKey=v\n", {{"S", "key", " "}, {"s", "Key", " "}}},
        {"first '=' splits", "[S]\nk=a=b\n", {{"S", "k", "a=b"}}},
        {"'[]' is no header", "[S]\n[]\nk=v\n", {{"S", "k", "v"}}},
        {"last ']' closes the name", "[a]b]\nk=v\n", {{"a]b", "k", "v"}}},
    };
    for (const Case &c : cases) {
        // A new object for every case, so that no key of an earlier text can answer a lookup.
        PCLocalSettings settings;
        settings.Parse(c.text, std::strlen(c.text));
        for (const Lookup &l : c.lookups)
            EXPECT_STREQ(settings.GetText(l.section, l.key), l.expected) << c.what << ": " << l.section << "/" << l.key;
    }
}

TEST(LocalSettingsParse, shouldCutALineLongerThanTheFormatAllows) {
    // The k line has 3002 characters. The cut counts the whole line, so the two characters of "k="
    // come off the value's length, and the line after it must still be read.
    std::string text = "[S]\nk=" + std::string(3000, 'x') + "\nnext=1\n";
    PCLocalSettings settings;
    settings.Parse(text.data(), text.size());
    EXPECT_EQ(std::strlen(settings.GetText("S", "k")), PCLocalSettings::kMaxLine - 2);
    EXPECT_STREQ(settings.GetText("S", "next"), "1");
}

TEST(LocalSettingsIndexes, shouldMapLanguageAndRegionWithoutLetterCase) {
    struct Case {
        const char *language, *region;
        int languageIndex, regionIndex;
    } cases[] = {
        {"FRENCH", "na", 1, 1}, {"German", "EMEA", 2, 0}, {"spanish", "Asia", 3, 0},
        {"Italian", "nA", 4, 1}, {"Klingon", "", 0, 0},   {"English", "Na", 0, 1},
    };
    // Unknown names share index 0 with English, and "na" in any letter case is region 1 while EMEA
    // and Asia are 0.
    for (const Case &c : cases) {
        PCLocalSettings settings;
        settings.SetText("General", "Language", c.language);
        settings.SetText("General", "Region", c.region);
        EXPECT_EQ(settings.GetLanguage(), c.languageIndex) << c.language;
        EXPECT_EQ(settings.GetRegion(), c.regionIndex) << c.region;
    }
}

TEST(LocalSettingsKeyNames, shouldPickTheKeyByDeviceAndShortenLongNames) {
    PCLocalSettings settings;
    const char text[] = "[Keys]\nIOD_2_30=B30\nIOD_1_0=LMB\n[KeysLong]\nIOD_2_30=Twenty characters!!\n"
                        "IOD_1_0=Fifteen chars!!\n";
    settings.Parse(text, sizeof text - 1);
    // Code 30 of device 5 answers with the name stored for device 2. The long form holds 15
    // characters: the 19 of "Twenty characters!!" become 13 and "..", while the 15 of "Fifteen
    // chars!!" pass whole.
    struct Case {
        uint32_t device, code;
        bool shortForm;
        const char *expected;
    } cases[] = {
        {5, 30, false, "Twenty charac.."}, {2, 30, true, "B30"},           {1, 0, false, "Fifteen chars!!"},
        {1, 0, true, "LMB"},               {255, 0, true, " "},            {0, 99, false, " "},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(settings.GetKeyName(c.device, c.code, c.shortForm), c.expected) << c.device << "_" << c.code;
}

TEST(LocalSettingsWide, shouldConvertWindows1252TextsToUtf16) {
    PCLocalSettings settings;
    // In Windows-1252 the bytes 80 and 9C are U+20AC and U+0153, so widening each byte unchanged
    // would give wrong characters; only E9 keeps its value here.
    settings.SetText("S", "k", "Caf\xE9 \x80 \x9C");
    EXPECT_EQ(std::u16string(settings.GetWideText("S", "k")), u"Caf\u00E9 \u20AC \u0153");
    settings.SetText("S", "long", std::string(600, 'a').c_str());
    EXPECT_EQ(std::u16string(settings.GetWideText("S", "long")).size(), 511u);
    EXPECT_EQ(std::u16string(settings.GetWideText("S", "none")), u" ");
}

class LocalSettingsLoad : public GameFolderTest {};

TEST_F(LocalSettingsLoad, shouldReadTheDataPackEntryOrElseThePlainFile) {
    // Pack and plain file hold the same key with different values, so the value read tells which
    // source answered.
    std::vector<uint8_t> text = datakit::BuildLocalSettings({{"P_MainMenu", {{"Version", "Pack 2"}}}});
    ASSERT_TRUE(datakit::WriteDataPackSingle(Path("QORData"), {{"qor4pclocal.dat", text}}));
    WriteFile("qor4pclocal.dat", datakit::BuildLocalSettings({{"P_MainMenu", {{"Version", "Loose 1"}}}}));

    PCLocalSettings loose;
    ASSERT_TRUE(loose.Load());
    EXPECT_STREQ(loose.GetText("P_MainMenu", "Version"), "Loose 1");

    // Load goes by this global: while it is null the plain file is read, and with an open pack the
    // pack's entry is taken.
    g_pDataPack = new DataPack();
    ASSERT_TRUE(g_pDataPack->Open("QORData", true));
    PCLocalSettings packed;
    EXPECT_TRUE(packed.Load());
    EXPECT_STREQ(packed.GetText("P_MainMenu", "Version"), "Pack 2");
    // The pointer outlives the test, so it is cleared after the delete; otherwise a later Load
    // would go through a freed pack.
    delete g_pDataPack;
    g_pDataPack = nullptr;
    EXPECT_NE(Log().find("Version: Pack 2\n"), std::string::npos) << Log();
}

TEST_F(LocalSettingsLoad, shouldFailWhenThePackHasNoEntryOrThereIsNoFile) {
    PCLocalSettings settings;
    EXPECT_FALSE(settings.Load()) << "no pack and no file";
    WriteFile("qor4pclocal.dat", datakit::BuildLocalSettings({{"S", {{"k", "v"}}}}));
    ASSERT_TRUE(datakit::WriteDataPackSingle(Path("QORData"), {{"other.dat", {1}}}));
    g_pDataPack = new DataPack();
    g_pDataPack->Open("QORData", true);
    EXPECT_FALSE(settings.Load()) << "a pack without the entry wins over the loose file";
    delete g_pDataPack;
    g_pDataPack = nullptr;
}

TEST(LocalSettingsWriter, shouldRefuseTextsThatBreakTheLineSyntax) {
    // Each of these would read back as something else: a line break ends the value, the first "="
    // ends the key, and a leading ";" gets the line ignored.
    EXPECT_THROW(datakit::BuildLocalSettings({{"S", {{"k", "two\nlines"}}}}), std::invalid_argument);
    EXPECT_THROW(datakit::BuildLocalSettings({{"S", {{"a=b", "v"}}}}), std::invalid_argument);
    EXPECT_THROW(datakit::BuildLocalSettings({{"S", {{";c", "v"}}}}), std::invalid_argument);
}

} // namespace
