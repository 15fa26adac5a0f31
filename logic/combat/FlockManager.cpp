// The flock manager's tracks, its generation and its list of members.
#include "logic/combat/FlockManager.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "FlockFlyerLayout.h"
#include "FlockManagerLayout.h"
#include "FlockMemberLayout.h"
#include "VantorLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "base/memory/address32.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/combat/FlockFlyer.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/HurtWord.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

using namespace VectorOps;
using M = SlotsFlockManager;

namespace {

// The first six values are what the tracks and SendOrder put into or match against a message's
// i_Id, i_Int1 and i_Int2. kPerFrame caps the members handled in one run of the generation track,
// and kDeadState is compared with what a MemberRow's state returns.
constexpr int32_t kNotify = 110, kMapChange = 111, kEventId = 2, kHurtId = 1, kOrder = 550, kWaitOrder = 4,
                  kWanderOrder = 3, kEndOrder = 5, kPerFrame = 3, kDeadState = 6;
// These bits belong to four different words: kScattered and kRegrouped to mi_FlockFlags, kNear to
// mi_Flags, kAway to a member's mi_AwayFlags, kSwordOn to the sword's collision flags. Equal
// values therefore don't clash.
constexpr int32_t kScattered = 1, kRegrouped = 2, kNear = 1, kAway = 2, kSwordOn = 8;
// kNear2 is a squared distance, 2.25 for 1.5 units, so it may only be compared with a squared
// length such as Dot(d, d).
constexpr float kRegroupAfter = 5.0f, kFirstInterval = 2.0f, kShortestInterval = 1.2f, kNear2 = 1.5f * 1.5f;
constexpr MATH_tdst_Vector kUp{0.0f, 0.0f, 1.0f};

// The order must match the initialiser of g_flockManagerRefs below, because these values index its
// entries.
enum { kKeyHero, kKeyTemplate, kKeyGenerate, kKeyProximity, kKeyControl, kKeys };
RefCache<kKeys> g_flockManagerRefs({{{'(', AIModel_C_Key_Hero},
                                     {'(', FlockManager_C_TemplateKey},
                                     {'\'', FlockManager_C_GenerateKey},
                                     {'\'', FlockManager_C_ProximityKey},
                                     {'\'', FlockManager_C_ControlKey}}});

OBJ_tdst_GameObject *Me() { return AI_gpst_CurrentGameObject; }
float Now() { return AI_EvalFunc_TIMEGet_C(); }
AI_tdst_Function *Track(int key) { return g_flockManagerRefs.Function(key); }

// How the flock talks to each kind of member.
struct MemberRow {
    bool (*is)(OBJ_tdst_GameObject *member, AI_tdst_Instance *vars);
    // Hands back a reference, so the caller can write the signal straight into the member's own
    // variables.
    int32_t &(*start)(AI_tdst_Instance *vars);
    int32_t (*state)(AI_tdst_Instance *vars);
    bool motion; // takes the three motion words and reports the away bit
};
// The layout alone doesn't settle the kind: the first track must also be the flyer's native frame
// track. An instance without a first track is refused.
bool IsFlyer(OBJ_tdst_GameObject *, AI_tdst_Instance *vars) {
    AI_tdst_Function *first = vars->apst_TrackFunction[0];
    return first && first->pfn_Native == FlockFlyer_FrameTrack && SlotsFlockFlyer::Fits(vars);
}
bool IsOther(OBJ_tdst_GameObject *, AI_tdst_Instance *vars) { return SlotsFlockMember::Fits(vars); }
// RowOf takes the first row that matches, so the stricter flyer test has to stay ahead of IsOther,
// which looks at the layout only.
const MemberRow kMemberRows[] = {
    {IsFlyer, [](AI_tdst_Instance *v) -> int32_t & { return SlotsFlockFlyer::mi_StartSignal(v); },
     [](AI_tdst_Instance *v) { return SlotsFlockFlyer::mi_Class(v); }, false},
    {IsOther, [](AI_tdst_Instance *v) -> int32_t & { return SlotsFlockMember::mi_StartMode(v); },
     [](AI_tdst_Instance *v) { return SlotsFlockMember::mi_State(v); }, true},
};
// Also fills vars, which may be set even when no row is found. Callers must test the returned row,
// not vars, before they touch member slots.
const MemberRow *RowOf(OBJ_tdst_GameObject *member, AI_tdst_Instance **vars) {
    *vars = member ? AI_InstanceOf(member) : nullptr;
    if (!*vars) return nullptr;
    for (const MemberRow &row : kMemberRows)
        if (row.is(member, *vars)) return &row;
    return nullptr;
}

// Clamping keeps every loop over the members inside the array, even if the stored count is out of
// range.
int32_t Count(AI_tdst_Instance *self) { return std::clamp(M::mi_Count(self), 0, FlockManager_C_Members); }
OBJ_tdst_GameObject *Member(AI_tdst_Instance *self, int32_t i) {
    return i >= 0 && i < FlockManager_C_Members ? AIModel_ResolveRef(M::ao_Members(self, i)) : nullptr;
}

// The three motion parameters of every member that takes them.
void SetMotion(AI_tdst_Instance *self, float a, float b, float c) {
    for (int32_t i = 0; i < Count(self); ++i) {
        AI_tdst_Instance *vars = nullptr;
        const MemberRow *row = RowOf(Member(self, i), &vars);
        if (!row || !row->motion) continue;
        SlotsFlockMember::mf_MotionA(vars) = a;
        SlotsFlockMember::mf_MotionB(vars) = b;
        SlotsFlockMember::mf_MotionC(vars) = c;
    }
}

// A kind without motion words can't report itself away, so it counts as present whenever it is
// recognised. An unknown or missing member is not present.
bool Present(OBJ_tdst_GameObject *member) {
    AI_tdst_Instance *vars = nullptr;
    const MemberRow *row = RowOf(member, &vars);
    return row && !(row->motion && (SlotsFlockMember::mi_AwayFlags(vars) & kAway));
}

// The message is zeroed first, so the fields not set here go out as 0. The order number travels in
// i_Int2, under the common code 550 in i_Int1.
void SendOrder(OBJ_tdst_GameObject *flock, OBJ_tdst_GameObject *member, int32_t order, float f1, uint32_t second) {
    AI_tdst_Message m{};
    m.st_Sender = Ref32::Of(flock);
    m.st_Second.ul_Word = second;
    m.i_Id = kEventId, m.i_Int1 = kOrder, m.i_Int2 = order, m.f_Float1 = f1;
    AI_EvalFunc_MSGSend_C(member, &m);
}

// The spawn order: wait in mode 0, wander the network from its first object in mode 1.
void SpawnOrder(OBJ_tdst_GameObject *flock, AI_tdst_Instance *self, OBJ_tdst_GameObject *member) {
    if (M::mi_Mode(self) == 1) SendOrder(flock, member, kWanderOrder, 0.0f, M::mo_Network(self));
    else SendOrder(flock, member, kWaitOrder, 0.0f, 0);
}

void FaceRandomly(OBJ_tdst_GameObject *member) {
    MATH_tdst_Vector sight{AI_EvalFunc_MATHRandFloat_C(-1.0f, 1.0f), AI_EvalFunc_MATHRandFloat_C(-1.0f, 1.0f), 0.0f};
    // Both random parts can come out as 0, which would leave no direction to face; +y stands in
    // for it.
    if (IsZero(sight)) sight = {0.0f, 1.0f, 0.0f};
    AI_EvalFunc_OBJRotationSet_C(member, &sight, &kUp);
}

// Shared body of both generators. It never goes past mi_Wanted: with 25 wanted, 24 generated and 3
// asked for, n is 1. A slot that already holds an object has that object placed again; an empty
// slot gets a copy of the template.
void Generate(OBJ_tdst_GameObject *flock, int32_t *out, int32_t wanted, bool ceiling) {
    M::Procedure scope(flock);
    AI_tdst_Instance *self = Self();
    g_flockManagerRefs.Refresh();
    const int32_t n = std::max(0, std::min(wanted, M::mi_Wanted(self) - M::mi_Generated(self)));
    OBJ_tdst_GameObject *source = AIModel_ResolveRef(M::mo_Source(self));
    const MATH_tdst_Vector centre = PositionOf(source);
    const float radius = source ? AI_EvalFunc_COLBVRadiusGet_C(source) : 0.0f;
    for (int32_t k = 0; k < n; ++k) {
        MATH_tdst_Vector at{};
        // A failed point is skipped but still counted in n, so the generation track moves on
        // instead of trying the same slot again.
        if (!Flock_ScatterPoint(flock, centre, radius, ceiling, &at)) continue;
        // mi_Generated stays unchanged during the loop, as the calling track adds the result
        // afterwards; k supplies the offset within this batch.
        const int32_t index = M::mi_Generated(self) + k;
        OBJ_tdst_GameObject *stored = Member(self, index);
        if (stored) FlockManager_fn_PlaceMember(flock, stored, &at);
        else FlockManager_fn_CreateMember(flock, &at);
    }
    *out = n;
}

void HurtHero(OBJ_tdst_GameObject *hero, OBJ_tdst_GameObject *sender, float damage) {
    if (!hero) return;
    AI_tdst_Message hurt{};
    hurt.st_Sender = Ref32::Of(sender);
    hurt.i_Id = kHurtId;
    hurt.i_Int1 = Hurt_WordPack({.i_Type = 4, .i_SubCode = 1, .i_Direction = 5, .i_BlockType = 2});
    hurt.f_Float1 = damage;
    AI_EvalFunc_MSGSend_C(hero, &hurt);
}

// False unless the hero's variables fit the SlotsVantor layout and its sword reference resolves,
// so any other hero object never scatters the flock.
bool SwordActive(OBJ_tdst_GameObject *hero) {
    AI_tdst_Instance *vars = hero ? AI_InstanceOf(hero) : nullptr;
    if (!vars || !SlotsVantor::Fits(vars)) return false;
    OBJ_tdst_GameObject *sword = AIModel_ResolveRef(SlotsVantor::mo_Sword(vars));
    return sword && (AI_EvalFunc_COLFirstCobFlagsGet_C(sword) & kSwordOn);
}

} // namespace

