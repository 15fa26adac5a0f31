// Typed access to a model's variable block by word index: every variable is
// a run of 32-bit words (vectors 3, messages 13); an array keeps 1, 2 or 3
// header words in front of its elements, and element (i, j, k) lies at
// i + j x extent0 + k x extent0 x extent1 words past them. The generated
// layout headers (ModelLayout.h beside each .layout table) name the slots;
// these accessors check nothing.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "ai/AIstruct.h"
#include "sdk/MATHs/MATHvector.h"

// Binding's check: a loaded variable block smaller than the layout's words
// is refused with a log line naming the model (once per variable
// description). True when it fits.
bool AIModel_LayoutFits(const AI_tdst_Instance *instance, uint32_t words, const char *model);

template <typename Layout> struct Slots {
    // Binding's check, run by the model's tracks before they touch the block.
    static bool Fits(const AI_tdst_Instance *instance) { return AIModel_LayoutFits(instance, Layout::Words, Layout::Name); }
    static uint32_t *Word(const AI_tdst_Instance *instance, uint32_t word) {
        return reinterpret_cast<uint32_t *>(instance->pc_VarsBuffer) + word;
    }
    static int32_t &i32(const AI_tdst_Instance *instance, uint32_t word) {
        return *reinterpret_cast<int32_t *>(Word(instance, word));
    }
    static float &f32(const AI_tdst_Instance *instance, uint32_t word) {
        return *reinterpret_cast<float *>(Word(instance, word));
    }
    static MATH_tdst_Vector &vec(const AI_tdst_Instance *instance, uint32_t word) {
        return *reinterpret_cast<MATH_tdst_Vector *>(Word(instance, word));
    }
    static uint32_t &ref(const AI_tdst_Instance *instance, uint32_t word) { return *Word(instance, word); }
    // Arrays: word is the first element (past the header words); size the element's words.
    template <typename T> static T &arr1(const AI_tdst_Instance *instance, uint32_t word, int32_t i) {
        return *reinterpret_cast<T *>(Word(instance, word + uint32_t(i) * (sizeof(T) / 4)));
    }
    template <typename T>
    static T &arr2(const AI_tdst_Instance *instance, uint32_t word, int32_t extent0, int32_t i, int32_t j) {
        return arr1<T>(instance, word, i + j * extent0);
    }
    template <typename T>
    static T &arr3(const AI_tdst_Instance *instance, uint32_t word, int32_t extent0, int32_t extent1, int32_t i,
                   int32_t j, int32_t k) {
        return arr1<T>(instance, word, i + (j + k * extent1) * extent0);
    }
};

// One row of a layout table as the generated tests check it.
struct AIModel_tdst_LayoutRow {
    const char *psz_Name;
    uint32_t ul_Word;   // first element
    uint32_t ul_Words;  // words of the elements
    uint32_t ul_Header; // header words in front of the first element
    const char *psz_Alias; // the row it shares its words with on purpose, or null
};

// The faults of a layout, one line each, empty when sound: words shared
// without a declared alias, header words outside 1 to 3 for an array, rows
// past the block's declared words.
std::string AIModel_LayoutProblems(const AIModel_tdst_LayoutRow *rows, int32_t count, uint32_t blockWords);

