// The object effect modifier (type 28): scripted visual effects on its owner.
//
// The record has one of four kinds. Kind 0 (dissolve) crawls particle
// emitters over the owner's skeleton from bone to bone (a graph of nodes, one
// per bone, walked by up to 15 emitter slots as the dissolve level rises)
// while the owner's sub-materials fade out, with glow, fade and flicker
// timers of their own that drive the texture layers' brightness and the
// saved palettes' fade towards a tint. Three carrier objects hold the
// particle generators; a copy instantiates private carriers in the current
// world and removes them with itself. Kind 1 (burst) adds an emitter
// instance to up to four generators when triggered and clears bit 0x08 of
// the owner's visual flags after a delay. Kind 2 (marker) stores a vector
// and a value. Kind 3 (lit colour) sets a material's colour from the lights
// at the owner times a base colour.
//
// Apply runs each time the owner's geometry is drawn and advances the timers
// by the frame delta. Scripts reach the record through MDF_ObjectEffect_Find
// (by identifier, else the last type-28 modifier); the setters do nothing
// and the readers answer 0 when the object has none.
//
// This kit's particle generator holds the fields the dissolve writes under
// its own names: particle parameter 32 is the motion mode, 33 and 34 the
// motion values, the target object is the reference object and the
// placement matrix the reference matrix; generator flag 0x2000000 is
// ParticleGen_Flag_Scripted. Re-placing carrier C's particles on the target
// is ParticleGen_DetachParticles. The ground colour and the lights at a
// point are the object lighting's Light_ObjectColor and Light_ColorAt.
// Main thread.
#pragma once

#include <cstdint>

#include "engine/modifiers/MDFstruct.h"
#include "sdk/MATHs/MATHmatrix.h"

constexpr uint32_t MDF_C_TypeObjectEffect = 28;
constexpr uint32_t MDF_C_Effect_Branches = 7, MDF_C_Effect_Slots = 15;
constexpr uint8_t MDF_C_Effect_NoNode = 0xFF;

// Kind-0 effect flags.
constexpr uint32_t MDF_C_Effect_NoPlacement = 0x1;
constexpr uint32_t MDF_C_Effect_AlphaThreshold = 0x2;
constexpr uint32_t MDF_C_Effect_FlickerOff = 0x4;
constexpr uint32_t MDF_C_Effect_NoFloor = 0x8;

struct MDF_tdst_EffectNode {
    float af_Start[MDF_C_Effect_Branches];
    float af_End[MDF_C_Effect_Branches];
    float f_StartLevel;
    float f_LeafLength;
    float f_EndLevel;
    uint8_t auc_Next[MDF_C_Effect_Branches];
    uint8_t uc_Mask; // bits 0-3 branch groups; 0x20 leaf along the bone's second axis, 0x40 its third
};

struct MDF_tdst_EffectSlot {
    MATH_tdst_Vector st_Pos;
    MATH_tdst_Vector st_Axis;
    float f_Value;
    uint8_t uc_Node;
    uint8_t uc_Next;
    uint8_t uc_Flags; // 0x1 active, bits 1-2 the branch modulo 4
};

