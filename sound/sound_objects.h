// What game objects and the world reset call in the sound engine: the
// managers that know objects (sound_objects_seam.cpp).
#pragma once

struct OBJ_tdst_GameObject;

// The voice manager and the sound tables forget the object.
void SND_ForgetObject(OBJ_tdst_GameObject *object);
// The sound-event manager, the object slot table and the voice manager start afresh.
void SND_ResetManagers();
