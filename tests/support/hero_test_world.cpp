/*
 * Builds a small world round a hero object and gives tests the means to pose it, play its actions
 * and put solid geometry and event lines near it. SetUp creates the hero first, then the objects
 * its variables and the key table refer to. The solid helpers all end in Overlap, which lists the
 * new object with the ray caster, so that list has to exist before any of them runs. Meshes,
 * report surfaces, trail modifiers and animation channels live in the fixture while engine records
 * point at them; TearDown therefore unhooks the trails and channels before the base class takes
 * the world apart.
 */
#include "support/hero_test_world.h"

#include <cmath>
#include <cstring>

#include "GlobalLayout.h"
#include "GlobalStateLayout.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIobjmove.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORstruct.h"
#include "engine/WORld/WORview.h"
#include "engine/animation/ACTkit.h"
#include "engine/animation/ANIbones.h"
#include "engine/animation/ANIstruct.h"
#include "engine/collision/COLcob.h"
#include "engine/collision/COLevent.h"
#include "engine/collision/COLreport.h"
#include "engine/collision/COLstruct.h"
#include "engine/modifiers/MDFstruct.h"
#include "engine/collision/DYNpass.h"
#include "engine/collision/DYNrecord.h"
#include "engine/collision/DYNspeed.h"
#include "IO_PowerOrbLayout.h"
#include "logic/objects/GlobalMain.h"
#include "logic/objects/HealthSource.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "tests/engine/action_kits.h"
#include "tests/engine/collision/col_zone_fixture.h"

namespace {

// Slot i holds zone i: zone 2 a box (the ZDE zone), the others spheres at
// the default body centres; slot 3 stays unused by the hero's code.
const std::vector<ZoneSpec> kHeroZones = {
    {2, {0.0f, 0.0f, 0.5f, 0.3f}},
    {2, {0.0f, -0.1f, 1.6f, 0.3f}},
    {1, {0.3f, 0.3f, 1.7f, -0.3f, -0.3f, 0.0f}},
    {2, {0.0f, 0.0f, 0.0f, 0.1f}},
    {2, {0.0f, -0.1f, 1.2f, 0.3f}},
};

// A failed binding is recorded without stopping the caller, so SetUp goes on and later lookups of
// that key may be what fails next.
void BindObjectKey(uint32_t key, OBJ_tdst_GameObject *object) {
    if (!AIModel_BindKey(key, AIModel_Ref(object))) ADD_FAILURE() << "the key table is full";
}

// The slot is indexed without a range check; zone must be one of the slots filled from kHeroZones,
// 0 to 4.
COL_tdst_Zone *HeroZone(OBJ_tdst_GameObject *hero, int zone) {
    return ZoneFixture::Set(hero)->dpst_Slot[zone];
}

} // namespace

