/*
 * Builds and runs the title screen: the start-up tracks create the overlay pages, the start track
 * adds the main and idle pages, and a fade-in then leads to the idle page or straight to the menu.
 * Menu items either open a page directly or post a command message, which the message track drains
 * into one switch. Tracks share the instance slots for page handles, the list cursor and times,
 * where -1 or a negative time means not set. The second start-up must run before the start track,
 * whose items refer to the load page, save list and movie items made there.
 */
#include "logic/interface/MainMenuPage.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <utility>

#include "GlobalStateLayout.h"
#include "MainMenuPageLayout.h"
#include "MenusLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIfactory.h"
#include "ai/AIinterp.h"
#include "ai/AIsave.h"
#include "ai/AItime.h"
#include "ai/ai.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIfrontend.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIinput.h"
#include "ai/builtins/AImovies.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIoverlay.h"
#include "ai/builtins/AIsound.h"
#include "ai/builtins/AIview.h"
#include "ai/builtins/AIworld_builtins.h"
#include "base/memory/address32.h"
#include "engine/Text/TEXTload.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/camera/CameraRequests.h"
#include "logic/interface/GameInterfaceManager.h"
#include "logic/interface/Menus.h"
#include "logic/interface/MenusPageItems.h"
#include "logic/objects/LevelFlow.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"
#include "logic/shared/WellKnown.h"
#include "sdk/MATHs/MATHvector.h"
#include "sound/sound_interface.h"

