// The demo's scripts compiled: the native twins of the track functions the
// demo archive holds (tools/mkdemo writes the same scripts as node lists,
// which the ordinary layout runs interpreted), under the archive keys below.
//
// The root's track 0 counts its runs in its first variable; at the first it
// plays the music event in the music group, at the 120th the effect event in
// the effects group (built-in 15800, on the root; the events are
// tools/mkdemo's sound data), and at the 60th it stores the saved-game block
// and saves it (a new save, slot -1, at save point 111, the count as the
// caller's value). The box's track 0 counts its runs in its first
// variable and, at its first run, sets its forces flag (the answer kept in its
// second variable) and gives it gravity. The rewind object's track 0 starts
// the recorder when it neither records nor plays back (the game starts it as
// it enters the start world, before any object has an entry) and starts a
// playback of the recorded past when the rewind button of pad 0 goes down:
// its twin hands that to the rewind manager (VCR_Manager_fn_StartRewind, the
// default time, stick control: the manager steers the playback's speed by
// the stick and ends it when the button comes up), its node list, which the
// ordinary layout runs without the compiled models, starts the recorder's
// playback itself and asks it to end when the button comes up. It keeps
// whether a playback runs in its first variable, and its twin logs the
// playback's start and end. The lever pusher's track 0 (compiled only: its
// file holds no nodes) turns the demo lever with the lever's own rotation
// procedure, as the hero's push does, until the hero's lever behaviour
// drives it. The front-end trigger's track 0 counts its runs
// in its first variable and, at the 1000th, hands its track over to the level
// flow's front-end return function, which asks for the front-end map; the
// change resets the worlds, so it comes after the longest of the other demo
// runs (800 frames). The front-end world's page object's track 0 (compiled
// only: its file holds no nodes) shows the profile-creation page, the page a
// folder without profiles opens on, at its first run and logs it; then it
// creates and opens an overlay page titled with the main-menu texts' first
// entry, which makes it the owner of the current overlay page and so the
// target of the front end's menu messages; at every run it takes the menu
// messages it was sent and logs each with its code and parameter. The
// profile chooser's track 0 (compiled only: its file holds no nodes) stands,
// at its first run, for the profile pages that a run entering the start world
// straight from start-up has not passed: when no profile was chosen in the
// run, it chooses the folder's player profile as the profile menu's Select
// does (its settings loaded, safe mode left, made current) and logs it, so
// the root's save at its 60th run has a profile folder to go to. The text
// object's track 0 counts its runs in its first variable and, at its first
// run, writes the demo's string into its string 0 (built-in 8350). The
// string is a plain string value (the node list's string constant, the
// twin's literal), not a reference into a text bank: the demo has none. The
// rumble spot's track 0 (compiled only: its file holds no nodes) shakes the
// main camera once, when the hero reaches the spot. The hero's sword events are functions the demo hero's actions run
// from their event tracks (through the execute built-in, on the hero): each
// sends him one event message, its code and parameter from the table below.
// The overlap object's track 0 steps its own
// collision at every run (built-in 8178: it has no dynamics, so only the
// broad phase is sorted): it runs first in the frame (AI priority 0), so the
// objects a map brought in the frame before are in the overlap lists when
// the hero's first ground probe casts its rays, not only after the frame's
// collision pass.
#pragma once

#include <cstdint>

#include "logic/shared/WellKnown.h"
#include "sdk/MATHs/MATHvector.h"

// The root script: instance, model (+1), variables (+2), track function (+3).
constexpr uint32_t DEMO_C_RootInstanceKey = 0x3E000100;
constexpr uint32_t DEMO_C_RootTrackKey = DEMO_C_RootInstanceKey + 3;
constexpr int32_t DEMO_C_SaveRun = 60;
constexpr int32_t DEMO_C_SavePoint = 111;
constexpr int32_t DEMO_C_SaveSlot = -1; // a new save file
// The sound events the root plays (editor ids), their groups and the effect's run.
constexpr uint32_t DEMO_C_MusicEvent = 0x5D000010, DEMO_C_EffectEvent = 0x5D000011;
constexpr int32_t DEMO_C_MusicGroup = 0, DEMO_C_EffectGroup = 2;
constexpr int32_t DEMO_C_EffectRun = 120;

// The box script, laid out as the root's.
constexpr uint32_t DEMO_C_BoxInstanceKey = 0x3E000055;
constexpr uint32_t DEMO_C_BoxTrackKey = DEMO_C_BoxInstanceKey + 3;
constexpr int32_t DEMO_C_ForcesFlag = 0x4;
constexpr float DEMO_C_Gravity = -9.81f;

// The rewind script, laid out as the root's, on an object the recorder
// leaves out of playbacks so that it keeps running. Its button is the hero's
// own time-power button (R on the keyboard): button 0 (Space) jumps.
constexpr uint32_t DEMO_C_RewindInstanceKey = 0x3E000071;
constexpr uint32_t DEMO_C_RewindTrackKey = DEMO_C_RewindInstanceKey + 3;
constexpr int32_t DEMO_C_RewindButton = 4;

