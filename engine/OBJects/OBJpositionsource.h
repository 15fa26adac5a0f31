// Position sources: the small objects an extended record may hold to say which
// wind blows on the object (uc_MiscFlags 0x10: one linked game object whose
// first modifier's wind zone gives the force; 0x20: up to two zones that the
// shared zone list adds and removes, whose mean force is the answer).
//
// Zones belong to the wind-zone modifiers (MDFwindzone.h); a source that holds
// one has raised its reference count and releases it when it lets go. Sources
// come from allocator 2 and are freed with OBJ_PositionSource_Destroy. Engine
// thread only.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;
struct MDF_tdst_WindZone;

class OBJ_PositionSource {
public:
    virtual ~OBJ_PositionSource() = default;
    virtual int Kind() const { return 0; }
    virtual void Refresh() {}
    // 1 with the wind force in out; 0 when the source holds no zone.
    virtual int GetPosition(MATH_tdst_Vector *) { return 0; }
};

class OBJ_SingleObjectSource : public OBJ_PositionSource {
public:
    ~OBJ_SingleObjectSource() override;
    int Kind() const override { return 1; }
    void Refresh() override;
    int GetPosition(MATH_tdst_Vector *out) override;

    OBJ_tdst_GameObject *m_pLinked = nullptr; // filled by the key loader
    MDF_tdst_WindZone *m_pShape = nullptr;
};

class OBJ_TwoShapeSource : public OBJ_PositionSource {
public:
    static constexpr int kSlots = 2;
    ~OBJ_TwoShapeSource() override;
    int Kind() const override { return 2; }
    void Refresh() override;
    int GetPosition(MATH_tdst_Vector *out) override;
    // The slot of a shape already held, else 2 after storing and retaining it.
    int AddShape(MDF_tdst_WindZone *shape);
    void RemoveShape(MDF_tdst_WindZone *shape);

    uint32_t m_ulTimeStamp = 0;
    MDF_tdst_WindZone *m_apShapes[kSlots] = {};
    int m_iRotating = 0;

private:
    void ReleaseAll();
};

OBJ_SingleObjectSource *OBJ_PositionSource_CreateSingle();
OBJ_TwoShapeSource *OBJ_PositionSource_CreateTwoShapes();
void OBJ_PositionSource_Destroy(OBJ_PositionSource *source);

// The shape query of the object: its position source, null without an extended record.
OBJ_PositionSource *OBJ_GetShapeQuery(const OBJ_tdst_GameObject *object);
