// Effect, screen-fill and post-processing built-ins; see AIgfxeffects.h.
#include <cmath>
#include <vector>

#include "ai/builtins/AIevaluator.h"
#include "ai/builtins/AIgfxeffects.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORworld.h"
#include "graphics/display.h"
#include "graphics/effects/effect.h"
#include "graphics/effects/effect_element.h"
#include "graphics/effects/effect_emitters.h"
#include "graphics/effects/effect_minimap.h"
#include "graphics/graphic_object.h"
#include "graphics/material.h"
#include "graphics/pc/postfx_mgr.h"

namespace {

using Obj = AI_ArgCalledObject;
using Int = AI_ArgInt;
using Float = AI_ArgFloat;

// RemoveScreenEffects compares c_Type with this value, so a list keeps its effects of other types
// when it is cleared.
constexpr int kScreenEffectType = 26;
constexpr int kScreenFadeType = 25;
// One fixed key means each restart finds the previous fade under it and replaces it, so fades from
// this built-in do not pile up.
constexpr uint32_t kScreenFadeKey = 1023;
// PostFX indexes that AI_EvalFunc_GFXEffectsClearAuto_C switches off together with the type-26
// effects.
constexpr uint32_t kPostFXDistortion = 17, kPostFXCameraBlur = 4;

// Gives the address of the list's head pointer, looked up in the current world on each call. A
// result must not be kept across a change of world, since it belongs to the world that was current
// when it was taken.
SpecialEffect **ListOf(int list) { return Effect_WorldList(WOR_gpst_CurrentWorld, list); }

// A script number truncated toward zero; NaN and values past the integer range saturate.
int32_t Truncated(float value) {
    // NaN has to be caught first: both comparisons below are false for it, and converting NaN to
    // an integer is undefined behaviour.
    if (std::isnan(value)) return 0;
    // 2147483520 is the largest float below 2^31, as floats are 128 apart there. The test includes
    // that value itself, so it too answers INT32_MAX (2147483647).
    if (value >= 2147483520.0f) return INT32_MAX;
    // -2^31 is exactly representable as a float, so this bound loses nothing: the value itself
    // maps to INT32_MIN, as the plain cast would give.
    if (value <= -2147483648.0f) return INT32_MIN;
    // In range by now, so the cast is well defined and drops the fraction: 2.9 gives 2 and -2.9
    // gives -2.
    return int32_t(value);
}

// Null stands for three cases: no object, an object without a visual, and a visual without a
// material. Callers that must tell them apart test the visual themselves, as
// AI_EvalFunc_GFXEffectMaterialSet_C does. No reference is taken on the material here.
GraphicObject *VisualMaterial(OBJ_tdst_GameObject *object) {
    const OBJ_tdst_Visual *visual = object ? OBJ_pst_GetVisual(object) : nullptr;
    return visual ? static_cast<GraphicObject *>(visual->pst_Material) : nullptr;
}

// Every type-26 key of the list first, then each removed: the removal clears the lookup cache.
void RemoveScreenEffects(SpecialEffect **list) {
    // The keys are copied out so that no removal happens while the walk still follows pst_Next
    // through the list being changed.
    std::vector<uint32_t> keys;
    // A null list is treated like an empty one: the walk ends at once, no key is collected, and
    // the removal loop below never calls into the effect layer with it.
    for (SpecialEffect *effect = list ? *list : nullptr; effect; effect = effect->pst_Next)
        if (effect->c_Type == kScreenEffectType) keys.push_back(effect->uw_Key);
    // One removal is made per matching effect, so two type-26 effects sharing a key lead to two
    // removals with that key.
    for (uint32_t key : keys) Effect_RemoveByKey(list, key);
}

// When the effect layer returns no vector for the key and number, out is left exactly as the
// caller passed it, so the caller decides what the script sees in that case.
void VectorGet(OBJ_tdst_GameObject *, int32_t key, int32_t number, MATH_tdst_Vector *out) {
    if (const MATH_tdst_Vector *value = Effect_GetVectorParam(AI_EffectListOfKey(uint32_t(key)), uint32_t(key), number))
        *out = *value;
}

// The script receives 0 whatever the arguments are; the four numbers are still handed to the
// effect layer.
int32_t Query(int32_t value, int32_t a, int32_t b, int32_t c) {
    Effect_QueryZero(value, a, b, c);
    return 0;
}

// Two objects take part: the material is borrowed from source, while object is the one handed on
// to the spawn call. The effect goes into the auto list. The position is dereferenced, so it must
// not be null once a material was found.
void ExplosionSpawn(OBJ_tdst_GameObject *object, float size, float duration, const MATH_tdst_Vector *position,
                    OBJ_tdst_GameObject *source) {
    // Without a material on source nothing is spawned and nothing is reported to the script.
    if (GraphicObject *material = VisualMaterial(source))
        Effect_SpawnExplosion(ListOf(Effect_C_AutoList), size, duration, *position, object, material);
}

// Shared by the slot built-ins. The script's signed key is reread as unsigned, so -1 becomes
// 4294967295; no 32-bit bound lies above that, and the key therefore selects the high list.
SpecialEffect **SlotList(int32_t key) { return AI_EffectListOfKey(uint32_t(key)); }

// Hands the unsigned flag word to the script as a signed integer with the same bits, so a word
// with bit 31 set reads as a negative number.
int32_t FlagsGet(OBJ_tdst_GameObject *object, int32_t key, int32_t slot) {
    return int32_t(AI_EvalFunc_GFXAnimatorFlagsGet_C(object, key, slot));
}

float AnimatorCall0(OBJ_tdst_GameObject *, int32_t key, int32_t slot) {
    return Effect_AnimatorCall0(SlotList(key), uint32_t(key), slot);
}

void AnimatorCall1(OBJ_tdst_GameObject *, int32_t key, int32_t slot, float level) {
    Effect_AnimatorCall1(SlotList(key), uint32_t(key), slot, level);
}

// Scripts pass the three parameters as floats, while the _C function takes integers. Each is
// truncated separately: (1.9, -1.9, NaN) is stored as (1, -1, 0).
void ParamsSet(OBJ_tdst_GameObject *object, int32_t key, int32_t slot, float a, float b, float c) {
    AI_EvalFunc_GFXAnimatorParamsSet_C(object, key, slot, Truncated(a), Truncated(b), Truncated(c));
}

// Unlike the getters and setters around it, which ignore the called object, this one passes it on
// as part of the attachment. The same holds for AttachB and AttachC.
void AttachA(OBJ_tdst_GameObject *object, int32_t key, int32_t slot, int32_t flags) {
    Effect_AttachAnimatorA(SlotList(key), uint32_t(key), slot, object, uint32_t(flags));
}

void AttachB(OBJ_tdst_GameObject *object, int32_t key, int32_t slot, int32_t flags) {
    Effect_AttachAnimatorB(SlotList(key), uint32_t(key), slot, object, uint32_t(flags));
}

// Differs from AttachA and AttachB by the two extra floats, which go through unclamped and in the
// order given; from may be larger than to.
void AttachC(OBJ_tdst_GameObject *object, int32_t key, int32_t slot, int32_t flags, float from, float to) {
    Effect_AttachAnimatorC(SlotList(key), uint32_t(key), slot, object, uint32_t(flags), from, to);
}

// The kind is a template argument because the evaluators below take a function address and have no
// room for an extra value. Each instantiation is thus its own function with the same script
// parameters, and the shared dispatch stays in AI_EvalFunc_GFXElementAttach_C.
template <char Kind>
void AttachElement(OBJ_tdst_GameObject *object, int32_t key, int32_t slot, int32_t flags, float x, float y, float w,
                   float h, int32_t body, int32_t fill) {
    AI_EvalFunc_GFXElementAttach_C(object, key, slot, Kind, flags, x, y, w, h, body, fill);
}

// Script integers are converted to unsigned, so a negative index or number arrives at the
// post-effect layer as a very large one: -1 turns into 4294967295.
float PostFXValueGet(int32_t index, int32_t number) { return PostFX_GetEffectValue(uint32_t(index), uint32_t(number)); }

// Out-of-range indexes answer 0 with the entry point's logged line.
int32_t PostFXEnabledGet(int32_t index) { return PostFX_IsEffectEnabled(uint32_t(index)); }

} // namespace

