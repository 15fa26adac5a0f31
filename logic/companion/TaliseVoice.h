// The companion's voice: her talk (the object at her head plays its talk
// action meanwhile), the conversation with the hero, her idle remarks, the
// sidestep when the hero crowds her, and the remark trigger track.
// Objects that run without her call these with an empty entry 1: they then answer 0 and change nothing.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

constexpr uint32_t Talise_C_RemarkTriggerKey = 0x640009d5;

void Talise_fn_Talk(OBJ_tdst_GameObject *companion, float duration);
void Talise_fn_EndTalk(OBJ_tdst_GameObject *companion);
// Sets the attached object's action, or keeps it for the end of her talk.
void Talise_fn_SetAttachedAction(OBJ_tdst_GameObject *companion, int32_t action);
// One step of the conversation with the hero.
void Talise_fn_ChatWithHero(OBJ_tdst_GameObject *companion);
// What she does while she stands.
void Talise_fn_IdleBehaviour(OBJ_tdst_GameObject *companion);
// Steps aside from the hero when a side is free; the output is always 0.
void Talise_fn_TryDodge(OBJ_tdst_GameObject *companion, int32_t *out);
// Arms her next idle remark.
int Talise_RemarkTriggerTrack();
