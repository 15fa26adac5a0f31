/*
 * Builds a small level in which story events, sectors and their managers can run frame by frame.
 * SetUp makes the shared objects, binds the functions they look up by key, and starts a voice
 * manager with one bank; the other methods add what a test needs, such as members, sectors, beams,
 * stations or a menu. Start makes a member and activates it, Send passes it a message and runs a
 * frame, and Said looks through the voice lines that resulted. Several engine globals are replaced
 * along the way, and TearDown puts them back or clears them before the base world goes.
 */
#include "engine/animation/ANIstruct.h"
#include "support/level_event_scene.h"

#include <algorithm>

#include <cstring>

#include "Actor_ManagerLayout.h"
#include "GlobalLayout.h"
#include "GlobalStateLayout.h"
#include "HintManagerLayout.h"
#include "IOListManagerLayout.h"
#include "LevelEvent_640008B7Layout.h"
#include "MenusLayout.h"
#include "SavePointLayout.h"
#include "LevelEvent_320031F3Layout.h"
#include "LevelEvent_8A000256Layout.h"
#include "SectorLayout.h"
#include "TaliseLayout.h"
#include "Sector_ManagerLayout.h"
#include "VCR_ManagerLayout.h"
#include "VantorLayout.h"
#include "ai/AIcompiled.h"
#include "ai/ai.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIobjmove.h"
#include "base/memory/allocator.h"
#include "engine/collision/COLcob.h"
#include "engine/collision/COLstruct.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORstruct.h"
#include "engine/WORld/WORworld.h"
#include "engine/WORld/WORrender.h"
#include "engine/WORld/WORview.h"
#include "engine/animation/GRPgroup.h"
#include "logic/managers/SectorManager.h"
#include "menus/ingame/CGameMenuManager.h"
#include "logic/objects/VCRManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "logic/story/LevelEvent_8A000256.h"
#include "logic/story/CompanionSpotPreview.h"
#include "logic/story/VisibilityRooms.h"
#include "support/material_rig.h"
#include "sound/sound_interface.h"
#include "sound/sound_managers.h"
#include "tests/engine/action_kits.h"
#include "tests/engine/collision/col_zone_fixture.h"

namespace {

constexpr int kHeroActions = 600; // the level scripts test actions up to 593
constexpr int32_t kFirstVoice = 1000, kVoices = 40, kBankStride = 100;

// Every key whose function the level events and sectors resolve.
constexpr uint32_t kBoundKeys[] = {
    Sector_Manager_C_MessageTrackKey, Sector_Manager_C_MainCheckKey, Sector_Manager_C_EndKey,
    Sector_C_MessageTrackKey,        Sector_C_EnterActionsKey,      Sector_C_LeaveActionsKey,
    Sector_C_EndKey,                 LevelEvent_8A000256_C_MessageKey, LevelEvent_8A000256_C_DispatchKey,
    LevelEvent_8A000256_C_DeactivateKey, LevelEvent_8A000256_C_DefaultKey, LevelEvent_8A000256_C_ActivateKey,
    LevelEvent_8A000256_C_SaveKey, VisibilityRoom_C_CurrentRoomKey, VisibilityDoor_C_ExitSideKey};

// Fills both boxes of the volume with the same extents, low corner first, centred on the object's
// own origin.
void SetBox(OBJ_tdst_GameObject *object, const MATH_tdst_Vector &half) {
    const float bv[12] = {-half.x, -half.y, -half.z, half.x, half.y, half.z,
                          -half.x, -half.y, -half.z, half.x, half.y, half.z};
    std::memcpy(object->pst_BV, bv, sizeof bv);
}

} // namespace

