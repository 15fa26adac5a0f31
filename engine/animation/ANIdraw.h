// The skeleton draw of an animated object: its bones' visuals submitted to
// the display. Main thread.
#pragma once

struct OBJ_tdst_GameObject;

// Name map: OBJ_RenderVisual = OBJ_DrawSkeleton.
void OBJ_DrawSkeleton(OBJ_tdst_GameObject *object);
