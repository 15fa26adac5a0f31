/*
 * Builds the objects that trap and floor-plate tests run on, and reads back what the tracks did to
 * them. SetUp binds the track functions to their rows and puts plain objects behind the template
 * keys, so it has to come before Trap, Plate or Victim. A test then steps frames through
 * RunUntilMode and empties a victim's messages through Hurts. The grid and the chain are made on
 * demand; the engine is handed pointers into storage the scene owns, so TearDown detaches both
 * before the base world goes.
 */
#include "support/level_object_scene.h"

#include <cstring>

#include "FloorSwitchLayout.h"
#include "IOListManagerLayout.h"
#include "ai/ai_messages.h"
#include "ai/ai_module.h"
#include "ai/builtins/AIcollision.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJBoundingvolume.h"
#include "engine/collision/COLcob.h"
#include "engine/OBJects/OBJmessages.h"
#include "engine/OBJects/OBJstruct.h"
#include "logic/objects/FloorSwitch.h"
#include "logic/objects/IOTraps.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "engine/animation/ACTstruct.h"
#include "engine/animation/ANIstruct.h"
#include "tests/engine/action_kits.h"
#include "tests/engine/collision/col_zone_fixture.h"

namespace {

constexpr uint32_t kTemplates[] = {0x32001d1e, 0x32001d17, 0x32001d29, 0x32001d1b, 0x32001d26, 0x3200317e,
                                   0x87004b5d, 0x87004b61, 0x87004b68, 0x87004b6b};
// Zones 0 to 3: 2 and 3 boxes 1.2 across round the trap's origin.
const std::vector<ZoneSpec> kTrapZones = {
    {2, {0.0f, 0.0f, 0.0f, 0.1f}},
    {2, {0.0f, 0.0f, 0.0f, 0.1f}},
    {1, {0.6f, 0.6f, 1.2f, -0.6f, -0.6f, 0.0f}},
    {1, {0.6f, 0.6f, 1.2f, -0.6f, -0.6f, 0.0f}},
};
// Zone 2 reaches 0.4 from the victim's origin in x and y and a trap's zone 2 reaches 0.6, so with
// neither turned and both at one height they overlap while the origins are less than 1.0 apart on
// each axis.
const std::vector<ZoneSpec> kVictimZones = {
    {2, {0.0f, 0.0f, 0.0f, 0.1f}},
    {2, {0.0f, 0.0f, 0.0f, 0.1f}},
    {1, {0.4f, 0.4f, 1.8f, -0.4f, -0.4f, 0.0f}},
};

} // namespace

void LevelObjectScene::SetUp() {
    HeroTestWorld::SetUp();
    AI_OpenDelayedMessages();
    registry = ModelObject<SlotsIOListManager>(AIModel_C_Key_IOListManager);
    // Each key gets an object of its own, 50 below the origin and so well clear of zones placed
    // near it. A key that can't be bound is reported and the loop goes on.
    for (uint32_t key : kTemplates)
        if (!AIModel_BindKey(key, AIModel_Ref(PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 0.0f, -50.0f}))))
            ADD_FAILURE() << "the key table is full";
    // The same kind bit and zone tag that Victim sets, so the hero meets a trap on the same terms.
    hero->uc_KindBits |= 1;
    AI_EvalFunc_COLZoneTagSet_C(hero, 2, 1);
    SlotsVantor::i_Health(Vars()) = 100;
    messageRow = BindFunction(IO_Traps_C_MessageRow, IO_Traps_MessageTrack);
    warmUpRow = BindFunction(IO_Traps_C_WarmUpRow, IO_Traps_WarmUpTrack);
    attackRow = BindFunction(IO_Traps_C_AttackRow, IO_Traps_AttackTrack);
    resetRow = BindFunction(IO_Traps_C_ResetRow, IO_Traps_ResetTrack);
    BindFunction(IO_Traps_C_StartRow, IO_Traps_StartTrack);
    BindFunction(IO_Traps_C_SetUpRow, IO_Traps_SetUpTrack);
    BindFunction(FloorSwitch_C_MessageKey, FloorSwitch_MessageTrack);
    BindFunction(FloorSwitch_C_PlateKey, FloorSwitch_PlateTrack);
}

