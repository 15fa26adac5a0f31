// The rope's swing, its quarter turn and the operations scripts call on a
// rope; see MDFrope.h.
#include <cmath>
#include <cstdlib>

#include "base/log.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/frame_time.h"
#include "engine/modifiers/MDFnoise.h"
#include "engine/modifiers/MDFrope.h"
#include "sound/sound_interface.h"

namespace {

// Swings a rope about its pivot and turns the swing plane by quarter turns about the owner's Z
// axis. MDF_Rope_Grab holds a point, the swing calls drive the shared st_Swing, and
// MDF_Rope_SetDirection steers. On a step MDF_Rope_PlaceHeldPoint turns the swing angle into
// positions, while MDF_Rope_StepTurn carries the owner and the hanging objects round. The axis and
// mirror flags tie these together: they choose the rotation axis and, through MDF_Rope_Sign, the
// sign between script directions and swing angles.
constexpr float kSwingQuarterTurn = 1.5707964f;
// Floor for the slowing part of a quarter turn: a speed cut to zero before the last angle is
// covered would leave the turn running for ever.
constexpr float kLeastTurnSpeed = 0.2f;
constexpr float kStartAcceleration = 5.5f;

MATH_tdst_Vector *RopePointPosition(MDF_tdst_RopePoint &p) { return MDF_Rope_PointPosition(&p); }

// The point whose object is the given one; stored points have none.
MDF_tdst_RopePoint *RopePointOf(const MDF_tdst_RopeData *rope, const OBJ_tdst_GameObject *object) {
    // The object is tested in the loop condition because a null one would otherwise match the
    // first stored point.
    for (uint32_t i = 0; object && i < rope->ul_NbPoints; ++i)
        if (rope->dst_Points[i].pst_Object == object) return &rope->dst_Points[i];
    return nullptr;
}

// With several held points the lowest index wins; pausing and turning use this one alone, while
// MDF_Rope_PlaceHeldPoint goes through them all.
MDF_tdst_RopePoint *FirstHeld(MDF_tdst_RopeData *rope) {
    for (uint32_t i = 0; i < rope->ul_NbPoints; ++i)
        if (rope->dst_Points[i].ul_Kind == MDF_C_RopeKind_Held) return &rope->dst_Points[i];
    return nullptr;
}

int PlaySwingSound(MDF_tdst_RopeData *rope, uint32_t sound) {
    return SNDITF_PlayEventAt(rope->pst_Owner, SNDITF_C_Effects, sound, 0);
}

// The swing angles of a held point: the side of its direction from the pivot
// against the owner's reference axis, before and now.
void MeasureSwing(MDF_tdst_RopeData *rope, MDF_tdst_RopePoint &p) {
    const MATH_tdst_Vector *at = RopePointPosition(p);
    if (!at || !p.pst_Pivot) return;
    const MATH_tdst_Vector &pivot = p.pst_Pivot->pst_Matrices->T;
    // The reference row is the one the rope does not swing along: the owner's Y row for an X rope,
    // the X row otherwise.
    const MATH_tdst_Vector axis = Matrix_GetRow(rope->pst_Owner->pst_Matrices,
                                                (rope->ul_Flags & MDF_C_Rope_AxisX) ? 1 : 0);
    auto angle = [&](const MATH_tdst_Vector &from) {
        MATH_tdst_Vector d;
        Vec3_Sub(&d, &from, &pivot);
        Vec3_NormalizeOrZero(&d, &d);
        // With the owner's axes along the world's, an X rope and d = (0.5, 0, -0.866), side is (0,
        // -0.5, 0), its product with the Y row -0.5 and the angle -0.524, or -30 degrees. A point
        // lying on its pivot gives a zero d and so angle 0.
        const MATH_tdst_Vector side{d.y, -d.x, 0.0f};
        // Rounding can push the product just past 1, where asin gives NaN, so it is clamped first.
        return std::asin(std::fmax(-1.0f, std::fmin(1.0f, Vec3_Dot(&side, &axis))));
    };
    rope->st_Swing.m_fPrevAngle = angle(p.st_PrevPos);
    rope->st_Swing.m_fAngle = angle(*at);
}

// The owner's matrix about the pivot.
MATH_tdst_Matrix PivotFrame(const MDF_tdst_RopeData *rope, const OBJ_tdst_GameObject *pivot) {
    MATH_tdst_Matrix m = *rope->pst_Owner->pst_Matrices;
    // The rotation stays the owner's; only the origin moves to the pivot.
    if (pivot != rope->pst_Owner) m.T = pivot->pst_Matrices->T;
    return m;
}

void SetMirrored(MDF_tdst_RopeData *rope, bool negative) {
    if (negative)
        rope->ul_Flags |= MDF_C_Rope_Mirrored;
    else
        rope->ul_Flags &= ~MDF_C_Rope_Mirrored;
}

void StartTurn(MDF_tdst_RopeData *rope, float sense, float total, float ramp) {
    // Written as a negated test so that NaN times are refused too. A refusal returns before any
    // field changes, so a turn already running goes on.
    if (!(ramp > 0.0f && ramp < total)) {
        LOG_Printf("[Warning] MDF_Rope: a quarter turn needs a ramp time between 0 and %f, not %f\n", total, ramp);
        return;
    }
    rope->ul_Flags |= MDF_C_Rope_Turning;
    rope->f_TurnSpeed = 0.0f;
    rope->f_TurnAngle = 0.0f;
    // Speeding up for ramp, cruising and slowing for ramp covers accel * ramp * (total - ramp),
    // which has to equal the quarter turn. Total 1 and ramp 0.25 give an acceleration of 8.38 and
    // a top speed of 2.09.
    rope->f_TurnAccel = sense * kSwingQuarterTurn / ((total - ramp) * ramp);
    // The angle covered while speeding up, made positive by the second use of sense; 0.262 in the
    // same example, so 0.262 + 1.047 + 0.262 makes 1.571.
    rope->f_TurnRampAngle = sense * rope->f_TurnAccel * ramp * ramp * 0.5f;
}

} // namespace

