// The game settings as profile chunk payloads: a 16-bit version (256, stored
// as the bytes 00 01) and then the block's 32-bit words, little-endian. A
// payload that is short or of another version is logged and replaced by the
// block's defaults; it never sets an error code.
#include "app/game_settings.h"

#include "app/profile_bytes.h"
#include "base/log.h"

#include <cstring>

namespace {

constexpr uint16_t kVersion = 0x0100;

void WriteWords(ByteBuffer &buffer, const void *words, uint32_t count) {
    buffer.WriteU16(kVersion);
    const auto *bytes = static_cast<const uint8_t *>(words);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t word;
        std::memcpy(&word, bytes + 4 * i, 4);
        buffer.WriteU32(word);
    }
}

// Reads the version and COUNT words into WORDS, which are left untouched
// unless the whole payload is good; logs the failure as FUNCTION's.
bool ReadWords(ByteReader &reader, void *words, uint32_t count, const char *function) {
    uint16_t version = 0;
    uint32_t read[24];
    bool complete = reader.ReadU16(version);
    for (uint32_t i = 0; complete && i < count; ++i) complete = reader.ReadU32(read[i]);
    if (!complete) {
        LOG_Printf("[Error] GameSettingsMgr::%s() - Error while loading the profile\n", function);
        return false;
    }
    if (version != kVersion) {
        LOG_Printf("[Error] GameSettingsMgr::%s() - Unknown version\n", function);
        return false;
    }
    std::memcpy(words, read, 4 * count);
    return true;
}

template <typename Block> constexpr uint32_t WordsOf() {
    static_assert(sizeof(Block) % 4 == 0 && sizeof(Block) <= 96);
    return sizeof(Block) / 4;
}

} // namespace

void GameSettingsMgr::WriteVideoData(ByteBuffer &buffer, bool zeroVSync) const {
    GameVideoRecord video = m_current.video;
    if (zeroVSync) video.flags[VIDEO_VSyncOff] = 0;
    WriteWords(buffer, &video, WordsOf<GameVideoRecord>());
}

void GameSettingsMgr::LoadVideoData(ByteReader &reader) {
    GameVideoRecord record;
    if (!ReadWords(reader, &record, WordsOf<GameVideoRecord>(), "LoadVideoData")) {
        ResetVideo();
        record = GameVideoRecord();
    }
    if (HasRenderDevice()) {
        ApplyVideoSettings(record);
        return;
    }
    FindAvailableDisplayMode(record);
    m_current.video = record;
    m_current.options = GameOptions();
}

void GameSettingsMgr::WriteAudioData(ByteBuffer &buffer) const {
    WriteWords(buffer, &m_audio, WordsOf<GameAudioSettings>());
}

void GameSettingsMgr::LoadAudioData(ByteReader &reader) {
    GameAudioSettings audio;
    if (ReadWords(reader, &audio, WordsOf<GameAudioSettings>(), "LoadAudioData")) m_audio = audio;
    else ResetAudio();
    BackupAudio();
    RestoreAudio();
}

void GameSettingsMgr::WriteGameSettingsData(ByteBuffer &buffer) const {
    WriteWords(buffer, &m_current.options, WordsOf<GameOptions>());
}

void GameSettingsMgr::LoadGameSettingsData(ByteReader &reader) {
    GameOptions options;
    if (!ReadWords(reader, &options, WordsOf<GameOptions>(), "LoadGameSettingsData")) {
        options = GameOptions();
        m_current.options = m_backup.options = options;
    }
    options.axis[0] = options.axis[0] != 0;
    options.axis[1] = options.axis[1] != 0;
    options.tutorials = options.tutorials != 0;
    SendGameOptions(options);
}
