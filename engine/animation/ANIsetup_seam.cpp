/*
 * Both skeleton set-up calls leave the object unchanged.
 */
#include "engine/animation/ANIobject.h"

void OBJ_LinkBorrowedMatrices(OBJ_tdst_GameObject *) {}
void OBJ_SetupSkeletonOnce(OBJ_tdst_GameObject *) {}
