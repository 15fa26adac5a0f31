/*
 * Turns a bad word access, array index or procedure object into a fatal message, and answers
 * whether a layout and a loaded block suit each other. The three checks funnel into one fault
 * routine, which finds the table row holding the word so that the message can name it. Block sizes
 * come from the instance's variable description, reached through its model. Layout problems are
 * instead returned as text, and a block too small at binding is logged and refused, so the caller
 * goes on.
 */
#include "logic/shared/Slots.h"

#include <cstdio>

#include "ai/AIinterp.h"
#include "base/log.h"

namespace {

// A missing instance, model, description or buffer gives 0, so callers need only one comparison.
uint32_t BlockBytes(const AI_tdst_Instance *instance) {
    const AI_tdst_VarsDesc *desc = instance && instance->pst_Model ? instance->pst_Model->pst_VarsDesc : nullptr;
    return desc && instance->pc_VarsBuffer ? desc->ul_Size : 0;
}

// The row whose words (header words included) hold the word, or null.
const AIModel_tdst_LayoutRow *RowOf(const AIModel_tdst_LayoutInfo &layout, uint32_t word) {
    for (int32_t r = 0; r < layout.i_Rows; ++r) {
        const AIModel_tdst_LayoutRow &row = layout.pst_Rows[r];
        // The header is added to the word, not taken from the row's start, so the unsigned sum
        // cannot wrap below zero. A row at word 10 with 2 header words and 6 element words holds
        // words 8 to 15.
        if (word + row.ul_Header >= row.ul_Word && word < row.ul_Word + row.ul_Words) return &row;
    }
    return nullptr;
}

// "AI: model M, word W (row): what; variable block of B bytes" through the fatal box.
[[noreturn]] void Fault(const AIModel_tdst_LayoutInfo &layout, const AI_tdst_Instance *instance, uint32_t word,
                        const char *what) {
    const AIModel_tdst_LayoutRow *row = RowOf(layout, word);
    char line[400];
    std::snprintf(line, sizeof line, "AI: model %s, word %u%s%s%s: %s; variable block of %u bytes", layout.psz_Name,
                  word, row ? " (" : "", row ? row->psz_Name : "", row ? ")" : "", what, BlockBytes(instance));
    // The function is declared noreturn, so this call must not come back; falling off the end
    // would be undefined behaviour.
    ERR_AssertFailed(0, __FILE__, __LINE__, "AIModel_gb_CheckedWords", line, nullptr, 1);
}

} // namespace

void AIModel_CheckWords(const AIModel_tdst_LayoutInfo &layout, const AI_tdst_Instance *instance, uint32_t word,
                        uint32_t count) {
    // The sum is 64-bit so that a huge word index cannot wrap round and pass. A vector at word 10
    // ends at 13: it needs 52 bytes, and the message names word 12. Layouts without a table carry
    // UINT32_MAX words, which leaves the block's size as the working limit.
    const uint64_t end = uint64_t(word) + count;
    if (!instance) Fault(layout, instance, word, "no script instance");
    if (BlockBytes(instance) == 0) Fault(layout, instance, word, "an instance without a variable block");
    char what[120];
    if (end > layout.ul_Words) {
        std::snprintf(what, sizeof what, "its words up to %llu lie past the layout's %u words",
                      (unsigned long long)(end - 1), layout.ul_Words);
        Fault(layout, instance, word, what);
    }
    if (end * 4 > BlockBytes(instance)) {
        std::snprintf(what, sizeof what, "its words up to %llu lie past the variable block", (unsigned long long)(end - 1));
        Fault(layout, instance, word, what);
    }
}

void AIModel_CheckIndex(const AIModel_tdst_LayoutInfo &layout, const AI_tdst_Instance *instance, uint32_t word,
                        const int32_t *index, const int32_t *extent, int dims) {
    bool inside = true;
    // Each index is tested by itself because a wrong one can still land inside the array: with
    // extents 4x3, index (5, 0) gives element 5 of 12, which the word check alone would accept.
    for (int d = 0; d < dims; ++d) inside = inside && index[d] >= 0 && index[d] < extent[d];
    if (inside) return;
    char what[120];
    int used = std::snprintf(what, sizeof what, "index (");
    // The running length is the next write position. The array accessors pass at most three
    // dimensions, whose longest text fits in the buffer.
    for (int d = 0; d < dims; ++d) used += std::snprintf(what + used, sizeof what - size_t(used), d ? ", %d" : "%d", index[d]);
    used += std::snprintf(what + used, sizeof what - size_t(used), ") outside its extents ");
    for (int d = 0; d < dims; ++d) used += std::snprintf(what + used, sizeof what - size_t(used), d ? "x%d" : "%d", extent[d]);
    Fault(layout, instance, word, what);
}

