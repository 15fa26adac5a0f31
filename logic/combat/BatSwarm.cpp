// The bat swarm's procedures: generation, its list of bats, steering steps,
// the linked objects and the saved killed count.
#include "logic/combat/BatSwarm.h"

#include <algorithm>

#include "BatSwarmLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AItype31.h"
#include "base/log.h"
#include "logic/combat/FlightSteering.h"
#include "logic/combat/FlockManager.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"

using namespace VectorOps;
using B = SlotsBatSwarm;

namespace {

constexpr int32_t kShownFlags = 0x8000000 | 0x10000000;
constexpr MATH_tdst_Vector kX{1.0f, 0.0f, 0.0f}, kY{0.0f, 1.0f, 0.0f}, kZ{0.0f, 0.0f, 1.0f};

// Holds the stored count to 0 to 15, so loops and indexes built on it stay inside the position and
// velocity arrays whatever the slot contains.
int32_t Alive(AI_tdst_Instance *self) { return std::clamp(B::mi_Alive(self), 0, BatSwarm_C_Bats); }

void Generate(OBJ_tdst_GameObject *swarm, int32_t *out, int32_t wanted, bool ceiling) {
    B::Procedure scope(swarm);
    AI_tdst_Instance *self = Self();
    // Cuts the request to what the wave still lacks: with a total of 10, 9 generated and 3 wanted,
    // n is 1. mi_Generated isn't advanced here; the generation track adds *out to it.
    const int32_t n = std::max(0, std::min(wanted, B::mi_WaveTotal(self) - B::mi_Generated(self)));
    OBJ_tdst_GameObject *source = AIModel_ResolveRef(B::mo_Source(self));
    MATH_tdst_Vector centre{};
    // Without a separate source the centre is the swarm's initial position, not its current one,
    // because the flight track keeps moving the swarm object onto bat 0.
    if (!source || source == swarm) AI_EvalFunc_OBJInitPosGet_C(swarm, &centre);
    else centre = PositionOf(source);
    const float radius = AI_EvalFunc_COLBVRadiusGet_C(source ? source : swarm);
    for (int32_t k = 0; k < n; ++k) {
        MATH_tdst_Vector at{};
        // The count is read again on each pass because AddBat raises it, so a new bat takes the
        // element just after the live ones.
        if (Flock_ScatterPoint(swarm, centre, radius, ceiling, &at)) BatSwarm_fn_AddBat(swarm, Alive(self), &at);
    }
    *out = n;
}

} // namespace

void BatSwarm_fn_GenerateUnderCeiling(OBJ_tdst_GameObject *swarm, int32_t *out, int32_t wanted) {
    Generate(swarm, out, wanted, true);
}

void BatSwarm_fn_GenerateInSphere(OBJ_tdst_GameObject *swarm, int32_t *out, int32_t wanted) {
    Generate(swarm, out, wanted, false);
}

void BatSwarm_fn_AddBat(OBJ_tdst_GameObject *swarm, int32_t index, const MATH_tdst_Vector *position) {
    B::Procedure scope(swarm);
    AI_tdst_Instance *self = Self();
    if (index < 0 || index >= BatSwarm_C_Bats) return;
    int32_t counted = 0;
    // Counting comes first, so a full swarm returns before any element is switched on. The 1 keeps
    // mi_LastAdded as it was.
    BatSwarm_fn_CountBat(swarm, &counted, 1);
    if (!counted) return;
    AI_EvalFunc_MDFType31ObjectSet_C(swarm, index, 1);
    AI_EvalFunc_MDFType31MatrixSet_C(swarm, index, position, &kX, &kY, &kZ);
    B::mv_BatPosition(self, index) = *position;
    // Clears what an earlier bat may have left in the slot. Move skips a bat with zero velocity,
    // so the new one hangs still until the flight track steers it.
    B::mv_BatVelocity(self, index) = {};
}

void BatSwarm_fn_CountBat(OBJ_tdst_GameObject *swarm, int32_t *out, int32_t keepIndex) {
    B::Procedure scope(swarm);
    AI_tdst_Instance *self = Self();
    const int32_t count = Alive(self);
    *out = 0;
    if (count >= BatSwarm_C_Bats) return;
    if (!keepIndex) B::mi_LastAdded(self) = count;
    B::mi_Alive(self) = count + 1;
    *out = 1;
}

