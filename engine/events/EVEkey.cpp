// Interpolation-key items; see EVEkey.h.
#include "engine/events/EVEkey.h"

#include "engine/events/EVEkeycodec.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJhierarchy.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/animation/ANIobject.h"
#include "engine/collision/COLstruct.h"
#include "engine/modifiers/GEOtwospheres.h"
#include "engine/events/EVEdata.h"
#include "engine/events/EVEplayer.h"
#include "sdk/MATHs/MATHmatrix.h"
#include "sdk/MATHs/MATHquat.h"
#include "sdk/MATHs/MATHvector.h"

#include <cstring>

namespace {

constexpr uint16_t kMatrix = 0x0004, kGizmo = 0x0020, kSecond = 0x0040;

// An event's key, read once for all the items a play takes from it: its
// flags (EVE_C_NoKey without a key) and the start of its payload (null when
// a packed key lies outside the current track's key buffer).
struct Key {
    const EVE_tdst_Event *event;
    uint16_t flags;
    uint8_t *payload;
};

Key ReadKey(const EVE_tdst_Event *event) {
    const uintptr_t data = event->ul_Data;
    if (!data) return {event, EVE_C_NoKey, nullptr};
    if (!EVE_IsPackedKey(data))
        return {event, reinterpret_cast<const EVE_tdst_KeyRecord *>(data)->uw_KeyFlags,
                reinterpret_cast<uint8_t *>(data) + 4};
    // A packed key lies in the key buffer of the play context's current track.
    const EVE_tdst_Track *track = EVE_gst_Play.pst_Track;
    Key key{event, EVE_PackedKeyFlags(data), nullptr};
    if (track && track->pc_KeyBuffer && event >= track->pst_AllEvents &&
        event < track->pst_AllEvents + track->uw_NumEvents)
        key.payload = EVE_PackedKeyPayload(track, event);
    return key;
}

uint32_t VectorBytes(uint16_t flags) { return 12u * (flags & 3); }

// Offsets of the items in the payload, by the key's flags.
uint32_t MatrixAt(uint16_t flags) { return VectorBytes(flags); }
uint32_t QuaternionAt(uint16_t flags) { return VectorBytes(flags) + (flags & kMatrix ? 68 : 0); }
uint32_t SecondAt(uint16_t flags) { return (flags & 3) ? VectorBytes(flags) : (flags & kMatrix) ? 68 : 16; }
uint32_t CurveAt(uint16_t flags) { return QuaternionAt(flags) + (flags & EVE_C_KeyFlag_Quaternion ? 16 : 0); }

// The item at offset when the key has it (a bit of need among its flags).
uint8_t *Item(const Key &key, uint16_t need, uint32_t offset) {
    if (key.flags == EVE_C_NoKey || !(key.flags & need) || !key.payload) return nullptr;
    return key.payload + offset;
}

const float *Translation(const Key &key) { return reinterpret_cast<const float *>(Item(key, 3, 0)); }

// The stored forms other than four floats.
void DecodeCompressedQuaternion(uint16_t flags, const uint8_t *slot, float out[4]) {
    if (flags & 0x0800) {
        for (int i = 0; i < 4; ++i) out[i] = float(int8_t(slot[i])) * 0.007874016f;
    } else if (flags & 0x1000) {
        int16_t v[4];
        std::memcpy(v, slot, 8);
        EVE_QuatFrom16(v, out);
    } else if (flags & 0x2000) {
        for (int i = 0; i < 4; ++i) {
            const uint8_t *b = slot + 3 * i;
            float magnitude = float(uint32_t(b[0] & 0x7F) << 16 | uint32_t(b[1]) << 8 | b[2]) * 1.1920930e-7f;
            out[i] = b[0] & 0x80 ? -magnitude : magnitude;
        }
    }
}

// Inline, as KeyRotation below: every rotation key reads two quaternions.
[[gnu::always_inline]] inline void DecodeQuaternion(const Key &key, float out[4]) {
    const uint8_t *slot = Item(key, EVE_C_KeyFlag_Quaternion, QuaternionAt(key.flags));
    if (!slot) {
        out[0] = out[1] = out[2] = 0.0f;
        out[3] = 1.0f;
    } else if (!(key.flags & 0x3800)) {
        std::memcpy(out, slot, 16);
    } else {
        DecodeCompressedQuaternion(key.flags, slot, out);
    }
}

float EvalTimeCurve(const Key &key, float time) {
    const uint32_t *slot = reinterpret_cast<const uint32_t *>(Item(key, EVE_C_KeyFlag_Curve, CurveAt(key.flags)));
    if (!slot) return time;
    uint32_t n;
    std::memcpy(&n, slot, 4);
    if (!n) return time;
    // Words after the count: s0, t1, s1, ..., t(n-1), s(n-1); t0 is 0.
    auto word = [&](uint32_t i) {
        float f;
        std::memcpy(&f, slot + 1 + i, 4);
        return f;
    };
    auto slope = [&](uint32_t k) { return word(2 * k); };
    auto start = [&](uint32_t k) { return k ? word(2 * k - 1) : 0.0f; };
    float sum = 0.0f;
    uint32_t k = 0;
    while (k + 1 < n && start(k + 1) <= time) {
        sum += (start(k + 1) - start(k)) * slope(k);
        ++k;
    }
    return sum + (time - start(k)) * slope(k);
}

} // namespace

