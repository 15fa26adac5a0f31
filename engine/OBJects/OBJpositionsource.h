// Position sources: the small objects an extended record may hold to say where
// the object is taken to be (uc_MiscFlags 0x10: one linked game object whose
// first modifier's shape gives the position; 0x20: up to two shapes that the
// modifier services add and remove, whose mean is the position).
//
// Shapes belong to the modifier services; a source that holds one has raised
// its use count and drops it when it lets go, and the last release frees the
// shape through its owner allocator. Sources come from allocator 2 and are
// freed with OBJ_PositionSource_Destroy. Engine thread only.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

// A shared shape as sources see it: its use count, then its position.
struct OBJ_tdst_Shape {
    int32_t l_UseCount;
    MATH_tdst_Vector st_Position;
};

void OBJ_RetainShape(OBJ_tdst_Shape *shape);
// Drops the use count; at zero the shape is freed.
void OBJ_ReleaseShape(OBJ_tdst_Shape *shape);

class OBJ_PositionSource {
public:
    virtual ~OBJ_PositionSource() = default;
    virtual int Kind() const { return 0; }
    virtual void Refresh() {}
    // 1 with the position in out; 0 when the source knows none.
    virtual int GetPosition(MATH_tdst_Vector *) { return 0; }
};

class OBJ_SingleObjectSource : public OBJ_PositionSource {
public:
    ~OBJ_SingleObjectSource() override;
    int Kind() const override { return 1; }
    void Refresh() override;
    int GetPosition(MATH_tdst_Vector *out) override;

    OBJ_tdst_GameObject *m_pLinked = nullptr; // filled by the key loader
    OBJ_tdst_Shape *m_pShape = nullptr;
};

class OBJ_TwoShapeSource : public OBJ_PositionSource {
public:
    static constexpr int kSlots = 2;
    ~OBJ_TwoShapeSource() override;
    int Kind() const override { return 2; }
    void Refresh() override;
    int GetPosition(MATH_tdst_Vector *out) override;
    // The slot of a shape already held, else 2 after storing and retaining it.
    int AddShape(OBJ_tdst_Shape *shape);
    void RemoveShape(OBJ_tdst_Shape *shape);

    uint32_t m_ulTimeStamp = 0;
    OBJ_tdst_Shape *m_apShapes[kSlots] = {};
    int m_iRotating = 0;

private:
    void ReleaseAll();
};

OBJ_SingleObjectSource *OBJ_PositionSource_CreateSingle();
OBJ_TwoShapeSource *OBJ_PositionSource_CreateTwoShapes();
void OBJ_PositionSource_Destroy(OBJ_PositionSource *source);

// The shape query of the object: its position source, null without an extended record.
OBJ_PositionSource *OBJ_GetShapeQuery(const OBJ_tdst_GameObject *object);