// Picks a horizontal offset from centre, 0.3 to radius long under a ceiling, otherwise 0.1 to 1
// with radius unused. For example, centre (10, 5, 1), direction (0.6, 0.8, 0) and length 2 give
// (11.2, 6.6, 1); a ceiling hit at height 9 then makes it (11.2, 6.6, 9). On false, out has been
// written but holds no ceiling point.
bool Flock_ScatterPoint(OBJ_tdst_GameObject *caster, const MATH_tdst_Vector &centre, float radius, bool ceiling,
                        MATH_tdst_Vector *out) {
    MATH_tdst_Vector d{AI_EvalFunc_MATHRandFloat_C(-1.0f, 1.0f), AI_EvalFunc_MATHRandFloat_C(-1.0f, 1.0f), 0.0f};
    if (!IsZero(d))
        d = Scale(Unit(d), ceiling ? AI_EvalFunc_MATHRandFloat_C(0.3f, radius) : AI_EvalFunc_MATHRandFloat_C(0.1f, 1.0f));
    *out = Add(centre, d);
    if (!ceiling) return true;
    // The ray goes straight up from the scattered point and finds a ceiling only within 20 units.
    const MATH_tdst_Vector reach{0.0f, 0.0f, 20.0f};
    if (!AI_EvalFunc_COLRayCast_C(caster, out, &reach, -1, 0, 0, 1)) {
        AIModel_Trace("FlockManager : No ceiling found when generating bats. Check if Sphere BV is within walls.");
        return false;
    }
    MATH_tdst_Vector hit{};
    AI_EvalFunc_COLRayHitPointGet_C(caster, &hit);
    out->z = hit.z;
    return true;
}

