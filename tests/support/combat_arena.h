// CombatArena: the ScriptWorld with what the combat library and the combat
// managers reach: Global (the cinematic count), GlobalState, the actor
// manager (0x080003b6) and the combat manager (0x08002717) with their
// layouts' blocks, the hero and the companion in entries 0 and 1 of the
// global object table (the hero's block, the companion the companion's), and
// enemies of the combat actor block, each with an action kit of one-item
// actions (enough for the alternate stance's numbers), running AI
// (control flag 0x40000) and with identity flag 0x20. The soldier's model
// key names the enemies' model, the hero's and the companion's theirs; a
// flyer is an actor of the hovering flyer's block, whose dispatcher answers
// (status word 44, life word 19) a test sets per actor. Actors are solid: a
// unit sphere 1.2 above their position meets the line-of-sight rays.
// Spawners make their children by duplicating template objects (soldier
// stand-ins of the enemies' kind, or flyers) at spot objects, away from the
// sight of the main camera (0xcc000403, the camera's block), and report to
// the object registry (0xb60024a9), whose first listener slot holds a
// listener object. The antagonist's doubles have their own block (the
// layout's defaults), one-item actions, entries 3, 10 and 30 and the
// double's tracks bound to their keys; their two weapon templates are
// bound (the sword's with three zones, so its segment test runs), and a
// drone manager's script track is a bound no-op. The antagonist comes with
// his scene (partner, a sentinel, scene and hung objects, a double as template,
// a summoning point, teleport points). Every test starts from
// seed 1 and an empty saved-state store. Birds have their own block, one-item
// actions, dynamics, skeleton entries 3 (their body, on which the material
// and modifier seams record) and 30; a bird group watches four trigger
// volumes and a bird spawner hands it its children.
#pragma once

#include <list>
#include <memory>
#include <vector>

#include "Actor_ManagerLayout.h"
#include "CombatActorLayout.h"
#include "CombatMgrLayout.h"
#include "GlobalLayout.h"
#include "HoverFlyerLayout.h"
#include "MorrakLayout.h"
#include "Morrak_BossLayout.h"
#include "Morrak_Combat_ManagerLayout.h"
#include "IOListManagerLayout.h"
#include "NetworkRootLayout.h"
#include "SpawnerLayout.h"
#include "VantorLayout.h"
#include "VellManLayout.h"
#include "engine/WORld/WORnetwork.h"
#include "engine/collision/COLstruct.h"
#include "support/log_capture.h"
#include "support/mesh_geometry.h"
#include "tests/engine/collision/col_zone_fixture.h"
#include "tests/engine/gri_grid_fixture.h"
#include "support/script_world.h"

struct SoundEvent;

class CombatArena : public ScriptWorld {
protected:
    static constexpr uint32_t kActorManagerKey = 0x080003b6;
    static constexpr uint32_t kCombatManagerKey = 0x08002717;
    static constexpr int kActions = 320;

    void SetUp() override;
    void TearDown() override;