int MDF_Rope_Sign(const MDF_tdst_RopeData *rope) {
    const bool x = rope->ul_Flags & MDF_C_Rope_AxisX, mirrored = rope->ul_Flags & MDF_C_Rope_Mirrored;
    // An X rope gives -1 and a Y rope 1, and mirroring flips either; this matches the sign that
    // MeasureSwing gives an angle.
    return x != mirrored ? -1 : 1;
}

void MDF_Rope_SyncSwingFromPoints(MDF_tdst_RopeData *rope) {
    rope->ul_Flags &= ~MDF_C_Rope_Released;
    for (uint32_t i = 0; i < rope->ul_NbPoints; ++i) {
        MDF_tdst_RopePoint &p = rope->dst_Points[i];
        if (p.ul_Kind == MDF_C_RopeKind_Held && p.pst_Pivot) {
            // The angles must be measured before SyncFromValues takes them over. There is one
            // swing for the whole rope, so the last held point with a pivot decides.
            MeasureSwing(rope, p);
            rope->st_Swing.SyncFromValues();
        }
    }
}

void MDF_Rope_Grab(MDF_tdst_RopeData *rope, OBJ_tdst_GameObject *object, const MATH_tdst_Vector *direction) {
    // With both axis bits cleared, SetDirection picks an axis afresh and returns before it can
    // start a turn, which is why the zero times passed to it do no harm.
    rope->ul_Flags &= ~(MDF_C_Rope_AxisX | MDF_C_Rope_AxisY);
    MDF_Rope_SetDirection(rope, direction, 0.0f, 0.0f);
    MDF_tdst_RopePoint *found = nullptr;
    uint32_t j = 0;
    MDF_tdst_RopePoint *points = rope->dst_Points;
    for (uint32_t i = 0; i < rope->ul_NbPoints; ++i) {
        MDF_tdst_RopePoint &p = points[i];
        if (p.ul_Kind == MDF_C_RopeKind_Held) {
            // The object is held already: its point stays held, and with found null the function
            // returns below without touching the swing.
            if (p.pst_Object == object && object) {
                found = nullptr;
                continue;
            }
            p.ul_Kind = MDF_C_RopeKind_Free;
            if (i > 0 && points[i - 1].ul_Kind == MDF_C_RopeKind_Follower)
                points[i - 1].ul_Kind = MDF_C_RopeKind_Free;
            else if (i + 1 < rope->ul_NbPoints && points[i + 1].ul_Kind == MDF_C_RopeKind_Follower)
                points[i + 1].ul_Kind = MDF_C_RopeKind_Free;
        } else if ((p.ul_Kind == MDF_C_RopeKind_Free || p.ul_Kind == MDF_C_RopeKind_Follower) && object &&
                   p.pst_Object == object) {
            // The match is only noted here and made held after the loop, once the other held
            // points have been let go. Without a pivot it stays free.
            p.ul_Kind = MDF_C_RopeKind_Free;
            found = &p;
            j = i;
        }
    }
    // A null object matches no point, so such a call lets go of the held points and ends here.
    if (!found || !found->pst_Pivot) return;
    found->ul_Kind = MDF_C_RopeKind_Held;
    // The points before the held one become followers, which MDF_Rope_PlaceHeldPoint gives targets
    // on the straight line to the pivot.
    for (uint32_t k = 0; k < j; ++k) points[k].ul_Kind = MDF_C_RopeKind_Follower;
    // Needs the axis flag set by SetDirection above, since the measured side depends on it.
    MeasureSwing(rope, *found);
    rope->st_Swing.SyncFromValues();
}

