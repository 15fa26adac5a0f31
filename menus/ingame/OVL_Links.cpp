/*
 * Wraps the function table OVL_gst_Links so that a null entry gives a neutral answer instead of a
 * call through a null pointer. Object, list and owner arguments are tested first, so the null from
 * one wrapper can be passed straight to the next. The rest is the menu clock: the stopwatch takes
 * its ticks from OVL_ReadTicks, which asks the installed source or else zyl::Clock.
 */
#include "menus/ingame/OVL_Links.h"

#include "base/clock.h"

OVL_tdst_Links OVL_gst_Links;

TextObj_tdst_Data *OVL_TextData(OBJ_tdst_GameObject *object) {
    return object && OVL_gst_Links.pfnpst_TextData ? OVL_gst_Links.pfnpst_TextData(object) : nullptr;
}

bool OVL_GetString(TextObj_tdst_Data *text, int string, OVL_tdst_StringInfo *out) {
    return text && OVL_gst_Links.pfnb_GetString && OVL_gst_Links.pfnb_GetString(text, string, out);
}

void OVL_ViewportSize(float *width, float *height) {
    *width = *height = 1.0f;
    if (OVL_gst_Links.pfnv_ViewportSize) OVL_gst_Links.pfnv_ViewportSize(width, height);
}

SpecialEffect **OVL_EffectListOfKey(uint32_t key) {
    if (!OVL_gst_Links.pfnppst_EffectList) return nullptr;
    // Key 1023 is in the low range, 1024 in the middle one and 2048 in the high one.
    const int range = key < 1024 ? OVL_C_EffectsLow : key < 2048 ? OVL_C_EffectsMiddle : OVL_C_EffectsHigh;
    return OVL_gst_Links.pfnppst_EffectList(range);
}

int OVL_SelectEffect(SpecialEffect **list, uint32_t key) {
    return list && OVL_gst_Links.pfni_SelectEffect ? OVL_gst_Links.pfni_SelectEffect(list, key) : -1;
}

const char *OVL_TextString(int32_t fileKey, int32_t index) {
    return OVL_gst_Links.pfnsz_TextString ? OVL_gst_Links.pfnsz_TextString(fileKey, index) : nullptr;
}

OBJ_tdst_GameObject *OVL_ResolveOwner(int32_t owner) {
    return owner && OVL_gst_Links.pfnpst_ResolveOwner ? OVL_gst_Links.pfnpst_ResolveOwner(owner) : nullptr;
}

bool OVL_PostMessage(OBJ_tdst_GameObject *object, const uint8_t message[OVL_C_MessageBytes]) {
    if (!object || !OVL_gst_Links.pfni_MessageCount || !OVL_gst_Links.pfnv_AppendMessage) return false;
    const int pending = OVL_gst_Links.pfni_MessageCount(object);
    // A count of 4 still lets one message in and 5 refuses it; the -1 of an object without a list
    // must stop here, before the append.
    if (pending < 0 || pending >= OVL_C_MaxPendingMessages) return false;
    OVL_gst_Links.pfnv_AppendMessage(object, message);
    return true;
}

OBJ_tdst_GameObject *OVL_MenuText() {
    return OVL_gst_Links.pfnpst_MenuText ? OVL_gst_Links.pfnpst_MenuText() : nullptr;
}

namespace {

OVL_TickSource g_tickSource = nullptr;
uint64_t g_ticksPerSecond = 0;
uint64_t g_ticksPerMillisecond = 0;

} // namespace

void OVL_SetTickSource(OVL_TickSource source, uint64_t ticksPerSecond, uint64_t ticksPerMillisecond) {
    g_tickSource = source;
    // Without a source the stored rates are not read: both getters test g_tickSource and ask the
    // clock.
    g_ticksPerSecond = source ? ticksPerSecond : 0;
    g_ticksPerMillisecond = source ? ticksPerMillisecond : 0;
}

uint64_t OVL_ReadTicks() { return g_tickSource ? g_tickSource() : zyl::Clock::ReadTicks(); }

uint64_t OVL_TicksPerSecond() {
    return g_tickSource ? g_ticksPerSecond : zyl::Clock::GetInstance()->m_ulTicksPerSecond;
}

uint64_t OVL_TicksPerMillisecond() {
    const uint64_t rate = g_tickSource ? g_ticksPerMillisecond : zyl::Clock::GetInstance()->m_ulTicksPerMillisecond;
    // A rate of 0 becomes 1, so callers can divide by the result.
    return rate ? rate : 1;
}

void OVL_Stopwatch::Start() {
    // A second Start keeps the first start tick, so the time already measured is not lost.
    if (b_Running) return;
    ull_Start = OVL_ReadTicks();
    b_Running = true;
}

void OVL_Stopwatch::Restart() {
    ull_Accumulated = 0;
    ull_Start = OVL_ReadTicks();
    b_Running = true;
}

void OVL_Stopwatch::Clear() {
    ull_Accumulated = 0;
    b_Running = false;
}

uint64_t OVL_Stopwatch::GetTicks() const {
    // Started at tick 100 and read at 350, with nothing accumulated, this gives 250.
    return ull_Accumulated + (b_Running ? OVL_ReadTicks() - ull_Start : 0);
}