// After a successful call, index holds the bat that followed, so a caller walking the list must
// look at the same index again. Element matrices are not shifted; Move rewrites them from the
// positions as the bats fly.
void BatSwarm_fn_RemoveBat(OBJ_tdst_GameObject *swarm, int32_t *out, int32_t index, int32_t killed) {
    B::Procedure scope(swarm);
    AI_tdst_Instance *self = Self();
    const int32_t count = Alive(self);
    *out = 0;
    if (index < 0 || index >= count) return;
    // The last element goes dark rather than the removed one, since the shift fills the gap: with
    // 5 bats and index 1, element 4 is switched off and bats 2, 3 and 4 become 1, 2 and 3.
    AI_EvalFunc_MDFType31ObjectSet_C(swarm, count - 1, 0);
    for (int32_t j = index; j + 1 < count; ++j) {
        B::mv_BatPosition(self, j) = B::mv_BatPosition(self, j + 1);
        B::mv_BatVelocity(self, j) = B::mv_BatVelocity(self, j + 1);
        // The element's integer, set per group by the wake track, has to travel with its bat.
        AI_EvalFunc_MDFType31IntSet_C(swarm, j, AI_EvalFunc_MDFType31IntGet_C(swarm, j + 1));
    }
    B::mi_Alive(self) = count - 1;
    // StartWave doesn't reset mi_Generated, so lowering it with each removal is what gives a later
    // wave room to generate again.
    B::mi_Generated(self) = std::max(0, B::mi_Generated(self) - 1);
    // Bats that flew away are removed with killed 0, so they stay in the level's remainder and can
    // return in a later wave.
    if (killed) ++B::mi_Killed(self);
    *out = 1;
}

void BatSwarm_fn_Separation(OBJ_tdst_GameObject *swarm, MATH_tdst_Vector *out, int32_t index, float radius2) {
    B::Procedure scope(swarm);
    AI_tdst_Instance *self = Self();
    *out = {};
    const int32_t count = Alive(self);
    if (index < 0 || index >= count) return;
    const MATH_tdst_Vector me = B::mv_BatPosition(self, index);
    for (int32_t j = 0; j < count; ++j) {
        if (j == index) continue;
        const MATH_tdst_Vector away = Sub(me, B::mv_BatPosition(self, j));
        // The test is strict and on squares: with radius2 at 9, a bat 2 units away adds its offset
        // (4 < 9), one exactly 3 away adds nothing. The sum isn't limited here; Steer clamps it.
        if (Dot(away, away) < radius2) *out = Add(*out, away);
    }
}

// out is cleared before velocity is read, so the two must not point to the same vector.
void BatSwarm_fn_Seek(OBJ_tdst_GameObject *swarm, MATH_tdst_Vector *out, const MATH_tdst_Vector *target,
                      const MATH_tdst_Vector *velocity, int32_t index) {
    B::Procedure scope(swarm);
    AI_tdst_Instance *self = Self();
    *out = {};
    if (index < 0 || index >= BatSwarm_C_Bats) return;
    // Scaled to a 60 Hz frame: a dt of 1/60 gives mf_SeekGain itself, a dt of 1/30 twice that.
    const float step = AI_EvalFunc_TIMEGetDt_C() * 60.0f * B::mf_SeekGain(self);
    *out = Flight_Arrive(Sub(*target, B::mv_BatPosition(self, index)), *velocity, step, B::mf_SeekTop(self),
                         B::mf_SeekSlow(self), B::mf_SeekLeast(self));
}

void BatSwarm_fn_ShowLinked(OBJ_tdst_GameObject *swarm, int32_t show) {
    B::Procedure scope(swarm);
    AI_tdst_Instance *self = Self();
    for (int32_t i = 0; i < AI_C_Type31Linked; ++i) {
        OBJ_tdst_GameObject *linked = AIModel_ResolveRef(B::ao_Linked(self, i));
        if (!linked) continue;
        AI_EvalFunc_OBJDisable_C(linked, show ? 0 : 1);
        AI_EvalFunc_OBJHiddenSet_C(linked, show ? 0 : 1);
        AI_EvalFunc_OBJControlFlagsSetMask_C(linked, show ? kShownFlags : 0, show ? 0 : kShownFlags);
    }
}

void BatSwarm_fn_SaveState(OBJ_tdst_GameObject *swarm) {
    B::Procedure scope(swarm);
    AI_tdst_Instance *self = Self();
    if (B::mi_OwnerKey(self) == IO_C_OwnerKeyNotSet) return;
    IO_SaveState(B::mi_OwnerKey(self), "", B::mi_Killed(self));
}

void BatSwarm_fn_LoadState(OBJ_tdst_GameObject *swarm) {
    B::Procedure scope(swarm);
    AI_tdst_Instance *self = Self();
    const int32_t key = B::mi_OwnerKey(self);
    if (key == IO_C_OwnerKeyNotSet) return;
    const IO_tdst_SavedState saved = IO_RestoreState(key, "");
    // With no saved integer mi_Killed keeps its present value.
    if (!saved.b_Integer) return;
    // A count equal to the total is accepted; StartWave then finds nothing remaining and starts no
    // wave.
    if (saved.i_Integer < 0 || saved.i_Integer > B::mi_LevelTotal(self)) {
        LOG_Printf("BatSwarm: the saved killed count %d of key %08X is not within the total %d; the swarm starts "
                   "from 0\n",
                   saved.i_Integer, uint32_t(key), B::mi_LevelTotal(self));
        B::mi_Killed(self) = 0;
        return;
    }
    B::mi_Killed(self) = saved.i_Integer;
}
