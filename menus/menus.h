// What the application shell calls in the menu library, the PC menu manager
// and the in-game menu manager. The menus are not built yet: these are seams;
// the in-game menu manager is never created, the PC menu manager shows no page.
#pragma once

class CGameMenuManager {
public:
    static CGameMenuManager *Create(); // null while the in-game menus are not built
    void Update();
};
extern CGameMenuManager *g_pGameMenuManager;
void OVL_Destroy();

class MNU_CPageStack {
public:
    static void Update(float frameDelta);
};

// The menu library's binding to the engine (one global instance).
class MNU_CEngineBinding {};
extern MNU_CEngineBinding *g_pMenuBinding;

class PCMenuManager {
public:
    void Init();
    void Update();
    bool HasPendingClose() const;     // one of the two pending-close slots is filled
    bool IsInMenu() const;
    bool IsShowingMessageBox() const;
    const char *GetMessageBoxName() const;
};
extern PCMenuManager *g_pPCMenuManager;
