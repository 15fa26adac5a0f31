// Material and colour built-ins; see AImaterials.h.
#include <algorithm>

#include "ai/builtins/AIevaluator.h"
#include "ai/builtins/AImaterials.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJstruct.h"
#include "graphics/color.h"
#include "graphics/geometry.h"
#include "graphics/graphic_object.h"
#include "graphics/material.h"
#include "graphics/textures/texture_procedural.h"
#include "graphics/visual.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"

namespace {

using Obj = AI_ArgCalledObject;
using Int = AI_ArgInt;
using Float = AI_ArgFloat;

// The highest reference taken as a sub-material number; anything above it is a file key. The
// comparison is unsigned, so a negative script value counts as a key too.
constexpr uint32_t kMatLargestSubMaterialNumber = 0xFFFFFF;
constexpr uint32_t kMatNoPosition = 0xFFFFFFFF;
constexpr int kMatAlphaShift = 11; // the layer alpha's upper five bits in the params
constexpr uint16_t kMatAlphaMask = 0xF800;
constexpr uint32_t kMatAlphaRefMask = 0xFFu << MAT_C_Anim_AlphaRefShift;

// Returns -1 for a null object or one without a type record, so callers can compare types without
// a null test of their own.
int MatTypeOf(const GraphicObject *object) { return object && object->pst_Type ? object->pst_Type->l_Type : -1; }

bool MatIsMaterial(const GraphicObject *object) {
    const int type = MatTypeOf(object);
    return type == GRO_C_TypeMaterial || type == GRO_C_TypeMultiMaterial;
}

// Returns the material as the visual holds it, possibly a multi-material, and adds no reference.
// Null covers a missing object, a missing visual and an empty material slot.
GraphicObject *MatVisualMaterial(OBJ_tdst_GameObject *object) {
    const OBJ_tdst_Visual *visual = object ? OBJ_pst_GetVisual(object) : nullptr;
    return visual ? static_cast<GraphicObject *>(visual->pst_Material) : nullptr;
}

// Sub-material 0 of the resolved material carries the colour and the flags.
Material *MatSingleOf(OBJ_tdst_GameObject *object, int32_t reference) {
    GraphicObject *material = MAT_ResolveMaterial(object, reference);
    return material ? Material_GetSubMaterialData(material, 0) : nullptr;
}

// Finds a layer in two steps: the reference picks the material, then the sub-material number picks
// within that result, which can itself be a multi-material. Null means some step failed, and the
// callers turn that into 0 or no action.
MaterialLayer *MatLayerOf(OBJ_tdst_GameObject *object, int32_t reference, int32_t layer, int32_t subMaterial = 0) {
    GraphicObject *material = MAT_ResolveMaterial(object, reference);
    return material ? Material_GetLayer(material, subMaterial, layer) : nullptr;
}

// The stored flag means inactive, so switching on clears it. A null layer is accepted, which lets
// callers pass the lookup result straight in.
void MatSetLayerActive(MaterialLayer *layer, int32_t on) {
    if (!layer) return;
    if (on) layer->ul_Flags &= ~MAT_C_Layer_Inactive;
    else layer->ul_Flags |= MAT_C_Layer_Inactive;
}

void MatSetAlphaRef(MaterialLayer *layer, int32_t value) {
    // Replaces just the alpha reference bits, since the same word holds the rotation flag and
    // speed. The value is cut to 8 bits, so 256 stores 0.
    if (layer) layer->ul_Anim = (layer->ul_Anim & ~kMatAlphaRefMask) | (uint32_t(value & 0xFF) << MAT_C_Anim_AlphaRefShift);
}

int32_t MatColorGet(OBJ_tdst_GameObject *object, int32_t reference) {
    const Material *material = MatSingleOf(object, reference);
    return material ? int32_t(material->ul_Diffuse) : 0;
}

int32_t MatLayerBitsGet(OBJ_tdst_GameObject *object, int32_t reference, int32_t index) {
    const MaterialLayer *layer = MatLayerOf(object, reference, index);
    // Scales the five stored bits back to a 0-255 style range in steps of 8. A field of 25 reads
    // as 200, and the largest, 31, reads as 248.
    return layer ? int32_t((layer->uw_Params & kMatAlphaMask) >> kMatAlphaShift) * 8 : 0;
}

int32_t MatLayerValueGet(OBJ_tdst_GameObject *object, int32_t reference, int32_t index) {
    const MaterialLayer *layer = MatLayerOf(object, reference, index);
    return layer ? int32_t(layer->ul_Anim >> MAT_C_Anim_AlphaRefShift) : 0;
}

// Sets first and clears second, so a bit named in both ends up clear. Flags 1 with set 6 and clear
// 2 become 7, then 5. MatLayerFlagsChange works the other way round.
void MatFlagsChange(OBJ_tdst_GameObject *object, int32_t reference, int32_t set, int32_t clear) {
    if (Material *material = MatSingleOf(object, reference))
        material->ul_Flags = (material->ul_Flags | uint32_t(set)) & ~uint32_t(clear);
}

int32_t MatFlagsGet(OBJ_tdst_GameObject *object, int32_t reference) {
    const Material *material = MatSingleOf(object, reference);
    return material ? int32_t(material->ul_Flags) : 0;
}

// The one layer switch where the script names the sub-material itself; note that the layer index
// comes before it.
void MatSubLayerActiveSet(OBJ_tdst_GameObject *object, int32_t reference, int32_t index, int32_t subMaterial,
                       int32_t on) {
    MatSetLayerActive(MatLayerOf(object, reference, index, subMaterial), on);
}

// A script word holds no address: the entry is named by its list position plus 1.
int32_t MatLayerProcTexGet(OBJ_tdst_GameObject *object, int32_t reference, int32_t index) {
    const MaterialLayer *layer = MatLayerOf(object, reference, index);
    int position = -1;
    // Position 0 comes back as 1, which leaves 0 free to mean no layer or no procedural texture.
    // The position is used just when the search succeeds.
    return layer && TEX_Proc_Find(layer->w_Texture, &position) ? position + 1 : 0;
}

// Points the first geometry element at another sub-material. It acts when the visual pairs a
// multi-material with a geometry, and otherwise leaves everything unchanged. The write lands in
// the geometry record, so each visual that points to the same geometry is affected.
void MatGeometrySubMaterialSet(OBJ_tdst_GameObject *object, int32_t n) {
    const OBJ_tdst_Visual *visual = object && n >= 0 ? OBJ_pst_GetVisual(object) : nullptr;
    if (!visual) return;
    auto *material = static_cast<GraphicObject *>(visual->pst_Material);
    auto *graphic = static_cast<GraphicObject *>(visual->pst_GraphicObject);
    if (MatTypeOf(material) != GRO_C_TypeMultiMaterial || MatTypeOf(graphic) != GRO_C_TypeGeometry) return;
    const int32_t count = reinterpret_cast<const MultiMaterial *>(material)->l_NumberOfSubMaterials;
    Geometry *geometry = reinterpret_cast<Geometry *>(graphic);
    // The count must be positive before it serves as the divisor below, and element 0 must exist
    // before it is written.
    if (count <= 0 || geometry->l_NbElements <= 0 || !geometry->dst_Element) return;
    // Wraps a number past the end: 7 with 3 sub-materials gives 1. Negative numbers were turned
    // away above, so the remainder cannot be negative.
    geometry->dst_Element[0].l_MaterialId = n % count;
}

// The kind selects which part of the layer's U and V words or animation word is changed. Kinds 2
// and 4 write the same U offset and differ in the scroll flag alone, as 3 and 5 do for V. Unknown
// kinds do nothing.
void MatLayerUVSet(OBJ_tdst_GameObject *object, int32_t reference, int32_t index, int32_t kind, float value) {
    MaterialLayer *layer = MatLayerOf(object, reference, index);
    if (!layer) return;
    switch (kind) {
    case 0: MaterialLayer_SetScale(&layer->ul_UWord, value); break;
    case 1: MaterialLayer_SetScale(&layer->ul_VWord, value); break;
    case 2:
        // The scroll flag is dropped so that the offset written next stands as a fixed one.
        layer->ul_Flags &= ~MAT_C_Layer_UScroll;
        MaterialLayer_SetOffset(&layer->ul_UWord, value);
        break;
    case 3:
        layer->ul_Flags &= ~MAT_C_Layer_VScroll;
        MaterialLayer_SetOffset(&layer->ul_VWord, value);
        break;
    case 4:
        // Same offset field as kind 2, now with the scroll flag on; a fixed offset stored earlier
        // is overwritten.
        layer->ul_Flags |= MAT_C_Layer_UScroll;
        MaterialLayer_SetOffset(&layer->ul_UWord, value);
        break;
    case 5:
        layer->ul_Flags |= MAT_C_Layer_VScroll;
        MaterialLayer_SetOffset(&layer->ul_VWord, value);
        break;
    case 6:
        // Ends the rotation that kind 7 starts, then stores one value across both the U and the V
        // word.
        layer->ul_Anim &= ~MAT_C_Anim_Rotating;
        MaterialLayer_SetPacked(&layer->ul_UWord, &layer->ul_VWord, value);
        break;
    case 7:
        // Clears the old speed before merging the new one, and keeps the other bits, among them
        // the alpha reference. The float is cut to an integer, so 3.9 stores 3. It goes through a
        // signed type because converting a negative float straight to unsigned is undefined.
        layer->ul_Anim = (layer->ul_Anim & ~MAT_C_Anim_SpeedMask) | MAT_C_Anim_Rotating |
                         (uint32_t(int32_t(value)) & MAT_C_Anim_SpeedMask);
        break;
    default: break;
    }
}

// Mirrors the kinds of MatLayerUVSet, except that 2 and 3 return the computed current offset while
// 4 and 5 return the stored one. A missing layer or unknown kind gives 0. The layer is not const
// because kinds 2 and 3 update it.
float MatLayerUVGet(OBJ_tdst_GameObject *object, int32_t reference, int32_t index, int32_t kind) {
    MaterialLayer *layer = MatLayerOf(object, reference, index);
    if (!layer) return 0.0f;
    MaterialUVTransform transform{};
    switch (kind) {
    case 0: return MaterialLayer_GetScale(layer->ul_UWord);
    case 1: return MaterialLayer_GetScale(layer->ul_VWord);
    case 2:
    case 3:
        // Stamps the layer with the display frame, as drawing does.
        MaterialLayer_UpdateUVTransform(layer, &transform);
        return kind == 2 ? transform.e : transform.f;
    case 4: return MaterialLayer_GetOffset(layer->ul_UWord);
    case 5: return MaterialLayer_GetOffset(layer->ul_VWord);
    case 6: return MaterialLayer_GetPacked(layer->ul_UWord, layer->ul_VWord);
    // Returns the masked bits as a non-negative number, so a negative speed given to the setter
    // does not read back as negative.
    case 7: return float(layer->ul_Anim & MAT_C_Anim_SpeedMask);
    default: return 0.0f;
    }
}

// The reference itself is the sub-material number here (it matters for a key naming a multi-material).
void MatLayerFlagsChange(OBJ_tdst_GameObject *object, int32_t reference, int32_t index, int32_t set, int32_t clear) {
    // Clears first and sets second, so a bit named in both ends up set: flags 1 with set 6 and
    // clear 2 become 7.
    if (MaterialLayer *layer = MatLayerOf(object, reference, index, reference))
        layer->ul_Flags = (layer->ul_Flags & ~uint32_t(clear)) | uint32_t(set);
}

// The three getters undo RGBAPack from the lowest byte up: 0xFF332211 gives 0x11, 0x22 and 0x33.
// The mask after the shift removes the sign bits that a negative colour word brings in.
int32_t MatFirstGet(int32_t colour) { return colour & 0xFF; }
int32_t MatSecondGet(int32_t colour) { return (colour >> 8) & 0xFF; }
int32_t MatThirdGet(int32_t colour) { return (colour >> 16) & 0xFF; }

// A factor outside 0-1 is clamped to the nearer end, so 1.5 acts as 1 and does not extrapolate.
int32_t MatLerp(int32_t a, int32_t b, float factor) {
    return int32_t(Color_Lerp(uint32_t(a), uint32_t(b), std::clamp(factor, 0.0f, 1.0f)));
}

// Equals RGBAPack of 0, 0, 0, 255. It is written as unsigned because the value does not fit a
// signed 32-bit literal.
int32_t MatOpaqueBlack() { return int32_t(0xFF000000u); }

} // namespace