namespace {

using P = SlotsMainMenuPage;
using M = SlotsMenus;
using GS = SlotsGlobalState;

// Row numbers of the reference cache below. The two lists are matched by position alone, so a row
// added or moved here must be added or moved there too.
enum {
    kMenus,
    kGlobal,
    kCamera,
    kHud,
    kMenuMusic,
    kMovieSound,
    kClick,
    kSelect,
    kFadeIn,
    kMessageTrack,
    kIdle,
    kLoadList,
    kLoadWait,
    kMainMenuPageKeys
};
// Object reads the '(' rows, Value the '/' rows and Function the '\'' rows, so a row's tag must
// suit the helper that uses it. The tracks that read rows call Refresh first in each pass.
RefCache<kMainMenuPageKeys> g_mainMenuPageRefs({{{'(', AIModel_C_Key_Interface},
                         {'(', AIModel_C_Key_Global},
                         {'(', AIModel_C_Key_Camera},
                         {'(', AIModel_C_Key_Hud},
                         {'/', 0xf0070070},
                         {'/', 0xf0070071},
                         {'/', 0xf00e0006},
                         {'/', 0xf00e0005},
                         {'\'', MainMenuPage_C_FadeInKey},
                         {'\'', MainMenuPage_C_MessageTrackKey},
                         {'\'', MainMenuPage_C_IdleKey},
                         {'\'', MainMenuPage_C_LoadListKey},
                         {'\'', MainMenuPage_C_LoadWaitKey}}});

constexpr uint32_t kTextFile = 0x0b0041d2;
constexpr int32_t kMusicGroup = 0, kVoiceGroup = 1, kMainMenuPageEffectsGroup = 2;
// The save list and the load wait share index 3, so starting one replaces the other: once a load
// begins, no list redraw is left running beside it.
constexpr int32_t kMessageTrackIndex = 0, kIdleTrackIndex = 2, kListTrackIndex = 3;
// The keys name the effects on the page object in later calls, so each effect made here has a key
// of its own.
constexpr int32_t kFadeKey = 1023, kFadeType = 25, kRowsKey = 82, kRowsType = 24, kGlowKey = 81, kFrameKey = 84;
constexpr int32_t kOpaqueBlack = int32_t(0xff000000u), kGrey = int32_t(0xff5f7078u);
constexpr int32_t kCameraControlFlag = 0x400000;
constexpr int32_t kNewGameMessage = Menus_C_InterfaceOnMessage, kTitleMessage = Menus_C_InterfaceOffMessage;
constexpr int32_t kHeroMessage = 2, kHeroTitle = 234;
// The cursor runs from 0 to 9, while the list's visibility test counts the slots from 1 to 10.
constexpr int32_t kSlots = 10, kLastSlot = 9;
// The first bit turns the bonus line into a real item with a page behind it; the second is cleared
// whenever the pages are built with a state present.
constexpr int32_t kProgressBonus = 0x1000, kProgressFresh = 0x4000;
constexpr int32_t kNewGameFlag = 0x10000000;
constexpr int32_t kButtonHeld = 10, kSequenceLength = 8;
constexpr float kSequenceGap = 1.5f, kFadeInSeconds = 0.5f, kMovieWait = 0.5f, kLoadFade = 0.5f;
// Resume points of the message track and of the load wait.
constexpr int32_t kMoviePending = 30, kMovieShown = 31, kLoaded = 3;
// Save status entries: the storage's presence and the last load's result.
constexpr int32_t kStatusStorage = 1, kStatusLoad = 3;
// Selectors for the slot information call: the first is compared with zero to detect an empty
// storage, the second is read when a load starts.
constexpr int32_t kInfoCount = 1, kInfoSlot = 3;
// A page holds exactly two columns of fifteen. The left and right links rely on that: they know
// only column 0 and the one beside it.
constexpr int32_t kLoadMapPageEntries = 30, kLoadMapColumn = 15;

// Kinds of the command message.
enum : int32_t {
    // The parameter is the list element's handle, positive to move down and negative to move up.
    kListArrow = 2,
    kOpenPage = 3,
    kBack = 7,
    kSettings = 8,
    kAdjust = 9,
    kSelectSound = 10,
    kLoad = 21,
    kExtras = 30,
    kMovie = 31,
    kNewGame = 32,
    kFrontEndNewGame = 999,
    kStartLevel = 1001,
    kStopIdle = 1004,
    kFirstInversion = 2000,
    kSecondInversion = 2001,
    kInsertFrequency = 2002,
    kDebugSwitch = 2003,
    kFlag47 = 2004,
    kFlag38 = 2005,
    kTutorials = 2006,
    kCredits = 2007,
};

// The level table as the data gives it: the entries stated, the rest
// without a map.
struct Level {
    int32_t entry;
    uint32_t map, key;
};
// The last row's key becomes -1 once stored as a signed word, the same entry value that the new
// game command passes for this map.
constexpr Level kLevels[] = {
    {0, 0x2200b526, 0x2200b794},
    {1, 0x2200b528, 0x2200cb57},
    {2, 0x2200b8e7, 0x2200cb5b},
    {MainMenuPage_C_Levels - 1, MainMenuPage_C_NewGameMap, 0xffffffffu},
};
// The instance slots hold the addresses of these names, so the buffers need static storage. Twenty
// bytes hold the longest result: 6 characters of "Level ", up to 11 for an int, and the terminator
// make 18.
char g_levelNames[MainMenuPage_C_Levels][20];

// Times the idle page and the button sequence. The fade-in uses the real-time clock below; a start
// time taken from one clock must not be subtracted from the other.
float MainMenuPageNow() { return AI_EvalFunc_TIMEGet_C(); }
float RealNow() { return AI_EvalFunc_FERealTimeGet_C(); }
// Null when the menus object is missing, has no instance, or has one that does not fit the slot
// layout. Callers test the result before they touch any menus slot.
AI_tdst_Instance *Menus() {
    OBJ_tdst_GameObject *menus = g_mainMenuPageRefs.Object(kMenus);
    AI_tdst_Instance *instance = menus ? AI_InstanceOf(menus) : nullptr;
    return instance && M::Fits(instance) ? instance : nullptr;
}

// The page's own reference as an integer, which the menus procedures take to know for which object
// they build.
int32_t OwnCode(OBJ_tdst_GameObject *page) { return int32_t(AIModel_Ref(page)); }

// Index 0 is the page's first text, not the first of the file. It reads the slots through Self, so
// it works only while the page's context is current and after the first start-up has set them.
Menus_tdst_TextRef Text(int32_t index) { return {P::mi_TextsFile(Self()), P::mi_TextsFirst(Self()) + index}; }

// Creates an overlay action that will send the message when it fires; nothing is sent now. Handle
// later reads the kind from the first integer and the parameter from the second. The receiver need
// not be this page: the options item sends its command to the menus object.
int32_t Command(OBJ_tdst_GameObject *to, int32_t kind, int32_t parameter) {
    AI_tdst_Message message{};
    message.i_Id = Menus_C_CommandMessage;
    message.i_Int1 = kind;
    message.i_Int2 = parameter;
    return AI_EvalFunc_OVLActionMessageCreate_C(to, &message);
}

// The menus model's page procedures, building for the page object.
int32_t TitledPage(OBJ_tdst_GameObject *page, OBJ_tdst_GameObject *menus, int32_t title, int32_t legend) {
    // Stays -1 if the menus procedure writes no handle. Item and the link call take no page
    // handle, so a page's items are added and linked before the next page is created.
    int32_t handle = -1;
    Menus_fn_PageCreateWithTitle(menus, &handle, OwnCode(page), Text(title), 0, 0.5f, 0.3f, 0.07f, legend);
    return handle;
}
int32_t Item(OBJ_tdst_GameObject *page, OBJ_tdst_GameObject *menus, Menus_tdst_TextRef text) {
    int32_t item = -1;
    Menus_fn_PageAddTogglableItem(menus, &item, OwnCode(page), text);
    return item;
}
// Skipping -1 lets callers attach actions without first testing whether the item was built. The
// action itself already exists by then, because arguments are evaluated before the call.
void OnItem(OBJ_tdst_GameObject *page, OBJ_tdst_GameObject *menus, int32_t item, int32_t action) {
    if (item == -1) return;
    int32_t reaction = -1;
    Menus_fn_ItemAddAction(menus, &reaction, OwnCode(page), action, item);
}

// Covers the screen in black, then uncovers it. A fade of 0 with a hold of 1000000 seconds (over
// eleven days) keeps it black until the fade-in track calls again with 0.5 and 0.
void Fade(OBJ_tdst_GameObject *page, float fadeOut, float hold) {
    AI_EvalFunc_GFXEffectCreate_C(page, kFadeType, kFadeKey);
    AI_EvalFunc_GFXEffectIntSet_C(page, kFadeKey, 25100, kOpaqueBlack);
    AI_EvalFunc_GFXEffectFloatSet_C(page, kFadeKey, 25000, 0.0f);
    AI_EvalFunc_GFXEffectFloatSet_C(page, kFadeKey, 25002, fadeOut);
    AI_EvalFunc_GFXEffectFloatSet_C(page, kFadeKey, 25001, hold);
}

// The row is a row of the reference cache, not a sound key; the key is looked up here.
void Sound(OBJ_tdst_GameObject *page, int32_t group, int row) { AI_EvalFunc_SNDCall_C(page, group, g_mainMenuPageRefs.Value(row)); }

// Without the global object no map change is requested and the caller is not told.
void ChangeMap(uint32_t map, int32_t entry) {
    if (OBJ_tdst_GameObject *global = g_mainMenuPageRefs.Object(kGlobal)) Global::Global_fn_ChangeMap(global, map, entry);
}

void PackOptions() {
    if (OBJ_tdst_GameObject *menus = g_mainMenuPageRefs.Object(kMenus)) Menus_fn_PackOptionsWord(menus);
}
void UnpackOptions() {
    if (OBJ_tdst_GameObject *menus = g_mainMenuPageRefs.Object(kMenus)) Menus_fn_UnpackOptionsWord(menus);
}

// Every entry is first given a name and a zero map, then the stated levels are filled in. A zero
// map is what the start-level command tests to refuse an entry, so the clearing must come first.
void LevelTable(AI_tdst_Instance *self) {
    for (int32_t n = 0; n < MainMenuPage_C_Levels; ++n) {
        std::snprintf(g_levelNames[n], sizeof g_levelNames[n], "Level %d", n);
        P::aw_LevelNames(self, n) = Mem_PtrToWord(g_levelNames[n]);
        P::ai_MapKeys(self, n) = 0;
        P::ai_EntryKeys(self, n) = 0;
    }
    for (const Level &level : kLevels) {
        P::ai_MapKeys(self, level.entry) = int32_t(level.map);
        P::ai_EntryKeys(self, level.entry) = int32_t(level.key);
    }
}

// A null word gives an empty string, so the overlay calls can take the result unchecked.
const char *LevelName(AI_tdst_Instance *self, int32_t n) {
    const char *name = Mem_WordTo<const char>(P::aw_LevelNames(self, n));
    return name ? name : "";
}

// The main page, its bonus page when the progress allows, the idle page and
// the second list page with the movie items; the load page and the list
// pages come from start-up 2.
void BuildPages(OBJ_tdst_GameObject *page, OBJ_tdst_GameObject *menus, AI_tdst_Instance *state) {
    AI_tdst_Instance *self = Self(), *m = AI_InstanceOf(menus);
    const bool quit = state && GS::mi_QuitToTitle(state) != 0;
    const int32_t progress = state ? GS::mi_ProgressWord(state) : 0;
    // The legend differs when the player has just quit to the title. The flag is only read here;
    // the fade-in track clears it after using it too.
    P::mi_MainPage(self) = TitledPage(page, menus, 0, quit ? 2 : 3);
    const int32_t newGame = Item(page, menus, Text(1));
    const int32_t load = Item(page, menus, Text(2));
    const int32_t movies = Item(page, menus, Text(3));
    const int32_t options = Item(page, menus, Text(4));
    const int32_t extras = Item(page, menus, Text(5));
    // Without the bonus bit the same text is added as a plain fading line. It has no item handle,
    // so no action can be attached to it.
    if (progress & kProgressBonus) {
        P::mi_BonusItem(self) = Item(page, menus, Text(11));
    } else {
        int32_t line = -1;
        Menus_fn_PageAddFadableItem(menus, &line, OwnCode(page), Text(11), 1);
    }
    // Linking comes after the last item, so that the links take in all of them.
    Menus_fn_PageLinkItems(menus, OwnCode(page));
    if (progress & kProgressBonus) {
        P::mi_BonusPage(self) = -1;
        Menus_fn_PageCreateWithTitle(menus, &P::mi_BonusPage(self), OwnCode(page),
                                     {M::mi_TextSlotsFile(m), M::mi_TextSlotsFirst(m) + 7}, 0, 0.5f, 0.3f, 0.07f, 1);
        P::mi_BonusPageItem(self) = Item(page, menus, Text(12));
        Item(page, menus, Text(13));
        Menus_fn_PageLinkItems(menus, OwnCode(page));
    }
    if (state) GS::mi_ProgressWord(state) &= ~kProgressFresh;
    // The title style is a setting in the menus instance, not an argument. Changing it only now
    // leaves the main and bonus pages above built with the earlier style.
    M::mi_TitleStyle(m) = 9;
    P::mi_IdlePage(self) = TitledPage(page, menus, 0, 0);

    OnItem(page, menus, newGame, Command(page, kNewGame, 0));
    // Load carries two actions: the command makes Handle start the list redraw, and the open
    // action below shows the page. Dropping the command would open the page with rows from an
    // earlier pass.
    OnItem(page, menus, load, Command(page, kOpenPage, P::mi_LoadPage(self)));
    OnItem(page, menus, load, AI_EvalFunc_OVLActionOpenCreate_C(page, P::mi_LoadPage(self), 0, 1));
    OnItem(page, menus, movies, AI_EvalFunc_OVLActionOpenCreate_C(page, P::mi_SecondListPage(self), 0, 1));
    // This goes to the menus object, which owns the options page, so Handle never sees it.
    OnItem(page, menus, options, Command(menus, kOpenPage, M::mi_ExtraOptionsPage(m)));
    OnItem(page, menus, extras, Command(page, kExtras, 0));
    if (P::mi_BonusItem(self) != -1)
        OnItem(page, menus, P::mi_BonusItem(self), AI_EvalFunc_OVLActionOpenCreate_C(page, P::mi_BonusPage(self), 0, 1));
    // The last level entry holds the new game map, so the bonus page starts it through the level
    // table rather than through the new game command.
    OnItem(page, menus, P::mi_BonusPageItem(self), Command(page, kStartLevel, MainMenuPage_C_Levels - 1));
    // Index 1 has no item. The same five indices are used when the second start-up creates the
    // items, and each also selects the movie number, so the two lists must stay equal.
    constexpr int32_t kMovieItems[] = {0, 2, 3, 4, 5};
    for (int32_t i : kMovieItems) OnItem(page, menus, P::ai_SecondListItems(self, i), Command(page, kMovie, i));
    // The load list loads on accept (its parameter is the front end's, the
    // value the menus model's last action left) and moves by its arrows.
    const int32_t list = P::mi_LoadListElement(self);
    if (list != -1) {
        OnItem(page, menus, list, Command(page, kLoad, M::mi_ExtraOptionsPage(m)));
        // One command kind serves both arrows and the sign gives the direction. With the element
        // 37, conditions 4 and 5 send 37 and move down, while 2 and 3 send -37 and move up.
        for (const auto &[parameter, condition] : {std::pair{list, 4}, std::pair{-list, 2}}) {
            const int32_t reaction =
                AI_EvalFunc_OVLActionCombinedCreate_C(page, Command(page, kListArrow, parameter), M::mi_NavigationSound(m));
            AI_EvalFunc_OVLActionAddCondition_C(reaction, M::ai_Conditions(m, condition));
            AI_EvalFunc_OVLActionAddCondition_C(reaction, M::ai_Conditions(m, condition + 1));
            AI_EvalFunc_OVLElementAddAction_C(list, reaction);
        }
    }
    // Any press on the idle page leaves it for the main page.
    const int32_t wake = AI_EvalFunc_OVLActionCombinedCreate_C(
        page, AI_EvalFunc_OVLActionOpenCreate_C(page, P::mi_MainPage(self), 0, 1), Command(page, kStopIdle, 0));
    AI_EvalFunc_OVLActionAddCondition_C(wake, M::ai_Conditions(m, 0));
    AI_EvalFunc_OVLPageAddAction_C(P::mi_IdlePage(self), wake);
}

// Takes the camera out of the world lists and places it at the viewpoint. FrontEndNewGame reverses
// this by passing the two masks the other way round and returning the camera to the lists. With no
// viewpoint the camera stays where it is, but the field of view is still set.
void TitleCamera(OBJ_tdst_GameObject *viewpoint) {
    OBJ_tdst_GameObject *camera = g_mainMenuPageRefs.Object(kCamera);
    if (!camera) return;
    AI_EvalFunc_OBJWorldListsLeave_C(camera);
    AI_EvalFunc_OBJControlFlagsSetMask_C(camera, kCameraControlFlag, 0);
    if (viewpoint) AI_EvalFunc_OBJMatrixCopy_C(camera, viewpoint);
    AI_EvalFunc_VIEWFovSet_C(0, 1.3f);
}

// The reference is resolved at the moment of sending; one that resolves to nothing is skipped.
void SendTo(uint32_t ref, int32_t id) {
    if (OBJ_tdst_GameObject *to = AIModel_ResolveRef(ref)) AI_EvalFunc_MSGSendSimple_C(to, id, 0);
}

// Starts play without requesting a map change, unlike the other new game command. It undoes what
// the title set up: the idle mark, the detached camera and the hero's title state, then sends the
// new game message to two stored targets and to the menus.
void FrontEndNewGame() {
    AI_tdst_Instance *self = Self();
    AI_EvalFunc_OVLPageCommand_C(-1, 1);
    UnpackOptions();
    if (AI_tdst_Instance *menus = Menus()) M::mi_TitleIdle(menus) = 0;
    if (OBJ_tdst_GameObject *camera = g_mainMenuPageRefs.Object(kCamera)) {
        AI_EvalFunc_OBJControlFlagsSetMask_C(camera, 0, kCameraControlFlag);
        AI_EvalFunc_OBJWorldListsReturn_C(camera);
    }
    SendTo(P::mo_NewGameTargetA(self), kNewGameMessage);
    SendTo(P::mo_NewGameTargetB(self), kNewGameMessage);
    if (OBJ_tdst_GameObject *menus = g_mainMenuPageRefs.Object(kMenus)) AI_EvalFunc_MSGSendSimple_C(menus, kNewGameMessage, 0);
    // The start track sent the hero the same two values with a final 0; the 1 here is its
    // counterpart.
    if (OBJ_tdst_GameObject *hero = AIModel_ResolveRef(1)) AI_EvalFunc_MSGSendInts_C(hero, kHeroMessage, kHeroTitle, 1);
    AI_EvalFunc_TIMEPlayTimeReset_C();
}

// Reduces any nonzero parameter to 1, so the option words hold only 0 or 1.
void SetFlag(int32_t &word, int32_t parameter) { word = parameter != 0 ? 1 : 0; }

// One command; false when the track must stop for this frame (a wait).
bool Handle(OBJ_tdst_GameObject *page, const AI_tdst_Message &message) {
    AI_tdst_Instance *self = Self();
    AI_tdst_Instance *state = LevelFlow_State();
    const int32_t p = message.i_Int2;
    switch (message.i_Int1) {
    case kListArrow: {
        const int32_t list = P::mi_LoadListElement(self);
        // The command names the element it came from; one meant for another element changes
        // nothing.
        if (p != list && p != -list) break;
        int32_t cursor = P::mi_Cursor(self);
        const int32_t before = cursor;
        // With the element 0 both arrows match: down, then back up.
        if (p == list) cursor = std::min(cursor + 1, kLastSlot);
        if (p == -list) cursor = std::max(cursor - 1, 0);
        P::mi_Cursor(self) = cursor;
        // At either end the clamp leaves the cursor unchanged, so there is no click and no redraw:
        // at 9 a step down gives min(10, 9), which is 9 again.
        if (cursor != before) {
            Sound(page, kMainMenuPageEffectsGroup, kClick);
            AI_EvalFunc_AITrackChange_C(kListTrackIndex, g_mainMenuPageRefs.Function(kLoadList));
        }
        break;
    }
    case kOpenPage:
        // Only the load page needs work on opening, and only with the storage ready; other pages
        // are shown by their own open action.
        if (p == P::mi_LoadPage(self) && Menus() && M::mi_StorageReady(Menus()))
            AI_EvalFunc_AITrackChange_C(kListTrackIndex, g_mainMenuPageRefs.Function(kLoadList));
        break;
    case kBack:
        // Leaving the load page stops a pending redraw or load wait, since both run on this track.
        if (p == P::mi_LoadPage(self)) {
            AI_EvalFunc_AITrackClear_C(kListTrackIndex);
        } else if (p == P::mi_MainPage(self)) {
            P::mi_InputSeen(self) = 0;
            // A time that is not negative makes the idle track skip its first-pass block, so it
            // goes on watching input without opening the idle page again.
            P::mf_IdleTime(self) = MainMenuPageNow();
            AI_EvalFunc_AITrackChange_C(kIdleTrackIndex, g_mainMenuPageRefs.Function(kIdle));
        }
        break;
    case kSettings:
        P::mi_ConsoleSettingB(self) = 0;
        P::mi_ConsoleSettingA(self) = 0;
        if (P::mi_SettingsPage(self) != -1) AI_EvalFunc_OVLPageOpen_C(P::mi_SettingsPage(self), 0, 1);
        break;
    case kAdjust:
        if (p == 1 || p == 3) Sound(page, kMainMenuPageEffectsGroup, kClick);
        break;
    case kSelectSound: Sound(page, kMainMenuPageEffectsGroup, kSelect); break;
    case kLoad:
        P::mi_Cursor(self) = p;
        AI_EvalFunc_SAVELoad_C(p);
        P::mi_SaveInfo(self) = AI_EvalFunc_SAVESlotInfoGet_C(kInfoSlot);
        // The command does not wait for the result. The load wait track reads the status in later
        // frames and takes the list's place on track 3.
        AI_EvalFunc_AITrackChange_C(kListTrackIndex, g_mainMenuPageRefs.Function(kLoadWait));
        break;
    case kExtras: AIModel_Trace("MainMenuPage: extras are not available"); break;
    case kMovie: {
        // Each movie owns ten consecutive numbers, one per language. Movie 2 in language 1 gives
        // 20 + 9010 + 1 = 9031; a language of 10 or more would run into the next movie's numbers.
        P::mi_Movie(self) = 10 * p + 9010 + TEXT_GetLanguage();
        AI_EvalFunc_OVLPageOpen_C(P::mi_MoviePage(self), 0, 1);
        AI_EvalFunc_GFXEffect25Restart_C(kOpaqueBlack, 0.45f, 0.5f, 0.5f);
        Sound(page, kMusicGroup, kMovieSound);
        // The wait only takes effect once the track gives up its pass. Returning false makes the
        // message track suspend, and it starts the video when it resumes.
        AI_EvalFunc_TIMEWait_C(kMovieWait);
        return false;
    }
    case kNewGame:
        AI_EvalFunc_OVLPageCommand_C(-1, 1);
        if (state) GS::mi_StartFlags(state) |= kNewGameFlag;
        ChangeMap(MainMenuPage_C_NewGameMap, -1);
        AI_EvalFunc_TIMEPlayTimeReset_C();
        break;
    case kFrontEndNewGame: FrontEndNewGame(); break;
    case kStartLevel:
        // The range is tested before the table is read, so a bad parameter never indexes outside
        // it. Entries without a map are refused here instead of asking for map 0.
        if (p < 0 || p >= MainMenuPage_C_Levels || P::ai_MapKeys(self, p) == 0) {
            AIModel_Trace("MainMenuPage: no map for this level entry");
            break;
        }
        UnpackOptions();
        AI_EvalFunc_OVLPageCommand_C(-1, 1);
        ChangeMap(uint32_t(P::ai_MapKeys(self, p)), P::ai_EntryKeys(self, p));
        AI_EvalFunc_TIMEPlayTimeReset_C();
        break;
    // Sent by the idle page's wake action together with the opening of the main page; without it
    // the idle track would go on running behind the menu.
    case kStopIdle: AI_EvalFunc_AITrackClear_C(kIdleTrackIndex); break;
    case kFirstInversion:
    case kSecondInversion:
        if (state) SetFlag(message.i_Int1 == kFirstInversion ? GS::mi_LookNotInverted(state) : GS::mi_InvertCameraX(state), p);
        PackOptions();
        break;
    case kInsertFrequency:
        Camera_fn_SetInsertFrequency(g_mainMenuPageRefs.Object(kCamera), p);
        PackOptions();
        break;
    case kDebugSwitch:
        if (state) SetFlag(GS::mi_DebugSwitch(state), p);
        break;
    case kFlag47:
        if (state) SetFlag(GS::mi_OptionFlag47(state), p);
        break;
    case kFlag38:
        if (state) SetFlag(GS::mi_OptionFlag38(state), p);
        break;
    case kTutorials:
        if (state) SetFlag(GS::mi_TutorialsOn(state), p);
        if (OBJ_tdst_GameObject *menus = g_mainMenuPageRefs.Object(kMenus)) {
            int32_t word = 0;
            Menus_fn_PackOption200(menus, &word);
        }
        break;
    case kCredits:
        // The credits have no page of their own. A request is left in the global state before the
        // map change, and the new game map is loaded through the call that takes no entry.
        UnpackOptions();
        if (state) GS::mi_CreditsRequested(state) = 1;
        if (OBJ_tdst_GameObject *menus = g_mainMenuPageRefs.Object(kMenus)) Interface_fn_ClosePauseMenu(menus);
        if (OBJ_tdst_GameObject *global = g_mainMenuPageRefs.Object(kGlobal))
            Global::Global_fn_ChangeMapDefault(global, MainMenuPage_C_NewGameMap);
        break;
    default: break;
    }
    return true;
}

// True for a new press of buttons 0 to 15 or for either stick pushed past a quarter. The stick
// test uses the length, not the axes: 0.2 on both axes gives about 0.28 and counts, though neither
// axis alone would.
bool AnyInput() {
    for (int32_t button = 0; button < 16; ++button)
        if (AI_EvalFunc_INOButtonPressed_C(0, button)) return true;
    MATH_tdst_Vector stick{};
    AI_EvalFunc_INOStick1Get_C(0, &stick);
    if (Vec3_Length(&stick) > 0.25f) return true;
    AI_EvalFunc_INOStick2Get_C(0, &stick);
    return Vec3_Length(&stick) > 0.25f;
}

// The save rows display's row (slots 2-4) or arrow (slots 0, 1) shown or hidden.
void ShowRowSlot(OBJ_tdst_GameObject *page, int32_t slot, bool on) {
    // The value 2 goes into the first mask to show the slot and into the second to hide it; the
    // other mask is 0, so no other flag is touched.
    AI_EvalFunc_GFXAnimatorFlagsSetMask_C(page, kRowsKey, slot, on ? 2u : 0u, on ? 0u : 2u);
}

} // namespace

