// The callbacks the sound library calls about game objects; see
// SNDITFstart.h. They only read objects and never fail: an object without
// the record they read gives zero vectors, 0 or the library's defaults.
#include "engine/sound/SNDITFstart.h"

#include "base/memory/address32.h"
#include "engine/OBJects/OBJsoundslots.h"
#include "engine/collision/COLreportquery.h"
#include "engine/collision/DYNobject.h"
#include "engine/collision/DYNspeed.h"
#include "engine/modifiers/MDFsoundzone.h"
#include "engine/modifiers/MDFcloth.h"
#include "engine/modifiers/MDFinstances.h"
#include "engine/modifiers/MDFstruct.h"
#include "engine/script_links.h"
#include "engine/time_recorder.h"
#include "engine/WORld/WORkeylist.h"
#include "engine/WORld/WORworld.h"
#include "sdk/MATHs/MATHvector.h"
#include "sound/sound_interface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Answers the sound library's questions about an object, named by a 32-bit key, and about the
// listener. Each object query first turns the key into a pointer, then reads the matrix, dynamics,
// modifiers or sound parameters, and falls back to a neutral answer when a record is absent.
// Results go into buffers owned by the caller or come back as small clamped integers. Nothing is
// kept between calls.
constexpr uint32_t kRollOffDefault = 1, kNoSecondDistance = 2;

// The key is the object's address as a 32-bit word, with -1 kept for no object. The key itself is
// not checked against living objects, so it must belong to one that still exists.
OBJ_tdst_GameObject *ObjectOf(int32_t key) { return key == -1 ? nullptr : Mem_WordTo<OBJ_tdst_GameObject>(uint32_t(key)); }

void Put(float *out, float x, float y, float z) {
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

void Row(int32_t key, int row, float *out) {
    if (!out) return;
    const OBJ_tdst_GameObject *object = ObjectOf(key);
    if (!object || !object->pst_Matrices) return Put(out, 0, 0, 0);
    const MATH_tdst_Matrix &m = *object->pst_Matrices;
    if (row == 0) Put(out, m.Ix, m.Iy, m.Iz);
    else if (row == 1) Put(out, m.Jx, m.Jy, m.Jz);
    else Put(out, m.Kx, m.Ky, m.Kz);
}

// The identity flag is tested before the extended pointer is followed; both must be present.
SoundParam *ParamOf(const OBJ_tdst_GameObject *object) {
    if (!object || !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtendedObject) || !object->pst_Extended) return nullptr;
    return object->pst_Extended->pst_Sound;
}

void CopyName(const char *name, char *buffer, int32_t size) {
    // The size must be positive before the subtraction below: a size of 0 would turn -1 into a
    // huge unsigned length.
    if (!buffer || size <= 0) return;
    // One byte is kept for the terminator, so "Ghost Object" in a buffer of 6 becomes "Ghost".
    const size_t length = std::min(std::strlen(name), size_t(size - 1));
    std::memcpy(buffer, name, length);
    buffer[length] = 0;
}

// Clamps while the value is still 64 bits wide, so a large number ends at the upper limit instead
// of wrapping when narrowed.
int32_t ClampToRange(int64_t value, int32_t high) { return int32_t(std::clamp<int64_t>(value, 0, high)); }

} // namespace

void SNDITF_ObjectPosition(int32_t key, float *out) {
    const OBJ_tdst_GameObject *object = ObjectOf(key);
    if (!object || !object->pst_Matrices) return Put(out, 0, 0, 0);
    const MATH_tdst_Vector &t = object->pst_Matrices->T;
    Put(out, t.x, t.y, t.z);
}

void SNDITF_ObjectVelocity(int32_t key, float *out) {
    const OBJ_tdst_GameObject *object = ObjectOf(key);
    const DYN_tdst_Dynamics *dyn = object ? DYN_DynamicsOf(object) : nullptr;
    if (!dyn) return Put(out, 0, 0, 0);
    MATH_tdst_Vector speed;
    AI_DYNSpeedVectorGet(dyn, &speed);
    Put(out, speed.x, speed.y, speed.z);
}

void SNDITF_ObjectAxis0(int32_t key, float *out) { Row(key, 0, out); }
void SNDITF_ObjectAxis1(int32_t key, float *out) { Row(key, 1, out); }
void SNDITF_ObjectAxis2(int32_t key, float *out) { Row(key, 2, out); }

// Each output is optional. Only the level carries a real value; the two factors of 1 change
// nothing when multiplied in.
void SNDITF_GroupLevelFactors(int32_t, SoundEvent *, float *level, float *b, float *c) {
    if (level) *level = SNDITF_GetGlobalLevel();
    if (b) *b = 1.0f;
    if (c) *c = 1.0f;
}

int32_t SNDITF_ObjectProperty(int32_t key, int32_t selector) {
    OBJ_tdst_GameObject *object = ObjectOf(key);
    if (!object) return 0;
    if (selector == 0) {
        // The filters are tried in this order and the first non-zero material type wins, so a
        // contact under 0x40 hides one under 0x80.
        for (int32_t filter : {0x40, 0x80, 0x100000})
            if (int type = COL_GetReportMaterialType(object, WOR_gpst_CurrentWorld, filter)) return type;
        return 0;
    }
    if (selector == 1) {
        const SoundParam *param = ParamOf(object);
        return param ? int32_t(param->ul_Sixth) : 0;
    }
    return 0;
}

