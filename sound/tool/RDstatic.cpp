// The static buffer jobs: buffer writes, attack-and-loop creation, buffer
// pairs and the resource preparation.
#include "sound/tool/RDstatic.h"

#include "sound/library/SNDbytes.h"
#include "sound/library/SNDerror.h"
#include "sound/library/SNDplatform.h"
#include "sound/tool/RDresult.h"
#include "sound/tool/RDvoices.h"

#include <algorithm>
#include <cstring>
#include <new>

using namespace plat::audio;

namespace {

// The block comes from the sound heap, not from new, and T{} value-initializes it, so the jobs
// begin in state 0 with null pointers. Release such an object with Free below, never with delete.
template <class T> T *Allocate() {
    void *block = SND_fn_pvMallocSnd_Real(sizeof(T), nullptr);
    return block ? new (block) T{} : nullptr;
}

// Runs the destructor by hand because the object was built with placement new. For a pair job that
// destructor does real work: it aborts the creation and destroys the pair still attached to it.
template <class T> void Free(T *object) {
    if (!object) return;
    object->~T();
    SND_fn_vFreeSnd(object);
}

} // namespace

// Buffer writes.

RD_tdstBufferWrite *RD_fn_pStartBufferWrite(RD_tdstBuffer *buffer, const uint8_t *data, uint32_t bytes) {
    auto *write = Allocate<RD_tdstBufferWrite>();
    if (!write) {
        SND_fn_vDisplayErrorEx(10, "Problem while Allocating memory.", 3);
        return nullptr;
    }
    // Only the pointer is kept, so the source bytes must stay in place until the write has ended.
    // Nothing is locked yet; the first poll does that.
    write->p_Source = data;
    write->m_dwNbBytes = bytes;
    write->p_Buffer = buffer;
    return write;
}

// The state tests follow one another without else, so one call can lock, copy, and unlock. A
// 150000-byte write into a single region copies 66688, 66688 and 16624 bytes in three polls, and
// the third also unlocks and returns 3.
int32_t RD_fn_lPollBufferWrite(RD_tdstBufferWrite *write) {
    if (!write) {
        SND_fn_vDisplayError(8, "Invalid async DirectSound buffer write data handle.");
        return 0;
    }
    if (write->l_State == 0) {
        write->l_State = RD_fn_bCheckResult(write->p_Buffer->p_Buffer->Lock(0, write->m_dwNbBytes, &write->m_lpvPtr1,
                                                                            &write->m_dwBytes1, &write->m_lpvPtr2,
                                                                            &write->m_dwBytes2),
                                            "m_lpDSBuffer8->Lock(0, m_dwNbBytes, &m_lpvPtr1, &m_dwBytes1, &m_lpvPtr2, "
                                            "&m_dwBytes2, 0)")
                             ? 1
                             : 3;
    }
    if (write->l_State == 1) {
        // Lock may hand back the range in two parts. Each call copies from one part only, and the
        // second part's source begins m_dwBytes1 bytes into the data.
        if (write->ul_Copied1 < write->m_dwBytes1) {
            uint32_t n = std::min(write->m_dwBytes1 - write->ul_Copied1, RD_C_WriteStep);
            std::memcpy(static_cast<uint8_t *>(write->m_lpvPtr1) + write->ul_Copied1,
                        write->p_Source + write->ul_Copied1, n);
            write->ul_Copied1 += n;
        } else if (write->ul_Copied2 < write->m_dwBytes2) {
            uint32_t n = std::min(write->m_dwBytes2 - write->ul_Copied2, RD_C_WriteStep);
            std::memcpy(static_cast<uint8_t *>(write->m_lpvPtr2) + write->ul_Copied2,
                        write->p_Source + write->m_dwBytes1 + write->ul_Copied2, n);
            write->ul_Copied2 += n;
        }
        // Tested after the copy so that the step with the last chunk goes straight on to Unlock. A
        // lock of zero bytes passes at once.
        if (write->ul_Copied1 == write->m_dwBytes1 && write->ul_Copied2 == write->m_dwBytes2) write->l_State = 2;
    }
    if (write->l_State == 2)
        write->l_State = RD_fn_bCheckResult(write->p_Buffer->p_Buffer->Unlock(),
                                            "m_lpDSBuffer8->Unlock(m_lpvPtr1, m_dwBytes1, m_lpvPtr2, m_dwBytes2)")
                             ? 4
                             : 3;
    int32_t status = write->l_State == 3 ? 1 : write->l_State == 4 ? 3 : 2;
    // Failed and finished writes are both freed here, so the caller must drop its pointer whenever
    // the result is not 2.
    if (status != 2) Free(write);
    return status;
}

