// The wall attack's rest (row 412): states 2201 (jumping at the wall), 2202
// (pushing off), 2203 (leaping onto an enemy) and 2204 (the blow in the air).
#pragma once

int Vantor_bhv_WallAttackFinish();
