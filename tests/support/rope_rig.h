// A rope modifier of a top object's own with the given bones as its free
// points (no group: the bones are set directly), reset so every bone's pivot
// is the top; the bones hang from the top as their initial father. The top's
// removal frees the modifier.
#pragma once

#include <vector>

struct MDF_tdst_RopeData;
struct OBJ_tdst_GameObject;

MDF_tdst_RopeData *RigRope(OBJ_tdst_GameObject *top, const std::vector<OBJ_tdst_GameObject *> &bones, float segment);
