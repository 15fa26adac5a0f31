// The world's drawing lists; see WORdisplay.h.
#include "engine/WORld/WORdisplay.h"

#include "engine/WORld/WORworld.h"
#include "engine/modifiers/MDFrender.h"
#include "graphics/geometry.h"
#include "graphics/graphic_object.h"

namespace {

// Keeps a world's ordered draw list and its light and second-display tables in step with its
// objects. Adding an object files it by its identity flags and marks it with one control flag
// shared by all three lists; removal relies on that flag and on the same identity flags. The draw
// list takes its order from WOR_CompareDisplayOrder, which goes by type, then draw class, then
// sort value.
constexpr uint32_t kTableCapacity = 100;
constexpr uint32_t kDrawableIdentity = OBJ_C_IdentityFlag_Anims | OBJ_C_IdentityFlag_Lights | OBJ_C_IdentityFlag_Visu |
                                       OBJ_C_IdentityFlag_SecondDisplay;
// Visual flags and material flags that choose a geometry's draw class.
constexpr uint32_t kVisualClass5 = 0x20000000, kVisualClass0 = 0x10000000;

int CompareInserted(const List_tdst_Node *inserted, const List_tdst_Node *existing) {
    return WOR_CompareDisplayOrder(static_cast<const OBJ_tdst_GameObject *>(inserted->p_Data),
                                   static_cast<const OBJ_tdst_GameObject *>(existing->p_Data));
}

const GraphicObject *DrawnObject(const OBJ_tdst_GameObject *o) {
    if (!o->pst_Base || !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu)) return nullptr;
    const OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(o);
    return visual ? static_cast<const GraphicObject *>(visual->pst_GraphicObject) : nullptr;
}

// The first match wins: draw options, then visual flags, then material flags. Material flags 0x240
// give 2, not 5. The material must not be null, which WOR_CompareDisplayOrder checks first.
int DrawClass(const OBJ_tdst_Visual *visual) {
    if (visual->uc_DrawOptions & 0x4) return 4;
    if (visual->uc_DrawOptions & 0x2) return 3;
    if (visual->ul_VisualFlags & kVisualClass5) return 5;
    if (visual->ul_VisualFlags & kVisualClass0) return 0;
    auto *material = static_cast<GraphicObject *>(visual->pst_Material);
    const uint32_t flags = material->pst_Type->pfn_MaterialFlags(material, -1);
    if (flags & 0x200) return 2;
    if (flags & 0x40) return 5;
    if (flags & (0x80 | 0x400)) return 1;
    return 0;
}

template <class T> int Order(T a, T b) { return a < b ? -1 : a > b ? 1 : 0; }

bool IsHidden(const OBJ_tdst_GameObject *o) { return o->ul_ControlFlags & OBJ_C_ControlFlag_ForceInvisible; }

} // namespace

void WOR_InitDisplayLists(WOR_tdst_World *world) {
    List_Init(&world->st_DisplayList, CompareInserted);
    PtrTable_Init(&world->st_LightTable, kTableCapacity, 1.0f);
    PtrTable_Init(&world->st_SecondDisplayTable, kTableCapacity, 1.0f);
}

void WOR_FreeDisplayLists(WOR_tdst_World *world) {
    List_Clear(&world->st_DisplayList);
    PtrTable_Destroy(&world->st_LightTable);
    PtrTable_Destroy(&world->st_SecondDisplayTable);
}

bool OBJ_HasDisplay(const OBJ_tdst_GameObject *object) {
    if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone) return false;
    if (object->ul_IdentityFlags & kDrawableIdentity) return true;
    // An object with nothing to draw itself still counts when a modifier in its chain works at
    // draw time.
    return object->pst_Extended && MDF_ChainHasFlag(object, MDF_C_Flag_ApplyAtDraw);
}