// Advances one step each time the expected button is pressed while the held button is down, and
// changes the map on the eighth. It looks at one button a frame and is called from the message
// track, except in passes that start or end a movie.
void MainMenuPage_fn_WatchButtonSequence(OBJ_tdst_GameObject *page) {
    P::Procedure scope(page);
    AI_tdst_Instance *self = Self();
    if (AI_EvalFunc_OVLMessageShown_C() || AI_EvalFunc_CAMCurrentParamGet_C() != 0.0f) return;
    // A reference to the instance slot, so the progress lasts from frame to frame.
    int32_t &position = P::mi_SequencePosition(self);
    // The time counts from the last correct press, so each step has its own 1.5 seconds. At
    // position 0 no press has been timed yet and the test is skipped.
    if (position > 0 && MainMenuPageNow() - P::mf_SequenceTime(self) > kSequenceGap) position = 0;
    if (!AI_EvalFunc_INOButtonDown_C(0, kButtonHeld)) return;
    // A wrong button returns without resetting the position: the player may still press the right
    // one until the gap runs out.
    if (!AI_EvalFunc_INOButtonPressed_C(0, P::ai_SequenceButtons(self, position))) return;
    ++position;
    P::mf_SequenceTime(self) = MainMenuPageNow();
    if (position < kSequenceLength) return;
    // Reset before the map change, so the position never stays at 8, which would read past the
    // eight buttons.
    position = 0;
    g_mainMenuPageRefs.Refresh();
    ChangeMap(MainMenuPage_C_SequenceMap, MainMenuPage_C_SequenceEntry);
}

