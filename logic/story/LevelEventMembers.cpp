// The members of the level-event template and their rows: each member's
// tracks are the engine's, bound to its descriptor.
#include <array>
#include <iterator>
#include <utility>

#include "ai/AIcompiled.h"
#include "logic/story/LevelEventModel.h"
#include "logic/story/LevelEvent_64000882.h"
#include "logic/story/LevelEvent_64000AFB.h"
#include "logic/story/LevelEvent_64000B25.h"
#include "logic/story/LevelEvent_64001452.h"
#include "logic/story/LevelEvent_640016E5.h"
#include "logic/story/LevelEvent_64007831.h"
#include "logic/story/LevelEvent_8A00001C.h"
#include "logic/story/LevelEvent_8A0001AD.h"
#include "logic/story/LevelEvent_8A000218.h"
#include "logic/story/LevelEvent_8A000256.h"
#include "logic/story/LevelEvent_8A000280.h"
#include "logic/story/LevelEvent_8A000642.h"
#include "logic/story/LevelEvent_8A000650.h"
#include "logic/story/LevelEvent_3200E5DC.h"
#include "logic/story/LevelEvent_3200E601.h"
#include "logic/story/LevelEvent_330027FF.h"
#include "logic/story/LevelEvent_7B01FA85.h"
#include "logic/story/LevelEvent_640008B7.h"
#include "logic/story/LevelEvent_6400092E.h"
#include "logic/story/LevelEvent_6400094A.h"
#include "logic/story/LevelEvent_6400097F.h"
#include "logic/story/LevelEvent_7000049D.h"
#include "logic/story/LevelEvent_70000315.h"
#include "logic/story/LevelEvent_8A0003F5.h"
#include "logic/story/LevelEvent_8A000137.h"
#include "logic/story/LevelEvent_640014B4.h"
#include "logic/story/LevelEvent_64000748.h"
#include "logic/story/LevelEvent_8A000480.h"
#include "logic/story/LevelEvent_640007F2.h"
#include "logic/story/LevelEvent_640005EB.h"
#include "logic/story/LevelEvent_32002A6C.h"
#include "logic/story/LevelEvent_32002B82.h"
#include "logic/story/LevelEvent_320031F3.h"
#include "logic/story/LevelEvent_32003649.h"
#include "logic/story/LevelEvent_32003797.h"
#include "logic/story/LevelEvent_32005821.h"
#include "logic/story/LevelEvent_3200E5AA.h"
#include "logic/story/LevelEvent_330008B1.h"
#include "logic/story/LevelEvent_33000D3F.h"
#include "logic/story/LevelEvent_330012D0.h"

// The descriptors are held by address, so the table copies nothing and the descriptors must live
// as long as the program. Every member listed here also has message, activate and deactivate rows
// in kMemberRows, and a new member needs both: the pointer here does not bind a track, and the
// rows there do not add it to this list. A const at namespace scope stays private to its source
// file unless an earlier declaration made it extern, so the declaration has to be seen before this
// definition.
const LevelEvent_tdst_Member *const LevelEvent_gapst_Members[] = {&LevelEvent_8A000256_Member, &LevelEvent_8A000650_Member,
                                                                  &LevelEvent_8A000642_Member, &LevelEvent_640016E5_Member,
                                                                  &LevelEvent_8A000280_Member, &LevelEvent_64001452_Member,
                                                                  &LevelEvent_8A0001AD_Member, &LevelEvent_8A000218_Member,
                                                                  &LevelEvent_64000B25_Member, &LevelEvent_64000AFB_Member,
                                                                  &LevelEvent_8A00001C_Member, &LevelEvent_8A000480_Member,
                                                                  &LevelEvent_6400097F_Member, &LevelEvent_6400094A_Member,
                                                                  &LevelEvent_6400092E_Member, &LevelEvent_8A0003F5_Member,
                                                                  &LevelEvent_8A000137_Member, &LevelEvent_640014B4_Member,
                                                                  &LevelEvent_64000882_Member, &LevelEvent_64000748_Member,
                                                                  &LevelEvent_640007F2_Member, &LevelEvent_640005EB_Member};
// Taken from the array itself, so it follows any added or removed entry; today it is 22. It has to
// stay in this source file, because std::size needs the complete array type.
const int32_t LevelEvent_gi_Members = int32_t(std::size(LevelEvent_gapst_Members));