uint16_t EVE_KeyFlags(const EVE_tdst_Event *event) { return ReadKey(event).flags; }

float *EVE_KeyTranslationSlot(const EVE_tdst_Event *event) { return reinterpret_cast<float *>(Item(ReadKey(event), 3, 0)); }

void *EVE_KeyMatrixSlot(const EVE_tdst_Event *event) {
    const Key key = ReadKey(event);
    return Item(key, kMatrix, MatrixAt(key.flags));
}

void *EVE_KeyQuaternionSlot(const EVE_tdst_Event *event) {
    const Key key = ReadKey(event);
    return Item(key, EVE_C_KeyFlag_Quaternion, QuaternionAt(key.flags));
}

void *EVE_KeySecondRotationSlot(const EVE_tdst_Event *event) {
    const Key key = ReadKey(event);
    return Item(key, kSecond, SecondAt(key.flags));
}

uint32_t *EVE_KeyTimeCurveSlot(const EVE_tdst_Event *event) {
    const Key key = ReadKey(event);
    return reinterpret_cast<uint32_t *>(Item(key, EVE_C_KeyFlag_Curve, CurveAt(key.flags)));
}

void EVE_GetKeyQuaternion(float out[4], const EVE_tdst_Event *event) { DecodeQuaternion(ReadKey(event), out); }

void EVE_SetKeyQuaternion(const EVE_tdst_Event *event, const float q[4]) {
    const Key key = ReadKey(event);
    // A compressed form has no room for four floats.
    if (key.flags & 0x3800) return;
    if (void *slot = Item(key, EVE_C_KeyFlag_Quaternion, QuaternionAt(key.flags))) std::memcpy(slot, q, 16);
}

float EVE_EvalTimeCurve(const EVE_tdst_Event *event, float time) { return EvalTimeCurve(ReadKey(event), time); }