void MDF_Rope_Release(MDF_tdst_RopeData *rope) {
    for (uint32_t i = 0; i < rope->ul_NbPoints; ++i)
        if (rope->dst_Points[i].ul_Kind & MDF_C_RopeKind_Held) rope->dst_Points[i].ul_Kind = MDF_C_RopeKind_Free;
    // Without an axis bit the next SetDirection chooses one at once instead of turning towards it.
    rope->ul_Flags &= ~(MDF_C_Rope_AxisX | MDF_C_Rope_AxisY | MDF_C_Rope_Mirrored | MDF_C_Rope_Turning);
    rope->st_Swing.Stop();
}

// A drop stops the swing and nothing more: the points keep their places,
// speeds and kinds, and the released flag lets the step pull them down to
// hang below their pivots. Clearing the points as well would throw a rope
// swinging out back to its rest line in one frame.
void MDF_Rope_Drop(MDF_tdst_RopeData *rope) {
    rope->st_Swing.Stop();
    // While this flag is set MDF_Rope_PlaceHeldPoint does nothing; the next StartSwing or SetSwing
    // measures the swing from the points and clears it.
    rope->ul_Flags |= MDF_C_Rope_Released;
    rope->l_SoundHandle = PlaySwingSound(rope, MDF_C_RopeSound_Drop);
}

void MDF_Rope_SetSwingPaused(MDF_tdst_RopeData *rope, int paused) {
    if (!paused) {
        rope->ul_Flags &= ~MDF_C_Rope_Paused;
        return;
    }
    MDF_tdst_RopePoint *held = FirstHeld(rope);
    if (!held) return;
    // Equal positions mean equal angles in MeasureSwing, so the held point carries no motion into
    // the pause.
    if (const MATH_tdst_Vector *at = RopePointPosition(*held)) held->st_PrevPos = *at;
    // Each call with a nonzero value mirrors the phase again, even when the rope is paused
    // already, so repeating the call has an effect.
    rope->st_Swing.MirrorPhase();
    rope->ul_Flags |= MDF_C_Rope_Paused;
}

