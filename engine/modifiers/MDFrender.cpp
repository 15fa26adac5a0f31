#include "engine/modifiers/MDFrender.h"

bool MDF_ChainHasFlag(const OBJ_tdst_GameObject *object, uint32_t flag) {
    for (const MDF_tdst_Modifier *m = MDF_GetChain(object); m; m = m->pst_Next)
        if (m->ul_Flags & flag) return true;
    return false;
}
