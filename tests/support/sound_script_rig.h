// The sound library over the sound tests' recording tool, for the tests of
// script code that plays sounds: the engine's listener and groups made by the
// start-up's own functions, events given by their own words (editor ids not
// in use), the music-state and voice managers and the object sound slots. A
// millisecond clock the test steps drives the library and game time. Start
// after the test world's set-up, Stop before its tear-down.
#pragma once

#include <cstdint>

#include "sound/snd_voice_fixture.h"

struct SoundScriptRig : snd_test::VoiceTest {
    void TestBody() override {}
    using VoiceTest::Event;
    using VoiceTest::Leaf;
    using VoiceTest::m_Records;
    using VoiceTest::m_Reports;
    using VoiceTest::m_Tool;
    using VoiceTest::Play;
    using VoiceTest::Point;
    using VoiceTest::SetUp;
    using VoiceTest::TearDown;

    void Start();
    void Stop();
    // The word scripts name the event by.
    static uint32_t Word(const SoundEvent *event);

    static uint64_t s_Ms;
};