// The marker is an object parameter of its own, not the called object, which is why the evaluator
// for this function is the plain kind without Obj.
void AI_EvalFunc_GFXMinimapMarkerEdit_C(int32_t key, OBJ_tdst_GameObject *marker, int32_t mode, int32_t icon) {
    Effect_MinimapMarkerEdit(AI_EffectListOfKey(uint32_t(key)), uint32_t(key), marker, mode, uint32_t(icon));
}

// The key alone decides where an effect is looked for, and just that one list is searched. An
// effect stored in a list that does not match its key cannot be reached by the built-ins that
// resolve keys here, so whoever creates effects has to respect the ranges.
SpecialEffect **AI_EffectListOfKey(uint32_t key) {
    // The ranges are half open and tested in ascending order: a key equal to Effect_C_FirstAutoKey
    // already belongs to the auto list, and one equal to Effect_C_FirstHighKey to the high list.
    // The second test relies on the first having failed.
    const int list = key < Effect_C_FirstAutoKey   ? Effect_C_KeyedList
                     : key < Effect_C_FirstHighKey ? Effect_C_AutoList
                                                   : Effect_C_HighList;
    return ListOf(list);
}

// The effect goes into the keyed list whatever the key is. For the other built-ins to find it
// again, the script must choose a key below Effect_C_FirstAutoKey.
int32_t AI_EvalFunc_GFXEffectCreate_C(OBJ_tdst_GameObject *owner, int32_t type, int32_t key) {
    return Effect_CreateWithKey(ListOf(Effect_C_KeyedList), type, uint32_t(key), owner);
}

