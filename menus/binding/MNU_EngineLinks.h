// What the menu binding and the PC front end ask of the layers above and
// beside them: the data pack, the local-settings texts, the application's
// error code, pause flag and profile scan (the shell), the named textures,
// the screen quad and the back-buffer size (the PC renderer), the profiles
// and saves (the shell) and the menu sounds (the sound interface). The game
// texts and the script objects the front end posts to are the in-game menus'
// links (OVL_Links.h). The menus stand
// beside the renderer and below the shell, so the shell fills
// MNU_gst_EngineLinks at start-up (app/menu_links.cpp); tests fill it with
// their own functions. An empty link answers "nothing": no pack, no text
// (a single blank), no texture, nothing drawn. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

struct OBJ_tdst_GameObject;
struct PCNamedTexture;

// The local date and time a save was written.
struct MNU_tdst_SaveTime {
    uint16_t year, month, dayOfWeek, day, hour, minute, second, milliseconds;
};

// The game settings the settings pages edit (the game-settings manager):
// audio (group volumes 0..1 of 0 music, 1 voices, 2 effects, 3D audio, reverb,
// virtualization 0..2) and the game options (0 and 1 on/off, the option
// level 0..3, tutorials), each with its snapshot, its change test, its
// defaults (put in the values and the snapshot) and its restore, which
// applies the snapshot again.
struct MNU_tdst_SettingsLinks {
    float (*pfnf_GetVolume)(int group);
    void (*pfnv_SetVolume)(int group, float volume);
    int (*pfni_Get3DAudio)();
    void (*pfnv_Set3DAudio)(int on);
    int (*pfni_GetReverb)();
    void (*pfnv_SetReverb)(int on);
    bool (*pfnb_ReverbAvailable)();
    int (*pfni_GetVirtualization)();
    void (*pfnv_SetVirtualization)(int level);
    void (*pfnv_SnapshotAudio)();
    void (*pfnv_RestoreAudio)();
    bool (*pfnb_AudioChanged)();
    void (*pfnv_AudioDefaults)();
    int (*pfni_GetGameOption)(int option);
    void (*pfnv_SetGameOption)(int option, int value);
    int (*pfni_GetOptionLevel)();
    void (*pfnv_SetOptionLevel)(int level);
    int (*pfni_GetTutorials)();
    void (*pfnv_SetTutorials)(int on);
    void (*pfnv_SnapshotGameOptions)();
    void (*pfnv_RestoreGameOptions)();
    bool (*pfnb_GameOptionsChanged)();
    void (*pfnv_GameOptionDefaults)();
};

// The input bindings the control page edits (the input manager): 46
// actions x 3 slots of {device, code} (device 0 keyboard, 1 mouse, 2 and up
// a joystick), the capture of a new binding (0 waiting, 1 cancelled, 2 clear
// asked, 3 an input with its device and code), the bindings' and the mouse
// sensitivity's snapshot, restore and change test, the default bindings, the
// paired actions and the opposite direction of an input, and the short name
// of an input, narrow and wide.
struct MNU_tdst_InputLinks {
    bool (*pfnb_GetBinding)(int action, int slot, uint8_t *device, uint8_t *code);
    void (*pfnv_SetBinding)(int slot, int action, uint8_t device, uint8_t code);
    void (*pfnv_ClearBinding)(int slot, int action);
    bool (*pfnb_FindBinding)(uint8_t device, uint8_t code, int *action, int *slot);
    bool (*pfnb_PairedAction)(int action, int *partner);
    bool (*pfnb_PairedCode)(uint8_t device, uint8_t code, uint8_t *paired);
    void (*pfnv_StartCapture)();
    int (*pfni_CaptureResult)(uint8_t *device, uint8_t *code);
    void (*pfnv_SnapshotBindings)();
    void (*pfnv_RestoreBindings)();
    bool (*pfnb_BindingsChanged)();
    void (*pfnv_DefaultBindings)();
    float (*pfnf_GetMouseSensitivity)();
    void (*pfnv_SetMouseSensitivity)(float sensitivity);
    const char *(*pfnsz_InputName)(uint8_t device, uint8_t code);
    const char16_t *(*pfnsz_WideInputName)(uint8_t device, uint8_t code);
};

// The video settings the video pages edit, as a record of 24 words: 0 width,
// 1 height, 2 bits per pixel, 3 mode changed, 4 gamma 0..100, 5 filtering,
// 6 special effects, 7 carried, 8 shadow, 9..19 pinch, smart blur, colour
// diffusion, motion smooth, motion blur, lightmaps, halo occlusion, water,
// fog, vertical sync, texture quality, 20..23 carried. Applying a record
// answers whether its display mode changed and must be confirmed; the
// defaults fill the record's video words. Option kinds 0..10 follow words
// 9..19.
constexpr int MNU_C_VideoWords = 24;
struct MNU_tdst_VideoLinks {
    void (*pfnv_GetRecord)(int32_t *record);
    void (*pfnv_GetDefaultRecord)(int32_t *record);
    bool (*pfnb_ApplyRecord)(const int32_t *record);
    void (*pfnv_SetGamma)(int gamma);
    bool (*pfnb_GammaControl)();
    bool (*pfnb_OptionSupported)(int kind);
    bool (*pfnb_FogAllowed)();
    int (*pfni_DisplayModeCount)();
    bool (*pfnb_DisplayMode)(int index, int *width, int *height);
};

