/*
 * Builds a small battlefield for combat tests: a hero, a companion, the managers they report to,
 * and on request enemies, spawners, bosses, grids and node networks. Each maker creates an object
 * with its model's variable block, gives it the collision, actions or skeleton its scripts need,
 * and binds the keys under which other scripts look it up. A test then advances with Frame or
 * CombatFrame, sends messages, and reads blocks or counts traces in the captured log. Networks,
 * grid and meshes are owned by the fixture while world objects point into them, so TearDown
 * detaches links and grid before the world closes.
 */
#include "engine/WORld/WORworld.h"
#include "support/combat_arena.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "ActionCyclerLayout.h"
#include "BirdGroupLayout.h"
#include "GlobalStateLayout.h"
#include "TaliseLayout.h"
#include "ai/AIcompiled.h"
#include "base/memory/address32.h"
#include "base/memory/allocator.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "engine/OBJects/OBJstruct.h"
#include "logic/companion/Talise.h"
#include "engine/WORld/WORstruct.h"
#include "engine/animation/ANIstruct.h"
#include "engine/GRId/GRI_load.h"
#include "engine/collision/COLcob.h"
#include "engine/collision/COLreport.h"
#include "CameraLayout.h"
#include "ai/ai_messages.h"
#include "ai/ai_module.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/CombatMgr.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIobjflags.h"
#include "logic/combat/Morrak.h"
#include "logic/combat/MorrakBoss.h"
#include "logic/combat/MorrakCombatManager.h"
#include "logic/combat/Spawner.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "sound/library/SNDevent.h"
#include "sound/library/SNDplatform.h"
#include "sound/sound_interface.h"
#include "tests/engine/action_kits.h"
#include "logic/combat/BirdGroup.h"

namespace {

// The control flag MakeSolid sets on the actors; TargetOnCell and Antagonist set the same bit
// through its number.
constexpr uint32_t kRunsAi = 0x40000;
constexpr uint32_t kHeroModel = 0xcc000230, kSoldierModel = 0x320007af,
                   kFlyerModel = 0x33000908;
constexpr uint32_t kSolid = OBJ_C_IdentityFlag_ColMap;

// A unit sphere 1.2 above the object's position, where the sight rays aim.
void MakeSolid(OBJ_tdst_GameObject *object) {
    // The box encloses the sphere exactly: radius 1 around height 1.2 gives 0.2 to 2.2 in z and -1
    // to 1 in x and y. Change the two together.
    const float bv[6] = {-1.0f, -1.0f, 0.2f, 1.0f, 1.0f, 2.2f};
    std::memcpy(object->pst_BV, bv, sizeof bv);
    const MATH_tdst_Vector centre{0.0f, 0.0f, 1.2f};
    COL_CobAdd(object, COL_C_CobSphere, nullptr, nullptr, &centre);
    object->ul_ControlFlags |= kRunsAi;
}

} // namespace

// The hero stands at the origin as AI global 0 and the companion 2 behind it in y as AI global 1.
// Both are solid, so they can be met by sight rays.
void CombatArena::SetUp() {
    ScriptWorld::SetUp();
    AI_OpenDelayedMessages();
    WOR_gpst_CurrentWorld = World;
    // Capture starts before any object is made, so traces from the set-up are counted too unless a
    // test calls ResetTraces.
    m_log = std::make_unique<LogCapture>();
    global = ModelObject<SlotsGlobal>(AIModel_C_Key_Global);
    globalState = ModelObject<SlotsGlobalState>(AIModel_C_Key_GlobalState);
    actorManager = ModelObject<SlotsActor_Manager>(kActorManagerKey);
    combatManager = ModelObject<SlotsCombatMgr>(kCombatManagerKey);
    hero = ModelObject<SlotsVantor>(AIModel_C_Key_Hero, {}, kSolid);
    Place(hero, {0.0f, 0.0f, 0.0f});
    AI_EvalFunc_AIGlobalSet_C(hero, 0);
    // The hero's own model is bound to the key, so a script that compares models by key recognises
    // the hero, and HeroBody's object, which shares the model.
    BindModel(kHeroModel, AI_InstanceOf(hero)->pst_Model);
    companion = ModelObject<SlotsTalise>(0, {}, kSolid);
    Place(companion, {0.0f, -2.0f, 0.0f});
    AI_EvalFunc_AIGlobalSet_C(companion, 1);
    BindModel(Talise_C_ModelKey, AI_InstanceOf(companion)->pst_Model);
    for (OBJ_tdst_GameObject *object : {hero, companion}) MakeSolid(object);
}

