// The PC front end's menu manager (one, g_pPCMenuManager, made and
// initialised by the application start, deleted by its end). It owns the
// three menu packages (Common for the whole run; MainMenu and InGameMenu
// loaded when a page of theirs is shown and released at the next Update after
// a release flag was raised), shows pages by their identity, attaches the
// registered listeners to every page a package load builds, and runs the
// modal message boxes (MENU_MessageBox.cpp). A package or page that cannot be
// found sets the application error code 302 and logs a line per attempt.
//
// Listeners are owned here, per page, and dropped when their page's package
// is released; a page built again gets fresh ones. Main thread only.
#pragma once

#include "menus/frontend/MENU_Pages.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class MNU_CArea;
class MNU_CPackage;
class MNU_CPage;
class PCMenuManager;

// The base of every front-end listener; each also implements one of the
// library's handler interfaces.
class MENU_CListener {
public:
    virtual ~MENU_CListener() = default;
};

enum MENU_ListenerKind { E_LISTENER_PAGE, E_LISTENER_FOCUSABLE, E_LISTENER_ELEMENT };

// Message box types, answers and default buttons.
enum MENU_BoxType { E_BOX_OK, E_BOX_YN, E_BOX_YNC, E_BOX_YN_TIMED, E_BOX_INFO };
enum MENU_BoxAnswer { E_ANSWER_NONE, E_ANSWER_YES, E_ANSWER_NO, E_ANSWER_OK, E_ANSWER_CANCEL };
enum MENU_BoxDefault { E_DEFAULT_OK = 1, E_DEFAULT_YES, E_DEFAULT_NO, E_DEFAULT_CANCEL };

// The front-end page an overlay page stands for, and the kinds of the result
// the scripts poll (none, the save question's answer, a value, 0 and 1 in turn).
enum MENU_OverlayKind { E_OVERLAY_MAINMENU, E_OVERLAY_INGAME, E_OVERLAY_GAMEOVER, E_OVERLAY_SAVEGAME, E_OVERLAY_NONE };
enum MENU_ResultKind { E_RESULT_NONE, E_RESULT_SAVE_QUESTION, E_RESULT_VALUE, E_RESULT_ALTERNATE };

class PCMenuManager {
public:
    enum Package { E_COMMON, E_MAINMENU, E_INGAMEMENU, PACKAGE_COUNT };
    using ListenerFactory = MENU_CListener *(*)(PCMenuManager &manager);

    static constexpr size_t kMaxMessageText = 511;

    PCMenuManager() = default;
    ~PCMenuManager();
    PCMenuManager(const PCMenuManager &) = delete;
    PCMenuManager &operator=(const PCMenuManager &) = delete;

    // Registrations, the Common and MainMenu packages, the profile scan.
    void Init();
    // Releases the packages whose release flag is set.
    void Update();
    void Clear();
    // The pending result the scripts poll: kind 0 answers 0, kinds 1 and 2
    // the value, kind 3 answers 0 and 1 in turn (one counter for the process).
    int GetFrontEndResult() const;
    void SetResultKind(int kind) { m_iResultKind = kind; }
    void SetResultValue(int value) { m_iResultValue = value; }
    // Overlay page kinds by element handle (MENU_OverlayKind); 4 for a handle not held.
    void SetOverlayPageKind(int handle, int kind) { m_OverlayPageKinds[handle] = kind; }
    int GetOverlayPageKind(int handle) const;

    MNU_CPackage *GetPackage(int index);
    MNU_CPage *GetPage(MENU_PageId page);
    // A page that cannot be found is not pushed.
    void ShowPage(MENU_PageId page, bool closeTopFirst, bool exclusive);
    void SetCursor();
    void HideCursor();
    void ClosePage(bool all);
    void CloseAllPages();

    void RegisterListener(ListenerFactory factory, int kind, MENU_PageId page);
    void RegisterListeners();
    void AttachListeners(MNU_CPage *page);
    // Drops the listeners made for the page (its package is going).
    void DropListeners(MNU_CPage *page);
    size_t GetRegistrationCount(MENU_PageId page, int kind) const;
    // The listeners living for the page.
    size_t GetListenerCount(const MNU_CPage *page) const;

    void ShowMessageBox(int type, const char *messageKey, int defaultButton);
    void SetMessageArg(int index, const char *text);
    void AnswerMessageBox(int code);
    // {0} {1} {2} become the arguments, any other {x} is dropped; at most
    // kMaxMessageText characters are written.
    void FormatMessageText(const char *text, std::string &out) const;
    // The answer, cleared by the read.
    int ReadAnswer();

    // What the shell reads.
    bool HasPendingClose() const;
    bool IsInMenu() const;
    bool IsShowingMessageBox() const;
    const char *GetMessageBoxName() const;

    bool m_bReleaseMainMenu = false;
    bool m_bReleaseInGameMenu = false;
    bool m_bInGameMenuActive = false;
    bool m_bPreInGameMenuDue = false;
    bool m_bProfileSelected = false;
    bool m_bLoadStarted = false;
    bool m_bSaveStarted = false;
    bool m_bMessageBoxOpen = false;
    int m_iAnswer = E_ANSWER_NONE;
    int m_iDefaultButton = 0;
    std::string m_MessageKey;
    std::string m_MessageArgs[3];
    float m_fInfoBoxTime = 0;
    int m_iResultKind = 0;
    int m_iResultValue = 0;
    bool m_bSaveConfirmationComplete = false;

private:
    struct Registration {
        ListenerFactory factory;
        int kind;
    };
    MNU_CArea *FindArea(MENU_PageId id);

    std::map<std::string, std::vector<Registration>> m_Registry;
    MNU_CPackage *m_pPackages[PACKAGE_COUNT] = {};
    std::map<const MNU_CPage *, std::vector<std::unique_ptr<MENU_CListener>>> m_Listeners;
    std::map<int, int> m_OverlayPageKinds;
};
extern PCMenuManager *g_pPCMenuManager;

// True when no front-end page is up.
bool MENU_IsPageStackEmpty();

// Element operations on the top page; names absent from it are skipped.
void MENU_SetChecked(const char *name, bool on);
void MENU_SetEnabled(const char *name, bool on);
void MENU_SetVisible(const char *name, bool on);
int MENU_GetSliderValue(const char *name);
void MENU_SetSliderValue(const char *name, int value);
void MENU_SetText(const char *name, const char16_t *text);
void MENU_SetLabel(const char *name, const char16_t *text);
// Default focus on the focusable of exactly that name, off on all others.
void MENU_SetDefaultFocus(const char *name);
