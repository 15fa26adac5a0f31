// Resource readers, the first node of every software voice chain: SMemory
// hands out a part that lies in memory, SStream a part of a file of the sound
// disks through the asynchronous stream reads, keeping the next request
// fetched ahead so a part restarts or continues without a gap. Both answer
// byte streams (format kind 2). Which one serves a part is chosen by the
// description's streamed flag alone (the name and the data pointer share
// their place), and each refuses a description of the other kind.
//
// The streaming register limits how many streams fetch from disk at once
// (the tool state's maximum). Readers are opened and destroyed on the game
// thread and also from the tick thread inside the mixer's pull (when a part
// ends and the next is opened); every change of the register and the stream
// table happens under the tool lock.
#pragma once

#include "sound/library/SNDplatform.h"
#include "sound/tool/SNDnode.h"

class SStream : public SoundLeafNode {
public:
    // 0 and the reader, or -1 (out of memory reported; a refused open destroys it).
    static int32_t Create(const SoundPartDesc *description, SND_tdstResourceHeader *resource, SStream **reader);
    int32_t IsInputFormatAccepted(const SND_tdstOutputFormat *format) override;
    void SetPositionBytes(int32_t bytes) override;
    int32_t GetPositionBytes() override;
    int32_t GetBytes(const SND_tdstRequest *request, uint32_t *count, void *caller) override;
    int32_t Open(const SoundPartDesc *description) override;
    int32_t Bind(const SoundPartDesc *description, SND_tdstResourceHeader *resource) override;
    ~SStream() override;

    SND_tdstResourceHeader *m_pResource = nullptr;
    SND_tdhStreamAsync m_hNext = SND_C_InvalidStream;
    SND_tdhStreamAsync m_hCurrent = SND_C_InvalidStream;
    uint32_t m_ulBytePosition = 0;
    int32_t m_lRestart = 0;
    uint32_t m_ulNextLength = 0, m_ulCurrentLength = 0;
    uint32_t m_ulNextRemaining = 0, m_ulCurrentRemaining = 0;
    int32_t m_lCounted = 0;

private:
    int32_t ReadCurrent(const SND_tdstRequest *request, uint32_t *count);
    int32_t ReadNext(const SND_tdstRequest *request, uint32_t *count);
    void EndCurrent();
    void Leave();
    static void Close(SND_tdhStreamAsync &stream);
};

class SMemory : public SoundLeafNode {
public:
    // 0 and the reader, or -1.
    static int32_t Create(const SoundPartDesc *description, SND_tdstResourceHeader *resource, SMemory **reader);
    int32_t IsInputFormatAccepted(const SND_tdstOutputFormat *format) override;
    void SetPositionBytes(int32_t bytes) override;
    int32_t GetPositionBytes() override;
    int32_t GetBytes(const SND_tdstRequest *request, uint32_t *count, void *caller) override;
    int32_t Open(const SoundPartDesc *description) override;
    int32_t Bind(const SoundPartDesc *description, SND_tdstResourceHeader *resource) override;
    void SetPosByte(int32_t position);

    SND_tdstResourceHeader *m_pResource = nullptr;
    uint32_t m_ulPosition = 0;
    SoundPartDesc m_stDescription{};
    int32_t m_lNearEnd = 0;
    uint32_t m_ulNearEndThreshold = 0;
};

// The streaming register: the number of counted streams and the ids of the
// first 16 counted (entry i: the one counted when the number was i).
constexpr int32_t SND_C_StreamIdTable = 16;
int32_t SND_fn_lGetStreamingCountSnd();
// Passes when below the maximum; else reports the refusal and answers 0.
int32_t SND_fn_bCheckStreamingLimitSnd(int32_t id);
void SND_fn_vEnterStreamingSnd(int32_t id);
void SND_fn_vLeaveStreamingSnd();
// The stream table, when a project is loaded and unloaded.
int32_t SND_fn_bStartStreamTableSnd();
void SND_fn_vStopStreamTableSnd();