void FlockManager_fn_GenerateUnderCeiling(OBJ_tdst_GameObject *flock, int32_t *out, int32_t wanted) {
    Generate(flock, out, wanted, true);
}

void FlockManager_fn_GenerateInSphere(OBJ_tdst_GameObject *flock, int32_t *out, int32_t wanted) {
    Generate(flock, out, wanted, false);
}

void FlockManager_fn_CreateMember(OBJ_tdst_GameObject *flock, const MATH_tdst_Vector *position) {
    M::Procedure scope(flock);
    AI_tdst_Instance *self = Self();
    g_flockManagerRefs.Refresh();
    OBJ_tdst_GameObject *source = g_flockManagerRefs.Object(kKeyTemplate);
    OBJ_tdst_GameObject *member = source ? AI_EvalFunc_OBJDuplicate_C(source, position, flock) : nullptr;
    if (!member) return;
    FaceRandomly(member);
    int32_t added = 0;
    // The last argument is 0 only while a leader is wanted and none is set. The first member added
    // thus becomes leader, and later ones get 1 and leave mi_Leader alone.
    FlockManager_fn_AddMember(flock, &added, member, !(M::mi_ElectLeader(self) && M::mi_Leader(self) == -1));
    SpawnOrder(flock, self, member);
}

// Reuses an object already stored in the list. Unlike CreateMember it duplicates nothing, but it
// applies the same leader rule and sends the same spawn order.
void FlockManager_fn_PlaceMember(OBJ_tdst_GameObject *flock, OBJ_tdst_GameObject *member, const MATH_tdst_Vector *position) {
    M::Procedure scope(flock);
    AI_tdst_Instance *self = Self();
    AI_tdst_Instance *vars = nullptr;
    const MemberRow *row = RowOf(member, &vars);
    // Only a member in the dead state is moved to the new point; a living one keeps its place and
    // is merely turned.
    if (row && row->state(vars) == kDeadState) AI_EvalFunc_OBJPosSet_C(member, position);
    FaceRandomly(member);
    int32_t added = 0;
    FlockManager_fn_AddMember(flock, &added, member, !(M::mi_ElectLeader(self) && M::mi_Leader(self) == -1));
    SpawnOrder(flock, self, member);
}