void MDF_Rope_StartSwing(MDF_tdst_RopeData *rope, float direction) {
    // After a drop the points have moved without the swing, so its angles are taken from them
    // before it starts.
    if (rope->ul_Flags & MDF_C_Rope_Released) MDF_Rope_SyncSwingFromPoints(rope);
    // The product is cut to a whole number towards zero: direction 1 on an unmirrored X rope
    // arrives as -1, and 0.6 as 0.
    rope->st_Swing.Start(int32_t(float(MDF_Rope_Sign(rope)) * direction), kStartAcceleration);
}

void MDF_Rope_SetSwing(MDF_tdst_RopeData *rope, int32_t direction, float accelerationTime, float ramp,
                       float timeScale) {
    if (rope->ul_Flags & MDF_C_Rope_Released) MDF_Rope_SyncSwingFromPoints(rope);
    rope->st_Swing.Init(MDF_Rope_Sign(rope) * direction, accelerationTime, ramp, timeScale);
    rope->l_SoundHandle = PlaySwingSound(rope, MDF_C_RopeSound_SetSwing);
}

void MDF_Rope_SetDirection(MDF_tdst_RopeData *rope, const MATH_tdst_Vector *direction, float totalTime,
                           float rampTime) {
    const MATH_tdst_Matrix *m = rope->pst_Owner->pst_Matrices;
    const MATH_tdst_Vector xAxis = Matrix_GetRow(m, 0), yAxis = Matrix_GetRow(m, 1);
    const float u = Vec3_Dot(direction, &xAxis), v = Vec3_Dot(direction, &yAxis);
    // A gain set through MDF_Rope_SetTurnGain lasts only until the next call here, MDF_Rope_Grab's
    // included.
    rope->f_TurnGain = 1.0f;
    const bool mirrored = rope->ul_Flags & MDF_C_Rope_Mirrored;
    // No axis chosen yet: the larger component decides, a tie going to Y, and its sign sets the
    // mirror flag.
    if (!(rope->ul_Flags & (MDF_C_Rope_AxisX | MDF_C_Rope_AxisY))) {
        if (std::fabs(v) < std::fabs(u)) {
            rope->ul_Flags = (rope->ul_Flags | MDF_C_Rope_AxisX) & ~MDF_C_Rope_AxisY;
            SetMirrored(rope, u < 0.0f);
        } else {
            rope->ul_Flags = (rope->ul_Flags | MDF_C_Rope_AxisY) & ~MDF_C_Rope_AxisX;
            SetMirrored(rope, v < 0.0f);
        }
        return;
    }
    // Along the current axis only the mirror flag changes; a direction across it, or a tie, starts
    // a turn. The axis bit then stays as it is, because the turn rotates the owner's own axes.
    // From +X to +Y the sense is 1, from -X to +Y it is -1.
    if (rope->ul_Flags & MDF_C_Rope_AxisX) {
        if (std::fabs(v) < std::fabs(u))
            SetMirrored(rope, u < 0.0f);
        else
            StartTurn(rope, (!mirrored && v > 0.0f) || (mirrored && v < 0.0f) ? 1.0f : -1.0f, totalTime, rampTime);
        return;
    }
    if (std::fabs(u) < std::fabs(v))
        SetMirrored(rope, v < 0.0f);
    else
        StartTurn(rope, (mirrored && u > 0.0f) || (!mirrored && u < 0.0f) ? 1.0f : -1.0f, totalTime, rampTime);
}

void MDF_Rope_SetTurnGain(MDF_tdst_RopeData *rope, float gain) { rope->f_TurnGain = gain; }
float MDF_Rope_GetTurnSpeed(const MDF_tdst_RopeData *rope) { return rope->f_TurnSpeed; }
float MDF_Rope_GetSwingSpeed(const MDF_tdst_RopeData *rope) {
    return float(MDF_Rope_Sign(rope)) * rope->st_Swing.GetSpeed(TIM_gf_FrameDelta);
}
float MDF_Rope_GetSwingValue(const MDF_tdst_RopeData *rope) {
    return float(MDF_Rope_Sign(rope)) * rope->st_Swing.NormalisedAngle();
}
float MDF_Rope_GetSwingAmplitude(const MDF_tdst_RopeData *rope) { return rope->st_Swing.m_fAmplitude; }
float MDF_Rope_GetSwingRamp(const MDF_tdst_RopeData *rope) { return rope->st_Swing.m_fRamp; }
int MDF_Rope_HasSwingTurned(const MDF_tdst_RopeData *rope) { return rope->st_Swing.m_bTurned; }

