// Small models among the world managers, each a few tracks:
// - ScreenFlash: while the object has identity flag 0x20000, it lights
//   post-processing effect 17 at its place on view 0's screen; a second track
//   fades the effect out over 0.15 s and the object's material layer in and
//   out over 0.5 s, then the object is destroyed.
// - FrameCounter: sixteen counters, each one up every frame.
// - AttachSpawner: a copy of template 0x057cc7ff at the object's entry 20,
//   turned as the entry is and attached to it; once.
// - ActorRegistration: the object joins the actor manager's list of type 1; once.
// - PingPongMover: moves along its sight and turns back each time it is more
//   than its range from the point it left.
// - LinkedModelCheck: traces when its linked object runs the soldier model.
// - ActorTracker: records the main actor's and five tracked objects' places
//   and sights every mf_Period seconds.
// - A registration of callback 0x03089b38 (kind 6) on the object; once.
#pragma once

#include <cstdint>

constexpr uint32_t ScreenFlash_C_StartKey = 0x33000b93, ScreenFlash_C_FadeKey = 0x33000b9f;
constexpr uint32_t ScreenFlash_C_EndKey = 0x33000b9d;
constexpr uint32_t FrameCounter_C_TrackKey = 0x32000f52;
constexpr uint32_t AttachSpawner_C_TrackKey = 0x057cc968, AttachSpawner_C_TemplateKey = 0x057cc7ff;
constexpr uint32_t ActorRegistration_C_TrackKey = 0x3300011a;
constexpr uint32_t PingPongMover_C_StartKey = 0x0a00018e, PingPongMover_C_CallbackKey = 0x0a00018f;
constexpr uint32_t LinkedModelCheck_C_ClearKey = 0x3202a4fb, LinkedModelCheck_C_CheckKey = 0x3202a4fc;
constexpr uint32_t ActorTracker_C_StartKey = 0x7000047c, ActorTracker_C_RecordKey = 0x7000137e;
constexpr uint32_t CallbackRegistration_C_TrackKey = 0x6c000168, CallbackRegistration_C_FunctionKey = 0x03089b38;
constexpr int32_t ScreenFlash_C_Identity = 0x20000, ScreenFlash_C_PostFX = 17;
constexpr int32_t PingPongMover_C_CallbackKind = 2, CallbackRegistration_C_Kind = 6;

int ScreenFlash_Start();
int ScreenFlash_Fade();
int ScreenFlash_End();
int FrameCounter_Track();
int AttachSpawner_Track();
int ActorRegistration_Track();
int PingPongMover_Start();
int PingPongMover_Callback();
int LinkedModelCheck_Clear();
int LinkedModelCheck_Check();
int ActorTracker_Start();
int ActorTracker_Record();
int CallbackRegistration_Track();
void WorldManagerModels_RegisterTracks();