void AIModel_CheckProcedure(const AIModel_tdst_LayoutInfo &layout, const char *procedure) {
    // The object and instance come from the current context, which the ContextScope base has set
    // by the time the procedure scope's constructor body runs.
    const AI_tdst_Instance *instance = AI_gpst_CurrentInstance;
    char what[400];
    // The first failing test gives the text. A layout without rows skips the size test, since its
    // word count is no real size.
    const char *fault = !AI_gpst_CurrentGameObject ? "handed no object"
                        : !instance                ? "handed an object without a script instance"
                        : layout.pst_Rows && BlockBytes(instance) < uint64_t(layout.ul_Words) * 4
                            ? "handed an object whose variable block ends before the layout's last word"
                            : nullptr;
    if (!fault) return;
    std::snprintf(what, sizeof what, "%s %s", procedure, fault);
    Fault(layout, instance, layout.ul_Words - 1, what);
}

// The three descriptors point at one another inside this object, which is why copying is deleted.
// The block stays the caller's and must outlive it.
AIModel_tdst_LooseBlock::AIModel_tdst_LooseBlock(void *block, uint32_t bytes) {
    st_Desc.ul_Size = bytes;
    st_Model.pst_VarsDesc = &st_Desc;
    st_Instance.pst_Model = &st_Model;
    st_Instance.pc_VarsBuffer = static_cast<uint8_t *>(block);
}

std::string AIModel_LayoutProblems(const AIModel_tdst_LayoutRow *rows, int32_t count, uint32_t blockWords) {
    std::string problems;
    char line[200];
    for (int32_t a = 0; a < count; ++a) {
        const AIModel_tdst_LayoutRow &r = rows[a];
        if (r.ul_Header > 3) {
            std::snprintf(line, sizeof line, "%s: %u header words\n", r.psz_Name, r.ul_Header);
            problems += line;
        }
        // The first half catches a header that would begin before word 0.
        if (r.ul_Word < r.ul_Header || r.ul_Word + r.ul_Words > blockWords) {
            std::snprintf(line, sizeof line, "%s: words %u to %u outside the block of %u\n", r.psz_Name,
                          r.ul_Word - r.ul_Header, r.ul_Word + r.ul_Words, blockWords);
            problems += line;
        }
        // Starting after row a compares each pair once and no row with itself.
        for (int32_t b = a + 1; b < count; ++b) {
            const AIModel_tdst_LayoutRow &s = rows[b];
            // Both ranges include their headers and exclude their ends. Elements at 10 to 13
            // collide with a row at 14 that has one header word, because that header is word 13.
            bool overlap = r.ul_Word - r.ul_Header < s.ul_Word + s.ul_Words && s.ul_Word - s.ul_Header < r.ul_Word + r.ul_Words;
            // One row and its aliases are one variable under several names:
            // any two of them may share words.
            bool declared = std::string(r.psz_Alias ? r.psz_Alias : r.psz_Name) ==
                            std::string(s.psz_Alias ? s.psz_Alias : s.psz_Name);
            if (overlap && !declared) {
                std::snprintf(line, sizeof line, "%s and %s share words\n", r.psz_Name, s.psz_Name);
                problems += line;
            }
        }
    }
    return problems;
}

bool AIModel_LayoutFits(const AI_tdst_Instance *instance, uint32_t words, const char *model) {
    const AI_tdst_VarsDesc *desc = instance && instance->pst_Model ? instance->pst_Model->pst_VarsDesc : nullptr;
    // A missing description counts as 0 bytes, so it is refused by any layout that has words.
    uint32_t size = desc ? desc->ul_Size : 0;
    if (size >= words * 4) return true;
    static const AI_tdst_VarsDesc *s_logged = nullptr;
    // Repeated refusals of the same description in a row log once; a missing description logs
    // every time.
    if (desc == s_logged && desc) return false;
    s_logged = desc;
    LOG_Printf("AI: model %s refused: its variables hold %u bytes, the compiled model uses %u\n", model, size,
               words * 4);
    return false;
}
