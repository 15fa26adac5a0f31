// Sound zones (modifier type 15): a box or a sphere placed by the owner's
// matrix, with an enter list of sound events started when the listener or
// the hero comes in and a leave list started when both have gone out. A
// leave shape larger than the enter shape holds a zone entered. In plane
// mode the zone is split by the owner's second axis instead: inside it the
// hero crossing to the front starts the enter list, to the back the leave
// list. The zones run in the world frame's frame pass, main thread.
//
// Entries of kinds 0, 3, 4 and 5 make their event the sound-event manager's
// state of that number; kind 1 plays in the voices group, any other in the
// effects group, at the zone (object position kind 1, the zone's centre) or,
// with flag 0x08, without position. Events are resolved at load: the
// event's word, or while the sound engine takes editor ids the editor id
// itself; an id the sound project does not hold becomes 0 and is skipped.
#pragma once

#include <cstdint>

#include "engine/modifiers/MDFstruct.h"
#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

constexpr uint32_t MDF_C_Type15 = 15;
constexpr uint32_t MDF_C_SoundZone_Inside = 0x01, MDF_C_SoundZone_NoPosition = 0x08, MDF_C_SoundZone_Plane = 0x10,
                   MDF_C_SoundZone_Front = 0x20, MDF_C_SoundZone_Back = 0x40;
constexpr uint8_t MDF_C_SoundZone_Box = 1, MDF_C_SoundZone_Sphere = 2;

struct MDF_tdst_SoundZoneBox {
    MATH_tdst_Vector st_Min, st_Max; // in the owner's space
};
struct MDF_tdst_SoundZoneSphere {
    MATH_tdst_Vector st_Centre; // in the owner's space
    float f_Radius;
};
// Kind 1 a box, 2 a sphere, any other no zone (and no data).
struct MDF_tdst_SoundZoneShape {
    uint8_t uc_Kind;
    void *p_Data;
};

struct MDF_tdst_SoundZoneData {
    uint32_t ul_Flags;
    uint32_t ul_EnterCount;
    int32_t *dl_EnterKinds;
    int32_t *dl_EnterEvents;
    uint32_t ul_LeaveCount;
    int32_t *dl_LeaveKinds;
    int32_t *dl_LeaveEvents;
    MDF_tdst_SoundZoneShape st_EnterShape;
    MDF_tdst_SoundZoneShape *pst_LeaveShape; // the enter shape when the two are one
};

void MDF_SoundZone_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source);
// Frees the record; the modifier is left disabled.
void MDF_SoundZone_Destroy(MDF_tdst_Modifier *modifier);
// The zone test of one frame.
void MDF_SoundZone_Apply(MDF_tdst_Modifier *modifier, void *owner);
// Body size and version, then the version's body (1 to 3); another version
// is skipped by its size with a logged line. A body size past the data, a
// count past it or a body longer than its size refuses the payload.
uint32_t MDF_SoundZone_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor);
// Enables the zone again and returns it to outside (or neither side).
void MDF_SoundZone_Reinit(MDF_tdst_Modifier *modifier);
// Name map: MDF_Type15Stop = MDF_SoundZone_ForceLeave.
// An inside zone starts its leave list (not in plane mode); the zone is then
// outside. The flags read at entry, or the leave list's success when it started.
uint32_t MDF_SoundZone_ForceLeave(MDF_tdst_Modifier *modifier);
// Name map: MDF_Type15Position = MDF_SoundZone_GetCentre.
// A box's middle or a sphere's centre, in the owner's space; out is left as
// it was for a zone of no kind.
void MDF_SoundZone_GetCentre(const MDF_tdst_SoundZoneData *zone, float *out);
// Name map: AI_EvalFunc_WORSoundZonesReset_C = MDF_CloseWorldSoundModifiers.
// ForceLeave on every sound zone of every object of the world at that index
// of the world table (the script built-in that resets a world's sound zones).
void MDF_CloseWorldSoundModifiers(int world);
