// The device buffer wrapper.
#include "sound/tool/RDbuffer.h"

#include "sound/tool/RDresult.h"

using namespace plat::audio;

// Takes ownership only once the pointer is known to be non-null, so a null buffer answers 0 with
// every field as it was. A buffer already held is not deleted here, so Release must come first.
// l_Reverb is not touched either: the caller sets it.
int32_t RD_tdstBuffer::Init(std::unique_ptr<Buffer> buffer, int32_t is3D, int32_t reverbSupported) {
    if (!buffer) return 0;
    p_Buffer = buffer.release();
    l_3D = l_3DMode = l_ReverbSend = 0;
    if (!is3D) return 1;
    // The mode fields stay 0 until the device accepts 3D mode, so a failure leaves only the buffer
    // for Release to delete.
    if (!RD_fn_bCheckResult(p_Buffer->Set3DMode(true), "m_lpDSBuffer3D8->SetMode(DS3DMODE_NORMAL, DS3D_DEFERRED)")) {
        Release();
        return 0;
    }
    l_3D = l_3DMode = 1;
    l_ReverbSend = reverbSupported ? 1 : 0;
    return 1;
}

// May be called twice, since deleting null does nothing. l_3D and l_3DMode keep their values.
void RD_tdstBuffer::Release() {
    delete p_Buffer;
    p_Buffer = nullptr;
    l_ReverbSend = 0;
}

void RD_tdstBuffer::Set3DMode(int32_t normal) {
    if (normal == l_3DMode || !p_Buffer) return;
    // Recorded before the device call, so the same mode asked for again returns early whatever the
    // device answered.
    l_3DMode = normal;
    RD_fn_bCheckResult(p_Buffer->Set3DMode(normal != 0),
                       normal ? "m_lpDSBuffer3D8->SetMode(DS3DMODE_NORMAL, DS3D_DEFERRED)"
                              : "m_lpDSBuffer3D8->SetMode(DS3DMODE_DISABLE, DS3D_DEFERRED)");
}

// The first argument, the priority, is not passed on to the device.
Result RD_tdstBuffer::Play(uint32_t, uint32_t flags) { return p_Buffer ? p_Buffer->Play(flags) : DSERR_INVALIDCALL; }
Result RD_tdstBuffer::SetPan(int32_t pan) { return p_Buffer ? p_Buffer->SetPan(pan) : DSERR_INVALIDCALL; }
Result RD_tdstBuffer::SetVolume(int32_t volume) { return p_Buffer ? p_Buffer->SetVolume(volume) : DSERR_INVALIDCALL; }
Result RD_tdstBuffer::SetFrequency(uint32_t rate) { return p_Buffer ? p_Buffer->SetFrequency(rate) : DSERR_INVALIDCALL; }
Result RD_tdstBuffer::SetCurrentPosition(uint32_t position) {
    return p_Buffer ? p_Buffer->SetCurrentPosition(position) : DSERR_INVALIDCALL;
}
Result RD_tdstBuffer::GetCurrentPosition(uint32_t *play, uint32_t *write) {
    return p_Buffer ? p_Buffer->GetCurrentPosition(play, write) : DSERR_INVALIDCALL;
}
Result RD_tdstBuffer::Stop() { return p_Buffer ? p_Buffer->Stop() : DSERR_INVALIDCALL; }
Result RD_tdstBuffer::AcquireResources(uint32_t flags) {
    return p_Buffer ? p_Buffer->AcquireResources(flags) : DSERR_INVALIDCALL;
}
Result RD_tdstBuffer::GetStatus(uint32_t *status) { return p_Buffer ? p_Buffer->GetStatus(status) : DSERR_INVALIDCALL; }

int32_t RD_tdstBuffer::SetReverbRoom() {
    // Having no send counts as success. Otherwise l_Reverb is read at each call, so a changed flag
    // reaches the device only when this runs again.
    if (!l_ReverbSend || !p_Buffer) return 1;
    return RD_fn_bCheckResult(p_Buffer->SetReverbRoom(l_Reverb ? 0 : -10000),
                              "m_lpEAXBuffer->Set(DSPROPSETID_EAX_BufferProperties, "
                              "DSPROPERTY_EAXBUFFER_ROOM|DSPROPERTY_EAXBUFFER_IMMEDIATE, NULL,0,&lRoom,sizeof(long))");
}