// The lever pusher's script, laid out as the root's, and the lever it turns
// backward at the pushing speed of a free lever (radians a second) from
// DEMO_C_LeverPushStart seconds of its runs for DEMO_C_LeverPushTime seconds.
constexpr uint32_t DEMO_C_LeverPusherInstanceKey = 0x3E000961;
constexpr uint32_t DEMO_C_LeverPusherTrackKey = DEMO_C_LeverPusherInstanceKey + 3;
constexpr uint32_t DEMO_C_LeverKey = 0x3E000920;
constexpr float DEMO_C_LeverPushStart = 1.0f, DEMO_C_LeverPushTime = 2.0f, DEMO_C_LeverPushSpeed = 0.75f;

// The front-end trigger's script, laid out as the root's.
constexpr uint32_t DEMO_C_FrontEndTriggerInstanceKey = 0x3E000341;
constexpr uint32_t DEMO_C_FrontEndTriggerTrackKey = DEMO_C_FrontEndTriggerInstanceKey + 3;
constexpr int32_t DEMO_C_FrontEndTriggerRun = 1000;

// The front-end page object's script, laid out as the root's.
constexpr uint32_t DEMO_C_FrontEndPageInstanceKey = 0x3E000361;
constexpr uint32_t DEMO_C_FrontEndPageTrackKey = DEMO_C_FrontEndPageInstanceKey + 3;

// The title-start demo's scripts, laid out as the root's. The new-game
// object stands in the title page's first new-game slot: at the title
// page's new-game message (110) it asks the Global object for the new-game
// map, entry -1 (none: the level's start). The level script starts the
// new-game map's save point at its first run.
constexpr uint32_t DEMO_C_NewGameInstanceKey = 0x3E002801;
constexpr uint32_t DEMO_C_NewGameTrackKey = DEMO_C_NewGameInstanceKey + 3;
constexpr int32_t DEMO_C_NewGameMessage = 110;
constexpr uint32_t DEMO_C_NewGameMap = 0x0b00a848;
constexpr uint32_t DEMO_C_LevelScriptInstanceKey = 0x3E002811;
constexpr uint32_t DEMO_C_LevelScriptTrackKey = DEMO_C_LevelScriptInstanceKey + 3;
constexpr uint32_t DEMO_C_SavePointKey = 0x3E002820;

// The profile chooser's script, laid out as the root's, and the player
// profile it chooses (tools/mkdemo writes it in the default folder).
constexpr uint32_t DEMO_C_ProfileChooserInstanceKey = 0x3E000391;
constexpr uint32_t DEMO_C_ProfileChooserTrackKey = DEMO_C_ProfileChooserInstanceKey + 3;
constexpr const char16_t *DEMO_C_Profile = u"Demo";

// The text object's script, laid out as the root's. Its string's markup
// sizes the letters 0.04 x 0.09 of the screen (the shape of the font's
// cells) and puts them 0.04 below the top; the letters follow its last backslash.
constexpr uint32_t DEMO_C_TextInstanceKey = 0x3E000265;
constexpr uint32_t DEMO_C_TextTrackKey = DEMO_C_TextInstanceKey + 3;
constexpr const char *DEMO_C_TextString = "\\w0.04\\" "\\h0.09\\" "\\y0.04\\" "Hello from a script";

// The rumble spot's script, laid out as the root's: once the hero comes
// within DEMO_C_RumbleSpotReach of DEMO_C_RumbleSpotCenter (on the strip, to
// the left of his start, where no other run of the demo goes), it marks its
// first variable, logs "Demo: rumble spot reached" and sends the main camera
// the shake message DEMO_C_ShakeId with DEMO_C_Rumble (vector 1: duration,
// roll and sight amplitudes; vector 2: not forced, fade-in, fade-out).
constexpr uint32_t DEMO_C_RumbleSpotInstanceKey = 0x3E000471;
constexpr uint32_t DEMO_C_RumbleSpotTrackKey = DEMO_C_RumbleSpotInstanceKey + 3;
constexpr MATH_tdst_Vector DEMO_C_RumbleSpotCenter{1.5f, 30.0f, 0.0f};
constexpr float DEMO_C_RumbleSpotReach = 0.5f;
constexpr int32_t DEMO_C_ShakeId = 115;
struct DEMO_tdst_Shake {
    float f_Duration, f_Roll, f_Sight, f_FadeIn, f_FadeOut;
};
constexpr DEMO_tdst_Shake DEMO_C_Rumble{1.0f, 0.2f, 0.4f, 0.2f, 0.3f};

// The overlap object's script, laid out as the root's.
constexpr uint32_t DEMO_C_OverlapsInstanceKey = 0x3E000479;
constexpr uint32_t DEMO_C_OverlapsTrackKey = DEMO_C_OverlapsInstanceKey + 3;

