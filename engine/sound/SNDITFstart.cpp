// The start and stop of the sound side, its groups and listener, the language
// of the sound data and the world's sound bank; see SNDITFstart.h.
#include "engine/sound/SNDITFstart.h"

#include "base/log.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJsoundslots.h"
#include "engine/Text/TEXTload.h"
#include "sound/library/SNDbank.h"
#include "sound/library/SNDfiles.h"
#include "sound/library/SNDgroups.h"
#include "sound/library/SNDproject.h"
#include "sound/sound_interface.h"
#include "sound/sound_managers.h"

#include <cstdio>

int WOR_SoundBankKey = -1;
int SNDITF_ExtraGroupHandle = -1;
void *SNDITF_gh_Window = nullptr;

namespace {

// The bank loading of a switch that runs to its end gives up after this many steps.
constexpr int kMaxBankSteps = 1 << 20;

Microphone *g_pMicrophone = nullptr;

void ZeroVector(int32_t, float *out) { out[0] = out[1] = out[2] = 0.0f; }
int32_t NoProperty(int32_t, int32_t) { return 0; }
void ZeroReferenceSpeed(int32_t, int32_t, float *out) { ZeroVector(0, out); }
int32_t AlwaysValid(int32_t, int32_t) { return 1; }

// Keys print as eight hex digits: 0x1a2b becomes "0x00001a2b", ten characters and the final 0,
// which fits the 16. The cast keeps the bits of a negative key.
void BankName(int key, char (&name)[16]) { std::snprintf(name, sizeof name, "0x%08x", unsigned(key)); }

// The volume parameter must exist already, as it is handed over at creation. A null rollOff leaves
// that callback unset, as for the two groups built on the music callbacks.
int CreateGroup(const GroupCallbacks &callbacks, VolumeParam *volume, SND_tdpfn_Name name, SND_tdpfn_RollOff rollOff) {
    const int group = SND_fn_lCreateGroupSnd(&callbacks, volume);
    SND_fn_vSetGroupRefCallbacksSnd(group, SNDITF_ObjectPositionByKind, ZeroReferenceSpeed, AlwaysValid, 0);
    SND_fn_vSetGroupNameCallbackSnd(group, name);
    if (rollOff) SND_fn_vSetGroupRollOffCallbackSnd(group, rollOff);
    return group;
}

} // namespace

// Two indices may share a name: 1 and 6 both give french. Indices 0 and 5 and those out of range
// fall to english.
const char *SNDITF_LanguageName(int language) {
    switch (language) {
    case 1:
    case 6: return "french";
    case 2:
    case 7: return "spanish";
    case 3: return "italian";
    case 4: return "german";
    default: return "english";
    }
}

void SNDITF_CreateListener() {
    CSoundListener::Create();
    const MicrophoneCallbacks callbacks{SNDITF_ListenerPosition, SNDITF_ListenerVelocity, SNDITF_ListenerOrientation1,
                                        SNDITF_ListenerOrientation2};
    SND_fn_vSetMicrophoneCallbacksSnd(&callbacks);
    g_pMicrophone = SND_fn_hCreateMicrophoneSnd();
}

void SNDITF_CreateGroups() {
    // The volume parameters come first because CreateGroup takes them. Four groups share three:
    // the extra group uses the effects one.
    SNDITF_GroupVolumeParam[SNDITF_C_Voices] = SND_fn_pvCreateVolumeParamSnd();
    SNDITF_GroupVolumeParam[SNDITF_C_Effects] = SND_fn_pvCreateVolumeParamSnd();
    SNDITF_GroupVolumeParam[SNDITF_C_Music] = SND_fn_pvCreateVolumeParamSnd();
    const GroupCallbacks music{ZeroVector, ZeroVector, SNDITF_GroupLevelFactors, NoProperty, SNDITF_MultiLayerParameter,
                               nullptr, nullptr, nullptr, nullptr};
    GroupCallbacks extra = music;
    extra.p_fn_LayerValue = nullptr;
    const GroupCallbacks voices{SNDITF_ObjectPosition, SNDITF_ObjectVelocity, SNDITF_GroupLevelFactors,
                                SNDITF_ObjectProperty, SNDITF_MultiLayerParameter, nullptr,
                                SNDITF_ObjectAxis0, SNDITF_ObjectAxis1, SNDITF_ObjectAxis2};
    // Effects add the sector test to the voices' callbacks; the voices themselves leave the
    // audibility callback null.
    GroupCallbacks effects = voices;
    effects.p_fn_Audibility = SNDITF_ObjectSectorTest;
    SNDITF_GroupHandle[SNDITF_C_Music] = CreateGroup(music, SNDITF_GroupVolumeParam[SNDITF_C_Music], SNDITF_MusicObjectName, nullptr);
    SNDITF_GroupHandle[SNDITF_C_Voices] =
        CreateGroup(voices, SNDITF_GroupVolumeParam[SNDITF_C_Voices], SNDITF_VoiceObjectName, SNDITF_ObjectRollOff);
    SNDITF_ExtraGroupHandle = CreateGroup(extra, SNDITF_GroupVolumeParam[SNDITF_C_Effects], SNDITF_MusicObjectName, nullptr);
    SNDITF_GroupHandle[SNDITF_C_Effects] =
        CreateGroup(effects, SNDITF_GroupVolumeParam[SNDITF_C_Effects], SNDITF_EffectObjectName, SNDITF_ObjectRollOff);
}