void LevelEventScene::SetUp() {
    ScriptWorld::SetUp();
    WOR_gpst_CurrentWorld = World;
    // The world is the universe's only one, for the messages sent to every object.
    m_universe = WOR_gst_Universe;
    // The universe as it was is kept in m_universe until TearDown puts it back.
    WOR_gst_Universe = {};
    WOR_Universe_Add(World, true);
    LevelEvent_RegisterTracks();
    Sector_RegisterTracks();
    VisibilityRooms_RegisterTracks();
    CompanionSpotPreview_RegisterTracks();
    // The tracks are registered above, before this loop looks their functions up by key. A
    // function that a new script resolves by key has to be added to kBoundKeys.
    for (uint32_t key : kBoundKeys) BindFunction(key, AI_FindCompiledFunction(key));

    globalState = ModelObject<SlotsGlobalState>(AIModel_C_Key_GlobalState);
    SlotsGlobalState::mi_WatchersEnabled(Vars(globalState)) = 1;
    SlotsGlobalState::mi_ListsEnabled(Vars(globalState)) = 1;
    global = ModelObject<SlotsGlobal>(AIModel_C_Key_Global);
    registry = ModelObject<SlotsIOListManager>(AIModel_C_Key_IOListManager);
    // The sector manager is given its main check as a track, so it works on each frame. The
    // objects around it are given no track here and serve through their variable blocks.
    manager = ModelObject<SlotsSector_Manager>(AIModel_C_Key_SectorManager, {Sector_Manager_MainCheck});
    relay = ModelObject<SlotsLevelEvent_320031F3>(AIModel_C_Key_FeedbackRelay);
    rewind = ModelObject<SlotsVCR_Manager>(0);
    if (!AIModel_BindKey(AIModel_C_Key_RewindManager, AIModel_Ref(rewind))) ADD_FAILURE() << "the key table is full";
    actorManager = ModelObject<SlotsActor_Manager>(AIModel_C_Key_ActorManager);
    camera = NativeObject({});
    if (!AIModel_BindKey(AIModel_C_Key_Camera, AIModel_Ref(camera))) ADD_FAILURE() << "the key table is full";
    // A failed assertion leaves SetUp at this point, before the view that isn't there is written
    // to.
    ASSERT_GE(World->ul_NbViews, 1u);
    World->pst_View[0].pst_Father = camera;

    hero = ModelObject<SlotsVantor>(AIModel_C_Key_Hero, {}, OBJ_C_IdentityFlag_Anims);
    std::vector<int> items(kHeroActions, 1);
    ANI_ObjectAnim(hero)->pst_ActionKit = RootLineKit(items.data(), uint16_t(items.size()));
    SetBox(hero, {0.3f, 0.3f, 0.9f});
    companion = ModelObject<SlotsTalise>(0);
    SetBox(companion, {0.2f, 0.2f, 0.5f});
    Place(hero, {0.0f, 0.0f, 0.0f});
    Place(companion, {0.0f, 0.0f, 0.0f});
    // Scripts reach the hero and the companion through this global table as well; TearDown empties
    // it, since both objects go with the world.
    AI_gpst_MainActors[0] = hero;
    AI_gpst_MainActors[1] = companion;

    SNDITF_SoundOn = 1;
    CVoiceManager::Create();
    // The bank is added last because RegisterBank needs the voice manager that was just created.
    RegisterBank(kBank);
}

// The ids are worked out from the number of banks so far, so the bank is appended only after the
// loop. The first bank gets 1000 to 1039 and the second 1100 to 1139. Register each bank before
// its lines are spoken, as Lines maps ids back through m_banks.
void LevelEventScene::RegisterBank(int32_t bank) {
    int32_t ids[kVoices];
    for (int32_t i = 0; i < kVoices; ++i) ids[i] = kFirstVoice + kBankStride * int32_t(m_banks.size()) + i;
    m_banks.push_back(bank);
    CVoiceManager::GetInstance()->AddVoiceList(nullptr, bank, kVoices, ids, 1);
}

// Gives view 0 a real display of 800 by 600, for tests that depend on what the camera sees. Call
// it once in a test: the current display is saved here for TearDown, and a second call would save
// the scene's own display over it.
void LevelEventScene::ShowView() {
    m_savedDisplay = GFX_gpst_CurrentDisplay;
    m_display = Display_Create();
    m_driver.emplace().Install(m_display);
    m_display->l_Width = 800;
    m_display->l_Height = 600;
    WOR_tdst_View *view = &World->pst_View[0];
    view->pst_Display = m_display;
    // The view follows its father, the camera object, before the camera is set from it, so place
    // the camera ahead of this call.
    WOR_View_FollowObject(view);
    WOR_SetViewCamera(view);
}