// No key comes from the script; it is picked inside the effect layer. The list passed here must
// stay the one that AI_EffectListOfKey gives for the middle key range.
int32_t AI_EvalFunc_GFXEffectCreateAuto_C(OBJ_tdst_GameObject *owner, int32_t type) {
    return Effect_CreateAutoKey(ListOf(Effect_C_AutoList), type, owner);
}

// Counterpart of the auto creation for the top key range, with its own list, so effects made here
// are untouched by operations on the auto list.
int32_t AI_EvalFunc_GFXEffectCreateAutoHigh_C(OBJ_tdst_GameObject *owner, int32_t type) {
    return Effect_CreateAutoKeyHigh(ListOf(Effect_C_HighList), type, owner);
}

void AI_EvalFunc_GFXEffectDestroy_C(OBJ_tdst_GameObject *, int32_t key) {
    // The lookup and the destruction must work on the same list, so it is resolved once and used
    // for both.
    SpecialEffect **list = AI_EffectListOfKey(uint32_t(key));
    // The lookup can yield null for an unknown key, and that result is passed straight on;
    // Effect_Destroy is relied on to accept it.
    Effect_Destroy(list, Effect_FindByKey(list, uint32_t(key)));
}

void AI_EvalFunc_GFXEffectLifetimeSet_C(OBJ_tdst_GameObject *, int32_t key, float seconds) {
    // Writes the field directly instead of going through a numbered parameter. An unknown key
    // changes nothing, and the seconds are stored without a range check.
    if (SpecialEffect *effect = Effect_FindByKey(AI_EffectListOfKey(uint32_t(key)), uint32_t(key)))
        effect->f_Lifetime = seconds;
}

void AI_EvalFunc_GFXEffectStateBitSet_C(OBJ_tdst_GameObject *, int32_t key, int32_t bit, int32_t on) {
    Effect_SetActiveBit(AI_EffectListOfKey(uint32_t(key)), uint32_t(key), bit, on);
}

float AI_EvalFunc_GFXEffectFloatGet_C(OBJ_tdst_GameObject *, int32_t key, int32_t number) {
    return Effect_GetFloatParam(AI_EffectListOfKey(uint32_t(key)), uint32_t(key), number);
}

void AI_EvalFunc_GFXEffectFloatSet_C(OBJ_tdst_GameObject *, int32_t key, int32_t number, float value) {
    Effect_SetFloatParam(AI_EffectListOfKey(uint32_t(key)), uint32_t(key), number, value);
}

int32_t AI_EvalFunc_GFXEffectIntGet_C(OBJ_tdst_GameObject *, int32_t key, int32_t number) {
    return Effect_GetIntParam(AI_EffectListOfKey(uint32_t(key)), uint32_t(key), number);
}

void AI_EvalFunc_GFXEffectIntSet_C(OBJ_tdst_GameObject *, int32_t key, int32_t number, int32_t value) {
    Effect_SetIntParam(AI_EffectListOfKey(uint32_t(key)), uint32_t(key), number, value);
}