namespace {

bool Mirrored(const EVE_tdst_Event *event) { return event->uw_Flags & EVE_C_EventFlag_SharedKey; }

void Mirror(MATH_tdst_Quaternion *q) {
    q->y = -q->y;
    q->z = -q->z;
}

// The key's rotation as a quaternion (its matrix or its stored quaternion).
[[gnu::always_inline]] inline void KeyRotation(const Key &key, bool second, MATH_tdst_Quaternion *q) {
    if (second) {
        const void *slot = Item(key, kSecond, SecondAt(key.flags));
        if (key.flags & kMatrix)
            Quat_FromMatrix(q, static_cast<const MATH_tdst_Matrix *>(slot));
        else
            std::memcpy(q, slot, 16);
    } else if (key.flags & kMatrix) {
        Quat_FromMatrix(q, reinterpret_cast<const MATH_tdst_Matrix *>(Item(key, kMatrix, MatrixAt(key.flags))));
    } else {
        DecodeQuaternion(key, &q->x);
    }
    if (Mirrored(key.event)) Mirror(q);
}

MATH_tdst_Vector KeyPoint(const Key &key) {
    const float *p = Translation(key);
    MATH_tdst_Vector v{p[0], p[1], p[2]};
    if (Mirrored(key.event)) v.x = -v.x;
    return v;
}

void ToSink(const MATH_tdst_Quaternion *q) {
    if (EVE_gst_Play.pst_RotationSink) *EVE_gst_Play.pst_RotationSink = *q;
}

// The matrix the object's keys move: its local one under a father.
MATH_tdst_Matrix *CurrentMatrix(OBJ_tdst_GameObject *object) {
    OBJ_tdst_Hierarchy *hierarchy = OBJ_HierarchyOf(object);
    return hierarchy && hierarchy->pst_Father ? &hierarchy->st_LocalMatrix : object->pst_Matrices;
}

// Some track of the list up to the current one drives the object and starts
// by capturing its extra matrix: the object's keys are then relative to it.
bool KeysFollowExtraMatrix(OBJ_tdst_GameObject *object) {
    const EVE_tdst_ListTracks *list = EVE_gst_Play.pst_List;
    if (!list) return false;
    for (const EVE_tdst_Track *track = list->pst_AllTracks; track < list->pst_AllTracks + list->uw_NumTracks;
         ++track) {
        OBJ_tdst_GameObject *driven = track->pst_GO ? track->pst_GO : EVE_gst_Play.pst_Owner;
        if (driven == object && track->uw_NumEvents && track->pst_AllEvents &&
            EVE_EventKind(&track->pst_AllEvents[0]) == EVE_C_Event_InterpolationKey &&
            (track->pst_AllEvents[0].uw_Flags & EVE_C_EventFlag_ExtraMatrix))
            return true;
        if (track == EVE_gst_Play.pst_Track) break;
    }
    return false;
}

// A gizmo hangs from the track object while its keys say so, else from its own father.
void SetGizmoFather(OBJ_tdst_GameObject *gizmo, OBJ_tdst_GameObject *trackObject, bool toTrackObject) {
    OBJ_tdst_Hierarchy *hierarchy = OBJ_HierarchyOf(gizmo);
    OBJ_tdst_GameObject *father = toTrackObject ? trackObject : AI_GetHierarchyFirstWord(gizmo);
    if (hierarchy->pst_Father == father) return;
    ANI_ReparentExtraMatrix(gizmo, father);
    hierarchy->pst_Father = father;
    OBJ_HierarchyComputeLocal(gizmo);
}

// local = global x inverse(father's global), made orthonormal.
void LocalFromGlobal(OBJ_tdst_GameObject *object, const MATH_tdst_Matrix *global, const MATH_tdst_Matrix *father) {
    MATH_tdst_Matrix inverse, local;
    Matrix_Invert(&inverse, father);
    Matrix_Mul(&local, global, &inverse);
    Matrix_Orthonormalize(&local);
    OBJ_HierarchyOf(object)->st_LocalMatrix = local;
}

// The object's global matrix from its chain of locals (its own matrix at the top).
MATH_tdst_Matrix GlobalOf(OBJ_tdst_GameObject *object) {
    MATH_tdst_Matrix global = *object->pst_Matrices;
    if (OBJ_tdst_Hierarchy *hierarchy = OBJ_HierarchyOf(object); hierarchy && hierarchy->pst_Father)
        OBJ_HierarchyComputeGlobal(object, &global, 1);
    return global;
}

// The bone above the gizmo is placed so that both bones keep their lengths
// and the gizmo stays where its key put it.
void TwoBoneReach(OBJ_tdst_GameObject *gizmo) {
    OBJ_tdst_GameObject *middle = OBJ_GetInitialFather(gizmo);
    OBJ_tdst_GameObject *root = OBJ_GetInitialFather(middle);
    if (!OBJ_HierarchyOf(gizmo) || !OBJ_HierarchyOf(middle) || !root) return;
    MATH_tdst_Matrix rootGlobal = GlobalOf(root), middleGlobal = GlobalOf(middle), gizmoGlobal = GlobalOf(gizmo);
    float upper = Vec3_Length(&OBJ_GetInitMatrix(middle)->T);
    float lower = Vec3_Length(&OBJ_GetInitMatrix(gizmo)->T);
    GEO_TwoSpheresIntersectPoint(&rootGlobal, &middleGlobal, &gizmoGlobal, upper, lower);
    if (OBJ_tdst_Hierarchy *hierarchy = OBJ_HierarchyOf(root); hierarchy && hierarchy->pst_Father) {
        MATH_tdst_Matrix father = GlobalOf(hierarchy->pst_Father);
        LocalFromGlobal(root, &rootGlobal, &father);
    }
    LocalFromGlobal(middle, &middleGlobal, &rootGlobal);
    if (OBJ_tdst_GameObject *father = OBJ_HierarchyOf(gizmo)->pst_Father) {
        MATH_tdst_Matrix fatherGlobal = GlobalOf(father);
        LocalFromGlobal(gizmo, &gizmoGlobal, &fatherGlobal);
    }
}

// Where a key's rotation goes: a whole matrix (as the key's matrix, or as a
// quaternion's rotation with no scale), or only the three rotation rows of a
// matrix whose scale, translation and type word stay; and, for a gizmo of a
// blending owner (gizmo >= 0), the quaternion to its slot of the play context.
struct RotationOut {
    MATH_tdst_Matrix *m;
    bool rowsOnly;
    int gizmo = -1;