OBJ_tdst_GameObject *LevelEventScene::Group(const std::vector<OBJ_tdst_GameObject *> &members,
                                            OBJ_tdst_GameObject *owner) {
    // Without an owner a plain object is made to carry the group. The identity flag is set by hand
    // below, after the group is attached, to mark the owner as having one.
    if (!owner) owner = NativeObject({});
    GRP_tdst_Group *group = GRP_Create();
    for (OBJ_tdst_GameObject *member : members) GRP_AddObject(group, member);
    GRP_ObjAttachGroup(owner, group);
    owner->ul_IdentityFlags |= OBJ_C_IdentityFlag_Group;
    return owner;
}

void LevelEventScene::TearDown() {
    // These modifiers belong to the fixture and not to the objects, so each is unhooked before its
    // storage is cleared. Otherwise the world's tear-down would meet pointers to modifiers that
    // are gone. The cloths go after the links, whose data pointers name them.
    for (MDF_tdst_Modifier &zone : m_soundZones) zone.pst_GO->pst_Extended->pst_Modifiers = nullptr;
    m_soundZones.clear();
    for (MDF_tdst_Modifier &link : m_stationLinks) link.pst_GO->pst_Extended->pst_Modifiers = nullptr;
    m_stationLinks.clear();
    m_stationCloths.clear();
    // A test may end with a menu open and time paused. Pause count and time factor are global, so
    // the pauses are undone one by one until the count is 0, and the factor goes back to 1.
    if (menus) {
        while (AI_gi_TimePauseCount > 0) AI_EvalFunc_TIMEResume_C();
        AI_EvalFunc_TIMEFactorSet_C(1.0f);
        // The global pointer is cleared before the front end it points to is destroyed.
        g_pPCMenuManager = nullptr;
        m_frontEnd.reset();
        OVL_Destroy();
        menus = nullptr;
    }
    if (m_display) {
        // The view lets go of the display before it is destroyed, and the driver installed on it
        // is dropped last.
        World->pst_View[0].pst_Display = nullptr;
        Display_Destroy(m_display);
        m_display = nullptr;
        GFX_gpst_CurrentDisplay = m_savedDisplay;
        m_driver.reset();
    }
    // The camera object goes with the world below, so the view stops naming it first.
    World->pst_View[0].pst_Father = nullptr;
    CVoiceManager::Destroy();
    m_banks.clear();
    SNDITF_SoundOn = 0;
    AI_gpst_MainActors[0] = AI_gpst_MainActors[1] = nullptr;
    WOR_gpst_CurrentWorld = nullptr;
    WOR_gst_Universe = m_universe;
    ScriptWorld::TearDown();
}

// Makes an object for a level event member, with the message function on track 0 and, if the
// member has one, the dispatch function on track 1. It isn't activated here; Start does that.
OBJ_tdst_GameObject *LevelEventScene::Member(const LevelEvent_tdst_Member &member, int32_t ownerKey) {
    // A reference into the map, so the model made below is remembered under the member's name and
    // later objects of that name share it. Its size is given in bytes, four for each word of the
    // layout.
    AI_tdst_Model *&model = m_memberModels[member.psz_Name];
    if (!model) model = WordModel(member.st_Layout.ul_Words * 4);
    std::vector<AI_tdpfn_Native> tracks{AI_FindCompiledFunction(member.ul_MessageKey)};
    if (member.ul_DispatchKey) tracks.push_back(AI_FindCompiledFunction(member.ul_DispatchKey));
    OBJ_tdst_GameObject *event = NativeObject(tracks, model);
    // A negative slot means that the member keeps no owner key, and the argument is then ignored.
    if (member.st_SaveMap.i_OwnerKeySlot >= 0)
        Slots<struct MemberWords>::i32(Vars(event), uint32_t(member.st_SaveMap.i_OwnerKeySlot)) = ownerKey;
    return event;
}

void LevelEventScene::RunOnce(OBJ_tdst_GameObject *object, uint32_t key) {
    // Makes the object the current one for the length of the call, as a track would find it. The
    // function runs at once, outside any frame.
    ContextScope scope(object);
    AI_FindCompiledFunction(key)();
}