// The order matters: sounds stop first, the world bank goes out under the old language and is
// asked for again once the new name is set. Without a world bank, the stop and the new name are
// all that happens.
void SNDITF_SetLanguage() {
    if (!SNDITF_SoundOn) return;
    SNDITF_StopAll();
    const bool worldBank = SNDITF_EditorIdsInUse && WOR_SoundBankKey != -1;
    char name[16];
    BankName(WOR_SoundBankKey, name);
    if (worldBank) SND_fn_bUnLoadBankSetNowSnd(name);
    SND_fn_vSetCurrentLanguage(SNDITF_LanguageName(TEXT_GetLanguage()));
    if (!worldBank) return;
    SND_fn_bLoadBankSetNowSnd("chglang");
    // These two are only requests; the apply call below submits them together. WOR_SoundBankKey
    // keeps its value because the same bank returns.
    SND_fn_hRequestBankSetUnLoadSnd("chglang", 1);
    SND_fn_hRequestBankSetLoadSnd(name, 1);
    SND_fn_vApplyBankSetRequestsSnd();
}

void SNDITF_SwitchListBanks(uint32_t listKey, int runUntilDone) {
    if (!SNDITF_SoundOn || SND_fn_lGetBankModeSnd() != 2 || int(listKey) == WOR_SoundBankKey) return;
    char name[16];
    if (WOR_SoundBankKey != -1) {
        BankName(WOR_SoundBankKey, name);
        SND_fn_hRequestBankSetUnLoadSnd(name, 1);
    }
    BankName(int(listKey), name);
    // A refused load leaves -1, so the same key can be asked for again and the next switch has
    // nothing to unload. The old bank's unload request is applied either way.
    WOR_SoundBankKey = SND_fn_hRequestBankSetLoadSnd(name, 1) ? int(listKey) : -1;
    SND_fn_vApplyBankSetRequestsSnd();
    if (!runUntilDone) return;
    // The count rises before each update, so at most 1,048,575 updates run; only a loader still
    // busy after them brings steps to the limit and causes the log line.
    int steps = 0;
    while (SND_fn_bIsBankLoadingBusySnd() && ++steps < kMaxBankSteps) SND_fn_vUpdateBankLoading();
    if (steps == kMaxBankSteps) LOG_Printf("[Sound] The bank loading of %s did not end.\n", name);
}

// Clears the caller's pointer too, so the freed record cannot be reached through it; param itself
// must not be null.
void SNDITF_FreeSoundParam(SoundParam **param) {
    Mem_Free(*param);
    *param = nullptr;
}

void SNDITF_Init() {
    if (SNDITF_SoundOn == 1) return;
    const SND_tdstInitStruct start{nullptr, SNDITF_gh_Window, "Sound/"};
    if (SND_fn_bInitSnd(&start) != 1) {
        SNDITF_SoundOn = 0;
        return;
    }
    // Set before the calls below because SNDITF_SetLanguage returns at once while sound is off.
    SNDITF_SoundOn = 1;
    SNDITF_CreateListener();
    SNDITF_CreateGroups();
    SND_fn_vSetMasterDirectory("sound/");
    SNDITF_SetLanguage();
    // A failed project turns sound off, but the managers are still made; after a failed library
    // start none are.
    if (!SND_fn_bLoadProjectSnd("gamesnd")) SNDITF_SoundOn = 0;
    CSoundEventManager::Create();
    CObjectSlotTable::Create();
    CVoiceManager::Create();
    SNDITF_EditorIdsInUse = 1;
}

void SNDITF_Close() {
    SND_fn_vDesInitSnd();
    // Nothing may reach the closed library any more.
    SNDITF_SoundOn = 0;
    // Handles and volume parameters are dropped, not freed here; they came from the library just
    // closed, and a later SNDITF_Init makes new ones.
    SNDITF_GroupHandle[SNDITF_C_Music] = SNDITF_GroupHandle[SNDITF_C_Voices] = SNDITF_GroupHandle[SNDITF_C_Effects] = -1;
    SNDITF_GroupVolumeParam[SNDITF_C_Music] = SNDITF_GroupVolumeParam[SNDITF_C_Voices] = SNDITF_GroupVolumeParam[SNDITF_C_Effects] = nullptr;
    SNDITF_ExtraGroupHandle = -1;
    g_pMicrophone = nullptr;
    WOR_SoundBankKey = -1;
    CSoundListener::Destroy();
    CSoundEventManager::Destroy();
    CObjectSlotTable::Destroy();
    CVoiceManager::Destroy();
}
