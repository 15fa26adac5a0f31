// The game settings as start-up, the window and the profiles see them. Not
// built yet: this is a seam holding the default display mode; Hardware.INI is
// not read and the video, audio and game-settings chunks of the profiles are
// written empty and never read.
#pragma once

class ByteBuffer;
class ByteReader;

class GameSettingsMgr {
public:
    void ReadHardwareIni();
    int GetWidth() const { return 800; }
    int GetHeight() const { return 600; }
    bool IsFullScreen() const { return true; }

    void WriteVideoData(ByteBuffer &buffer, bool defaultProfile) const;
    void WriteAudioData(ByteBuffer &buffer) const;
    void WriteGameSettingsData(ByteBuffer &buffer) const;
    void LoadVideoData(ByteReader &reader);
    void LoadAudioData(ByteReader &reader);
    void LoadGameSettingsData(ByteReader &reader);
};

extern GameSettingsMgr *g_pGameSettings;