OBJ_tdst_GameObject *LevelEventScene::Sector(const MATH_tdst_Vector &at, int32_t actionKind, int32_t eventNumber,
                                             bool armed) {
    // Track 0 holds the message function, and four empty tracks are left after it for the sector's
    // other functions.
    OBJ_tdst_GameObject *sector =
        ModelObject<SlotsSector>(0, {AI_FindCompiledFunction(Sector_C_MessageTrackKey), nullptr, nullptr, nullptr,
                                     nullptr},
                                 OBJ_C_IdentityFlag_ZoneSetB);
    BindModel(Sector_C_ModelKey, Vars(sector)->pst_Model);
    Place(sector, at);
    SetBox(sector, {1.0f, 1.0f, 1.0f});
    // Three equal zones, each box given with its high corner first, the other way round from the
    // bounding volume.
    ZoneFixture::GiveZones(sector, {{1, {1, 1, 1, -1, -1, -1}}, {1, {1, 1, 1, -1, -1, -1}}, {1, {1, 1, 1, -1, -1, -1}}});
    AI_tdst_Instance *s = Vars(sector);
    SlotsSector::mi_ActionKind(s) = actionKind;
    SlotsSector::mi_EventNumber(s) = eventNumber;
    if (armed) {
        // An armed sector is put straight into its registered state. The flags alone would not put
        // it in the manager's list, so it is added there too.
        SlotsSector::mi_Active(s) = SlotsSector::mi_Armed(s) = SlotsSector::mi_Registered(s) = 1;
        Sector_fn_AddZone(manager, AIModel_Ref(sector));
    }
    return sector;
}

// The position counts only if the matrix type says that it has a translation, so the bit is set
// along with it. The other type bits and the rotation stay as they were.
void LevelEventScene::Place(OBJ_tdst_GameObject *object, const MATH_tdst_Vector &at) {
    object->pst_Matrices[0].T = at;
    object->pst_Matrices[0].lType |= MATH_Ci_Translation;
}

void LevelEventScene::SetHeroAction(int32_t action) const { AI_EvalFunc_ACTActionSet_C(hero, action); }

// Remembers the member for Send, then activates the object before its tracks get their first
// frame.
OBJ_tdst_GameObject *LevelEventScene::Start(const LevelEvent_tdst_Member &m, int32_t ownerKey) {
    member = &m;
    OBJ_tdst_GameObject *object = Member(m, ownerKey);
    RunOnce(object, m.ul_ActivateKey);
    Frame();
    return object;
}

// Numbers are relative to the member's base: with a base of 40, n = 3 sends 43. Start must have
// run first, as it sets the member. The frame afterwards lets the object act on the message.
void LevelEventScene::Send(OBJ_tdst_GameObject *object, int32_t kind, int32_t n, int32_t id) {
    Inject(object, id, kind, member->i_Base + n);
    Frame();
}

// Counts lines still in the queue as well as those in the history, so a line counts as said once
// it has been asked for.
size_t LevelEventScene::Said(OBJ_tdst_GameObject *speaker, int32_t bank, int32_t line) const {
    const auto lines = Lines();
    return size_t(std::count_if(lines.begin(), lines.end(), [&](const Line &l) {
        return l.pst_Speaker == speaker && l.i_Bank == bank && l.i_Line == line;
    }));
}

std::vector<LevelEventScene::Line> LevelEventScene::Lines() const {
    std::vector<Line> lines;
    const CVoiceManager *voices = CVoiceManager::GetInstance();
    const int total = voices->HistoryCount() + voices->QueuedCount();
    // The entries lie in a ring, so the index wraps at C_RingSize. History and queue are read as
    // one run from First().
    for (int i = 0; i < total; ++i) {
        const VoiceEntry &entry = voices->Entry((voices->First() + i) % CVoiceManager::C_RingSize);
        const int32_t id = entry.i_Event - kFirstVoice;
        lines.push_back({entry.pst_Object, id % kBankStride, entry.f_Delay, m_banks.at(size_t(id / kBankStride))});
    }
    return lines;
}

void LevelEventScene::GiveBox(OBJ_tdst_GameObject *object, const MATH_tdst_Vector &half) { SetBox(object, half); }

OBJ_tdst_GameObject *LevelEventScene::Box(const MATH_tdst_Vector &at, const MATH_tdst_Vector &half) {
    OBJ_tdst_GameObject *object = NativeObject({});
    SetBox(object, half);
    Place(object, at);
    return object;
}