    void FromMatrix(const void *key) const {
        if (rowsOnly)
            Matrix_CopyRotation(m, static_cast<const MATH_tdst_Matrix *>(key));
        else
            std::memcpy(static_cast<void *>(m), key, sizeof(MATH_tdst_Matrix));
        if (gizmo >= 0) EVE_gst_Play.ul_GizmoRotationsSet &= ~(uint64_t(1) << gizmo);
    }
    void FromQuat(const MATH_tdst_Quaternion *q) const {
        if (rowsOnly)
            Matrix_SetRotationRows(m, q);
        else
            Matrix_FromQuat(m, q);
        if (gizmo >= 0) {
            EVE_gst_Play.pst_GizmoRotations[gizmo] = *q;
            EVE_gst_Play.ul_GizmoRotationsSet |= uint64_t(1) << gizmo;
        }
    }
};

void SetRotationFromKey(const RotationOut &out, const Key &key, bool second) {
    MATH_tdst_Quaternion q;
    if (key.flags & kMatrix) {
        out.FromMatrix(second ? Item(key, kSecond, SecondAt(key.flags)) : Item(key, kMatrix, MatrixAt(key.flags)));
        if (!Mirrored(key.event)) return;
        Quat_FromMatrix(&q, out.m);
        Mirror(&q);
    } else if (key.flags & EVE_C_KeyFlag_Quaternion) {
        KeyRotation(key, second, &q);
        if (!out.rowsOnly) out.m->lType = 0;
    } else {
        return;
    }
    out.FromQuat(&q);
    ToSink(&q);
}

// Where a play stands in key k0: the time reached (through its curve when it
// has one), its length, whether it moves towards what follows (it lasts and
// is not held) and, while it does and its end is not reached, u = t / d.
struct KeyTime {
    float t, d, u;
    bool moves;
};

KeyTime TimeIn(const EVE_tdst_Event *k0, float t) {
    KeyTime time{t, EVE_Seconds(k0->uw_Duration), 0.0f, k0->uw_Duration != 0 && !(k0->uw_Flags & EVE_C_EventFlag_Hold)};
    if (time.moves && t < time.d) time.u = t / time.d;
    return time;
}

// k1's flags are its own even when it is an empty event. arc, when given,
// keeps the slerp's set-up for the next frames of the same pair. Inlined into
// the key player, which knows where the rotation goes.
[[gnu::always_inline]] inline void InterpolateKeyRotation(const RotationOut &out, const Key &k0, const Key &k1, const KeyTime &time,
                            MATH_tdst_SlerpArc *arc) {
    const uint16_t flags = k0.flags, flags1 = k1.flags;
    if (flags == EVE_C_NoKey || !(flags & (kMatrix | EVE_C_KeyFlag_Quaternion))) return;
    const bool second = flags & kSecond;
    const bool towardsNext = second || (flags1 != EVE_C_NoKey && (flags1 & (kMatrix | EVE_C_KeyFlag_Quaternion)));
    if (!time.moves || !towardsNext) return SetRotationFromKey(out, k0, false);
    if (time.t >= time.d) return second ? SetRotationFromKey(out, k0, true) : SetRotationFromKey(out, k1, false);
    MATH_tdst_Quaternion q0, q1, q;
    KeyRotation(k0, false, &q0);
    KeyRotation(second ? k0 : k1, second, &q1);
    if (arc)
        Quat_SlerpWithArc(&q, &q0, &q1, time.u, arc);
    else
        Quat_Slerp(&q, &q0, &q1, time.u, true);
    out.FromQuat(&q);
    ToSink(&q);
}

// The key after k0 in its track (the first after the last when the track
// loops, else k0 itself).
const EVE_tdst_Event *NextKeyEvent(EVE_tdst_Track *track, const EVE_tdst_TrackRun *run, const EVE_tdst_Event *k0) {
    const uint16_t index = run->uw_CurrentEvent;
    if (index + 1 < track->uw_NumEvents) return EVE_GetEvent(track, run, index + 1u);
    if (track->uw_Flags & EVE_C_TrackFlag_Loop) return EVE_GetEvent(track, run, 0);
    return k0;
}

// The point of k0 towards the next key's (or its own end point) at its time:
// along the line or the curve of its control points.
MATH_tdst_Vector InterpolateKeyPoint(const Key &k0, const Key &k1, uint16_t flags1, const KeyTime &time) {
    const uint16_t flags = k0.flags;
    MATH_tdst_Vector a = KeyPoint(k0), result = a;
    if (!(flags1 & 3) || !time.moves) return result;
    MATH_tdst_Vector b;
    if (flags & kSecond) {
        const float *p = reinterpret_cast<const float *>(Item(k0, kSecond, SecondAt(flags)));
        b = {p[0], p[1], p[2]};
    } else {
        b = KeyPoint(k1);
    }
    if (time.t >= time.d) return b;
    const float *c = Translation(k0);
    float u = time.u, w = 1.0f - u;
    float wa, wb, w1 = 0, w2 = 0;
    switch (flags & 3) {
    case 1: wa = w, wb = u; break;
    case 2: wa = w * w, w1 = 2 * w * u, wb = u * u; break;
    default: wa = w * w * w, w1 = 3 * w * w * u, w2 = 3 * w * u * u, wb = u * u * u; break;
    }
    float *out = &result.x;
    const float *pa = &a.x, *pb = &b.x;
    for (int i = 0; i < 3; ++i) {
        out[i] = wa * pa[i] + wb * pb[i];
        if ((flags & 3) >= 2) out[i] += w1 * c[3 + i];
        if ((flags & 3) == 3) out[i] += w2 * c[6 + i];
    }
    return result;
}

} // namespace

