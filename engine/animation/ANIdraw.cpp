// The skeleton draw; see ANIdraw.h.
#include "engine/animation/ANIdraw.h"

#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORrender.h"
#include "engine/WORld/WORstruct.h"
#include "engine/animation/ANIbones.h"
#include "engine/animation/ANIplay.h"
#include "engine/animation/GRPgroup.h"
#include "engine/modifiers/MDFshadow.h"
#include "engine/modifiers/MDFstruct.h"
#include "engine/render/object_draw.h"
#include "graphics/display.h"
#include "graphics/graphic_object.h"

namespace {

// A missing flag, base or matrix block counts as 0, so callers can compare the result without null
// tests of their own.
int32_t AddMatrixCount(const OBJ_tdst_GameObject *object) {
    return (object->ul_IdentityFlags & OBJ_C_IdentityFlag_AdditionalMatrix) && object->pst_Base &&
                   object->pst_Base->pst_AddMatrices
               ? object->pst_Base->pst_AddMatrices->l_Count
               : 0;
}

} // namespace

void OBJ_DrawSkeleton(OBJ_tdst_GameObject *object) {
    ANI_tdst_Anim *anim = ANI_ObjectAnim(object);
    DisplayData *display = GFX_gpst_CurrentDisplay;
    if (!anim || !anim->pst_Skeleton || !display) return;
    display->pst_Object = object;
    // Null unless the owner carries a shadow modifier, so the drawing code can test this one
    // pointer.
    display->pst_ShadowOwner = MDF_FindModifier(object, MDF_C_TypeShadow, 1, 0) ? object : nullptr;
    const WOR_tdst_View *view = object->pst_World ? object->pst_World->pst_CurrentView : nullptr;
    // With an action player only the bones the pose places (one matrix of the owner's each).
    uint32_t count = GRP_SlotCount(anim->pst_Skeleton);
    if (ANI_ActionPlayer(anim)) {
        const int32_t matrices = AddMatrixCount(object);
        // With 60 slots and 40 matrices the loop stops at 40. A negative count is taken as 0
        // first, because the cast to unsigned would turn it into a huge limit.
        if (count > uint32_t(matrices < 0 ? 0 : matrices)) count = uint32_t(matrices < 0 ? 0 : matrices);
    }
    const bool ownerShown = object->ul_ControlFlags & OBJ_C_ControlFlag_InDisplayList;
    for (uint32_t i = 0; i < count; ++i) {
        OBJ_tdst_GameObject *bone = ANI_Bone(anim, i);
        if (!bone) continue;
        MATH_tdst_Vector d;
        Vec3_Sub(&d, &bone->pst_Matrices->T, &display->st_Camera.st_Matrix.T);
        // Set before the visibility tests, so hidden bones get their detail too. The distance is
        // passed squared, and view is null for an object without a world.
        bone->uc_DisplaySize = WOR_ComputeDetail(bone, view, Vec3_SquaredLength(&d));
        // A skinned bone (matrices of several bones) is drawn in the owner's frame.
        if (AddMatrixCount(bone) > 1) {
            *bone->pst_Matrices = *object->pst_Matrices;
            // The owner's display list flag is not asked here, unlike for rigid bones below; the
            // matrix is replaced even when the bone is hidden.
            if (ANI_BoneShown(bone)) GFX_DrawObject(bone);
        } else if (ownerShown && ANI_BoneShown(bone)) {
            GFX_DrawObject(bone);
        }
    }
    // Both pointers hold only during this loop; left set, they would tie later draws to this
    // owner.
    display->pst_Object = nullptr;
    display->pst_ShadowOwner = nullptr;
}
