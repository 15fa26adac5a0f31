// Shared bodies for the slots of operation tables that do nothing or answer a
// constant, and for calls that must have no effect (the compiled scripts'
// trace messages go to Stub_Nop, whatever they pass). Each ignores its
// arguments.
#pragma once

#include <cstdint>
#include <type_traits>

void Stub_Nop(...);
void Stub_NopOneArg(uintptr_t);
void Stub_NopTwoArgs(uintptr_t, uintptr_t);
void Stub_NopFiveArgs(uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t);
// Name map: Stub_ReturnMinusOne = the -1 written in place ("not set", which the compiled models compare
// an owner key with).
int Stub_ReturnZero();
int Stub_ReturnZeroThreeArgs(uintptr_t, uintptr_t, uintptr_t);
int Stub_ReturnZeroSixArgs(uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t);
bool Stub_ReturnTrue();
bool Stub_ReturnTrueOneArg(uintptr_t);
uint32_t Stub_Return256();

// A shared body stored in a slot of another signature: a body of the slot's
// own type that calls the shared one, ignores its arguments and answers the
// shared body's result (0, null or nothing) as the slot's type. Calling the
// shared body through the slot's type directly would be undefined.
template <class Slot, auto Stub> struct Stub_Thunk;
template <class R, class... Args, auto Stub> struct Stub_Thunk<R (*)(Args...), Stub> {
    static R Call(Args...) {
        if constexpr (std::is_void_v<R>) {
            Stub();
        } else if constexpr (std::is_void_v<decltype(Stub())>) {
            Stub();
            return R{};
        } else if constexpr (std::is_pointer_v<R>) {
            return reinterpret_cast<R>(static_cast<uintptr_t>(Stub()));
        } else {
            return static_cast<R>(Stub());
        }
    }
};
template <class Slot, auto Stub> Slot Stub_As() { return &Stub_Thunk<Slot, Stub>::Call; }
