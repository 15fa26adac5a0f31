#include "engine/OBJects/OBJlive.h"

#include <unordered_set>

namespace {
// Checking bookkeeping, not an engine record: it lives on the C heap so that
// the engine allocators' counts stay those of the engine's own blocks.
using LiveSet = std::unordered_set<const OBJ_tdst_GameObject *>;
[[maybe_unused]] LiveSet &Live() {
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