void HeroTestWorld::SetUp() {
    ScriptWorld::SetUp();
    WOR_gpst_CurrentWorld = World;
    hero = ModelObject<SlotsVantor>(AIModel_C_Key_Hero, {},
                                    OBJ_C_IdentityFlag_Anims | OBJ_C_IdentityFlag_SecondPlayer | OBJ_C_IdentityFlag_Dyna |
                                        OBJ_C_IdentityFlag_ZoneSetB);
    // The list gives the item count of each action, so this kit has actions 0 to 7 with one item
    // apiece.
    ANI_ObjectAnim(hero)->pst_ActionKit = RootLineKit({1, 1, 1, 1, 1, 1, 1, 1});
    ZoneFixture::GiveZones(hero, kHeroZones);
    for (int zone : {0, 1, 2, 4}) ZoneFixture::MakeOwn(hero, zone);
    // The zones must already be there, because PlaceHero also writes the zone set's matrix copy.
    PlaceHero({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    DYN_tdst_Dynamics *dyn = AI_EvalFunc_DYNGet_C(hero);
    // A fatal assertion leaves SetUp at once, and nothing below it is created.
    ASSERT_NE(dyn, nullptr);
    // The forces flag goes in before pst_Forces is used, with the flags as they stood passed as
    // the last argument.
    DYN_SetFlags(dyn, dyn->ul_DynFlags | DYN_C_HasForces, dyn->ul_DynFlags);
    dyn->pst_Forces->st_Gravity = {0.0f, 0.0f, kGravity};
    dyn->pst_Forces->st_Friction = {0.0f, 0.0f, 0.0f}; // gravity alone

    global = ModelObject<SlotsGlobal>(AIModel_C_Key_Global, {Global_MainTrack});
    globalState = ModelObject<SlotsGlobalState>(AIModel_C_Key_GlobalState);

    camera = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, -5.0f, 2.0f});
    BindObjectKey(kCameraKey, camera);
    // The next line indexes view 0, so a world without views has to stop here.
    ASSERT_GE(World->ul_NbViews, 1u);
    World->pst_View[0].pst_Father = camera;
    AimCamera({0.0f, 1.0f, 0.0f});

    footCarrier = PlacedObject(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Hierarchy, {0.0f, 0.0f, 0.0f});
    foot1 = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.2f, 0.0f, 0.1f});
    foot2 = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {-0.2f, 0.0f, 0.1f});
    BindObjectKey(kFootCarrierKey, footCarrier);
    // The hero's variables hold object references made by AIModel_Ref, not raw pointers, here and
    // for the hands and weapons below.
    SlotsVantor::o_Foot1(Vars()) = AIModel_Ref(foot1);
    SlotsVantor::o_Foot2(Vars()) = AIModel_Ref(foot2);

    rayCaster = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 0.0f, 0.0f});
    scabbard = PlacedObject(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Anims, {0.0f, 0.0f, 0.0f});
    // Overlap appends to this list through the ray caster's collision record, so no obstacle or
    // floor can be made before this call.
    OBJ_CreateDetectionList(rayCaster);
    BindObjectKey(kRayCasterKey, rayCaster);
    BindObjectKey(kScabbardKey, scabbard);
    ANI_ObjectAnim(scabbard)->pst_ActionKit = RootLineKit({1, 1, 1, 1}); // an action per sword index
    GiveSkeleton(scabbard, {0});

    // Three runs of entry numbers, 1 to 6, 10 to 23 and 50 to 57, make 28 entries; a test that
    // asks Entry for another number, such as 30, asks for one the hero was not given.
    std::vector<int> entries;
    for (int e : {1, 2, 3, 4, 5, 6}) entries.push_back(e);
    for (int e = 10; e <= 23; ++e) entries.push_back(e);
    for (int e = 50; e <= 57; ++e) entries.push_back(e);
    GiveSkeleton(hero, entries);
    handA = PlacedObject(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Hierarchy, {0.3f, 0.0f, 1.0f});
    handB = PlacedObject(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Hierarchy, {-0.3f, 0.0f, 1.0f});
    SlotsVantor::o_HandA(Vars()) = AIModel_Ref(handA);
    SlotsVantor::o_HandB(Vars()) = AIModel_Ref(handB);

    reaction = PlacedObject(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Anims, {0.0f, 0.0f, 0.0f});
    ANI_ObjectAnim(reaction)->pst_ActionKit = RootLineKit({1, 1, 1, 1, 1, 1, 1, 1});
    GiveSkeleton(reaction, {3});
    BindObjectKey(kReactionKey, reaction);

    m_trailType.ul_Id = 9;
    // Each weapon gets two objects: one with the collision sphere that BladeFlags reads back, and
    // one whose modifier chain is a single trail record owned by the fixture.
    for (int n = 0; n < 3; ++n) {
        weaponCob[n] = NativeObject({}, nullptr, OBJ_C_IdentityFlag_ColMap);
        const MATH_tdst_Vector centre{0, 0, 0};
        COL_CobAdd(weaponCob[n], COL_C_CobSphere, nullptr, nullptr, &centre);
        SlotsVantor::mt_WeaponCob(Vars(), n) = AIModel_Ref(weaponCob[n]);
        weaponFx[n] = PlacedObject(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject, {0, 0, 0});
        m_trails[n] = {};
        m_trailModifiers[n] = {};
        m_trailModifiers[n].pst_Type = &m_trailType;
        m_trailModifiers[n].p_Data = &m_trails[n];
        // Trails start disabled, so TrailOn is false until the code under test clears the flag.
        m_trailModifiers[n].ul_Flags = MDF_C_Flag_Disabled;
        m_trailModifiers[n].pst_GO = weaponFx[n];
        weaponFx[n]->pst_Extended->pst_Modifiers = &m_trailModifiers[n];
        SlotsVantor::mt_WeaponFx(Vars(), n) = AIModel_Ref(weaponFx[n]);
    }
}

