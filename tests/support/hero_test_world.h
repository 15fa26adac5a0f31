// HeroTestWorld: the ScriptWorld with the hero and the objects the hero's
// procedures reach. The hero (0xcc000431) carries a block of the hero's
// layout (its defaults), dynamics, a second action player, an action kit of one-item actions (each
// 1 s long; a test sets an item's length, flags and finished state) and
// detection zones 0, 1, 2 and 4 of its own (zone 2 a box, the body zones
// spheres), a skeleton of entries 1-6, 10-23 and 50-57 and two hand
// targets (o_HandA, o_HandB). Beside it: Global running its main track (so button press times
// update), GlobalState, the camera 0xcc000403 as the father of view 0, the
// foot zone carrier 0x33000a12 and the two foot bones, the ray caster
// 0x330057fd (whose overlap list holds the obstacles) and the scabbard
// 0x3f000e2f, each bound by key. The hero falls under gravity when a test
// steps its dynamics; the reaction object 0x330005ec plays the reactions'
// actions. Floors and walls are triangle cobs and event lines of type 1 lie
// on cobs of owners of their own (ScriptWorld::EventLine), all met by world
// rays and line queries.
#pragma once

#include "VantorLayout.h"
#include <initializer_list>
#include <list>
#include <vector>

#include "engine/animation/ACTstruct.h"
#include "engine/animation/ANIshape.h"
#include "engine/animation/ANIstruct.h"
#include "engine/collision/COLstruct.h"
#include "engine/modifiers/MDFstruct.h"
#include "engine/modifiers/MDFtrail.h"
#include "support/mesh_geometry.h"
#include "support/script_world.h"

class HeroTestWorld : public ScriptWorld {
protected:
    static constexpr uint32_t kCameraKey = 0xcc000403;
    static constexpr uint32_t kRayCasterKey = 0x330057fd;
    static constexpr uint32_t kScabbardKey = 0x3f000e2f;
    static constexpr uint32_t kFootCarrierKey = 0x33000a12;
    static constexpr uint32_t kReactionKey = 0x330005ec;
    static constexpr int kActions = 8;
    static constexpr float kGravity = -9.81f;
    // The line flags the hero's procedures look for.
    static constexpr uint32_t kLedgeFlags = 0x4ff40f, kPoleFlags = 32, kRopeFlags = 64, kColumnFlags = 0x10,
                              kBeamFlags = 0x80400, kBalanceFlags = 0xA, kBarFlags = 0x1000,
                              kBalanceLineFlags = 0x1000a;

    HeroTestWorld() { VarsSize = VantorLayout::Words * 4; }
    void SetUp() override;
    void TearDown() override;

    // The hero's variable block.
    AI_tdst_Instance *Vars() const;
    // Puts the hero at the position facing the horizontal sight, its zones following.
    void PlaceHero(const MATH_tdst_Vector &position, const MATH_tdst_Vector &sight);
    // Turns the camera to the sight with the up vector.
    void AimCamera(const MATH_tdst_Vector &sight, const MATH_tdst_Vector &up = {0.0f, 0.0f, 1.0f});
    // The hero's zone's centre in the hero's frame, as the zone keeps it.
    MATH_tdst_Vector ZoneCentre(int zone) const;
    // The zone's box extents (max - min) or, for a sphere, its radius in x.
    MATH_tdst_Vector ZoneSize(int zone) const;
    // The only item of the hero's action.
    ACT_tdst_ActionItem &Item(int action) const;
    ACT_tdst_ActionItem &Item(int action, int item) const;
    // Makes the action's item last the seconds.
    void SetItemLength(int action, float seconds) const;
    // The action's flags (ACTItemFlagsGet, ACTActionFlagTest) and 16-bit item word (ACTItemWordGet).
    void SetItemFlags(int action, uint8_t flags) const;
    void SetItemWord(int action, uint16_t word) const;
    // The word of the item after the current one: in a one-item action the
    // loop item, that same item, so it is also the item word.
    void SetNextItemWord(int action, uint16_t word) const { SetItemWord(action, word); }
    // Marks the hero's current action finished (ACTActionFinished) or not.
    void SetActionFinished(bool finished) const;
    // The hero plays the action, its item's flags set, finished or not.
    void PlayAction(int32_t action, uint8_t flags, bool finished) const;
    // Pad 0's button pressed the seconds before the next frame's time (Global's press-time table).
    void PressedAgo(int button, float age) const;

public:
    // The same for another object playing an action (other fixtures' actors too).
    static void SetActionFinished(OBJ_tdst_GameObject *object, bool finished);

protected:
    // Gives the hero's action player eight channels (its own first), so the
    // weights of channels 1 to 7 can be set and read back; TearDown gives
    // its single channel back.
    void EightChannels();
    // Gives the hero a kit of the number of actions (the default kit stops at
    // 7), each of the number of items (a swing's items, say); Item(action)
    // is item 0, Item(action, item) any of them.
    void WidenActionKit(int actions, int items = 1) const;
    // One dynamics step of the hero over the frame step (gravity and speed).
    void StepHeroDynamics() const;
    // The bone of the object's skeleton entry (the hero's 1-6, 10-23,
    // 50-57; the scabbard's 0), or null.
    static OBJ_tdst_GameObject *Entry(OBJ_tdst_GameObject *object, int entry);
    // A solid ball: an object with a unit sphere cob centred at the point,
    // listed among the ray caster's overlaps (the objects world rays meet),
    // of the model when given.
    OBJ_tdst_GameObject *Obstacle(const MATH_tdst_Vector &at, AI_tdst_Model *model = nullptr);
    // A standing actor of the model: its feet at the point, a unit sphere cob
    // 1.2 above them (where sight rays between actors look) whose surface is
    // of the material type (what a ray hit reads back), met by world rays.
    OBJ_tdst_GameObject *SolidActor(const MATH_tdst_Vector &feet, AI_tdst_Model *model, uint8_t surface);
    // A floor: a horizontal square of triangles 40 across at the height.
    OBJ_tdst_GameObject *Floor(float height = 0.0f);
    // A power orb of the kind at the point (no float motion), listed in the
    // object registry (0xb60024a9, which the test makes) by its own start
    // row: the lists are switched on and the frames its start needs run.
    OBJ_tdst_GameObject *ListedPowerOrb(int32_t kind, const MATH_tdst_Vector &at);
    // A wall: a vertical square of triangles 20 wide and 20 high, centred on
    // the point and facing along the horizontal normal.
    OBJ_tdst_GameObject *Wall(const MATH_tdst_Vector &point, const MATH_tdst_Vector &normal);
    // A quad of the triangles a, b, c and a, c, d (a -> b -> c turns
    // anticlockwise seen from the side it faces), met by world rays.
    OBJ_tdst_GameObject *Quad(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b, const MATH_tdst_Vector &c,
                              const MATH_tdst_Vector &d);
    // A ledge along x at y = 0: the ground the hero stands on (y > 0, height
    // 0), a wall below the edge facing -y, the ground drop below it beyond
    // (y < 0), and the edge's hang line of the flags from x = -5 to 5, its
    // vector -y (over the drop); answers the lower ground's owner (placing it
    // at another height changes the drop).
    OBJ_tdst_GameObject *Ledge(float drop, uint32_t flags = 0x1);
    // Two hang lines of the flags meeting at the corner point: the first
    // from 3 m along -x up to it, the second on from it turned by the angle
    // (degrees, anticlockwise from +x about +z), each with its vector the
    // horizontal turned a quarter clockwise (the first's -y); answers the
    // second's owner.
    OBJ_tdst_GameObject *Corner(float degrees, uint32_t first, uint32_t second,
                                const MATH_tdst_Vector &corner = {0.0f, 0.0f, 0.0f});
    // A chain of event lines of the flags through the points, each joint
    // shared by two lines (a wall top of balance lines 0x1000a, joined
    // beams), each line's vector -y; answers the last line's owner.
    OBJ_tdst_GameObject *LineChain(uint32_t flags, std::initializer_list<MATH_tdst_Vector> points);