// Makes an item and the text sequence linked to it. The two come back by different ways: the
// sequence through the pointer, the item in the list slot n, where the caller must fetch it. n
// must therefore be a valid index of that slot array.
void MainMenuPage_fn_CreateElementPair(OBJ_tdst_GameObject *page, int32_t *element, int32_t n) {
    P::Procedure scope(page);
    const int32_t item = AI_EvalFunc_OVLItemCreate_C(page);
    *element = AI_EvalFunc_OVLSequenceCreate_C(page);
    AI_EvalFunc_OVLElementSetLink_C(item, *element);
    P::ai_ListElements(Self(), n) = item;
}

// Rows 0 to 2 use the animator slots 2 to 4, after the two arrows. Their x positions are -0.325,
// -0.1 and 0.125, the same places where the second start-up attached them, so only the picture
// changes.
void MainMenuPage_fn_ShowSaveRow(OBJ_tdst_GameObject *page, int32_t row, int32_t picture) {
    P::Procedure scope(page);
    ShowRowSlot(page, row + 2, true);
    AI_EvalFunc_GFXAnimatorCall6_C(page, kRowsKey, row + 2, float(row - 1) * 0.225f - 0.1f, -0.125f, 0.2f, 0.2f,
                                   picture, -1);
}

// Splits the entries into pages of thirty and chains each page to the next. The caller gets only
// the first handle, and it stays -1 when the menus instance is missing or count is not positive.
void MainMenuPage_fn_BuildLoadMapPage(OBJ_tdst_GameObject *page, int32_t *firstPage, int32_t count, int32_t first,
                                      float top, float rowStep) {
    P::Procedure scope(page);
    AI_tdst_Instance *self = Self();
    g_mainMenuPageRefs.Refresh();
    *firstPage = -1;
    AI_tdst_Instance *menus = Menus();
    if (!menus) return;
    const MATH_tdst_Vector offset{-1.0f, 0.0f, 0.0f};
    int32_t previous = -1;
    for (int32_t start = 0; start < count; start += kLoadMapPageEntries) {
        // With 70 entries the pages hold 30, 30 and 10; the first two have more to follow and show
        // the other title.
        const int32_t entries = std::min(kLoadMapPageEntries, count - start);
        const bool more = start + entries < count;
        const int32_t handle = AI_EvalFunc_OVLElementCreate_C(page, "LoadGame");
        const int32_t fixed = AI_EvalFunc_OVLItemCreate_C(page);
        AI_EvalFunc_OVLPageAddElement_C(handle, fixed, 1, 0);
        const int32_t title = AI_EvalFunc_OVLSequenceCreate_C(page);
        AI_EvalFunc_OVLElementSetLink_C(fixed, title);
        const MATH_tdst_Vector titleAt{0.4f, top - 0.1f, 0.0f};
        AI_EvalFunc_OVLSequenceAddTimedStep_C(page, title, more ? "Load Map - \\p5\\B : more" : "Load Map - \\p5\\D : back",
                                              0, -1, 8, kGrey, kGrey, &titleAt, &offset);
        const int32_t back = AI_EvalFunc_OVLActionCombinedCreate_C(page, M::mi_BackAction(menus), M::mi_SelectSound(menus));
        AI_EvalFunc_OVLActionAddCondition_C(back, M::ai_Conditions(menus, 1));
        AI_EvalFunc_OVLPageAddAction_C(handle, back);
        // The link forward is added to the previous page only now, because its open action needs
        // this page's handle. The first page has no predecessor and is returned instead.
        if (previous != -1) {
            const int32_t next = AI_EvalFunc_OVLActionCombinedCreate_C(
                page, AI_EvalFunc_OVLActionOpenCreate_C(page, handle, 0, 1), M::mi_SelectSound(menus));
            AI_EvalFunc_OVLActionAddCondition_C(next, M::ai_Conditions(menus, 11));
            AI_EvalFunc_OVLPageAddAction_C(previous, next);
        } else {
            *firstPage = handle;
        }
        int32_t items[kLoadMapPageEntries] = {};
        for (int32_t k = 0; k < entries; ++k) {
            // n counts over the whole level table, k only within this page: on the second page,
            // with first 0, k = 2 is entry 32.
            const int32_t n = first + start + k;
            int32_t text = -1;
            MainMenuPage_fn_CreateElementPair(page, &text, n);
            const int32_t element = P::ai_ListElements(self, n);
            AI_EvalFunc_OVLPageAddElement_C(handle, element, 0, k == 0 ? 1 : 0);
            // Entry 17 falls in column 1, row 2. With the start-up's top of 0.2 and row step of
            // 0.045 it stands at x 0.7, y 0.29.
            const int32_t column = k / kLoadMapColumn, row = k % kLoadMapColumn;
            const MATH_tdst_Vector at{0.3f * float(column) + 0.4f, top + rowStep * float(row), 0.0f};
            AI_EvalFunc_OVLSequenceAddTimedStep_C(page, text, LevelName(self, n), k + 1, -1, 2053, int32_t(0x80000000u),
                                                  kGrey, &at, &offset);
            // The links are made in a second loop because they point forwards as well as
            // backwards, so all the page's elements must exist first.
            items[k] = element;
            // The load action goes on the entry's own element, not on the page
            // (Menus_fn_CreatePageItem): a page's action fires on accept
            // whichever entry has the focus, so every entry's would fire at once.
            int32_t reaction = -1;
            Menus_fn_ItemAddAction(g_mainMenuPageRefs.Object(kMenus), &reaction, OwnCode(page), Command(page, kStartLevel, n),
                                   element);
        }
        // Up and down wrap within the column; left and right only to a row the other column has.
        const auto link = [&](int32_t from, int32_t to, int32_t firstCondition) {
            // from and to are positions on this page, not level numbers. The action sits on the
            // element being left and gives the focus to the other.
            const int32_t reaction = AI_EvalFunc_OVLActionCombinedCreate_C(
                page, AI_EvalFunc_OVLActionFocusCreate_C(page, items[to]), M::mi_NavigationSound(menus));
            AI_EvalFunc_OVLActionAddCondition_C(reaction, M::ai_Conditions(menus, firstCondition));
            AI_EvalFunc_OVLActionAddCondition_C(reaction, M::ai_Conditions(menus, firstCondition + 1));
            AI_EvalFunc_OVLElementAddAction_C(items[from], reaction);
        };
        for (int32_t k = 0; k < entries; ++k) {
            const int32_t column = k / kLoadMapColumn, row = k % kLoadMapColumn;
            const int32_t columnStart = column * kLoadMapColumn;
            // The second column may be short. With 20 entries it has 5 rows, so moving up from its
            // first row gives (0 + 5 - 1) % 5 = 4, entry 19, rather than a row that does not
            // exist.
            const int32_t rows = std::min(kLoadMapColumn, entries - columnStart);
            link(k, columnStart + (row + rows - 1) % rows, 2);
            link(k, columnStart + (row + 1) % rows, 4);
            const int32_t other = column == 0 ? k + kLoadMapColumn : k - kLoadMapColumn;
            // With 20 entries, position 3 gets a right link to 18, while position 7 would need 22
            // and gets none.
            if (other >= 0 && other < entries) link(k, other, column == 0 ? 8 : 6);
        }
        AI_EvalFunc_OVLPageAddFade_C(handle, AI_EvalFunc_OVLFadeCreate_C(page, 0, 255, 0, 0.2f, 0.0f, 0.0f), 3);
        AI_EvalFunc_OVLPageAddFade_C(handle, AI_EvalFunc_OVLFadeCreate_C(page, 0, 0, 255, 0.2f, 0.1f, 0.0f), 0);
        previous = handle;
    }
}

