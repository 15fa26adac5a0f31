// What the display list and the world render call in the modifiers: the
// display modifiers of an object around its draw, and the modifier passes of
// a view. Main thread.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct WOR_tdst_World;

// The modifier flag of display modifiers (applied around the object's draw).
constexpr uint32_t MDF_C_Flag_Display = 0x1000000;

// True when the object's chain holds a modifier with the flag.
bool MDF_ChainHasFlag(const OBJ_tdst_GameObject *object, uint32_t flag);
void MDF_ApplyMasked(OBJ_tdst_GameObject *object, uint32_t mask);
// Every enabled modifier of the object around one draw of its geometry.
void MDF_ApplyAll(OBJ_tdst_GameObject *object);
void MDF_UnapplyAll(OBJ_tdst_GameObject *object);
// The ripple surfaces disturbed by the object's geometry just drawn (the
// display's pst_Vertices); nothing while no ripple surface exists.
void MDF_Ripple_Disturb(OBJ_tdst_GameObject *object, void *geometry);
void MDF_ApplyFlagged(OBJ_tdst_GameObject *object);
// Before a view's objects: the fog-zone type applies the zone table, the
// shadow type, a modifier pass and a second type prepare their frame.
void MDF_PrepareViewFrame(WOR_tdst_World *world);
// The two modifier passes after a view's objects: 0 after the low effect
// list, 1 after the default render state.
void MDF_ViewPass(WOR_tdst_World *world, int pass);
