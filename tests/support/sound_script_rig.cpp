/*
 * Runs the sound library and the engine's sound interface on one hand-stepped clock, s_Ms, which
 * feeds both the tick source and the game-time link. Start resets the groups before creating them
 * and the managers; Stop destroys the managers, expires leftover effects and clears the shared
 * interface state before the base TearDown.
 */
#include "support/sound_script_rig.h"

#include <gtest/gtest.h>

#include "base/memory/address32.h"
#include "engine/OBJects/OBJsound.h"
#include "engine/OBJects/OBJsoundslots.h"
#include "engine/sound/SNDITFstart.h"
#include "menus/frontend/MENU_GameMessages.h"
#include "sound/library/SNDgroups.h"
#include "sound/library/SNDinstance.h"
#include "sound/library/SNDmaths.h"
#include "sound/sound_interface.h"
#include "sound/sound_managers.h"

uint64_t SoundScriptRig::s_Ms = 0;

namespace {

// 65536 ticks a millisecond match the rate of 65536000 given to SND_SetTickSource: at 5 ms this
// gives 327680, and GameTime gives 5000.
uint64_t Ticks() { return SoundScriptRig::s_Ms * 65536; }
int64_t GameTime() { return int64_t(SoundScriptRig::s_Ms) * 1000; }

} // namespace

void SoundScriptRig::Start() {
    SetUp();
    s_Ms = 0;
    SND_SetTickSource(Ticks, 65536000);
    SND_fn_vResetGroupsSnd();
    EXPECT_EQ(SND_fn_lCreateGroupSnd(nullptr, nullptr), 0);
    SNDITF_CreateListener();
    SNDITF_CreateGroups();
    SNDITF_gst_Links = {GameTime, nullptr, OBJ_SoundRecordValue, nullptr};
    SNDITF_SoundOn = 1;
    SNDITF_SoundDisabled = 0;
    SNDITF_GameSoundsOn = 1;
    SNDITF_EditorIdsInUse = 0;
    MENU_SetLastVoiceHandle(-1);
    CSoundEventManager::Create();
    CVoiceManager::Create();
    CObjectSlotTable::Create();
    SNDITF_ExpireEffects();
}

void SoundScriptRig::Stop() {
    CVoiceManager::Destroy();
    CSoundEventManager::Destroy();
    CObjectSlotTable::Destroy();
    CSoundListener::Destroy();
    // Jumps the clock far ahead so that the expiry below sees a very late time; this has to happen
    // while the links still hold GameTime.
    s_Ms = uint64_t(1) << 40;
    SNDITF_ExpireEffects();
    SNDITF_SoundOn = 0;
    SNDITF_Disable3D(false);
    SNDITF_gst_Links = {};
    for (int &handle : SNDITF_GroupHandle) handle = -1;
    for (VolumeParam *&param : SNDITF_GroupVolumeParam) param = nullptr;
    SND_fn_vStopAllSounds();
    SND_fn_vDestroyMicrophonesSnd();
    SND_fn_vSetMicrophoneCallbacksSnd(nullptr);
    SND_fn_vResetGroupsSnd();
    TearDown();
    SND_SetTickSource(nullptr, 0);
}

uint32_t SoundScriptRig::Word(const SoundEvent *event) { return Mem_PtrToWord(event); }
