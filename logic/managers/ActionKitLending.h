// Lending an object's actions to the hero (0xcc000431): one track copies the
// actions of every slot the object's action kit fills into the hero's kit,
// one releases them; a third hands the hero the target set of the object's
// word 7 while AI global 0 (the main actor) is set. Each runs every frame.
#pragma once

#include <cstdint>

constexpr uint32_t ActionKitLending_C_LendKey = 0x7b00142e, ActionKitLending_C_TakeBackKey = 0x7b00142f;
constexpr uint32_t ActionKitLending_C_HandOverKey = 0x3300108d;

int ActionKitLending_Lend();
int ActionKitLending_TakeBack();
int ActionKitLending_HandOver();
void ActionKitLending_RegisterTracks();
