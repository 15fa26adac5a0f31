// Particle generators: graphic-object type 11, a shared resource that says how
// particles are born, move, change colour and size, and die.
//
// The generator is loaded once per archive key and shared by every game
// object whose visual points at it; the particles themselves belong to the
// game object (particle_state.h: a state per visual, emitter instances, runs
// from the process-wide pool). Emission and simulation are in
// particle_emit.h, drawing in particle_draw.h. The body is parsed with the
// typed readers into a local record first: a body shorter than its version's
// fields, or with a negative particle or child count, is refused with a
// logged line and queues no key. Game-object keys are resolved by the
// engine's game-object loader through GFX_gst_EngineLinks. Loading draws no
// random number. Main thread only.
//
// Other names of these operations: ParticleGen_PrepareState is
// ParticleState_Sync, ParticleGen_SetSourceMatrix ParticleGen_SetSkeletonFrame,
// ParticleGen_Update ParticleGen_Simulate, and ParticleGen_PlaceOnGeometry
// ParticleGen_DetachParticles (it re-derives positions from the emitter's
// triangles or bone matrix).
#pragma once

#include <cstdint>

#include "graphics/graphic_object.h"
#include "sdk/MATHs/MATHmatrix.h"
#include "sdk/MATHs/MATHvector.h"

struct LOA_tdst_Cursor;
struct OBJ_tdst_GameObject;
struct OBJ_tdst_Visual;

// ul_Flags.
constexpr uint32_t ParticleGen_Flag_Sorted = 0x1;
constexpr uint32_t ParticleGen_Flag_FadeWholeColour = 0x2;
constexpr uint32_t ParticleGen_Flag_Square = 0x4;
constexpr uint32_t ParticleGen_Flag_DeathFade = 0x8;
constexpr uint32_t ParticleGen_Flag_DeathShrink = 0x10;
constexpr uint32_t ParticleGen_Flag_DeathGrow = 0x20;
constexpr uint32_t ParticleGen_Flag_On = 0x40;
constexpr uint32_t ParticleGen_Flag_Frozen = 0x80;
constexpr uint32_t ParticleGen_Flag_BirthFade = 0x100;
constexpr uint32_t ParticleGen_Flag_BirthGrow = 0x200;
constexpr uint32_t ParticleGen_Flag_Floor = 0x400;
constexpr uint32_t ParticleGen_Flag_Ceiling = 0x800;
constexpr uint32_t ParticleGen_Flag_Rotate = 0x1000;
constexpr uint32_t ParticleGen_Flag_Damping = 0x2000;
constexpr uint32_t ParticleGen_Flag_Burst = 0x10000;
constexpr uint32_t ParticleGen_Flag_NoEmission = 0x40000;
constexpr uint32_t ParticleGen_Flag_AxesXZ = 0x80000;
constexpr uint32_t ParticleGen_Flag_Skeleton = 0x100000;
constexpr uint32_t ParticleGen_Flag_AlongPath = 0x200000;
constexpr uint32_t ParticleGen_Flag_NoSimulation = 0x400000;
constexpr uint32_t ParticleGen_Flag_OnTriangles = 0x800000;
constexpr uint32_t ParticleGen_Flag_PushOut = 0x1000000;
constexpr uint32_t ParticleGen_Flag_Scripted = 0x2000000;
constexpr uint32_t ParticleGen_Flag_AxesYZ = 0x4000000;
constexpr uint32_t ParticleGen_Flag_AxesXY = 0x8000000;
constexpr uint32_t ParticleGen_Flag_Mesh = 0x10000000;
constexpr uint32_t ParticleGen_Flag_DieOnFloor = 0x20000000;
constexpr uint32_t ParticleGen_Flag_DieOnCeiling = 0x40000000;
constexpr uint32_t ParticleGen_Flag_RestBySize = 0x80000000;

// ul_Flags2.
constexpr uint32_t ParticleGen_Flag2_AtlasLoop = 0x1;
constexpr uint32_t ParticleGen_Flag2_AtlasRandom = 0x2;
constexpr uint32_t ParticleGen_Flag2_AtlasPingPong = 0x4;
constexpr uint32_t ParticleGen_Flag2_SwitchOffWhenDone = 0x8;
constexpr uint32_t ParticleGen_Flag2_LoadedOff = 0x10;
constexpr uint32_t ParticleGen_Flag2_LoadedScripted = 0x20;
constexpr uint32_t ParticleGen_Flag2_OneShot = 0x40;

