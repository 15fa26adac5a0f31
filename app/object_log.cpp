// The object-position test hook; see object_log.h.
#include "app/object_log.h"

#include <cstdlib>

#include "base/log.h"
#include "engine/OBJects/OBJload.h"
#include "engine/OBJects/OBJstruct.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"

std::vector<uint32_t> APP_ObjectLogKeys() {
    std::vector<uint32_t> keys;
    const char *text = std::getenv("VANTOR_OBJECT_LOG");
    while (text && *text) {
        char *end = nullptr;
        unsigned long key = std::strtoul(text, &end, 16);
        if (end == text) break;
        keys.push_back(uint32_t(key));
        text = *end == ',' ? end + 1 : end;
    }
    return keys;
}

void APP_LogObjects(const std::vector<uint32_t> &keys, long frame) {
    for (uint32_t key : keys) {
        uint32_t position = BIG_FindKeyIndex(key);
        if (position == 0xFFFFFFFF || position == key) continue;
        auto *object = static_cast<OBJ_tdst_GameObject *>(LOA_FindAddressLoadedBy(position, OBJ_ul_GameObjectCallback));
        if (!object || !object->pst_Matrices) continue;
        const MATH_tdst_Vector &t = object->pst_Matrices->T;
        LOG_Printf("[OBJ] frame %ld 0x%08X %.3f %.3f %.3f\n", frame, key, t.x, t.y, t.z);
    }
}