int32_t SNDITF_MultiLayerParameter(int32_t key, int32_t selector, int32_t) {
    OBJ_tdst_GameObject *object = ObjectOf(key);
    if (!object) return 0;
    switch (selector) {
    case 0: return ClampToRange(int64_t(MDF_Type18MeanOffset(object)), 20);
    case 1: {
        const DYN_tdst_Dynamics *dyn = DYN_DynamicsOf(object);
        if (!dyn) return 0;
        MATH_tdst_Vector speed;
        AI_DYNSpeedVectorGet(dyn, &speed);
        // Rounded to the nearest whole number, then limited: a speed of 7.6 gives 8 and one of 35
        // gives 20.
        return ClampToRange(std::llround(Vec3_Length(&speed)), 20);
    }
    // Normal speed 1.0 gives 50, and 2.0 or more gives 100. Without a time recorder the answer is
    // 0.
    case 2: return g_pTimeRecorder ? ClampToRange(int64_t(g_pTimeRecorder->f_PlaybackSpeed * 50.0f), 100) : 0;
    case 3: {
        uint32_t count = 0, maximum = 0;
        // A maximum of zero is turned away here because it is the divisor below.
        if (!MDF_Type31Counts(object, &count, &maximum) || maximum == 0) return 0;
        // A whole percentage, rounded down: 3 of 8 gives 300 / 8 = 37. The product is formed in 64
        // bits so that a large count cannot overflow.
        return ClampToRange(int64_t(uint64_t(count) * 100u / maximum), 100);
    }
    default: return 0;
    }
}

// The "sector" of this test is the object's world and the hero sector's list
// is the hero's mute list, which names worlds (the script sectors keep no
// list of sectors): a source is cut when the world the hero stands on mutes
// its world. An object in no world gives the key -1.
int32_t SNDITF_ObjectSectorTest(int32_t key, Microphone *) {
    OBJ_tdst_GameObject *object = ObjectOf(key);
    OBJ_tdst_GameObject **actors = ENG_gst_ScriptLinks.ppst_MainActors;
    // A source without an object and the two main actors always pass. The object is known to be
    // non-null when it is compared, so an empty actor entry cannot match it.
    if (!object || (actors && (object == actors[0] || object == actors[1]))) return 1;
    return WOR_IsWorldAudible(object->pst_World ? object->pst_World->ul_WorldKey : uint32_t(-1));
}

void SNDITF_ObjectPositionByKind(int32_t key, int32_t kind, float *out) {
    OBJ_tdst_GameObject *object = ObjectOf(key);
    if (!out || !object) return;
    // Zeroed before the kind is looked at, so an unknown kind, a missing zone or a missing slot
    // table leaves the origin. With no object the buffer is not touched at all.
    Put(out, 0, 0, 0);
    if (kind == 1 && (object->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtendedObject)) {
        if (MDF_tdst_Modifier *zone = MDF_FindModifier(object, MDF_C_Type15, 1, 0))
            MDF_SoundZone_GetCentre(static_cast<const MDF_tdst_SoundZoneData *>(zone->p_Data), out);
    } else if (kind == 2) {
        if (const CObjectSlotTable *table = CObjectSlotTable::GetInstance()) table->GetPosition(object, out);
    }
}

// A return of 0 leaves `out` unwritten and tells the library to use its defaults; on 1, four
// floats are written.
int32_t SNDITF_ObjectRollOff(int32_t key, float *out) {
    const SoundParam *param = ParamOf(ObjectOf(key));
    if (!param || (uint32_t(param->l_First) & kRollOffDefault)) return 0;
    out[0] = param->f_Second;
    // With the flag set, -1 is passed in place of the stored distance.
    out[1] = (uint32_t(param->l_First) & kNoSecondDistance) ? -1.0f : param->f_Third;
    out[2] = param->f_Fourth;
    out[3] = param->f_Fifth;
    return 1;
}

// Only the key is compared; the object is never looked up, so the name is a fixed label for the
// kind of sound.
void SNDITF_EffectObjectName(int32_t key, char *buffer, int32_t size) {
    CopyName(key == -1 ? "Ghost Object" : "Perso:", buffer, size);
}
void SNDITF_VoiceObjectName(int32_t key, char *buffer, int32_t size) {
    CopyName(key == -1 ? "Ghost Object" : "Lips:", buffer, size);
}
void SNDITF_MusicObjectName(int32_t, char *buffer, int32_t size) { CopyName("music ???", buffer, size); }

// The listener may not exist; the origin then stands in for its position.
void SNDITF_ListenerPosition(Microphone *, float *out) {
    if (const CSoundListener *listener = CSoundListener::GetInstance()) listener->GetPosition(out);
    else Put(out, 0, 0, 0);
}
void SNDITF_ListenerVelocity(Microphone *, float *out) {
    if (const CSoundListener *listener = CSoundListener::GetInstance()) listener->GetVelocity(out);
    else Put(out, 0, 0, 0);
}
// The fallback is the unit Y axis. Together with the unit X axis of SNDITF_ListenerOrientation2 it
// forms a perpendicular pair, which a zero vector would not.
void SNDITF_ListenerOrientation1(Microphone *, float *out) {
    if (const CSoundListener *listener = CSoundListener::GetInstance()) listener->GetOrientation1(out);
    else Put(out, 0, 1, 0);
}
void SNDITF_ListenerOrientation2(Microphone *, float *out) {
    if (const CSoundListener *listener = CSoundListener::GetInstance()) listener->GetOrientation2(out);
    else Put(out, 1, 0, 0);
}