void LevelObjectScene::TearDown() {
    // The grid leaves the world before its owner is reset; the other order would leave the world
    // pointing at freed cells.
    if (m_grid) GRI_RemoveGrid(m_grid->grid, 0);
    m_grid.reset();
    // Has to run while the nodes still exist, as it writes to each of them.
    UnlinkChain();
    Mem_Free(m_chain);
    m_chain = nullptr;
    AI_CloseDelayedMessages();
    HeroTestWorld::TearDown();
}

OBJ_tdst_GameObject *LevelObjectScene::Trap(int32_t type, const MATH_tdst_Vector &at) {
    OBJ_tdst_GameObject *trap =
        ModelObject<SlotsIO_Traps>(0, {IO_Traps_InitTrack, nullptr, nullptr, nullptr, IO_Traps_SetUpTrack},
                                   OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Anims | OBJ_C_IdentityFlag_ZoneSetB);
    trap->pst_Matrices[0].T = at;
    trap->pst_Matrices[0].lType |= MATH_Ci_Translation;
    ZoneFixture::GiveZones(trap, kTrapZones);
    GiveSkeleton(trap, {IO_Traps_C_FirstChannel, IO_Traps_C_SecondChannel});
    ANI_ObjectAnim(trap)->pst_ActionKit = RootLineKit({1, 1, 1, 1, 1, 1, 1, 1});
    // No frame has run yet, so the type is in place when the initialisation track first runs.
    SlotsIO_Traps::mi_TrapType(TrapVars(trap)) = type;
    return trap;
}

OBJ_tdst_GameObject *LevelObjectScene::Plate(const MATH_tdst_Vector &at) {
    OBJ_tdst_GameObject *plate = ModelObject<SlotsFloorSwitch>(0, {nullptr, nullptr, FloorSwitch_InitTrack},
                                                               OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ZoneSetB);
    plate->pst_Matrices[0].T = at;
    plate->pst_Matrices[0].lType |= MATH_Ci_Translation;
    ZoneFixture::GiveZones(plate, kTrapZones);
    ZoneFixture::MakeOwn(plate, 2);
    return plate;
}

AI_tdst_Instance *LevelObjectScene::TrapVars(OBJ_tdst_GameObject *trap) { return AI_InstanceOf(trap); }

OBJ_tdst_GameObject *LevelObjectScene::Victim(const MATH_tdst_Vector &at) {
    OBJ_tdst_GameObject *victim = NativeObject({}, nullptr, OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ZoneSetB);
    victim->pst_Matrices[0].T = at;
    victim->pst_Matrices[0].lType |= MATH_Ci_Translation;
    victim->uc_KindBits |= 1;
    ZoneFixture::GiveZones(victim, kVictimZones);
    ZoneFixture::MakeOwn(victim, 2);
    AI_EvalFunc_COLZoneTagSet_C(victim, 2, 1);
    return victim;
}

// Empties the whole queue: messages with an id other than 1 are taken out too and dropped. The
// newest comes out first, so inserting at the front restores the order of arrival: A (id 1), B (id
// 5), C (id 1) gives A, C.
std::vector<AI_tdst_Message> LevelObjectScene::Hurts(OBJ_tdst_GameObject *object) {
    std::vector<AI_tdst_Message> out;
    while (AI_EvalFunc_MSGCount_C(object) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(object);
        if (message.i_Id == 1) out.insert(out.begin(), message);
    }
    return out;
}

bool LevelObjectScene::RunUntilMode(OBJ_tdst_GameObject *trap, int32_t mode, int frames) {
    for (int i = 0; i < frames; ++i) {
        if (SlotsIO_Traps::mi_RunMode(TrapVars(trap)) == mode) return true;
        // Ending the action on every pass spares the test its playing time; a trap with no action
        // player just runs the frame.
        if (ANI_ActionPlayer(ANI_ObjectAnim(trap))) SetActionFinished(trap, true);
        Frame();
    }
    // Looks once more after the last frame, so with frames = 1 a mode reached by that one frame
    // still counts.
    return SlotsIO_Traps::mi_RunMode(TrapVars(trap)) == mode;
}

