// The sound listener; see SNDITFstart.h. Positions and velocities of its
// objects are read as the group callbacks read them.
#include "engine/sound/SNDITFstart.h"

#include "base/memory/allocator.h"
#include "engine/script_links.h"
#include "sdk/MATHs/MATHblend.h"
#include "sound/sound_interface.h"

#include <new>

namespace {

CSoundListener *g_pListener = nullptr;

void ListenerPositionOf(const OBJ_tdst_GameObject *object, float *out) { SNDITF_ObjectPosition(SNDITF_ObjectKey(object), out); }
void VelocityOf(const OBJ_tdst_GameObject *object, float *out) { SNDITF_ObjectVelocity(SNDITF_ObjectKey(object), out); }

// The negated row of the orientation object's matrix, or the fallback.
void Direction(const OBJ_tdst_GameObject *object, int row, float x, float y, float z, float *out) {
    // Only an axis read from an object is negated, (0, 0.6, 0.8) to (0, -0.6, -0.8); the fallback
    // is written as given.
    if (!object) {
        out[0] = x;
        out[1] = y;
        out[2] = z;
        return;
    }
    (row == 0 ? SNDITF_ObjectAxis0 : SNDITF_ObjectAxis1)(SNDITF_ObjectKey(object), out);
    for (int i = 0; i < 3; ++i) out[i] = -out[i];
}

} // namespace

// Only the first call builds the listener; later ones return it with its current objects. Without
// an actor table both objects stay null, and Direction then writes its fallback axes.
CSoundListener *CSoundListener::Create() {
    if (g_pListener) return g_pListener;
    void *memory = Allocator::Allocate(Mem_GetDefaultAllocator(), sizeof(CSoundListener));
    g_pListener = new (memory) CSoundListener();
    OBJ_tdst_GameObject **actors = ENG_gst_ScriptLinks.ppst_MainActors;
    g_pListener->m_Object = g_pListener->m_Orientation = actors ? actors[0] : nullptr;
    return g_pListener;
}

void CSoundListener::Destroy() {
    if (!g_pListener) return;
    // Create used placement new on allocator memory, so the destructor runs by hand before
    // Mem_Free; a plain delete would not match.
    g_pListener->~CSoundListener();
    Mem_Free(g_pListener);
    g_pListener = nullptr;
}

CSoundListener *CSoundListener::GetInstance() { return g_pListener; }

void CSoundListener::SetObject(OBJ_tdst_GameObject *object) {
    m_Object = object;
    // A null second object switches the blend off, so the old m_Factor goes unread; m_Orientation
    // stays as it was.
    m_Second = nullptr;
}

void CSoundListener::SetObjectPair(OBJ_tdst_GameObject *first, OBJ_tdst_GameObject *second, float factor) {
    m_Object = first;
    m_Second = second;
    m_Factor = factor;
}

void CSoundListener::GetPosition(float *out) const {
    ListenerPositionOf(m_Object, out);
    if (!m_Second) return;
    MATH_tdst_Vector first{out[0], out[1], out[2]}, second, blend;
    ListenerPositionOf(m_Second, &second.x);
    // With factor 0.25, x values 10 and 20 blend to 20 + (10 - 20) x 0.25 = 17.5; factor 1 gives
    // the first object.
    Vec3_Blend(&blend, &first, &second, m_Factor);
    out[0] = blend.x;
    out[1] = blend.y;
    out[2] = blend.z;
}

void CSoundListener::GetVelocity(float *out) const {
    VelocityOf(m_Object, out);
    if (!m_Second) return;
    float second[3];
    VelocityOf(m_Second, second);
    // A plain average that ignores m_Factor: speeds 4 and 0 give 2 even when the position sits
    // wholly on one object.
    for (int i = 0; i < 3; ++i) out[i] = (out[i] + second[i]) * 0.5f;
}

void CSoundListener::GetOrientation1(float *out) const { Direction(m_Orientation, 1, 0.0f, 1.0f, 0.0f, out); }
void CSoundListener::GetOrientation2(float *out) const { Direction(m_Orientation, 0, 1.0f, 0.0f, 0.0f, out); }
