// The feedback relay's model (LevelEvent_320031F3 on object 0x320031fa:
// main 0x320031f3, set-up 0x320031f6, shut-down 0x320031f8, rewind
// 0x32060a17). Hero, enemy, object and level scripts send it message id 8
// with a command number (first integer): particle flags and modifiers of the
// sender or its entry, view messages to the camera, placed and spawned
// copies, emitter instances, timed entries, and the carrying of the hero to
// another world. Every frame it sums the frame's feedback with the timed
// entries into a level (at most 255) and ages the entries. Procedures take
// the relay object first.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

constexpr uint32_t LevelEvent_320031F3_C_MainKey = 0x320031f3;
constexpr uint32_t LevelEvent_320031F3_C_SetUpKey = 0x320031f6;
constexpr uint32_t LevelEvent_320031F3_C_ShutDownKey = 0x320031f8;
constexpr uint32_t LevelEvent_320031F3_C_RewindKey = 0x32060a17;
// The copy that commands 20 and 22 make, and the generators of commands 30-32 and 40.
constexpr uint32_t LevelEvent_320031F3_C_CopySourceKey = 0x33000d47;
constexpr uint32_t LevelEvent_320031F3_C_GeneratorKey = 0x2e004f22;
constexpr uint32_t LevelEvent_320031F3_C_SecondGeneratorKey = 0x2e005831;
constexpr uint32_t LevelEvent_320031F3_C_ThirdGeneratorKey = 0x2e005836;
constexpr uint32_t LevelEvent_320031F3_C_CarrySound = 0xf006009c;
constexpr int32_t LevelEvent_320031F3_C_CommandId = 8;
constexpr int32_t LevelEvent_320031F3_C_ViewMessageId = 115;
constexpr int32_t LevelEvent_320031F3_C_MaxLevel = 255;

int LevelEvent_320031F3_MainTrack();
int LevelEvent_320031F3_SetUpTrack();
int LevelEvent_320031F3_ShutDownTrack();
int LevelEvent_320031F3_RewindTrack();

// Every entry, both accumulators, the level, the pending flag and the pulse timer to 0.
void LevelEvent_320031F3_fn_Reset(OBJ_tdst_GameObject *relay);
// All entries dropped.
void LevelEvent_320031F3_fn_ClearCount(OBJ_tdst_GameObject *relay);
// One ageing of the entries and the pulse timer (LevelEvent_fn_AgeTimedEvents).
void LevelEvent_320031F3_fn_TickEntries(OBJ_tdst_GameObject *relay);
bool LevelEvent_320031F3_fni_IsPulseActive(OBJ_tdst_GameObject *relay);
// The sum over the entries of (first value - second value), each term to the
// nearest integer; without the offset flag the first entry counts its first value alone.
int32_t LevelEvent_320031F3_fni_SumEntries(OBJ_tdst_GameObject *relay, bool firstOffset);
// Kind 1 adds to the frame's level (under the frame's accumulator kind);
// kind 0 only raises the pending flag for a value other than 0.
void LevelEvent_320031F3_fn_AddFeedback(OBJ_tdst_GameObject *relay, int32_t kind, int32_t mode, float value,
                                        float offset);
// The frame's level (traced with the pending state), then the frame's
// feedback cleared and the entries aged; answers the level.
int32_t LevelEvent_320031F3_fn_UpdateFeedback(OBJ_tdst_GameObject *relay);
// Message 115 to a target with identity flag 0x20: the floats as first
// vector, the integers (as floats) as second.
void LevelEvent_320031F3_fn_SendViewMessage(OBJ_tdst_GameObject *target, float a, float b, float c, int32_t i,
                                            int32_t j, int32_t k);