// Detaches first, then frees, and closes the world last. The objects' link pointers lead into
// arrays of this fixture, so they are cleared while the objects still exist.
void CombatArena::TearDown() {
    // Entries are null when MakeNetwork was not called, hence the test; columnNodes below holds
    // created nodes only.
    for (OBJ_tdst_GameObject *node : nodes)
        if (node) node->pst_Extended->pst_Links = nullptr;
    Mem_Free(network);
    network = nullptr;
    for (OBJ_tdst_GameObject *node : columnNodes) node->pst_Extended->pst_Links = nullptr;
    Mem_Free(columnNetwork);
    columnNetwork = nullptr;
    columnNodes.clear();
    m_columnLinks.clear();
    m_columnEntries.clear();
    m_columnTables.clear();
    // The grid leaves the world before its memory is released by the reset that follows.
    if (m_grid) GRI_RemoveGrid(m_grid->grid, 0);
    m_grid.reset();
    m_log.reset();
    enemies.clear();
    spots.clear();
    m_meshes.clear();
    firstCopyTemplate = swordTemplate = nullptr;
    AI_CloseDelayedMessages();
    ScriptWorld::TearDown();
}

// A general combat actor that starts without tracks of its own. Its action kit has an entry for
// each number below kActions, so a script may ask for any of those actions.
OBJ_tdst_GameObject *CombatArena::Enemy(const MATH_tdst_Vector &at) {
    OBJ_tdst_GameObject *enemy = ModelObject<SlotsCombatActor>(0, {}, OBJ_C_IdentityFlag_Anims | kSolid);
    std::vector<int> items(kActions, 1);
    ANI_ObjectAnim(enemy)->pst_ActionKit = RootLineKit(items.data(), uint16_t(items.size()));
    MakeSolid(enemy);
    BindModel(kSoldierModel, AI_InstanceOf(enemy)->pst_Model);
    Place(enemy, at);
    enemies.push_back(enemy);
    return enemy;
}

// Like Enemy, but with the soldier's variable block. It is entered as the owner of its own weapon
// and as actor type 1, and the dynamics flag adds the identity bit for physics only when asked
// for.
OBJ_tdst_GameObject *CombatArena::Soldier(const MATH_tdst_Vector &at, bool dynamics) {
    const uint32_t identity = OBJ_C_IdentityFlag_Anims | kSolid | (dynamics ? OBJ_C_IdentityFlag_Dyna : 0u);
    OBJ_tdst_GameObject *soldier = ModelObject<SlotsVellMan>(0, {}, identity);
    std::vector<int> items(kActions, 1);
    ANI_ObjectAnim(soldier)->pst_ActionKit = RootLineKit(items.data(), uint16_t(items.size()));
    MakeSolid(soldier);
    BindModel(kSoldierModel, AI_InstanceOf(soldier)->pst_Model);
    Place(soldier, at);
    SlotsVellMan::mo_WeaponOwner(Vars(soldier)) = AIModel_Ref(soldier);
    SlotsVellMan::mi_ActorType(Vars(soldier)) = 1;
    enemies.push_back(soldier);
    return soldier;
}

// Has no animation identity and therefore no action kit; use Bird for scripts that play actions.
// The status is kept in mi_AttackMode and the life in mf_Param19.
OBJ_tdst_GameObject *CombatArena::Flyer(const MATH_tdst_Vector &at, int32_t status, float life) {
    OBJ_tdst_GameObject *flyer = ModelObject<SlotsHoverFlyer>(0, {}, kSolid);
    MakeSolid(flyer);
    BindModel(kFlyerModel, AI_InstanceOf(flyer)->pst_Model);
    Place(flyer, at);
    SlotsHoverFlyer::mi_AttackMode(Vars(flyer)) = status;
    SlotsHoverFlyer::mf_Param19(Vars(flyer)) = life;
    enemies.push_back(flyer);
    return flyer;
}

// The full form of a flyer: it shares the flyer's block and model key, but also has actions,
// dynamics, a skeleton and tracks chosen by the test.
OBJ_tdst_GameObject *CombatArena::Bird(const MATH_tdst_Vector &at, std::vector<AI_tdpfn_Native> tracks) {
    constexpr uint32_t kIdentity = kSolid | OBJ_C_IdentityFlag_Anims | OBJ_C_IdentityFlag_Dyna;
    OBJ_tdst_GameObject *bird = ModelObject<SlotsHoverFlyer>(0, std::move(tracks), kIdentity);
    std::vector<int> items(kActions, 1);
    ANI_ObjectAnim(bird)->pst_ActionKit = RootLineKit(items.data(), uint16_t(items.size()));
    MakeSolid(bird);
    BindModel(kFlyerModel, AI_InstanceOf(bird)->pst_Model);
    GiveSkeleton(bird, {3, 30});
    Place(bird, at);
    // Faces along -y, which is towards the hero for a bird placed at positive y.
    const MATH_tdst_Vector sight{0.0f, -1.0f, 0.0f};
    AI_EvalFunc_OBJSightSet_C(bird, &sight);
    enemies.push_back(bird);
    return bird;
}

