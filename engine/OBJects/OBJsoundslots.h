// Object sound positions: four effect sounds, each started on a game object
// at a point of its own frame, so the sound moves and turns with the object
// after it starts (a particle's impact on a moving generator).
//
// The sound library asks for the point through the groups' reference-position
// callback with reference kind 2 (SNDITF_ObjectPositionByKind) and places it
// with the object's axes and translation; the table keeps the point in that
// same frame. The sound start-up creates the table and the close destroys it;
// the world reset frees every slot. A slot is free while its handle is -1,
// and a slot whose sound ended is freed by the next Add. The sound start-up
// and close call it the engine's sound-point table. Main thread only.
#pragma once

#include <cstdint>

#include "engine/OBJects/OBJstruct.h"
#include "sound/sound_interface.h"

struct CObjectSlot {
    OBJ_tdst_GameObject *pst_Object; // null: free
    int i_Handle;                    // -1: free
    MATH_tdst_Vector st_Position;    // in the object's frame
};

class CObjectSlotTable {
public:
    static constexpr int C_Slots = 4;
    // The table with its slots free; an existing table is kept.
    static CObjectSlotTable *Create();
    static void Destroy();
    // Null before Create and after Destroy.
    static CObjectSlotTable *GetInstance();

    void Reset();
    // Frees the slots whose sound no longer plays.
    void Purge();
    // Starts the sound on the object in the effects group, heard at the
    // world position from wherever the object goes. 0 (nothing starts) when
    // the object already has a playing slot, when no slot is free, or when the
    // sound does not start; else 1.
    int Add(SoundEditorId sound, OBJ_tdst_GameObject *object, const MATH_tdst_Vector *position);
    // The object's slot position into out (three floats), zero without a slot.
    void GetPosition(const OBJ_tdst_GameObject *object, float *out) const;

    CObjectSlot m_Slots[C_Slots];
};
