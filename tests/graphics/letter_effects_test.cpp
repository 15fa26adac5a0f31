// Letter effects run on the quads a text draw has just built: fades,
// blinking, gradients, transitions, waves and shakes, their timers, and the
// strings that hold them still.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/frame_time.h"
#include "graphics/color.h"
#include "sdk/MATHs/MATHrand.h"
#include "sdk/MATHs/MATHscalar.h"
#include "tests/graphics/text_fixture.h"

namespace {

using texttest::TextDraw;
using texttest::TextDraws;

// Four letters give four quads and 16 colours, so letter n starts at index 4n: index 4 is the
// first affected letter in most tests, 0 and 12 are the untouched neighbours. The object is built
// before text, which is looked up from it.
struct LetterEffects : texttest::TextFixture {
    OBJ_tdst_GameObject *object = Text(64, Fonts(1));
    TextObj_tdst_Data *text = TextObj_GetData(object);
    uint32_t plain = 0; // the letters' own colour

    LetterEffects() {
        TextObj_SetString(object, 0, "ABCD");
        TIM_gf_FrameDelta = 0.5f;
        // Taken from a real draw before any effect exists, so later comparisons do not depend on
        // how the text code arrives at its colour.
        plain = Frame().colours.at(0);
    }
    // The frame time is a global; left at 0.5 it would go on stepping timers in other tests.
    ~LetterEffects() override { TIM_gf_FrameDelta = 0.0f; }
    // One call is one frame of 0.5. An effect is drawn with its current time and stepped
    // afterwards, so the first frame after Add shows t = 0 and the n-th shows (n - 1) / 2.
    TextDraw Frame() {
        ++display->ul_FrameCounter;
        TextObj_Render(object);
        return TextDraws().back();
    }
    // An effect of the type over letters 1 and 2 of string 0.
    int Add(uint32_t type, int letter = 1, int count = 2) {
        return TextObj_AddLetterEffect(object, type, 0, letter, count);
    }
    void Float(int id, int code, float value) { TextObj_SetLetterEffectFloat(object, id, code, value); }
    void Word(int id, int code, uint32_t value) { TextObj_SetLetterEffectParam(object, id, code, int32_t(value)); }
};

// With a duration of 2 the frames show t = 0, 0.5, 1 and 1.5, and the fourth one brings the timer
// to 2 and removes the effect. The third shows half of the fade, 1 / 2.
TEST_F(LetterEffects, shouldFadeOutAndRemoveItselfWhenItsTimeIsUp) {
    const int id = Add(1);
    Float(id, 150, 2.0f);
    TextDraw first = Frame(); // t = 0
    EXPECT_EQ(first.colours[4], plain);
    Frame();                      // t = 0.5
    TextDraw halfway = Frame();   // t = 1
    EXPECT_EQ(halfway.colours[4], Color_Lerp(plain, 0, 0.5f));
    EXPECT_EQ(halfway.colours[0], plain) << "letter 0 is outside the range";
    EXPECT_EQ(halfway.colours[12], plain) << "letter 3 too";
    EXPECT_EQ(text->uc_EffectCount, 1);
    Frame(); // t reaches 2
    EXPECT_EQ(text->uc_EffectCount, 0);
    EXPECT_EQ(Frame().colours[4], plain) << "full colour again";
    // Without a duration it ends at once.
    Add(1);
    Frame();
    EXPECT_EQ(text->uc_EffectCount, 0);
}

TEST_F(LetterEffects, shouldBlinkBForHalfAPeriodThenA) {
    const uint32_t a = 0xFF112233, b = 0xFF445566;
    const int id = Add(2);
    Float(id, 250, 1.0f);
    Word(id, 200, a);
    Word(id, 201, b);
    std::vector<uint32_t> seen;
    for (int i = 0; i < 6; ++i) seen.push_back(Frame().colours[4]);
    EXPECT_EQ(seen, (std::vector<uint32_t>{b, b, a, a, b, b}));
    EXPECT_EQ(text->uc_EffectCount, 1) << "a blink never ends";
    // Eased: half a period in, the mix is A (k = 0).
    TextObj_RemoveLetterEffect(object, -1);
    const int eased = Add(2);
    Float(eased, 250, 1.0f);
    Word(eased, 200, a);
    Word(eased, 201, b);
    // Parameter 0 switches to the eased blend. The second frame is at t = 0.5, where the plain
    // blink above still showed B.
    Word(eased, 0, 1);
    Frame();
    EXPECT_EQ(Frame().colours[4], a);
}

TEST_F(LetterEffects, shouldSpreadAGradientAndRunATransition) {
    const int id = Add(3, 0, 4);
    Word(id, 300, 0xFF0000FF);
    Word(id, 301, 0xFF00FF00);
    Word(id, 302, 0xFFFF0000);
    Word(id, 303, 0xFFFFFFFF);
    TextDraw d = Frame();
    EXPECT_EQ(d.colours[0], 0xFF0000FFu) << "top left";
    // Index 14 is 3 * 4 + 2, the third vertex of letter 3, which is the last letter of the range.
    EXPECT_EQ(d.colours[14], 0xFFFF0000u) << "vertex 2 of the last quad: bottom right";
    TextObj_RemoveLetterEffect(object, id);
    const int t = Add(4);
    Float(t, 450, 1.0f);
    Word(t, 400, 0xFF000000);
    Word(t, 401, 0xFFFFFFFF);
    EXPECT_EQ(Frame().colours[4], 0xFF000000u);
    EXPECT_EQ(Frame().colours[4], Color_Lerp(0xFF000000, 0xFFFFFFFF, 0.5f));
    // The second frame draws t = 0.5 and then steps to 1, so the transition is gone before a frame
    // shows its end colour.
    EXPECT_EQ(text->uc_EffectCount, 0) << "finished at t = d";
}

TEST_F(LetterEffects, shouldMoveLettersByADecayingWaveAndShake) {
    const TextDraw still = Frame();
    const int wave = Add(5);
    Float(wave, 550, 2.0f);
    Float(wave, 551, 1.0f);
    Float(wave, 552, 0.01f);
    Float(wave, 553, 1.0f);
    const TextDraw waved = Frame();
    // The phase comes from the middle of the quad, halfway between vertices 0 and 2, and all four
    // vertices move by the same amount, so a letter shifts without being bent.
    for (int q = 1; q <= 2; ++q) {
        const float offset = still.points[4 * q].y - waved.points[4 * q].y;
        const float expected =
            2.0f * std::fabs(Math_FastSin(1.0f + (still.points[4 * q].x + still.points[4 * q + 2].x) * 0.5f * 0.01f));
        EXPECT_NEAR(offset, expected, 1e-4f) << q;
        for (int v = 1; v < 4; ++v) EXPECT_NEAR(still.points[4 * q + v].y - waved.points[4 * q + v].y, offset, 1e-4f);
    }
    EXPECT_EQ(waved.points[0].y, still.points[0].y);
    // Steps the wave to its full duration of 1, so that the shake is measured without it.
    Frame();
    EXPECT_EQ(text->uc_EffectCount, 0);
    const int shake = Add(6);
    Float(shake, 650, 3.0f);
    Float(shake, 651, 0.0f);
    Float(shake, 652, 1.0f);
    MATH_srand(5);
    const float ox = Math_RandomFloat(-3.0f, 3.0f);
    // Seeding again with the same number makes the effect draw the value just taken as ox. The
    // horizontal offset must therefore be the first random number it asks for.
    MATH_srand(5);
    const TextDraw shaken = Frame();
    EXPECT_NEAR(shaken.points[4].x - still.points[4].x, ox, 1e-4f) << "k = 1 at the start";
    EXPECT_EQ(shaken.points[4].y, still.points[4].y);
}

TEST_F(LetterEffects, shouldHoldStillForEmptyRangesAndHiddenOrPausedStrings) {
    const int none = Add(1, 100, 2); // a letter code past the end: no letters
    // Shorter than one frame, so the effect would be gone after the next draw if its timer ran
    // without letters.
    Float(none, 150, 0.1f);
    EXPECT_EQ(Frame().colours, std::vector<uint32_t>(16, plain));
    EXPECT_EQ(text->uc_EffectCount, 1) << "no letters: never finished";
    TextObj_RemoveLetterEffect(object, -1);
    const int id = Add(1);
    Float(id, 150, 2.0f);
    TextObj_SetStringField(text, 0, TextObj_C_EffectsPaused);
    Frame();
    Frame();
    float t;
    // The timer is a float kept in a word array, so its bits are copied out rather than converted.
    std::memcpy(&t, &TextObj_FindLetterEffect(text, id)->aul_Param[1], 4);
    EXPECT_EQ(t, 0.0f) << "paused: the timer stands";
}

} // namespace
