// The evaluator adapter: a built-in whose evaluator only takes its arguments,
// calls its C twin, resets the called pair and pushes the twin's result is
// one registration row, MakeEvaluator<&Twin, ArgKinds...>. The argument
// kinds say how each twin parameter comes off the value stack (the last one
// on top); the twin's return type says what is pushed.
//
// A built-in that only takes its arguments, calls its C twin and pushes the
// result is one row: MakeEvaluator<&Twin, ArgKinds...>; one whose twin writes
// a vector through an output pointer given last is MakeVectorEvaluator; one
// whose arguments can name words outside its arrays is
// MakePlainCheckedEvaluator<Check, &Twin, ArgKinds...>, where a call Check
// refuses is a script error that leaves the track having done nothing.
#pragma once

#include <cstring>
#include <tuple>
#include <utility>

#include "ai/AIinterp.h"
#include "ai/AIref32.h"
#include "engine/OBJects/OBJstruct.h"
#include "sdk/MATHs/MATHvector.h"

// Argument kinds.
struct AI_ArgInt {
    using Type = int32_t;
    static Type Take() { return AI_TakeNumber(); }
};
struct AI_ArgFloat {
    using Type = float;
    static Type Take() { return AI_StackGetFloat(); }
};
struct AI_ArgString {
    using Type = const char *;
    static Type Take() { return AI_TakeString(); }
};
// A script function value (type 39): its word names the function record.
struct AI_ArgFunction {
    using Type = AI_tdst_Function *;
    static Type Take() { return Mem_WordTo<AI_tdst_Function>(AI_TakeEntryWord()); }
};
struct AI_ArgObject {
    using Type = OBJ_tdst_GameObject *;
    static Type Take() { return AI_ObjectFromWord(AI_TakeEntryWord()); }
};
struct AI_ArgVector {
    using Type = const MATH_tdst_Vector *;
    // Valid until the next push: the value's own cell or variable.
    static Type Take() { return static_cast<const MATH_tdst_Vector *>(AI_TakeEntry().p_Value); }
};

// A vector variable that the built-in changes in place: its typed address.
struct AI_ArgVectorVar {
    using Type = MATH_tdst_Vector *;
    static Type Take() { return static_cast<MATH_tdst_Vector *>(AI_TakeEntry().p_Value); }
};

// An array argument: the typed reference to its first element. The element
// is read through its type's copy operation, as every taken value is; the
// built-in then works on the words from that address.
struct AI_ArgArray {
    using Type = uint32_t *;
    static Type Take() {
        AI_tdst_StackEntry entry = AI_TakeEntry();
        alignas(16) uint8_t scratch[AI_C_StackCellSize];
        AI_CopyTyped(entry.w_TypeRow, entry.p_Value, scratch);
        return static_cast<uint32_t *>(entry.p_Value);
    }
};
// A value's raw first word, whatever its row.
struct AI_ArgWord {
    using Type = uint32_t;
    static Type Take() { return AI_TakeEntryWord(); }
};
// A value taken off the stack and not used.
struct AI_ArgIgnored {
    using Type = int32_t;
    static Type Take() {
        AI_DropValues(1);
        return 0;
    }
};

// The called object, which the evaluator's target is: nothing comes off the stack.
struct AI_ArgCalledObject {
    using Type = OBJ_tdst_GameObject *;
    static Type Take() { return AI_gpst_CalledGameObject; }
};
// A message value: the script's own value (its variable or cell), so changes reach it.
struct AI_ArgMessage {
    using Type = AI_tdst_Message *;
    static Type Take() { return static_cast<AI_tdst_Message *>(AI_TakeEntry().p_Value); }
};

inline void AI_PushResult(int32_t value) { AI_PushInt(value); }
// A reference to the message, so field nodes and assignments reach it.
inline void AI_PushResult(AI_tdst_Message *message) {
    AI_tdst_StackEntry entry{AI_C_Row_Message, message};
    AI_PushTyped(&entry);
}
inline void AI_PushResult(float value) { AI_PushFloat(value); }
// A string value (type 38): the string's address word.
inline void AI_PushResult(const char *string) {
    uint32_t word = Ref32::Of(string).ul_Word;
    AI_PushValue(&word, AI_gw_TypeRowString);
}
inline void AI_PushResult(AI_tdst_Function *function) {
    uint32_t word = Ref32::Of(function).ul_Word;
    AI_PushValue(&word, AI_C_Row_Function);
}

