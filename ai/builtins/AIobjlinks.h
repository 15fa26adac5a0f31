// C twins of the object built-ins that change fathers and copy linked
// records, as the compiled models call them (AIobjlinks_seam.cpp).
#pragma once

struct OBJ_tdst_GameObject;

void AI_EvalFunc_OBJFatherSet_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *father);
void AI_EvalFunc_OBJLinkedRecordCopy_C(OBJ_tdst_GameObject *from, OBJ_tdst_GameObject *to);