void LevelObjectScene::MakeGrid() {
    // 16 blocks of 256 cells make 4096, which is 64 x 64.
    m_grid = std::make_unique<MemoryGrid>(4, 4, 4, 4, 16, std::vector<GridCells>(16, GridCells(256, 0)));
    m_grid->grid->f_Height = 1.0f;
    GRI_tdst_Grid *grids[1] = {m_grid->grid};
    GRI_tdst_GridList list{grids, 1};
    GRI_AddWorldGrids(&list);
}

// Needs MakeGrid first. The coordinates are truncated, so (3.7, 5.2) is cell (3, 5).
uint8_t &LevelObjectScene::Cell(const MATH_tdst_Vector &at) { return m_grid->At(int(at.x), int(at.y)); }

NET_tdst_Network *LevelObjectScene::Chain(const std::vector<MATH_tdst_Vector> &at) {
    // The links hang from a node's extended block, so the nodes need that identity.
    const uint32_t identity = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject;
    const size_t n = at.size();
    // The old nodes point into the vectors refilled below, so they are cut loose first.
    UnlinkChain();
    for (const MATH_tdst_Vector &p : at) chainNodes.push_back(PlacedObject(identity, p));
    // Later chains reuse the block, so a script holding its word finds the new chain there.
    if (!m_chain) m_chain = static_cast<NET_tdst_Network *>(Mem_AllocZeroed(sizeof(NET_tdst_Network)));
    m_chain->pst_Root = n ? chainNodes[0] : nullptr;
    // All three vectors get their full size before the loop takes addresses in them; growing one
    // later would move its elements.
    m_chainLinks.assign(n, {});
    m_chainEntries.assign(n, {});
    m_chainTables.assign(n, {});
    for (size_t i = 0; i < n; ++i) {
        // Points (0,0,0), (3,0,0), (3,4,0) give links of length 3 and 4; the last node keeps a
        // zeroed link and an entry count of 0, which ends the chain.
        if (i + 1 < n) m_chainLinks[i] = {0, 0, Vec3_Distance(&at[i], &at[i + 1]), chainNodes[i + 1], 0, 0, 0};
        m_chainEntries[i] = {m_chain, &m_chainLinks[i], i + 1 < n ? 1u : 0u};
        m_chainTables[i] = {&m_chainEntries[i], 1};
        chainNodes[i]->pst_Extended->pst_Links = &m_chainTables[i];
    }
    return m_chain;
}

// Cuts only the links; the node objects stay in the world. With the list cleared, a second call
// does nothing.
void LevelObjectScene::UnlinkChain() {
    for (OBJ_tdst_GameObject *node : chainNodes) node->pst_Extended->pst_Links = nullptr;
    chainNodes.clear();
}

OBJ_tdst_GameObject *LevelObjectScene::SolidPart(const MATH_tdst_Vector &at) {
    OBJ_tdst_GameObject *part = NativeObject({}, nullptr, OBJ_C_IdentityFlag_ColMap);
    part->pst_Matrices[0].T = at;
    part->pst_Matrices[0].lType |= MATH_Ci_Translation;
    const MATH_tdst_Vector centre{0.0f, 0.0f, 0.0f};
    COL_CobAdd(part, COL_C_CobSphere, nullptr, nullptr, &centre);
    AI_EvalFunc_COLInstanceFlags_C(part, 0, 0xFF);
    return part;
}

void LevelObjectScene::GiveSphere(OBJ_tdst_GameObject *object, float radius) {
    const float bv[4] = {0.0f, 0.0f, 0.0f, radius};
    std::memcpy(object->pst_BV, bv, sizeof bv);
    // The marker tells how the four floats, centre then radius, are to be read, so it is set along
    // with them.
    OBJ_BV_SetMarker(object->pst_BV, OBJ_C_BV_Sphere);
}
