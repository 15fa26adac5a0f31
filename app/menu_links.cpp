/*
 * Connects the menus to the shell by filling one global table of function pointers.
 * APP_InstallMenuLinks writes the table; the adapters in the unnamed namespace convert argument
 * types and choose the answer given while a manager pointer is null. They look the manager up on
 * every call, so the table can be installed before the managers exist and keeps working if one is
 * replaced. Pause and quit are shared as addresses of the main loop's own flags, so a write
 * through the table is seen by the loop without a further call.
 */
#include "app/menu_links.h"

#include "ai/AIreference.h"
#include "ai/AIsave.h"
#include "app/app_state.h"
#include "app/datapack.h"
#include "app/frame_clock.h"
#include "app/game_settings.h"
#include "app/input/input_manager_pc.h"
#include "app/local_settings.h"
#include "app/main_loop.h"
#include "app/profiles.h"
#include "app/saves.h"
#include "graphics/pc/pc_entry_points.h"
#include "graphics/pc/pc_render.h"
#include "graphics/pc/texture_mgr.h"
#include "menus/binding/MNU_EngineLinks.h"
#include "sound/sound_interface.h"

#include <cstring>

namespace {

bool PackIsOpen() { return DataPack::GetInstance() != nullptr; }

// Callers must go by the result: an entry that cannot be opened leaves bytes as it was, while a
// failed read empties it. The opened file is deleted on both the good and the failed read, so a
// new early return between OpenFile and Delete would leak it.
bool ReadPackEntry(const char *name, std::vector<uint8_t> &bytes) {
    DataPack *pack = DataPack::GetInstance();
    DataPackFile *file = pack ? pack->OpenFile(name) : nullptr;
    if (!file) return false;
    bytes.resize(file->GetSize());
    const bool read = file->Read(file->GetSize(), bytes.data());
    file->Delete();
    if (!read) bytes.clear();
    return read;
}

// Without settings the answer is a single space, not null, so the result can be measured or drawn
// without a check.
const char16_t *GetWideText(const char *section, const char *key) {
    return g_pLocalSettings ? g_pLocalSettings->GetWideText(section, key) : u" ";
}

const char *GetText(const char *section, const char *key) {
    return g_pLocalSettings ? g_pLocalSettings->GetText(section, key) : " ";
}

PCNamedTexture *CreateTexture(const char *name, const void *data, uint32_t size, uint32_t levels) {
    return g_PCTextureMgr.CreateTextureFromMemory(name, data, size, levels);
}

PCNamedTexture *FindTexture(const char *name) { return g_PCTextureMgr.FindTexture(name); }
void ReleaseTexture(PCNamedTexture *texture) { g_PCTextureMgr.ReleaseTexture(texture); }

// The texture must not be null: this and TextureName read through it unchecked.
void TextureSize(const PCNamedTexture *texture, uint32_t *width, uint32_t *height) {
    *width = texture->width;
    *height = texture->height;
}

// The pointer belongs to the texture's own string, so it must not be kept past the texture's
// release or a change of its name.
const char *TextureName(const PCNamedTexture *texture) { return texture->name.c_str(); }

bool SoundEnabled() { return SNDITF_SoundOn != 0 && SNDITF_SoundDisabled == 0; }

// The id is resolved on each play, so nothing has to be looked up again here when the loaded data
// changes.
int PlaySound(OBJ_tdst_GameObject *object, int group, uint32_t editorId) {
    return SNDITF_PlayEventOnObject(object, SoundGroup(group), int(AI_ResolveReference('/', editorId)), 0);
}

void SetTextEntry(bool on) {
    if (g_pInputManager) g_pInputManager->SetTextEntry(on);
}

// savePoint and playTime are bound to references, so neither may be null. time is filled only on
// success, through the local record, and keeps its old contents on failure.
bool SaveInfo(int index, uint32_t *savePoint, uint32_t *playTime, MNU_tdst_SaveTime *time) {
    PCHD_SaveTime when{};
    if (!PCHD_GetSaveInfo(index, *savePoint, *playTime, when)) return false;
    *time = {when.year, when.month, when.dayOfWeek, when.day, when.hour, when.minute, when.second, when.milliseconds};
    return true;
}

void DeleteSave(int index) { PCHD_DeleteSave(index); }

// Rows run from 0 to AI_C_NbSavePoints - 1. Any other row gives -1, which a caller can tell from a
// save point worth 0 percent.
int SavePointPercent(int row) {
    return row >= 0 && row < AI_C_NbSavePoints ? AI_gast_SavePoints[row].uw_Percent : -1;
}

// The conversion drops any fraction of a second: 59.9 becomes 59.
uint32_t PlayTime() { return uint32_t(TIM_GetPlayTimeSeconds()); }

// The game settings as the settings pages edit them; nothing without the manager.
template <auto Call, typename... Args> void Settings(Args... args) {
    // The method is a template argument, not a captured value. That keeps the lambdas below free
    // of captures, which they must be to convert to plain function pointers. Argument types are
    // deduced, so the casts at each use decide what is passed.
    if (g_pGameSettings) (g_pGameSettings->*Call)(args...);
}
// Result is named by the caller and value-initialized when there is no manager, which gives 0,
// 0.0f or false. A page cannot tell that apart from a real setting of the same value.
template <auto Call, typename Result, typename... Args> Result Read(Args... args) {
    return g_pGameSettings ? Result((g_pGameSettings->*Call)(args...)) : Result();
}

MNU_tdst_SettingsLinks SettingsLinks() {
    using G = GameSettingsMgr;
    // The braces clear the whole table first, so a link added to the struct but not set here is
    // null rather than garbage.
    MNU_tdst_SettingsLinks links{};
    links.pfnf_GetVolume = [](int group) { return Read<&G::GetVolume, float>(uint32_t(group)); };
    links.pfnv_SetVolume = [](int group, float volume) { Settings<&G::SetVolume>(uint32_t(group), volume); };
    // This is a field of the audio record, not a method, so Read cannot fetch it and the null test
    // is written out. Reverb and virtualization do the same.
    links.pfni_Get3DAudio = [] { return g_pGameSettings ? int(g_pGameSettings->GetAudio().threeD) : 0; };
    links.pfnv_Set3DAudio = [](int on) { Settings<&G::Set3DAudio>(int32_t(on)); };
    links.pfni_GetReverb = [] { return g_pGameSettings ? int(g_pGameSettings->GetAudio().reverb) : 0; };
    links.pfnv_SetReverb = [](int on) { Settings<&G::SetReverb>(int32_t(on)); };
    links.pfnb_ReverbAvailable = [] { return Read<&G::IsReverbAvailable, bool>(); };
    links.pfni_GetVirtualization = [] { return g_pGameSettings ? int(g_pGameSettings->GetAudio().virtualization) : 0; };
    links.pfnv_SetVirtualization = [](int level) { Settings<&G::SetVirtualization>(int32_t(level)); };
    links.pfnv_SnapshotAudio = [] { Settings<&G::BackupAudio>(); };
    links.pfnv_RestoreAudio = [] { Settings<&G::RestoreAudio>(); };
    links.pfnb_AudioChanged = [] { return Read<&G::AudioChanged, bool>(); };
    links.pfnv_AudioDefaults = [] { Settings<&G::ResetAudio>(); };
    links.pfni_GetGameOption = [](int option) { return Read<&G::GetGameOption, int>(uint32_t(option)); };
    links.pfnv_SetGameOption = [](int option, int value) { Settings<&G::SetGameOption>(uint32_t(option), int32_t(value)); };
    links.pfni_GetOptionLevel = [] { return Read<&G::GetOptionLevel, int>(); };
    links.pfnv_SetOptionLevel = [](int level) { Settings<&G::SetOptionLevel>(int32_t(level)); };
    links.pfni_GetTutorials = [] { return Read<&G::GetTutorials, int>(); };
    links.pfnv_SetTutorials = [](int on) { Settings<&G::SetTutorials>(int32_t(on)); };
    // The game options' snapshot is the settings' backup record.
    links.pfnv_SnapshotGameOptions = [] { Settings<&G::BackupVideo>(); };
    links.pfnv_RestoreGameOptions = [] { Settings<&G::ApplyGameOptions>(); };
    links.pfnb_GameOptionsChanged = [] { return Read<&G::GameOptionsChanged, bool>(); };
    links.pfnv_GameOptionDefaults = [] { Settings<&G::ResetGameOptions>(); };
    return links;
}

// The bindings as the control page edits them; nothing without the input manager.
template <auto Call, typename... Args> void Bindings(Args... args) {
    if (g_pInputManager) (g_pInputManager->*Call)(args...);
}

MNU_tdst_InputLinks InputLinks() {
    using I = InputManagerPC;
    MNU_tdst_InputLinks links{};
    // The menu side passes pointers and the manager takes references, so device and code must not
    // be null. Without a manager the result is false and both stay unwritten.
    links.pfnb_GetBinding = [](int action, int slot, uint8_t *device, uint8_t *code) {
        return g_pInputManager && g_pInputManager->GetBinding(action, slot, *device, *code);
    };
    // Slot comes before action here, the reverse of pfnb_GetBinding. Both are plain ints, so
    // swapped arguments would compile and change the wrong binding.
    links.pfnv_SetBinding = [](int slot, int action, uint8_t device, uint8_t code) {
        Bindings<&I::SetBinding>(slot, action, device, code);
    };
    links.pfnv_ClearBinding = [](int slot, int action) { Bindings<&I::ClearBinding>(slot, action); };
    links.pfnb_FindBinding = [](uint8_t device, uint8_t code, int *action, int *slot) {
        return g_pInputManager && g_pInputManager->FindBinding(device, code, *action, *slot);
    };
    // A static method, so pairs of actions are answered even without an input manager; pairs of
    // codes below do need one.
    links.pfnb_PairedAction = [](int action, int *partner) { return I::GetOppositeAction(action, *partner); };
    links.pfnb_PairedCode = [](uint8_t device, uint8_t code, uint8_t *paired) {
        return g_pInputManager && g_pInputManager->GetOppositeCode(device, code, *paired);
    };
    links.pfnv_StartCapture = [] { Bindings<&I::StartCapture>(); };
    // Without a manager the result is 1, and device and code are left unwritten.
    links.pfni_CaptureResult = [](uint8_t *device, uint8_t *code) {
        return g_pInputManager ? g_pInputManager->GetCaptureResult(*device, *code) : 1;
    };
    links.pfnv_SnapshotBindings = [] { Bindings<&I::SaveBackup>(); };
    links.pfnv_RestoreBindings = [] { Bindings<&I::RestoreBackup>(); };
    links.pfnb_BindingsChanged = [] { return g_pInputManager && g_pInputManager->HasChanged(); };
    links.pfnv_DefaultBindings = [] { Bindings<&I::SetDefaultBindings>(); };
    links.pfnf_GetMouseSensitivity = [] { return g_pInputManager ? g_pInputManager->GetSensitivity() : 0.0f; };
    links.pfnv_SetMouseSensitivity = [](float sensitivity) { Bindings<&I::SetSensitivity>(sensitivity); };
    // Names come from the local settings, not from the input manager, so they are available
    // without one.
    links.pfnsz_InputName = [](uint8_t device, uint8_t code) {
        return g_pLocalSettings ? g_pLocalSettings->GetKeyName(device, code, true) : " ";
    };
    links.pfnsz_WideInputName = [](uint8_t device, uint8_t code) {
        return g_pLocalSettings ? g_pLocalSettings->GetWideKeyName(device, code, true) : u" ";
    };
    return links;
}

// The settings' video record followed by the game options: the 24 words the video pages edit.
void GetVideoRecord(int32_t *record) {
    // Without a manager the record keeps what the caller put in it, so the caller should fill it
    // beforehand if it reads it regardless.
    if (!g_pGameSettings) return;
    const GameVideoRecord &video = *g_pGameSettings->GetVideoBlock();
    // The struct is copied as raw words, so the pages find a setting by its place in
    // GameVideoRecord. Reordering its fields changes what each word index means.
    std::memcpy(record, &video, sizeof video);
    // The options start right behind the video words. A video record of 80 bytes, for instance, is
    // 20 words, which puts the options in record[20] to record[23].
    int32_t *options = record + sizeof video / sizeof(int32_t);
    options[0] = g_pGameSettings->GetGameOption(0);
    options[1] = g_pGameSettings->GetGameOption(1);
    options[2] = g_pGameSettings->GetOptionLevel();
    options[3] = g_pGameSettings->GetTutorials();
}

MNU_tdst_VideoLinks VideoLinks() {
    using G = GameSettingsMgr;
    // Ties the two structs to the size of the pages' record: a field added to either one stops the
    // build until MNU_C_VideoWords follows. GetVideoRecord writes its four option words by hand,
    // so a new option needs a line there too.
    static_assert(sizeof(GameVideoRecord) + sizeof(GameOptions) == MNU_C_VideoWords * sizeof(int32_t));
    MNU_tdst_VideoLinks links{};
    links.pfnv_GetRecord = GetVideoRecord;
    // Fills the video part only. The option words at the end of the record keep the caller's
    // values.
    links.pfnv_GetDefaultRecord = [](int32_t *record) {
        if (!g_pGameSettings) return;
        GameVideoRecord video;
        g_pGameSettings->ResetVideoToDefaults(video);
        std::memcpy(record, &video, sizeof video);
    };
    // Applies the video part only; option words changed in the record are not passed on here.
    // False means either that there is no manager or that ApplyVideoSettings returned 0.
    links.pfnb_ApplyRecord = [](const int32_t *record) {
        if (!g_pGameSettings) return false;
        GameVideoRecord video;
        std::memcpy(static_cast<void *>(&video), record, sizeof video);
        return g_pGameSettings->ApplyVideoSettings(video) != 0;
    };
    links.pfnv_SetGamma = [](int gamma) { Settings<&G::PreviewGamma>(int32_t(gamma)); };
    links.pfnb_GammaControl = [] {
        return g_pGameSettings && (g_pGameSettings->GetCaps() & G::kCapFullscreenGamma) != 0;
    };
    links.pfnb_OptionSupported = [](int kind) { return Read<&G::IsOptionSupported, bool>(uint32_t(kind)); };
    links.pfnb_FogAllowed = [] { return g_pGameSettings && (g_pGameSettings->GetCaps() & G::kCapPixelFog) != 0; };
    // The 1 passed here is also passed to GetResolution below. Changing just one of them could
    // make the count and the indexes refer to different lists.
    links.pfni_DisplayModeCount = [] { return Read<&G::GetResolutionCount, int>(uint32_t(1)); };
    links.pfnb_DisplayMode = [](int index, int *width, int *height) {
        // The locals take the answer first, so width and height are written only when the mode
        // exists.
        int32_t w = 0, h = 0;
        if (!g_pGameSettings || !g_pGameSettings->GetResolution(uint32_t(index), 1, w, h)) return false;
        *width = w;
        *height = h;
        return true;
    };
    return links;
}

} // namespace