// The hero's creation flags do not name ColMap, so it is added before the cob. The sphere sits 1
// above the hero's origin, and flags replaces the cob's whole flag byte instead of adding to it.
COL_tdst_Cob *HeroTestWorld::GiveHeroCob(uint8_t flags) const {
    hero->ul_IdentityFlags |= OBJ_C_IdentityFlag_ColMap;
    const MATH_tdst_Vector centre{0.0f, 0.0f, 1.0f};
    COL_tdst_Cob *cob = COL_CobAdd(hero, COL_C_CobSphere, nullptr, nullptr, &centre);
    cob->uc_Flags = flags;
    return cob;
}

int32_t HeroTestWorld::ZoneMask() const { return AI_EvalFunc_COLZoneActiveMaskGet_C(hero); }

// Reads cob 0, the sphere SetUp added; a cob added to the weapon later does not show here.
uint8_t HeroTestWorld::BladeFlags(int weapon) const {
    return weaponCob[weapon]->pst_Extended->pst_Collision->pst_CobMap->dpst_Cob[0]->uc_Flags;
}

int HeroTestWorld::StayingTrack() { return AIModel_C_TrackDone; }

// Looks at the forced-invisible bit alone; an object that is unseen for another reason is not
// reported as hidden.
bool HeroTestWorld::Hidden(const OBJ_tdst_GameObject *object) {
    return (object->ul_ControlFlags & OBJ_C_ControlFlag_ForceInvisible) != 0;
}

bool HeroTestWorld::TrailOn(int weapon) const { return !(m_trailModifiers[weapon].ul_Flags & MDF_C_Flag_Disabled); }

// The number is cut to eight bits, so it must lie in 0 to 255; 300 would look up entry 44.
OBJ_tdst_GameObject *HeroTestWorld::Entry(OBJ_tdst_GameObject *object, int entry) {
    return ANI_FindSkeletonEntry(object, uint8_t(entry));
}

// Appends one contact row to the world's report table with the hero as the first object and a
// normal straight up. The table is created on first need, and m_ownReports remembers that, so
// TearDown frees only a table made here.
void HeroTestWorld::HeroReport(uint32_t query, const COL_tdst_Material &surface, OBJ_tdst_GameObject *other) {
    if (!World->dst_Reports) {
        World->dst_Reports = COL_CreateReportTable();
        m_ownReports = true;
    }
    COL_tdst_Report &row = World->dst_Reports[World->l_NbReports++];
    row = {};
    row.pst_A = hero;
    row.pst_B = other;
    // The row points at the fixture's copy, so the caller's surface may be a temporary.
    // m_reportSurfaces must keep its elements in place as it grows, or earlier rows would dangle.
    row.pst_Material = &m_reportSurfaces.emplace_back(surface);
    row.ul_Flags = query;
    row.st_Normal = {0.0f, 0.0f, 1.0f};
    row.l_Triangle = row.l_Element = -1;
}

// The row count drops to zero before the surfaces go, so no counted row is left pointing at a
// destroyed material.
void HeroTestWorld::ClearReports() {
    World->l_NbReports = 0;
    m_reportSurfaces.clear();
}

void HeroTestWorld::TearDown() {
    ClearReports();
    if (m_ownReports) COL_FreeReportTable(World);
    m_ownReports = false;
    // These modifiers are fixture members, not allocations of the engine; removing an object frees
    // its modifier chain, so the chain must be empty by then.
    for (OBJ_tdst_GameObject *fx : weaponFx) fx->pst_Extended->pst_Modifiers = nullptr;
    // Undoes EightChannels: the state of channel 0 is copied back to the player's own channel,
    // without the eight-channel flag, and the player points at that channel again before the hero
    // is removed.
    if (m_single) {
        *m_single = m_channels[0];
        m_single->uw_Flags &= uint16_t(~ANI_C_ChannelFlag_Eight);
        ANI_ActionPlayer(ANI_ObjectAnim(hero))->st_Player.pst_Channels = m_single;
        m_single = nullptr;
    }
    m_meshes.clear();
    // The view's father is the camera object, so the link is cut before the base class removes the
    // world's objects.
    World->pst_View[0].pst_Father = nullptr;
    WOR_gpst_CurrentWorld = nullptr;
    ScriptWorld::TearDown();
}

AI_tdst_Instance *HeroTestWorld::Vars() const { return AI_InstanceOf(hero); }

