// The drone manager's list and ring. Registration appends (five at most) and
// starts the manager's script track; unregistering packs the list and the two
// per-drone vector tables so index i names the same drone everywhere. The
// formation puts a lead drone (the one the hero targets, else the one nearest
// the centre) on the ring 2.5 m out, or leaves it where it stands between 3
// and 4 m, and spaces the others evenly from it; then each candidate point
// goes, in order, to the drone not yet placed that is nearest to it. A
// recomputation waits until the centre has moved squared 2 or more.
#include "logic/combat/MorrakCombatManager.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "Morrak_Combat_ManagerLayout.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AImaths.h"
#include "logic/combat/MorrakBoss.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/EnemyUtilities.h"
#include "logic/shared/VectorOps.h"

namespace {

using DM = SlotsMorrak_Combat_Manager;

constexpr int32_t kDroneTrack = 3;
// Apart from the radius these are squared: 9 and 16 bound the band from 3 to 4 m, and a moved
// value of 2 is about 1.41 m.
constexpr float kRingRadius = 2.5f, kRingInnerSq = 9.0f, kRingOuterSq = 16.0f, kCentreMovedSq = 2.0f;
// 1.0e8 is the square of 10 km, beyond which no drone is taken as nearest.
constexpr float kNoLeadSq = 1.0e8f, kNoMatchCost = 9999999.0f, kFullTurn = 6.283185f;

RefCache<1> g_droneRefs(std::array<AIModel_tdst_Key, 1>{{{'\'', Morrak_Combat_Manager_C_TrackKey}}});

float DroneDistanceSq(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b) {
    const MATH_tdst_Vector d = VectorOps::Sub(a, b);
    return VectorOps::Dot(d, d);
}

bool DroneIsHeroTarget(uint32_t drone) {
    OBJ_tdst_GameObject *object = AIModel_ResolveRef(drone);
    // An object without an AI instance is passed over, because the question put to it works on
    // that instance.
    if (!object || !AI_InstanceOf(object)) return false;
    int32_t targeted = 0;
    Morrak_Boss_fn_IsHeroTarget(object, &targeted);
    return targeted != 0;
}

// Picks the drone the formation is built around. A drone the hero targets wins, the last such one
// if there are several, but drone k, for which the points are asked, is left out of that search.
// It can still lead by being the nearest.
int32_t DroneLead(AI_tdst_Instance *self, int32_t n, int32_t k) {
    int32_t lead = -1;
    for (int32_t i = 0; i < n; ++i)
        if (i != k && DroneIsHeroTarget(DM::ao_Drones(self, i))) lead = i;
    if (lead >= 0) return lead;
    const MATH_tdst_Vector centre = DM::mv_Centre(self);
    float best = kNoLeadSq;
    for (int32_t i = 0; i < n; ++i) {
        float d = 0.0f;
        const MATH_tdst_Vector p = DM::av_Positions(self, i);
        Enemy_fn_DistanceSquared2D(nullptr, &d, &p, &centre);
        // The strict comparison keeps the lower index when two drones are equally near.
        if (d < best) {
            best = d;
            lead = i;
        }
    }
    return lead < 0 ? 0 : lead; // every drone 10 km out: the first leads
}

} // namespace

void Morrak_Combat_Manager_fn_RegisterDrone(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject *drone) {
    DM::Procedure scope(manager);
    g_droneRefs.Refresh();
    AI_tdst_Instance *self = Self();
    int32_t &count = DM::mi_DroneCount(self);
    // A full list and a negative count are both refused, since the count is used as the index of
    // the new entry.
    if (count >= Morrak_Combat_Manager_C_MaxDrones || count < 0) {
        AIModel_Trace("Trying to register a Morrak in the combat manager and the list is full.");
        return;
    }
    DM::ao_Drones(self, count) = AIModel_Ref(drone);
    ++count;
    // Runs at each registration, not just the first. The function comes from the cache, so the
    // refresh above has to precede it.
    AI_EvalFunc_AITrackChange_C(kDroneTrack, g_droneRefs.Function(0));
}

void Morrak_Combat_Manager_fn_UnregisterDrone(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject *drone) {
    DM::Procedure scope(manager);
    AI_tdst_Instance *self = Self();
    int32_t &count = DM::mi_DroneCount(self);
    const int32_t n = std::min(count, Morrak_Combat_Manager_C_MaxDrones);
    // The search covers only the filled part of the list, and an unknown drone leaves everything
    // as it is.
    const int32_t at = AIModel_RefListFind([self](int32_t j) -> uint32_t & { return DM::ao_Drones(self, j); }, n,
                                           AIModel_Ref(drone));
    if (at < 0) return;
    // Moves the later entries down one place in all three tables together. Removing A from A, B, C
    // leaves B, C and an empty slot, with each vector still beside its drone.
    for (int32_t i = at; i + 1 < n; ++i) {
        DM::ao_Drones(self, i) = DM::ao_Drones(self, i + 1);
        DM::av_Positions(self, i) = DM::av_Positions(self, i + 1);
        DM::av_SecondVectors(self, i) = DM::av_SecondVectors(self, i + 1);
    }
    DM::ao_Drones(self, n - 1) = 0;
    count = n - 1;
    // The track that registration started is cleared only when the last drone has gone.
    if (count == 0) AI_EvalFunc_AITrackClear_C(kDroneTrack);
}

