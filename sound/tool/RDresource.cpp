// Sample records on the renderer's side: filling, preparing (at once or in
// a job polled by the bank loader) and releasing, and the resource operations
// the tool interface's unlocked functions reach the current renderer through.
#include "sound/library/SNDbytes.h"
#include "sound/library/SNDerror.h"
#include "sound/library/SNDfiles.h"
#include "sound/library/SNDplatform.h"
#include "sound/library/SNDtool.h"
#include "sound/tool/RDstatic.h"
#include "sound/tool/RDvoices.h"

#include <cstring>
#include <new>

namespace {

// SND_fn_vFreeSnd only gives memory back, so the pair job's destructor is run by hand before its
// block goes. The preparation itself is freed last because p_Job is read from it.
void FreePreparation(RD_tdstPreparation *job) {
    if (job->p_Job) {
        job->p_Job->~RD_tdstPairJob();
        SND_fn_vFreeSnd(job->p_Job);
    }
    SND_fn_vFreeSnd(job);
}

} // namespace

// The fields are filled first because the branches below read l_Streamed and l_SoftwareMixed from
// the record itself. A streamed record takes no data, a software-mixed one just points at it, and
// any other gets a hardware sample with its buffer pairs. Only a failed hardware setup answers 0.
int32_t RDSound3D::FillResourceInfo(const void *stored, SND_tdstSampleRecord *record, uint8_t *data) {
    RD_fn_vFillSampleFields(stored, record, false);
    if (record->st_Part.l_Streamed) return 1;
    if (record->l_SoftwareMixed) {
        record->st_Part.p_Data = data;
        return 1;
    }
    if (!RD_fn_bSetUpHardwareSample(stored, record, data)) return 0;
    auto **pairs = static_cast<RD_tdstBufferPair **>(record->p_BufferPairs);
    for (int32_t i = 0; i < record->l_BufferPairCount; ++i) pairs[i] = RD_fn_pMakeBufferPair(this, record, 1);
    return 1;
}

int32_t RDSound3D::PrepareResource(const void *stored, SND_tdstSampleRecord *record) {
    if (SND_fn_lStoredWordSnd(stored, 36)) return FillResourceInfo(stored, record, nullptr);
    // The word at 60 counts only when the word at 40 is non-zero: with 1000 at 52 and 200 at 60
    // the size is 1200, or 1000 when the word at 40 is 0.
    uint32_t size = uint32_t(SND_fn_lStoredWordSnd(stored, 52)) + (SND_fn_lStoredWordSnd(stored, 40) ? uint32_t(SND_fn_lStoredWordSnd(stored, 60)) : 0);
    // An empty sample still asks for one byte, so a null answer can be taken as a failed
    // allocation.
    auto *data = static_cast<uint8_t *>(SND_fn_pvMallocSnd_Real(size ? size : 1, nullptr));
    if (!data) return 0;
    char name[38] = {};
    // At most 37 bytes go into the 38 zeroed ones, so the name stays terminated even when the
    // stored field is full.
    std::memcpy(name, static_cast<const uint8_t *>(stored) + 80, 37);
    char path[256];
    SND_fn_vResolveFileName(name, path, sizeof path);
    if (!SND_fn_bLoadDataInMem(data, size, path, uint32_t(SND_fn_lStoredWordSnd(stored, 16)))) {
        SND_fn_vDisplayError(13, path);
        // The record has not been given the block yet, so it has to be freed here.
        SND_fn_vFreeSnd(data);
        return 0;
    }
    FillResourceInfo(stored, record, data);
    return 1;
}