// Resets the world's global state for the title while carrying the options and the kept words
// across. The order matters: pack the options and copy the words, reinitialise, put the words
// back, then unpack. Reinitialising before the copy would lose them.
int MainMenuPage_StartUp1() {
    AI_tdst_Instance *self = Self();
    if (!P::Fits(self)) return AIModel_C_TrackDone;
    g_mainMenuPageRefs.Refresh();
    OBJ_tdst_GameObject *menus = g_mainMenuPageRefs.Object(kMenus);
    if (menus) Menus_fn_PackAllOptions(menus);
    int32_t kept[std::size(MainMenuPage_C_KeptWords)] = {};
    if (AI_tdst_Instance *state = LevelFlow_State())
        for (size_t i = 0; i < std::size(kept); ++i) kept[i] = GS::i32(state, uint32_t(MainMenuPage_C_KeptWords[i]));
    AI_ReinitWorldInstance();
    // The state is looked up again after the reset instead of reusing the earlier pointer.
    if (AI_tdst_Instance *state = LevelFlow_State())
        for (size_t i = 0; i < std::size(kept); ++i) GS::i32(state, uint32_t(MainMenuPage_C_KeptWords[i])) = kept[i];
    if (menus) Menus_fn_UnpackOptionsWord(menus);
    AI_EvalFunc_FACTKeyMapClear_C();
    P::mi_TextsFile(self) = int32_t(kTextFile);
    P::mi_TextsFirst(self) = 0;
    LevelTable(self);
    // The return value ends only this pass; a track that is not cleared or changed runs again in
    // the next frame, as the fade-in does. Clearing it here makes the start-up run once.
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

// Creates what does not depend on the player's progress: the save row effects, the load page, the
// movie list, the movie page and the level pages. The main page waits for the start track, which
// can then read the progress and link to these handles.
int MainMenuPage_StartUp2() {
    OBJ_tdst_GameObject *page = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!P::Fits(self)) return AIModel_C_TrackDone;
    g_mainMenuPageRefs.Refresh();
    AI_tdst_Instance *menus = Menus();
    if (menus) M::mo_PageOwner(menus) = AIModel_Ref(page);
    // Removes overlay elements the page still owns, so running the start-up again does not add a
    // second set beside the first.
    AI_EvalFunc_OVLDestroyOwned_C(page);
    AI_EvalFunc_MSGEnable_C(page);
    // Keeps the screen black while the pages are built.
    Fade(page, 0.0f, 1000000.0f);
    AI_EvalFunc_GFXEffectCreate_C(page, kRowsType, kRowsKey);
    AI_EvalFunc_GFXEffectFloatSet_C(page, kRowsKey, 24001, 1.0f);
    const MATH_tdst_Vector centre{0.5f, 0.5f, 0.0f};
    AI_EvalFunc_GFXEffectVectorSet_C(page, kRowsKey, 24200, &centre);
    AI_EvalFunc_GFXEffectStateBitSet_C(page, kRowsKey, 8, 1);
    AI_EvalFunc_GFXEffectStateBitSet_C(page, kRowsKey, 0, 0);
    AI_EvalFunc_GFXElementAttach_C(page, kRowsKey, 0, 'G', 0, -0.415f, -0.05f, 0.08f, 0.1f, -1, -1);
    AI_EvalFunc_GFXElementAttach_C(page, kRowsKey, 1, 'G', 0, 0.335f, -0.05f, 0.08f, 0.1f, -1, -1);
    for (int32_t r = 0; r < 3; ++r)
        AI_EvalFunc_GFXElementAttach_C(page, kRowsKey, r + 2, 'G', 0, 0.225f * float(r - 1) - 0.1f, -0.125f, 0.2f,
                                       0.2f, -1, -1);
    MenusPage_CreateGlowEffect(page, kGlowKey, 0.5f, 0.5f, -4, 0.24f, 0.35f);
    OBJ_tdst_GameObject *menusObject = g_mainMenuPageRefs.Object(kMenus);
    if (menus && menusObject) {
        // The style and the text position below are fields of the menus instance that the page
        // procedures use in place of arguments, so each must be set before the call it is meant
        // for.
        M::mi_TitleStyle(menus) = 5;
        P::mi_LoadPage(self) = TitledPage(page, menusObject, 4, 1);
        M::mi_ItemStyle(menus) = 5;
        M::mv_TextPosition(menus).y = 0.72f;
        M::mv_TextOffset(menus).x = -0.8f;
        // The save list: its element and the sequence of its three rows.
        int32_t item = -1;
        Menus_fn_PageAddBlankFadableItem(menusObject, &item, OwnCode(page), 0);
        P::mi_LoadListElement(self) = item;
        // This slot holds the text made by the last add call, so it must be read before another
        // item is added.
        P::mi_LoadSequence(self) = M::mi_LastText(menus);
        AI_EvalFunc_OVLSequenceAddEffect_C(P::mi_LoadSequence(self), kGlowKey);
        AI_EvalFunc_OVLSequenceAddEffect_C(P::mi_LoadSequence(self), kRowsKey);
        const MATH_tdst_Vector offset{-1.0f, 0.0f, 0.0f};
        // The three steps start empty at x 0.275, 0.5 and 0.725; the list track writes their texts
        // by the step numbers 1 to 3.
        for (int32_t i = 0; i < 3; ++i) {
            const MATH_tdst_Vector at{0.225f * float(i - 1) + 0.5f, 0.59f, 0.0f};
            AI_EvalFunc_OVLSequenceAddTimedStep_C(page, P::mi_LoadSequence(self), "", 1 + i, -1, 8, kGrey, kGrey, &at,
                                                  &offset);
        }
        P::mi_SecondListPage(self) = TitledPage(page, menusObject, 14, 1);
        // The texts follow the item index, so the skipped index 1 leaves text 19 unused here.
        for (int32_t i : {0, 2, 3, 4, 5}) P::ai_SecondListItems(self, i) = Item(page, menusObject, Text(18 + i));
        Menus_fn_PageLinkItems(menusObject, OwnCode(page));
    }
    // A page whose single item has no text: it replaces the menu while a movie is prepared and
    // shown.
    P::mi_MoviePage(self) = AI_EvalFunc_OVLElementCreate_C(page, "Movie");
    AI_EvalFunc_OVLPageAddElement_C(P::mi_MoviePage(self), AI_EvalFunc_OVLItemCreate_C(page), 1, 0);
    MainMenuPage_fn_BuildLoadMapPage(page, &P::mi_FirstMapPage(self), MainMenuPage_C_Levels, 0, 0.2f, 0.045f);
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

// Turns the built pages into the visible title: sound, camera, HUD and hero are set for it, then
// the fade-in takes over this track and the message track starts beside it.
int MainMenuPage_StartTrack() {
    OBJ_tdst_GameObject *page = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!P::Fits(self)) return AIModel_C_TrackDone;
    g_mainMenuPageRefs.Refresh();
    OBJ_tdst_GameObject *menusObject = g_mainMenuPageRefs.Object(kMenus);
    AI_tdst_Instance *menus = Menus();
    if (menus) BuildPages(page, menusObject, LevelFlow_State());
    // Kept in a slot because the shutdown destroys the frame effect by this stored key.
    P::mi_FrameEffect(self) = kFrameKey;
    AI_EvalFunc_GFXEffectCreate_C(page, 17, kFrameKey);
    AI_EvalFunc_GFXEffectStateBitSet_C(page, kFrameKey, 0, 1);
    if (menus) AI_EvalFunc_GFXEffectStateBitSet_C(menusObject, M::mi_OverlayFrameEffect(menus), 0, 1);
    // The groups are silenced before the music starts; the music plays in one of them and would be
    // cut off the other way round.
    for (int32_t group : {0, 1, 2}) SNDITF_StopGroup(group);
    Sound(page, kMusicGroup, kMenuMusic);
    TitleCamera(AIModel_ResolveRef(P::mo_Viewpoint(self)));
    // This adds one to the HUD's deactivation count, so the HUD stays hidden until as many
    // activations have followed.
    GameInterfaceManager_fn_Deactivate(g_mainMenuPageRefs.Object(kHud));
    if (menusObject) AI_EvalFunc_MSGSendSimple_C(menusObject, kTitleMessage, 0);
    if (OBJ_tdst_GameObject *hero = AIModel_ResolveRef(1)) AI_EvalFunc_MSGSendInts_C(hero, kHeroMessage, kHeroTitle, 0);
    Fade(page, 0.0f, 1000000.0f);
    AI_EvalFunc_AITrackCurChange_C(g_mainMenuPageRefs.Function(kFadeIn));
    // Commands are handled from here on, even while the fade-in is still running.
    AI_EvalFunc_AITrackChange_C(kMessageTrackIndex, g_mainMenuPageRefs.Function(kMessageTrack));
    return AIModel_C_TrackDone;
}

