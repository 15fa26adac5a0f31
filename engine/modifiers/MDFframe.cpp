// The world frame's modifier passes; see MDFframe.h.
#include "engine/modifiers/MDFframe.h"

#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORstruct.h"
#include "engine/WORld/WORworld.h"
#include "engine/modifiers/MDFstruct.h"

namespace {
// Set by the render pass on displayed objects it leaves out.
constexpr uint32_t kControl_NotDrawn = 0x4;
} // namespace

void MDF_WorldFrameBegin(WOR_tdst_World *world) {
    WOR_ForEachListed(&world->st_FrameModifierList, MDF_ApplyFrameModifiers);
}

void MDF_ApplyWorld(WOR_tdst_World *world) {
    WOR_ForEachListed(&world->st_ModifierList, [](OBJ_tdst_GameObject *object) {
        if (!(object->ul_ControlFlags & kControl_NotDrawn)) MDF_ApplyMasked(object, MDF_C_Flag_WorldPass);
    });
}

void MDF_WorldFrameEnd(WOR_tdst_World *world) {
    WOR_ForEachListed(&world->st_FrameModifierList, MDF_UnapplyFrameModifiers);
}
