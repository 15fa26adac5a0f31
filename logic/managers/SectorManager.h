// The sector manager's procedure other models call (not built yet: the stub table records the calls).
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Adds the object to the manager's list unless present.
void Sector_Manager_fn_AddIO(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject *object);
