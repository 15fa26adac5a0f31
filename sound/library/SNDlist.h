// The lists of records the library keeps as head, tail and count, each record
// linked by p_Next and p_Previous and naming its list in p_List.
#pragma once

#include "sound/library/SNDplatform.h"

#include <cstdint>

// Allocates a zeroed record and appends it to the list; null when out of memory.
template <class Record>
Record *SND_fn_pAppendRecordSnd(Record *&head, Record *&tail, int32_t &count, void *list) {
    auto *record = static_cast<Record *>(SND_fn_pvMallocSnd_Real(sizeof(Record), nullptr));
    if (!record) return nullptr;
    *record = {};
    record->p_List = list;
    record->p_Previous = tail;
    (tail ? tail->p_Next : head) = record;
    tail = record;
    ++count;
    return record;
}