// Runs each frame until half a second of real time has passed, then opens the main page or hands
// over to the idle track.
int MainMenuPage_FadeInTrack() {
    OBJ_tdst_GameObject *page = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!P::Fits(self)) return AIModel_C_TrackDone;
    g_mainMenuPageRefs.Refresh();
    // Repeated on each pass, so that input made during the fade is not carried into the menu.
    if (OBJ_tdst_GameObject *global = g_mainMenuPageRefs.Object(kGlobal)) Global::Global_fn_ResetInputData(global);
    float &start = P::mf_FadeInStart(self);
    // A negative start marks the first pass. The fade is started only then; restarting it each
    // frame would hold the screen black.
    if (start < 0.0f) {
        start = RealNow();
        Fade(page, kFadeInSeconds, 0.0f);
    }
    if (RealNow() - start <= kFadeInSeconds) return AIModel_C_TrackDone;
    // Puts the mark back, so the next visit to the title starts its own fade.
    start = -1.0f;
    AI_EvalFunc_GFXEffectDestroy_C(page, kFadeKey);
    AI_tdst_Instance *state = LevelFlow_State();
    if (state && GS::mi_QuitToTitle(state)) {
        // The flag is used up here. A return from play goes straight to the main page, and a later
        // start without the flag shows the idle page first.
        GS::mi_QuitToTitle(state) = 0;
        AI_EvalFunc_OVLPageOpen_C(P::mi_MainPage(self), 1, 3);
        AI_EvalFunc_AITrackCurClear_C();
    } else {
        AI_EvalFunc_AITrackCurChange_C(g_mainMenuPageRefs.Function(kIdle));
    }
    return AIModel_C_TrackDone;
}

