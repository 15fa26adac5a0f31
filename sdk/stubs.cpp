/*
 * Supplies do-nothing and constant-answer functions that read no argument and keep no state, so
 * one body can serve any number of operation table slots at once.
 */
#include "sdk/stubs.h"

void Stub_Nop(...) {}
void Stub_NopOneArg(uintptr_t) {}
void Stub_NopTwoArgs(uintptr_t, uintptr_t) {}
void Stub_NopFiveArgs(uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t) {}
int Stub_ReturnZero() { return 0; }
int Stub_ReturnZeroThreeArgs(uintptr_t, uintptr_t, uintptr_t) { return 0; }
int Stub_ReturnZeroSixArgs(uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t) { return 0; }
bool Stub_ReturnTrue() { return true; }
bool Stub_ReturnTrueOneArg(uintptr_t) { return true; }
uint32_t Stub_Return256() { return 256; }