struct MDF_tdst_EffectDissolve {
    uint32_t ul_Flags;
    uint32_t ul_State; // 0 idle, 1 start requested, 2 dissolving, 3 finishing, 4 fading out
    OBJ_tdst_GameObject *apst_Carrier[3];
    WOR_tdst_World *pst_CarrierWorld; // copies: the world their carriers were made in
    OBJ_tdst_GameObject *pst_Target;
    MATH_tdst_Matrix st_Placement;
    float f_Elapsed, f_Duration;
    float f_FadeOutElapsed, f_FadeOutDuration;
    uint32_t ul_MaskIndex;
    int32_t l_SubMaterial1, l_SubMaterial2;
    uint32_t ul_StartNode;
    uint32_t ul_NbNodes;
    MDF_tdst_EffectNode *dst_Nodes;
    MDF_tdst_EffectSlot ast_Slots[MDF_C_Effect_Slots];
    float f_LevelOffset;
    uint32_t ul_GlowState; // 0 idle, 1 start, 2 rising, 3 holding, 4 falling
    float f_GlowRise, f_GlowHold, f_GlowHoldElapsed;
    float f_StoredValue;
    float f_GlowWidth, f_GlowLevel;
    float f_FlickerSpeed, f_FlickerOffset, f_FlickerAmplitude;
    float f_Intensity;
    float f_FlickerTime, f_FlickerDirection;
    float f_GlowScale;
    float f_FadeTime;
    uint32_t ul_FadeState; // 0 idle, 1 start out, 2 fading out, 3 start in, 4 fading in
    float f_FadeInTime, f_FadeElapsed;
    uint8_t uc_ShadowLevel;
    uint32_t *apul_Palette[2]; // saved colours of the two sub-materials' palettes
    uint32_t aul_PaletteBytes[2];
    uint32_t ul_Tint; // ARGB
};

struct MDF_tdst_EffectBurst {
    uint32_t ul_Trigger;
    OBJ_tdst_GameObject *apst_Generator[4];
    MATH_tdst_Vector ast_Offset[4];
    float f_BurstTime; // script time of the last burst; 0 none
    float f_Delay;
};

struct MDF_tdst_EffectMarker {
    MATH_tdst_Vector st_Vector;
    float f_Value;
};

struct MDF_tdst_EffectLit {
    uint32_t ul_BaseColour; // ARGB
    uint32_t ul_SubMaterial;
    uint8_t uc_LightMask;
};

struct MDF_tdst_ObjectEffectData {
    uint32_t ul_Kind;
    uint32_t ul_CopyFlags; // 0x1: a copy, owning instantiated carriers
    union {
        MDF_tdst_EffectDissolve st_Dissolve;
        MDF_tdst_EffectBurst st_Burst;
        MDF_tdst_EffectMarker st_Marker;
        MDF_tdst_EffectLit st_Lit;
    };
    uint32_t ul_Id;
};

void MDF_ObjectEffect_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source);
void MDF_ObjectEffect_Destroy(MDF_tdst_Modifier *modifier);
void MDF_ObjectEffect_Apply(MDF_tdst_Modifier *modifier, void *subject);
// Versions 1 to 17; a count the payload cannot hold refuses it.
uint32_t MDF_ObjectEffect_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor);
void MDF_ObjectEffect_Reinit(MDF_tdst_Modifier *modifier);

// The record of the object's first type-28 modifier with the identifier, else
// of its last type-28 modifier; null without any.
MDF_tdst_ObjectEffectData *MDF_ObjectEffect_Find(OBJ_tdst_GameObject *object, uint32_t id);
// Kind-0 parameters by number (see the table in MDFeffect.cpp); 12 reads elapsed / duration, at most 1.
void MDF_ObjectEffect_ParamSet(MDF_tdst_ObjectEffectData *data, int32_t number, float value);
float MDF_ObjectEffect_ParamGet(const MDF_tdst_ObjectEffectData *data, int32_t number);
// Flag numbers 0, 1, 2 stand for effect flags 0x2, 0x8, 0x1.
void MDF_ObjectEffect_FlagSet(MDF_tdst_ObjectEffectData *data, int32_t flag, int on);
// Actions 0-4 of kind 0 (dissolve, glow, fade out, fade in, glow fall); any action triggers kind 1.
void MDF_ObjectEffect_Start(MDF_tdst_ObjectEffectData *data, int32_t action);
void MDF_ObjectEffect_ObjectSet(MDF_tdst_ObjectEffectData *data, OBJ_tdst_GameObject *target);
void MDF_ObjectEffect_MaskSet(MDF_tdst_ObjectEffectData *data, int32_t index);
void MDF_ObjectEffect_MatrixSet(MDF_tdst_ObjectEffectData *data, const MATH_tdst_Matrix *matrix);