void AI_EvalFunc_GFXEffectVectorSet_C(OBJ_tdst_GameObject *, int32_t key, int32_t number,
                                      const MATH_tdst_Vector *value) {
    Effect_SetVectorParam(AI_EffectListOfKey(uint32_t(key)), uint32_t(key), number, value);
}

void AI_EvalFunc_GFXEffectObjectSet_C(OBJ_tdst_GameObject *, int32_t key, int32_t number,
                                      OBJ_tdst_GameObject *value) {
    Effect_SetObjectParam(AI_EffectListOfKey(uint32_t(key)), uint32_t(key), number, value);
}

// The outcome depends on how much source has. Without a visual the effect keeps its material; with
// a visual whose material is null, null is what gets set; otherwise the material, or one
// sub-material of it, is set.
void AI_EvalFunc_GFXEffectMaterialSet_C(OBJ_tdst_GameObject *, int32_t key, OBJ_tdst_GameObject *source,
                                        int32_t sub) {
    // This test cannot be left to VisualMaterial, which answers null both for a missing visual and
    // for a visual without a material. Only the first case should leave the effect alone.
    if (!source || !OBJ_pst_GetVisual(source)) return;
    GraphicObject *material = VisualMaterial(source);
    // A negative sub asks for the multi-material as a whole. The type pointer is tested before it
    // is read, and an ordinary material skips the block, so sub has no effect on it.
    if (material && sub >= 0 && material->pst_Type && material->pst_Type->l_Type == GRO_C_TypeMultiMaterial) {
        // The cast holds only because the type test above passed. The index then wraps round: with
        // 3 sub-materials, sub 7 selects 7 % 3 = 1.
        const auto *multi = reinterpret_cast<const MultiMaterial *>(material);
        // A multi-material without sub-materials stays itself rather than divide by zero.
        if (multi->l_NumberOfSubMaterials > 0 && multi->dpst_SubMaterials)
            material = multi->dpst_SubMaterials[sub % multi->l_NumberOfSubMaterials];
    }
    Effect_SetMaterial(AI_EffectListOfKey(uint32_t(key)), uint32_t(key), material);
}

// Clears type-26 effects from the auto and high lists but not from the keyed list, so those a
// script created under its own low key survive. The two post effects are switched off even if
// neither list held anything.
void AI_EvalFunc_GFXEffectsClearAuto_C() {
    RemoveScreenEffects(ListOf(Effect_C_AutoList));
    RemoveScreenEffects(ListOf(Effect_C_HighList));
    PostFX_SetEffectEnabled(kPostFXDistortion, 0);
    PostFX_SetEffectEnabled(kPostFXCameraBlur, 0);
}

// Starts the fade from scratch: destroy, create, then set parameters. The order matters because
// all steps address the same key: the old effect must be gone before the key is used again, and
// the new one must exist before its parameters are set.
void AI_EvalFunc_GFXEffect25Restart_C(int32_t colour, float fadeIn, float hold, float fadeOut) {
    // The keyed list is named directly instead of being derived from the key, matching the list a
    // script-keyed creation uses.
    SpecialEffect **list = ListOf(Effect_C_KeyedList);
    Effect_Destroy(list, Effect_FindByKey(list, kScreenFadeKey));
    // The null owner means the fade is tied to no game object.
    Effect_CreateWithKey(list, kScreenFadeType, kScreenFadeKey, nullptr);
    Effect_SetIntParam(list, kScreenFadeKey, 25100, colour);
    Effect_SetFloatParam(list, kScreenFadeKey, 25000, fadeIn);
    // Parameters 25000, 25001 and 25002 are fade-in, hold and fade-out in that order, the same as
    // the arguments. The calls set 25002 before 25001, so pair them by number and not by position.
    Effect_SetFloatParam(list, kScreenFadeKey, 25002, fadeOut);
    Effect_SetFloatParam(list, kScreenFadeKey, 25001, hold);
}

// Picks one of four attach functions by letter and calls it with identical arguments. Any kind
// other than D, E, F or G leaves the pointer null and the call does nothing.
void AI_EvalFunc_GFXElementAttach_C(OBJ_tdst_GameObject *, int32_t key, int32_t slot, char kind, int32_t flags,
                                    float x, float y, float width, float height, int32_t body, int32_t fill) {
    using Attach = void (*)(SpecialEffect **, uint32_t, int, uint32_t, float, float, float, float, int, int);
    // This works through one pointer type, so the four functions must keep the same signature;
    // changing one of them breaks the selection at compile time.
    Attach attach = kind == 'D'   ? Effect_AttachElementD
                    : kind == 'E' ? Effect_AttachElementE
                    : kind == 'F' ? Effect_AttachElementF
                    : kind == 'G' ? Effect_AttachElementG
                                  : nullptr;
    if (attach) attach(SlotList(key), uint32_t(key), slot, uint32_t(flags), x, y, width, height, body, fill);
}