// Appends at the end, so the used slots stay 0 to count - 1 without gaps. A null member, a full
// list or a member already listed leaves everything unchanged, with out 0.
void FlockManager_fn_AddMember(OBJ_tdst_GameObject *flock, int32_t *out, OBJ_tdst_GameObject *member, int32_t noLeader) {
    M::Procedure scope(flock);
    AI_tdst_Instance *self = Self();
    const int32_t count = Count(self);
    const uint32_t ref = AIModel_Ref(member);
    *out = 0;
    if (!member || count >= FlockManager_C_Members ||
        AIModel_RefListFind([&](int32_t j) -> uint32_t & { return M::ao_Members(self, j); }, count, ref) >= 0)
        return;
    M::ao_Members(self, count) = ref;
    // The leader is kept as an index into ao_Members, not as a reference, with -1 for none.
    if (!noLeader) M::mi_Leader(self) = count;
    M::mi_Count(self) = count + 1;
    *out = 1;
}

// Sends each member the end order, with 1 as its float in mode 1 and 0 otherwise, then empties the
// list so that a later generation starts from nothing.
void FlockManager_fn_ReleaseAll(OBJ_tdst_GameObject *flock) {
    M::Procedure scope(flock);
    AI_tdst_Instance *self = Self();
    const float atOnce = M::mi_Mode(self) == 1 ? 1.0f : 0.0f;
    for (int32_t i = 0; i < Count(self); ++i) {
        if (OBJ_tdst_GameObject *member = Member(self, i)) SendOrder(flock, member, kEndOrder, atOnce, 0);
        // An emptied slot makes the next Generate create a new member here instead of placing the
        // released one again.
        M::ao_Members(self, i) = 0;
    }
    // Must wait until the loop is done, because its bound reads mi_Count on each pass.
    M::mi_Count(self) = 0;
    M::mi_Generated(self) = 0;
    M::mi_Leader(self) = -1;
}

