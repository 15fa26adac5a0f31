/*
 * Connects the in-game menus to the engine by filling OVL_gst_Links with function pointers.
 * APP_InstallOverlayLinks is the entry point: some slots take an engine function directly, the
 * others take a small adapter from the unnamed namespace that converts vectors, enum values or
 * script words to the types the engine expects. The adapters hold no state except g_menuText, the
 * text object which MenuText creates on first request and APP_ReleaseOverlayText gives back. Menu
 * code therefore reaches text, effects, messages and sound through the table alone.
 */
#include "app/overlay_links.h"

#include <cstring>

#include "ai/AIref32.h"
#include "ai/builtins/AItext.h"
#include "engine/OBJects/OBJlive.h"
#include "engine/OBJects/OBJmessages.h"
#include "engine/OBJects/OBJstruct.h"
#include "base/memory/allocator.h"
#include "graphics/display.h"
#include "graphics/engine_links.h"
#include "graphics/effects/effect.h"
#include "graphics/text/text_ops.h"
#include "menus/ingame/OVL_Links.h"
#include "sound/sound_interface.h"

namespace {

bool GetString(TextObj_tdst_Data *text, int string, OVL_tdst_StringInfo *out) {
    const TextObj_tdst_String *record = TextObj_GetString(text, string);
    // An unknown string leaves *out as it was, so callers must test the result before they read
    // it.
    if (!record) return false;
    *out = {record->ul_Flags, record->uw_Count, record->f_X, record->f_Y};
    return true;
}

void SetStringVector(TextObj_tdst_Data *text, int string, const float vector[3]) {
    const MATH_tdst_Vector v{vector[0], vector[1], vector[2]};
    TextObj_SetStringVector(text, string, &v);
}

void SetLettersFont(TextObj_tdst_Data *text, int string, int first, int count, int font) {
    TextObj_SetLettersFont(text, string, first, count, font, -1);
}

void SetLettersSize(OBJ_tdst_GameObject *object, int string, int first, int count, float width, float height) {
    TextObj_SetLettersSize(object, string, first, count, {width, height});
}

void GetLettersBox(TextObj_tdst_Data *text, int string, float min[2], float max[2]) {
    // The bounds come back as 3D vectors; the menus work in the plane, so z is dropped.
    MATH_tdst_Vector lo, hi;
    TextObj_GetBounds(text, string, 0, -1, &lo, &hi);
    min[0] = lo.x;
    min[1] = lo.y;
    max[0] = hi.x;
    max[1] = hi.y;
}

// Writes nothing when there is no current display or when either view dimension is zero or
// negative, so the caller must set usable defaults in both outputs beforehand.
void ViewportSize(float *width, float *height) {
    const DisplayData *display = GFX_gpst_CurrentDisplay;
    if (display && display->st_Camera.f_ViewWidth > 0.0f && display->st_Camera.f_ViewHeight > 0.0f) {
        *width = display->st_Camera.f_ViewWidth;
        *height = display->st_Camera.f_ViewHeight;
    }
}

// Maps a menu effect range to one of the world's lists. Any value other than low or middle falls
// through to the high list, and without a current display the lookup is made with a null world.
SpecialEffect **EffectList(int range) {
    WOR_tdst_World *world = GFX_gpst_CurrentDisplay ? GFX_gpst_CurrentDisplay->pst_World : nullptr;
    const int list = range == OVL_C_EffectsLow      ? Effect_C_KeyedList
                     : range == OVL_C_EffectsMiddle ? Effect_C_AutoList
                                                    : Effect_C_HighList;
    return Effect_WorldList(world, list);
}

// Selects by key first, then looks the same key up to report its type; -1 tells the caller that
// the list has no effect with that key.
int SelectEffect(SpecialEffect **list, uint32_t key) {
    Effect_SelectByKey(list, key);
    const SpecialEffect *effect = Effect_FindByKey(list, key);
    return effect ? effect->c_Type : -1;
}

const char *TextString(int32_t fileKey, int32_t index) {
    AI_tdst_TextRef reference;
    AI_MakeTextReference(uint32_t(fileKey), uint32_t(index), &reference);
    return AI_GetTextString(&reference);
}

// Turns a script's object word into a pointer. An object that resolves but is no longer live is
// answered as null, so the menus don't keep acting on a dead owner.
OBJ_tdst_GameObject *ResolveOwner(int32_t owner) {
    auto *object = Mem_WordTo<OBJ_tdst_GameObject>(AI_ResolveObjectWord(uint32_t(owner)));
    return object && OBJ_IsLive(object) ? object : nullptr;
}

// Both the extended block and the Msg identity flag are required before pst_Messages is read. The
// object itself must not be null.
OBJ_tdst_MessageList *MessageList(OBJ_tdst_GameObject *object) {
    return object->pst_Extended && (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Msg)
               ? object->pst_Extended->pst_Messages
               : nullptr;
}

// Keeps two cases apart: -1 means the object has no message list, 0 means it has one that is
// empty.
int MessageCount(OBJ_tdst_GameObject *object) {
    const OBJ_tdst_MessageList *list = MessageList(object);
    return list ? int(list->ul_Count) : -1;
}

void AppendMessage(OBJ_tdst_GameObject *object, const uint8_t message[OVL_C_MessageBytes]) {
    // The menus pass messages as raw bytes, so the memcpy below is right only while both sizes
    // agree; a change to either one stops the build here.
    static_assert(sizeof(AI_tdst_Message) == OVL_C_MessageBytes);
    OBJ_tdst_MessageList *list = MessageList(object);
    // A message for a full list is dropped silently. Otherwise the old count is the slot and then
    // grows: with 2 messages stored, the new one goes to index 2 and the count becomes 3.
    if (list && list->ul_Count < AI_C_MessageSlots)
        std::memcpy(&list->ast_Messages[list->ul_Count++], message, OVL_C_MessageBytes);
}

bool SoundOn() { return SNDITF_SoundOn != 0; }

void PlaySound(OBJ_tdst_GameObject *object, int group, int soundEvent) {
    SNDITF_PlayEventOnObject(object, SoundGroup(group), soundEvent, 0);
}

// The scripts' menu texts: one text object of its own, made on first use.
constexpr int32_t kMenuTextLetters = 4096;
OBJ_tdst_GameObject *g_menuText = nullptr;

OBJ_tdst_GameObject *MenuText() {
    // Until the engine has filled in its create link this answers null and remembers nothing, so a
    // later call tries again.
    if (g_menuText || !GFX_gst_EngineLinks.pfnpst_CreateDrawObject) return g_menuText;
    TextObj_tdst_Data *text = TextObj_Create();
    // The capacity and the letter array must describe the same number of letters, and both are set
    // before the header is handed over to become a draw object.
    text->l_LetterCapacity = kMenuTextLetters;
    text->dst_Letter =
        static_cast<TextObj_tdst_Letter *>(Mem_AllocZeroed(uint32_t(kMenuTextLetters) * sizeof(TextObj_tdst_Letter)));
    g_menuText = GFX_gst_EngineLinks.pfnpst_CreateDrawObject(&text->st_Header);
    return g_menuText;
}

} // namespace