// Creates the group and binds the four functions its scripts switch between. Two of these natives
// are the Morrak combat manager's, bound here under the bird group's keys.
OBJ_tdst_GameObject *CombatArena::BirdGroup(int32_t capacity, int32_t wanted) {
    using G = SlotsBirdGroup;
    OBJ_tdst_GameObject *group = ModelObject<G>(0);
    BindModel(BirdGroup_C_ModelKey, AI_InstanceOf(group)->pst_Model);
    BindFunction(BirdGroup_C_WatchTrackKey, BirdGroup_WatchTrack);
    BindFunction(BirdGroup_C_EngageTrackKey, Morrak_Combat_Manager_Engage);
    BindFunction(BirdGroup_C_ReleaseTrackKey, BirdGroup_ReleaseTrack);
    BindFunction(BirdGroup_C_MessageTrackKey, Morrak_Combat_Manager_Messages);
    AI_tdst_Instance *vars = Vars(group);
    G::mi_Capacity(vars) = capacity;
    G::mi_Wanted(vars) = wanted;
    // Each trigger box reaches 4 units from its corner in the positive directions, so 10 covers 10
    // to 14 and -14 covers -14 to -10. The four boxes therefore lie symmetrically around the
    // origin.
    const MATH_tdst_Vector corners[4] = {{10, 10, 0}, {-14, 10, 0}, {10, -14, 0}, {-14, -14, 0}};
    for (int j = 0; j < 4; ++j) {
        birdTriggers[j] = PlacedObject(OBJ_C_IdentityFlag_BaseObject, corners[j]);
        const float box[6] = {0.0f, 0.0f, 0.0f, 4.0f, 4.0f, 4.0f};
        std::memcpy(birdTriggers[j]->pst_BV, box, sizeof box);
        G::ao_Triggers(vars, j) = AIModel_Ref(birdTriggers[j]);
    }
    return group;
}

// All n template slots refer to one source bird, parked far from the fight, and each slot names
// the group as the parent.
OBJ_tdst_GameObject *CombatArena::BirdSpawner(OBJ_tdst_GameObject *group, int32_t n, int32_t maxAlive) {
    using SP = SlotsSpawner;
    OBJ_tdst_GameObject *source = Bird({200.0f, 200.0f, 0.0f});
    // Bird has just listed the source as an enemy; it is only a pattern to copy, so it comes off
    // the list again.
    enemies.pop_back();
    OBJ_tdst_GameObject *spawner =
        Spawner(std::vector<OBJ_tdst_GameObject *>(size_t(n), source), {{3, 20, 0}, {-3, 20, 0}, {0, 23, 0}, {0, 26, 0}}, maxAlive);
    // The parent index follows the template index, so both run over the same n slots.
    for (int32_t k = 0; k < n; ++k) SP::ao_Parents(Vars(spawner), k) = AIModel_Ref(group);
    SP::mi_StartsItself(Vars(spawner)) = 1;
    return spawner;
}

// Makes a boss object that faces -y, with actions and a skeleton. The templates and functions
// shared by all doubles are set up on the first call only. The boss is returned but not added to
// enemies.
OBJ_tdst_GameObject *CombatArena::Double(const MATH_tdst_Vector &at, std::vector<AI_tdpfn_Native> tracks) {
    // The sword template doubles as the mark that the shared part is done.
    if (!swordTemplate) {
        const AI_tdst_CompiledList &rows = Morrak_Boss_CompiledList();
        // Binds the whole compiled list, so any track the boss switches to can be found by its
        // key.
        for (int32_t i = 0; i < rows.i_Count; ++i) BindFunction(rows.pst_Rows[i].ul_Key, rows.pst_Rows[i].pfn_Native);
        constexpr uint32_t kHangs = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject |
                                    OBJ_C_IdentityFlag_Hierarchy;
        firstCopyTemplate = PlacedObject(kHangs, {100.0f, 100.0f, 0.0f});
        AIModel_BindKey(Morrak_Boss_C_FirstCopyKey, AIModel_Ref(firstCopyTemplate));
        swordTemplate = NativeObject({}, nullptr, OBJ_C_IdentityFlag_ZoneSetB | kHangs);
        // Placed before the zones are given, because the zone set's matrix copy is taken from the
        // object's matrix afterwards and has to hold the final position.
        Place(swordTemplate, {100.0f, 100.0f, 0.0f});
        ZoneFixture::GiveZones(swordTemplate, {{2, {0, 0, 0, 0.1f}}, {2, {0, 0, 0, 0.1f}}, {2, {0, 0, 0, 0.1f}}});
        *ZoneFixture::Set(swordTemplate)->pst_MatrixCopy = swordTemplate->pst_Matrices[0];
        AIModel_BindKey(Morrak_Boss_C_SwordKey, AIModel_Ref(swordTemplate));
    }
    OBJ_tdst_GameObject *boss = ModelObject<SlotsMorrak_Boss>(0, std::move(tracks), OBJ_C_IdentityFlag_Anims | kSolid);
    std::vector<int> items(kActions, 1);
    ANI_ObjectAnim(boss)->pst_ActionKit = RootLineKit(items.data(), uint16_t(items.size()));
    MakeSolid(boss);
    BindModel(Morrak_Boss_C_ModelKey, AI_InstanceOf(boss)->pst_Model);
    Place(boss, at);
    const MATH_tdst_Vector facing{0.0f, -1.0f, 0.0f};
    AI_EvalFunc_OBJSightSet_C(boss, &facing);
    GiveSkeleton(boss, {3, 10, 30});
    return boss;
}