void EVE_SetRotationFromKey(MATH_tdst_Matrix *destination, const EVE_tdst_Event *key, int second) {
    SetRotationFromKey({destination, false}, ReadKey(key), second != 0);
}

void EVE_InterpolateKeyRotation(OBJ_tdst_GameObject *, MATH_tdst_Matrix *destination, const EVE_tdst_Event *k0,
                                const EVE_tdst_Event *k1, float t) {
    InterpolateKeyRotation({destination, false}, ReadKey(k0), ReadKey(k1), TimeIn(k0, t), nullptr);
}

void EVE_PlayInterpolationKey(EVE_tdst_Event *event) {
    EVE_tdst_PlayContext &play = EVE_gst_Play;
    EVE_tdst_Track *track = play.pst_Track;
    OBJ_tdst_GameObject *trackObject = play.pst_TrackObject;
    if (!track || !play.pst_Run || !trackObject) return;
    // Each key's flags and payload are read once here for every item taken below.
    const Key k0 = ReadKey(event);
    const uint16_t flags = k0.flags;
    if (flags == EVE_C_NoKey) return;
    bool gizmo = track->uw_Gizmo != EVE_C_Gizmo_Object;
    OBJ_tdst_GameObject *target = gizmo ? ANI_GizmoObject(trackObject, track->uw_Gizmo) : trackObject;
    if (!target) return;
    // A bone keeping its own matrix is moved by keys only when a pose is refreshed.
    if (gizmo && (target->ul_ControlFlags & OBJ_C_ControlFlag_KeepBoneMatrix) && !EVE_gi_PoseRefresh) return;
    OBJ_tdst_Hierarchy *hierarchy = OBJ_HierarchyOf(target);
    bool local = play.i_LocalWriteEnable && hierarchy && hierarchy->pst_Father;
    MATH_tdst_Matrix *destination = local ? &hierarchy->st_LocalMatrix : target->pst_Matrices;

    EVE_tdst_TrackRun *run = play.pst_Run;
    const Key k1 = ReadKey(NextKeyEvent(track, run, event));
    uint16_t kind1 = EVE_EventKind(k1.event);
    if (kind1 != 0 && kind1 != EVE_C_Event_InterpolationKey) return;
    if (kind1 == EVE_C_Event_InterpolationKey && k1.flags == EVE_C_NoKey) return;
    // An empty next event moves no point (its rotation flags still count).
    const uint16_t flags1 = kind1 == 0 ? 0 : k1.flags;

    const KeyTime time = TimeIn(event, flags & EVE_C_KeyFlag_Curve ? EvalTimeCurve(k0, run->f_Time) : run->f_Time);
    bool gizmoKey = flags & kGizmo;
    if (gizmo && local) SetGizmoFather(target, trackObject, gizmoKey);

    // Keys of a gizmo hanging from the track object, and the object's own keys
    // after an extra-matrix capture, are relative to the extra matrix (for the
    // object's own keys, the one the play context names: a player may play
    // them against its own reference, or against none to read a bare pose).
    MATH_tdst_Matrix *extra = gizmo ? OBJ_GetExtraMatrix(trackObject) : play.pst_ExtraMatrix;
    MATH_tdst_Matrix reference;
    bool relative = false;
    if (extra && gizmo && OBJ_GetHierarchyFather(target) == trackObject) {
        MATH_tdst_Matrix inverse;
        Matrix_Invert(&inverse, CurrentMatrix(trackObject));
        Matrix_Mul(&reference, extra, &inverse);
        relative = true;
    } else if (extra && !gizmo && KeysFollowExtraMatrix(trackObject)) {
        reference = *extra;
        relative = true;
    }

    if (flags & 3) {
        MATH_tdst_Vector result = InterpolateKeyPoint(k0, k1, flags1, time);
        if (!gizmo && play.pst_TranslationSink) *play.pst_TranslationSink = result;
        if (relative) Matrix_TransformVertex(&result, &reference, &result);
        destination->T = result;
        destination->lType |= 0x2;
        OBJ_tdst_Collision *collision = !gizmo && (event->uw_Flags & EVE_C_EventFlag_Hold) && target->pst_Extended
                                            ? target->pst_Extended->pst_Collision
                                            : nullptr;
        if (collision && (target->ul_IdentityFlags & OBJ_C_IdentityFlag_ZoneSetA) && collision->pst_ZoneSet &&
            collision->pst_ZoneSet->pst_MatrixCopy) {
            MATH_tdst_Vector at = result;
            if (local) Matrix_TransformVertex(&at, hierarchy->pst_Father->pst_Matrices, &result);
            collision->pst_ZoneSet->pst_MatrixCopy->T = at;
        }
    }
    if (flags & (kMatrix | EVE_C_KeyFlag_Quaternion)) {
        // The blend's slot of a bone of the owner's skeleton.
        const int slot = gizmo && play.pst_GizmoRotations && trackObject == play.pst_Owner && track->uw_Gizmo < 64
                             ? int(track->uw_Gizmo)
                             : -1;
        if (relative) {
            MATH_tdst_Matrix rotation, turned;
            Matrix_SetIdentity(&rotation);
            InterpolateKeyRotation({&rotation, false}, k0, k1, time, &run->st_Arc);
            Matrix_Mul(&turned, &rotation, &reference);
            Matrix_CopyRotation(destination, &turned);
            if (slot >= 0) play.ul_GizmoRotationsSet &= ~(uint64_t(1) << slot);
        } else {
            // Only the rotation rows change: straight into the destination.
            InterpolateKeyRotation({destination, true, slot}, k0, k1, time, &run->st_Arc);
        }
        destination->lType |= 0x4;
    }
    if (gizmo && gizmoKey && (flags & 3)) {
        // The reach turns the bone and its fathers after their keys.
        TwoBoneReach(target);
        play.ul_GizmoRotationsSet = 0;
    }
}

void EVE_PreallocKeyEvents(EVE_tdst_Track *track, const EVE_tdst_TrackRun *run, uint16_t kind, uint16_t keyFlags) {
    uint16_t ring = run->uw_RingSize;
    if (!ring || !track->pst_AllEvents) return;
    auto size = uint16_t(4 + VectorBytes(keyFlags) + (keyFlags & kMatrix ? 68 : 0) + (keyFlags & EVE_C_KeyFlag_Quaternion ? 16 : 0));
    Mem_Free(track->pc_KeyBuffer);
    track->pc_KeyBuffer = static_cast<uint8_t *>(Mem_AllocZeroed(uint32_t(ring) * size));
    for (uint16_t i = 0; i < ring; ++i) {
        uint8_t *record = track->pc_KeyBuffer + size_t(i) * size;
        EVE_tdst_KeyRecord head{size, keyFlags};
        std::memcpy(record, &head, 4);
        track->pst_AllEvents[i].uw_Flags = kind;
        track->pst_AllEvents[i].ul_Data = reinterpret_cast<uintptr_t>(record);
    }
}