// Makes the menus on the first call and returns the same object after that. The global menu
// pointers are set before the object exists, and the menus member also tells TearDown that there
// is something to undo.
OBJ_tdst_GameObject *LevelEventScene::MenusObject() {
    if (menus) return menus;
    g_pGameMenuManager = CGameMenuManager::Create();
    g_pPCMenuManager = &m_frontEnd.emplace();
    menus = ModelObject<SlotsMenus>(AIModel_C_Key_Interface);
    menus->ul_ControlFlags |= OBJ_C_ControlFlag_KeepInLists;
    return menus;
}

// Sets the result that a script reads as the player's choice. The front end is made by
// MenusObject, so call that first.
void LevelEventScene::Answer(int answer) {
    m_frontEnd->SetResultKind(E_RESULT_VALUE);
    m_frontEnd->SetResultValue(answer);
}

OBJ_tdst_GameObject *LevelEventScene::SavePoint() {
    return ModelObject<SlotsSavePoint>(0);
}

OBJ_tdst_GameObject *LevelEventScene::VoiceBank(int32_t bank, const std::vector<uint32_t> &lines) {
    using V = SlotsLevelEvent_640008B7;
    // Makes an object that holds a bank number and its line numbers, in order from slot 0. It
    // doesn't add the bank to the voice manager; a bank other than kBank needs RegisterBank as
    // well.
    OBJ_tdst_GameObject *object = ModelObject<V>(0);
    V::mi_Bank(Vars(object)) = bank;
    for (size_t i = 0; i < lines.size(); ++i) V::ai_Lines(Vars(object), int32_t(i)) = int32_t(lines[i]);
    return object;
}

OBJ_tdst_GameObject *LevelEventScene::HintManager() {
    if (!hintManager) hintManager = ModelObject<SlotsHintManager>(AIModel_C_Key_HintManager);
    return hintManager;
}

OBJ_tdst_GameObject *LevelEventScene::StoreObject(int32_t ownerKey) {
    // Four words of four bytes each, with the owner's key in word 0.
    OBJ_tdst_GameObject *store = NativeObject({}, WordModel(4 * 4));
    Slots<struct StoreWords>::i32(Vars(store), 0) = ownerKey;
    return store;
}

void LevelEventScene::GiveHeroZones() {
    // Tests ask for this zone when they need it, as SetUp gives him none. It goes with set A,
    // while Sector marks its objects with set B.
    hero->ul_IdentityFlags |= OBJ_C_IdentityFlag_ZoneSetA;
    ZoneFixture::GiveZones(hero, {{2, {0.0f, 0.0f, 0.9f, 0.5f}}});
}

namespace {

// A ball of radius 0.5 whose surface has the flags, met by world rays.
OBJ_tdst_GameObject *Ball(OBJ_tdst_GameObject *o, const MATH_tdst_Vector &at, uint32_t surface) {
    SetBox(o, {0.5f, 0.5f, 0.5f});
    const MATH_tdst_Vector centre{0.0f, 0.0f, 0.0f};
    COL_tdst_Cob *cob = COL_CobAdd(o, COL_C_CobSphere, nullptr, nullptr, &centre);
    auto *shape = static_cast<COL_tdst_Shape *>(cob->p_Geometry);
    static_cast<COL_tdst_SphereShape *>(shape->p_Data)->f_Radius = 0.5f;
    // The cob frees its material list with itself.
    auto *list = static_cast<COL_tdst_MaterialList *>(Mem_AllocZeroed(sizeof(COL_tdst_MaterialList)));
    // One material with a use count of 1, held by this cob alone. The shape's material id 0 below
    // picks it, and the cob flag says that the list is there.
    list->ul_Count = 1;
    list->ul_UseCount = 1;
    list->pul_Ids = static_cast<uint32_t *>(Mem_AllocZeroed(sizeof(uint32_t)));
    list->dst_Materials = static_cast<COL_tdst_Material *>(Mem_AllocZeroed(sizeof(COL_tdst_Material)));
    list->dst_Materials[0].ul_Flags = surface;
    cob->pst_MaterialList = list;
    cob->uc_Flags |= COL_C_CobFlag_Materials;
    shape->ul_MaterialId = 0;
    o->pst_Matrices[0].T = at;
    o->pst_Matrices[0].lType |= MATH_Ci_Translation;
    return o;
}

} // namespace