// Builds the antagonist with all it refers to: the double it summons, a partner, two scene
// objects, a summoning point and four teleport points. The order matters, since their references
// are written into its block at the end.
OBJ_tdst_GameObject *CombatArena::Antagonist(const MATH_tdst_Vector &at) {
    constexpr uint32_t kHangs = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject |
                                OBJ_C_IdentityFlag_Hierarchy;
    // Calling Double first also binds the boss functions and the sword and first-copy keys. The
    // double itself serves as a template and is kept away from the fight.
    doubleTemplate = Double({60.0f, 60.0f, 0.0f});
    const AI_tdst_CompiledList &rows = Morrak_CompiledList();
    for (int32_t i = 0; i < rows.i_Count; ++i) BindFunction(rows.pst_Rows[i].ul_Key, rows.pst_Rows[i].pfn_Native);
    partner = ModelObject<SlotsActionCycler>(0, {}, OBJ_C_IdentityFlag_Anims);
    GiveSkeleton(partner, {30});
    AIModel_BindKey(Morrak_C_PartnerKey, AIModel_Ref(partner));
    sceneObject = PlacedObject(kHangs, {0.0f, 10.0f, 0.0f});
    AIModel_BindKey(Morrak_C_SceneObjectKey, AIModel_Ref(sceneObject));
    partnerObject = PlacedObject(kHangs, {0.0f, 10.0f, 0.0f});
    AIModel_BindKey(Morrak_C_PartnerObjectKey, AIModel_Ref(partnerObject));
    OBJ_tdst_GameObject *morrak = ModelObject<SlotsMorrak>(0, {}, OBJ_C_IdentityFlag_Anims | kSolid);
    std::vector<int> items(kActions, 1);
    ANI_ObjectAnim(morrak)->pst_ActionKit = RootLineKit(items.data(), uint16_t(items.size()));
    MakeSolid(morrak);
    BindModel(Morrak_C_ModelKey, AI_InstanceOf(morrak)->pst_Model);
    Place(morrak, at);
    const MATH_tdst_Vector facing{0.0f, -1.0f, 0.0f};
    AI_EvalFunc_OBJSightSet_C(morrak, &facing);
    GiveSkeleton(morrak, {3, 10, 30, 40, 50, 60});
    AI_EvalFunc_OBJControlFlagsSetMask_C(morrak, 0x40000, 0);
    // Needs the action kit installed above. It gives the object a current action, so
    // SetActionFinished has a player to work on.
    AI_EvalFunc_ACTActionSet_C(morrak, 0);
    AI_tdst_Instance *v = Vars(morrak);
    SlotsMorrak::mo_Hero(v) = AIModel_Ref(hero);
    SlotsMorrak::mo_Partner(v) = AIModel_Ref(partner);
    SlotsMorrak::mo_Template(v) = AIModel_Ref(doubleTemplate);
    summoningPoint = PlacedObject(kHangs, {0.0f, 4.0f, 0.0f});
    SlotsMorrak::mo_SummoningPoint(v) = AIModel_Ref(summoningPoint);
    // The points stand in a row at y = -5, with x at 0, 5, 10 and 15.
    for (int32_t i = 0; i < 4; ++i) {
        teleportPoints[i] = PlacedObject(kHangs, {5.0f * float(i), -5.0f, 0.0f});
        SlotsMorrak::ao_TeleportPoints(v, i) = AIModel_Ref(teleportPoints[i]);
    }
    return morrak;
}

