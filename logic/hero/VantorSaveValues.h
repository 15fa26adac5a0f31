// The hero's saved values: hit points, their maximum, the rewind tanks, the
// Vell units, the progress counters, the sword kind and the idle set kept in
// slots 0-3 of his factory record under mi_SaveKey, and the restore that
// re-applies the state other behaviours keep in words.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Writes slots 0-3 (the record made when missing); nothing while mi_SaveKey is -1.
void Vantor_fn_WriteSaveValues(OBJ_tdst_GameObject *hero);
// Reads slots 0-3 back when the key's record exists; else changes nothing.
void Vantor_fn_ReadSaveValues(OBJ_tdst_GameObject *hero);
// Zones, reference vectors, line and hang actions, glow, the drink
// particles and, in the recorder's state 5, the weapons; returns 1000.
int Vantor_bhv_RestoreState();
