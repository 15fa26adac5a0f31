#include "logic/shared/Slots.h"

#include <cstdio>

#include "base/log.h"

std::string AIModel_LayoutProblems(const AIModel_tdst_LayoutRow *rows, int32_t count, uint32_t blockWords) {
    std::string problems;
    char line[200];
    for (int32_t a = 0; a < count; ++a) {
        const AIModel_tdst_LayoutRow &r = rows[a];
        if (r.ul_Header > 3) {
            std::snprintf(line, sizeof line, "%s: %u header words\n", r.psz_Name, r.ul_Header);
            problems += line;
        }
        if (r.ul_Word < r.ul_Header || r.ul_Word + r.ul_Words > blockWords) {
            std::snprintf(line, sizeof line, "%s: words %u to %u outside the block of %u\n", r.psz_Name,
                          r.ul_Word - r.ul_Header, r.ul_Word + r.ul_Words, blockWords);
            problems += line;
        }
        for (int32_t b = a + 1; b < count; ++b) {
            const AIModel_tdst_LayoutRow &s = rows[b];
            bool overlap = r.ul_Word - r.ul_Header < s.ul_Word + s.ul_Words && s.ul_Word - s.ul_Header < r.ul_Word + r.ul_Words;
            bool declared = (r.psz_Alias && std::string(r.psz_Alias) == s.psz_Name) ||
                            (s.psz_Alias && std::string(s.psz_Alias) == r.psz_Name);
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
    uint32_t size = desc ? desc->ul_Size : 0;
    if (size >= words * 4) return true;
    static const AI_tdst_VarsDesc *s_logged = nullptr;
    if (desc == s_logged && desc) return false;
    s_logged = desc;
    LOG_Printf("AI: model %s refused: its variables hold %u bytes, the compiled model uses %u\n", model, size,
               words * 4);
    return false;
}
