// The game settings as start-up and the window see them. Not built yet: this
// is a seam holding the default display mode; Hardware.INI is not read.
#pragma once

class GameSettingsMgr {
public:
    void ReadHardwareIni();
    int GetWidth() const { return 800; }
    int GetHeight() const { return 600; }
    bool IsFullScreen() const { return true; }
};

extern GameSettingsMgr *g_pGameSettings;
