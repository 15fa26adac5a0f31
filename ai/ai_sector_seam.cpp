/*
 * Moves no object: its sector and slot stay as they were.
 */
#include "ai/ai_sector.h"

void AI_UpdateObjectSector(OBJ_tdst_GameObject *) {}
