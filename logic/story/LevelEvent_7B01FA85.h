// The exit point of a level (LevelEvent_7B01FA85): six tracks that run on
// track 2 of the object carrying its words and hand the track to each other.
// The exit trigger watches for the level's end (its end object's collision
// flags at 0: GlobalState progress bit 0x1000, 110 to the end receiver, the
// closing message after its delay, 111 on its answer) and for the hero
// meeting the object's volume: with a save point it starts the save point
// and waits for it, else it pauses the game and asks the exit box. Answer 1
// sends the hero (2/241, second integer 2) to the first target, any other to
// the other target (second integer 0); the hero's controls come back once
// he is ready. Box texts come from the menus object's text reference; the
// third button, the closing buttons and the movie name from the running
// function's string data (an offset past its end gives "").
#pragma once

#include <cstdint>

constexpr uint32_t LevelEvent_7B01FA85_C_ExitTriggerKey = 0x7b01fa85;
constexpr uint32_t LevelEvent_7B01FA85_C_AfterFirstKey = 0x7b01fa8a;
constexpr uint32_t LevelEvent_7B01FA85_C_AfterOtherKey = 0x7b01fa8b;
constexpr uint32_t LevelEvent_7B01FA85_C_AnswerWaitKey = 0x7b01fa8d;
constexpr uint32_t LevelEvent_7B01FA85_C_SavePointWaitKey = 0x7b02196c;
constexpr uint32_t LevelEvent_7B01FA85_C_ClosingKey = 0x7b023edc;

constexpr int32_t LevelEvent_7B01FA85_C_MoveMessage = 241;
constexpr int32_t LevelEvent_7B01FA85_C_LevelEndBit = 0x1000;

int LevelEvent_7B01FA85_ExitTrigger();
int LevelEvent_7B01FA85_AfterFirstAnswer();
int LevelEvent_7B01FA85_AfterOtherAnswer();
int LevelEvent_7B01FA85_AnswerWait();
int LevelEvent_7B01FA85_SavePointWait();
int LevelEvent_7B01FA85_ClosingMessage();