OBJ_tdst_GameObject *CombatArena::DroneManager() {
    // A track that reports itself done on its first run, so the manager's key resolves to a
    // function that does nothing else. A lambda without captures converts to the plain function
    // pointer needed here.
    static constexpr AI_tdpfn_Native kScriptTrack = [] { return AIModel_C_TrackDone; };
    BindFunction(Morrak_Combat_Manager_C_TrackKey, kScriptTrack);
    return ModelObject<SlotsMorrak_Combat_Manager>(0);
}

// A second object with the hero's model and three zones of its own. The hero member stays as it
// is, and so does AI global 0.
OBJ_tdst_GameObject *CombatArena::HeroBody(const MATH_tdst_Vector &at) {
    return Zoned(at, {{2, {0, 0, 0, 0.2f}}, {2, {0, 0, 0, 0.2f}}, {2, {0, 0, 1.0f, 1.0f}}},
                 AI_InstanceOf(hero)->pst_Model);
}

// Makes a pattern for a Spawner, out of the way at (100, 100). Taking it off the list keeps
// enemies to the actors that take part in the fight.
OBJ_tdst_GameObject *CombatArena::Template(bool flyer) {
    const MATH_tdst_Vector away{100.0f, 100.0f, 0.0f};
    OBJ_tdst_GameObject *source = flyer ? Flyer(away) : Enemy(away);
    enemies.pop_back();
    return source;
}

OBJ_tdst_GameObject *CombatArena::MainCamera(const MATH_tdst_Vector &at, const MATH_tdst_Vector &sight) {
    mainCamera = ModelObject<SlotsCamera>(AIModel_C_Key_Camera);
    Place(mainCamera, at);
    AI_EvalFunc_OBJSightSet_C(mainCamera, &sight);
    return mainCamera;
}

// Template i and spot i fill slot i of their own arrays, and the two lists may differ in length:
// BirdSpawner passes n templates with four spots. Only the init track is installed; the other
// tracks are bound by key, for the spawner to switch to.
OBJ_tdst_GameObject *CombatArena::Spawner(const std::vector<OBJ_tdst_GameObject *> &templates,
                                          const std::vector<MATH_tdst_Vector> &at, int32_t maxAlive,
                                          int32_t ownerKey) {
    using SP = SlotsSpawner;
    // The registry and its listener are shared by all spawners, so they are made with the first
    // one.
    if (!registry) {
        registry = ModelObject<SlotsIOListManager>(AIModel_C_Key_IOListManager);
        registryListener = NativeObject({});
        SlotsIOListManager::ao_Listener(Vars(registry), 0) = AIModel_Ref(registryListener);
        BindFunction(Spawner_C_StartTrackKey, Spawner_StartTrack);
        BindFunction(Spawner_C_MessageTrackKey, Spawner_MessageTrack);
        BindFunction(Spawner_C_SpawnTrackKey, Spawner_SpawnTrack);
        BindFunction(Spawner_C_DeactivateTrackKey, Spawner_DeactivateTrack);
    }
    OBJ_tdst_GameObject *spawner = ModelObject<SP>(0, {Spawner_InitTrack});
    AI_tdst_Instance *vars = Vars(spawner);
    for (size_t i = 0; i < templates.size(); ++i) SP::ao_Templates(vars, int32_t(i)) = AIModel_Ref(templates[i]);
    const MATH_tdst_Vector along{1.0f, 0.0f, 0.0f};
    for (size_t i = 0; i < at.size(); ++i) {
        OBJ_tdst_GameObject *spot = PlacedObject(OBJ_C_IdentityFlag_BaseObject, at[i]);
        // Every spot looks along +x, giving a test a known direction to compare a spawned actor
        // with.
        AI_EvalFunc_OBJSightSet_C(spot, &along);
        SP::ao_Spots(vars, int32_t(i)) = AIModel_Ref(spot);
        spots.push_back(spot);
    }
    SP::mi_MaxAlive(vars) = maxAlive;
    SP::mi_OwnerKey(vars) = ownerKey;
    return spawner;
}

void CombatArena::Send(OBJ_tdst_GameObject *to, int32_t id, int32_t int1, int32_t int2, OBJ_tdst_GameObject *sender,
                       OBJ_tdst_GameObject *second) {
    // Starts zeroed, so fields that are not set below read as 0 rather than as stack contents.
    AI_tdst_Message message{};
    message.i_Id = id;
    message.i_Int1 = int1;
    message.i_Int2 = int2;
    message.st_Sender.ul_Word = AIModel_Ref(sender);
    message.st_Second.ul_Word = AIModel_Ref(second);
    AI_EvalFunc_MSGSend_C(to, &message);
}

