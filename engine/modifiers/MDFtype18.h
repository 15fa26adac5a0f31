// The type-18 modifier: what the sound callbacks read of it (MDFtype18_seam.cpp).
#pragma once

struct OBJ_tdst_GameObject;

// The mean offset of the object's first type-18 modifier; 0 without one.
float MDF_Type18MeanOffset(OBJ_tdst_GameObject *object);
