// The deferred call queue: notifications that the transition sources raise
// inside the mixer's pull (tool lock held, renderer thread) and that must run
// later under the sound lock, from the end of the renderer's tick. The queue
// has its own small mutex, never held while a call runs: enqueue runs under
// the tool lock, the run under the sound lock only and cancel under both.
#pragma once

#include <cstdint>

using SND_tdpfn_DeferredCall = void (*)(int32_t argument);

// An allocation failure drops the call.
void SND_fn_vEnqueueDeferredCallSnd(SND_tdpfn_DeferredCall function, int32_t argument);
// Takes the sound lock and runs calls until the queue is empty, those queued meanwhile included.
void SND_fn_vRunDeferredCallsSnd();
// Removes every queued call with this argument.
void SND_fn_vCancelDeferredCallsSnd(int32_t argument);
// Removes every queued call (the renderer that would run them has ended).
void SND_fn_vCancelAllDeferredCallsSnd();
int32_t SND_fn_lGetDeferredCallCountSnd();
