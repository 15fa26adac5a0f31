// Typed access to a model's variable block by word index: every variable is
// a run of 32-bit words (vectors 3, messages 13); an array keeps 0 to 3
// header words in front of its elements (the dimension words a loaded block
// holds, slowest index first), and element (i, j, k) lies at
// i + j x extent0 + k x extent0 x extent1 words past them. The generated
// layout headers (ModelLayout.h beside each .layout table) name the slots.
//
// Checked words: builds without NDEBUG or with VANTOR_SANITIZE (the debug
// and sanitizer builds; AIModel_gb_CheckedWords) check every access. The
// instance must have a variable block; the words must lie inside that block
// and inside the layout's Words; each array index must lie inside its
// extent; and a procedure's entry (Slots::Procedure) must be handed an
// object whose block holds the whole layout. A failed check is a
// programming error: the fatal box names the model, the word and the
// block's size, and the game ends. Release builds check nothing and pay
// nothing; tracks keep their own refusal of a short block (Fits), logged
// and survived in every build.
#pragma once

#include <cstdint>
#include <string>

#include "ai/AIreference.h"
#include "ai/AIstruct.h"
#include "sdk/MATHs/MATHvector.h"

#if !defined(NDEBUG) || defined(VANTOR_SANITIZE)
constexpr bool AIModel_gb_CheckedWords = true;
#else
constexpr bool AIModel_gb_CheckedWords = false;
#endif

// One row of a layout table as the checks and the generated tests read it.
struct AIModel_tdst_LayoutRow {
    const char *psz_Name;
    uint32_t ul_Word;   // first element
    uint32_t ul_Words;  // words of the elements
    uint32_t ul_Header; // header words in front of the first element
    const char *psz_Alias; // the row it shares its words with on purpose, or null
};

// What the checks name: the model, its words and its rows (none for the
// few words a model reaches without a layout table).
struct AIModel_tdst_LayoutInfo {
    const char *psz_Name;
    uint32_t ul_Words;
    const AIModel_tdst_LayoutRow *pst_Rows;
    int32_t i_Rows;
};

// The checks of the checked builds; each returns only when the access is sound.
// Words [word, word + count) inside the instance's block and the layout.
void AIModel_CheckWords(const AIModel_tdst_LayoutInfo &layout, const AI_tdst_Instance *instance, uint32_t word,
                        uint32_t count);
// index[d] inside extent[d] for the dims indexes of the array at word.
void AIModel_CheckIndex(const AIModel_tdst_LayoutInfo &layout, const AI_tdst_Instance *instance, uint32_t word,
                        const int32_t *index, const int32_t *extent, int dims);
// A procedure's entry, after its context is set: an object with a script
// instance whose block holds the layout's words.
void AIModel_CheckProcedure(const AIModel_tdst_LayoutInfo &layout, const char *procedure);

// Binding's check: a loaded variable block smaller than the layout's words
// is refused with a log line naming the model (once per variable
// description). True when it fits.
bool AIModel_LayoutFits(const AI_tdst_Instance *instance, uint32_t words, const char *model);

// A word of the instance's block by a layout known at run time (Slots'
// accessors for a layout type; the level-event engine for its members').
inline uint32_t *AIModel_Word(const AIModel_tdst_LayoutInfo &layout, const AI_tdst_Instance *instance, uint32_t word,
                              [[maybe_unused]] uint32_t count = 1) {
    if constexpr (AIModel_gb_CheckedWords) AIModel_CheckWords(layout, instance, word, count);
    return reinterpret_cast<uint32_t *>(instance->pc_VarsBuffer) + word;
}

// A procedure's context (ContextScope) on the object it was handed; the
// checked builds check the object against the layout first.
class AIModel_ProcedureScope : public ContextScope {
public:
    AIModel_ProcedureScope(const AIModel_tdst_LayoutInfo &layout, OBJ_tdst_GameObject *object,
                           [[maybe_unused]] const char *where)
        : ContextScope(object) {
        if constexpr (AIModel_gb_CheckedWords) AIModel_CheckProcedure(layout, where);
    }
};