OBJ_tdst_GameObject *CombatArena::Zoned(const MATH_tdst_Vector &at, const std::vector<ZoneSpec> &zones,
                                        AI_tdst_Model *model) {
    OBJ_tdst_GameObject *object = NativeObject({}, model, OBJ_C_IdentityFlag_ZoneSetB);
    Place(object, at);
    // The zone set exists only after this call, so the matrix copy is written next; it is taken
    // from the position that Place has just set.
    ZoneFixture::GiveZones(object, zones);
    *ZoneFixture::Set(object)->pst_MatrixCopy = object->pst_Matrices[0];
    return object;
}

// Lays out 4 x 4 groups of 16 x 16 cells, 64 cells along each side, all 0 at first. TargetOnCell
// relies on this size for its bounds.
void CombatArena::MakeGrid() {
    if (m_grid) GRI_RemoveGrid(m_grid->grid, 0); // a second call replaces the grid in the world too
    m_grid = std::make_unique<MemoryGrid>(4, 4, 4, 4, 16, std::vector<GridCells>(16, GridCells(256, 0)));
    m_grid->grid->f_Height = 1.0f;
    GRI_tdst_Grid *grids[1] = {m_grid->grid};
    GRI_tdst_GridList list{grids, 1};
    GRI_AddWorldGrids(&list);
    // Five cells in row 1, at x = 1 to 5, receive fixed values for tests to stand on; the rest
    // stay 0.
    Cell(1, 1) = 0x20;
    Cell(2, 1) = 0x18;
    Cell(3, 1) = 16;
    Cell(4, 1) = 32;
    Cell(5, 1) = GRI_C_Locked;
}

// Puts the target into the combat manager's list and refreshes its grid mark from a cell of the
// given value. Makes the grid when there is none. A failed check leaves this function only, so the
// test itself goes on.
void CombatArena::TargetOnCell(OBJ_tdst_GameObject *target, uint8_t value) {
    if (!m_grid) MakeGrid();
    const MATH_tdst_Vector at = target->pst_Matrices[0].T;
    // The lower bound matters for the cell lookup too: the casts below cut towards zero, which
    // finds the right cell only for positions that are not negative. A target at (5.7, 3.2) stands
    // on cell (5, 3).
    ASSERT_TRUE(at.x >= 0.0f && at.y >= 0.0f && at.x < 64.0f && at.y < 64.0f) << "the target stands on the grid";
    target->ul_ControlFlags |= 0x40000;
    int32_t added = 0, index = -1;
    CombatMgr_fn_bAddActor(combatManager, &added, 2, target);
    ASSERT_EQ(added, 1);
    // Written before the mark is updated, because the update has to see the new value.
    Cell(int(at.x), int(at.y)) = value;
    // The index starts at -1, so a target that is not found fails the check below instead of
    // updating slot 0.
    Vantor_fn_iFindTarget(combatManager, &index, AIModel_Ref(target));
    ASSERT_GE(index, 0);
    CombatMgr_fn_UpdateTargetGridMark(combatManager, index);
}

// Makes nodes 0, 1 and 2 in a row at x = 0, 5 and 10, linked one way from 0 to 1 and from 1 to 2.
// Node 2 has a table without links, and node 3 stands apart at y = 20 with no table at all.
void CombatArena::MakeNetwork() {
    network = static_cast<NET_tdst_Network *>(Mem_AllocZeroed(sizeof(NET_tdst_Network)));
    const uint32_t identity = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject;
    nodes[0] = ModelObject<SlotsNetworkRoot>(0, {}, identity);
    Place(nodes[0], {0.0f, 10.0f, 0.0f});
    // The root's block keeps the network's address as a 32-bit word, so scripts can get from the
    // root object to the network.
    SlotsNetworkRoot::mi_Network(Vars(nodes[0])) = Ref32::Of(network).ul_Word;
    for (int n = 1; n < 4; ++n)
        nodes[n] = PlacedObject(identity, n < 3 ? MATH_tdst_Vector{5.0f * float(n), 10.0f, 0.0f}
                                               : MATH_tdst_Vector{0.0f, 20.0f, 0.0f});
    network->pst_Root = nodes[0];
    for (int n = 0; n < 3; ++n) {
        if (n < 2) m_links[n] = {{0, 0, 5.0f, nodes[n + 1], 0, 0, 0}};
        // Entry and table hold plain pointers into the fixture's arrays. Replacing a node's links
        // therefore means writing its entry again, as MakePerchNetwork does.
        m_entries[n] = {network, m_links[n].data(), uint32_t(m_links[n].size())};
        m_tables[n] = {&m_entries[n], 1};
        nodes[n]->pst_Extended->pst_Links = &m_tables[n];
    }
}