int MainMenuPage_IdleTrack() {
    AI_tdst_Instance *self = Self();
    if (!P::Fits(self)) return AIModel_C_TrackDone;
    g_mainMenuPageRefs.Refresh();
    AI_tdst_Instance *menus = Menus();
    // A negative time marks the first pass, as in the fade-in. Opening the page is tied to it, so
    // the page is not reopened every frame.
    if (P::mf_IdleTime(self) < 0.0f) {
        P::mf_IdleTime(self) = MainMenuPageNow();
        if (menus) M::mi_TitleIdle(menus) = 1;
        AI_EvalFunc_OVLPageOpen_C(P::mi_IdlePage(self), 1, 0);
    }
    // The overlay frame follows the message box: on while one is shown, off otherwise.
    if (menus)
        AI_EvalFunc_GFXEffectStateBitSet_C(g_mainMenuPageRefs.Object(kMenus), M::mi_OverlayFrameEffect(menus), 0,
                                           AI_EvalFunc_OVLMessageShown_C());
    // Input is only recorded here. Leaving the idle page is done by the wake action, whose command
    // clears this track.
    if (AnyInput()) {
        P::mi_InputSeen(self) = 1;
        P::mf_IdleTime(self) = MainMenuPageNow();
    }
    return AIModel_C_TrackDone;
}

// Drains the command messages each frame and plays movies in three steps: a movie command suspends
// at 30 after its black flash, the resumed pass starts the video and suspends at 31, and the next
// one closes the movie page and goes on with the messages.
int MainMenuPage_MessageTrack() {
    OBJ_tdst_GameObject *page = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!P::Fits(self)) return AIModel_C_TrackDone;
    g_mainMenuPageRefs.Refresh();
    const int32_t marker = TrackCtx::Marker();
    if (marker == kMoviePending) {
        SNDITF_StopGroup(kMainMenuPageEffectsGroup);
        SNDITF_StopGroup(kVoiceGroup);
        Sound(page, kMusicGroup, kMenuMusic);
        AI_EvalFunc_VIDPlayNumbered_C(1, P::mi_Movie(self), 1, 0);
        AI_EvalFunc_TIMEWait_C(kMovieWait);
        return TrackCtx::Suspend(kMovieShown);
    }
    if (marker == kMovieShown)
        AI_EvalFunc_OVLPageCommand_C(P::mi_MoviePage(self), 0);
    else
        MainMenuPage_fn_WatchButtonSequence(page);
    // The loop relies on the read taking the message off the queue; otherwise the count would
    // never reach zero.
    while (AI_EvalFunc_MSGCount_C(page) > 0) {
        // A copy, so that the message stays valid whatever Handle does to the queue.
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(page);
        if (message.i_Id != Menus_C_CommandMessage) continue;
        // Stops in the middle of the queue when a movie starts; the messages not yet read wait for
        // the pass that follows the video.
        if (!Handle(page, message)) return TrackCtx::Suspend(kMoviePending);
    }
    return AIModel_C_TrackDone;
}

