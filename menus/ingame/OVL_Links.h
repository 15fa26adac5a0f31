// What the in-game menus ask of the layers beside and above them: the world
// text objects their parts write into and measure, the display's viewport,
// the current world's display effects, the game texts, the script objects
// that own menu objects (resolved from their 32-bit words before anything is
// posted to them or played on them), their pending script messages and the
// sound interface. The menus stand beside the graphics kit and the sound
// library and below the engine, so the shell fills OVL_gst_Links at start-up
// (app/menu_links.cpp); tests fill it with their own functions. An empty link
// answers "nothing there": no text data, no string, a viewport of 1 x 1, no
// effect list, no text, no owner, sound off, no menu text object.
//
// The menu clock reads OVL_ReadTicks: by default the processor counter at the
// rates of zyl::Clock; tests install a source they step. Main thread only.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct TextObj_tdst_Data;
struct SpecialEffect;

// What the parts read of one string record of a text object.
struct OVL_tdst_StringInfo {
    uint32_t ul_Flags;
    int32_t l_LetterCount;
    float f_X, f_Y;
};

// The script message an action posts (the engine's 52-byte message record).
constexpr uint32_t OVL_C_MessageBytes = 52;
constexpr int OVL_C_MaxPendingMessages = 5;

// Effect key ranges: below 1024, 1024-2047, 2048 and above.
constexpr int OVL_C_EffectsLow = 0, OVL_C_EffectsMiddle = 1, OVL_C_EffectsHigh = 2;

struct OVL_tdst_Links {
    TextObj_tdst_Data *(*pfnpst_TextData)(OBJ_tdst_GameObject *object);
    bool (*pfnb_GetString)(TextObj_tdst_Data *text, int string, OVL_tdst_StringInfo *out);
    void (*pfnv_SetString)(OBJ_tdst_GameObject *object, int string, const char *letters);
    void (*pfnv_SetStringVector)(TextObj_tdst_Data *text, int string, const float vector[3]);
    void (*pfnv_SetStringField)(TextObj_tdst_Data *text, int string, uint32_t flags);
    void (*pfnv_SetLettersColor)(TextObj_tdst_Data *text, int string, int first, int count, uint32_t colour);
    void (*pfnv_SetLettersFont)(TextObj_tdst_Data *text, int string, int first, int count, int font);
    void (*pfnv_SetLettersSize)(OBJ_tdst_GameObject *object, int string, int first, int count, float width,
                                float height);
    // The box of all letters of the string in screen pixels.
    void (*pfnv_GetLettersBox)(TextObj_tdst_Data *text, int string, float min[2], float max[2]);
    void (*pfnv_ViewportSize)(float *width, float *height);
    // The current world's effect list of a key range (OVL_C_Effects*); null without a world.
    SpecialEffect **(*pfnppst_EffectList)(int range);
    // Selects the keyed effect and answers its kind, -1 when absent.
    int (*pfni_SelectEffect)(SpecialEffect **list, uint32_t key);
    void (*pfnv_SetEffectFloat)(SpecialEffect **list, uint32_t key, int parameter, float value);
    void (*pfnv_SetEffectActiveBit)(SpecialEffect **list, uint32_t key, int bit, int value);
    // The text of a game-text entry; null when none.
    const char *(*pfnsz_TextString)(int32_t fileKey, int32_t index);
    // The live game object an owner word names, null when it names none.
    OBJ_tdst_GameObject *(*pfnpst_ResolveOwner)(int32_t owner);
    // Pending script messages of the object, -1 when it has no message list.
    int (*pfni_MessageCount)(OBJ_tdst_GameObject *object);
    void (*pfnv_AppendMessage)(OBJ_tdst_GameObject *object, const uint8_t message[OVL_C_MessageBytes]);
    bool (*pfnb_SoundOn)();
    void (*pfnv_PlaySound)(OBJ_tdst_GameObject *object, int group, int soundEvent);
    // The text object the scripts' menu texts are written into; null when none.
    OBJ_tdst_GameObject *(*pfnpst_MenuText)();
};
extern OVL_tdst_Links OVL_gst_Links;

// The links with their empty answers.
TextObj_tdst_Data *OVL_TextData(OBJ_tdst_GameObject *object);
bool OVL_GetString(TextObj_tdst_Data *text, int string, OVL_tdst_StringInfo *out);
void OVL_ViewportSize(float *width, float *height);
SpecialEffect **OVL_EffectListOfKey(uint32_t key);
int OVL_SelectEffect(SpecialEffect **list, uint32_t key);
const char *OVL_TextString(int32_t fileKey, int32_t index);
OBJ_tdst_GameObject *OVL_ResolveOwner(int32_t owner);
OBJ_tdst_GameObject *OVL_MenuText();
// Appends the message to the object's pending list; false when the object is
// null, has no list or its list is full.
bool OVL_PostMessage(OBJ_tdst_GameObject *object, const uint8_t message[OVL_C_MessageBytes]);

// The menu clock's tick source and its rates.
using OVL_TickSource = uint64_t (*)();
// Null goes back to the processor counter and the clock singleton's rates.
void OVL_SetTickSource(OVL_TickSource source, uint64_t ticksPerSecond, uint64_t ticksPerMillisecond);
uint64_t OVL_ReadTicks();
uint64_t OVL_TicksPerSecond();
uint64_t OVL_TicksPerMillisecond();

// A stopwatch on the menu tick source.
struct OVL_Stopwatch {
    uint64_t ull_Start = 0;
    uint64_t ull_Accumulated = 0;
    bool b_Running = false;

    void Start();
    void Restart();
    void Clear(); // stopped and at 0
    uint64_t GetTicks() const;
};