    OBJ_tdst_GameObject *hero = nullptr, *camera = nullptr, *global = nullptr, *globalState = nullptr;
    OBJ_tdst_GameObject *footCarrier = nullptr, *foot1 = nullptr, *foot2 = nullptr;
    OBJ_tdst_GameObject *rayCaster = nullptr, *scabbard = nullptr;
    OBJ_tdst_GameObject *handA = nullptr, *handB = nullptr;
    OBJ_tdst_GameObject *reaction = nullptr;
    // The three weapons' collision objects (one sphere cob each, flag 8 off)
    // and effect objects (one trail of identifier 0 each, switched off), in
    // mt_WeaponCob and mt_WeaponFx.
    OBJ_tdst_GameObject *weaponCob[3]{}, *weaponFx[3]{};
    // A track that does nothing and stays, for the behaviours a test binds by key.
    static int StayingTrack();
    // A report of the hero's (the query bits: 64 the ground, 128 a wall) on a
    // surface of the material, against the other object, after the reports
    // already made; they last until ClearReports or the tear-down.
    void HeroReport(uint32_t query, const COL_tdst_Material &surface, OBJ_tdst_GameObject *other = nullptr);
    void ClearReports();
    // Whether the object is hidden (forced invisible).
    static bool Hidden(const OBJ_tdst_GameObject *object);
    // Gives the hero a collision map of one sphere cob of the flags (the
    // tests that his zone switches leave his cobs alone read it back).
    COL_tdst_Cob *GiveHeroCob(uint8_t flags) const;
    // The active mask of the hero's zones.
    int32_t ZoneMask() const;
    // Flags of the weapon's blade cob; whether its trail is switched on.
    uint8_t BladeFlags(int weapon) const;
    bool TrailOn(int weapon) const;

private:
    // An object with a collision map holding the geometry's triangles,
    // within the box, among the ray caster's overlaps.
    OBJ_tdst_GameObject *TriangleOwner(const MeshGeometry &mesh, const MATH_tdst_Vector &min,
                                       const MATH_tdst_Vector &max);
    // Lists the object among the ray caster's overlaps (the objects world rays meet).
    void Overlap(OBJ_tdst_GameObject *object);
    std::list<MeshGeometry> m_meshes;
    std::list<COL_tdst_Material> m_reportSurfaces; // the hero's reports' materials
    bool m_ownReports = false;                      // the report table is the fixture's
    MDF_tdst_ModifierType m_trailType{};
    MDF_tdst_TrailData m_trails[3]{};
    MDF_tdst_Modifier m_trailModifiers[3]{};
    ANI_tdst_Channel m_channels[8]{};
    ANI_tdst_Channel *m_single = nullptr;
};