// Turns a script's reference into a material, by file key for large values and through the
// object's visual for small ones. The key path never touches the object, so it works with a null
// one. The result is borrowed: no reference is added, and a caller that keeps it must add its own.
GraphicObject *MAT_ResolveMaterial(OBJ_tdst_GameObject *object, int32_t reference) {
    if (uint32_t(reference) > kMatLargestSubMaterialNumber) {
        const uint32_t position = BIG_FindKeyIndex(uint32_t(reference));
        if (position == kMatNoPosition) return nullptr;
        // The entry found under the key may be some other graphic object, so its type is checked
        // before it is handed out.
        auto *loaded = static_cast<GraphicObject *>(LOA_FindAddressLoadedBy(position, GFX_LoadGraphicObject));
        return MatIsMaterial(loaded) ? loaded : nullptr;
    }
    // The flag is tested before the visual is fetched; an object without it has no material here.
    if (!object || !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu)) return nullptr;
    GraphicObject *material = MatVisualMaterial(object);
    // A plain material is returned whatever the number, so the reference matters just for a
    // multi-material.
    if (MatTypeOf(material) == GRO_C_TypeMaterial) return material;
    if (MatTypeOf(material) != GRO_C_TypeMultiMaterial) return nullptr;
    const auto *multi = reinterpret_cast<const MultiMaterial *>(material);
    if (multi->l_NumberOfSubMaterials <= 0 || !multi->dpst_SubMaterials) return nullptr;
    // Numbers past the end wrap: 5 with 3 sub-materials picks entry 2. The reference is between 0
    // and 0xFFFFFF here and the count is positive, so the index stays in range.
    GraphicObject *sub = multi->dpst_SubMaterials[reference % multi->l_NumberOfSubMaterials];
    return MatIsMaterial(sub) ? sub : nullptr;
}

