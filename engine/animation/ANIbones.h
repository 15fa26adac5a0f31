// Bones of a skeleton: look-ups through the shape's channel map, the shape
// applied, the visual a bone shows and the skeleton's drawable flag.
#pragma once

#include <cstdint>

#include "engine/animation/ANIstruct.h"

// The bone whose channel-map entry (the current shape's table A) is channel;
// null, or 0xFF for the index, when none.
OBJ_tdst_GameObject *ANI_FindSkeletonEntry(OBJ_tdst_GameObject *object, uint8_t channel);
uint8_t ANI_FindSkeletonEntryIndex(OBJ_tdst_GameObject *object, uint8_t channel);
// 0 takes the default shape; a change of shape is applied to the bones.
void ANI_SetShape(OBJ_tdst_GameObject *object, ANI_tdst_Shape *shape);
// Name map: ANI_UpdateSkeletonVisualFlag = ANI_UpdateSkeletonFlag.
// Bit 0x01 of the skeleton flags: some bone shows geometry (graphic-object
// type 1 or 8) without visual flag 0x40.
void ANI_UpdateSkeletonFlag(OBJ_tdst_GameObject *object);
// The bone is shown (neither hidden nor initially hidden) and has a visual.
bool ANI_BoneShown(const OBJ_tdst_GameObject *bone);
// The bone at position bone (or, byChannel, the one of that channel) takes
// visual index of its own group: -1 nothing, -2 shown, -3 hidden, else that
// group object becomes its template (ANI_BoneTakeVisual) and its volume is
// recomputed. By channel the index (for -2, the group position of the object
// the bone shows) is written into the record's shapes.
void ANI_SetBoneVisual(OBJ_tdst_GameObject *object, uint32_t bone, int index, int byChannel);
// The bone of owner's skeleton takes the model as template: its additional
// entries (pointing into the owner's matrices, so a skinned template draws
// skinned), a copy of its visual (the bone's reference objects kept where
// the model has none) and of its modifiers; the bone is shown. False,
// nothing changed, when the model has no visual.
bool ANI_BoneTakeVisual(OBJ_tdst_GameObject *owner, OBJ_tdst_GameObject *bone, OBJ_tdst_GameObject *model);
// Consumes the bone visuals the object's file listed: a bone showing the same
// graphic object takes the listed visual's settings (keeping its own
// buffers and counted references); the list is freed. The skeleton flag follows.
void ANI_ApplyBoneVisuals(ANI_tdst_Anim *anim);
struct OBJ_tdst_Visual;
// Frees a bone visual as the ".gao" file listed it: it took no use of its
// graphic object or material, but holds its lightmap page and stream.
void ANI_FreeListedVisual(OBJ_tdst_Visual *visual);
