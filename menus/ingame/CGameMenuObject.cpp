/*
 * Sends new and delete of menu objects through the Mem_ allocator.
 */
#include "menus/ingame/CGameMenuObject.h"

void *OVL_Allocated::operator new(std::size_t size) { return Mem_AllocateArray(1, size); }

void OVL_Allocated::operator delete(void *block) noexcept { Mem_Free(block); }