int MDF_Rope_TestFixedAfterObject(const MDF_tdst_RopeData *rope, const OBJ_tdst_GameObject *object) {
    bool passed = false;
    for (uint32_t i = 0; i < rope->ul_NbPoints; ++i) {
        const MDF_tdst_RopePoint &p = rope->dst_Points[i];
        // Set before the kind is tested, so a fixed point holding the object itself counts as
        // well.
        if (object && p.pst_Object == object) passed = true;
        if (passed && p.ul_Kind == MDF_C_RopeKind_Fixed) return 3;
    }
    return 1;
}

OBJ_tdst_GameObject *MDF_Rope_GetPointPivot(const MDF_tdst_RopeData *rope, const OBJ_tdst_GameObject *object) {
    const MDF_tdst_RopePoint *p = RopePointOf(rope, object);
    return p ? p->pst_Pivot : nullptr;
}

void MDF_Rope_AddForce(MDF_tdst_RopeData *rope, const OBJ_tdst_GameObject *object, const MATH_tdst_Vector *force) {
    // Forces add up on the point; an object that is not on the rope is ignored.
    if (MDF_tdst_RopePoint *p = RopePointOf(rope, object)) Vec3_Add(&p->st_Force, &p->st_Force, force);
}

void MDF_Rope_PlaceHeldPoint(MDF_tdst_RopeData *rope, float dt) {
    if ((rope->ul_Flags & (MDF_C_Rope_Released | MDF_C_Rope_Paused)) || !rope->ul_NbPoints) return;
    MDF_tdst_RopePoint *points = rope->dst_Points;
    bool stepped = false;
    for (uint32_t i = 0; i < rope->ul_NbPoints; ++i) {
        MDF_tdst_RopePoint &p = points[i];
        if (p.ul_Kind != MDF_C_RopeKind_Held) continue;
        // The swing advances once per call however many points are held, and not at all when none
        // is.
        if (!stepped) {
            rope->st_Swing.Step(dt);
            stepped = true;
        }
        MATH_tdst_Vector *at = RopePointPosition(p);
        if (!p.pst_Pivot || !at) continue;
        const float length = MDF_Rope_GetPivotDistance(rope, i);
        // Saved before the new position is written through the same pointer.
        p.st_PrevPos = *at;
        MATH_tdst_Matrix m = PivotFrame(rope, p.pst_Pivot);
        // With neither axis bit set the frame is not rotated and the point hangs straight below
        // its pivot.
        if (rope->ul_Flags & MDF_C_Rope_AxisY)
            Matrix_RotateX(&m, rope->st_Swing.m_fAngle);
        else if (rope->ul_Flags & MDF_C_Rope_AxisX)
            Matrix_RotateY(&m, rope->st_Swing.m_fAngle);
        const MATH_tdst_Vector below{0, 0, -length};
        Matrix_TransformVertex(at, &m, &below);
        if (i > 0 && points[i - 1].ul_Kind == MDF_C_RopeKind_Follower) {
            // The limit k <= i keeps the unsigned index from wrapping below zero.
            for (uint32_t k = 1; k <= i && points[i - k].ul_Kind == MDF_C_RopeKind_Follower; ++k) {
                MDF_tdst_RopePoint &f = points[i - k];
                if (const MATH_tdst_Vector *fat = RopePointPosition(f)) f.st_PrevPos = *fat;
                // Counts back up the rope from the held point: with length 4 and segments of 1, k
                // = 1 gives z = -3 and k = 4 gives 0, the pivot itself. Only the target is written
                // here, not the position.
                const MATH_tdst_Vector along{0, 0, float(k) * rope->f_SegmentLength - length};
                Matrix_TransformVertex(&f.st_Target, &m, &along);
            }
        } else if (i + 1 < rope->ul_NbPoints && points[i + 1].ul_Kind == MDF_C_RopeKind_Follower) {
            MDF_tdst_RopePoint &f = points[i + 1];
            if (MATH_tdst_Vector *fat = RopePointPosition(f)) {
                f.st_PrevPos = *fat;
                // A follower after the held point is placed directly, one segment further along
                // the same line.
                const MATH_tdst_Vector further{0, 0, -length - rope->f_SegmentLength};
                Matrix_TransformVertex(fat, &m, &further);
            }
        }
    }
}

