// The hero's everyday tracks and his start. The model data starts the hero's
// script instance with set-up on track 0, initialisation on track 2 and the
// frame effects on track 4 (Vantor_gast_StartTracks): in the first frame
// set-up writes the physical set-up and the tables, then initialisation
// mounts the accessories, registers the hero with the managers and puts
// frame control on track 0, movement on track 2 and the frame upkeep on
// track 3. From then on frame control reads the stick, dispatches the
// messages and runs the two time powers every frame beside the behaviour
// that track 2 plays; the upkeep records the frame for the behaviours and
// the effects track drives the rig and the particles. Every track returns
// the continue code (1000) unless the message dispatch ends the frame.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Physical set-up, counters and every table; stays on its track.
int Vantor_bhv_Setup();
// Mounts, equips, registers and hands the tracks over; runs once.
int Vantor_bhv_Init();
// Messages, water and stillness, time powers, stick, debug keys.
int Vantor_bhv_FrameControl();
// Drains the hero's message list; run inline by frame control.
int Vantor_bhv_ProcessMessages();
// The frame's records, the endless fall, the action-button latch, the
// per-frame procedures, ground particles and the push field.
int Vantor_bhv_FrameUpkeep();
// Feet, hands, glow, the follower emitter, dust and drips.
int Vantor_trk_FrameEffects();

// Counts frame control's passes; every tenth, with mb_DebugTraceSwitch on,
// traces the hierarchy and sticking settings. Changes nothing else.
void Vantor_fn_DebugTrace(OBJ_tdst_GameObject *hero);

// The same track under the name of the track families.
inline int Vantor_trk_FrameUpkeep() { return Vantor_bhv_FrameUpkeep(); }

namespace Vantor {

// The screen effect of a refused time power: a type-26 effect in phase 5 of the kind.
void RefusePower(OBJ_tdst_GameObject *hero, int32_t kind);

} // namespace Vantor
