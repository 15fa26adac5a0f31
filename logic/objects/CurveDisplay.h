// The curve display: a debugging aid of the level data whose drawing row
// samples a curve and draws nothing. Its set-up row gives the object AI byte
// 255 and, when its data asks for the curve, runs the drawing row on track
// 4, else clears its own track.
#pragma once

#include <cstdint>

#include "logic/shared/AIModel.h"

constexpr uint32_t CurveDisplay_C_SetUpKey = AIModel_RowKey(809);
constexpr uint32_t CurveDisplay_C_DrawKey = AIModel_RowKey(810);

int CurveDisplay_SetUpTrack();
int CurveDisplay_DrawTrack();
void CurveDisplay_RegisterTracks();
