/*
 * Turns translation table text into function records and gathers the nodes that are bound to those
 * records later. A load reads entry after entry into one fixed array; a known ID overwrites its
 * record in place, a new one takes the next free index. That index is stored in the record and
 * ends up as the parameter of bound call nodes, so it has to stay stable across reloads. Gathering
 * and loading share no state: the node stacks fill up separately until binding walks and clears
 * them.
 */
#include "ai/AIdynfunc.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ai/AIinterp.h"
#include "base/log.h"
#include "base/memory/allocator.h"

AI_tdst_Node *AI_gpst_DynAINodeStack[2][AI_C_DynNodeStackSize];
int32_t AI_gi_DynAINodeLevel[2];

namespace {

constexpr char kCorrupt[] = "The Translation table is corupt. Remove all engine AI reference from AI menu";
constexpr char kFull[] =
    "AI Engine Error: DynAIFunction:The maximum number of AI function is obtained. Please make the buffer bigger";
constexpr int kMaxParams = 16;

// The records this module owns (the interpreter's table points at them).
AI_tdst_DynAIFunction *g_records = nullptr;

// The text still to parse.
struct Text {
    // Advances towards pc_End; the text needs no terminating zero.
    const char *pc_Pos;
    const char *pc_End;
};

void SkipSpace(Text &t) {
    while (t.pc_Pos < t.pc_End && (*t.pc_Pos == ' ' || *t.pc_Pos == '\t' || *t.pc_Pos == '\n' || *t.pc_Pos == '\r'))
        ++t.pc_Pos;
}

// The next line without its line feed; false at the end of the text.
bool NextLine(Text &t, char *line, size_t size) {
    if (t.pc_Pos >= t.pc_End) return false;
    const char *end = static_cast<const char *>(std::memchr(t.pc_Pos, '\n', size_t(t.pc_End - t.pc_Pos)));
    if (!end) end = t.pc_End;
    // A longer line is cut to the buffer, but the position still moves past all of it, so the next
    // call starts on a fresh line.
    size_t length = std::min(size_t(end - t.pc_Pos), size - 1);
    std::memcpy(line, t.pc_Pos, length);
    line[length] = 0;
    t.pc_Pos = end < t.pc_End ? end + 1 : end;
    return true;
}

// Takes the text by value, so the caller's position stays where it was; the tiny buffer suffices
// because the content is dropped.
int CountLines(Text t) {
    int lines = 0;
    char line[8];
    while (NextLine(t, line, sizeof line)) ++lines;
    return lines;
}

// One "KEY=%d" or "KEY=%x" line.
bool ReadField(Text &t, const char *format, void *value) {
    char line[128];
    char rest;
    // The trailing %c catches leftovers: "ID=12" converts one item and passes, "ID=12x" converts
    // two and is refused, as is a number followed by a carriage return.
    return NextLine(t, line, sizeof line) && std::sscanf(line, format, value, &rest) == 1;
}

const char *ParseEntry(Text &t) {
    // Filled locally and copied into the table at the very end, so a corrupt entry leaves the
    // existing records as they were.
    AI_tdst_DynAIFunction entry{};
    int32_t id = 0;
    char skipped[8];
    if (!ReadField(t, "ID=%d%c", &id)) return kCorrupt;
    // The second line of an entry has to exist, but its content is not checked.
    if (!NextLine(t, skipped, sizeof skipped)) return kCorrupt;
    if (!ReadField(t, "MODEL=%x%c", &entry.ul_ModelKey) || !ReadField(t, "File=%x%c", &entry.ul_FileKey) ||
        !ReadField(t, "NBParam=%d%c", &entry.i_NbParams) || !ReadField(t, "ReturnType=%d%c", &entry.i_ReturnType))
        return kCorrupt;
    // Checked before the loop, because the count decides how many elements of ai_ParamTypes are
    // written.
    if (entry.i_NbParams < 0 || entry.i_NbParams > kMaxParams) return kCorrupt;
    for (int i = 0; i < entry.i_NbParams; ++i)
        if (!ReadField(t, "ParamType=%d%c", &entry.ai_ParamTypes[i])) return kCorrupt;
    AI_tdst_DynAIFunction *record = AI_FindDynAIFunction(uint32_t(id));
    if (!record) {
        // The limit concerns new IDs only; a full table still accepts replacements.
        if (AI_gi_DynAIFunctionCount >= AI_C_MaxDynFunctions) return kFull;
        record = &g_records[AI_gi_DynAIFunctionCount];
        entry.ul_Index = uint32_t(AI_gi_DynAIFunctionCount++);
    } else {
        // Calls already bound hold this index and the record already knows its body node, so both
        // survive the reload.
        entry.ul_Index = record->ul_Index;
        entry.pst_Nodes = record->pst_Nodes;
    }
    entry.ul_FunctionId = uint32_t(id);
    *record = entry;
    return nullptr;
}

void UseOwnRecords() {
    if (!g_records) {
        size_t bytes = sizeof(AI_tdst_DynAIFunction) * AI_C_MaxDynFunctions;
        g_records = static_cast<AI_tdst_DynAIFunction *>(Allocator::Allocate(Mem_GetDefaultAllocator(), uint32_t(bytes)));
        std::memset(g_records, 0, bytes);
    }
    // Another module's table may be in place; its count does not apply to this array, so counting
    // starts again at zero.
    if (AI_gpast_DynAIFunctionTT != g_records) {
        AI_gpast_DynAIFunctionTT = g_records;
        AI_gi_DynAIFunctionCount = 0;
    }
}

} // namespace