// Parameter numbers (af_Params).
enum ParticleGen_Param {
    ParticleGen_EmitOffset,
    ParticleGen_ShapeSize1,
    ParticleGen_ShapeSize2,
    ParticleGen_ShapeSize3,
    ParticleGen_SpeedMin,
    ParticleGen_SpeedMax,
    ParticleGen_SpreadAngle,
    ParticleGen_SpreadAngle2,
    ParticleGen_SizeAMin,
    ParticleGen_SizeAMax,
    ParticleGen_SizeBMin,
    ParticleGen_SizeBMax,
    ParticleGen_LifeMin,
    ParticleGen_LifeMax,
    ParticleGen_DeathMin,
    ParticleGen_DeathMax,
    ParticleGen_BirthMin,
    ParticleGen_BirthMax,
    ParticleGen_DeathGrowth,
    ParticleGen_Acceleration, // 19, 20, 21
    ParticleGen_Damping = 22,
    ParticleGen_FloorHeight,
    ParticleGen_FloorBounce,
    ParticleGen_CeilingHeight,
    ParticleGen_CeilingBounce,
    ParticleGen_AngleMin,
    ParticleGen_AngleMax,
    ParticleGen_SpinMin,
    ParticleGen_SpinMax,
    ParticleGen_C_Params // 31
};

struct ParticleGenerator {
    GraphicObject st_Header;
    int32_t l_ParticlesPerInstance;
    int32_t l_ChangeStamp;
    int32_t l_InstanceCapacity;
    uint32_t ul_Flags;
    uint32_t ul_Flags2;
    uint8_t uc_Shape;
    uint8_t uc_VelocityMode;
    uint8_t uc_MotionMode;
    OBJ_tdst_GameObject *pst_EmitterObject;
    OBJ_tdst_GameObject *pst_MeshObject;
    OBJ_tdst_GameObject *pst_ReferenceObject;
    OBJ_tdst_GameObject *pst_ChildAtLifeEnd;
    OBJ_tdst_GameObject *pst_ChildAtDeathA;
    OBJ_tdst_GameObject *pst_ChildAtDeathB;
    uint16_t uw_ChildAtLifeEndCount;
    uint16_t uw_ChildAtDeathACount;
    uint16_t uw_ChildAtDeathBCount;
    float af_Params[ParticleGen_C_Params];
    float af_SecondRotation[8];
    float f_Rate;
    uint32_t ul_ColorLifeStart;
    uint32_t ul_ColorLifeEnd;
    uint32_t ul_ColorBirth;
    uint32_t ul_ColorDeath;
    uint8_t uc_AtlasColumns;
    uint8_t uc_AtlasRows;
    uint8_t uc_FrameDuration; // 1/120 s
    uint8_t uc_AxisA;
    uint8_t uc_AxisB;
    MATH_tdst_Matrix st_ReferenceMatrix;
    float f_MotionA;
    float f_MotionB;
    float f_LorenzRho;
    float f_LorenzBeta;
    float f_CaptureRadius2;
    float f_MotionScale;
    MATH_tdst_Vector st_MotionTarget;
    int32_t l_ImpactSound; // -1: none
};

constexpr int32_t ParticleGen_C_MaxParticles = 500;
constexpr int32_t ParticleGen_C_OversizedParticles = 32;

// The object whose state the trigger and reset rebuild (set by the trigger built-in around its call).
extern OBJ_tdst_GameObject *ParticleGen_gpst_TriggerObject;

// Row 11's operations.
GraphicObject *ParticleGen_Load(const GraphicObject *header, LOA_tdst_Cursor *cursor, OBJ_tdst_GameObject *context,
                                uint32_t version);
GraphicObject *ParticleGen_Duplicate(GraphicObject *generator);
int ParticleGen_Release(GraphicObject *generator);
void ParticleGen_Reset(GraphicObject *generator);
void ParticleGen_Trigger(ParticleGenerator *generator, int n);

// Fills row 11 and clears the pool; then type 7's row (GFX_RegisterType7).
void ParticleGen_Register();
void GFX_RegisterType7();
// The one type-7 graphic object the kit defines.
extern GraphicObject GFX_gst_Type7Object;

// The generator of the object's visual, or null (no visual, or not type 11).
ParticleGenerator *Particle_GetGenerator(OBJ_tdst_GameObject *object);
