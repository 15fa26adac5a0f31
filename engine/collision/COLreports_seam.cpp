/*
 * Gives a partner lookup that finds nothing: the answer is null whatever is asked.
 */
#include "engine/collision/COLobject.h"

OBJ_tdst_GameObject *COL_FindReportPartner(WOR_tdst_World *, OBJ_tdst_GameObject *, uint32_t) { return nullptr; }