// Attack-and-loop creation.

void RD_tdstBufferCreation::Init(RDSound3D *renderer, SND_tdstSampleRecord *record) {
    p_Renderer = renderer;
    p_Resource = record;
    // The source is taken from the record now, so p_HardwareData must be set before a creation is
    // initialized; RD_fn_bSetUpHardwareSample does that.
    p_Data = record->p_HardwareData;
}

// States 0 to 4 prepare the format, make the attack buffer, write it, make the loop buffer and
// write it; 6 is failed and 7 is done.
int32_t RD_tdstBufferCreation::Status() const { return l_State == 6 ? 1 : l_State == 7 ? 3 : 2; }

void RD_tdstBufferCreation::Abort() {
    if (p_Write) {
        // Finishing the write releases its handle; the buffers go anyway.
        while (RD_fn_lPollBufferWrite(p_Write) == 2) {}
        p_Write = nullptr;
    }
    // Either wrapper may hold a buffer here, whichever stage the creation had reached. State 6 is
    // set only in this method, so a failed creation has already given up its buffers.
    st_Attack.Release();
    st_Loop.Release();
    l_State = 6;
}

void RD_tdstBufferCreation::Step() {
    const SND_tdstSampleRecord &r = *p_Resource;
    // Creates the device buffer, puts it in the wrapper and starts its write. False can come from
    // any of these stages, with the wrapper possibly already filled, so callers answer it with
    // Abort.
    auto makeBuffer = [this](RD_tdstBuffer &wrapper, uint32_t bytes, const uint8_t *from, const char *call) {
        std::unique_ptr<Buffer> made;
        Device *device = p_Renderer->GetDevice();
        if (!device || !RD_fn_bCheckResult(device->CreateBuffer(st_Format, bytes, l_3D != 0, &made), call) ||
            !wrapper.Init(std::move(made), l_3D, p_Renderer->m_lReverbSupported))
            return false;
        if (wrapper.l_3D) wrapper.l_Reverb = p_Resource->l_Reverb;
        p_Write = RD_fn_pStartBufferWrite(&wrapper, from, bytes);
        return p_Write != nullptr;
    };
    auto poll = [this](int32_t next) {
        int32_t status = RD_fn_lPollBufferWrite(p_Write);
        if (status == 2) return;
        // The poll has already freed the handle. It must be cleared before Abort, which would
        // otherwise poll it again.
        p_Write = nullptr;
        if (status == 3) l_State = next;
        else Abort();
    };
    switch (l_State) {
    case 0:
        st_Format = {r.uw_Channels, r.ul_SampleRate, r.uw_Bits};
        // Only a mono sample gets a 3D buffer, as DirectSound does not position multi-channel
        // ones. Stereo samples get their position through RD_fn_stPreprocessParams instead.
        l_3D = r.uw_Channels == 1 && r.l_3D ? 1 : 0;
        if (l_3D) {
            Device *device = p_Renderer->GetDevice();
            // Algorithm 2 means no HRTF. The setting belongs to the whole device, so it is changed
            // only when it differs, and before this sample's buffers are made. A refusal is
            // reported but does not stop the creation.
            bool hrtf = RD_fn_lGet3DAlgorithm() != 2;
            if (device && device->Hrtf() != hrtf)
                RD_fn_bCheckResult(device->SetHrtf(hrtf), "m_lpDSObject8->Set3DAlgorithm(guid3DAlgorithm)");
        }
        // A looping sample with 10000 attack bytes and a length of 50000 is split into 10000 and
        // 40000. Without looping, the whole length goes into the attack buffer and there is no
        // loop buffer.
        ul_AttackBytes = r.l_Looping ? r.ul_AttackBytes : r.st_Part.ul_Length;
        ul_LoopBytes = r.l_Looping ? r.st_Part.ul_Length - r.ul_AttackBytes : 0;
        l_State = 1;
        return;
    case 1:
        if (ul_AttackBytes) {
            uint32_t bytes = ul_AttackBytes;
            // The attack buffer also gets the first fifth of a second of the loop, so playback has
            // something to run into until CheckAttackToLoop switches buffers. With 30000 attack
            // bytes and 88200 bytes a second it holds 47640 bytes. A loop of 5000 bytes limits it
            // to 35000. The extra bytes follow the attack directly in the source.
            if (ul_LoopBytes)
                bytes = std::min(ul_AttackBytes + uint32_t(0.2 * r.st_Part.ul_ReadAhead), ul_AttackBytes + ul_LoopBytes);
            if (!makeBuffer(st_Attack, bytes, p_Data,
                            "m_lpDSObject8->CreateSoundBuffer(&m_dsBufferDesc, &lpAttackDSBuffer, NULL)")) {
                Abort();
                return;
            }
            l_State = 2;
            return;
        }
        // Without an attack there is nothing to wait for, so the loop buffer is made in this same
        // step.
        l_State = 3;
        [[fallthrough]];
    case 3:
        // Reached after the attack write too; a sample without a loop is complete here.
        if (!ul_LoopBytes) {
            l_State = 7;
            return;
        }
        if (!makeBuffer(st_Loop, ul_LoopBytes, p_Data + ul_AttackBytes,
                        "m_lpDSObject8->CreateSoundBuffer(&m_dsBufferDesc, &lpLoopDSBuffer, NULL)")) {
            Abort();
            return;
        }
        l_State = 4;
        return;
    case 2: poll(3); return;
    case 4: poll(7); return;
    default: return;
    }
}