struct MNU_tdst_EngineLinks {
    // Whether a data pack is open, and the bytes of one of its entries
    // (lower-case name with slashes); false when absent or unreadable.
    bool (*pfnb_PackIsOpen)();
    bool (*pfnb_ReadPackEntry)(const char *name, std::vector<uint8_t> &bytes);
    // The local-settings text of a key as UTF-16; " " when absent.
    const char16_t *(*pfnsz_GetWideText)(const char *section, const char *key);
    const char *(*pfnsz_GetText)(const char *section, const char *key);
    void (*pfnv_SetErrorCode)(int32_t code);
    int32_t *pi_PauseFlag;
    void (*pfnv_ScanProfiles)();

    // Named textures of the renderer's texture manager.
    PCNamedTexture *(*pfnp_CreateTexture)(const char *name, const void *data, uint32_t size, uint32_t levels);
    PCNamedTexture *(*pfnp_FindTexture)(const char *name);
    void (*pfnv_ReleaseTexture)(PCNamedTexture *texture);
    void (*pfnv_TextureSize)(const PCNamedTexture *texture, uint32_t *width, uint32_t *height);
    const char *(*pfnsz_TextureName)(const PCNamedTexture *texture);
    void (*pfnv_DrawRotatedQuad)(float left, float top, float right, float bottom, float ua, float va, float ub,
                                 float vb, uint32_t colour0, uint32_t colour1, uint32_t colour2, uint32_t colour3,
                                 float angle, uint32_t blendMode, const PCNamedTexture *texture);
    uint32_t (*pfnul_BackBufferWidth)();
    uint32_t (*pfnul_BackBufferHeight)();

    // Profiles on disk; the last save or load error (2 read-only, 4 invalid data).
    int (*pfni_ProfileCount)();
    int (*pfni_SaveError)();
    // Sound on and the sound interface enabled; whether a play handle still
    // sounds; a sound-event editor id played on an object (null: none) in a
    // group, answering the play handle (-1 or 0 when nothing starts).
    bool (*pfnb_SoundEnabled)();
    bool (*pfnb_SoundPlaying)(int handle);
    int (*pfni_PlaySound)(OBJ_tdst_GameObject *object, int group, uint32_t editorId);

    // Profiles, named in UTF-16: the name of entry index (null outside the
    // list), whether a name is known (any case), a new profile (0 made, 1
    // known, 4 no folder for the name, other values failed), the current
    // profile (null clears it), loading and writing a profile's settings and
    // removing it with its files.
    const char16_t *(*pfnsz_ProfileName)(int index);
    bool (*pfnb_ProfileExists)(const char16_t *name);
    int (*pfni_NewProfile)(const char16_t *name);
    bool (*pfnb_SelectProfile)(const char16_t *name);
    bool (*pfnb_LoadProfile)(const char16_t *name);
    bool (*pfnb_WriteProfile)(const char16_t *name);
    void (*pfnv_RemoveProfile)(const char16_t *name);
    // The application's quit request, leaving safe mode, and the keyboard
    // handed to the edit boxes (text entry) or taken back.
    int32_t *pi_QuitRequest;
    void (*pfnv_LeaveSafeMode)();
    void (*pfnv_SetTextEntry)(bool on);
    // The current profile's saved games: the list built and freed, its
    // count, a save's point number, play time in seconds and date, deleting
    // one, and clearing the results of the last saves and loads.
    void (*pfnv_BuildSaveList)();
    void (*pfnv_FreeSaveList)();
    int (*pfni_SaveCount)();
    bool (*pfnb_SaveInfo)(int index, uint32_t *savePoint, uint32_t *playTime, MNU_tdst_SaveTime *time);
    void (*pfnv_DeleteSave)(int index);
    void (*pfnv_ResetSaveResults)();
    // The completion percent of a save-point row; -1 outside the table.
    int (*pfni_SavePointPercent)(int row);
    // The game's play time in seconds and the save-point number of its map.
    uint32_t (*pfnul_PlayTime)();
    uint32_t (*pfnul_SavePoint)();
    // The current profile's name (null without one).
    const char16_t *(*pfnsz_CurrentProfile)();
    MNU_tdst_SettingsLinks st_Settings;
    MNU_tdst_InputLinks st_Input;
    MNU_tdst_VideoLinks st_Video;
};
extern MNU_tdst_EngineLinks MNU_gst_EngineLinks;

// The calls above with their empty-link answers.
bool MNU_PackIsOpen();
bool MNU_ReadPackEntry(const char *name, std::vector<uint8_t> &bytes);
const char16_t *MNU_GetWideText(const char *section, const char *key);
const char *MNU_GetText(const char *section, const char *key);
void MNU_SetErrorCode(int32_t code);
bool MNU_IsGamePaused();
void MNU_SetGamePause(bool on);
void MNU_ClearGamePause();
int MNU_ProfileCount();
int MNU_SaveError();
PCNamedTexture *MNU_CreateTexture(const char *name, const void *data, uint32_t size, uint32_t levels);
PCNamedTexture *MNU_FindTexture(const char *name);
void MNU_ReleaseTexture(PCNamedTexture *texture);
void MNU_DrawQuad(float left, float top, float right, float bottom, const float uv[4], const uint32_t colours[4],
                  float angle, uint32_t blendMode, const PCNamedTexture *texture);

// Page to screen: the back-buffer size over MNU_PageSize (1 without a size).
float MNU_ScaleX();
float MNU_ScaleY();
