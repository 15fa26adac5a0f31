// LevelEventScene: the ScriptWorld with what level events and sectors meet:
// GlobalState (words 65 and 70 set: level events register), the Global
// model's object, the object registry, the sector manager running its main
// check on track 0, the feedback relay, the rewind manager, the hero (the
// hero's block, a kit of 600 one-item actions, a 0.6 x 0.6 x 1.8 box) and the
// companion (a small box of the companion's model) as entries 0 and 1 of the global object table; the
// scene's world is the universe's only one. An object made after a pass first
// runs its tracks on the pass after next. Every track key the
// level events and sectors resolve is bound to its compiled row. Sectors
// are box volumes of the Sector layout with detection zones, armed with the
// manager when asked. Voice lines go to the engine's voice manager (sound
// on), with bank 740101 registered: Lines() reads back who says which line.
// The actor manager (its flag word at slot 53) and the camera object
// 0xcc000403, a speaker and view 0's attached object, are there too;
// ShowView() gives view 0 a display, so its volume tests run (the camera at
// the origin looking along -y); Group() makes a group owner of objects.
// Asked for, the menus object (its box state, save stage and text
// reference, over an in-game menu manager and a front end whose answer
// Answer() sets), save points, voice-bank objects, store objects (an owner
// key of their own in slot 0) and the hint manager join the scene.
#pragma once

#include <list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "graphics/display.h"
#include "menus/frontend/PCMenuManager.h"
#include "support/recording_driver.h"

#include "engine/WORld/WORworld.h"
#include "engine/modifiers/MDFcloth.h"
#include "engine/modifiers/MDFstruct.h"
#include "logic/story/LevelEventModel.h"
#include "support/script_world.h"

class LevelEventScene : public ScriptWorld {
protected:
    static constexpr int32_t kBank = 740101;
    struct Line {
        OBJ_tdst_GameObject *pst_Speaker;
        int32_t i_Line;
        float f_Delay;
        int32_t i_Bank;
    };

    void SetUp() override;
    void TearDown() override;

    static AI_tdst_Instance *Vars(OBJ_tdst_GameObject *object) { return AI_InstanceOf(object); }
    // A level event of the member (a zeroed block of its words) running its
    // message (track 0) and dispatch (track 1) tracks, with the owner key;
    // not yet activated.
    OBJ_tdst_GameObject *Member(const LevelEvent_tdst_Member &member, int32_t ownerKey = -1);
    // Runs a track function of the key once on the object, as its track 2 would.
    void RunOnce(OBJ_tdst_GameObject *object, uint32_t key);
    // The member's level event made and activated, then the pass after (a new
    // object's tracks first run on the pass after next); the member is kept.
    OBJ_tdst_GameObject *Start(const LevelEvent_tdst_Member &m, int32_t ownerKey = -1);
    // Event n of the started member (its base added) sent as a message of the id, then a frame.
    void Send(OBJ_tdst_GameObject *object, int32_t kind, int32_t n, int32_t id = 2);
    // How many of the lines queued were the speaker's line of the bank.
    size_t Said(OBJ_tdst_GameObject *speaker, int32_t bank, int32_t line) const;
    // A sector: a box around the position with its message track on track 0,
    // the action kind and event number, armed with the manager when asked.
    OBJ_tdst_GameObject *Sector(const MATH_tdst_Vector &at, int32_t actionKind, int32_t eventNumber, bool armed = true);
    static void Place(OBJ_tdst_GameObject *object, const MATH_tdst_Vector &at);
    void SetHeroAction(int32_t action) const;
    // The voice lines queued since the set-up, in order.
    std::vector<Line> Lines() const;
    // An object of the test model with a box volume at the position.
    OBJ_tdst_GameObject *Box(const MATH_tdst_Vector &at, const MATH_tdst_Vector &half);
    // The object's bounding volume becomes a box of the half sizes about it.
    static void GiveBox(OBJ_tdst_GameObject *object, const MATH_tdst_Vector &half);
    // Registers a voice bank of lines 0-39 for Lines().
    void RegisterBank(int32_t bank);
    const LevelEvent_tdst_Member *member = nullptr; // the member Start made
    // View 0 gets a display of 800 x 600, following the camera object.
    void ShowView();
    // The owner (a new object when null) gets a group holding the objects.
    OBJ_tdst_GameObject *Group(const std::vector<OBJ_tdst_GameObject *> &members, OBJ_tdst_GameObject *owner = nullptr);
    // The menus object (made on the first call, with the menu manager and the front end).
    OBJ_tdst_GameObject *MenusObject();
    // The front end's answer to the box on screen (0: none yet).
    void Answer(int answer);
    // A save point of the save-point model (its procedures), not started.
    OBJ_tdst_GameObject *SavePoint();
    // A voice-bank object (LevelEvent_640008B7) of the bank id and line words (0: no line).
    OBJ_tdst_GameObject *VoiceBank(int32_t bank, const std::vector<uint32_t> &lines);
    // The hint manager's object (made on the first call, without tracks),
    // which level events ask about the hero; ask for it before the first frame.
    OBJ_tdst_GameObject *HintManager();
    // A store object: a block of its own whose slot 0 holds its owner key.
    OBJ_tdst_GameObject *StoreObject(int32_t ownerKey);