// Buffer-pair job.

RD_tdstPairJob *RD_tdstPairJob::Create(RDSound3D *renderer, SND_tdstSampleRecord *record, int32_t preallocated) {
    auto *job = Allocate<RD_tdstPairJob>();
    if (!job) return nullptr;
    // Both allocations succeed or neither is kept. Freeing the half-made job works because its
    // destructor accepts a null creation and a null pair.
    job->p_Creation = Allocate<RD_tdstBufferCreation>();
    if (!job->p_Creation) {
        Free(job);
        return nullptr;
    }
    job->p_Creation->Init(renderer, record);
    job->p_Resource = record;
    job->l_Preallocated = preallocated;
    return job;
}

RD_tdstPairJob::~RD_tdstPairJob() {
    // An unfinished creation still owns its buffers and perhaps a locked write, so it is aborted
    // before it is freed. A pair left in p_Pair is destroyed as well, which is why whoever takes
    // the pair must clear that field first.
    if (p_Creation) p_Creation->Abort();
    Free(p_Creation);
    RD_fn_vDestroyBufferPair(p_Pair);
}

int32_t RD_tdstPairJob::Status() const { return l_State == 2 ? 1 : l_State == 3 ? 3 : 2; }

void RD_tdstPairJob::Step() {
    if (l_State != 0) return;
    p_Creation->Step();
    int32_t status = p_Creation->Status();
    if (status == 2) return;
    // The creation has already released its buffers through Abort, so only its own memory is left
    // to free.
    if (status == 1) {
        Free(p_Creation);
        p_Creation = nullptr;
        l_State = 2;
        return;
    }
    p_Pair = static_cast<RD_tdstBufferPair *>(SND_fn_pvMallocSnd_Real(sizeof(RD_tdstBufferPair), nullptr));
    if (!p_Pair) {
        p_Creation->Abort();
        Free(p_Creation);
        p_Creation = nullptr;
        l_State = 2;
        return;
    }
    const SND_tdstSampleRecord &r = *p_Resource;
    *p_Pair = {};
    p_Pair->l_Preallocated = l_Preallocated;
    // This is the size the cache counts. It is the sample's length and leaves out the loop bytes
    // repeated at the end of the attack buffer.
    p_Pair->ul_Size = r.st_Part.ul_Length;
    p_Pair->p_Resource = p_Resource;
    // The pair takes over the buffers with these copies. From here on the creation is freed
    // without Abort, which would release buffers the pair now holds.
    p_Pair->st_Attack = p_Creation->st_Attack;
    p_Pair->st_Loop = p_Creation->st_Loop;
    Free(p_Creation);
    p_Creation = nullptr;
    l_State = 3;
}