// Closes the row into a ring, 0 to 1 to 2 and back to 0, so a walker never runs out of links. The
// three nodes also get a box from 1 to 3 above their position.
void CombatArena::MakePerchNetwork() {
    MakeNetwork();
    m_links[2] = {{0, 0, 5.0f, nodes[0], 0, 0, 0}};
    // Node 2 had no links when its entry was first written, so both the pointer and the count have
    // to be taken again.
    m_entries[2] = {network, m_links[2].data(), uint32_t(m_links[2].size())};
    const float box[12] = {-1.0f, -1.0f, 1.0f, 1.0f, 1.0f, 3.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f, 3.0f};
    for (int n = 0; n < 3; ++n) std::memcpy(nodes[n]->pst_BV, box, sizeof box);
}

// Changes the finished bit alone and keeps the other mode bits. The object must have an action
// playing; without a player the test fails here and nothing is written.
void CombatArena::SetActionFinished(OBJ_tdst_GameObject *object, bool finished) {
    ACT_tdst_ActionPlayer *player = ANI_ActionPlayer(ANI_ObjectAnim(object));
    if (!player) {
        ADD_FAILURE() << "the object plays no action";
        return;
    }
    uint16_t &mode = player->uw_Mode;
    mode = finished ? uint16_t(mode | ACT_C_Mode_Finished) : uint16_t(mode & ~ACT_C_Mode_Finished);
}

// Touches the node's first link, so the node must have one: 0 or 1 after MakeNetwork, and also 2
// after MakePerchNetwork. The network points at the same array and sees the change at once.
void CombatArena::SetLinkFlags(int from, uint16_t flags) { m_links[from][0].uw_State = flags; }

// Links each node with its neighbours in the list, in both directions, with their real distance as
// the length. Three points give node 0 a link to 1, node 1 links to 0 and 2, and node 2 a link to
// 1. Call it once in a test, since the points and columnNodes are matched by index.
void CombatArena::MakeColumnNetwork(const std::vector<MATH_tdst_Vector> &at) {
    columnNetwork = static_cast<NET_tdst_Network *>(Mem_AllocZeroed(sizeof(NET_tdst_Network)));
    const uint32_t identity = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject;
    for (const MATH_tdst_Vector &p : at) columnNodes.push_back(PlacedObject(identity, p));
    const size_t n = columnNodes.size();
    columnNetwork->pst_Root = n ? columnNodes[0] : nullptr;
    // Sized in full before the loop takes addresses of the elements, because growing these vectors
    // later would leave the nodes with dangling pointers.
    m_columnLinks.assign(n, {});
    m_columnEntries.assign(n, {});
    m_columnTables.assign(n, {});
    for (size_t i = 0; i < n; ++i) {
        // For i = 0, i - 1 wraps round to the largest size_t, so the single test j < n rejects the
        // neighbours beyond both ends.
        for (size_t j : {i - 1, i + 1})
            if (j < n)
                m_columnLinks[i].push_back({0, 0, Vec3_Distance(&at[i], &at[j]), columnNodes[j], 0, 0, 0});
        // Taken only after the node's links have been added, since push_back may move the array
        // and changes the count.
        m_columnEntries[i] = {columnNetwork, m_columnLinks[i].data(), uint32_t(m_columnLinks[i].size())};
        m_columnTables[i] = {&m_columnEntries[i], 1};
        columnNodes[i]->pst_Extended->pst_Links = &m_columnTables[i];
    }
}

// Sets capacity, base distance and length for index 0 only, while markers are created for both
// indexes. The manager's own reference marks a blocked slot, which keeps it apart from the
// reference of any actor made here.
void CombatArena::MakeRings(int32_t slots, float base, float length) {
    using CM = SlotsCombatMgr;
    AI_tdst_Instance *vars = Vars(combatManager);
    CM::mo_BlockedSlotMarker(vars) = AIModel_Ref(combatManager);
    CM::mt_RingCapacity(vars, 0) = slots;
    CM::mt_BaseDistance(vars, 0) = base;
    CM::mt_LayoutLength(vars, 0) = length;
    for (int t = 0; t < 2; ++t)
        for (int s = 0; s < 4; ++s) {
            markers[t][s] = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {});
            // The subscripts are reversed between the two sides: the block takes the slot first,
            // the fixture's array takes it second.
            CM::mt_Markers(vars, s, t) = AIModel_Ref(markers[t][s]);
        }
}