// Keeps the upper five bits of an 8-bit value and leaves the lower eleven bits of the params
// alone. 200 becomes 25, stored as 0xC800, and reads back as 200; 255 reads back as 248, and 256
// wraps to 0.
void AI_EvalFunc_MATLayerBitsSet_C(OBJ_tdst_GameObject *object, int32_t material, int32_t layer, int32_t value) {
    if (MaterialLayer *row = MatLayerOf(object, material, layer))
        row->uw_Params = uint16_t((row->uw_Params & ~kMatAlphaMask) | ((uint32_t(value) >> 3 & 0x1F) << kMatAlphaShift));
}

// Passes the reference on as the sub-material number as well, as MatLayerFlagsChange does, whereas
// MatLayerValueGet reads sub-material 0.
void AI_EvalFunc_MATLayerValueSet_C(OBJ_tdst_GameObject *object, int32_t material, int32_t layer, int32_t value) {
    MatSetAlphaRef(MatLayerOf(object, material, layer, material), value);
}

void AI_EvalFunc_MATLayerActiveSet_C(OBJ_tdst_GameObject *object, int32_t material, int32_t layer, int32_t on) {
    MatSetLayerActive(MatLayerOf(object, material, layer), on);
}

// Writes into the material record itself, so other visuals that share it change colour too. Call
// MATMakeUnique first to limit the change to one object.
void AI_EvalFunc_MATColorSet_C(OBJ_tdst_GameObject *object, int32_t colour, int32_t material) {
    if (Material *single = MatSingleOf(object, material)) single->ul_Diffuse = uint32_t(colour);
}