RD_tdstBufferPair *RD_fn_pMakeBufferPair(RDSound3D *renderer, SND_tdstSampleRecord *record, int32_t preallocated) {
    RD_tdstPairJob *job = RD_tdstPairJob::Create(renderer, record, preallocated);
    if (!job) return nullptr;
    while (job->Status() == 2) job->Step();
    RD_tdstBufferPair *pair = job->Status() == 3 ? job->p_Pair : nullptr;
    // Cleared before the job is freed, or the job's destructor would destroy the pair being
    // returned.
    job->p_Pair = nullptr;
    Free(job);
    return pair;
}

// Record filling.

void RD_fn_vFillSampleFields(const void *stored, SND_tdstSampleRecord *record, bool preparation) {
    SND_tdstSampleRecord &r = *record;
    r.l_Id = SND_fn_lStoredWordSnd(stored, 0);
    r.l_Kind = SND_fn_lStoredWordSnd(stored, 4);
    r.r_Volume = SND_fn_lStoredWordSnd(stored, 20);
    r.l_PanAllowed = SND_fn_lStoredWordSnd(stored, 24);
    r.l_Reverb = SND_fn_lStoredWordSnd(stored, 28);
    r.l_3D = SND_fn_lStoredWordSnd(stored, 32);
    r.l_Looping = SND_fn_lStoredWordSnd(stored, 40);
    r.st_Part.l_Streamed = SND_fn_lStoredWordSnd(stored, 36);
    // Must be settled before l_Encoding and the sample counts below, which both depend on it.
    r.l_SoftwareMixed = SND_fn_lStoredWordSnd(stored, 44) || (r.st_Part.l_Streamed && !preparation) ? 1 : 0;
    r.ul_AttackBytes = uint32_t(SND_fn_lStoredWordSnd(stored, 52));
    r.ul_SampleRate = uint32_t(SND_fn_lStoredWordSnd(stored, 68));
    // The two reads overlap, since the fields are two bytes apart; the casts keep the low 16 bits
    // of each.
    r.uw_Bits = uint16_t(SND_fn_lStoredWordSnd(stored, 72));
    r.uw_Channels = uint16_t(SND_fn_lStoredWordSnd(stored, 74));
    r.l_Encoding = r.l_SoftwareMixed ? SND_fn_lStoredWordSnd(stored, 76) : 0;
    r.st_Part.ul_ReadAhead = uint32_t(SND_fn_lStoredWordSnd(stored, 64));
    // The stored loop size counts only for looping samples, so ul_Length is what will really be
    // played or loaded.
    r.st_Part.ul_Length = r.ul_AttackBytes + (r.l_Looping ? uint32_t(SND_fn_lStoredWordSnd(stored, 60)) : 0);
    bool counted = preparation ? r.l_SoftwareMixed != 0 : r.l_Encoding != 1;
    if (counted) {
        r.ul_AttackSamples = uint32_t(SND_fn_lStoredWordSnd(stored, 48));
        r.st_Part.ul_SecondLength = r.ul_AttackSamples + (r.l_Looping ? uint32_t(SND_fn_lStoredWordSnd(stored, 56)) : 0);
    } else {
        // Shifting by the channel count turns 16-bit data into sample frames: 8000 bytes give 4000
        // mono or 2000 stereo samples.
        r.ul_AttackSamples = r.ul_AttackBytes >> r.uw_Channels;
        r.st_Part.ul_SecondLength = r.st_Part.ul_Length >> r.uw_Channels;
    }
    if (r.st_Part.l_Streamed) {
        std::memcpy(r.st_Part.sz_FileName, static_cast<const uint8_t *>(stored) + 80, sizeof r.st_Part.sz_FileName);
        // The name is copied as raw bytes, so the last one is forced to zero to guarantee an end.
        r.st_Part.sz_FileName[sizeof r.st_Part.sz_FileName - 1] = 0;
        r.st_Part.ul_FileOffset = uint32_t(SND_fn_lStoredWordSnd(stored, 16));
    }
    r.l_InstanceLimit = SND_fn_lStoredWordSnd(stored, 124);
}

