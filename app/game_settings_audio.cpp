// The audio block of the game settings and its way to the sound library. The
// values are always stored; they reach the library only while sound is on and
// not disabled (the 3D algorithm excepted, which the library keeps for the 3D
// buffers it makes later).
#include "app/game_settings.h"

#include "sound/sound_interface.h"

#include <cmath>

namespace {

bool SoundLive() { return SNDITF_SoundOn && !SNDITF_SoundDisabled; }

} // namespace

float GameSettingsMgr::VolumeToDecibels(float volume) {
    if (!(volume > 0.0f)) return -96.0f;
    if (volume > 1.0f) return 0.0f;
    float decibels = 20.0f * std::log10(volume * 63095.734375f) - 96.0f;
    return decibels < -96.0f ? -96.0f : decibels > 0.0f ? 0.0f : decibels;
}

int GameSettingsMgr::AlgorithmForVirtualization(int32_t virtualization) {
    return virtualization >= 0 && virtualization <= 2 ? 2 - virtualization : -1;
}

void GameSettingsMgr::SetVolume(uint32_t group, float value) {
    if (group >= 3) return;
    m_audio.volumes[group] = !(value >= 0.0f) ? 0.0f : value > 1.0f ? 1.0f : value; // NaN reads as 0
    if (SoundLive()) SNDITF_SetGroupVolume(int(group), VolumeToDecibels(value));
}

bool GameSettingsMgr::IsReverbAvailable() const { return SoundLive() && SNDITF_IsReverbSupported() && m_audio.threeD; }

void GameSettingsMgr::Set3DAudio(int32_t flag) {
    m_audio.threeD = flag;
    if (!SoundLive()) return;
    if (!flag) {
        m_audio.reverb = 0;
        SNDITF_EnableReverb(false);
    }
    SNDITF_Disable3D(!flag);
}

void GameSettingsMgr::SetReverb(int32_t flag) {
    if (!SoundLive()) return;
    m_audio.reverb = SNDITF_IsReverbSupported() && m_audio.threeD && flag;
    SNDITF_EnableReverb(m_audio.reverb != 0);
}

void GameSettingsMgr::SetVirtualization(int32_t virtualization) {
    int algorithm = AlgorithmForVirtualization(virtualization);
    if (algorithm < 0) return;
    SNDITF_Set3DAlgorithm(algorithm);
    m_audio.virtualization = virtualization;
}

void GameSettingsMgr::RestoreAudio() {
    const GameAudioSettings backup = m_audioBackup;
    for (uint32_t group = 0; group < 3; ++group) SetVolume(group, backup.volumes[group]);
    Set3DAudio(backup.threeD);
    SetReverb(backup.reverb);
    SetVirtualization(backup.virtualization);
    BackupAudio();
}

bool GameSettingsMgr::AudioChanged() const {
    const GameAudioSettings &a = m_audio, &b = m_audioBackup;
    for (int group = 0; group < 3; ++group)
        if (a.volumes[group] != b.volumes[group]) return true;
    return a.threeD != b.threeD || a.reverb != b.reverb || a.virtualization != b.virtualization;
}

void GameSettingsMgr::ResetAudio() { m_audio = m_audioBackup = GameAudioSettings(); }