// Gives the visual its own copy, so later edits through this object no longer reach others sharing
// the old material. Without a visual, a material or a successful copy, the object keeps what it
// had.
void AI_EvalFunc_MATMakeUnique_C(OBJ_tdst_GameObject *object) {
    OBJ_tdst_Visual *visual = object ? OBJ_pst_GetVisual(object) : nullptr;
    if (!visual || !visual->pst_Material) return;
    GraphicObject *copy = Material_Duplicate(static_cast<GraphicObject *>(visual->pst_Material));
    if (!copy) return;
    // The visual holds a counted reference to its material: the copy gains one before the old
    // material loses the one this visual held.
    GRO_AddRef(copy);
    GRO_Release(visual->pst_Material);
    visual->pst_Material = copy;
}

// Makes the object share the source's material, not a copy of it, so later edits through either
// object show on both. The target must already have a material; otherwise nothing happens.
void AI_EvalFunc_MATCopyFrom_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *source) {
    OBJ_tdst_Visual *visual = object ? OBJ_pst_GetVisual(object) : nullptr;
    GraphicObject *material = MatVisualMaterial(source);
    if (!visual || !visual->pst_Material || !material) return;
    // Retained first: the source may already share this very material.
    GRO_AddRef(material);
    GRO_Release(visual->pst_Material);
    visual->pst_Material = material;
}

