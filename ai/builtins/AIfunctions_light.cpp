// Light built-ins; see AIlight.h.
#include "ai/builtins/AIevaluator.h"
#include "ai/builtins/AIlight.h"
#include "engine/render/object_lights.h"
#include "graphics/display.h"
#include "graphics/light.h"

namespace {

using Obj = AI_ArgCalledObject;
using Int = AI_ArgInt;
using Float = AI_ArgFloat;

constexpr uint32_t kDisplayOptionBit = 0x4000; // of the display's texture options, word 0

// The light when its kind has near and far distances here.
Light *DistanceLight(const OBJ_tdst_GameObject *object) {
    // No object kind is checked here beyond the light lookup; a null result makes the near and far
    // getters return 0 and the setter do nothing.
    Light *light = Light_OfObject(object);
    if (!light) return nullptr;
    // The kind is a value held in some bits of the flags word, so it is masked out and compared
    // whole, not tested bit by bit.
    const uint32_t kind = light->ul_Flags & LIGHT_C_KindMask;
    return kind == LIGHT_C_Kind_Omni || kind == LIGHT_C_Kind_Spot || kind == LIGHT_C_Kind_FogZone ? light : nullptr;
}

// A result of 0 means either no light or a light whose stored colour is 0; callers cannot tell
// these apart.
int32_t ColorGet(OBJ_tdst_GameObject *object) {
    const Light *light = Light_OfObject(object);
    return light ? int32_t(light->ul_Color) : 0;
}

void ColorSet(OBJ_tdst_GameObject *object, int32_t colour) {
    if (Light *light = Light_OfObject(object)) light->ul_Color = uint32_t(colour);
}

// Gives 0 for a light of another kind as well as for no light.
float NearGet(OBJ_tdst_GameObject *object) {
    const Light *light = DistanceLight(object);
    return light ? light->f_Near : 0.0f;
}

float FarGet(OBJ_tdst_GameObject *object) {
    const Light *light = DistanceLight(object);
    return light ? light->f_Far : 0.0f;
}

int32_t FlagTest(OBJ_tdst_GameObject *object, int32_t bit) {
    const Light *light = Light_OfObject(object);
    // The bit number wraps modulo 32, which keeps the shift defined: 33 tests bit 1, and -1 tests
    // bit 31.
    return light && (light->ul_Flags & (1u << (uint32_t(bit) & 31))) ? 1 : 0;
}

// Returns the option's earlier state as 0 or 1, so a script can put it back later. Without a
// current display it returns 0 and changes nothing.
int32_t DisplayOptionSet(int32_t value) {
    DisplayData *display = GFX_gpst_CurrentDisplay;
    if (!display) return 0;
    uint32_t &options = display->st_TextureOptions[0];
    // Taken before the change below, as the option word is edited in place through the reference.
    const int32_t before = options & kDisplayOptionBit ? 1 : 0;
    // Just 1 and 0 change the option. Another value, such as 2, leaves it alone and so serves as a
    // pure query.
    if (value == 1) options |= kDisplayOptionBit;
    else if (value == 0) options &= ~kDisplayOptionBit;
    return before;
}

} // namespace

// The flags word also holds the light's kind, so changing a bit inside the kind mask changes
// whether the near and far built-ins accept the light. The bit number wraps as in FlagTest.
void AI_EvalFunc_LIGHTFlagSet_C(OBJ_tdst_GameObject *object, int32_t bit, int32_t on) {
    Light *light = Light_OfObject(object);
    if (!light) return;
    const uint32_t mask = 1u << (uint32_t(bit) & 31);
    light->ul_Flags = on ? (light->ul_Flags | mask) : (light->ul_Flags & ~mask);
}

void AI_EvalFunc_LIGHTNearFarSet_C(OBJ_tdst_GameObject *object, float nearDistance, float farDistance) {
    Light *light = DistanceLight(object);
    if (!light) return;
    // A negative distance means keep the current one: passing -1 and 50 changes the far distance
    // alone. Zero is a real value and is stored.
    if (nearDistance >= 0.0f) light->f_Near = nearDistance;
    if (farDistance >= 0.0f) light->f_Far = farDistance;
}

AI_tdst_Node *AI_EvalFunc_LIGHTColorGet(AI_tdst_Node *node) { return MakeEvaluator<&ColorGet, Obj>(node); }
AI_tdst_Node *AI_EvalFunc_LIGHTColorSet(AI_tdst_Node *node) { return MakeEvaluator<&ColorSet, Obj, Int>(node); }
AI_tdst_Node *AI_EvalFunc_LIGHTNearFarSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_LIGHTNearFarSet_C, Obj, Float, Float>(node);
}
AI_tdst_Node *AI_EvalFunc_LIGHTNearGet(AI_tdst_Node *node) { return MakeEvaluator<&NearGet, Obj>(node); }
AI_tdst_Node *AI_EvalFunc_LIGHTFarGet(AI_tdst_Node *node) { return MakeEvaluator<&FarGet, Obj>(node); }
AI_tdst_Node *AI_EvalFunc_LIGHTFlagSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_LIGHTFlagSet_C, Obj, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_LIGHTFlagTest(AI_tdst_Node *node) { return MakeEvaluator<&FlagTest, Obj, Int>(node); }
AI_tdst_Node *AI_EvalFunc_LIGHTDisplayOptionSet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&DisplayOptionSet, Int>(node);
}
