// The player's settings of the PC game and the hardware facts that limit them.
//
// One GameSettingsMgr lives from start-up to shutdown (g_pGameSettings); only
// the main thread touches it. It keeps three blocks: the video record (display
// mode, gamma, four levels, eleven effect flags), the four game options that
// follow it, and the audio block (three volumes, 3D audio, reverb,
// virtualization); each has a backup copy so that an options page can be
// cancelled. The hardware facts come once from "Hardware.INI" in the working
// directory: the resolutions and texture, render-target and depth formats of
// the 16-bit and 32-bit adapter formats, and two capability words that decide
// which effects a video record may switch on. The blocks travel as the
// payloads of profile chunks 2 (video), 4 (audio) and 8 (game options).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class ByteBuffer;
class ByteReader;

// Positions of the effect flags in GameVideoRecord::flags.
enum GameVideoFlag : int {
    VIDEO_Pinch,
    VIDEO_SmartBlur,
    VIDEO_ColourDiffusion,
    VIDEO_MotionSmooth,
    VIDEO_MotionBlur,
    VIDEO_Lightmaps,
    VIDEO_HaloOcclusion,
    VIDEO_Water,
    VIDEO_Fog,
    VIDEO_VSyncOff,
    VIDEO_TextureQuality,
    VIDEO_FlagCount
};

// The 20 words of the video block, in their stored order. The first four are
// the display mode.
struct GameVideoRecord {
    int32_t width = 800, height = 600, depth = 32, fullScreen = 1;
    int32_t gamma = 0;                       // percent
    int32_t filtering = 2, specialEffects = 2, thirdLevel = 2, shadows = 2;
    int32_t flags[VIDEO_FlagCount] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
};
static_assert(sizeof(GameVideoRecord) == 80);

// Game option 0 is the look axis, 1 the navigation axis (1 normal, 0 inverted).
struct GameOptions {
    int32_t axis[2] = {1, 1};
    int32_t level = 2; // 0..3
    int32_t tutorials = 1;
};

// The video record followed by the game options: the options page's unit of backup.
struct GameVideoAndOptions {
    GameVideoRecord video;
    GameOptions options;
};

struct GameAudioSettings {
    float volumes[3] = {1.0f, 1.0f, 1.0f}; // music, voices, effects, 0..1
    int32_t threeD = 1;
    int32_t reverb = 1;
    int32_t virtualization = 0; // 0 none, 1 light, 2 full
};

// What Hardware.INI says about one adapter format (16-bit or 32-bit).
struct GameDisplayModes {
    std::vector<std::pair<int32_t, int32_t>> resolutions; // width, height
    std::vector<uint32_t> textureFormats, renderTargets, depthFormats; // Direct3D format codes
};

class GameSettingsMgr {
public:
    // Capability bits the settings code itself tests.
    static constexpr uint32_t kCapsAlwaysSet = 0x407;
    static constexpr uint32_t kCapPalette = 1u << 9;
    static constexpr uint32_t kCapPixelFog = 1u << 15;
    static constexpr uint32_t kCapHaloOcclusion = 1u << 23;
    static constexpr uint32_t kCapFullscreenGamma = 1u << 24;
    static constexpr uint32_t kCapDisableVSync = 1u << 25;
    static constexpr uint32_t kCapColourDiffusion = 1u << 28;

    // Hardware facts.
    void ReadHardwareIni();
    void ReadCaps2();
    // Makes the shadow targets the second capability word and the shadow
    // level allow, then draws to the back buffer again (a device must exist).
    void CreateShadowTargets();
    uint32_t GetCaps() const { return m_caps; }
    // The renderer writes back what it learnt of the device (occlusion queries).
    void SetCaps(uint32_t caps) { m_caps = caps; }
    uint32_t GetCaps2() const { return m_caps2; }
    bool IsOptionSupported(uint32_t kind) const;