uint32_t AI_EvalFunc_GFXAnimatorFlagsGet_C(OBJ_tdst_GameObject *, int32_t key, int32_t slot) {
    return Effect_GetAnimatorFlags(SlotList(key), uint32_t(key), slot);
}

// Both masks go down in a single call, and which one wins for a bit present in both is settled
// there. A script that passes -1 for a mask names all 32 bits.
void AI_EvalFunc_GFXAnimatorFlagsSetMask_C(OBJ_tdst_GameObject *, int32_t key, int32_t slot, uint32_t set,
                                           uint32_t clear) {
    Effect_SetAnimatorFlags(SlotList(key), uint32_t(key), slot, set, clear);
}

float AI_EvalFunc_GFXAnimatorValueGet_C(OBJ_tdst_GameObject *, int32_t key, int32_t slot) {
    return Effect_GetAnimatorValue(SlotList(key), uint32_t(key), slot);
}

void AI_EvalFunc_GFXAnimatorValueSet_C(OBJ_tdst_GameObject *, int32_t key, int32_t slot, float value) {
    Effect_SetAnimatorValue(SlotList(key), uint32_t(key), slot, value);
}

float AI_EvalFunc_GFXAnimatorValue2Get_C(OBJ_tdst_GameObject *, int32_t key, int32_t slot) {
    return Effect_GetAnimatorValue2(SlotList(key), uint32_t(key), slot);
}

void AI_EvalFunc_GFXAnimatorValue2Set_C(OBJ_tdst_GameObject *, int32_t key, int32_t slot, float value) {
    Effect_SetAnimatorValue2(SlotList(key), uint32_t(key), slot, value);
}

// Takes whole numbers. Script calls arrive through ParamsSet, which has already truncated their
// floats.
void AI_EvalFunc_GFXAnimatorParamsSet_C(OBJ_tdst_GameObject *, int32_t key, int32_t slot, int32_t a, int32_t b,
                                        int32_t c) {
    Effect_SetAnimatorParams(SlotList(key), uint32_t(key), slot, a, b, c);
}

void AI_EvalFunc_GFXAnimatorRestart_C(OBJ_tdst_GameObject *, int32_t key, int32_t slot) {
    Effect_RestartAnimator(SlotList(key), uint32_t(key), slot);
}

void AI_EvalFunc_GFXAnimatorCall4_C(OBJ_tdst_GameObject *, int32_t key, int32_t slot, float left, float top,
                                    float right, float bottom) {
    Effect_AnimatorCall4(SlotList(key), uint32_t(key), slot, left, top, right, bottom);
}

void AI_EvalFunc_GFXAnimatorCall6_C(OBJ_tdst_GameObject *, int32_t key, int32_t slot, float x, float y, float width,
                                    float height, int32_t body, int32_t fill) {
    Effect_AnimatorCall6(SlotList(key), uint32_t(key), slot, x, y, width, height, body, fill);
}