void Morrak_Combat_Manager_fn_GetDroneCount(OBJ_tdst_GameObject *manager, int32_t *out) {
    DM::Procedure scope(manager);
    *out = DM::mi_DroneCount(Self());
}

// Answers the index or -1. A null drone is not searched for, which keeps it from matching an empty
// slot, and it gets the same trace as an unknown one.
void fni_Find_Drone_Index(OBJ_tdst_GameObject *manager, int32_t *out, OBJ_tdst_GameObject *drone) {
    DM::Procedure scope(manager);
    AI_tdst_Instance *self = Self();
    const int32_t n = std::clamp(DM::mi_DroneCount(self), 0, Morrak_Combat_Manager_C_MaxDrones);
    *out = drone ? AIModel_RefListFind([self](int32_t j) -> uint32_t & { return DM::ao_Drones(self, j); }, n,
                                       AIModel_Ref(drone))
                 : -1;
    if (*out < 0)
        AIModel_Trace("Morrak_Combat_Manager : _Morrak_Combat_Manager : fni_Find_Drone_Index(...) : Trying to access a "
                      "drone that is not in the drone list.");
}

// Answers the stored point of the drone, or computes the whole formation anew if there is none yet
// or the centre has moved too far. One computation fills the points of all drones, so the others
// then read theirs from the table.
void Morrak_Combat_Manager_fn_GetDronePoint(OBJ_tdst_GameObject *manager, MATH_tdst_Vector *out,
                                            OBJ_tdst_GameObject *drone, const MATH_tdst_Vector *) {
    DM::Procedure scope(manager);
    AI_tdst_Instance *self = Self();
    int32_t index = -1;
    fni_Find_Drone_Index(manager, &index, drone);
    *out = {};
    // An unlisted drone gets the zero vector.
    if (index < 0) return;
    // The distance is taken from the centre of the last computation, so slow drift adds up. A
    // shift of (1, 0.5) gives 1.25 and keeps the points; (1, 1) gives 2 and renews them.
    if (DM::mi_PointsComputed(self) && DroneDistanceSq(DM::mv_PointsCentre(self), DM::mv_Centre(self)) < kCentreMovedSq) {
        *out = DM::av_Points(self, index);
        return;
    }
    DM::mi_PointsComputed(self) = 1;
    DM::mv_PointsCentre(self) = DM::mv_Centre(self);
    Morrak_Combat_Manager_fn_ComputeFormation(manager, out, index);
}

void Morrak_Combat_Manager_fn_ComputeFormation(OBJ_tdst_GameObject *manager, MATH_tdst_Vector *out, int32_t k) {
    DM::Procedure scope(manager);
    AI_tdst_Instance *self = Self();
    const int32_t n = std::clamp(DM::mi_DroneCount(self), 0, Morrak_Combat_Manager_C_MaxDrones);
    *out = {};
    if (n == 0) return;
    const MATH_tdst_Vector centre = DM::mv_Centre(self);
    const int32_t lead = DroneLead(self, n, k);
    const MATH_tdst_Vector leadAt = DM::av_Positions(self, lead);
    // The direction from the centre to the lead sets the angle of the entire ring, so the other
    // points turn with the lead.
    const MATH_tdst_Vector outward = VectorOps::Scale(VectorOps::Unit(VectorOps::Sub(leadAt, centre)), kRingRadius);
    // The lead counts as one of the n places: with three drones the step is 120 degrees, and the
    // other two points lie at 120 and 240 degrees from it.
    const float step = kFullTurn / float(n);
    MATH_tdst_Vector up{0.0f, 0.0f, 1.0f};
    MATH_tdst_Vector candidates[Morrak_Combat_Manager_C_MaxDrones];
    int32_t turn = 1;
    for (int32_t i = 0; i < n; ++i) {
        if (i == lead) {
            const float d = DroneDistanceSq(leadAt, centre);
            // A lead at 3.5 m has a squared distance of 12.25 and stays where it is; at 2 m or 5 m
            // its point is put on the ring.
            candidates[i] = d < kRingInnerSq || d > kRingOuterSq ? VectorOps::Add(centre, outward) : leadAt;
            continue;
        }
        MATH_tdst_Vector turned{};
        AI_EvalFunc_MATHVecRotate_C(&outward, &up, float(turn) * step, &turned);
        candidates[i] = VectorOps::Add(centre, turned);
        // Counts only the drones other than the lead, so skipping the lead leaves no gap in the
        // angles.
        ++turn;
    }
    bool placed[Morrak_Combat_Manager_C_MaxDrones] = {};
    // The candidates are handed out in order, each to the nearest drone still free. The index of a
    // candidate therefore need not be that of the drone that gets it.
    for (int32_t j = 0; j < n; ++j) {
        int32_t chosen = -1;
        float best = kNoMatchCost;
        for (int32_t i = 0; i < n; ++i) {
            if (placed[i]) continue;
            const float cost = DroneDistanceSq(DM::av_Positions(self, i), candidates[j]);
            // The second condition takes the first free drone whatever its cost, so chosen is a
            // valid index even when all costs exceed the limit. There are as many drones as
            // candidates, so one is always free.
            if (cost < best || chosen < 0) {
                if (cost < best) best = cost;
                chosen = i;
            }
        }
        placed[chosen] = true;
        DM::av_Points(self, chosen) = candidates[j];
    }
    // An index outside the list leaves the zero vector set at the start.
    if (k >= 0 && k < n) *out = DM::av_Points(self, k);
}