    // Display modes. A mode is the first four words of a video record; a
    // depth index is 0 for 16-bit, 1 for 32-bit.
    bool IsModeAvailable(const GameVideoRecord &mode) const;
    void FindAvailableDisplayMode(GameVideoRecord &mode) const;
    uint32_t GetResolutionCount(uint32_t depthIndex) const;
    // False (and 0 x 0) for an index or depth index out of range.
    bool GetResolution(uint32_t index, uint32_t depthIndex, int32_t &width, int32_t &height) const;
    bool IsTextureFormatSupported(uint32_t code) const;
    const GameDisplayModes &GetDisplayModes(uint32_t depthIndex) const { return m_modes[depthIndex ? 1 : 0]; }

    // Video.
    void ResetVideo();
    GameVideoRecord *GetVideoBlock() { return &m_current.video; }
    int GetWidth() const { return m_current.video.width; }
    int GetHeight() const { return m_current.video.height; }
    bool IsFullScreen() const { return m_current.video.fullScreen != 0; }
    void ResetVideoToDefaults(GameVideoRecord &out) const;
    // Sets the first seven flags (pinch, smart blur, colour diffusion, motion
    // smooth, motion blur, lightmaps, halo occlusion) as the record's
    // special-effects level brings them; a level outside 0..2 leaves them.
    static void ApplyEffectsLevel(GameVideoRecord &record);
    void ValidateVideoSettings(GameVideoRecord &record) const;
    int ApplyVideoSettings(GameVideoRecord &record);
    void PreviewGamma(int32_t percent) const;
    void BackupVideo() { m_backup = m_current; }
    void WriteVideoData(ByteBuffer &buffer, bool zeroVSync) const;
    void LoadVideoData(ByteReader &reader);

    // Audio.
    // The group level in decibels for a volume: -96 at 0 or below, 0 above 1.
    static float VolumeToDecibels(float volume);
    // The sound library's 3D algorithm for a virtualization choice; -1 for none.
    static int AlgorithmForVirtualization(int32_t virtualization);
    void SetVolume(uint32_t group, float value);
    float GetVolume(uint32_t group) const { return group < 3 ? m_audio.volumes[group] : 0.0f; }
    bool IsReverbAvailable() const;
    void Set3DAudio(int32_t flag);
    void SetReverb(int32_t flag);
    void SetVirtualization(int32_t virtualization);
    const GameAudioSettings &GetAudio() const { return m_audio; }
    void BackupAudio() { m_audioBackup = m_audio; }
    void RestoreAudio();
    bool AudioChanged() const;
    void ResetAudio();
    void WriteAudioData(ByteBuffer &buffer) const;
    void LoadAudioData(ByteReader &reader);

    // Game options.
    void SetGameOption(uint32_t index, int32_t value);
    int32_t GetGameOption(uint32_t index) const { return index < 2 ? m_current.options.axis[index] : 0; }
    void SetOptionLevel(int32_t level);
    int32_t GetOptionLevel() const { return m_current.options.level; }
    void SetTutorials(int32_t flag);
    int32_t GetTutorials() const { return m_current.options.tutorials; }
    // The options word the scripts read: PackSettingsWord with every other bit 0.
    int32_t GetOptionWord() const;
    void ApplyGameOptions();
    bool GameOptionsChanged() const;
    void ResetGameOptions();
    void WriteGameSettingsData(ByteBuffer &buffer) const;
    void LoadGameSettingsData(ByteReader &reader);
    uint32_t PackSettingsWord(uint32_t word) const;

private:
    static bool HasRenderDevice();
    const GameDisplayModes &CurrentDepthModes() const { return m_modes[m_current.video.depth == 16 ? 0 : 1]; }
    void SendGameOptions(const GameOptions &options);

    GameAudioSettings m_audio;
    GameAudioSettings m_audioBackup;
    GameVideoAndOptions m_backup;
    GameVideoAndOptions m_current;
    uint32_t m_caps = 0;
    uint32_t m_caps2 = 0;
    GameDisplayModes m_modes[2];
};

extern GameSettingsMgr *g_pGameSettings;
