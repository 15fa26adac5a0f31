#include "engine/modifiers/MDFrender.h"

bool MDF_ChainHasFlag(const OBJ_tdst_GameObject *, uint32_t) { return false; }
void MDF_ApplyMasked(OBJ_tdst_GameObject *, uint32_t) {}
void MDF_ApplyFlagged(OBJ_tdst_GameObject *) {}
void MDF_PrepareViewFrame(WOR_tdst_World *) {}
void MDF_ViewPass(WOR_tdst_World *, int) {}
void MDF_NotifyAll(OBJ_tdst_GameObject *, uint8_t *) {}
void MDF_Shadow_MarkTextures(uint8_t *) {}