bool AI_PushDynNode(int stack, AI_tdst_Node *node) {
    if (AI_gi_DynAINodeLevel[stack] >= AI_C_DynNodeStackSize) {
        LOG_Printf("AI: Too Many functions called. See an engineer.\n");
        return false;
    }
    AI_gpst_DynAINodeStack[stack][AI_gi_DynAINodeLevel[stack]++] = node;
    return true;
}

const char *AI_LoadTranslationTable(const char *text, uint32_t length) {
    Text t{text, text + length};
    char line[64];
    if (!std::memchr(text, '\n', length) || !NextLine(t, line, sizeof line)) return kCorrupt;
    int version = 0;
    if (std::sscanf(line, "Version #%d", &version) != 1) return kCorrupt;
    // Another version or fewer than two further lines is no error: the load returns null with the
    // records untouched.
    if (version != 1 || CountLines(t) < 2) return nullptr;
    UseOwnRecords();
    SkipSpace(t);
    while (t.pc_Pos < t.pc_End && *t.pc_Pos) {
        // Entries parsed before the bad one stay in the table.
        if (const char *error = ParseEntry(t)) return error;
        SkipSpace(t);
    }
    return nullptr;
}

// Linear search; the pointer leads into the table itself, so writes through it change the record.
AI_tdst_DynAIFunction *AI_FindDynAIFunction(uint32_t id) {
    if (!AI_gpast_DynAIFunctionTT) return nullptr;
    for (int32_t i = 0; i < AI_gi_DynAIFunctionCount; ++i)
        if (AI_gpast_DynAIFunctionTT[i].ul_FunctionId == id) return &AI_gpast_DynAIFunctionTT[i];
    return nullptr;
}

void AI_ClearDynNodeStacks() {
    std::memset(AI_gpst_DynAINodeStack, 0, sizeof AI_gpst_DynAINodeStack);
    AI_gi_DynAINodeLevel[0] = AI_gi_DynAINodeLevel[1] = 0;
}

void AI_FreeLoadedFunctions() {
    // Compared before g_records is freed and cleared; a table owned by another module stays in
    // place.
    if (AI_gpast_DynAIFunctionTT == g_records) {
        AI_gpast_DynAIFunctionTT = nullptr;
        AI_gi_DynAIFunctionCount = 0;
    }
    Mem_Free(g_records);
    g_records = nullptr;
    std::memset(AI_gapst_FunctionStack, 0, sizeof AI_gapst_FunctionStack);
    AI_gi_FunctionStackLevel = 0;
    AI_gul_SizeLocalFrame = 0;
}