// Call this while the engine links are still filled, since the object is removed through them.
// Clearing the pointer lets MenuText build a new object afterwards.
void APP_ReleaseOverlayText() {
    if (g_menuText && GFX_gst_EngineLinks.pfnv_RemoveObject) GFX_gst_EngineLinks.pfnv_RemoveObject(g_menuText);
    g_menuText = nullptr;
}

void APP_InstallOverlayLinks() {
    OVL_tdst_Links &links = OVL_gst_Links;
    links.pfnpst_TextData = TextObj_GetData;
    links.pfnb_GetString = GetString;
    links.pfnv_SetString = TextObj_SetString;
    links.pfnv_SetStringVector = SetStringVector;
    links.pfnv_SetStringField = TextObj_SetStringField;
    links.pfnv_SetLettersColor = TextObj_SetLettersColor;
    links.pfnv_SetLettersFont = SetLettersFont;
    links.pfnv_SetLettersSize = SetLettersSize;
    links.pfnv_GetLettersBox = GetLettersBox;
    links.pfnv_ViewportSize = ViewportSize;
    links.pfnppst_EffectList = EffectList;
    links.pfni_SelectEffect = SelectEffect;
    links.pfnv_SetEffectFloat = Effect_SetFloatParam;
    links.pfnv_SetEffectActiveBit = [](SpecialEffect **list, uint32_t key, int bit, int value) {
        Effect_SetActiveBit(list, key, bit, value);
    };
    links.pfnsz_TextString = TextString;
    links.pfnpst_ResolveOwner = ResolveOwner;
    links.pfni_MessageCount = MessageCount;
    links.pfnv_AppendMessage = AppendMessage;
    links.pfnb_SoundOn = SoundOn;
    links.pfnv_PlaySound = PlaySound;
    links.pfnpst_MenuText = MenuText;
}