// Draws two full quads with black colour and the given alpha through the world display's driver,
// then puts the current display back. The first argument is ignored, and the result is -1 whether
// or not anything was drawn.
int32_t AI_EvalFunc_GFXScreenFill_C(int32_t, int32_t alpha) {
    DisplayData *display = GFX_gpst_WorldDisplay;
    if (!display) return -1;
    // The driver works on the current display (the PC driver reads its viewport settings).
    DisplayData *const current = GFX_gpst_CurrentDisplay;
    // From here to the restore below there is no early return, and none may be added: leaving in
    // between would keep the world display as the current one.
    GFX_gpst_CurrentDisplay = display;
    const DisplayDriver &driver = display->st_Driver;
    // Each driver entry is tested before use, so a driver lacking one of them skips that step and
    // the remaining steps still run.
    if (driver.SetCamera) driver.SetCamera(&Camera_gst_ScreenCamera);
    // With an identity matrix set, the corner values below are taken as they are, without any
    // leftover object transform moving the quads.
    MATH_tdst_Matrix identity;
    Matrix_SetIdentity(&identity);
    if (driver.SetMatrix) driver.SetMatrix(&identity);
    // Only the low 8 bits of alpha survive the shift: 128 gives 0x80000000, while 256 gives 0. The
    // other three colour bytes stay zero.
    const uint32_t colour = uint32_t(alpha) << 24;
    // The fill is issued twice, once at each end of the -1 to 1 depth range.
    for (float z : {-1.0f, 1.0f}) {
        // The corners run round the quad, from (-1, -1) over (1, -1) and (1, 1) to (-1, 1), one
        // colour per corner. The structure dies at the end of each pass, so the driver has to be
        // done with the pointer when Request returns.
        DRV_tdst_ScreenFill fill = {{{-1.0f, -1.0f, z}, {1.0f, -1.0f, z}, {1.0f, 1.0f, z}, {-1.0f, 1.0f, z}},
                                    {colour, colour, colour, colour}};
        if (driver.Request) driver.Request(DRV_C_Request_ScreenFill, reinterpret_cast<intptr_t>(&fill));
    }
    // Added to the state bits already present and not taken back here, so it outlasts this call.
    display->ul_State |= GFX_C_State_ClearDepthOnly;
    GFX_gpst_CurrentDisplay = current;
    return -1;
}

// Switch and parameter value travel in one call, so a script cannot set the value here without
// also stating on or off.
void AI_EvalFunc_GFXPostFXSet_C(int32_t index, int32_t on, int32_t number, float value) {
    PostFX_EnableAndSetParam(uint32_t(index), on, uint32_t(number), value);
}

// The pattern for the evaluators below: the template arguments after the function name its
// parameters in order, with Obj standing for the called object. A change to a function's signature
// must be repeated in its list.
AI_tdst_Node *AI_EvalFunc_GFXEffectCreate(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_GFXEffectCreate_C, Obj, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_GFXEffectCreateAuto(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_GFXEffectCreateAuto_C, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_GFXEffectCreateAutoHigh(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_GFXEffectCreateAutoHigh_C, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_GFXEffectDestroy(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_GFXEffectDestroy_C, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_GFXEffectLifetimeSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_GFXEffectLifetimeSet_C, Obj, Int, Float>(node);
}
AI_tdst_Node *AI_EvalFunc_GFXEffectStateBitSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_GFXEffectStateBitSet_C, Obj, Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_GFXEffectFloatGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_GFXEffectFloatGet_C, Obj, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_GFXEffectFloatSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_GFXEffectFloatSet_C, Obj, Int, Int, Float>(node);
}
AI_tdst_Node *AI_EvalFunc_GFXEffectIntGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_GFXEffectIntGet_C, Obj, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_GFXEffectIntSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_GFXEffectIntSet_C, Obj, Int, Int, Int>(node);
}
// The vector variant serves functions that return through a trailing output pointer; that pointer
// is not part of the argument list.
AI_tdst_Node *AI_EvalFunc_GFXEffectVectorGet(AI_tdst_Node *node) {
    return MakeVectorEvaluator<&VectorGet, Obj, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_GFXEffectVectorSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_GFXEffectVectorSet_C, Obj, Int, Int, AI_ArgVector>(node);
}
AI_tdst_Node *AI_EvalFunc_GFXEffectObjectSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_GFXEffectObjectSet_C, Obj, Int, Int, AI_ArgObject>(node);
}
AI_tdst_Node *AI_EvalFunc_GFXEffectMaterialSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_GFXEffectMaterialSet_C, Obj, Int, AI_ArgObject, Int>(node);
}
// The plain variant is for functions that take no called object, hence no Obj in the list.
AI_tdst_Node *AI_EvalFunc_GFXEffectQuery(AI_tdst_Node *node) { return MakePlainEvaluator<&Query, Int, Int, Int, Int>(node); }
AI_tdst_Node *AI_EvalFunc_GFXEffectsClearAuto(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_GFXEffectsClearAuto_C>(node);
}
AI_tdst_Node *AI_EvalFunc_GFXEffect25Restart(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_GFXEffect25Restart_C, Int, Float, Float, Float>(node);
}
AI_tdst_Node *AI_EvalFunc_GFXMinimapMarkerEdit(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_GFXMinimapMarkerEdit_C, Int, AI_ArgObject, Int, Int>(node);
}
// The called object and source are separate script inputs: Obj comes first, and AI_ArgObject at
// the end supplies the material.
AI_tdst_Node *AI_EvalFunc_GFXExplosionSpawn(AI_tdst_Node *node) {
    return MakeEvaluator<&ExplosionSpawn, Obj, Float, Float, AI_ArgVector, AI_ArgObject>(node);
}