// Sets the rotation, then the position, then brings the zone set's matrix copy up to date; without
// that last step the zones would still hold the earlier pose.
void HeroTestWorld::PlaceHero(const MATH_tdst_Vector &position, const MATH_tdst_Vector &sight) {
    const MATH_tdst_Vector up{0.0f, 0.0f, 1.0f};
    AI_EvalFunc_OBJRotationSet_C(hero, &sight, &up);
    AI_EvalFunc_OBJPosSet_C(hero, &position);
    *ZoneFixture::Set(hero)->pst_MatrixCopy = hero->pst_Matrices[0];
}

void HeroTestWorld::AimCamera(const MATH_tdst_Vector &sight, const MATH_tdst_Vector &up) {
    AI_EvalFunc_OBJRotationSet_C(camera, &sight, &up);
}

// A sphere (type 2) starts with its centre, while a box gives two opposite corners to average.
// Zone 2's corners (0.3, 0.3, 1.7) and (-0.3, -0.3, 0) give (0, 0, 0.85).
MATH_tdst_Vector HeroTestWorld::ZoneCentre(int zone) const {
    const COL_tdst_Zone *z = HeroZone(hero, zone);
    const float *s = static_cast<const float *>(z->p_Shape);
    if (z->uc_Type == 2) return {s[0], s[1], s[2]};
    return {(s[0] + s[3]) * 0.5f, (s[1] + s[4]) * 0.5f, (s[2] + s[5]) * 0.5f};
}

// For a sphere the radius comes back in x and the rest is zero. A box stores its larger corner
// first, so first minus second is positive: zone 2 gives (0.6, 0.6, 1.7).
MATH_tdst_Vector HeroTestWorld::ZoneSize(int zone) const {
    const COL_tdst_Zone *z = HeroZone(hero, zone);
    const float *s = static_cast<const float *>(z->p_Shape);
    if (z->uc_Type == 2) return {s[3], 0.0f, 0.0f};
    return {s[0] - s[3], s[1] - s[4], s[2] - s[5]};
}

ACT_tdst_ActionItem &HeroTestWorld::Item(int action) const { return Item(action, 0); }

// Neither index is checked. The kit from SetUp has item 0 of actions 0 to 7; call WidenActionKit
// first for more, and do not keep a reference across that call, which frees the old items.
ACT_tdst_ActionItem &HeroTestWorld::Item(int action, int item) const {
    return ANI_ObjectAnim(hero)->pst_ActionKit->dpst_Actions[action]->dst_Items[item];
}

// The frequency is 60 divided by the length: 0.5 seconds gives 120 and 2 seconds gives 30. The
// length must not be zero.
void HeroTestWorld::SetItemLength(int action, float seconds) const { Item(action).f_Frequency = 60.0f / seconds; }

void HeroTestWorld::SetItemFlags(int action, uint8_t flags) const { Item(action).uc_ItemFlags = flags; }

void HeroTestWorld::SetItemWord(int action, uint16_t word) const { Item(action).uw_ItemWord = word; }

void HeroTestWorld::SetActionFinished(bool finished) const { SetActionFinished(hero, finished); }

// The action is set first because the player that SetActionFinished changes comes with it. The
// flags are written into the kit's item, so they remain for later plays of the same action.
void HeroTestWorld::PlayAction(int32_t action, uint8_t flags, bool finished) const {
    AI_EvalFunc_ACTActionSet_C(hero, action);
    SetItemFlags(action, flags);
    SetActionFinished(finished);
}

// The stamp allows for one more step of the clock. At GameTime 10 with RealStep 0.02, an age of
// 0.5 stores 9.52, and once the clock reads 10.02 the press is exactly 0.5 old.
void HeroTestWorld::PressedAgo(int button, float age) const {
    SlotsGlobal::mf_ButtonPressTime(AI_InstanceOf(global), button, 0) = GameTime + RealStep - age;
}

void HeroTestWorld::SetActionFinished(OBJ_tdst_GameObject *object, bool finished) {
    ACT_tdst_ActionPlayer *player = ANI_ActionPlayer(ANI_ObjectAnim(object));
    // Without an earlier action there is no player to mark, so the test gets a failure instead of
    // a null access.
    if (!player) {
        ADD_FAILURE() << "the object plays no action yet";
        return;
    }
    if (finished)
        player->uw_Mode |= ACT_C_Mode_Finished;
    else
        player->uw_Mode &= uint16_t(~ACT_C_Mode_Finished);
}