    // The beam puzzle's world. The hero gets a zone set (identity 0x200), so
    // his zone flags filter world rays. A beam element or receiver is a ball
    // of radius 0.5 at the point, a sphere cob met by world rays whose
    // surface has the flags (0x100000 reflects); an element also has a
    // visual (identity 0x4000), a sound zone (a type-15 modifier, off) and
    // its sight along the direction given. Both have a multi-material of
    // kBeamSubMaterials sub-materials of two layers each, drawn, alpha 0.
    static constexpr int32_t kBeamSubMaterials = 16;
    void GiveHeroZones();
    OBJ_tdst_GameObject *BeamElement(const MATH_tdst_Vector &at, const MATH_tdst_Vector &sight,
                                     uint32_t surface = 0x100000);
    OBJ_tdst_GameObject *BeamReceiver(const MATH_tdst_Vector &at, uint32_t surface = 0);
    static bool SoundZoneOn(OBJ_tdst_GameObject *element);

    // The station sequence's chain of 17 stations, station c at x = 6c:
    // row 0 a trigger box at (6c, 0, 0), row 1 the focus target at
    // (6c, 5, 0), row 2 the placement at (6c, -1, 0), row 3 the speaker at
    // (6c, 2, 0), row 4 on stations 0-15 a link object carrying a type-18
    // modifier (a cloth of no points) that StationLink() reads.
    static constexpr int kStationRows = 5, kStationColumns = 17;
    struct StationTable {
        OBJ_tdst_GameObject *apst_Row[kStationRows][kStationColumns];
    };
    StationTable Stations();
    static MDF_tdst_ClothData *StationLink(OBJ_tdst_GameObject *link);

    OBJ_tdst_GameObject *globalState = nullptr, *global = nullptr, *registry = nullptr, *manager = nullptr;
    OBJ_tdst_GameObject *relay = nullptr, *rewind = nullptr, *hero = nullptr, *companion = nullptr;
    OBJ_tdst_GameObject *actorManager = nullptr, *camera = nullptr, *menus = nullptr;
    OBJ_tdst_GameObject *hintManager = nullptr;

private:
    DisplayData *m_display = nullptr, *m_savedDisplay = nullptr;
    std::optional<RecordingDriver> m_driver;
    std::optional<PCMenuManager> m_frontEnd;
    std::map<std::string, AI_tdst_Model *> m_memberModels;
    std::vector<int32_t> m_banks;
    std::list<MDF_tdst_Modifier> m_soundZones;
    std::list<MDF_tdst_Modifier> m_stationLinks;
    std::list<MDF_tdst_ClothData> m_stationCloths;
    MDF_tdst_ModifierType m_soundZoneType{15, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    WOR_tdst_WorldTable m_universe{};
};
