// The mixing graph: every node pulls 16-bit PCM (or, for readers, raw bytes)
// from its inputs with GetData / GetBytes and answers a data code with the
// count it delivered. Bottom to top: readers (SNDreader.h), decoders
// (SNDdecoder.h), the voice chain's resampler, gain and fade nodes, the output
// node (SNDchainnodes.h), the mixer (SNDmixer.h) and the master resampler.
//
// Nodes are C++ objects with the virtual operations in the graph's fixed
// order; they live in the sound library's memory (operator new below) and are
// destroyed through their virtual destructor. Their owners create, format,
// connect and destroy them under the sound lock; the renderer's tick pulls
// them under the tool lock. Nothing here locks by itself. Buffers are grown
// with SND_fn_bGrowBufferSnd and never shrunk.
#pragma once

#include "sound/library/SNDmaths.h"
#include "sound/library/SNDrecords.h"
#include "sound/library/SNDtool.h"

#include <cstddef>
#include <cstdint>

// Data codes of GetData (frames) and GetBytes (bytes).
enum : int32_t {
    SND_C_DataError = -1,
    SND_C_Data = 0,
    SND_C_DataPaused = 1,
    SND_C_DataEnded = 2,
    SND_C_DataSilence = 3,
    SND_C_DataLast = 4,
    SND_C_DataNearEnd = 5,
    SND_C_DataNotReady = 6,
    SND_C_DataSilenceEnded = 7,
    SND_C_DataSilenceNearEnd = 8,
};

// Node states.
enum : int32_t { SND_C_NodeRunning = 0, SND_C_NodePaused = 1, SND_C_NodeEnded = 2 };

// Positions: -1.0 unknown, -2.0 ended (16.16).
constexpr SND_tdstReal SND_C_PositionUnknown = -0x10000;
constexpr SND_tdstReal SND_C_PositionEnded = -0x20000;

constexpr uint32_t SND_C_FormatPcm = 1, SND_C_FormatByteStream = 2;

// A pull: at most ul_Count frames (or bytes) into p_Buffer.
struct SND_tdstRequest {
    uint32_t ul_Count;
    void *p_Buffer;
};

// Objects of the sound library's memory: new answers null when it is full.
struct SoundAllocated {
    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block) noexcept;
};

class SoundNode : public SoundAllocated {
public:
    SoundNode();
    virtual int32_t Connect(SoundNode *input) = 0;
    virtual int32_t Reconnect(SoundNode *input, int32_t connection) = 0;
    virtual int32_t Disconnect(int32_t connection) = 0;
    virtual int32_t IsInputFormatAccepted(const SND_tdstOutputFormat *format) = 0;
    virtual int32_t IsFormatValid(const SND_tdstOutputFormat *format);
    virtual int32_t SetFormat(const SND_tdstOutputFormat *format);
    virtual void SetVolume(SND_tdstReal level);
    virtual void SetPositionBytes(int32_t bytes);
    virtual int32_t GetPositionBytes();
    virtual void SetPosition(SND_tdstReal seconds);
    virtual SND_tdstReal GetPosition();
    // The graph's one operation without a name; no node gives it a meaning.
    virtual int32_t Unnamed();
    virtual int32_t HasEnded();
    virtual int32_t GetBytes(const SND_tdstRequest *request, uint32_t *count, void *caller);
    virtual int32_t GetData(const SND_tdstRequest *request, uint32_t *frames, void *caller);
    virtual void Reset();
    virtual ~SoundNode();

    // Running becomes paused; answers the previous state.
    int32_t Pause();
    // Paused becomes running.
    void Resume();
    void ReadFormat(SND_tdstOutputFormat *format) const;

    int32_t m_lState = SND_C_NodeRunning;
    int32_t m_lInputCount = 0;
    SND_tdstOutputFormat m_stFormat{};
};

