// A fatal refusal while the renderer's thread mixes voices on the default
// output (OpenAL Soft's null driver in tests): the process ends with the
// fatal code every time, and no exit handler runs behind the thread's back.
#include "base/errormanager.h"
#include "base/log.h"
#include "sound/library/SNDthread.h"
#include "sound/library/SNDtool.h"
#include "sound/tool/RDrenderer.h"

#include "sound/snd_renderer_fixture.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using snd_test::RendererTest;

const SND_tdstInitStruct kStart{nullptr, nullptr, nullptr};

// Static destructors and exit handlers free what the renderer's thread uses;
// one that runs turns the exit code into its own.
constexpr int kExitHandlerRan = 3;
void MarkExitHandler() { std::_Exit(kExitHandlerRan); }

enum class Refusal { Assert, ErrorManager };

class FatalWhileRendering : public RendererTest {
protected:
    FatalWhileRendering() { m_MakeRenderer = false; }

    // A one-second software tone, filled by a renderer of the test's own that ends before the refusals.
    void SetUp() override {
        RendererTest::SetUp();
        MakeRenderer();
        datakit::StoredSample stored;
        stored.m_Id = 1;
        stored.m_SoftwareMixed = 1;
        stored.m_Encoding = 1;
        stored.m_AttackSamples = kRate;
        stored.m_AttackBytes = 2 * kRate;
        m_Sample = reinterpret_cast<SoundResource *>(Sample(stored, ToneBytes(441, kRate, kRate)));
        RDSound3D::Stop(&m_Renderer);
    }

    // Starts the library's renderer with its thread, plays voices, and refuses once the thread mixes.
    [[noreturn]] void RefuseWhileRendering(Refusal refusal) {
        {
            SND_tdstSoundLock lock;
            if (SND_fn_bInitTool(&kStart) != 1) std::_Exit(1);
            SoundPlayParams params = snd_test::FlatParams();
            for (int voice = 0; voice < 4; ++voice) SND_fn_hPlayTool(m_Sample, &params, 0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // a tick or two of the thread
        std::atexit(MarkExitHandler);
        if (refusal == Refusal::Assert)
            ERR_AssertFailed(0, __FILE__, __LINE__, "", "Key does not exists (8a000256)", nullptr, 1);
        ErrorManager::GetInstance()->Fatal(ErrorManager::kDefaultChannel, __FILE__, __LINE__, "Refused");
    }

    SoundResource *m_Sample = nullptr;
};

TEST_F(FatalWhileRendering, EndsWithTheFatalCodeEveryTime) {
    struct Case {
        const char *name;
        Refusal refusal;
        const char *box;
    };
    const Case cases[] = {
        {"fatal box", Refusal::Assert, "Error detected: Key does not exists \\(8a000256\\)"},
        {"error manager", Refusal::ErrorManager, "Message: Refused"},
    };
    for (const Case &c : cases)
        for (int run = 0; run < 15; ++run)
            EXPECT_EXIT(RefuseWhileRendering(c.refusal), testing::ExitedWithCode(255), c.box) << c.name << ", run " << run;
}

} // namespace