OBJ_tdst_GameObject *LevelEventScene::BeamElement(const MATH_tdst_Vector &at, const MATH_tdst_Vector &sight,
                                                  uint32_t surface) {
    OBJ_tdst_GameObject *o = NativeObject({}, nullptr, OBJ_C_IdentityFlag_ColMap | OBJ_C_IdentityFlag_Visu);
    const MATH_tdst_Vector up{0.0f, 0.0f, 1.0f};
    AI_EvalFunc_OBJRotationSet_C(o, &sight, &up);
    Ball(o, at, surface);
    GiveLayeredMaterial(o, kBeamSubMaterials, 2);
    // The object keeps this element's address, so m_soundZones must be a container whose elements
    // stay put as it grows. The zone starts disabled, so SoundZoneOn is false until something
    // switches it on.
    MDF_tdst_Modifier &zone = m_soundZones.emplace_back();
    zone.pst_Type = &m_soundZoneType;
    zone.ul_Flags = MDF_C_Flag_Disabled;
    zone.pst_GO = o;
    o->pst_Extended->pst_Modifiers = &zone;
    return o;
}

// The same ball and layered material as a beam element, but with no facing to set and no sound
// zone.
OBJ_tdst_GameObject *LevelEventScene::BeamReceiver(const MATH_tdst_Vector &at, uint32_t surface) {
    OBJ_tdst_GameObject *o =
        Ball(NativeObject({}, nullptr, OBJ_C_IdentityFlag_ColMap | OBJ_C_IdentityFlag_Visu), at, surface);
    GiveLayeredMaterial(o, kBeamSubMaterials, 2);
    return o;
}

// Looks at the first modifier only, which is where BeamElement puts the zone. An object with no
// modifier counts as off.
bool LevelEventScene::SoundZoneOn(OBJ_tdst_GameObject *element) {
    const auto *zone = static_cast<const MDF_tdst_Modifier *>(element->pst_Extended->pst_Modifiers);
    return zone && !(zone->ul_Flags & MDF_C_Flag_Disabled);
}

LevelEventScene::StationTable LevelEventScene::Stations() {
    // The modifier types are global and may already be filled in by an earlier test, so they are
    // set up only when entry 18 has no create function.
    if (!MDF_gast_Types[18].pfn_Create) MDF_InitTypes();
    StationTable table{};
    for (int c = 0; c < kStationColumns; ++c) {
        // Columns stand 6 apart and each link halfway to the next one: column 2 is at x = 12 and
        // its link at x = 15.
        const float x = 6.0f * float(c);
        table.apst_Row[0][c] = Box({x, 0.0f, 0.0f}, {0.5f, 0.5f, 1.0f});
        const float rowY[] = {5.0f, -1.0f, 2.0f};
        for (int row = 1; row < 4; ++row) {
            table.apst_Row[row][c] = NativeObject({});
            Place(table.apst_Row[row][c], {x, rowY[row - 1], 0.0f});
        }
        // A link joins a column to the next, so the last column has none and its place in row 4
        // stays null.
        if (c == kStationColumns - 1) continue;
        OBJ_tdst_GameObject *link = NativeObject({});
        Place(link, {x + 3.0f, 0.0f, 0.0f});
        // The cloth, the modifier and the link object point at one another, so both containers
        // must keep their elements in place while the table is in use. Links start disabled.
        MDF_tdst_ClothData &cloth = m_stationCloths.emplace_back();
        cloth.pst_Owner = link;
        MDF_tdst_Modifier &modifier = m_stationLinks.emplace_back();
        modifier.pst_Type = &MDF_gast_Types[18];
        modifier.ul_Flags = MDF_C_Flag_Disabled;
        modifier.p_Data = &cloth;
        modifier.pst_GO = link;
        link->pst_Extended->pst_Modifiers = &modifier;
        table.apst_Row[4][c] = link;
    }
    return table;
}

MDF_tdst_ClothData *LevelEventScene::StationLink(OBJ_tdst_GameObject *link) { return MDF_Cloth_Find(link); }
