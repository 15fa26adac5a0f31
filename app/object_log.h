// Test hook: VANTOR_OBJECT_LOG=KEY[,KEY...] (hexadecimal object keys, off
// unless set) writes each named object's position to "QOR.LOG" every frame
// as "[OBJ] frame N 0xKEY X Y Z"; an object not loaded is skipped.
#pragma once

#include <cstdint>
#include <vector>

// The keys the hook names; empty when it is off or names none.
std::vector<uint32_t> APP_ObjectLogKeys();
void APP_LogObjects(const std::vector<uint32_t> &keys, long frame);