// Redraws the save list around the cursor, with the selected slot in the middle row. It runs once
// per request, and Handle starts it again after each cursor move.
int MainMenuPage_LoadListTrack() {
    OBJ_tdst_GameObject *page = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!P::Fits(self)) return AIModel_C_TrackDone;
    g_mainMenuPageRefs.Refresh();
    AI_tdst_Instance *menus = Menus();
    const int32_t sequence = P::mi_LoadSequence(self);
    const char *caption = menus ? TEXT_GetString(uint32_t(M::mi_EmptyRowTextsFile(menus)), M::mi_EmptyRowTextsFirst(menus))
                                : nullptr;
    AI_EvalFunc_OVLSequenceStepSet_C(sequence, 0, caption ? caption : "");
    for (int32_t step = 1; step <= 3; ++step) AI_EvalFunc_OVLSequenceStepSet_C(sequence, step, "");
    // Everything is hidden first, so the rows skipped below stay empty. Both arrows start visible
    // and are taken away only at the ends.
    for (int32_t slot = 2; slot <= 4; ++slot) ShowRowSlot(page, slot, false);
    ShowRowSlot(page, 0, true);
    ShowRowSlot(page, 1, true);
    const int32_t cursor = P::mi_Cursor(self);
    if (AI_EvalFunc_SAVEStatusGet_C(kStatusStorage) == 1) {
        for (int32_t k = 0; k < 3; ++k) {
            // k + cursor is the slot number counted from 1, and values outside 1 to 10 leave the
            // row blank. With cursor 0 the rows give 0, 1, 2 and the top one is blank; with cursor
            // 9 they give 9, 10, 11 and the bottom one is blank.
            if (k + cursor <= 0 || k + cursor >= kSlots + 1) continue;
            MainMenuPage_fn_ShowSaveRow(page, k, 0);
            AI_EvalFunc_OVLSequenceStepSet_C(sequence, k + 1, "-");
        }
        if (cursor == 0) ShowRowSlot(page, 0, false);
        if (cursor == kLastSlot) ShowRowSlot(page, 1, false);
    }
    if (AI_EvalFunc_SAVESlotInfoGet_C(kInfoCount) == 0 && menus) {
        const char *title = TEXT_GetString(uint32_t(M::mi_BoxTextsFile(menus)), M::mi_BoxTextsFirst(menus) + 32);
        const char *button = TEXT_GetString(uint32_t(M::mi_BoxTextsFile(menus)), M::mi_BoxTextsFirst(menus) + 26);
        // Each missing text becomes an empty string, so no null reaches the message box.
        AI_EvalFunc_OVLMessageShow_C(title ? title : "", 1, 0, button ? button : "", "", "");
    }
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

int MainMenuPage_StorageWatchTrack() { return AIModel_C_TrackDone; }

// Watches the load begun by the load command. On success it restores the save, checks its map,
// closes the pages and suspends for the sound fade; the resumed pass then unpacks the options and
// changes the map. While the status is neither 1 nor 2 it just looks again in the next frame.
int MainMenuPage_LoadWaitTrack() {
    AI_tdst_Instance *self = Self();
    if (!P::Fits(self)) return AIModel_C_TrackDone;
    g_mainMenuPageRefs.Refresh();
    if (TrackCtx::Marker() == kLoaded) {
        // Done after the restore, so the options come from the loaded word and not from the one
        // the title was using.
        UnpackOptions();
        if (AI_tdst_Instance *state = LevelFlow_State())
            ChangeMap(uint32_t(GS::mi_CheckpointMap(state)), GS::mi_CheckpointEntry(state));
        AI_EvalFunc_AITrackCurClear_C();
        return AIModel_C_TrackDone;
    }
    switch (AI_EvalFunc_SAVEStatusGet_C(kStatusLoad)) {
    case 1:
        // The restore comes before the check, because the checkpoint map is read from the restored
        // state.
        AI_RestoreSaveBlock(LevelFlow_SavedInstance());
        // The "none" words name no map to go on in: the save is refused as damaged.
        if (const AI_tdst_Instance *state = LevelFlow_State()) {
            const uint32_t map = uint32_t(GS::mi_CheckpointMap(state));
            if (map == 0 || map == 0xFFFFFFFFu) {
                char why[64];
                // The text needs 12 + 8 + 13 characters and a terminator, 34 bytes, so it is never
                // cut.
                std::snprintf(why, sizeof why, "its map key %08X names no map", map);
                AI_RefuseLoadedGame(why); // the next pass shows the failure box
                return AIModel_C_TrackDone;
            }
        }
        AI_EvalFunc_OVLPageCommand_C(-1, 1);
        AI_EvalFunc_SNDStopAllFade_C(kLoadFade, 0);
        // The wait is as long as the sound fade, so the sounds have faded before the map change is
        // asked for.
        AI_EvalFunc_TIMEWait_C(kLoadFade);
        return TrackCtx::Suspend(kLoaded);
    case 2:
        // After a failure the track stays alive and polls until the front end's result is 1.
        if (AI_EvalFunc_FELoadResult_C() == 1) AI_EvalFunc_AITrackCurClear_C();
        break;
    default: break;
    }
    return AIModel_C_TrackDone;
}

// Removes the frame effect by its stored key and the overlay elements the page owns, then ends
// itself so that it runs once.
int MainMenuPage_Shutdown() {
    OBJ_tdst_GameObject *page = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!P::Fits(self)) return AIModel_C_TrackDone;
    AI_EvalFunc_GFXEffectDestroy_C(page, P::mi_FrameEffect(self));
    AI_EvalFunc_OVLDestroyOwned_C(page);
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

namespace {

// Binds each track key to its function. The five tracks that the reference cache looks up by key
// are among these rows, so a key changed in one place must be changed in the other.
const AI_tdst_CompiledRow kMainMenuPageRows[] = {
    {MainMenuPage_C_StartUp1Key, MainMenuPage_StartUp1},
    {MainMenuPage_C_StartUp2Key, MainMenuPage_StartUp2},
    {MainMenuPage_C_StartKey, MainMenuPage_StartTrack},
    {MainMenuPage_C_FadeInKey, MainMenuPage_FadeInTrack},
    {MainMenuPage_C_MessageTrackKey, MainMenuPage_MessageTrack},
    {MainMenuPage_C_IdleKey, MainMenuPage_IdleTrack},
    {MainMenuPage_C_LoadListKey, MainMenuPage_LoadListTrack},
    {MainMenuPage_C_StorageWatchKey, MainMenuPage_StorageWatchTrack},
    {MainMenuPage_C_LoadWaitKey, MainMenuPage_LoadWaitTrack},
    {MainMenuPage_C_ShutdownKey, MainMenuPage_Shutdown},
};
// Registration passes this object's address, and static storage keeps that address valid
// afterwards. The word count comes from the slot layout, the same one the tracks test with Fits
// before they use the instance.
AI_tdst_CompiledList g_mainMenuPageList{kMainMenuPageRows, int32_t(std::size(kMainMenuPageRows)), nullptr, SlotsMainMenuPage::Info().ul_Words};

} // namespace

void MainMenuPage_RegisterTracks() { AI_RegisterCompiledList(&g_mainMenuPageList); }