// Replaces the whole kit with the given number of actions, all with the same item count. Lengths,
// flags and words set on the old items are lost, so set them after this call.
void HeroTestWorld::WidenActionKit(int actions, int itemsEach) const {
    // A reference to the object's own pointer, so that freeing and reassigning the kit act on the
    // object and not on a local copy.
    ACT_tdst_ActionKit *&kit = ANI_ObjectAnim(hero)->pst_ActionKit;
    ACT_FreeActionKit(&kit, 0);
    const std::vector<int> items(size_t(actions), itemsEach);
    kit = RootLineKit(items.data(), uint16_t(actions));
}

void HeroTestWorld::StepHeroDynamics() const { DYN_ObjectStep(hero); }

// A sphere at the object's origin inside a box reaching 1 each way, listed with the ray caster
// straight away.
OBJ_tdst_GameObject *HeroTestWorld::Obstacle(const MATH_tdst_Vector &at, AI_tdst_Model *model) {
    OBJ_tdst_GameObject *o = NativeObject({}, model, OBJ_C_IdentityFlag_ColMap);
    o->pst_Matrices[0].T = at;
    // The position is written straight into the matrix, so the translation bit has to be set by
    // hand as well.
    o->pst_Matrices[0].lType |= MATH_Ci_Translation;
    const float bv[6] = {-1, -1, -1, 1, 1, 1};
    std::memcpy(o->pst_BV, bv, sizeof bv);
    const MATH_tdst_Vector centre{0, 0, 0};
    COL_CobAdd(o, COL_C_CobSphere, nullptr, nullptr, &centre);
    Overlap(o);
    return o;
}

// Like Obstacle, but with the origin at the feet: the box spans 0.2 to 2.2 in height and the
// sphere is centred halfway, at 1.2. The cob also carries a material of the given surface type.
OBJ_tdst_GameObject *HeroTestWorld::SolidActor(const MATH_tdst_Vector &feet, AI_tdst_Model *model, uint8_t surface) {
    OBJ_tdst_GameObject *o = NativeObject({}, model, OBJ_C_IdentityFlag_ColMap);
    const float bv[6] = {-1.0f, -1.0f, 0.2f, 1.0f, 1.0f, 2.2f};
    std::memcpy(o->pst_BV, bv, sizeof bv);
    const MATH_tdst_Vector centre{0.0f, 0.0f, 1.2f};
    COL_tdst_Cob *cob = COL_CobAdd(o, COL_C_CobSphere, nullptr, nullptr, &centre);
    // The cob frees its material list with itself.
    auto *list = static_cast<COL_tdst_MaterialList *>(Mem_AllocZeroed(sizeof(COL_tdst_MaterialList)));
    list->ul_Count = 1;
    // One use is counted for the cob, which is the list's sole holder.
    list->ul_UseCount = 1;
    list->pul_Ids = static_cast<uint32_t *>(Mem_AllocZeroed(sizeof(uint32_t)));
    list->dst_Materials = static_cast<COL_tdst_Material *>(Mem_AllocZeroed(sizeof(COL_tdst_Material)));
    list->dst_Materials[0].uc_Type = surface;
    cob->pst_MaterialList = list;
    cob->uc_Flags |= COL_C_CobFlag_Materials;
    // The shape's material id and the list's one zeroed id are both 0, so the shape refers to the
    // surface set above.
    static_cast<COL_tdst_Shape *>(cob->p_Geometry)->ul_MaterialId = 0;
    o->pst_Matrices[0].T = feet;
    o->pst_Matrices[0].lType |= MATH_Ci_Translation;
    Overlap(o);
    return o;
}

// Stores a reference while there is room and reports a failure when the list is full, instead of
// writing past its end. Duplicates are not filtered, so list an object once.
void HeroTestWorld::Overlap(OBJ_tdst_GameObject *object) {
    OBJ_tdst_DetectionList *overlaps = rayCaster->pst_Extended->pst_Collision->pst_Detection;
    if (overlaps->ul_Count < uint32_t(OBJ_C_DetectionEntries))
        overlaps->pul_Entries[overlaps->ul_Count++] = AIModel_Ref(object);
    else
        ADD_FAILURE() << "the ray caster's overlap list is full";
}