namespace {

// A compiled row holds a plain function without arguments, while the engine's track needs a
// descriptor. Passing the descriptor as a template argument gives each member its own function
// with the address fixed at compile time, so no lookup is needed when the track runs. The
// descriptor must therefore be a named object of static storage, not a temporary or a local.
template <const LevelEvent_tdst_Member &M> int EventMembersMessage() { return LevelEvent_MessageTrack(M); }
// Bound only for members that have a dispatch key: 8A000650, 64000B25, 8A000480, 6400097F,
// 6400094A and 8A0003F5 have no such row. Filling in the per-frame rows of one of those
// descriptors would have no effect through this table until a dispatch row is added for it.
template <const LevelEvent_tdst_Member &M> int Dispatch() { return LevelEvent_DispatchTrack(M); }
// Returns the engine's result unchanged, which matters here more than for the other wrappers: the
// deactivate track can hand back the result of destroying the store object instead of the usual
// done value.
template <const LevelEvent_tdst_Member &M> int Deactivate() { return LevelEvent_DeactivateTrack(M); }
// The steps run on activation come from the descriptor's own list, so two members differ in their
// start-up through their data and not through this wrapper.
template <const LevelEvent_tdst_Member &M> int Activate() { return LevelEvent_ActivateTrack(M); }
// 8A000642, 64001452, 64000AFB and 8A000480 have no save row. The engine's save path also runs
// from the message track and on deactivation, and there it tests the descriptor's save function,
// so a missing row removes only the separate save track.
template <const LevelEvent_tdst_Member &M> int EventMembersSave() { return LevelEvent_SaveTrack(M); }

// These keys share one function because the default track works on the current object alone and
// needs no descriptor. There are 22 of them, as many as there are members, but the order is not
// that of LevelEvent_gapst_Members: the first key is 0x8a000650 while the first member is
// 8A000256. Do not use one index for both tables.
constexpr uint32_t kDefaultKeys[] = {
    0x8a000650, 0x8a000644, 0x8a000482, 0x640016e9, 0x8a000259, 0x8a000283, 0x64001456, 0x8a0001af,
    0x8a00021c, 0x8a00013b, 0x64000b28, 0x64000afd, 0x8a00001e, 0x64000983, 0x6400094d, 0x64000931,
    0x64000886, 0x6400074c, 0x640007f6, 0x640005eb, 0x8a0003f8, 0x640014b8};

// Builds the rows at compile time by expanding one row per index. With the indices 0 to 21 it
// yields 22 rows, the first {0x8a000650, LevelEvent_DefaultTrack} and the last {0x640014b8,
// LevelEvent_DefaultTrack}. It returns a std::array because a function cannot return a built-in
// array.
template <size_t... I> constexpr std::array<AI_tdst_CompiledRow, sizeof...(I)> DefaultRows(std::index_sequence<I...>) {
    // The three brace levels are the std::array, the built-in array inside it and one row; the
    // pack expands the innermost, so each index gives a complete row.
    return {{{kDefaultKeys[I], LevelEvent_DefaultTrack}...}};
}

// Each member's rows but its default one, which is among the shared keys.
const AI_tdst_CompiledRow kMemberRows[] = {
    {LevelEvent_8A000256_C_MessageKey, EventMembersMessage<LevelEvent_8A000256_Member>},
    {LevelEvent_8A000256_C_DispatchKey, Dispatch<LevelEvent_8A000256_Member>},
    {LevelEvent_8A000256_C_DeactivateKey, Deactivate<LevelEvent_8A000256_Member>},
    {LevelEvent_8A000256_C_ActivateKey, Activate<LevelEvent_8A000256_Member>},
    {LevelEvent_8A000256_C_SaveKey, EventMembersSave<LevelEvent_8A000256_Member>},
    {LevelEvent_8A000650_C_MessageKey, EventMembersMessage<LevelEvent_8A000650_Member>},
    {LevelEvent_8A000650_C_DeactivateKey, Deactivate<LevelEvent_8A000650_Member>},
    {LevelEvent_8A000650_C_ActivateKey, Activate<LevelEvent_8A000650_Member>},
    {LevelEvent_8A000650_C_SaveKey, EventMembersSave<LevelEvent_8A000650_Member>},
    {LevelEvent_8A000642_C_MessageKey, EventMembersMessage<LevelEvent_8A000642_Member>},
    {LevelEvent_8A000642_C_DispatchKey, Dispatch<LevelEvent_8A000642_Member>},
    {LevelEvent_8A000642_C_DeactivateKey, Deactivate<LevelEvent_8A000642_Member>},
    {LevelEvent_8A000642_C_ActivateKey, Activate<LevelEvent_8A000642_Member>},
    {LevelEvent_640016E5_C_MessageKey, EventMembersMessage<LevelEvent_640016E5_Member>},
    {LevelEvent_640016E5_C_DispatchKey, Dispatch<LevelEvent_640016E5_Member>},
    {LevelEvent_640016E5_C_DeactivateKey, Deactivate<LevelEvent_640016E5_Member>},
    {LevelEvent_640016E5_C_ActivateKey, Activate<LevelEvent_640016E5_Member>},
    {LevelEvent_640016E5_C_SaveKey, EventMembersSave<LevelEvent_640016E5_Member>},
    {LevelEvent_8A000280_C_MessageKey, EventMembersMessage<LevelEvent_8A000280_Member>},
    {LevelEvent_8A000280_C_DispatchKey, Dispatch<LevelEvent_8A000280_Member>},
    {LevelEvent_8A000280_C_DeactivateKey, Deactivate<LevelEvent_8A000280_Member>},
    {LevelEvent_8A000280_C_ActivateKey, Activate<LevelEvent_8A000280_Member>},
    {LevelEvent_8A000280_C_SaveKey, EventMembersSave<LevelEvent_8A000280_Member>},
    {LevelEvent_64001452_C_MessageKey, EventMembersMessage<LevelEvent_64001452_Member>},
    {LevelEvent_64001452_C_DispatchKey, Dispatch<LevelEvent_64001452_Member>},
    {LevelEvent_64001452_C_DeactivateKey, Deactivate<LevelEvent_64001452_Member>},
    {LevelEvent_64001452_C_ActivateKey, Activate<LevelEvent_64001452_Member>},
    {LevelEvent_8A0001AD_C_MessageKey, EventMembersMessage<LevelEvent_8A0001AD_Member>},
    {LevelEvent_8A0001AD_C_DispatchKey, Dispatch<LevelEvent_8A0001AD_Member>},
    {LevelEvent_8A0001AD_C_DeactivateKey, Deactivate<LevelEvent_8A0001AD_Member>},
    {LevelEvent_8A0001AD_C_ActivateKey, Activate<LevelEvent_8A0001AD_Member>},
    {LevelEvent_8A0001AD_C_SaveKey, EventMembersSave<LevelEvent_8A0001AD_Member>},
    {LevelEvent_8A000218_C_MessageKey, EventMembersMessage<LevelEvent_8A000218_Member>},
    {LevelEvent_8A000218_C_DispatchKey, Dispatch<LevelEvent_8A000218_Member>},
    {LevelEvent_8A000218_C_DeactivateKey, Deactivate<LevelEvent_8A000218_Member>},
    {LevelEvent_8A000218_C_ActivateKey, Activate<LevelEvent_8A000218_Member>},
    {LevelEvent_8A000218_C_SaveKey, EventMembersSave<LevelEvent_8A000218_Member>},
    {LevelEvent_64000B25_C_MessageKey, EventMembersMessage<LevelEvent_64000B25_Member>},
    {LevelEvent_64000B25_C_DeactivateKey, Deactivate<LevelEvent_64000B25_Member>},
    {LevelEvent_64000B25_C_ActivateKey, Activate<LevelEvent_64000B25_Member>},
    {LevelEvent_64000B25_C_SaveKey, EventMembersSave<LevelEvent_64000B25_Member>},
    {LevelEvent_64000AFB_C_MessageKey, EventMembersMessage<LevelEvent_64000AFB_Member>},
    {LevelEvent_64000AFB_C_DispatchKey, Dispatch<LevelEvent_64000AFB_Member>},
    {LevelEvent_64000AFB_C_DeactivateKey, Deactivate<LevelEvent_64000AFB_Member>},
    {LevelEvent_64000AFB_C_ActivateKey, Activate<LevelEvent_64000AFB_Member>},
    {LevelEvent_8A00001C_C_MessageKey, EventMembersMessage<LevelEvent_8A00001C_Member>},
    {LevelEvent_8A00001C_C_DispatchKey, Dispatch<LevelEvent_8A00001C_Member>},
    {LevelEvent_8A00001C_C_DeactivateKey, Deactivate<LevelEvent_8A00001C_Member>},
    {LevelEvent_8A00001C_C_ActivateKey, Activate<LevelEvent_8A00001C_Member>},
    {LevelEvent_8A00001C_C_SaveKey, EventMembersSave<LevelEvent_8A00001C_Member>},
    {LevelEvent_8A000480_C_MessageKey, EventMembersMessage<LevelEvent_8A000480_Member>},
    {LevelEvent_8A000480_C_DeactivateKey, Deactivate<LevelEvent_8A000480_Member>},
    {LevelEvent_8A000480_C_ActivateKey, Activate<LevelEvent_8A000480_Member>},
    {LevelEvent_6400097F_C_MessageKey, EventMembersMessage<LevelEvent_6400097F_Member>},
    {LevelEvent_6400097F_C_DeactivateKey, Deactivate<LevelEvent_6400097F_Member>},
    {LevelEvent_6400097F_C_ActivateKey, Activate<LevelEvent_6400097F_Member>},
    {LevelEvent_6400097F_C_SaveKey, EventMembersSave<LevelEvent_6400097F_Member>},
    {LevelEvent_6400094A_C_MessageKey, EventMembersMessage<LevelEvent_6400094A_Member>},
    {LevelEvent_6400094A_C_DeactivateKey, Deactivate<LevelEvent_6400094A_Member>},
    {LevelEvent_6400094A_C_ActivateKey, Activate<LevelEvent_6400094A_Member>},
    {LevelEvent_6400094A_C_SaveKey, EventMembersSave<LevelEvent_6400094A_Member>},
    {LevelEvent_6400094A_C_TraceKey, LevelEvent_6400094A_TraceTrack},
    {LevelEvent_6400092E_C_MessageKey, EventMembersMessage<LevelEvent_6400092E_Member>},
    {LevelEvent_6400092E_C_DispatchKey, Dispatch<LevelEvent_6400092E_Member>},
    {LevelEvent_6400092E_C_DeactivateKey, Deactivate<LevelEvent_6400092E_Member>},
    {LevelEvent_6400092E_C_ActivateKey, Activate<LevelEvent_6400092E_Member>},
    {LevelEvent_6400092E_C_SaveKey, EventMembersSave<LevelEvent_6400092E_Member>},
    {LevelEvent_8A0003F5_C_MessageKey, EventMembersMessage<LevelEvent_8A0003F5_Member>},
    {LevelEvent_8A0003F5_C_DeactivateKey, Deactivate<LevelEvent_8A0003F5_Member>},
    {LevelEvent_8A0003F5_C_ActivateKey, Activate<LevelEvent_8A0003F5_Member>},
    {LevelEvent_8A0003F5_C_SaveKey, EventMembersSave<LevelEvent_8A0003F5_Member>},
    {LevelEvent_8A000137_C_MessageKey, EventMembersMessage<LevelEvent_8A000137_Member>},
    {LevelEvent_8A000137_C_DispatchKey, Dispatch<LevelEvent_8A000137_Member>},
    {LevelEvent_8A000137_C_DeactivateKey, Deactivate<LevelEvent_8A000137_Member>},
    {LevelEvent_8A000137_C_ActivateKey, Activate<LevelEvent_8A000137_Member>},
    {LevelEvent_8A000137_C_SaveKey, EventMembersSave<LevelEvent_8A000137_Member>},
    {LevelEvent_640014B4_C_MessageKey, EventMembersMessage<LevelEvent_640014B4_Member>},
    {LevelEvent_640014B4_C_DispatchKey, Dispatch<LevelEvent_640014B4_Member>},
    {LevelEvent_640014B4_C_DeactivateKey, Deactivate<LevelEvent_640014B4_Member>},
    {LevelEvent_640014B4_C_ActivateKey, Activate<LevelEvent_640014B4_Member>},
    {LevelEvent_640014B4_C_SaveKey, EventMembersSave<LevelEvent_640014B4_Member>},
    {LevelEvent_64000882_C_MessageKey, EventMembersMessage<LevelEvent_64000882_Member>},
    {LevelEvent_64000882_C_DispatchKey, Dispatch<LevelEvent_64000882_Member>},
    {LevelEvent_64000882_C_DeactivateKey, Deactivate<LevelEvent_64000882_Member>},
    {LevelEvent_64000882_C_ActivateKey, Activate<LevelEvent_64000882_Member>},
    {LevelEvent_64000882_C_SaveKey, EventMembersSave<LevelEvent_64000882_Member>},
    {LevelEvent_64000748_C_MessageKey, EventMembersMessage<LevelEvent_64000748_Member>},
    {LevelEvent_64000748_C_DispatchKey, Dispatch<LevelEvent_64000748_Member>},
    {LevelEvent_64000748_C_DeactivateKey, Deactivate<LevelEvent_64000748_Member>},
    {LevelEvent_64000748_C_ActivateKey, Activate<LevelEvent_64000748_Member>},
    {LevelEvent_64000748_C_SaveKey, EventMembersSave<LevelEvent_64000748_Member>},
    {LevelEvent_640007F2_C_MessageKey, EventMembersMessage<LevelEvent_640007F2_Member>},
    {LevelEvent_640007F2_C_DispatchKey, Dispatch<LevelEvent_640007F2_Member>},
    {LevelEvent_640007F2_C_DeactivateKey, Deactivate<LevelEvent_640007F2_Member>},
    {LevelEvent_640007F2_C_ActivateKey, Activate<LevelEvent_640007F2_Member>},
    {LevelEvent_640007F2_C_SaveKey, EventMembersSave<LevelEvent_640007F2_Member>},
    {LevelEvent_640005EB_C_MessageKey, EventMembersMessage<LevelEvent_640005EB_Member>},
    {LevelEvent_640005EB_C_DispatchKey, Dispatch<LevelEvent_640005EB_Member>},
    {LevelEvent_640005EB_C_DeactivateKey, Deactivate<LevelEvent_640005EB_Member>},
    {LevelEvent_640005EB_C_ActivateKey, Activate<LevelEvent_640005EB_Member>},
    {LevelEvent_640005EB_C_SaveKey, EventMembersSave<LevelEvent_640005EB_Member>},
    // Level events of one track beside the members.
    {LevelEvent_64007831_C_Key, LevelEvent_64007831_Track},
    {LevelEvent_3200E5C5_C_Key, LevelEvent_3200E5C5_Track},
    // The gates, the angle relay, the exit point, the voice banks and the sound reminder, models of their own.
    {LevelEvent_3200E5DC_C_MessageKey, LevelEvent_3200E5DC_MessageTrack},
    {LevelEvent_3200E5DC_C_EnableKey, LevelEvent_MessageEnableTrack},
    {LevelEvent_3200E5DC_C_StartKey, LevelEvent_3200E5DC_StartTrack},
    {LevelEvent_3200E5DC_C_SaveKey, LevelEvent_3200E5DC_SaveTrack},
    {LevelEvent_3200E5DC_C_RunKey, LevelEvent_3200E5DC_RunTrack},
    {LevelEvent_3200E601_C_MessageKey, LevelEvent_3200E601_MessageTrack},
    {LevelEvent_3200E601_C_EnableKey, LevelEvent_MessageEnableTrack},
    {LevelEvent_3200E601_C_StartKey, LevelEvent_3200E601_StartTrack},
    {LevelEvent_3200E601_C_SaveKey, LevelEvent_3200E601_SaveTrack},
    {LevelEvent_330027FF_C_RelayKey, LevelEvent_330027FF_RelayTrack},
    {LevelEvent_330027FF_C_EnableKey, LevelEvent_MessageEnableTrack},
    {LevelEvent_330027FF_C_StartKey, LevelEvent_330027FF_StartTrack},
    {LevelEvent_7B01FA85_C_ExitTriggerKey, LevelEvent_7B01FA85_ExitTrigger},
    {LevelEvent_7B01FA85_C_AfterFirstKey, LevelEvent_7B01FA85_AfterFirstAnswer},
    {LevelEvent_7B01FA85_C_AfterOtherKey, LevelEvent_7B01FA85_AfterOtherAnswer},
    {LevelEvent_7B01FA85_C_AnswerWaitKey, LevelEvent_7B01FA85_AnswerWait},
    {LevelEvent_7B01FA85_C_SavePointWaitKey, LevelEvent_7B01FA85_SavePointWait},
    {LevelEvent_7B01FA85_C_ClosingKey, LevelEvent_7B01FA85_ClosingMessage},
    {LevelEvent_640008B7_C_RegisterKey, LevelEvent_640008B7_RegisterTrack},
    {LevelEvent_640008B7_C_RemoveKey, LevelEvent_640008B7_RemoveTrack},
    {LevelEvent_7000049D_C_StartKey, LevelEvent_7000049D_StartTrack},
    {LevelEvent_7000049D_C_PlayerKey, LevelEvent_7000049D_PlayerTrack},
    {LevelEvent_7000049D_C_ListenerKey, LevelEvent_7000049D_ListenerTrack},
    {LevelEvent_7000049D_C_ReminderKey, LevelEvent_7000049D_ReminderTrack},
    // The beam puzzle and the release with its beam cross.
    {LevelEvent_32002B82_C_InitKey, LevelEvent_32002B82_InitTrack},
    {LevelEvent_32002B82_C_MessageKey, LevelEvent_32002B82_MessageTrack},
    {LevelEvent_32002B82_C_StartKey, LevelEvent_32002B82_StartTrack},
    {LevelEvent_32002B82_C_StopKey, LevelEvent_32002B82_StopTrack},
    {LevelEvent_32002B82_C_PuzzleKey, LevelEvent_32002B82_PuzzleTrack},
    {LevelEvent_32002B82_C_RefreshKey, LevelEvent_32002B82_RefreshTrack},
    {LevelEvent_32002B82_C_SaveKey, LevelEvent_32002B82_SaveTrack},
    {LevelEvent_32002A6C_C_MessageKey, LevelEvent_32002A6C_MessageTrack},
    {LevelEvent_32002A6C_C_InitKey, LevelEvent_32002A6C_InitTrack},
    {LevelEvent_32002A6C_C_StartKey, LevelEvent_32002A6C_StartTrack},
    {LevelEvent_32002A6C_C_RunKey, LevelEvent_32002A6C_RunTrack},
    // The station sequence.
    {LevelEvent_70000315_C_MessageKey, LevelEvent_70000315_MessageTrack},
    {LevelEvent_70000315_C_RelinkKey, LevelEvent_70000315_RelinkTrack},
    {LevelEvent_70000315_C_InitKey, LevelEvent_70000315_InitTrack},
    {LevelEvent_70000315_C_AdvanceKey, LevelEvent_70000315_AdvanceTrack},
    {LevelEvent_70000315_C_AmbientKey, LevelEvent_70000315_AmbientTrack},
    {LevelEvent_70000315_C_HeroKey, LevelEvent_70000315_HeroTrack},
    {LevelEvent_70000315_C_DialogueKey, LevelEvent_70000315_DialogueTrack},
    {LevelEvent_70000315_C_BreathingKey, LevelEvent_70000315_BreathingTrack},
    {LevelEvent_70000315_C_SpeakerSoundKey, LevelEvent_70000315_SpeakerSoundTrack},
    // The feedback relay.
    {LevelEvent_320031F3_C_MainKey, LevelEvent_320031F3_MainTrack},
    {LevelEvent_320031F3_C_SetUpKey, LevelEvent_320031F3_SetUpTrack},
    {LevelEvent_320031F3_C_ShutDownKey, LevelEvent_320031F3_ShutDownTrack},
    {LevelEvent_320031F3_C_RewindKey, LevelEvent_320031F3_RewindTrack},
    // Its spawned effects: the hero's emitters, the flash and the fading copy.
    {LevelEvent_330012D0_C_MessageKey, LevelEvent_330012D0_MessageTrack},
    {LevelEvent_330012D0_C_StopKey, LevelEvent_330012D0_StopTrack},
    {LevelEvent_33000D3F_C_SetUpKey, LevelEvent_33000D3F_SetUpTrack},
    {LevelEvent_33000D3F_C_SpawnKey, LevelEvent_33000D3F_SpawnTrack},
    {LevelEvent_33000D3F_C_GrowKey, LevelEvent_33000D3F_GrowTrack},
    {LevelEvent_33000D3F_C_CleanUpKey, LevelEvent_33000D3F_CleanUpTrack},
    {LevelEvent_330008B1_C_StartKey, LevelEvent_330008B1_StartTrack},
    {LevelEvent_330008B1_C_GrowKey, LevelEvent_330008B1_GrowTrack},
    {LevelEvent_330008B1_C_FadeKey, LevelEvent_330008B1_FadeTrack},
    // The proximity pulse that feeds the relay.
    {LevelEvent_32003649_C_SwitchKey, LevelEvent_32003649_SwitchTrack},
    {LevelEvent_32003649_C_SetUpKey, LevelEvent_32003649_SetUpTrack},
    {LevelEvent_32003649_C_StartKey, LevelEvent_32003649_StartTrack},
    {LevelEvent_32003649_C_PulseKey, LevelEvent_32003649_PulseTrack},
    // The object switches: the entry attachment, the two-state switch and the entry effect.
    {LevelEvent_3200E5AA_C_Key, LevelEvent_3200E5AA_Track},
    {LevelEvent_32005821_C_MessageKey, LevelEvent_32005821_MessageTrack},
    {LevelEvent_32005821_C_SetUpKey, LevelEvent_32005821_SetUpTrack},
    {LevelEvent_32003797_C_MessageKey, LevelEvent_32003797_MessageTrack},
    {LevelEvent_32003797_C_SetUpKey, LevelEvent_32003797_SetUpTrack},
};
// The index sequence is sized from kDefaultKeys, so adding a key there is enough to get its row.
// The array needs a name and static storage because g_defaults keeps a pointer into it; passing
// the function's result straight to the list would leave that pointer dangling.
constexpr auto kDefaultRows = DefaultRows(std::make_index_sequence<std::size(kDefaultKeys)>());
// The list refers to the rows by pointer and count and does not own them. The count comes from the
// table, so a row added to kMemberRows is covered without another edit. The list is not const,
// since registration takes its address as a modifiable object, and it must stay in static storage.
AI_tdst_CompiledList g_members{kMemberRows, int32_t(std::size(kMemberRows)), nullptr};
// The same arrangement over the generated rows, with data() and size() since they sit in a
// std::array. Keeping them in a list of their own lets the key table stay a bare list of numbers
// that is also published below.
AI_tdst_CompiledList g_defaults{kDefaultRows.data(), int32_t(kDefaultRows.size()), nullptr};

// The other models' keys of the shared message-enable track (the bird group's is its own row).
constexpr AI_tdst_CompiledRow kMessageEnableRows[] = {
    {0x0600309c, LevelEvent_MessageEnableTrack}, {0x33001319, LevelEvent_MessageEnableTrack},
    {0x0b004632, LevelEvent_MessageEnableTrack}, {0x32005824, LevelEvent_MessageEnableTrack},
    {0x330012d3, LevelEvent_MessageEnableTrack}, {0x7000047b, LevelEvent_MessageEnableTrack},
    {0x3204b0f0, LevelEvent_MessageEnableTrack}, {0x70001af3, LevelEvent_MessageEnableTrack},
    {0x32002b54, LevelEvent_MessageEnableTrack}, {0x32002bc5, LevelEvent_MessageEnableTrack},
    {0x700003da, LevelEvent_MessageEnableTrack}};
// Eleven keys bound to one function that only enables messages on the current object. Three
// models, 3200E5DC, 3200E601 and 330027FF, bind the same function from kMemberRows instead, next
// to their other tracks, so a search for its users has to cover both tables.
AI_tdst_CompiledList g_messageEnable{kMessageEnableRows, int32_t(std::size(kMessageEnableRows)), nullptr};

} // namespace

