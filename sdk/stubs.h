// Shared bodies for the slots of operation tables that do nothing or answer a
// constant, and for calls that must have no effect (the compiled scripts'
// trace messages go to Stub_Nop, whatever they pass). Each ignores its
// arguments.
#pragma once

#include <cstdint>

void Stub_Nop(...);
void Stub_NopOneArg(uintptr_t);
void Stub_NopTwoArgs(uintptr_t, uintptr_t);
void Stub_NopFiveArgs(uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t);
int Stub_ReturnZero();
int Stub_ReturnZeroThreeArgs(uintptr_t, uintptr_t, uintptr_t);
int Stub_ReturnZeroSixArgs(uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t);
bool Stub_ReturnTrue();
bool Stub_ReturnTrueOneArg(uintptr_t);
uint32_t Stub_Return256();

// A shared body stored in a slot of another signature (through the generic
// function type): the bodies ignore their arguments, and their zero result
// fills the whole return register, so it reads as 0 or null in any slot.
template <class Slot, class Stub> Slot Stub_As(Stub stub) {
    return reinterpret_cast<Slot>(reinterpret_cast<void (*)()>(stub));
}