// Sets no position, so callers give vertices in world coordinates. The box is taken as given and
// must enclose the mesh; it stores min before max, the reverse of the hero's box zone.
OBJ_tdst_GameObject *HeroTestWorld::TriangleOwner(const MeshGeometry &mesh, const MATH_tdst_Vector &min,
                                                  const MATH_tdst_Vector &max) {
    OBJ_tdst_GameObject *o = NativeObject({}, nullptr, OBJ_C_IdentityFlag_ColMap);
    std::memcpy(o->pst_BV, &min, sizeof min);
    std::memcpy(o->pst_BV + 3, &max, sizeof max);
    COL_CobAdd(o, COL_C_CobTriangles, nullptr, mesh.get(), nullptr);
    Overlap(o);
    return o;
}

// A square 40 across, centred on the origin. A flat mesh has no thickness, so its box is widened
// by 1 above and below.
OBJ_tdst_GameObject *HeroTestWorld::Floor(float height) {
    constexpr float kHalf = 20.0f;
    const MeshGeometry &mesh = m_meshes.emplace_back(
        std::vector<MATH_tdst_Vector>{{-kHalf, -kHalf, height}, {kHalf, -kHalf, height}, {kHalf, kHalf, height},
                                      {-kHalf, kHalf, height}},
        std::vector<MeshTriangles>{{{0, 1, 2}, {0, 2, 3}}}); // wound to face +z
    return TriangleOwner(mesh, {-kHalf, -kHalf, height - 1.0f}, {kHalf, kHalf, height + 1.0f});
}

// The list switch goes on before the orb exists, and its place and kind are set before a frame
// runs, so its start track finds all three. The two frames also move the rest of the world on.
OBJ_tdst_GameObject *HeroTestWorld::ListedPowerOrb(int32_t kind, const MATH_tdst_Vector &at) {
    SlotsGlobalState::mi_ListsEnabled(AI_InstanceOf(globalState)) = 1;
    OBJ_tdst_GameObject *orb = ModelObject<SlotsIO_PowerOrb>(0, {IO_PowerOrb_StartTrack});
    AI_EvalFunc_OBJPosSet_C(orb, &at);
    SlotsIO_PowerOrb::mi_Kind(AI_InstanceOf(orb)) = kind;
    // A new object's tracks first run in the first or the second pass after it was made.
    Frame();
    Frame();
    return orb;
}

// Makes an upright square 20 wide and 20 high centred on the point. The normal's z is dropped and
// the rest scaled to length 1, so its horizontal part must not be zero.
OBJ_tdst_GameObject *HeroTestWorld::Wall(const MATH_tdst_Vector &point, const MATH_tdst_Vector &normal) {
    constexpr float kHalf = 10.0f;
    MATH_tdst_Vector n{normal.x, normal.y, 0.0f};
    const float length = std::sqrt(n.x * n.x + n.y * n.y);
    n = {n.x / length, n.y / length, 0.0f};
    // For a normal of (0, -2, 0), n is (0, -1, 0) and side is (10, 0, 0), so the wall runs 10 to
    // either side along x.
    const MATH_tdst_Vector side{-n.y * kHalf, n.x * kHalf, 0.0f}; // n x up, so (side, up) winds to face n
    auto corner = [&](float s, float u) {
        return MATH_tdst_Vector{point.x + s * side.x, point.y + s * side.y, point.z + u * kHalf};
    };
    const MeshGeometry &mesh = m_meshes.emplace_back(
        std::vector<MATH_tdst_Vector>{corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1)},
        std::vector<MeshTriangles>{{{0, 1, 2}, {0, 2, 3}}});
    // The box reaches 11 from the point along each axis, which holds the wall whichever way it is
    // turned.
    const MATH_tdst_Vector min{point.x - kHalf - 1.0f, point.y - kHalf - 1.0f, point.z - kHalf - 1.0f};
    const MATH_tdst_Vector max{point.x + kHalf + 1.0f, point.y + kHalf + 1.0f, point.z + kHalf + 1.0f};
    return TriangleOwner(mesh, min, max);
}

