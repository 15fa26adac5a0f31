// A recording tool for the voice layer: the sound manager's plays, updates,
// stops, pauses and positions are recorded per voice; a test ends a voice or
// makes its plays fail. Resources are memory records built by hand.
#pragma once

#include "sound/library/SNDcomposite.h"
#include "sound/library/SNDevent.h"
#include "sound/library/SNDmicro.h"
#include "sound/library/SNDparams.h"
#include "sound/library/SNDres.h"
#include "sound/library/SNDvoice.h"

#include "sound/snd_reports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace snd_test {

struct ToolVoiceRecord {
    int32_t l_ResourceId;
    bool b_Alive = true;
    bool b_Paused = false;
    bool b_Transition = false;
    SND_tdstReal r_Position = 0;
    SoundPlayParams st_Params{};
};

struct RecordingTool {
    std::vector<ToolVoiceRecord> m_Voices; // tool voice n is m_Voices[n - 1]
    std::vector<std::string> m_Calls;
    std::vector<SND_tdstListener> m_Listeners; // every listener state handed over, in order
    bool m_FailPlays = false;
    bool m_RefuseCreate = false; // the manager is not made
    bool m_EndAtOnce = false; // new voices report ended from their first poll
    int32_t m_SetNextAnswer = 1;
    std::vector<int32_t> m_NextIds; // resources handed to transition voices as their next part
    // The transition notifications registered, and every track fade asked for.
    SND_tdpfn_TransitionNotify m_PartNeeded = nullptr, m_PartSwitched = nullptr;
    struct TrackFade {
        SND_tdstReal r_Level, r_Duration;
        int32_t l_Curve, l_Track, l_Channel;
    };
    std::vector<TrackFade> m_TrackFades;
    // Ids of resources played, in order.
    std::vector<int32_t> Played() const;
    ToolVoiceRecord &Voice(SND_tdhToolVoice voice) { return m_Voices[size_t(reinterpret_cast<intptr_t>(voice)) - 1]; }
    // Ends every live voice playing the resource.
    void End(int32_t resourceId);
    int32_t Alive() const;
};

class VoiceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A loaded record of a tool kind (sample, multitrack, silence) with this id.
    SoundResource *Leaf(int32_t id, int32_t kind = TYPE_SAMPLE);
    SoundResource *Record(int32_t id, int32_t kind);
    static SoundPlayParams Flat();
    // The tool voice behind a sound voice that plays a tool kind.
    ToolVoiceRecord &ToolOf(SND_tdhSndVoice voice);
    // A loaded event record of the type (freed at tear-down, after every sound stopped).
    SoundEvent *Event(uint32_t id, int32_t type);
    static void Point(SoundEvent *event, uint32_t byte, const void *to);
    // A play event of a loaded sample; fade-on-stop and channel sharing as given.
    SoundEvent *Play(uint32_t id, int32_t fadeOnStop = 1, int32_t shareChannel = 0);
    // A StopNGo: target (or none), go event, fade duration, go-at-once and all-of-object flags.
    SoundEvent *StopNGo(uint32_t id, SoundEvent *target, SoundEvent *go, SND_tdstReal duration, int32_t allOfObject);

    RecordingTool m_Tool;
    Reports m_Reports;
    std::vector<SoundResource *> m_Records;
    std::vector<SoundEvent *> m_Events;
};

} // namespace snd_test