// The hero's sword events: the function's key, the event message's code and
// parameter (weapon 0 the sword; the snap's draw type 1 the sword alone).
struct DEMO_tdst_HeroEvent {
    uint32_t ul_Key;
    int32_t i_Code, i_Param;
};
constexpr DEMO_tdst_HeroEvent DEMO_C_SwordInHand{0x3E0004C1, 230, 1};
constexpr DEMO_tdst_HeroEvent DEMO_C_TrailOn{0x3E0004C2, 224, 0};
constexpr DEMO_tdst_HeroEvent DEMO_C_BladeOn{0x3E0004C3, 213, 0};
constexpr DEMO_tdst_HeroEvent DEMO_C_BladeOff{0x3E0004C4, 214, 0};
constexpr DEMO_tdst_HeroEvent DEMO_C_TrailOff{0x3E0004C5, 225, 0};
constexpr DEMO_tdst_HeroEvent DEMO_C_HeroEvents[] = {DEMO_C_SwordInHand, DEMO_C_TrailOn, DEMO_C_BladeOn,
                                                     DEMO_C_BladeOff, DEMO_C_TrailOff};
constexpr int32_t DEMO_C_HeroEventId = 2; // the event messages' id

// The fight watcher's script, laid out as the root's: once a second of its
// runs it logs "Demo: enemies N remaining M orders K taken T", the actor
// manager's count of listed enemies (list 1), the combat manager's count of
// enemies still to be fought, the combat orders the listed enemies hold
// (queued, next and current) and how many of them have taken their order (a
// current order, none waiting behind it).
constexpr uint32_t DEMO_C_FightWatcherInstanceKey = 0x3E001041;
constexpr uint32_t DEMO_C_FightWatcherTrackKey = DEMO_C_FightWatcherInstanceKey + 3;

// The arena's hold on the spawner's soldiers (the spawner of key
// DEMO_C_ArenaSpawnerKey keeps them in its first DEMO_C_ArenaWatchedChildren
// children): two scripts, each laid out as the root's. The watcher holds each
// soldier as it appears, once it has taken its spawn order (its event number,
// the soldier's variable mi_EventNumber, is set): it sends it the level event
// (id DEMO_C_LevelEventId) DEMO_C_SoldierHold with that number, which the
// soldier's message track takes as a hold: it keeps out of the fight. It
// keeps the children it has seen in its first variables, and holds none once
// the trigger has released. The trigger waits for the hero (main actor 0) to
// come within DEMO_C_ArenaReach of the arena's centre, then marks its first
// variable and sends each child the release (DEMO_C_SoldierRelease, the
// soldier's number).
constexpr uint32_t DEMO_C_ArenaWatcherInstanceKey = 0x3E002031;
constexpr uint32_t DEMO_C_ArenaWatcherTrackKey = DEMO_C_ArenaWatcherInstanceKey + 3;
constexpr uint32_t DEMO_C_ArenaTriggerInstanceKey = 0x3E002041;
constexpr uint32_t DEMO_C_ArenaTriggerTrackKey = DEMO_C_ArenaTriggerInstanceKey + 3;
// The trigger's object, whose first variable the watcher reads.
constexpr uint32_t DEMO_C_ArenaTriggerKey = DEMO_C_ArenaTriggerInstanceKey - 1;
constexpr uint32_t DEMO_C_ArenaSpawnerKey = 0x3E001100;
constexpr int32_t DEMO_C_ArenaWatchedChildren = 2;
constexpr MATH_tdst_Vector DEMO_C_ArenaCenter{22.0f, 56.0f, 0.0f};
constexpr float DEMO_C_ArenaReach = 10.0f;
constexpr int32_t DEMO_C_LevelEventId = 2, DEMO_C_SoldierHold = 527, DEMO_C_SoldierRelease = 528;

// The cinematic spot's script (compiled only: its file holds no nodes),
// laid out as the root's: it waits for the hero (main actor 0) to come within
// DEMO_C_CineSpotReach of DEMO_C_CineSpotCenter, then marks its first
// variable, logs "Demo: cinematic spot reached" and sends the cinematic
// trigger (key DEMO_C_CineTriggerKey) the level event DEMO_C_CineStartCode,
// which starts the trigger's scripted path (tools/mkdemo/demo_cinematic.h).
constexpr uint32_t DEMO_C_CineSpotInstanceKey = 0x3E004001;
constexpr uint32_t DEMO_C_CineSpotTrackKey = DEMO_C_CineSpotInstanceKey + 3;
constexpr uint32_t DEMO_C_CineTriggerKey = 0x3E004010;
constexpr int32_t DEMO_C_CineStartCode = 4001, DEMO_C_CineEndCode = 4002;
constexpr MATH_tdst_Vector DEMO_C_CineSpotCenter{-8.5f, 34.0f, 0.0f};
constexpr float DEMO_C_CineSpotReach = 1.5f;

void DEMO_RegisterCompiledScripts();
void DEMO_UnregisterCompiledScripts();