// The key array is in the unnamed namespace and cannot be named from another source file; this
// pointer is how other code reaches it. Both the pointer and the keys are const, so a reader
// cannot alter the table from which the default rows were built.
const uint32_t *const LevelEvent_gaul_DefaultKeys = kDefaultKeys;
// A pointer carries no length, so a reader of LevelEvent_gaul_DefaultKeys must stop at this count.
// It is 22 and follows the array, as there is no end marker among the keys.
const int32_t LevelEvent_gi_DefaultKeys = int32_t(std::size(kDefaultKeys));

// Until this has run, the tables above are only data: defining a row does not make it known to the
// interpreter. The call takes no arguments and reports no result. Each list should be handed over
// once, because the same static list object would be passed again on a second call.
void LevelEvent_RegisterTracks() {
    // Covers the per-member rows and also the models with tracks of their own, from the
    // single-track events to the object switches at the end of kMemberRows.
    AI_RegisterCompiledList(&g_members);
    // Registered apart from the member rows, because the comment and layout of kMemberRows leave
    // each member's default row out; without this call the members' default keys would have no
    // function from here.
    AI_RegisterCompiledList(&g_defaults);
    // The rows in this list belong to models whose other tracks are bound elsewhere, so dropping
    // the call would leave only their message-enable keys without a function from this file.
    AI_RegisterCompiledList(&g_messageEnable);
}
