// Sector registration of objects, which the script pass updates before an
// object's scripts run. Sectors are not built yet: a seam that does nothing.
#pragma once

struct OBJ_tdst_GameObject;

void AI_UpdateObjectSector(OBJ_tdst_GameObject *object);