int FlockManager_Init() {
    OBJ_tdst_GameObject *flock = Me();
    AI_tdst_Instance *self = Self();
    if (!M::Fits(self)) return AIModel_C_TrackDone;
    if (M::mi_Wanted(self) > FlockManager_C_Members) {
        AIModel_Trace("FlockManager : more than 25 bats asked for, 25 made");
        M::mi_Wanted(self) = FlockManager_C_Members;
    }
    // The flock starts idle; FlockManager_Messages accepts the start notice only in this state.
    M::mi_FlockIdle(self) = 1;
    // Squared in place, so this track must run once per set-up: 3 becomes 9, and a second run
    // would make it 81.
    M::mf_Radius(self) *= M::mf_Radius(self);
    AI_EvalFunc_MSGEnable_C(flock);
    AI_EvalFunc_AIByteSet_C(flock, 30);
    return AIModel_C_TrackDone;
}

int FlockManager_Messages() {
    OBJ_tdst_GameObject *flock = Me();
    AI_tdst_Instance *self = Self();
    if (!M::Fits(self)) return AIModel_C_TrackDone;
    g_flockManagerRefs.Refresh();
    while (AI_EvalFunc_MSGCount_C(flock) > 0) {
        const int32_t id = AI_EvalFunc_MSGGetLast_C(flock)->i_Id;
        // The idle flag makes repeats harmless: a second start notice can't restart a running
        // generation, and a map change on an idle flock does nothing.
        if (id == kNotify && M::mi_FlockIdle(self)) {
            M::mi_FlockIdle(self) = 0;
            AI_EvalFunc_AITrackChange_C(2, Track(kKeyGenerate));
        } else if (id == kMapChange && M::mi_FlockIdle(self) != 1) {
            M::mi_FlockIdle(self) = 1;
            FlockManager_fn_ReleaseAll(flock);
            // Generation, proximity and control replace one another in track 2, so clearing it
            // stops whichever stage is running.
            AI_EvalFunc_AITrackClear_C(2);
        }
    }
    return AIModel_C_TrackDone;
}

// Spreads the work over several runs, at most three members each: 25 wanted take nine runs, eight
// of 3 and one of 1.
int FlockManager_Generate() {
    OBJ_tdst_GameObject *flock = Me();
    AI_tdst_Instance *self = Self();
    if (!M::Fits(self)) return AIModel_C_TrackDone;
    g_flockManagerRefs.Refresh();
    if (M::mi_Generated(self) < M::mi_Wanted(self)) {
        int32_t made = 0;
        if (M::mi_GenerationMode(self) == 1) FlockManager_fn_GenerateInSphere(flock, &made, kPerFrame);
        else FlockManager_fn_GenerateUnderCeiling(flock, &made, kPerFrame);
        M::mi_Generated(self) += made;
    }
    // Tested after the addition, so the run that finishes the flock also hands over to the
    // proximity track.
    if (M::mi_Generated(self) >= M::mi_Wanted(self)) AI_EvalFunc_AITrackCurChange_C(Track(kKeyProximity));
    return AIModel_C_TrackDone;
}

int FlockManager_ProximityTrack() {
    OBJ_tdst_GameObject *flock = Me();
    AI_tdst_Instance *self = Self();
    if (!M::Fits(self)) return AIModel_C_TrackDone;
    g_flockManagerRefs.Refresh();
    OBJ_tdst_GameObject *hero = g_flockManagerRefs.Object(kKeyHero);
    // Both sides are squared distances. Until the hero is closer than the limit, the track returns
    // and tests again on its next run.
    if (!hero || AI_EvalFunc_OBJDistSquared_C(flock, hero) >= M::mf_NearDistance2(self)) return AIModel_C_TrackDone;
    for (int32_t i = 0; i < Count(self); ++i) {
        AI_tdst_Instance *vars = nullptr;
        if (const MemberRow *row = RowOf(Member(self, i), &vars)) row->start(vars) = 1;
    }
    if (Count(self) > 0) {
        M::mf_NearTime(self) = Now();
        M::mi_Flags(self) |= kNear;
    }
    // The hand-over doesn't depend on there being members; an empty flock reaches the control
    // track too.
    AI_EvalFunc_AITrackCurChange_C(Track(kKeyControl));
    return AIModel_C_TrackDone;
}

