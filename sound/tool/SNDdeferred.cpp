// The deferred call queue.
#include "sound/tool/SNDdeferred.h"

#include "sound/library/SNDplatform.h"
#include "sound/library/SNDthread.h"

#include <mutex>

namespace {

// Keeps a first-in, first-out list of function and argument pairs under one mutex. Enqueue appends
// at the tail, the run takes from the head one call at a time, and cancelling removes matching
// entries wherever they stand. Memory is allocated and freed outside the mutex, which therefore
// covers only link and count changes.
struct Node {
    Node *p_Next, *p_Previous;
    SND_tdpfn_DeferredCall p_fn_Call;
    int32_t l_Argument;
};

struct Queue {
    std::mutex m_Mutex;
    Node *p_Head = nullptr, *p_Tail = nullptr;
    int32_t l_Count = 0;
};
Queue g_Queue;

// The caller must hold the queue's mutex. The node's own links are left as they were.
void UnlinkNode(Node *node) {
    (node->p_Previous ? node->p_Previous->p_Next : g_Queue.p_Head) = node->p_Next;
    (node->p_Next ? node->p_Next->p_Previous : g_Queue.p_Tail) = node->p_Previous;
    --g_Queue.l_Count;
}

} // namespace

void SND_fn_vEnqueueDeferredCallSnd(SND_tdpfn_DeferredCall function, int32_t argument) {
    auto *node = static_cast<Node *>(SND_fn_pvMallocSnd_Real(sizeof(Node), nullptr));
    if (!node) return;
    std::lock_guard hold(g_Queue.m_Mutex);
    *node = {nullptr, g_Queue.p_Tail, function, argument};
    (g_Queue.p_Tail ? g_Queue.p_Tail->p_Next : g_Queue.p_Head) = node;
    g_Queue.p_Tail = node;
    ++g_Queue.l_Count;
}

void SND_fn_vRunDeferredCallsSnd() {
    SND_tdstSoundLock lock;
    for (;;) {
        Node *node;
        {
            std::lock_guard hold(g_Queue.m_Mutex);
            // Tested afresh on each turn, so a call queued by the previous one is still run.
            if (!g_Queue.l_Count) return;
            node = g_Queue.p_Head;
            UnlinkNode(node);
        }
        SND_tdpfn_DeferredCall call = node->p_fn_Call;
        int32_t argument = node->l_Argument;
        // The node is already unlinked and its contents copied, so the call may enqueue or cancel
        // without meeting it, and the mutex is free for it to do so.
        SND_fn_vFreeSnd(node);
        call(argument);
    }
}

namespace {

template <class Match> void Cancel(Match match) {
    Node *cancelled = nullptr;
    {
        std::lock_guard hold(g_Queue.m_Mutex);
        for (Node *node = g_Queue.p_Head, *next; node; node = next) {
            // Read first, because p_Next is reused below to chain the cancelled nodes for freeing
            // after the mutex is released.
            next = node->p_Next;
            if (!match(node->l_Argument)) continue;
            UnlinkNode(node);
            node->p_Next = cancelled;
            cancelled = node;
        }
    }
    while (cancelled) {
        Node *next = cancelled->p_Next;
        SND_fn_vFreeSnd(cancelled);
        cancelled = next;
    }
}

} // namespace

void SND_fn_vCancelDeferredCallsSnd(int32_t argument) {
    Cancel([argument](int32_t queued) { return queued == argument; });
}

void SND_fn_vCancelAllDeferredCallsSnd() {
    Cancel([](int32_t) { return true; });
}

int32_t SND_fn_lGetDeferredCallCountSnd() {
    std::lock_guard hold(g_Queue.m_Mutex);
    return g_Queue.l_Count;
}