    // An enemy of the combat actor block at the position, facing -y (its sight).
    OBJ_tdst_GameObject *Enemy(const MATH_tdst_Vector &at);
    // A soldier of the soldier model's own block (its layout's defaults) at the position, with the enemy's
    // action kit and solidity, its own reference and its actor type (1, a fighter) set; with dynamics when asked.
    OBJ_tdst_GameObject *Soldier(const MATH_tdst_Vector &at, bool dynamics = false);
    // A hovering flyer with its combat status and life.
    OBJ_tdst_GameObject *Flyer(const MATH_tdst_Vector &at, int32_t status = 0, float life = 1.0f);
    // A bird (the bird's own block, its model key bound) at the position facing -y, running the tracks given
    // (track 0 first), listed among the enemies.
    OBJ_tdst_GameObject *Bird(const MATH_tdst_Vector &at, std::vector<AI_tdpfn_Native> tracks = {});
    // A bird group (its block, its model key and its tracks bound) of the capacity and wanted attackers,
    // watching the four trigger volumes birdTriggers: boxes of 4 x 4 x 4 with their lower corners at
    // (10, 10, 0), (-14, 10, 0), (10, -14, 0) and (-14, -14, 0).
    OBJ_tdst_GameObject *BirdGroup(int32_t capacity, int32_t wanted);
    // A spawner of n birds (bird templates far away) at spots round (0, 20, 0) that hands each child to the
    // group (every entry's parent), maxAlive of them alive at once; it starts itself.
    OBJ_tdst_GameObject *BirdSpawner(OBJ_tdst_GameObject *group, int32_t n, int32_t maxAlive);
    // An antagonist's double at the position facing -y, running the tracks given (track 0 first); the weapon
    // templates and the double's track keys are bound with the first.
    OBJ_tdst_GameObject *Double(const MATH_tdst_Vector &at, std::vector<AI_tdpfn_Native> tracks = {});
    // The antagonist at the position facing -y with his tracks bound to their keys, entries 3, 10, 30, 40, 50
    // and 60, his block's defaults, running AI, the hero of the arena as his word 142 and the scene's objects:
    // the partner (0x64001cd3, a sentinel with entry 30), the scene object (0x66015891), the
    // object hung on the partner (0x1a00262b), a double (the Double fixture) as his template far away, a
    // summoning point at (0, 4, 0) and four teleport points at (5 i, -5, 0). The weapon keys are the doubles'.
    OBJ_tdst_GameObject *Antagonist(const MATH_tdst_Vector &at);
    // A drone manager (its script track a bound no-op).
    OBJ_tdst_GameObject *DroneManager();
    // An object of the hero's model with three sphere zones (zone 2 of radius 1) at the position: what a
    // double's sword hits.
    OBJ_tdst_GameObject *HeroBody(const MATH_tdst_Vector &at);
    // A template: an enemy (a soldier stand-in) or a flyer far from the arena, out of the enemies list.
    OBJ_tdst_GameObject *Template(bool flyer = false);
    // The main camera at the position, looking along the sight.
    OBJ_tdst_GameObject *MainCamera(const MATH_tdst_Vector &at, const MATH_tdst_Vector &sight);
    // A spawner with the templates and spots (looking along +x) at the
    // positions, at most maxAlive children alive at once, under the owner
    // key. Its first track is the initial track, which counts its tables and
    // hands over to the start, then to the message track; its spawn, start,
    // message and deactivation keys are bound. The registry and its listener
    // come with the first spawner.
    OBJ_tdst_GameObject *Spawner(const std::vector<OBJ_tdst_GameObject *> &templates,
                                 const std::vector<MATH_tdst_Vector> &spots, int32_t maxAlive, int32_t ownerKey = -1);
    // An object of the model (null: the fixture's) at the position with the
    // zones (zone i on slot i), listed among the world's zone owners.
    OBJ_tdst_GameObject *Zoned(const MATH_tdst_Vector &at, const std::vector<ZoneSpec> &zones,
                               AI_tdst_Model *model = nullptr);
    // The grid: 64 x 64 cells of 1 unit from the origin, all 0 but cells
    // (1, 1) 0x20, (2, 1) 0x18, (3, 1) 16, (4, 1) 32 and (5, 1) locked.
    void MakeGrid();
    uint8_t &Cell(int x, int y);
    // Stands the target (on the grid, the grid made when there is none) on a cell of the value: the target runs
    // AI, is one of the combat manager's targets and the manager has read the cell under it. A cell with both
    // bits 0x18, or 16, is the one the soldiers take for a target in attack mode.
    void TargetOnCell(OBJ_tdst_GameObject *target, uint8_t value);
    // The combat manager's rings: four marker objects per target, the
    // manager as the blocking occupant, the slots per ring, the base
    // distance and the length (markers at base + length / 4).
    void MakeRings(int32_t slots = 4, float base = 2.0f, float length = 4.0f);
    // A ground report (the world query 64) of the actor on a surface of the type, until the next pass.
    void OnGround(OBJ_tdst_GameObject *actor, uint8_t surface);
    // The Global object's footstep generator for the surface type (its particles are the seam's instances).
    OBJ_tdst_GameObject *FootstepGenerator(uint8_t surface);
    // A loaded sound event that plays (editor id 0x7001), in the sound arena, with sound on; the caller frees it.
    static SoundEvent *PlayableSoundEvent();
    // A solid box [min, max] (triangle cobs) that the rays meet: floors and walls.
    OBJ_tdst_GameObject *Block(const MATH_tdst_Vector &min, const MATH_tdst_Vector &max);
    // One frame, then the combat manager's main track.
    void CombatFrame();
    // The waypoint network: nodes 0, 1, 2 at (0, 10), (5, 10), (10, 10) with
    // links 0 -> 1 -> 2, rooted at node 0 (an object of the root's block,
    // naming the network). A fourth node at (0, 20) is on none.
    void MakeNetwork();
    // The perch network of the birds: the waypoint network with node 2 linked
    // back to node 0, so flights go round, and nodes 0 to 2 boxes 1 to 3 above
    // them (the height a bird flies over a node is drawn within the box).
    void MakePerchNetwork();
    // The flags of the link out of node 0 or 1.
    void SetLinkFlags(int from, uint16_t flags);
    // A column network: nodes at the points (plain objects with extended
    // records), each linked both ways with the next at the cost of their
    // distance, rooted at the first (columnNodes, columnNetwork).
    void MakeColumnNetwork(const std::vector<MATH_tdst_Vector> &at);
    static AI_tdst_Instance *Vars(OBJ_tdst_GameObject *object);
    // Marks the object's current action finished (ACTActionFinished) or not.
    static void SetActionFinished(OBJ_tdst_GameObject *object, bool finished = true);
    static void Place(OBJ_tdst_GameObject *object, const MATH_tdst_Vector &at);
    // Puts the hero in a behaviour class and state whose code, the combat
    // manager's dispatch answer for him, is the given one (0, 20, 50, 70, 110,
    // 156, 190, 211, 220 or 230; any other fails the test).
    void HeroAnswers(int32_t code);
    // A message to the object as another object sends it.
    static void Send(OBJ_tdst_GameObject *to, int32_t id, int32_t int1, int32_t int2 = 0,
                     OBJ_tdst_GameObject *sender = nullptr, OBJ_tdst_GameObject *second = nullptr);
    // The number of logged lines holding the text since the start or the last ResetTraces.
    void ResetTraces();
    int Traces(const char *text) const;

