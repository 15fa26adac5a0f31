// The renderer microphone list.
#include "sound/library/SNDmicro.h"

#include "sound/library/SNDplatform.h"

namespace {

struct MicroList {
    SND_tdst_Microphone *p_Head = nullptr;
    SND_tdst_Microphone *p_Tail = nullptr;
    int32_t l_Count = 0;
};
MicroList g_Micros;

// Compares addresses only and never reads through the handle, so a null or unknown handle simply
// answers false. Set and Delete rely on this check before they touch the record.
bool Listed(SND_tdhMicrophone microphone) {
    for (SND_tdst_Microphone *m = g_Micros.p_Head; m; m = m->p_Next)
        if (m == microphone) return true;
    return false;
}

} // namespace

SND_tdhMicrophone SND_fn_hCreateRendererMicroSnd(const SND_tdstListener *listener) {
    auto *microphone = static_cast<SND_tdst_Microphone *>(SND_fn_pvMallocSnd_Real(sizeof(SND_tdst_Microphone), nullptr));
    if (!microphone) return nullptr;
    *microphone = {};
    // Without a listener the data stays all zero and the entry stays inactive until
    // SND_fn_vSetRendererMicroDataSnd gives it data.
    if (listener) microphone->st_Data = *listener;
    else microphone->l_Inactive = 1;
    // New entries go to the tail, so the oldest one left stays first. An empty list has no tail,
    // and the new entry then becomes the head as well.
    microphone->p_Previous = g_Micros.p_Tail;
    (g_Micros.p_Tail ? g_Micros.p_Tail->p_Next : g_Micros.p_Head) = microphone;
    g_Micros.p_Tail = microphone;
    ++g_Micros.l_Count;
    return microphone;
}

void SND_fn_vSetRendererMicroDataSnd(SND_tdhMicrophone microphone, const SND_tdstListener *listener) {
    if (!listener || !Listed(microphone)) return;
    microphone->l_Inactive = 0;
    microphone->st_Data = *listener;
}

void SND_fn_vDeleteRendererMicroSnd(SND_tdhMicrophone microphone) {
    if (!Listed(microphone)) return;
    (microphone->p_Previous ? microphone->p_Previous->p_Next : g_Micros.p_Head) = microphone->p_Next;
    (microphone->p_Next ? microphone->p_Next->p_Previous : g_Micros.p_Tail) = microphone->p_Previous;
    --g_Micros.l_Count;
    SND_fn_vFreeSnd(microphone);
}

// Each deletion moves the head to the next entry, so reading the head again every pass is what
// ends the loop.
void SND_fn_vResetRendererMicrosSnd() {
    while (g_Micros.p_Head) SND_fn_vDeleteRendererMicroSnd(g_Micros.p_Head);
}

SND_tdhMicrophone SND_fn_hGetFirstRendererMicroSnd() { return g_Micros.p_Head; }
int32_t SND_fn_lGetRendererMicroCountSnd() { return g_Micros.l_Count; }
