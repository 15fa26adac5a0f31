// A PCM node for the sound benches: hands out a prepared buffer of frames in
// a loop, the least work a voice's chain can do.
#pragma once

#include "sound/tool/SNDnode.h"

#include <cstring>
#include <vector>

namespace bench {

class LoopSource : public SoundNode {
public:
    LoopSource(std::vector<int16_t> frames, uint16_t channels, uint32_t rate) : m_Frames(std::move(frames)) {
        m_stFormat = {SND_C_FormatPcm, 16, channels, rate};
    }
    int32_t Connect(SoundNode *) override { return -1; }
    int32_t Reconnect(SoundNode *, int32_t) override { return 0; }
    int32_t Disconnect(int32_t) override { return 0; }
    int32_t IsInputFormatAccepted(const SND_tdstOutputFormat *) override { return 0; }
    int32_t GetData(const SND_tdstRequest *request, uint32_t *frames, void *) override {
        size_t channels = m_stFormat.uw_Channels, total = m_Frames.size() / channels, done = 0;
        auto *out = static_cast<int16_t *>(request->p_Buffer);
        while (done < request->ul_Count) {
            size_t n = std::min(request->ul_Count - done, total - m_Position);
            std::memcpy(out + done * channels, m_Frames.data() + m_Position * channels, n * channels * 2);
            done += n;
            m_Position = (m_Position + n) % total;
        }
        *frames = request->ul_Count;
        return SND_C_Data;
    }

private:
    std::vector<int16_t> m_Frames;
    size_t m_Position = 0;
};

} // namespace bench
