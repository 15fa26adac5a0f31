// In-game display elements and their text parts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ingame_fixture.h"

namespace ingametest {
namespace {

// Each test starts with a hidden element whose one part writes "hello" to string 3 of text. The
// links record what reaches that string, so results are read back through String().
class ElementTest : public IngameTest {
protected:
    void SetUp() override {
        // The base SetUp goes first: TextElement needs the manager it creates.
        IngameTest::SetUp();
        element = Element(TextElement(1, text, 3, "hello"));
    }
    // Draws through a shown element, as Redraw does for one.
    void ShowAndRedraw() {
        element->m_visible = 1;
        element->Redraw(true);
    }
    FakeString &String() { return text.strings[3]; }
    FakeText text;
    CGameMenuElement *element = nullptr;
};

TEST_F(ElementTest, aNewElementIsTransparentAndHidden) {
    EXPECT_EQ(element->m_alpha, 0);
    EXPECT_FALSE(String().fieldSet) << "a hidden element draws nothing";
    ShowAndRedraw();
    EXPECT_EQ(String().letters, "hello");
    EXPECT_EQ(String().colour >> 24, 0u);
    EXPECT_EQ(String().field & 0x400, 0u);
    EXPECT_EQ(String().size[0], 1.0f);
}

// The setters redraw by themselves here. m_visible is written directly because SetVisible(1)
// leaves a hidden element hidden.
TEST_F(ElementTest, theHighlightLevelBlendsTheColoursAndAlphaScalesOpacity) {
    element->m_visible = 1;
    element->SetAlpha(255);
    element->SetHighlightLevel(128);
    // The part blends from 0xFF000000 to 0xFFFFFFFF, so level 128 of 255 gives 0x80 in each colour
    // channel. The opacity byte comes out as 0xFE for alpha 255 and 0x7F for alpha 128.
    EXPECT_EQ(String().colour, 0xFE808080u);
    element->HighlightOn();
    EXPECT_EQ(String().colour, 0xFEFFFFFFu);
    element->SetAlpha(128);
    EXPECT_EQ(String().colour, 0x7FFFFFFFu);
}

TEST_F(ElementTest, effectKeysAreSwitchedInTheListOfTheirRange) {
    // 1023 and 1024 lie on either side of a range border: the first belongs to list 0, the second
    // to list 1. 2048 belongs to list 2.
    for (uint16_t key : {1023, 1024, 2048}) {
        element->AddEffectId(key);
        world.effectKinds[key] = 23;
    }
    world.effectKinds[2048] = 24;
    // Alpha 51 of 255 is the 0.2 expected below. The parameter follows the kind: 23 gives 23005,
    // 24 gives 24001.
    element->m_alpha = 51;
    ShowAndRedraw();
    EXPECT_EQ(world.selectedLists, (std::vector<int>{0, 1, 2}));
    ASSERT_EQ(world.floats.size(), 3u);
    EXPECT_EQ(world.floats[0].parameter, 23005);
    EXPECT_EQ(world.floats[2].parameter, 24001);
    EXPECT_FLOAT_EQ(world.floats[2].value, 0.2f);
    ASSERT_EQ(world.activeBits.size(), 3u);
    EXPECT_EQ(world.activeBits[1].list, 1);
    EXPECT_EQ(world.activeBits[1].value, 1.0f);
    element->SetVisible(0);
    EXPECT_EQ(element->m_visible, 0);
    EXPECT_EQ(world.activeBits.back().value, 0.0f);
    EXPECT_EQ(String().field & 0x400, 0x400u);
}

TEST_F(ElementTest, effectsOfOtherKindsAndWithoutAWorldAreLeftAlone) {
    element->AddEffectId(5);
    world.effectKinds[5] = 3;
    ShowAndRedraw();
    EXPECT_TRUE(world.floats.empty());
    world.worldLoaded = false;
    // Emptied so that bits switched by the first redraw can't be taken for calls made without a
    // world, when the effect list link returns null.
    world.activeBits.clear();
    element->Redraw(false);
    EXPECT_TRUE(world.activeBits.empty());
}

TEST_F(ElementTest, showingNeverMakesAnElementVisible) {
    element->SetVisible(1);
    EXPECT_EQ(element->m_visible, 0);
    element->SetLastPartString("menu");
    EXPECT_EQ(String().letters, "menu");
    EXPECT_EQ(String().field & 0x400, 0x400u) << "a text Draw reaches is flagged hidden";
}

// The part is created with 0x803. Level 0 keeps that value, and level 1 clears bit 0x800, which
// leaves 0x003.
TEST_F(ElementTest, theEffectsPausedBitStaysOnlyAtLevelZero) {
    const float position[3] = {0, 0, 0}, size[3] = {1, 1, 0};
    element->AddStringPart(text.Object(), "x", 4, 2, 0x803, 0, 0, position, size);
    element->m_visible = 1;
    element->SetHighlightLevel(0);
    EXPECT_EQ(text.strings[4].field, 0x803u);
    EXPECT_EQ(text.strings[4].font, 2);
    element->SetHighlightLevel(1);
    EXPECT_EQ(text.strings[4].field, 0x003u);
}

// The capacity includes the terminator: 6 for "hello", 13 for the 12 letters of "a longer one",
// and still 13 for the shorter "hi". Moving by 0.2 from the starting 0.5 gives the 0.7.
TEST_F(ElementTest, aStringPartGrowsItsBufferOnlyWhenNeededAndForgetsItsOffset) {
    auto *part = static_cast<CGameMenuStringPart *>(element->GetPart(0));
    EXPECT_EQ(part->m_capacity, 6u);
    const float move[3] = {0.1f, 0.2f, 0.0f};
    part->Move(move);
    EXPECT_FLOAT_EQ(String().vector[1], 0.7f) << "Move places the string at once";
    part->SetString("a longer one");
    EXPECT_EQ(part->m_capacity, 13u);
    EXPECT_FLOAT_EQ(part->m_offset[1], 0.0f);
    part->Move(move);
    part->SetString("hi");
    EXPECT_EQ(part->m_capacity, 13u);
    EXPECT_STREQ(part->GetText(), "hi");
    EXPECT_FLOAT_EQ(part->m_offset[0], 0.0f);
    part->SetString(nullptr);
    EXPECT_STREQ(part->GetText(), "");
}

TEST_F(ElementTest, partsAndEffectIdsPastTheCountAreNone) {
    element->AddEffectId(9);
    EXPECT_EQ(element->GetPart(1), nullptr);
    EXPECT_EQ(element->GetEffectId(1), 0);
    EXPECT_EQ(element->GetEffectId(0), 9);
}

TEST_F(ElementTest, theTextKeyGoesToTheLastTextReferencePart) {
    element->SetTextKey({0x0B00411F, 2});
    EXPECT_FALSE(String().fieldSet) << "string parts only: nothing changes";
    const float position[3] = {0, 0, 0}, size[3] = {1, 1, 0};
    element->AddTextPart(text.Object(), {-1, 0}, 5, -1, 0, 0, 0, position, size);
    // This string part comes after the text reference part, so a key sent merely to the last part
    // would miss string 5.
    element->AddStringPart(text.Object(), "tail", 6, -1, 0, 0, 0, position, size);
    world.texts[{0x0B00411F, 2}] = "Resume";
    element->SetTextKey({0x0B00411F, 2});
    EXPECT_EQ(text.strings[5].letters, "Resume");
    EXPECT_EQ(text.strings[5].field & 0x400, 0x400u);
    EXPECT_TRUE(text.strings[6].letters.empty());
}

TEST_F(ElementTest, theScreenRectFollowsTheStringsAlignment) {
    struct Case {
        uint32_t flags;
        float minX, minY, maxX, maxY;
    };
    // The string at (0.5, 0.5) = (320, 240) px, letters (0, 0)-(64, 48) px.
    const Case cases[] = {
        {0x0, 0.5f, 0.5f, 0.6f, 0.6f},  {0x1, 0.5f, 0.5f, 0.6f, 0.6f},    {0x5, 0.45f, 0.45f, 0.55f, 0.55f},
        {0x6, 0.4f, 0.45f, 0.5f, 0.55f}, {0x8, 0.5f, 0.4f, 0.6f, 0.5f},   {0xC, 0.5f, 0.5f, 0.6f, 0.6f},
    };
    for (const Case &c : cases) {
        String() = {};
        String().recordFlags = c.flags;
        String().x = String().y = 0.5f;
        String().boxMax[0] = 64.0f;
        String().boxMax[1] = 48.0f;
        // An inside-out rectangle: GetScreenRect only widens what it is given, so the first box
        // replaces all four limits.
        float min[2] = {1.0f, 1.0f}, max[2] = {0.0f, 0.0f};
        element->GetPart(0)->GetScreenRect(min, max);
        EXPECT_FLOAT_EQ(min[0], c.minX) << c.flags;
        EXPECT_FLOAT_EQ(min[1], c.minY) << c.flags;
        EXPECT_FLOAT_EQ(max[0], c.maxX) << c.flags;
        EXPECT_FLOAT_EQ(max[1], c.maxY) << c.flags;
    }
    String().exists = false;
    float min[2] = {1.0f, 1.0f}, max[2] = {0.0f, 0.0f};
    element->GetPart(0)->GetScreenRect(min, max);
    EXPECT_EQ(min[0], 1.0f) << "no string record: nothing widens";
}

} // namespace
} // namespace ingametest
