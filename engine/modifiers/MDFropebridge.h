// Modifier type 29, MDF_RopeBridge: a row of points in the owner's space
// between two fixed ends, along its X axis or (flag 0x2) its Y axis. Each
// draw the inner points fall under gravity and zone wind and are pulled back
// to their segment length; the objects standing on it weigh it down and are
// carried; then the owner's vertices, its collision mesh and its event lines
// are moved by the bridge's sag at their place.
#pragma once

#include <cstdint>

#include "engine/modifiers/MDFstruct.h"
#include "sdk/MATHs/MATHmatrix.h"

constexpr uint32_t MDF_C_RopeBridge_AlongY = 0x2;
constexpr uint32_t MDF_C_RopeBridge_PlayedBack = 0x4;
constexpr uint32_t MDF_C_RopeBridgeMaxStanders = 5;
constexpr uint32_t MDF_C_RopeBridgeSound_StepOn = 0x60068;

// A vertex moves by the deflection between points s and s + 1 at fraction f.
struct MDF_tdst_BridgeBinding {
    uint8_t uc_Segment;
    float f_Fraction;
};

struct MDF_tdst_RopeBridgeData {
    uint32_t ul_Flags;
    uint32_t ul_NbPoints; // works from 3 up
    float f_SegmentLength;
    MATH_tdst_Vector *dst_RestPos;
    MATH_tdst_Vector *dst_Pos;
    MATH_tdst_Vector *dst_PrevPos;
    MATH_tdst_Vector *dst_Offset; // current minus rest, without the along-axis part
    MATH_tdst_Vector *dst_Accel;
    MATH_tdst_Vector st_Gravity; // owner space
    float f_StanderWeight;
    float f_WindScale;
    float f_TimeSmoothing;
    float f_SmoothedDt;
    uint32_t ul_NbStanders;
    OBJ_tdst_GameObject *apst_Stander[MDF_C_RopeBridgeMaxStanders];
    uint32_t ul_NbPrevStanders;
    OBJ_tdst_GameObject *apst_PrevStander[MDF_C_RopeBridgeMaxStanders];
    uint32_t ul_NbVertexBindings;
    MDF_tdst_BridgeBinding *dst_VertexBinding;
    uint32_t ul_NbCobVertexBindings;
    MDF_tdst_BridgeBinding *dst_CobVertexBinding;
};

void MDF_RopeBridge_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source);
void MDF_RopeBridge_Destroy(MDF_tdst_Modifier *modifier);
// subject: the owner's geometry being drawn.
void MDF_RopeBridge_Apply(MDF_tdst_Modifier *modifier, void *subject);
uint32_t MDF_RopeBridge_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor);
void MDF_RopeBridge_Reinit(MDF_tdst_Modifier *modifier);

MDF_tdst_RopeBridgeData *MDF_RopeBridge_Find(OBJ_tdst_GameObject *object);
// Name map: MDF_Type29ObjectAdd = MDF_RopeBridge_AddStander.
// Appends the object unless five are listed or it is listed already.
void MDF_RopeBridge_AddStander(MDF_tdst_RopeBridgeData *bridge, OBJ_tdst_GameObject *object);
// The segment of a position along the bridge and the fraction along it; N when off the bridge.
uint32_t MDF_RopeBridge_FindSegment(const MDF_tdst_RopeBridgeData *bridge, const MATH_tdst_Vector *position,
                                    float *fraction);
void MDF_RopeBridge_Integrate(MDF_tdst_RopeBridgeData *bridge, OBJ_tdst_GameObject *owner, float h);
void MDF_RopeBridge_SolveLengths(MDF_tdst_RopeBridgeData *bridge);
void MDF_RopeBridge_CarryStanders(MDF_tdst_RopeBridgeData *bridge, OBJ_tdst_GameObject *owner);
void MDF_RopeBridge_SwapPrevious(MDF_tdst_RopeBridgeData *bridge);
// The deflection a binding gives; false (out unchanged) when its segment is N - 1 or more.
bool MDF_RopeBridge_Deflection(const MDF_tdst_RopeBridgeData *bridge, const MDF_tdst_BridgeBinding *binding,
                               MATH_tdst_Vector *out);