// Routed through FlagsGet so that the result is a signed integer, whereas the _C function returns
// an unsigned one.
AI_tdst_Node *AI_EvalFunc_GFXAnimatorFlagsGet(AI_tdst_Node *node) {
    return MakeEvaluator<&FlagsGet, Obj, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_GFXAnimatorFlagsSetMask(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_GFXAnimatorFlagsSetMask_C, Obj, Int, Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_GFXAnimatorValueGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_GFXAnimatorValueGet_C, Obj, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_GFXAnimatorValueSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_GFXAnimatorValueSet_C, Obj, Int, Int, Float>(node);
}
AI_tdst_Node *AI_EvalFunc_GFXAnimatorValue2Get(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_GFXAnimatorValue2Get_C, Obj, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_GFXAnimatorValue2Set(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_GFXAnimatorValue2Set_C, Obj, Int, Int, Float>(node);
}
// Uses the float wrapper, not the _C function, which would expect Int for the last three
// arguments.
AI_tdst_Node *AI_EvalFunc_GFXAnimatorParamsSet(AI_tdst_Node *node) {
    return MakeEvaluator<&ParamsSet, Obj, Int, Int, Float, Float, Float>(node);
}
AI_tdst_Node *AI_EvalFunc_GFXAnimatorRestart(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_GFXAnimatorRestart_C, Obj, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_GFXAnimatorCall0(AI_tdst_Node *node) { return MakeEvaluator<&AnimatorCall0, Obj, Int, Int>(node); }
AI_tdst_Node *AI_EvalFunc_GFXAnimatorCall1(AI_tdst_Node *node) {
    return MakeEvaluator<&AnimatorCall1, Obj, Int, Int, Float>(node);
}
AI_tdst_Node *AI_EvalFunc_GFXAnimatorCall4(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_GFXAnimatorCall4_C, Obj, Int, Int, Float, Float, Float, Float>(node);
}
AI_tdst_Node *AI_EvalFunc_GFXAnimatorCall6(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_GFXAnimatorCall6_C, Obj, Int, Int, Float, Float, Float, Float, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_GFXAnimatorAttachA(AI_tdst_Node *node) { return MakeEvaluator<&AttachA, Obj, Int, Int, Int>(node); }
AI_tdst_Node *AI_EvalFunc_GFXAnimatorAttachB(AI_tdst_Node *node) { return MakeEvaluator<&AttachB, Obj, Int, Int, Int>(node); }
AI_tdst_Node *AI_EvalFunc_GFXAnimatorAttachC(AI_tdst_Node *node) {
    return MakeEvaluator<&AttachC, Obj, Int, Int, Int, Float, Float>(node);
}
// The four element evaluators differ in the letter alone; a new kind needs a branch in
// AI_EvalFunc_GFXElementAttach_C as well, or it silently attaches nothing.
AI_tdst_Node *AI_EvalFunc_GFXElementAttachD(AI_tdst_Node *node) {
    return MakeEvaluator<&AttachElement<'D'>, Obj, Int, Int, Int, Float, Float, Float, Float, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_GFXElementAttachE(AI_tdst_Node *node) {
    return MakeEvaluator<&AttachElement<'E'>, Obj, Int, Int, Int, Float, Float, Float, Float, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_GFXElementAttachF(AI_tdst_Node *node) {
    return MakeEvaluator<&AttachElement<'F'>, Obj, Int, Int, Int, Float, Float, Float, Float, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_GFXElementAttachG(AI_tdst_Node *node) {
    return MakeEvaluator<&AttachElement<'G'>, Obj, Int, Int, Int, Float, Float, Float, Float, Int, Int>(node);
}

AI_tdst_Node *AI_EvalFunc_GFXScreenFill(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_GFXScreenFill_C, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_GFXPostFXSet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_GFXPostFXSet_C, Int, Int, Int, Float>(node);
}
AI_tdst_Node *AI_EvalFunc_GFXPostFXValueGet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&PostFXValueGet, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_GFXPostFXEnabledGet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&PostFXEnabledGet, Int>(node);
}
