// The portal switch (IO_PortalSwitch): adds its portal to the current world
// when it opens (a start message, or an open flag restored from its owner
// key's record); a switch closed at the start removes its portal again when
// it ends.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

constexpr uint32_t PortalSwitch_C_InitKey = 0x03001e43;
constexpr uint32_t PortalSwitch_C_RunKey = 0x2b014dc3;
constexpr uint32_t PortalSwitch_C_EndKey = 0x32014ba7;

int PortalSwitch_InitTrack();
int PortalSwitch_RunTrack();
int PortalSwitch_EndTrack();
// Open (word 0) when the owner key's record holds an integer with bit 0.
void fn_RestorePortalSwitch(OBJ_tdst_GameObject *portalSwitch);
void fn_SavePortalSwitch(OBJ_tdst_GameObject *portalSwitch);
// Adds the portal and stops listening; a switch missing its world or list key traces and adds nothing.
void fn_OpenPortal(OBJ_tdst_GameObject *portalSwitch);
void PortalSwitch_RegisterTracks();