    OBJ_tdst_GameObject *global = nullptr, *globalState = nullptr, *actorManager = nullptr, *combatManager = nullptr;
    OBJ_tdst_GameObject *hero = nullptr, *companion = nullptr;
    OBJ_tdst_GameObject *registry = nullptr, *registryListener = nullptr, *mainCamera = nullptr;
    OBJ_tdst_GameObject *firstCopyTemplate = nullptr, *swordTemplate = nullptr;
    OBJ_tdst_GameObject *partner = nullptr, *sceneObject = nullptr, *partnerObject = nullptr;
    OBJ_tdst_GameObject *doubleTemplate = nullptr, *summoningPoint = nullptr, *teleportPoints[4]{};
    std::vector<OBJ_tdst_GameObject *> spots;
    std::vector<OBJ_tdst_GameObject *> enemies;
    NET_tdst_Network *network = nullptr; // engine memory: scripts hold its word
    OBJ_tdst_GameObject *nodes[4]{};
    NET_tdst_Network *columnNetwork = nullptr; // engine memory, as network
    std::vector<OBJ_tdst_GameObject *> columnNodes;
    OBJ_tdst_GameObject *birdTriggers[4]{};
    OBJ_tdst_GameObject *markers[2][4]{};

private:
    std::unique_ptr<LogCapture> m_log;
    std::vector<NET_tdst_Link> m_links[3];
    NET_tdst_Entry m_entries[3]{};
    OBJ_tdst_Links m_tables[3]{};
    std::vector<std::vector<NET_tdst_Link>> m_columnLinks;
    std::vector<NET_tdst_Entry> m_columnEntries;
    std::vector<OBJ_tdst_Links> m_columnTables;
    std::unique_ptr<MemoryGrid> m_grid;
    COL_tdst_Material m_ground{};
    struct Box {
        Box(const MATH_tdst_Vector &min, const MATH_tdst_Vector &max) : mesh(MeshGeometry::Box(min, max)) {}
        MeshGeometry mesh;
    };
    std::list<Box> m_meshes;
    size_t m_logStart = 0;
};