// A node without inputs: the readers and the silence node.
class SoundLeafNode : public SoundNode {
public:
    int32_t Connect(SoundNode *input) override;
    int32_t Reconnect(SoundNode *input, int32_t connection) override;
    int32_t Disconnect(int32_t connection) override;
    int32_t IsInputFormatAccepted(const SND_tdstOutputFormat *format) override = 0;
    void SetPositionBytes(int32_t bytes) override = 0;
    int32_t GetPositionBytes() override = 0;
    int32_t GetBytes(const SND_tdstRequest *request, uint32_t *count, void *caller) override = 0;
    virtual int32_t Open(const SoundPartDesc *description) = 0;
    virtual int32_t Bind(const SoundPartDesc *description, SND_tdstResourceHeader *resource) = 0;

    int32_t m_lLeafWord = 0;
};

// A node with one input (connection number 0): Connect refuses a second input
// and a format IsInputFormatAccepted refuses; Reconnect puts the old input
// back when the new one is refused.
class SoundSingleInputNode : public SoundNode {
public:
    int32_t Connect(SoundNode *input) override;
    int32_t Reconnect(SoundNode *input, int32_t connection) override;
    int32_t Disconnect(int32_t connection) override;

    SoundNode *m_pInput = nullptr;
};

// The base of the resamplers: a step in 4.12 (4096 = 1.0) made of the pitch
// (4.12) and the ratio of the input's rate to the node's (16.16).
class SoundPitchNode : public SoundSingleInputNode {
public:
    int32_t Connect(SoundNode *input) override;
    int32_t IsInputFormatAccepted(const SND_tdstOutputFormat *format) override;
    int32_t SetFormat(const SND_tdstOutputFormat *format) override;
    void SetPosition(SND_tdstReal seconds) override;
    SND_tdstReal GetPosition() override;
    // Mode 1 asks for the fast kernels; 0 when the step does not allow them.
    virtual int32_t SetFastPath(int32_t mode);
    // 1 interpolates, 0 takes the nearest input sample.
    virtual void SetResamplerOption(int32_t option);
    // Nonzero when the step is not 1.0.
    virtual int32_t SetDynamicPitch(SND_tdstReal pitch);

    int32_t m_lStep = 4096;
    int32_t m_lPitch = 4096;
    SND_tdstReal m_rRatio = SND_C_One;
    int32_t m_lChannels = 0;
    int32_t m_lWord0 = 0;
    int32_t m_lFastPath = 1;
    int32_t m_lNearest = 0; // nearest-sample flag
    int32_t m_lWord1 = 1;
    uint32_t m_ulBytesPerFrame = 0;
    int32_t m_lOption = 1;
};

// Destroys a node through its destructor and clears the owner's pointer.
template <class Node> void SND_fn_vReleaseNode(Node *&node) {
    delete node;
    node = nullptr;
}

// Grows a block of the library's memory (8-byte aligned) to at least size
// bytes, never shrinking it; false (block kept) when memory is full.
bool SND_fn_bGrowBufferSnd(void *&block, uint32_t &capacity, uint64_t size);
void SND_fn_vFreeBufferSnd(void *&block, uint32_t &capacity);

// A format the graph carries: tag set, 16 bits, 1 or 2 channels.
bool SND_fn_bIsPcmFormatValid(const SND_tdstOutputFormat *format);

// The file name a resource's messages give: a streamed sample's or
// multitrack's part file, else "unknown".
const char *SND_fn_szResourceFileName(const SND_tdstResourceHeader *resource);

// The renderer's latency (seconds, 16.16) and the duration of one source
// buffer (decoders size their reads with it).
SND_tdstReal GetLatency();
SND_tdstReal GetSourceBufferDuration();

class SoundResampler;
class SoundMixer;
// The master resampler and the mixer, given the output format: 0 and the node, or -1.
int32_t SND_fn_lCreateMasterResampler(const SND_tdstOutputFormat *format, SoundResampler **node);
int32_t SND_fn_lCreateMixer(const SND_tdstOutputFormat *format, SoundMixer **node);
