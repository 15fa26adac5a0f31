// The projectile (model Projectile): an object another model launches by a
// level event (500 straight, 501 ballistic, 502 curved) or by message 110;
// it flies, hurts the first suitable object its bounding volume meets, stops
// on walls and the ground, and is destroyed 15 s after it was stopped. The
// same model is the breakable prop (model BreakableProp) of the griffin's
// arena: it registers with its owner, hands the owner three values and breaks
// with a particle burst, sounds and an optional camera shake.
//
// Name map:
//   BreakableProp_Track625      = Projectile_StoppedTrack (0x32001fb7)
//   BreakableProp_fn_Deactivate = Projectile_fn_ShowBody
// The flight's two stop tracks are the prop's break tracks: 0x32000f96
// (slot 46 clear) is BreakableProp_Break, 0x32000f97 BreakableProp_BreakShake.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;

constexpr uint32_t Projectile_C_InitKey = 0x32000f91, Projectile_C_RemovalKey = 0x32000f92,
                   Projectile_C_LaunchKey = 0x32000f93, Projectile_C_MessageKey = 0x32000f94,
                   Projectile_C_FlightKey = 0x32000f95, Projectile_C_StoppedKey = 0x32001fb7,
                   Projectile_C_BodyKey = 0x3200347a;
constexpr uint32_t BreakableProp_C_InitKey = 0x32000f90, BreakableProp_C_BreakKey = 0x32000f96,
                   BreakableProp_C_BreakShakeKey = 0x32000f97, BreakableProp_C_RegisterKey = 0x330011af;
// The hurt a projectile deals (message 1's first integer).
constexpr int32_t Projectile_C_HurtWord = 0x2ED014;

int Projectile_InitTrack();
// The removal callback (keyed entry 6): the projectile leaves its father.
int Projectile_RemovalTrack();
int Projectile_LaunchTrack();
int Projectile_MessageTrack();
int Projectile_FlightTrack();
// Once stopped: destroyed 15 s after its stop when it was launched to be.
int Projectile_StoppedTrack();
inline constexpr auto &BreakableProp_Track625 = Projectile_StoppedTrack;
// Shows the body (and runs the emitters) only while the flight runs on track 2.
int Projectile_BodyTrack();

// The skeleton entries numbered in slots 26 and 27 (the non-zero ones), or the projectile itself when neither is
// set, are shown (1) or hidden (0).
void Projectile_fn_ShowBody(OBJ_tdst_GameObject *projectile, int32_t flag);
// The particle generators of the skeleton entries numbered in slots 31 and 32 (positive ones) run (1: flag
// 0x40000 cleared) or stop (0: set).
void fn_SetObjectsActivation(OBJ_tdst_GameObject *projectile, int32_t flag);
// P0 + 2t (P1 - P0) + t^2 (P0 - 2 P1 + P2).
void Projectile_fn_BezierPoint(OBJ_tdst_GameObject *projectile, MATH_tdst_Vector *out, const MATH_tdst_Vector *p0,
                               const MATH_tdst_Vector *p1, const MATH_tdst_Vector *p2, float t);

int BreakableProp_Init();
int BreakableProp_Break();
int BreakableProp_BreakShake();
// Word 71 of the owner's block becomes the prop.
int BreakableProp_Register();
// The creature's word 35 = the second hand value; when it is 0, also its word 43 = the third and 39 = the first.
void BreakableProp_fn_HandValues(OBJ_tdst_GameObject *prop, OBJ_tdst_GameObject *creature);
// The shaking break hides the prop's body as a stopped projectile does.
inline constexpr auto &BreakableProp_fn_Deactivate = Projectile_fn_ShowBody;

void Projectile_RegisterTracks();
