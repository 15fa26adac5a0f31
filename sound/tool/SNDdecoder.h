// Decoders: the nodes that turn a reader's bytes (format kind 2) into 16-bit
// PCM frames. TPcm passes 16-bit data through; TImaAdpcm decodes the
// library's IMA-ADPCM variant (a 28-byte header, ten raw frames, then 4-bit
// codes, mono high nibble first); TAdpcm decodes the library's adaptive ADPCM
// streams (a 48-byte header after 8 ignored bytes, a key record of channel
// states before every group of blocks, 4-bit or 6-bit codes, 1, 2, 4 or 6
// channels). Every count a header gives is checked before a buffer is sized
// from it. A decoder names itself as the caller of its input's pulls: a
// multitrack's demultiplexer tells its tracks apart by it. Pulled on the
// renderer's tick under the tool lock.
#pragma once

#include "sound/tool/SNDadpcmcore.h"
#include "sound/tool/SNDnode.h"

enum : int32_t { SND_C_DecoderPcm = 1, SND_C_DecoderAdpcm = 2, SND_C_DecoderIma = 3, SND_C_DecoderNone = 4 };

class TDecoder : public SoundSingleInputNode {
public:
    int32_t IsInputFormatAccepted(const SND_tdstOutputFormat *format) override;
    // Bytes taken from the input for one source buffer.
    virtual uint32_t GetReadSize() = 0;

    SND_tdstResourceHeader *m_pResource = nullptr;
};

// -1 and no decoder, or 0 and the decoder made for the output format.
int32_t Create_TDecoder(TDecoder **decoder, const SND_tdstOutputFormat *format, int32_t type,
                        SND_tdstResourceHeader *resource);

class TPcm : public TDecoder {
public:
    int32_t SetFormat(const SND_tdstOutputFormat *format) override;
    void SetPosition(SND_tdstReal seconds) override;
    SND_tdstReal GetPosition() override;
    int32_t GetData(const SND_tdstRequest *request, uint32_t *frames, void *caller) override;
    uint32_t GetReadSize() override;

    uint32_t m_ulShift = 0; // the channel count: a frame is 1 << channels bytes
    SND_tdstRequest m_stRequest{};
};

class TImaAdpcm : public TDecoder {
public:
    int32_t SetFormat(const SND_tdstOutputFormat *format) override;
    SND_tdstReal GetPosition() override;
    int32_t GetData(const SND_tdstRequest *request, uint32_t *frames, void *caller) override;
    void Reset() override;
    uint32_t GetReadSize() override;
    ~TImaAdpcm() override;

    uint32_t m_ulShift = 0;
    int32_t m_lStereo = 0;
    uint8_t *m_pInputBuffer = nullptr;
    uint32_t m_ulInputSize = 0;
    SND_tdstImaState m_astState[2] = {};
    uint8_t m_aHeader[28] = {};
    int32_t m_lHeaderRead = 0;
    uint32_t m_ulRawFrames = 10;
    int16_t m_wHeld = 0;
    int32_t m_lHeld = 0;
    int32_t m_lTailPending = 0;
    int32_t m_lTailDone = 0;
    uint32_t m_ulDecoded = 0;

private:
    bool ReadHeader();
    // Writes the held sample and then the tail sample while they fit; false when one is left.
    bool FlushEnd(int16_t *out, uint32_t &written, uint32_t limit);
};

class TAdpcm : public TDecoder {
public:
    int32_t IsFormatValid(const SND_tdstOutputFormat *format) override;
    int32_t SetFormat(const SND_tdstOutputFormat *format) override;
    void SetPosition(SND_tdstReal seconds) override;
    SND_tdstReal GetPosition() override;
    int32_t GetData(const SND_tdstRequest *request, uint32_t *frames, void *caller) override;
    void Reset() override;
    uint32_t GetReadSize() override;
    ~TAdpcm() override;

    struct Block {
        uint32_t ul_Mode, ul_Channels, ul_Bits, ul_Separate, ul_SamplesPerBlock, ul_BlocksPerKey;
    };
    uint8_t m_aHeader[48] = {};
    Block m_stBlock{};
    uint32_t m_ulTotalFrames = 0, m_ulBlockCount = 0, m_ulLastSamples = 0;
    SND_tdstAdpcmState m_astStates[6] = {};
    uint8_t *m_pBlock = nullptr;
    uint32_t m_ulBlockCapacity = 0;
    uint32_t *m_pCodes = nullptr;
    uint32_t m_ulCodeCapacity = 0;
    int16_t *m_pFrames = nullptr;
    uint32_t m_ulFrameCapacity = 0;
    // A key record cut across two reads (6 channels of 52 bytes at most).
    uint8_t m_aCarry[6 * SND_C_AdpcmStateSize] = {};
    uint32_t m_ulCarried = 0;
    uint32_t m_ulBlockIndex = 0;
    uint32_t m_ulKeyIn = 0; // blocks since the last key record
    int32_t m_lKeyDue = 0;
    int32_t m_lApplyKey = 0; // the next key record loads the channel states
    int32_t m_lLeadFrame = 0; // the next key record gives the stream's first frame
    int32_t m_lRefused = 0; // a channel layout the decoder cannot play
    uint32_t m_ulReady = 0, m_ulReadyAt = 0; // decoded frames held, and the first of them
    uint64_t m_ullHandedOut = 0;
    uint32_t m_ulSkip = 0;
    int32_t m_lSeekPending = 0;
    uint64_t m_ullSeekTarget = 0;
    int32_t m_lEndPending = 0;
    int32_t m_lHeaderRead = 0;

private:
    int32_t ReadHeader();
    uint32_t BlockBytes(uint32_t block) const;
    uint32_t BlockSamples(uint32_t block) const;
    void Seek();
    // 0 read, or the input's code when the record is not complete.
    int32_t ReadKeyRecord(int32_t &last);
    bool DecodeBlock(uint32_t bytes, uint32_t samples);
    uint32_t LeadFrames() const;
};
