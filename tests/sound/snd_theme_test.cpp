// Theme players over the recording tool: the parts given to the transition
// voice, the instances' offsets, the hand-over to a queued theme and its
// multitrack fades. A part boundary is the two notifications the voice sends:
// the next part is needed, then it has begun.
#include "sound/library/SNDcomposite.h"
#include "sound/library/SNDplatform.h"
#include "sound/tool/SNDtheme.h"

#include "sound/snd_voice_fixture.h"

#include <cstring>
#include <vector>

namespace snd_theme {

using snd_test::VoiceTest;

constexpr SND_tdstReal kSilence = SND_tdstReal(0xFFA00000);

struct PartSpec {
    SoundResource *resource;
    int32_t blockStart = 0, blockEnd = 0, repeat = 0;
};

struct ThemeSpec {
    int32_t loopBack = 0, noLoop = 0, special = -1, switchMode = 0, trackMask = 0, immediate = 0;
    SND_tdstReal fadeIn = 0, fadeOut = 0;
};

class ThemeTest : public VoiceTest {
protected:
    // A sample part lasting seconds.
    SoundResource *Part(int32_t id, int32_t seconds) {
        SoundResource *part = Leaf(id);
        part->st_Sample.st_Part.ul_SecondLength = uint32_t(10 * seconds);
        return part;
    }
    // A multitrack part of two tracks on channel 7, lasting 5 s.
    SoundResource *MultiTrackPart(int32_t id) {
        SoundResource *part = Leaf(id, TYPE_MULTITRACK);
        part->st_MultiTrack.l_TrackCount = 2;
        part->st_MultiTrack.l_ChannelId = 7;
        part->st_MultiTrack.p_Tracks = reinterpret_cast<const uint8_t *>(kTracks);
        return part;
    }
    SoundResource *Theme(int32_t id, const std::vector<PartSpec> &parts, const ThemeSpec &spec = {}) {
        SoundResource *resource = Record(id, TYPE_THEME);
        auto *theme = const_cast<SND_tdstThemeRecord *>(SND_fn_pstThemeSnd(resource));
        theme->l_PartCount = theme->l_PartCount2 = int32_t(parts.size());
        theme->p_Parts = static_cast<SND_tdstThemePart *>(
            SND_fn_pvMallocSnd_Real(uint32_t(parts.size() * sizeof(SND_tdstThemePart)), nullptr));
        for (size_t i = 0; i < parts.size(); ++i)
            theme->p_Parts[i] = {parts[i].resource, parts[i].blockStart, parts[i].blockEnd, parts[i].repeat, 0};
        theme->p_Special = spec.special >= 0 ? &theme->p_Parts[spec.special] : nullptr;
        theme->l_LoopBack = spec.loopBack;
        theme->l_NoLoop = spec.noLoop;
        theme->l_SwitchMode = spec.switchMode;
        theme->l_TrackMask = spec.trackMask;
        theme->l_ImmediateFade = spec.immediate;
        theme->r_FadeIn = spec.fadeIn;
        theme->r_FadeOut = spec.fadeOut;
        theme->l_FadeOutCurve = 2;
        return resource;
    }
    SND_tdhKindVoice Play(SoundResource *theme, int32_t channel = 3) {
        SoundPlayParams params = Flat();
        return SND_fn_pvThemeManagerPlaySnd(channel, theme, &params, 0);
    }
    // One part boundary of the first player's voice.
    void Boundary() {
        m_Tool.m_PartNeeded(1);
        m_Tool.m_PartSwitched(1);
    }
    // The resources the voice was given: its first part, then each next part.
    std::vector<int32_t> Given() const {
        std::vector<int32_t> ids;
        for (const std::string &call : m_Tool.m_Calls)
            if (call.rfind("play ", 0) == 0) ids.push_back(std::stoi(call.substr(5)));
        ids.insert(ids.end(), m_Tool.m_NextIds.begin(), m_Tool.m_NextIds.end());
        return ids;
    }
    static constexpr SND_tdstTrackRecord kTracks[2] = {{10, 16, 1, 1, 0, 50}, {10, 16, 1, 1, 0, 50}};
};

TEST_F(ThemeTest, ALoopBackToThePartAfterTheFirstReplaysTheRestWithTheFirstPartsOffset) {
    SoundResource *a = Part(1, 2), *b = Part(2, 3), *c = Part(3, 4);
    SND_tdhKindVoice played = Play(Theme(10, {{a}, {b}, {c}}, {.loopBack = 1}));
    ASSERT_NE(played, SND_C_NoKindVoice);
    ASSERT_NE(m_Tool.m_PartNeeded, nullptr);
    std::vector<SND_tdstReal> offsetsAtB;
    for (int i = 0; i < 6; ++i) {
        Boundary();
        if (Given().back() == 2) offsetsAtB.push_back(SND_fn_rThemeManagerPositionSnd(played));
    }
    EXPECT_EQ(Given(), (std::vector<int32_t>{1, 2, 3, 2, 3, 2, 3}));
    EXPECT_EQ(offsetsAtB, (std::vector<SND_tdstReal>{2 * SND_C_One, 2 * SND_C_One, 2 * SND_C_One}));
    EXPECT_EQ(SND_fn_bThemeManagerIsPlayingSnd(played), 1);
}

TEST_F(ThemeTest, ANonLoopingThemePlaysItsPartsThenItsEndingAndEnds) {
    SoundResource *a = Part(1, 1), *b = Part(2, 1), *e = Part(9, 1);
    Play(Theme(10, {{a}, {b}, {e}}, {.noLoop = 1, .special = 2}));
    for (int i = 0; i < 4; ++i) Boundary();
    EXPECT_EQ(Given(), (std::vector<int32_t>{1, 2, 9}));
}

TEST_F(ThemeTest, RepeatBlocksExpandAsTheDataIsAuthored) {
    SoundResource *x = Part(1, 1), *s = Part(2, 1), *t = Part(3, 1), *u = Part(4, 1);
    // A one-part block plays its count; a longer block opened by a start flag plays count + 1 times.
    std::vector<std::pair<std::vector<PartSpec>, std::vector<int32_t>>> cases = {
        {{{x, 1, 1, 3}, {u}}, {1, 1, 1, 4}},
        {{{s, 1, 0, 2}, {t, 0, 1, 0}, {u}}, {2, 3, 2, 3, 2, 3, 4}},
    };
    int32_t channel = 20;
    for (auto &[parts, expected] : cases) {
        m_Tool.m_Calls.clear();
        m_Tool.m_NextIds.clear();
        SND_tdhKindVoice played = Play(Theme(100 + channel, parts, {.noLoop = 1}), channel);
        for (size_t i = 0; i < expected.size() + 1; ++i) {
            m_Tool.m_PartNeeded(channel - 19);
            m_Tool.m_PartSwitched(channel - 19);
        }
        EXPECT_EQ(Given(), expected);
        SND_fn_vThemeManagerStopSnd(played);
        ++channel;
    }
}

TEST_F(ThemeTest, ASynchronisedSwitchStartsTheQueuedThemeAtTheFollowingIndex) {
    SoundResource *a = Part(1, 2), *b = Part(2, 2), *c = Part(3, 2);
    SoundResource *p = Part(11, 3), *q = Part(12, 4), *r = Part(13, 5);
    SND_tdhKindVoice first = Play(Theme(10, {{a}, {b}, {c}}));
    Boundary(); // B plays: index 1
    const size_t voices = m_Tool.m_Voices.size();
    SND_tdhKindVoice second = Play(Theme(20, {{p}, {q}, {r}}, {.switchMode = 3}));
    ASSERT_NE(second, SND_C_NoKindVoice);
    EXPECT_EQ(m_Tool.m_Voices.size(), voices); // a playing player only queues
    EXPECT_EQ(SND_fn_bThemeManagerIsPlayingSnd(second), 1);
    Boundary();
    EXPECT_EQ(Given(), (std::vector<int32_t>{1, 2, 13}));
    EXPECT_EQ(SND_fn_rThemeManagerPositionSnd(second), 7 * SND_C_One); // P and Q before R
    // The first theme is retired and, once ended, names nothing.
    EXPECT_EQ(SND_fn_bThemeManagerIsPlayingSnd(first), 0);
    SND_fn_vThemeManagerStopSnd(first);
    EXPECT_EQ(m_Tool.Alive(), 1);
    EXPECT_EQ(SND_fn_bThemeManagerIsPlayingSnd(second), 1);
}

TEST_F(ThemeTest, PlayOnAnEndedPlayerStartsAVoiceAgain) {
    SoundResource *a = Part(1, 1);
    SND_tdhKindVoice played = Play(Theme(10, {{a}}, {.noLoop = 1}));
    Boundary(); // nothing follows: the player ends
    m_Tool.End(1);
    SoundPlayParams params = Flat();
    EXPECT_EQ(SND_fn_bThemeManagerUpdateSnd(played, &params), 0); // the voice is dropped
    SND_tdhKindVoice again = Play(Theme(11, {{a}}, {.noLoop = 1}));
    ASSERT_NE(again, SND_C_NoKindVoice);
    EXPECT_EQ(m_Tool.m_Voices.size(), 2u);
    EXPECT_EQ(SND_fn_bThemeManagerIsPlayingSnd(again), 1);
}

TEST_F(ThemeTest, AThemeWithoutALoadedPartOrWithTooLongAListStartsNothing) {
    SoundResource *a = Part(1, 1);
    EXPECT_EQ(Play(Theme(10, {{a, 1, 1, 4097}})), SND_C_NoKindVoice);
    EXPECT_TRUE(m_Reports.Has(8, "Theme 0xa has more than 4096 parts to play: refused."));
    a->st_Header.l_Loaded = 0;
    EXPECT_EQ(Play(Theme(11, {{a}})), SND_C_NoKindVoice);
    EXPECT_TRUE(m_Tool.m_Voices.empty());
    EXPECT_NE(Play(Theme(12, {{Part(2, 1), 1, 1, 4096}})), SND_C_NoKindVoice); // the limit itself plays
}

TEST_F(ThemeTest, HandOverFadesTakeTheMaskedTracksDownAndTheNextThemeBringsThemBack) {
    struct Case {
        const char *what;
        int32_t immediate;
        SND_tdstReal position; // of the voice in the 5 s part when the next theme is queued
        SND_tdstReal expected; // the fade's duration at once, or -1 when it waits for UpdateFades
    };
    int32_t key = 0; // each case makes a new player
    for (Case c : {Case{"immediate", 1, 0, SND_C_One}, Case{"near the end", 0, 9 * SND_C_One / 2, SND_C_One / 2},
                   Case{"pending", 0, SND_C_One, -1}}) {
        SCOPED_TRACE(c.what);
        m_Tool.m_TrackFades.clear();
        const int32_t channel = 30 + ++key;
        SoundResource *m = MultiTrackPart(50 + channel), *n = MultiTrackPart(80 + channel);
        SND_tdhKindVoice first =
            Play(Theme(100 + channel, {{m}}, {.trackMask = 1, .immediate = c.immediate, .fadeOut = SND_C_One}), channel);
        m_Tool.m_Voices.back().r_Position = c.position;
        SND_tdhKindVoice second =
            Play(Theme(200 + channel, {{n}}, {.switchMode = 3, .trackMask = 2, .fadeIn = 2 * SND_C_One}), channel);
        ASSERT_NE(second, SND_C_NoKindVoice);
        if (c.expected < 0) {
            EXPECT_TRUE(m_Tool.m_TrackFades.empty());
            m_Tool.m_Voices.back().r_Position = 17 * SND_C_One / 4; // 0.75 s left
            SND_fn_vStepThemePlayersSnd();
        }
        ASSERT_EQ(m_Tool.m_TrackFades.size(), 1u); // track 0 alone is masked
        const auto &fade = m_Tool.m_TrackFades[0];
        EXPECT_EQ(fade.r_Level, kSilence);
        EXPECT_EQ(fade.r_Duration, c.expected < 0 ? 3 * SND_C_One / 4 : c.expected);
        EXPECT_EQ(fade.l_Track, 0);
        EXPECT_EQ(fade.l_Channel, 7);
        EXPECT_EQ(fade.l_Curve, 2);
        // The next theme takes over: its masked track returns over its fade-in, the other at once.
        m_Tool.m_TrackFades.clear();
        m_Tool.m_PartNeeded(key);
        m_Tool.m_PartSwitched(key);
        ASSERT_EQ(m_Tool.m_TrackFades.size(), 2u);
        EXPECT_EQ(m_Tool.m_TrackFades[0].l_Track, 0);
        EXPECT_EQ(m_Tool.m_TrackFades[0].r_Duration, 0);
        EXPECT_EQ(m_Tool.m_TrackFades[1].l_Track, 1);
        EXPECT_EQ(m_Tool.m_TrackFades[1].r_Duration, 2 * SND_C_One);
        for (const auto &restored : m_Tool.m_TrackFades) EXPECT_EQ(restored.r_Level, 0);
        EXPECT_EQ(SND_fn_bThemeManagerIsPlayingSnd(first), 0);
        SND_fn_vThemeManagerStopSnd(second);
    }
}

TEST_F(ThemeTest, AHandOverFadeWaitsWhileAPartIsQueuedOnTheVoice) {
    SoundResource *m = MultiTrackPart(50), *n = MultiTrackPart(51);
    Play(Theme(100, {{m}}, {.trackMask = 1, .fadeOut = SND_C_One}));
    m_Tool.m_Voices.back().r_Position = 9 * SND_C_One / 2;
    m_Tool.m_PartNeeded(1); // the loop's next part is queued on the voice
    Play(Theme(200, {{n}}, {.switchMode = 3, .trackMask = 1}));
    for (int frame = 0; frame < 3; ++frame) SND_fn_vStepThemePlayersSnd();
    EXPECT_TRUE(m_Tool.m_TrackFades.empty()); // blocked, though the time left is under the fade-out
    m_Tool.m_PartSwitched(1);
    m_Tool.m_PartNeeded(1); // the queued theme's part goes to the voice
    EXPECT_EQ(m_Tool.m_NextIds, (std::vector<int32_t>{50, 51}));
}

} // namespace snd_theme