// Corners go round the outline in order, since the two triangles share the diagonal from a to c.
// The face looks to the side from which a, b, c, d run anticlockwise; reversing them turns it
// round.
OBJ_tdst_GameObject *HeroTestWorld::Quad(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b,
                                         const MATH_tdst_Vector &c, const MATH_tdst_Vector &d) {
    const MeshGeometry &mesh =
        m_meshes.emplace_back(std::vector<MATH_tdst_Vector>{a, b, c, d}, std::vector<MeshTriangles>{{{0, 1, 2}, {0, 2, 3}}});
    MATH_tdst_Vector min = a, max = a;
    for (const MATH_tdst_Vector &p : {b, c, d}) {
        min = {std::fmin(min.x, p.x), std::fmin(min.y, p.y), std::fmin(min.z, p.z)};
        max = {std::fmax(max.x, p.x), std::fmax(max.y, p.y), std::fmax(max.z, p.z)};
    }
    constexpr float kPad = 0.05f; // a box close round the quad: sphere probes meet what the box meets
    return TriangleOwner(mesh, {min.x - kPad, min.y - kPad, min.z - kPad}, {max.x + kPad, max.y + kPad, max.z + kPad});
}

// Builds an upper floor for y above 0, a lower one for y below 0, the wall between them and an
// event line along the edge. The lower floor is made at height 0 and then moved, so the returned
// object's position carries the drop.
OBJ_tdst_GameObject *HeroTestWorld::Ledge(float drop, uint32_t flags) {
    Quad({-20.0f, 0.0f, 0.0f}, {20.0f, 0.0f, 0.0f}, {20.0f, 20.0f, 0.0f}, {-20.0f, 20.0f, 0.0f});
    OBJ_tdst_GameObject *lower =
        Quad({-20.0f, -20.0f, 0.0f}, {20.0f, -20.0f, 0.0f}, {20.0f, 0.0f, 0.0f}, {-20.0f, 0.0f, 0.0f});
    const MATH_tdst_Vector below{0.0f, 0.0f, -drop};
    AI_EvalFunc_OBJPosSet_C(lower, &below);
    // With a drop of 3 the wall runs from z = -4 up to 0, reaching 1 below the lower floor so that
    // no gap opens at its foot. It faces -y, towards the drop.
    Quad({-20.0f, 0.0f, -drop - 1.0f}, {20.0f, 0.0f, -drop - 1.0f}, {20.0f, 0.0f, 0.0f}, {-20.0f, 0.0f, 0.0f}); // the wall
    EventLine(flags, {-5.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f});
    return lower;
}

// Two event lines, each 3 long, meet at the corner: the first arrives along +x, the second leaves
// at the angle. At 0 degrees they form a straight line with equal normals; at 90 the second runs
// along +y with normal (1, 0, 0). The second line's owner is returned.
OBJ_tdst_GameObject *HeroTestWorld::Corner(float degrees, uint32_t first, uint32_t second,
                                           const MATH_tdst_Vector &corner) {
    const float a = degrees * 3.14159265f / 180.0f;
    const MATH_tdst_Vector along{std::cos(a), std::sin(a), 0.0f};
    EventLine(first, {corner.x - 3.0f, corner.y, corner.z}, corner, {0.0f, -1.0f, 0.0f});
    return EventLine(second, corner, {corner.x + 3.0f * along.x, corner.y + 3.0f * along.y, corner.z},
                     {along.y, -along.x, 0.0f});
}

// Joins neighbouring points, so three points make two lines. The last line's owner is returned, or
// null for a single point, and the normal is -y whatever way a line runs.
OBJ_tdst_GameObject *HeroTestWorld::LineChain(uint32_t flags, std::initializer_list<MATH_tdst_Vector> points) {
    OBJ_tdst_GameObject *owner = nullptr;
    for (auto a = points.begin(), b = a + 1; a != points.end() && b != points.end(); ++a, ++b)
        owner = EventLine(flags, *a, *b, {0.0f, -1.0f, 0.0f});
    return owner;
}

// Swaps the player's single channel for the fixture's array, with channel 0 carrying on from a
// copy of it. Call it once per test: a second call would overwrite m_single, which TearDown needs
// to give the player its own channel back.
void HeroTestWorld::EightChannels() {
    if (!ANI_ActionPlayer(ANI_ObjectAnim(hero))) AI_EvalFunc_ACTActionSet_C(hero, 1); // the player comes with an action
    ANI_tdst_Player &player = ANI_ActionPlayer(ANI_ObjectAnim(hero))->st_Player;
    m_single = player.pst_Channels;
    m_channels[0] = *m_single;
    m_channels[0].uw_Flags |= ANI_C_ChannelFlag_Eight;
    player.pst_Channels = m_channels;
}
