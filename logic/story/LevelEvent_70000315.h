// The station sequence (LevelEvent_70000315: message 0x70000315, relink
// 0x70001f6b, init 0x70000318, advance 0x7000031d on track 0, ambient
// voices 0x700004d1, dialogue 0x700004d5 and breathing 0x700004da on track
// 1, hero binding 0x700004d3, speaker sound 0x700023ae). A station's trigger
// sends the hero on: placed at the station facing its speaker, the links
// between the stations passed drawn, the voices of banks 760100 and 760101
// between him and the speaker, the dialogue group of the dialogue position
// when he reaches it; past the last position the reset object gets the
// done message and only its messages are heard. Nothing is saved.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

constexpr uint32_t LevelEvent_70000315_C_MessageKey = 0x70000315;
constexpr uint32_t LevelEvent_70000315_C_RelinkKey = 0x70001f6b;
constexpr uint32_t LevelEvent_70000315_C_InitKey = 0x70000318;
constexpr uint32_t LevelEvent_70000315_C_AdvanceKey = 0x7000031d;
constexpr uint32_t LevelEvent_70000315_C_AmbientKey = 0x700004d1;
constexpr uint32_t LevelEvent_70000315_C_HeroKey = 0x700004d3;
constexpr uint32_t LevelEvent_70000315_C_DialogueKey = 0x700004d5;
constexpr uint32_t LevelEvent_70000315_C_BreathingKey = 0x700004da;
constexpr uint32_t LevelEvent_70000315_C_SpeakerSoundKey = 0x700023ae;
// The object the focus messages go to.
constexpr uint32_t LevelEvent_70000315_C_FocusReceiverKey = 0xcc000431;
constexpr int32_t LevelEvent_70000315_C_Stations = 17;
constexpr int32_t LevelEvent_70000315_C_AmbientBank = 760100, LevelEvent_70000315_C_BreathBank = 760101;

int LevelEvent_70000315_MessageTrack();
int LevelEvent_70000315_RelinkTrack();
int LevelEvent_70000315_InitTrack();
int LevelEvent_70000315_AdvanceTrack();
int LevelEvent_70000315_AmbientTrack();
int LevelEvent_70000315_HeroTrack();
int LevelEvent_70000315_DialogueTrack();
int LevelEvent_70000315_BreathingTrack();
int LevelEvent_70000315_SpeakerSoundTrack();

// Every link from the column to the last: both ends at the origin, the modifier re-initialised.
void LevelEvent_70000315_fn_ClearLinks(OBJ_tdst_GameObject *object, int32_t firstColumn);
// The links of position k: the expected trigger's station reaches 10 and 15
// along speaker-to-target, the mapped station -10 and -15.
void LevelEvent_70000315_fn_SetLinks(OBJ_tdst_GameObject *object, int32_t position);
// The focus message about the target (its reference as given) to object
// 0xcc000431: id 2, integers 241 and 4 when arrived, else 2.
void LevelEvent_70000315_fn_SendFocus(OBJ_tdst_GameObject *object, uint32_t target, int32_t arrived);
// Message 110 to the reset object.
void LevelEvent_70000315_fn_SendDone(OBJ_tdst_GameObject *object);
// Every link cleared, then those of the positions passed drawn again.
void LevelEvent_70000315_fn_RebuildLinks(OBJ_tdst_GameObject *object);