void MDF_Rope_StepTurn(MDF_tdst_RopeData *rope, float dt) {
    // A gain of zero or less holds the turn where it is; the flag and the speed are kept for
    // later.
    if (!(rope->ul_Flags & MDF_C_Rope_Turning) || !(rope->f_TurnGain > 0.0f)) return;
    const float a = std::fabs(rope->f_TurnAngle);
    if (a < rope->f_TurnRampAngle) {
        rope->f_TurnSpeed += rope->f_TurnAccel * dt;
    } else if (a > kSwingQuarterTurn - rope->f_TurnRampAngle) {
        // For a negative turn speed and acceleration are both negative, so the subtraction brings
        // the speed towards zero in either sense.
        const float slower = rope->f_TurnSpeed - rope->f_TurnAccel * dt;
        if (std::fabs(slower) > kLeastTurnSpeed) rope->f_TurnSpeed = slower;
    }
    float delta = rope->f_TurnSpeed * rope->f_TurnGain * dt;
    rope->f_TurnAngle += delta;
    if (rope->f_TurnAngle > kSwingQuarterTurn) {
        // Trims the last step so the rotations add up to exactly a quarter: at angle 1.60 after a
        // step of 0.05, delta falls to about 0.021.
        delta += kSwingQuarterTurn - rope->f_TurnAngle;
        rope->ul_Flags &= ~MDF_C_Rope_Turning;
    } else if (rope->f_TurnAngle < -kSwingQuarterTurn) {
        delta -= rope->f_TurnAngle + kSwingQuarterTurn;
        rope->ul_Flags &= ~MDF_C_Rope_Turning;
    }
    MDF_tdst_RopePoint *held = FirstHeld(rope);
    if (!held || !held->pst_Pivot) return;
    OBJ_tdst_GameObject *pivot = held->pst_Pivot;
    MATH_tdst_Matrix m = PivotFrame(rope, pivot), inverse;
    // The inverse has to be taken before the rotation, as it leads from the world into the old
    // frame.
    Matrix_Invert(&inverse, &m);
    Matrix_RotateZ(&m, delta);
    // The owner keeps its position; only its axes turn.
    Matrix_CopyRotation(rope->pst_Owner->pst_Matrices, &m);
    for (uint32_t i = 0; i < rope->ul_NbPoints; ++i) {
        MDF_tdst_RopePoint &p = rope->dst_Points[i];
        if (p.pst_Pivot != pivot || !p.pst_Object || p.pst_Object == pivot) continue;
        MATH_tdst_Matrix local, turned;
        // Into the old frame and out through the turned one, so each object goes round the pivot
        // rigidly.
        Matrix_Mul(&local, p.pst_Object->pst_Matrices, &inverse);
        Matrix_Mul(&turned, &local, &m);
        *p.pst_Object->pst_Matrices = turned;
        MATH_tdst_Vector prev;
        // The previous position goes round as well, otherwise the turn would look like speed of
        // the point.
        Matrix_TransformVertex(&prev, &inverse, &p.st_PrevPos);
        Matrix_TransformVertex(&p.st_PrevPos, &m, &prev);
    }
}
