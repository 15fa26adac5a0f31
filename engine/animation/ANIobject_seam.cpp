/*
 * Gives the animation services empty bodies: no record is created, freed or copied, and nothing is
 * moved or linked. Creation, the straddle byte and the skeleton lookup answer null and the action
 * kit test answers 0, as for an object without animation.
 */
#include "engine/animation/ANIobject.h"

void *ANI_CreateAnim(OBJ_tdst_GameObject *) { return nullptr; }
void ANI_Free(void *) {}
void ANI_Duplicate(OBJ_tdst_GameObject *, OBJ_tdst_GameObject *) {}
void ANI_Reinit(OBJ_tdst_GameObject *) {}
void ANI_SetPlayerChannels(void *, int, int) {}
void ANI_SetSecondPlayer(void *, int) {}
int ANI_HasActionKit(const void *) { return 0; }
void ANI_MoveSkeletonRoots(OBJ_tdst_GameObject *, const MATH_tdst_Vector *) {}
unsigned char *ANI_StraddleByte(void *) { return nullptr; }
void ANI_AlignToHierarchy(OBJ_tdst_GameObject *) {}
void ANI_ClearCachedValues(void *) {}
void ANI_LinkTrackLists(OBJ_tdst_GameObject *) {}
void OBJ_LinkBorrowedMatrices(OBJ_tdst_GameObject *) {}
void OBJ_SetupSkeletonOnce(OBJ_tdst_GameObject *) {}
void GRP_Retain(void *) {}
void GRP_ObjDetachGroup(OBJ_tdst_GameObject *) {}
OBJ_tdst_GameObject *ANI_FindSkeletonEntry(OBJ_tdst_GameObject *, int) { return nullptr; }
