// C twin of the object built-in that copies visuals, as the compiled models
// call it (AIobjlinks_seam.cpp).
#pragma once

struct OBJ_tdst_GameObject;

// The object takes the source's geometry and material (null: loses its own).
void AI_EvalFunc_OBJVisualCopy_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *source);