// While the flock is scattered, only the regroup timer runs. Otherwise the near members are
// counted, and they hurt the hero at shortening intervals as long as more than half of those
// present stay close.
int FlockManager_Control() {
    OBJ_tdst_GameObject *flock = Me();
    AI_tdst_Instance *self = Self();
    if (!M::Fits(self)) return AIModel_C_TrackDone;
    g_flockManagerRefs.Refresh();
    const int32_t count = Count(self);
    // The flock gives up below a quarter of mi_BatTotal: with 20, a count of 5 carries on and 4
    // ends it. Going idle lets the next start notice build a new flock.
    if (float(count) < 0.25f * float(M::mi_BatTotal(self))) {
        M::mi_FlockIdle(self) = 1;
        FlockManager_fn_ReleaseAll(flock);
        AI_EvalFunc_AITrackCurClear_C();
        return AIModel_C_TrackDone;
    }
    OBJ_tdst_GameObject *hero = g_flockManagerRefs.Object(kKeyHero);
    const float now = Now();
    if (M::mi_FlockFlags(self) & kScattered) {
        // mf_ScatterTime is renewed on each run with the sword active, so the five seconds count
        // from the last such run.
        if (now - M::mf_ScatterTime(self) >= kRegroupAfter) {
            // Restarting the attack clock as well gives the hero a full first interval after the
            // flock regroups.
            M::mf_ScatterTime(self) = M::mf_LastAttackTime(self) = now;
            M::mi_FlockFlags(self) = (M::mi_FlockFlags(self) & ~kScattered) | kRegrouped;
            M::mf_AttackInterval(self) = kFirstInterval;
            SetMotion(self, 0.5f, 2.0f, 7.0f);
        }
    } else {
        // Distances are measured to a point one unit above the hero's position.
        const MATH_tdst_Vector p = Add(PositionOf(hero), kUp);
        int32_t present = 0, near = 0;
        for (int32_t i = 0; i < count; ++i) {
            OBJ_tdst_GameObject *bat = Member(self, i);
            if (!Present(bat)) continue;
            ++present;
            const MATH_tdst_Vector d = Sub(PositionOf(bat), p);
            if (Dot(d, d) < kNear2) ++near;
        }
        // Exactly half isn't enough: of 10 present, 5 near resets the timer and 6 lets it run. The
        // count test also keeps an empty list away from the random pick below, whose upper bound
        // would be -1.
        if (count == 0 || !(float(near) > 0.5f * float(present))) {
            M::mf_AttackInterval(self) = kFirstInterval;
            M::mf_LastAttackTime(self) = now;
        }
        if (now - M::mf_LastAttackTime(self) >= M::mf_AttackInterval(self)) {
            M::mf_LastAttackTime(self) = now;
            // Each hit shortens the wait for the next, 2, 1.75, 1.5, 1.25, then 1.2 from there on,
            // until the timer is reset. Damage is half a point per near member, so 6 near cost 3.
            M::mf_AttackInterval(self) = std::max(M::mf_AttackInterval(self) - 0.25f, kShortestInterval);
            // The upper bound is excluded: the last bat never sends the hurt.
            HurtHero(hero, Member(self, AI_EvalFunc_MATHRandInt_C(0, count - 1)), 0.5f * float(near));
        }
    }
    // Tested last, so an active sword overrides a regroup made earlier in the same run: the
    // scattered bit and the wider motion values win.
    if (SwordActive(hero)) {
        M::mf_ScatterTime(self) = now;
        // Each change clears the other bit, so kScattered and kRegrouped are never both set by
        // this track.
        M::mi_FlockFlags(self) = (M::mi_FlockFlags(self) & ~kRegrouped) | kScattered;
        SetMotion(self, 3.0f, 3.0f, 10.0f);
    }
    return AIModel_C_TrackDone;
}

namespace {

const AI_tdst_CompiledRow kRows[] = {{FlockManager_C_InitKey, FlockManager_Init},
                                     {FlockManager_C_ControlKey, FlockManager_Control},
                                     {FlockManager_C_MessagesKey, FlockManager_Messages},
                                     {FlockManager_C_GenerateKey, FlockManager_Generate},
                                     {FlockManager_C_ProximityKey, FlockManager_ProximityTrack}};
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr, M::Info().ul_Words};

} // namespace

// The list is a static object, so the pointer given to the registration stays valid after this
// returns.
void FlockManager_RegisterTracks() { AI_RegisterCompiledList(&g_list); }