template <typename Layout> struct Slots {
    static constexpr AIModel_tdst_LayoutInfo Info() {
        if constexpr (requires { Layout::Words; })
            return {Layout::Name, Layout::Words, Layout::Rows, Layout::RowCount};
        else
            return {"without a layout table", UINT32_MAX, nullptr, 0};
    }

    // Binding's check, run by the model's tracks before they touch the block.
    static bool Fits(const AI_tdst_Instance *instance) { return AIModel_LayoutFits(instance, Layout::Words, Layout::Name); }

    // The procedure's context on the object it was handed.
    class Procedure : public AIModel_ProcedureScope {
    public:
        // The caller's name comes from the compiler's built-in (clang 14's
        // library has no std::source_location).
        explicit Procedure(OBJ_tdst_GameObject *object, const char *where = __builtin_FUNCTION())
            : AIModel_ProcedureScope(Info(), object, where) {}
    };

    static uint32_t *Word(const AI_tdst_Instance *instance, uint32_t word, uint32_t count = 1) {
        return AIModel_Word(Info(), instance, word, count);
    }
    static int32_t &i32(const AI_tdst_Instance *instance, uint32_t word) {
        return *reinterpret_cast<int32_t *>(Word(instance, word));
    }
    static float &f32(const AI_tdst_Instance *instance, uint32_t word) {
        return *reinterpret_cast<float *>(Word(instance, word));
    }
    static MATH_tdst_Vector &vec(const AI_tdst_Instance *instance, uint32_t word) {
        return *reinterpret_cast<MATH_tdst_Vector *>(Word(instance, word, 3));
    }
    static uint32_t &ref(const AI_tdst_Instance *instance, uint32_t word) { return *Word(instance, word); }
    // Arrays: word is the first element (past the header words); extents
    // from the fastest index on.
    template <typename T>
    static T &arr1(const AI_tdst_Instance *instance, uint32_t word, int32_t extent0, int32_t i) {
        Index(instance, word, {i, 0, 0}, {extent0, 1, 1}, 1);
        return Element<T>(instance, word, i);
    }
    template <typename T>
    static T &arr2(const AI_tdst_Instance *instance, uint32_t word, int32_t extent0, int32_t extent1, int32_t i,
                   int32_t j) {
        Index(instance, word, {i, j, 0}, {extent0, extent1, 1}, 2);
        return Element<T>(instance, word, i + j * extent0);
    }
    template <typename T>
    static T &arr3(const AI_tdst_Instance *instance, uint32_t word, int32_t extent0, int32_t extent1, int32_t extent2,
                   int32_t i, int32_t j, int32_t k) {
        Index(instance, word, {i, j, k}, {extent0, extent1, extent2}, 3);
        return Element<T>(instance, word, i + (j + k * extent1) * extent0);
    }

private:
    struct Triple {
        int32_t v[3];
    };
    static void Index([[maybe_unused]] const AI_tdst_Instance *instance, [[maybe_unused]] uint32_t word,
                      [[maybe_unused]] Triple index, [[maybe_unused]] Triple extent, [[maybe_unused]] int dims) {
        if constexpr (AIModel_gb_CheckedWords) AIModel_CheckIndex(Info(), instance, word, index.v, extent.v, dims);
    }
    template <typename T> static T &Element(const AI_tdst_Instance *instance, uint32_t word, int32_t element) {
        constexpr uint32_t words = sizeof(T) / 4;
        return *reinterpret_cast<T *>(Word(instance, word + uint32_t(element) * words, words));
    }
};

// Words of a block whose model has no layout table (another model's state
// word, a word every model keeps at the same place), read by word index.
struct AIModel_tdst_Unlaid {};
using AIModel_UnlaidWords = Slots<AIModel_tdst_Unlaid>;

// An instance over a block of the caller's, with a variable description of
// the block's size, for the tools and tests that fill a block outside any
// world (the checked accessors read the size from the description).
struct AIModel_tdst_LooseBlock {
    AIModel_tdst_LooseBlock(void *block, uint32_t bytes);
    AIModel_tdst_LooseBlock(const AIModel_tdst_LooseBlock &) = delete;
    AIModel_tdst_LooseBlock &operator=(const AIModel_tdst_LooseBlock &) = delete;
    AI_tdst_VarsDesc st_Desc{};
    AI_tdst_Model st_Model{};
    AI_tdst_Instance st_Instance{};
};

// The faults of a layout, one line each, empty when sound: words shared
// without a declared alias (a row and the aliases naming it may share any
// words), more than 3 header words, rows past the block's declared words.
std::string AIModel_LayoutProblems(const AIModel_tdst_LayoutRow *rows, int32_t count, uint32_t blockWords);
