#include "engine/modifiers/MDFrender.h"

bool MDF_ChainHasFlag(const OBJ_tdst_GameObject *, uint32_t) { return false; }
void MDF_ApplyMasked(OBJ_tdst_GameObject *, uint32_t) {}
void MDF_ApplyAll(OBJ_tdst_GameObject *) {}
void MDF_UnapplyAll(OBJ_tdst_GameObject *) {}
void MDF_Ripple_Disturb(OBJ_tdst_GameObject *, void *) {}
void MDF_ApplyFlagged(OBJ_tdst_GameObject *) {}
void MDF_PrepareViewFrame(WOR_tdst_World *) {}
void MDF_ViewPass(WOR_tdst_World *, int) {}
