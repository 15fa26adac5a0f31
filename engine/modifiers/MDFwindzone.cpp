// Wind zones; see MDFwindzone.h.
#include "engine/modifiers/MDFwindzone.h"

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORshapelist.h"
#include "engine/world_change.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"
#include "sound/sound_noise.h"

namespace {

MDF_tdst_WindZone *WindZoneOf(const MDF_tdst_Modifier *modifier) {
    return static_cast<MDF_tdst_WindZoneData *>(modifier->p_Data)->pst_Zone;
}

float GameTime() { return ENG_gst_AppLinks.pf_GameTime ? *ENG_gst_AppLinks.pf_GameTime : 0.0f; }

// Offset of the second sideways noise, so the two components differ.
constexpr float kSecondNoise = 46.71f;

} // namespace

void MDF_WindZone_InitDefaults(MDF_tdst_WindZone *zone) {
    *zone = {};
    // The one reference belongs to whoever set the zone up. Fields not named here stay 0, so the
    // wind does not waver until f_DirAmplitude is set.
    zone->l_RefCount = 1;
    zone->f_HalfWidth = 10.0f;
    zone->f_HalfDepth = 10.0f;
    zone->f_MaxStrength = 1.0f;
    zone->f_StrengthFrequency = 1.0f;
    zone->f_DirFrequency = 1.0f;
}

void MDF_WindZone_Init(MDF_tdst_WindZone *zone, OBJ_tdst_GameObject *owner) {
    zone->pst_Owner = owner;
    MATH_tdst_Matrix m = *OBJ_pst_GetAbsoluteMatrix(owner);
    // The scale is taken out of the local copy so that positions brought through the inverse keep
    // world lengths whatever the owner's scale.
    if (m.lType & MATH_Ci_Scale) {
        m.Sx = m.Sy = m.Sz = 0.0f;
        m.lType &= ~MATH_Ci_Scale;
    }
    Matrix_Invert(&zone->st_InvMatrix, &m);
    zone->st_LocalDir = {0, 1, 0};
}

uint32_t MDF_WindZone_LoadSettings(MDF_tdst_WindZone *zone, LOA_tdst_Cursor *cursor) {
    LOA_ReadULong(cursor, 0);
    // The order here is the order in the data; ten floats and the spare word make the 44 bytes
    // returned.
    float *settings[] = {&zone->f_MinStrength, &zone->f_MaxStrength,      &zone->f_LevelRandom, &zone->f_Curve,
                         &zone->f_Jitter,      &zone->f_StrengthFrequency, &zone->f_HalfWidth,   &zone->f_HalfDepth,
                         &zone->f_DirAmplitude, &zone->f_DirFrequency};
    for (float *setting : settings) *setting = LOA_ReadFloat(cursor, 0);
    return 44;
}

void MDF_WindZone_Update(MDF_tdst_WindZone *zone) {
    if (!zone->pst_Owner) return;
    const float t = GameTime();
    const float w =
        NOISE_JitteredWave(t * zone->f_StrengthFrequency, zone->f_Curve, zone->f_Jitter, zone->f_LevelRandom);
    // Blends between the two strengths: with 2 and 6, a wave of 0.5 gives 4.
    const float s = zone->f_MinStrength + w * (zone->f_MaxStrength - zone->f_MinStrength);
    zone->st_LocalDir.x = NOISE_Interpolated1D(t * zone->f_DirFrequency) * zone->f_DirAmplitude;
    zone->st_LocalDir.z = NOISE_Interpolated1D(t * zone->f_DirFrequency + kSecondNoise) * zone->f_DirAmplitude;
    MATH_tdst_Vector d;
    Matrix_TransformVector(&d, OBJ_pst_GetAbsoluteMatrix(zone->pst_Owner), &zone->st_LocalDir);
    const float length = Vec3_Length(&d);
    // Dividing by the length leaves only the direction of d, so neither the sway nor the owner's
    // scale changes the strength: d = (3, 4, 0) with s = 10 gives (6, 8, 0). A zero vector gives
    // no wind instead of a division by zero.
    zone->st_Force = length > 0.0f ? MATH_tdst_Vector{d.x * s / length, d.y * s / length, d.z * s / length}
                                   : MATH_tdst_Vector{0, 0, 0};
}

void MDF_WindZone_Retain(MDF_tdst_WindZone *zone) {
    if (zone) ++zone->l_RefCount;
}

void MDF_WindZone_Release(MDF_tdst_WindZone *zone) {
    if (zone && --zone->l_RefCount <= 0) Mem_Free(zone);
}

void MDF_WindZone_Create(OBJ_tdst_GameObject *, MDF_tdst_Modifier *modifier, void *source) {
    modifier->ul_Flags = MDF_C_Flag_ApplyAtDraw;
    auto *data = static_cast<MDF_tdst_WindZoneData *>(Mem_AllocZeroed(sizeof(MDF_tdst_WindZoneData)));
    auto *zone = static_cast<MDF_tdst_WindZone *>(Mem_AllocZeroed(sizeof(MDF_tdst_WindZone)));
    MDF_WindZone_InitDefaults(zone);
    // A copy takes the settings but not the sharing: the count that came over with the source is
    // put back to 1. The source's owner and inverse matrix stay in the record until
    // MDF_WindZone_Reinit.
    if (source) {
        *zone = *static_cast<const MDF_tdst_WindZoneData *>(source)->pst_Zone;
        zone->l_RefCount = 1;
    }
    data->pst_Zone = zone;
    modifier->p_Data = data;
}

void MDF_WindZone_Destroy(MDF_tdst_Modifier *modifier) {
    MDF_tdst_WindZone *zone = WindZoneOf(modifier);
    // The list entry goes first, since the release may free the zone; when sources still hold it,
    // the record outlives the modifier.
    MDF_Type27List_Remove(zone);
    MDF_WindZone_Release(zone);
    Mem_Free(modifier->p_Data);
    modifier->p_Data = nullptr;
}

void MDF_WindZone_Apply(MDF_tdst_Modifier *modifier, void *) { MDF_WindZone_Update(WindZoneOf(modifier)); }

uint32_t MDF_WindZone_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor) {
    // A marker other than 0 ends the data after 4 bytes and leaves the settings as they were; with
    // 0 the total is 4 + 44 = 48.
    if (LOA_ReadULong(cursor, 0) != 0) return 4;
    return 4 + MDF_WindZone_LoadSettings(WindZoneOf(modifier), cursor);
}

void MDF_WindZone_Reinit(MDF_tdst_Modifier *modifier) {
    MDF_tdst_WindZone *zone = WindZoneOf(modifier);
    MDF_WindZone_Init(zone, modifier->pst_GO);
    MDF_Type27List_Add(zone);
}

MDF_tdst_WindZone *MDF_GetFirstShape(OBJ_tdst_GameObject *object) {
    const MDF_tdst_Modifier *first = MDF_GetChain(object);
    // Only the head of the chain counts: a wind zone behind another modifier gives null. No
    // reference is taken for the caller.
    return first && first->pst_Type && first->pst_Type->ul_Id == 27 && first->p_Data ? WindZoneOf(first) : nullptr;
}
