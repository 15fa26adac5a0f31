// Objects attached at the entries of a skeleton. A bone's group (identity
// 0x800000) is the table of the objects attached at its entry: the shape
// picks one of them as the bone's visual and scripts read them by slot.
// Attaching an object appends it to that table (a group is made for a bone
// that has none) and fits the bone to it: the bone shows the object's graphic
// object and material, takes its bounding volume and a copy of its
// modifiers. Without an object the bone is fitted to the first object of
// the group it holds (one just handed to it). Main thread only.
#pragma once

struct OBJ_tdst_GameObject;

// The bone of the entry, or null (nothing done) when the object has no such
// entry. An object that is itself a bone is not attached: the last release
// of a group removes the bones it lists from their world.
OBJ_tdst_GameObject *OBJ_AttachBoneObject(OBJ_tdst_GameObject *object, int entry, OBJ_tdst_GameObject *other,
                                          int fitVolume);