// Adds a contact to the world's report table as if the actor touched level ground. All these rows
// share one material, so a second call with another surface also changes what the earlier rows
// report.
void CombatArena::OnGround(OBJ_tdst_GameObject *actor, uint8_t surface) {
    m_ground.uc_Type = surface;
    COL_tdst_Report &row = World->dst_Reports[World->l_NbReports++];
    // The row may hold values from an earlier contact, so it is emptied before its fields are
    // filled.
    row = {};
    row.pst_A = actor;
    row.ul_Flags = 64;
    row.st_Normal = {0.0f, 0.0f, 1.0f};
    row.pst_Material = &m_ground;
    row.l_Triangle = row.l_Element = -1;
}

// Makes an event with just the words a play request needs: an id, the play type and the loaded
// mark. It also switches the global sound flag on.
SoundEvent *CombatArena::PlayableSoundEvent() {
    auto *event = static_cast<SoundEvent *>(SND_fn_pvMallocSnd_Real(SND_C_EventSize, nullptr));
    // Must come before the three words are written, or it would wipe them.
    std::memset(event, 0, SND_C_EventSize);
    SND_fn_vSetEventWordSnd(event, SND_C_EventEditorId, 0x7001);
    SND_fn_vSetEventWordSnd(event, SND_C_EventType, EVENT_PLAY);
    SND_fn_vSetEventWordSnd(event, SND_C_EventLoaded, 1);
    SNDITF_SoundOn = 1;
    return event;
}

// The surface number selects the slot in the Global block. Use the number given to OnGround to
// have the generator belong to the ground the actor stands on.
OBJ_tdst_GameObject *CombatArena::FootstepGenerator(uint8_t surface) {
    OBJ_tdst_GameObject *generator = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 0.0f, 0.0f});
    SlotsGlobal::mo_FootStepGenerator(Vars(global), surface, 0) = AIModel_Ref(generator);
    return generator;
}

// A solid box made of triangles. The collision body refers to the mesh held in m_meshes, so the
// mesh must stay there for as long as the block is in use.
OBJ_tdst_GameObject *CombatArena::Block(const MATH_tdst_Vector &min, const MATH_tdst_Vector &max) {
    const MeshGeometry &mesh = m_meshes.emplace_back(min, max).mesh;
    OBJ_tdst_GameObject *block = NativeObject({}, nullptr, OBJ_C_IdentityFlag_ColMap);
    std::memcpy(block->pst_BV, &min, sizeof min);
    std::memcpy(block->pst_BV + 3, &max, sizeof max);
    COL_CobAdd(block, COL_C_CobTriangles, nullptr, mesh.get(), nullptr);
    return block;
}

// The combat manager was created without tracks, so Frame does not run it. Its main track is
// called by hand after the other scripts, and the scope makes the manager the current object for
// that call.
void CombatArena::CombatFrame() {
    Frame();
    ContextScope scope(combatManager);
    CombatMgr_MainTrack();
}

// Returns a reference, so it serves for reading and writing. The grid must exist: call MakeGrid or
// TargetOnCell first.
uint8_t &CombatArena::Cell(int x, int y) { return m_grid->At(x, y); }

AI_tdst_Instance *CombatArena::Vars(OBJ_tdst_GameObject *object) { return AI_InstanceOf(object); }

void CombatArena::Place(OBJ_tdst_GameObject *object, const MATH_tdst_Vector &at) {
    object->pst_Matrices[0].T = at;
    object->pst_Matrices[0].lType |= MATH_Ci_Translation;
}

// Puts the hero into a behaviour that gives the wanted answer, rather than storing the answer
// itself: code 20, for example, sets class 9 and id 0. A code that is not in the table fails the
// test and leaves the hero unchanged.
void CombatArena::HeroAnswers(int32_t code) {
    static constexpr struct {
        int32_t code, bhvClass, bhvId;
    } kStates[] = {{0, 10, 1106},  {20, 9, 0},     {50, 10, 1101},  {70, 10, 1107},  {110, 10, 1110},
                   {156, 10, 1140}, {190, 10, 1124}, {211, 10, 1143}, {220, 18, 1803}, {230, 18, 1806}};
    for (const auto &state : kStates)
        if (state.code == code) {
            SlotsVantor::mi_BhvClass(Vars(hero)) = state.bhvClass;
            SlotsVantor::mi_BhvId(Vars(hero)) = state.bhvId;
            return;
        }
    ADD_FAILURE() << "no hero state answers " << code;
}

// The log is not emptied; its present length is remembered, and Traces skips that much of the
// text.
void CombatArena::ResetTraces() { m_logStart = m_log->Text().size(); }

// Counts occurrences since the last ResetTraces. The search moves on by one character, so
// overlapping matches count as well: "aa" is found twice in "aaa".
int CombatArena::Traces(const char *text) const {
    const std::string log = m_log->Text().substr(m_logStart);
    int count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
    return count;
}
