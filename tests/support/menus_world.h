// MenusWorld: the in-game interface model on its menus object (its tracks
// bound by key, the message track on track 0), GlobalState, the Global
// object, the main camera and a HUD stand-in, an in-game menu manager and a
// time recorder of the test's own; the menus object stays in the world's
// lists through a pause, as the game's does. The pause page is a real page
// of the manager and the overlay's effect has key 87.
#pragma once

#include <cstdint>

#include "ai/AIstruct.h"
#include "engine/time_recorder.h"
#include "logic/shared/ModelStubs.h"
#include "support/script_world.h"

class CGameMenuManager;
struct DisplayData;

class MenusWorld : public ScriptWorld {
protected:
    void SetUp() override;
    void TearDown() override;

    AI_tdst_Instance *M() const;
    AI_tdst_Instance *G() const;
    static AIModel_tdst_Stub &Stub(const char *name);
    static CGameMenuManager &Manager();
    // The function bound to a track key, and what a track of the menus object runs.
    static AI_tdst_Function *Bound(uint32_t key);
    AI_tdst_Function *Track(int track) const;
    // Track 2 runs the per-frame track with the pause button.
    void OnFrameTrack();
    // One command (message id 50), handled on the next frame.
    void Send(int32_t kind, int32_t parameter);
    // One frame with the pause button (9) just pressed.
    void Press();
    // A page of the menus object's own.
    int NewPage() const;
    // The overlay's opacity as the effect keeps it.
    float Opacity() const;
    // Makes the pause overlay the interface fades (a screen panel, type 23,
    // transparent as the menus' start leaves it); false when it is refused.
    bool MakeOverlay();
    // A display whose cinematic value is the strength.
    void CinematicDisplay(float strength);

    OBJ_tdst_GameObject *menus = nullptr, *state = nullptr, *global = nullptr, *camera = nullptr, *hud = nullptr;
    CTimeRecorder recorder;

private:
    DisplayData *m_display = nullptr;
};