void WOR_AddObjectToDisplay(OBJ_tdst_GameObject *object, WOR_tdst_World *world) {
    // The flag test stops a second insertion of an object already listed.
    if (!world->b_Full || (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone) ||
        (object->ul_ControlFlags & OBJ_C_ControlFlag_InDisplayList))
        return;
    if (IsHidden(object)) {
        object->uc_DisplaySize = 0;
        return;
    }
    const bool drawable = object->ul_IdentityFlags & (OBJ_C_IdentityFlag_Visu | OBJ_C_IdentityFlag_Anims);
    const bool displayed = drawable || (object->pst_Extended && MDF_ChainHasFlag(object, MDF_C_Flag_ApplyAtDraw));
    if (displayed) {
        object->ul_ControlFlags |= OBJ_C_ControlFlag_InDisplayList;
        List_Insert(&world->st_DisplayList, object);
    }
    // Not an else: an object with a visual and a light goes into both lists, and a lone light only
    // into the table.
    if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Lights) {
        object->ul_ControlFlags |= OBJ_C_ControlFlag_InDisplayList;
        WOR_AddToList(&world->st_LightTable, object);
    }
    if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_SecondDisplay) {
        object->ul_ControlFlags |= OBJ_C_ControlFlag_InDisplayList;
        WOR_AddToList(&world->st_SecondDisplayTable, object);
    }
}

// Tests the identity flags as they are now, so they must not be cleared between adding and
// removing, or the object stays in that table.
void WOR_RemoveObjectFromDisplay(OBJ_tdst_GameObject *object, WOR_tdst_World *world) {
    if (!world->b_Full || !(object->ul_ControlFlags & OBJ_C_ControlFlag_InDisplayList)) return;
    List_Remove(&world->st_DisplayList, object);
    object->ul_ControlFlags &= ~OBJ_C_ControlFlag_InDisplayList;
    if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Lights) WOR_RemoveFromList(&world->st_LightTable, object);
    if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_SecondDisplay)
        WOR_RemoveFromList(&world->st_SecondDisplayTable, object);
}

// Ignores the identity flags and leaves InDisplayList and the other lists as they are.
void WOR_DropFromLightTable(OBJ_tdst_GameObject *object, WOR_tdst_World *world) {
    if (world->b_Full) WOR_RemoveFromList(&world->st_LightTable, object);
}

void WOR_SetObjectHidden(OBJ_tdst_GameObject *object, WOR_tdst_World *world, bool hidden) {
    if (hidden) {
        object->ul_ControlFlags |= OBJ_C_ControlFlag_ForceInvisible;
        WOR_RemoveObjectFromDisplay(object, world);
    } else {
        // Must be cleared first, because WOR_AddObjectToDisplay turns hidden objects away.
        object->ul_ControlFlags &= ~OBJ_C_ControlFlag_ForceInvisible;
        WOR_AddObjectToDisplay(object, world);
    }
}

// Negative puts a before b. Objects with no graphic object go last, and geometries without a
// material go after those with one. Other types compare equal among themselves.
int WOR_CompareDisplayOrder(const OBJ_tdst_GameObject *a, const OBJ_tdst_GameObject *b) {
    const GraphicObject *ga = DrawnObject(a), *gb = DrawnObject(b);
    if (!ga) return gb ? 1 : 0;
    if (!gb) return -1;
    const int ta = ga->pst_Type->l_Type, tb = gb->pst_Type->l_Type;
    if (ta != tb) return Order(ta, tb);
    if (ta != GRO_C_TypeGeometry) return 0;
    // Neither visual can be null here, since DrawnObject found a graphic object through both.
    const OBJ_tdst_Visual *va = OBJ_pst_GetVisual(a), *vb = OBJ_pst_GetVisual(b);
    if (!va->pst_Material) return vb->pst_Material ? 1 : 0;
    if (!vb->pst_Material) return -1;
    if (int byClass = Order(DrawClass(va), DrawClass(vb))) return byClass;
    return Order(GEO_GetSortValue(gb), GEO_GetSortValue(ga)); // larger first
}