int32_t RD_fn_bSetUpHardwareSample(const void *stored, SND_tdstSampleRecord *record, uint8_t *data) {
    record->p_HardwareData = data;
    record->l_InstanceLimit = SND_fn_lStoredWordSnd(stored, 124);
    // A negative count is treated as zero. The record then has no array, and GetBufferPair turns
    // to the cache or makes a pair.
    int32_t count = std::max(SND_fn_lStoredWordSnd(stored, 120), 0);
    record->l_BufferPairCount = 0;
    record->p_BufferPairs = nullptr;
    if (count) {
        auto *pairs = static_cast<RD_tdstBufferPair **>(
            SND_fn_pvMallocSnd_Real(uint32_t(count) * sizeof(RD_tdstBufferPair *), nullptr));
        if (!pairs) return 0;
        // The slots stay null until the preparation fills them one by one; GetBufferPair skips
        // null slots.
        std::fill(pairs, pairs + count, nullptr);
        record->p_BufferPairs = pairs;
        record->l_BufferPairCount = count;
    }
    if (record->l_InstanceLimit != -1) {
        auto *list = static_cast<SND_tdstHwVoiceList *>(SND_fn_pvMallocSnd_Real(sizeof(SND_tdstHwVoiceList), nullptr));
        if (!list) return 0;
        *list = {};
        uint32_t limit = uint32_t(std::max(record->l_InstanceLimit, 0));
        // The list works on the direct set. With the manager set, a voice started by the list
        // would be routed to the same list again.
        SND_fn_bSetHwVoiceOpsSnd(list, &RD_gst_DirectVoiceOps, limit, &limit, 1);
        record->p_VoiceList = list;
    }
    return 1;
}

// Resource preparation job.

int32_t RD_tdstPreparation::Status() const { return l_State == 3 ? 1 : l_State == 4 ? 3 : 2; }

void RD_tdstPreparation::Step() {
    if (p_Job) p_Job->Step();
    // Inside the switch, continue goes on to the next state in the same call, return gives control
    // back to the caller, and break leads to the failure clean-up below the switch.
    for (;;) {
        switch (l_State) {
        case 0:
            RD_fn_vFillSampleFields(p_Stored, p_Resource, true);
            // Streamed and software-mixed samples need no device buffers, so they are done once
            // the fields are filled.
            if (p_Resource->st_Part.l_Streamed || p_Resource->l_SoftwareMixed) {
                if (!p_Resource->st_Part.l_Streamed) p_Resource->st_Part.p_Data = p_Data;
                l_State = 4;
                return;
            }
            if (!RD_fn_bSetUpHardwareSample(p_Stored, p_Resource, p_Data)) {
                l_State = 3;
                break;
            }
            l_State = 1;
            continue;
        case 1:
            if (l_Next >= p_Resource->l_BufferPairCount) {
                l_State = 4;
                return;
            }
            // The pair is marked preallocated, so ReturnBufferPair leaves it with the record
            // instead of caching or destroying it.
            p_Job = RD_tdstPairJob::Create(p_Renderer, p_Resource, 1);
            if (!p_Job) {
                l_State = 3;
                break;
            }
            l_State = 2;
            p_Job->Step();
            continue;
        case 2: {
            int32_t status = p_Job->Status();
            if (status == 2) return;
            if (status == 1) {
                l_State = 3;
                break;
            }
            // The record's array takes the pair. Clearing p_Pair keeps the freed job from
            // destroying it, and the next pair is begun on the next call.
            static_cast<RD_tdstBufferPair **>(p_Resource->p_BufferPairs)[l_Next++] = p_Job->p_Pair;
            p_Job->p_Pair = nullptr;
            Free(p_Job);
            p_Job = nullptr;
            l_State = 1;
            return;
        }
        default: return;
        }
        // Failed: nothing more is kept of the job.
        Free(p_Job);
        p_Job = nullptr;
        p_Stored = nullptr;
        p_Resource = nullptr;
        p_Data = nullptr;
        p_Renderer = nullptr;
        return;
    }
}
