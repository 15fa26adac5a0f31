// Static buffers: the resumable jobs that make a sample's device buffers and
// fill them, at most 66688 bytes a step: the buffer write, the attack-and-loop
// creation, the buffer-pair job and the resource preparation job. Every
// status is 1 failed, 2 in progress, 3 done. Jobs run on their caller's
// thread; the audio layer's lock covers creation, Lock and Unlock.
#pragma once

#include "sound/tool/RDrenderer.h"

constexpr uint32_t RD_C_WriteStep = 66688;

struct RD_tdstBufferWrite {
    const uint8_t *p_Source;
    uint32_t m_dwNbBytes;
    uint32_t m_dwBytes1, m_dwBytes2;
    void *m_lpvPtr1, *m_lpvPtr2;
    uint32_t ul_Copied1, ul_Copied2;
    int32_t l_State; // 0 new, 1 locked and copying, 2 all copied, 3 failed, 4 done
    RD_tdstBuffer *p_Buffer;
};
// A write handle, or null ("Problem while Allocating memory." reported).
RD_tdstBufferWrite *RD_fn_pStartBufferWrite(RD_tdstBuffer *buffer, const uint8_t *data, uint32_t bytes);
// One step; the handle is destroyed once the status is not 2. Null: reported, 0.
int32_t RD_fn_lPollBufferWrite(RD_tdstBufferWrite *write);

struct RD_tdstBufferCreation {
    RD_tdstBufferWrite *p_Write;
    uint32_t ul_AttackBytes, ul_LoopBytes;
    int32_t l_3D;
    RDSound3D *p_Renderer;
    RD_tdstBuffer st_Attack, st_Loop;
    plat::audio::WaveFormat st_Format;
    int32_t l_State; // 0..7
    const uint8_t *p_Data;
    SND_tdstSampleRecord *p_Resource;

    void Init(RDSound3D *renderer, SND_tdstSampleRecord *record);
    void Step();
    int32_t Status() const;
    void Abort();
};

struct RD_tdstPairJob {
    RD_tdstBufferPair *p_Pair;
    RD_tdstBufferCreation *p_Creation;
    SND_tdstSampleRecord *p_Resource;
    int32_t l_Preallocated;
    int32_t l_State; // 0 creating, 1 buffers ready, 2 failed, 3 done

    // Null when memory is full.
    static RD_tdstPairJob *Create(RDSound3D *renderer, SND_tdstSampleRecord *record, int32_t preallocated);
    void Step();
    int32_t Status() const;
    ~RD_tdstPairJob();
};

// Steps a pair job until it ends: the pair, or null.
RD_tdstBufferPair *RD_fn_pMakeBufferPair(RDSound3D *renderer, SND_tdstSampleRecord *record, int32_t preallocated);

struct RD_tdstPreparation {
    RD_tdstPairJob *p_Job;
    const void *p_Stored;
    SND_tdstSampleRecord *p_Resource;
    uint8_t *p_Data;
    RDSound3D *p_Renderer;
    int32_t l_State; // 0 fill, 1 next pair, 2 wait for pair, 3 failed, 4 done
    int32_t l_Next;

    void Step();
    int32_t Status() const;
};

// The record's fields from its stored record: a software-mixed flag forced
// for a streamed sample (the preparation copies it unchanged) and the sample
// counts computed from the bytes for hardware samples.
void RD_fn_vFillSampleFields(const void *stored, SND_tdstSampleRecord *record, bool preparation);
// A hardware sample's data, instance limit, pair array and own voice list; 0 when memory is full.
int32_t RD_fn_bSetUpHardwareSample(const void *stored, SND_tdstSampleRecord *record, uint8_t *data);