void RDSound3D::ReleaseResource(SND_tdstSampleRecord *record, int32_t freeData) {
    // These two kinds own no hardware objects: only the kind is cleared, and freeData is not
    // consulted.
    if (record->st_Part.l_Streamed || record->l_SoftwareMixed) {
        record->l_Kind = 0;
        return;
    }
    // Voices on this record stop before the pairs and bytes are destroyed. The next link is read
    // first, since stopping may change the list.
    for (RD_tdstVoice *voice = m_pVoiceHead, *next; voice; voice = next) {
        next = voice->p_Next;
        if (voice->p_Resource == record) RD_gst_DirectVoiceOps.p_fn_Stop(voice->l_Handle);
    }
    if (auto *list = static_cast<SND_tdstHwVoiceList *>(record->p_VoiceList)) {
        SND_fn_vFreeHwVoiceListSnd(list);
        SND_fn_vFreeSnd(list);
        record->p_VoiceList = nullptr;
    }
    auto **pairs = static_cast<RD_tdstBufferPair **>(record->p_BufferPairs);
    for (int32_t i = 0; pairs && i < record->l_BufferPairCount; ++i) RD_fn_vDestroyBufferPair(pairs[i]);
    SND_fn_vFreeSnd(pairs);
    record->p_BufferPairs = nullptr;
    record->l_BufferPairCount = 0;
    // With freeData 0 the bytes live on but the record forgets them, so the caller must hold its
    // own pointer.
    if (freeData && record->p_HardwareData) SND_fn_vFreeSnd(record->p_HardwareData);
    record->p_HardwareData = nullptr;
    // The renderer's cache can hold further pairs for this record. Each is unlinked, with head or
    // tail moved at an end of the list, and its size deducted while the pair can still be read.
    for (RD_tdstBufferPair *pair = m_stCache.p_Head, *next; pair; pair = next) {
        next = pair->p_Next;
        if (pair->p_Resource != record) continue;
        (pair->p_Previous ? pair->p_Previous->p_Next : m_stCache.p_Head) = pair->p_Next;
        (pair->p_Next ? pair->p_Next->p_Previous : m_stCache.p_Tail) = pair->p_Previous;
        m_stCache.ul_Used -= pair->ul_Size;
        RD_fn_vDestroyBufferPair(pair);
    }
    record->l_Kind = 0;
}

RD_tdstPreparation *RDSound3D::StartResourcePreparation(const void *stored, SND_tdstSampleRecord *record) {
    void *block = SND_fn_pvMallocSnd_Real(sizeof(RD_tdstPreparation), nullptr);
    if (!block) return nullptr;
    auto *job = new (block) RD_tdstPreparation{};
    job->p_Stored = stored;
    job->p_Resource = record;
    // Read once at the start, so the data pointer of an unstreamed record must be set before this
    // call.
    job->p_Data = record->st_Part.l_Streamed ? nullptr : record->st_Part.p_Data;
    job->p_Renderer = this;
    return job;
}

// Each call advances the job by one step. Status 2 keeps it alive for another poll; any other
// status frees it, and the pointer must not be used again.
int32_t RDSound3D::PollResourcePreparation(RD_tdstPreparation *job) {
    if (!job) return 0;
    job->Step();
    int32_t status = job->Status();
    if (status != 2) FreePreparation(job);
    return status;
}

namespace {

int32_t StartPreparation(SND_tdstSampleRecord *record, const void *stored) {
    RDSound3D *renderer = RD_fn_pGetCurrentRenderer();
    record->p_Preparation = renderer ? renderer->StartResourcePreparation(stored, record) : nullptr;
    return record->p_Preparation != nullptr;
}

int32_t PollPreparation(SND_tdstSampleRecord *record) {
    RDSound3D *renderer = RD_fn_pGetCurrentRenderer();
    if (!renderer || !record->p_Preparation) return 0;
    int32_t status = renderer->PollResourcePreparation(record->p_Preparation);
    // The renderer has just freed the job, so the record drops its pointer and a further poll
    // answers 0.
    if (status != 2) record->p_Preparation = nullptr;
    return status;
}

// The fields only: the bytes follow with the preparation.
int32_t FillFields(SND_tdstSampleRecord *record, const void *stored) {
    if (!RD_fn_pGetCurrentRenderer()) return 0;
    RD_fn_vFillSampleFields(stored, record, false);
    return 1;
}

void Release(SND_tdstSampleRecord *record, int32_t freeData) {
    if (RDSound3D *renderer = RD_fn_pGetCurrentRenderer()) renderer->ReleaseResource(record, freeData);
}

} // namespace

// Filled by position: the order must follow the members of SND_tdstRendererOps.
const SND_tdstRendererOps RD_gst_RendererOps = {StartPreparation, PollPreparation, FillFields, Release};
