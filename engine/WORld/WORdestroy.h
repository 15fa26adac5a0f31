// Deferred destruction of visuals.
//
// A visual of a removed run-time copy may still be drawn by the frames in
// flight, so its destruction waits: the visual goes into a ring of 512
// entries with the display frame from which it may go (the display's frame
// counter plus four), and the main loop drains the ring once a frame. A full
// ring (511 entries) takes nothing, and the caller destroys the visual at
// once; a forced drain destroys everything. Without a display the frame
// counter stays 0, so only forced drains and a full ring destroy. Engine
// thread, or the loader thread while the main thread waits.
#pragma once

#include <cstdint>

#include "engine/OBJects/OBJstruct.h"

// 1 at load: object removals defer their visuals.
extern uint8_t WOR_gb_DeferredDestroy;

// For an object with a visual (identity 0x4000): the visual goes into the
// ring and leaves the object (identity flag and pointer cleared). Nothing
// when the ring is full.
void WOR_DeferVisualDestroy(OBJ_tdst_GameObject *object);
// Destroys the ring's visuals in order, stopping at the first one still too
// young for the display frame unless force; an emptied ring starts at 0.
void WOR_FlushDeferredDestroys(int force);
void WOR_SetDeferredDestroy(int enable);
// Visuals waiting in the ring.
uint32_t WOR_DeferredDestroyCount();
