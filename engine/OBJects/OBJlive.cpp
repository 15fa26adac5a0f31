#include "engine/OBJects/OBJlive.h"

#include <unordered_set>

#include "base/memory/allocator.h"

namespace {
using LiveSet = std::unordered_set<const OBJ_tdst_GameObject *, std::hash<const OBJ_tdst_GameObject *>,
                                   std::equal_to<>, MemAllocator<const OBJ_tdst_GameObject *>>;
LiveSet &Live() {
    static LiveSet set;
    return set;
}
} // namespace

void OBJ_LiveAdd(const OBJ_tdst_GameObject *object) {
    if constexpr (OBJ_gb_LiveCheck) Live().insert(object);
}

void OBJ_LiveRemove(const OBJ_tdst_GameObject *object) {
    if constexpr (OBJ_gb_LiveCheck) Live().erase(object);
}

bool OBJ_IsLive(const OBJ_tdst_GameObject *object) {
    if constexpr (OBJ_gb_LiveCheck) return Live().count(object) != 0;
    return true;
}