// An object goes out with the game-object row (0 for none).
inline void AI_PushResult(OBJ_tdst_GameObject *object) {
    uint32_t word = object ? Ref32::Of(object).ul_Word : 0;
    AI_PushValue(&word, AI_C_Row_Object);
}
inline void AI_PushResult(const MATH_tdst_Vector &value) { AI_PushValue(&value, AI_C_Row_Vector); }

// The arguments of the kinds, taken off the value stack (the last one is on top).
template <typename... Kinds> std::tuple<typename Kinds::Type...> AI_TakeArgs() {
    std::tuple<typename Kinds::Type...> args;
    [&]<size_t... I>(std::index_sequence<I...>) {
        ((std::get<sizeof...(Kinds) - 1 - I>(args) =
              std::tuple_element_t<sizeof...(Kinds) - 1 - I, std::tuple<Kinds...>>::Take()),
         ...);
    }(std::index_sequence_for<Kinds...>{});
    return args;
}

// Runs Twin on the taken arguments and pushes its result; Reset returns the
// called pair to the current pair first (built-ins that address an object do).
template <bool Reset, auto Twin, typename Args> void AI_ApplyTwin(const Args &args) {
    using Result = decltype(std::apply(Twin, args));
    if constexpr (std::is_void_v<Result>) {
        std::apply(Twin, args);
        if constexpr (Reset) AI_ResetCalledPair();
    } else {
        Result result = std::apply(Twin, args);
        if constexpr (Reset) AI_ResetCalledPair();
        AI_PushResult(result);
    }
}

template <bool Reset, auto Twin, typename... Kinds> AI_tdst_Node *AI_Evaluate(AI_tdst_Node *node) {
    AI_ApplyTwin<Reset, Twin>(AI_TakeArgs<Kinds...>());
    return node + 1;
}

template <auto Twin, typename... Kinds> AI_tdst_Node *MakeEvaluator(AI_tdst_Node *node) {
    return AI_Evaluate<true, Twin, Kinds...>(node);
}

// The same for built-ins that address no object: the called pair stays as it is.
template <auto Twin, typename... Kinds> AI_tdst_Node *MakePlainEvaluator(AI_tdst_Node *node) {
    return AI_Evaluate<false, Twin, Kinds...>(node);
}

// The same for a built-in whose arguments can name memory outside its arrays:
// Check, given the same arguments, logs the script error of a refused call,
// and then the track is left with nothing run and nothing pushed.
template <auto Check, auto Twin, typename... Kinds> AI_tdst_Node *MakePlainCheckedEvaluator(AI_tdst_Node *node) {
    auto args = AI_TakeArgs<Kinds...>();
    if (!std::apply(Check, args)) return AI_Code(AI_C_Code_LeaveTrack);
    AI_ApplyTwin<false, Twin>(args);
    return node + 1;
}

// The same for a twin that writes a vector through an output pointer given
// last: the vector is pushed (the zero vector when the twin writes nothing).
template <bool Reset, auto Twin, typename... Kinds> AI_tdst_Node *AI_EvaluateVector(AI_tdst_Node *node) {
    auto args = AI_TakeArgs<Kinds...>();
    MATH_tdst_Vector out{};
    std::apply([&](auto... a) { Twin(a..., &out); }, args);
    if constexpr (Reset) AI_ResetCalledPair();
    AI_PushResult(out);
    return node + 1;
}

template <auto Twin, typename... Kinds> AI_tdst_Node *MakeVectorEvaluator(AI_tdst_Node *node) {
    return AI_EvaluateVector<true, Twin, Kinds...>(node);
}

template <auto Twin, typename... Kinds> AI_tdst_Node *MakePlainVectorEvaluator(AI_tdst_Node *node) {
    return AI_EvaluateVector<false, Twin, Kinds...>(node);
}