// Must run before menu code calls through the table. Running it again only stores the same links.
// Fields are assigned in place, so one not listed here keeps its former value, unlike in the three
// nested tables, which are built from cleared ones.
void APP_InstallMenuLinks() {
    MNU_tdst_EngineLinks &links = MNU_gst_EngineLinks;
    links.pfnb_PackIsOpen = PackIsOpen;
    links.pfnb_ReadPackEntry = ReadPackEntry;
    links.pfnsz_GetWideText = GetWideText;
    links.pfnsz_GetText = GetText;
    links.pfnv_SetErrorCode = APP_SetErrorCode;
    // The loop enters the pause when this flag is exactly 1 and leaves it at 0. Another value
    // would hold back the engine frame without running PauseEntry, so the sound would not be
    // paused.
    links.pi_PauseFlag = &APP_gi_Pause;
    links.pfnv_ScanProfiles = PCHD_ScanProfiles;
    links.pfnp_CreateTexture = CreateTexture;
    links.pfnp_FindTexture = FindTexture;
    links.pfnv_ReleaseTexture = ReleaseTexture;
    links.pfnv_TextureSize = TextureSize;
    links.pfnsz_TextureName = TextureName;
    links.pfnv_DrawRotatedQuad = PCGraphics_DrawRotatedQuad;
    links.pfnul_BackBufferWidth = PCRender_GetBackBufferWidth;
    links.pfnul_BackBufferHeight = PCRender_GetBackBufferHeight;
    links.pfni_ProfileCount = PCHD_GetProfileCount;
    links.pfni_SaveError = PCHD_GetSaveStatus;
    links.pfnb_SoundEnabled = SoundEnabled;
    links.pfnb_SoundPlaying = SNDITF_IsEventPlaying;
    links.pfni_PlaySound = PlaySound;
    links.pfnsz_ProfileName = PCHD_GetProfileName;
    links.pfnb_ProfileExists = PCHD_ProfileExists;
    links.pfni_NewProfile = PCHD_EnsureProfile;
    links.pfnb_SelectProfile = PCHD_SelectProfile;
    links.pfnb_LoadProfile = PCHD_LoadProfile;
    links.pfnb_WriteProfile = PCHD_WriteProfile;
    links.pfnv_RemoveProfile = PCHD_RemoveProfile;
    // Any value but 0 ends the loop once the current frame is done. APP_MainLoop clears the flag
    // when it starts, so a request made earlier is lost.
    links.pi_QuitRequest = &APP_gi_Quit;
    links.pfnv_LeaveSafeMode = APP_ClearSafeMode;
    links.pfnv_SetTextEntry = SetTextEntry;
    links.pfnv_BuildSaveList = PCHD_BuildSaveList;
    links.pfnv_FreeSaveList = PCHD_FreeSaveList;
    links.pfni_SaveCount = PCHD_GetSaveCount;
    links.pfnb_SaveInfo = SaveInfo;
    links.pfnv_DeleteSave = DeleteSave;
    links.pfnv_ResetSaveResults = PCHD_ResetOperationResults;
    links.pfni_SavePointPercent = SavePointPercent;
    links.pfnul_PlayTime = PlayTime;
    links.pfnul_SavePoint = PCHD_GetSavePointIndex;
    links.pfnsz_CurrentProfile = PCHD_GetCurrentProfileName;
    links.st_Settings = SettingsLinks();
    links.st_Input = InputLinks();
    links.st_Video = VideoLinks();
}
