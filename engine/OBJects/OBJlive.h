// Which game objects are alive, for the checks of debug and sanitizer builds:
// a script word or a stale pointer that names a removed object is caught
// where it is used. Release builds keep no record and answer true.
#pragma once

#include "engine/OBJects/OBJstruct.h"

#if !defined(NDEBUG) || defined(VANTOR_SANITIZE)
constexpr bool OBJ_gb_LiveCheck = true;
#else
constexpr bool OBJ_gb_LiveCheck = false;
#endif

void OBJ_LiveAdd(const OBJ_tdst_GameObject *object);
void OBJ_LiveRemove(const OBJ_tdst_GameObject *object);
bool OBJ_IsLive(const OBJ_tdst_GameObject *object);