// The first value lands in the lowest byte: 0x11, 0x22, 0x33, 0xFF give 0xFF332211. Each value is
// masked to 8 bits, so an oversized one wraps and cannot spill into its neighbour.
int32_t AI_EvalFunc_RGBAPack_C(int32_t first, int32_t second, int32_t third, int32_t fourth) {
    return int32_t((uint32_t(first) & 0xFF) | (uint32_t(second) & 0xFF) << 8 | (uint32_t(third) & 0xFF) << 16 |
                   (uint32_t(fourth) & 0xFF) << 24);
}

AI_tdst_Node *AI_EvalFunc_MATMakeUnique(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MATMakeUnique_C, Obj>(node);
}
// The colour comes before the material reference here, unlike the other material built-ins, which
// take the reference first.
AI_tdst_Node *AI_EvalFunc_MATColorSet(AI_tdst_Node *node) { return MakeEvaluator<&AI_EvalFunc_MATColorSet_C, Obj, Int, Int>(node); }
AI_tdst_Node *AI_EvalFunc_MATColorGet(AI_tdst_Node *node) { return MakeEvaluator<&MatColorGet, Obj, Int>(node); }
AI_tdst_Node *AI_EvalFunc_MATLayerActiveSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MATLayerActiveSet_C, Obj, Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_MATLayerBitsGet(AI_tdst_Node *node) {
    return MakeEvaluator<&MatLayerBitsGet, Obj, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_MATLayerBitsSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MATLayerBitsSet_C, Obj, Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_MATLayerValueGet(AI_tdst_Node *node) {
    return MakeEvaluator<&MatLayerValueGet, Obj, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_MATLayerValueSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MATLayerValueSet_C, Obj, Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_MATFlagsChange(AI_tdst_Node *node) {
    return MakeEvaluator<&MatFlagsChange, Obj, Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_MATFlagsGet(AI_tdst_Node *node) { return MakeEvaluator<&MatFlagsGet, Obj, Int>(node); }
AI_tdst_Node *AI_EvalFunc_MATSubLayerActiveSet(AI_tdst_Node *node) {
    return MakeEvaluator<&MatSubLayerActiveSet, Obj, Int, Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_MATLayerProcTexGet(AI_tdst_Node *node) {
    return MakeEvaluator<&MatLayerProcTexGet, Obj, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_MATGeometrySubMaterialSet(AI_tdst_Node *node) {
    return MakeEvaluator<&MatGeometrySubMaterialSet, Obj, Int>(node);
}
// The argument kinds follow the function's parameters in order: object, reference, layer, kind,
// value. Changing one list means changing the other.
AI_tdst_Node *AI_EvalFunc_MATLayerUVSet(AI_tdst_Node *node) {
    return MakeEvaluator<&MatLayerUVSet, Obj, Int, Int, Int, Float>(node);
}
AI_tdst_Node *AI_EvalFunc_MATLayerUVGet(AI_tdst_Node *node) {
    return MakeEvaluator<&MatLayerUVGet, Obj, Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_MATLayerFlagsChange(AI_tdst_Node *node) {
    return MakeEvaluator<&MatLayerFlagsChange, Obj, Int, Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_MATCopyFrom(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MATCopyFrom_C, Obj, AI_ArgObject>(node);
}
AI_tdst_Node *AI_EvalFunc_RGBAPack(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_RGBAPack_C, Int, Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_RGBAFirstGet(AI_tdst_Node *node) { return MakePlainEvaluator<&MatFirstGet, Int>(node); }
AI_tdst_Node *AI_EvalFunc_RGBASecondGet(AI_tdst_Node *node) { return MakePlainEvaluator<&MatSecondGet, Int>(node); }
AI_tdst_Node *AI_EvalFunc_RGBAThirdGet(AI_tdst_Node *node) { return MakePlainEvaluator<&MatThirdGet, Int>(node); }
AI_tdst_Node *AI_EvalFunc_RGBALerp(AI_tdst_Node *node) { return MakePlainEvaluator<&MatLerp, Int, Int, Float>(node); }
AI_tdst_Node *AI_EvalFunc_RGBAOpaqueBlack(AI_tdst_Node *node) { return MakePlainEvaluator<&MatOpaqueBlack>(node); }
