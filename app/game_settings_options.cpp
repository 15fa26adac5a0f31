// The four game options and the settings word the scripts read. Every change
// of an option is also sent to the owner of the current in-game page.
#include "app/game_settings.h"

#include "menus/menus.h"

// Each setter both stores its option in m_current and sends it to the menus, so going through the
// setters keeps the two in step. The axis messages carry the inverse of the stored value: true for
// an inverted axis.
void GameSettingsMgr::SetGameOption(uint32_t index, int32_t value) {
    if (index >= 2) return;
    m_current.options.axis[index] = value;
    if (index == 0) MENU_SendOptionMsg2000(value == 0);
    else MENU_SendOptionMsg2001(value == 0);
}

void GameSettingsMgr::SetOptionLevel(int32_t level) {
    // The cast makes negative levels large, so -1 also falls back to 2.
    if (uint32_t(level) > 3) level = 2;
    MENU_SendOptionMsg2002(level);
    m_current.options.level = level;
}

void GameSettingsMgr::SetTutorials(int32_t flag) {
    MENU_SendOptionMsg2006(flag);
    m_current.options.tutorials = flag;
}

void GameSettingsMgr::SendGameOptions(const GameOptions &options) {
    SetGameOption(0, options.axis[0]);
    SetGameOption(1, options.axis[1]);
    SetOptionLevel(options.level);
    SetTutorials(options.tutorials);
}

// Brings back the options of the last backup, then copies all of m_current over m_backup, video
// record included.
void GameSettingsMgr::ApplyGameOptions() {
    SendGameOptions(m_backup.options);
    BackupVideo();
}

bool GameSettingsMgr::GameOptionsChanged() const {
    const GameOptions &a = m_current.options, &b = m_backup.options;
    return a.axis[0] != b.axis[0] || a.axis[1] != b.axis[1] || a.level != b.level || a.tutorials != b.tutorials;
}

// Resets both copies, so GameOptionsChanged is false afterwards; no message is sent.
void GameSettingsMgr::ResetGameOptions() { m_current.options = m_backup.options = GameOptions(); }

uint32_t GameSettingsMgr::PackSettingsWord(uint32_t word) const {
    const GameOptions &options = m_current.options;
    // Keeps the caller's bits 4 to 8 and 12 to 15. The default options at full volume pack to
    // 0x0FFF0002; a volume of 0.5 gives 7.5, cut to 7.
    word &= 0x1F0u | 0xF000u;
    word |= uint32_t(options.level) & 3;
    if (options.axis[0] == 0) word |= 1u << 2;
    if (options.axis[1] == 0) word |= 1u << 3;
    if (options.tutorials == 0) word |= 1u << 9;
    static const int shifts[3] = {24, 20, 16}; // music, voices, effects
    for (int group = 0; group < 3; ++group)
        word |= (uint32_t(m_audio.volumes[group] * 15.0f) & 15) << shifts[group];
    return word;
}

int32_t GameSettingsMgr::GetOptionWord() const { return int32_t(PackSettingsWord(0)); }
