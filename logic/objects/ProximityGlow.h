// The proximity glow (IO_ProximityGlow): a marker whose material layer 0 of
// sub-material 1 fades in as main actor 1 comes within 10 m, when the hero's
// value (his word 463) equals its key: full at 2 m, none at 10 m, linear in
// the squared distance. Its own material copy keeps the glow to itself.
#pragma once

#include <cstdint>

#include "logic/shared/AIModel.h"

constexpr uint32_t IO_ProximityGlow_C_GlowRow = AIModel_RowKey(771);
constexpr uint32_t IO_ProximityGlow_C_InitRow = AIModel_RowKey(772);
constexpr uint32_t IO_ProximityGlow_C_HiddenRow = AIModel_RowKey(773);

int IO_ProximityGlow_GlowTrack();
int IO_ProximityGlow_InitTrack();
int IO_ProximityGlow_HiddenTrack();
void IO_ProximityGlow_RegisterTracks();
