/*
 * Reads script instances, models, variable descriptions and functions from archive files, then
 * makes them ready to run. The loader callbacks parse a file through a bounded cursor, refuse
 * damaged ones with a log line, and queue the files they refer to, so the pointers between these
 * blocks are filled only later. Once everything is loaded, binding an object resolves its model
 * once (IDs become table rows, keys become addresses), lays the instance's stored values over the
 * model's defaults, and checks the block against what compiled functions read. Objects that fail
 * lose their instance, which waits in a list that must be freed after the whole binding pass.
 */
#include "ai/AIload.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ai/AIdecode.h"
#include "ai/AIcompiled.h"
#include "ai/AIdynfunc.h"
#include "ai/AIinterp.h"
#include "ai/AIreference.h"
#include "ai/AItables.h"
#include "ai/ai_objects.h"
#include "base/crc32.h"
#include "base/log.h"
#include "base/memory/address32.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJstruct.h"
#include "sdk/BIGfiles/BIGcomp.h"
#include "sdk/BIGfiles/BIGio.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/BIGread.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"

namespace {

// Width of a name field in variable files; 4 further bytes follow each name, so a record takes 34
// bytes.
constexpr uint32_t kNameBytes = 30;
// A variable block larger than this is taken for a damaged file.
constexpr uint32_t kMaxBlockSize = 1u << 24;
// Category ID of the node that closes a list. ResolveList never rewrites that node, so it keeps
// this ID after resolution too.
constexpr uint8_t kEndCategory = 31;
constexpr uint8_t kOwnVarsFlags = 17 | LOA_C_KeepUnrecorded;

// Size 0 gives null, so an empty table is a null pointer beside a count of 0.
void *Zeroed(size_t size) {
    if (!size) return nullptr;
    void *block = Allocator::Allocate(Mem_GetDefaultAllocator(), uint32_t(size));
    std::memset(block, 0, size);
    return block;
}

template <typename T> T *ZeroedArray(size_t count) { return static_cast<T *>(Zeroed(count * sizeof(T))); }

// The file of the position through a bounded cursor.
LOA_tdst_Cursor ReadFile(uint32_t position) {
    // A failed read gives an empty cursor, so the length checks of the callers handle it like a
    // file that is too short.
    uint32_t length = 0;
    const void *data = BIG_ReadFileAtPos(position, &length, 1);
    return LOA_Cursor(data, data ? length : 0);
}

// Returns false in every case, so a parser can log and fail in one return statement; callbacks
// that return a pointer add nullptr with the comma operator.
bool Refuse(const char *what, uint32_t key) {
    LOG_Printf("AI: %s (file %08X refused)\n", what, key);
    return false;
}

// The count is compared before the cursor moves, so the position cannot pass the end; on failure
// it stays where it was.
bool SkipBytes(LOA_tdst_Cursor &c, uint64_t bytes) {
    if (bytes > LOA_Remaining(&c)) return false;
    c.pc_Pos += bytes;
    return true;
}

// Moves just past the terminating zero, searching only the bytes that remain. A text without a
// terminator fails and leaves the cursor in place.
bool SkipText(LOA_tdst_Cursor &c) {
    const void *end = std::memchr(c.pc_Pos, 0, LOA_Remaining(&c));
    if (!end) return false;
    c.pc_Pos = static_cast<const uint8_t *>(end) + 1;
    return true;
}

// Type row of a type ID, or -1 when no type has it.
int TypeRow(int id) {
    // The row is mapped back to its ID and compared, because the lookup alone does not tell an
    // unknown ID from a known one.
    int row = AI_IdToRow(id);
    return AI_TypeId(row) == id ? row : -1;
}

// The variable's dimension words and element count.
uint32_t Dims(const AI_tdst_VarDescriptor &d) { return d.ul_Shape == 1 ? 0 : d.ul_Shape >> 30; }
// The top two bits of the shape count the dimension words and the low 30 bits the elements:
// 0x80000006 has 2 dimension words and 6 elements. Shape 1 is a single value with no dimension
// words.
uint32_t Elements(const AI_tdst_VarDescriptor &d) { return d.ul_Shape & 0x3FFFFFFF; }

// The file width of an element of the type ID (the same as its size in
// memory), or 0 for the types variable files cannot hold.
uint32_t FileElementSize(int id) {
    // Types of 4 bytes are accepted whatever their ID; other sizes pass only for the four IDs
    // listed. ReadValues refuses the file on 0.
    int row = TypeRow(id);
    if (row < 0) return 0;
    uint32_t size = AI_TypeSize(row);
    if (size == 4 || id == 37 || id == 41 || id == 44 || id == 50) return size;
    return 0;
}

// Fills one variable's part of the block: its dimension words first, then its elements. Both the
// block and the file are checked for the full length before the first write, so the loops below
// need no checks of their own.
bool ReadValues(LOA_tdst_Cursor &c, const AI_tdst_VarDescriptor &d, uint8_t *block, uint32_t blockSize,
                uint32_t key) {
    uint32_t size = FileElementSize(d.w_Type);
    if (!size) return Refuse("AI_ul_CallbackLoadVars: Unsupported type", key);
    // Counted in 64 bits because a damaged element count could wrap 32. Two dimension words and
    // six 12-byte elements give 2 * 4 + 6 * 12 = 80 bytes.
    uint64_t bytes = uint64_t(Dims(d)) * 4 + uint64_t(Elements(d)) * size;
    if (uint64_t(d.ul_Offset) + bytes > blockSize) return Refuse("a variable lies beyond its block", key);
    if (bytes > LOA_Remaining(&c)) return Refuse("the values are cut short", key);
    uint8_t *at = block + d.ul_Offset;
    // Elements of this type are swapped as whole 8-byte values; swapping them as two separate
    // words would leave the halves exchanged. Their dimension words are still ordinary 4-byte
    // words.
    if (d.w_Type == 50) {
        for (uint32_t i = 0; i < Dims(d); ++i, at += 4) {
            uint32_t word = LOA_ReadULong(&c, 0);
            std::memcpy(at, &word, 4);
        }
        for (uint32_t i = 0; i < Elements(d); ++i, at += 8) {
            uint64_t value;
            std::memcpy(&value, c.pc_Pos, 8);
            c.pc_Pos += 8;
            if (BIG_gb_SwapBytes) value = __builtin_bswap64(value);
            std::memcpy(at, &value, 8);
        }
        return true;
    }
    // For the other types, dimension words and elements form one run of 4-byte words and can be
    // read alike.
    for (uint64_t i = 0; i < bytes / 4; ++i, at += 4) {
        uint32_t word = LOA_ReadULong(&c, 0);
        std::memcpy(at, &word, 4);
    }
    return true;
}

// A required key the archive lacks, which would stop the key loader; while
// streaming, files come by key and are not looked up.
bool Missing(uint32_t key) {
    // Keys 0 and 0xFFFFFFFF count as no reference and are never reported missing.
    return key != 0 && key != 0xFFFFFFFF && !LOA_IsStreaming() && BIG_FindKeyPosition(key) == 0xFFFFFFFF;
}

// A model's or variable description's function slot. The key loader hands a
// loaded function to later references without calling the loader again, so
// the use count counts the slots here: a shared function is freed with the last.
void StoreCountedFunction(void *slot, void *address) {
    auto *function = static_cast<AI_tdst_Function *>(address);
    *static_cast<AI_tdst_Function **>(slot) = function;
    AI_RetainFunction(function);
}

// Reads the sections in file order: descriptors, names, editor records, block size, values, track
// keys and optional callback keys. desc is filled along the way, so after false it is partly built
// and the caller has to free it. Nothing is queued with the loader until every check has passed.
bool ParseVars(LOA_tdst_Cursor &c, AI_tdst_VarsDesc *desc, uint32_t key) {
    desc->ul_FirstWord = LOA_ReadULong(&c, 0);
    uint32_t bytes = LOA_ReadULong(&c, 0);
    // A descriptor takes 12 bytes: offset 4, shape 4, type 2, flags 2. So 36 bytes make 3
    // variables. Checking against the remaining bytes first also keeps a damaged length from
    // causing a huge allocation.
    if (bytes % 12 || bytes > LOA_Remaining(&c)) return Refuse("bad descriptor block", key);
    desc->ul_Count = bytes / 12;
    desc->pst_Descriptors = ZeroedArray<AI_tdst_VarDescriptor>(desc->ul_Count);
    for (uint32_t i = 0; i < desc->ul_Count; ++i) {
        AI_tdst_VarDescriptor &d = desc->pst_Descriptors[i];
        d.ul_Offset = LOA_ReadULong(&c, 0);
        d.ul_Shape = LOA_ReadULong(&c, 0);
        d.w_Type = int16_t(LOA_ReadUShort(&c, 0));
        d.uw_Flags = LOA_ReadUShort(&c, 0);
    }
    if (LOA_ReadULong(&c, 0) != desc->ul_Count) return Refuse("the name count differs from the variable count", key);
    // Two words per variable, of which only the first is filled here; the second stays 0. Lookups
    // must therefore index by 2 * i, as AI_MergeInstanceVars does.
    desc->pul_Identifiers = ZeroedArray<uint32_t>(size_t(desc->ul_Count) * 2);
    const bool speed = LOA_gb_SpeedMode;
    // Checked for all names at once, because the loop copies names straight from the cursor
    // position without a bounds check.
    if (!Fits(&c, desc->ul_Count, speed ? 4 : kNameBytes + 4)) return Refuse("the names are cut short", key);
    for (uint32_t i = 0; i < desc->ul_Count; ++i) {
        if (speed) {
            desc->pul_Identifiers[2 * i] = LOA_ReadULong(&c, 0);
            continue;
        }
        char name[kNameBytes];
        std::memcpy(name, c.pc_Pos, kNameBytes);
        name[kNameBytes - 1] = 0;
        // The checksum covers all 30 bytes of the field, not just the text up to its terminator,
        // so bytes after the terminator affect the identifier. In speed mode the file holds the
        // identifier itself.
        desc->pul_Identifiers[2 * i] = CRC32_Compute(CRC32_Table(), name, kNameBytes);
        c.pc_Pos += kNameBytes + 4;
    }
    if (!speed) {
        // Editor data is only stepped over. The fixed 24-byte records come first and their texts
        // follow all of them, so the cursor jumps past the records and walks the texts while
        // record walks the flags. Each of the two words at offset 4 that is not 0 stands for one
        // text.
        uint32_t records = LOA_ReadULong(&c, 0);
        LOA_ReadULong(&c, 0);
        if (!Fits(&c, records, 24)) return Refuse("the editor records are cut short", key);
        const uint8_t *record = c.pc_Pos;
        c.pc_Pos += uint64_t(records) * 24;
        for (uint32_t i = 0; i < records; ++i, record += 24) {
            uint32_t flags[2];
            std::memcpy(flags, record + 4, 8);
            for (uint32_t flag : flags)
                if (flag && !SkipText(c)) return Refuse("an editor text is cut short", key);
        }
    }
    desc->ul_Size = LOA_ReadULong(&c, 0);
    // The limit is tested before the allocation that uses this size.
    if (desc->ul_Size > kMaxBlockSize) return Refuse("the variable block is too large", key);
    desc->pc_InitValues = static_cast<uint8_t *>(Zeroed(desc->ul_Size));
    for (uint32_t i = 0; i < desc->ul_Count; ++i)
        if (!ReadValues(c, desc->pst_Descriptors[i], desc->pc_InitValues, desc->ul_Size, key)) return false;
    uint32_t tracks[AI_C_NbTracks];
    for (uint32_t &track : tracks) track = LOA_ReadULong(&c, 0);
    // The callback section is optional: a file that ends after the track keys simply has no
    // callbacks.
    if (LOA_Remaining(&c)) {
        uint32_t count = LOA_ReadULong(&c, 0);
        if (!Fits(&c, count, 4)) return Refuse("the callbacks are cut short", key);
        desc->i_NbCallbacks = int32_t(count);
        desc->ppst_Callbacks = ZeroedArray<AI_tdst_Function *>(count);
    }
    // One test here catches any earlier read that ran past the end, including the track keys,
    // which are not checked one by one.
    if (c.b_Failed) return Refuse("the variable file is cut short", key);
    // A copy of the cursor looks through the callback keys in advance, leaving c at the first key
    // for the queueing loop below.
    LOA_tdst_Cursor callbacks = c;
    for (uint32_t track : tracks)
        if (Missing(track)) return Refuse("a track function is not in the archive", key);
    for (int32_t i = 0; i < desc->i_NbCallbacks; ++i)
        if (Missing(LOA_ReadULong(&callbacks, 0))) return Refuse("a callback function is not in the archive", key);
    // Queued only once the file is whole: a refused description is freed.
    for (int t = 0; t < AI_C_NbTracks; ++t)
        if (tracks[t])
            LOA_AddPendingRefTo(tracks[t], &desc->apst_TrackFunctions[t], StoreCountedFunction,
                                AI_ul_CallbackLoadFunction, LOA_C_Required);
    // A key of 0 leaves its slot null but still takes a place, so callback indices match the file.
    for (int32_t i = 0; i < desc->i_NbCallbacks; ++i) {
        uint32_t function = LOA_ReadULong(&c, 0);
        if (function)
            LOA_AddPendingRefTo(function, &desc->ppst_Callbacks[i], StoreCountedFunction, AI_ul_CallbackLoadFunction,
                                LOA_C_Required);
    }
    return true;
}

// Reads the identifier, the node list, a second node block that is skipped, and the data block. On
// false the function is partly filled and the caller releases it.
bool ParseFunction(LOA_tdst_Cursor &c, AI_tdst_Function *function, uint32_t key) {
    function->ul_Identifier = LOA_ReadULong(&c, 0);
    uint32_t bytes = LOA_ReadULong(&c, 0);
    if (bytes % 8 || bytes > LOA_Remaining(&c)) return Refuse("bad node list", key);
    if (LOA_gb_SpeedMode) {
        // In speed mode the nodes are passed over and pst_Nodes stays null, which ResolveList
        // accepts. No length of a second block is read in this mode.
        c.pc_Pos += bytes;
    } else if (bytes) {
        uint32_t count = bytes / 8;
        function->pst_Nodes = ZeroedArray<AI_tdst_Node>(count);
        for (uint32_t i = 0; i < count; ++i) LOA_ReadPackedRecord8(&c, &function->pst_Nodes[i], 0);
        // ResolveList scans for the end node without a bound, so a list that does not finish with
        // one must not get through.
        if (function->pst_Nodes[count - 1].uc_Category != kEndCategory)
            return Refuse("the node list has no end node", key);
        uint32_t second = LOA_ReadULong(&c, 0);
        if (!SkipBytes(c, second)) return Refuse("bad second node block", key);
    } else {
        uint32_t second = LOA_ReadULong(&c, 0);
        if (!SkipBytes(c, second)) return Refuse("bad second node block", key);
    }
    uint32_t data = LOA_ReadULong(&c, 0);
    if (data > LOA_Remaining(&c)) return Refuse("bad data block", key);
    function->ul_DataSize = data;
    // The extra byte stays 0, so the data is terminated whatever the file holds, and the pointer
    // exists even when the data is empty.
    function->pc_Data = static_cast<char *>(Zeroed(size_t(data) + 1));
    LOA_ReadData(&c, function->pc_Data, data, 0);
    return !c.b_Failed || Refuse("the function file is cut short", key);
}

// Folds the case of the file's four characters only, so the extension passed in must be lower case
// and exactly four long: ".OFC" matches ".ofc".
bool IsExtension(const uint8_t *chars, const char *extension) {
    for (int i = 0; i < 4; ++i)
        if (std::tolower(chars[i]) != extension[i]) return false;
    return true;
}

// The table a node category takes its w_Param ID from: its rows and count.
const AI_tdst_NodeKind *ParamTable(int category, int *count) {
    // Categories without a table here have a type ID as parameter; ParamIdKnown checks those with
    // TypeRow instead.
    switch (category) {
    case 2: *count = AI_C_NbKeywords; return AI_gast_KeywordTable;
    case 3: *count = AI_C_NbFunctions; return AI_gast_FunctionTable;
    case 4: *count = AI_C_NbFields; return AI_gast_FieldTable;
    default: *count = 0; return nullptr;
    }
}

bool ParamIdKnown(int category, int id) {
    int count = 0;
    const AI_tdst_NodeKind *table = ParamTable(category, &count);
    if (!table) return TypeRow(id) >= 0;
    int row = AI_IdToRow(id);
    // The row must lie inside the category's own table and carry the same ID in the low 16 bits of
    // its key. This rejects an ID that belongs to a different table.
    return row < count && int(table[row].ul_Key & 0xFFFF) == id;
}

bool CategoryKnown(int id) {
    int row = AI_IdToRow(id);
    return row < AI_C_NbCategories && int(AI_gast_CategoryTable[row].ul_Key & 0xFFFF) == id;
}

// A stored reference of a node constant or variable: a key the archive lacks
// or a file not loaded becomes 0, which the scripts test for.
uint32_t ResolveStored(int type, uint32_t value) {
    uint32_t resolved = AI_ResolveReference(char(type), value);
    // These values are passed on exactly as AI_ResolveReference gave them: 0 is no reference, and
    // the two types named here have values that are not looked up in the archive.
    if (value == 0 || type == '/' || (type == '(' && value <= 2)) return resolved;
    if (resolved == AI_C_RefNotLoaded || BIG_FindKeyPosition(value) == 0xFFFFFFFF) {
        LOG_Printf("AI: reference %08X of type %d is not loaded\n", value, type);
        return 0;
    }
    return resolved;
}

// Cuts a node list that failed resolution to its end node.
void CutList(AI_tdst_Node *first, const char *why) {
    LOG_Printf("AI: %s: the function does nothing\n", why);
    // The first node itself becomes the end node, so the list is empty when run. It is marked
    // resolved because some nodes may already hold rows, which a second pass would mistake for
    // IDs.
    first->l_Value = 0;
    first->w_Param = 0;
    first->uc_Category = kEndCategory;
    first->uc_Flags |= AI_C_NodeFlag_Resolved;
}

bool IsJumpKeyword(int id) { return id >= 2300 && id <= 2306 && id != 2303; }

// Node at index of a list whose end node is at end: a jump must land inside the list.
bool ResolveNode(AI_tdst_Node *node, const AI_tdst_Function *owner, int64_t index, int64_t end) {
    // The tests below need the IDs from the file, so parameter and category are replaced by their
    // rows last. On false the node may already be partly changed, and the caller cuts the list.
    const int category = node->uc_Category;
    if (!CategoryKnown(category)) return false;
    if (category == 2 && IsJumpKeyword(node->w_Param)) {
        const int64_t target = index + node->l_Value;
        // A jump may land on the end node itself. From node 5, a distance of -7 gives -2 and is
        // refused; the sum is made in 64 bits so that it cannot wrap.
        if (target < 0 || target > end) return false;
    }
    if (category == 1) {
        int type = node->w_Param;
        if (type == 38 && owner) {
            // The constant is an offset into the function's data and becomes an address word. An
            // offset equal to the data size is allowed, since it points at the extra zero byte
            // ParseFunction adds. The data must stay in place from here on.
            if (uint32_t(node->l_Value) > owner->ul_DataSize) return false;
            node->l_Value = int32_t(Mem_PtrToWord(owner->pc_Data) + uint32_t(node->l_Value));
        } else if (AI_IsReferenceType(type)) {
            node->l_Value = int32_t(ResolveStored(type, uint32_t(node->l_Value)));
        }
    }
    if (category == 27) {
        if (node->w_Param < 0) {
            LOG_Printf("AI: Invalid AI Node. See an engineer\n");
            return false;
        }
        // Handed over while w_Param still holds the value from the file.
        if (!AI_PushDynNode(1, node)) return false;
    }
    if (category == 28 && !AI_PushDynNode(0, node)) return false;
    if (!AI_IsRawParamCategory(category)) {
        if (!ParamIdKnown(category, node->w_Param)) return false;
        node->w_Param = int16_t(AI_IdToRow(node->w_Param));
    }
    node->uc_Category = uint8_t(AI_IdToRow(category));
    return true;
}

// The flag on the first node stands for the whole list. A function can be reached through several
// models and slots, and resolving it twice would look up rows as if they were IDs.
void ResolveList(AI_tdst_Node *first, const AI_tdst_Function *owner) {
    if (!first || (first->uc_Flags & AI_C_NodeFlag_Resolved)) return;
    // The end is found before anything is rewritten, because a category row could happen to equal
    // the end category's ID.
    int64_t end = 0;
    while (first[end].uc_Category != kEndCategory) ++end;
    for (AI_tdst_Node *node = first; node->uc_Category != kEndCategory; ++node) {
        if (!ResolveNode(node, owner, node - first, end)) {
            char why[96];
            // Composed before CutList overwrites the first node, which may be the very node
            // reported.
            std::snprintf(why, sizeof why, "bad node %d (category %d, parameter %d)", int(node - first),
                          node->uc_Category, node->w_Param);
            CutList(first, why);
            return;
        }
    }
    first->uc_Flags |= AI_C_NodeFlag_Resolved;
}

void ResolveFunction(AI_tdst_Function *function) {
    if (!function) return;
    // Resolution has to come before decoding, so that the decoder meets rows and addresses rather
    // than IDs and offsets.
    ResolveList(function->pst_Nodes, function);
    AI_DecodeFunction(function);
}

} // namespace

// An instance file is exactly two keys, 8 bytes: the model and the instance's own variable file.
// Both pointers are filled by the loader later, so the returned instance is not usable until the
// queue has been worked off.
void *AI_ul_CallbackLoadInstance(uint32_t position) {
    const uint32_t key = LOA_GetCurrentRefKey();
    LOA_tdst_Cursor c = ReadFile(position);
    if (LOA_Remaining(&c) != 8) return Refuse("not an instance file", key), nullptr;
    uint32_t modelKey = LOA_ReadULong(&c, 0);
    uint32_t varsKey = LOA_ReadULong(&c, 0);
    if (Missing(modelKey)) return Refuse("the instance's model is not in the archive", key), nullptr;
    if (Missing(varsKey)) return Refuse("the instance's variable file is not in the archive", key), nullptr;
    auto *instance = ZeroedArray<AI_tdst_Instance>(1);
    LOA_AddPendingRef(modelKey, &instance->pst_Model, AI_LoadModelFiles, LOA_C_Required);
    // Variable descriptions are each owner's own copy (freed with it), even
    // when two owners name one file.
    LOA_AddPendingRef(varsKey, &instance->pst_VarsDesc, AI_ul_CallbackLoadVars, kOwnVarsFlags);
    return instance;
}

// A model file is a list of 8-byte entries, each a key and a four-character extension; trailing
// bytes that make no full entry are ignored, so 20 bytes give 2 entries. All entries are checked
// before the model is allocated, so a refusal leaves nothing queued.
void *AI_LoadModelFiles(uint32_t position) {
    const uint32_t key = LOA_GetCurrentRefKey();
    LOA_tdst_Cursor c = ReadFile(position);
    const uint32_t entries = LOA_Remaining(&c) / 8;
    const uint8_t *first = c.pc_Pos;
    // An empty record is no model: its instances would have neither tracks nor block.
    if (entries == 0) return Refuse("the model lists no file", key), nullptr;
    // Functions and variables are required: one the archive lacks refuses the
    // model here rather than stopping the key loader. A model has one variable file.
    uint32_t varsFiles = 0;
    for (uint32_t i = 0; i < entries; ++i) {
        // A small cursor of its own reads each key, so c still stands at the first entry for the
        // queueing loop.
        LOA_tdst_Cursor entry = LOA_Cursor(first + 8 * i, 4);
        uint32_t file = LOA_ReadULong(&entry, 0);
        if (file && IsExtension(first + 8 * i + 4, ".ova") && ++varsFiles > 1)
            return Refuse("the model lists more than one variable file", key), nullptr;
        if ((IsExtension(first + 8 * i + 4, ".ofc") || IsExtension(first + 8 * i + 4, ".ova")) && Missing(file))
            return Refuse("a file of the model is not in the archive", key), nullptr;
    }
    auto *model = ZeroedArray<AI_tdst_Model>(1);
    // Lets AI_BindInstance tell a model without variables from one whose variable file was
    // refused; pst_VarsDesc is null in both cases.
    model->uc_ListsVars = varsFiles != 0;
    // Entries with key 0 are counted as well, since each holds a place in the function table.
    for (uint32_t i = 0; i < entries; ++i)
        if (IsExtension(first + 8 * i + 4, ".ofc")) ++model->l_NbFunctions;
    model->ppst_Functions = ZeroedArray<AI_tdst_Function *>(model->l_NbFunctions);
    int32_t slot = 0;
    for (uint32_t i = 0; i < entries; ++i) {
        const uint8_t *entry = first + 8 * i;
        uint32_t file = LOA_ReadULong(&c, 0);
        c.pc_Pos += 4;
        bool function = IsExtension(entry + 4, ".ofc");
        // The slot is taken before the test for key 0, so function indices follow the file: keys
        // A, 0, B fill slots 0 and 2 and leave slot 1 null.
        AI_tdst_Function **destination = function ? &model->ppst_Functions[slot++] : nullptr;
        if (!file) continue;
        // Entries with other extensions are ignored. Translation files have no destination because
        // their callback applies the table itself.
        if (function)
            LOA_AddPendingRefTo(file, destination, StoreCountedFunction, AI_ul_CallbackLoadFunction, LOA_C_Required);
        else if (IsExtension(entry + 4, ".ova"))
            LOA_AddPendingRef(file, &model->pst_VarsDesc, AI_ul_CallbackLoadVars, kOwnVarsFlags);
        else if (IsExtension(entry + 4, ".ttt"))
            LOA_AddPendingRefNoDestination(file, AI_ul_CallbackLoadTranslation, LOA_C_KeepUnrecorded);
    }
    return model;
}

void *AI_ul_CallbackLoadVars(uint32_t position) {
    const uint32_t key = LOA_GetCurrentRefKey();
    LOA_tdst_Cursor c = ReadFile(position);
    auto *desc = ZeroedArray<AI_tdst_VarsDesc>(1);
    if (ParseVars(c, desc, key)) return desc;
    // Parsing may have stopped at any section; whatever was not yet allocated is still null from
    // the zeroed block.
    AI_FreeVarsDesc(desc);
    return nullptr;
}

void *AI_ul_CallbackLoadFunction(uint32_t position) {
    const uint32_t key = LOA_GetCurrentRefKey();
    LOA_tdst_Cursor c = ReadFile(position);
    auto *function = ZeroedArray<AI_tdst_Function>(1);
    if (!ParseFunction(c, function, key)) {
        AI_ReleaseFunction(function);
        return nullptr;
    }
    // The lookup also reports how many words of the variable block the compiled function reads.
    // Without compiled functions this stays 0, and the size check in AI_BindInstance asks for
    // nothing.
    if (AI_gul_UseCompiledFunctions) function->pfn_Native = AI_FindCompiledFunction(key, &function->ul_BlockWords);
    return function;
}

// Gives null even on success: the text is consumed by AI_LoadTranslationTable and leaves no block
// for the loader to hold. A faulty table is logged without failing the load.
void *AI_ul_CallbackLoadTranslation(uint32_t position) {
    if (LOA_gb_SpeedMode) return nullptr;
    uint32_t length = 0;
    const char *text = static_cast<const char *>(BIG_ReadFileAtPos(position, &length, 1));
    if (!text || !length) return nullptr;
    if (const char *error = AI_LoadTranslationTable(text, length))
        LOG_Printf("AI: !sz_Error %s (table %08X)\n", error, LOA_GetCurrentRefKey());
    return nullptr;
}

void AI_ResolveNodes(AI_tdst_Node *first, AI_tdst_Model *model, int32_t functionIndex) {
    // With no model or an index out of range there is no owner, and type 38 constants are not
    // turned into addresses in a data block.
    const AI_tdst_Function *owner = nullptr;
    if (model && functionIndex >= 0 && functionIndex < model->l_NbFunctions)
        owner = model->ppst_Functions[functionIndex];
    ResolveList(first, owner);
}

void AI_ResolveModelNodes(AI_tdst_Model *model) {
    for (int32_t i = 0; i < model->l_NbFunctions; ++i) ResolveFunction(model->ppst_Functions[i]);
    // Track and callback functions a model file does not list are resolved too.
    if (AI_tdst_VarsDesc *desc = model->pst_VarsDesc) {
        // A function that the model lists too is met again here; the flag on its first node keeps
        // its list from being resolved twice.
        for (AI_tdst_Function *function : desc->apst_TrackFunctions) ResolveFunction(function);
        for (int32_t i = 0; i < desc->i_NbCallbacks; ++i) ResolveFunction(desc->ppst_Callbacks[i]);
    }
}

// With rawIds set, the descriptors still hold type IDs, which are replaced by rows here, so that
// form may run only once per description. With rawIds 0 they already hold rows and only the values
// are resolved.
void AI_ResolveVarReferences(uint8_t *block, AI_tdst_VarDescriptor *descriptors, uint32_t count, int rawIds) {
    for (uint32_t i = 0; i < count; ++i) {
        AI_tdst_VarDescriptor &d = descriptors[i];
        int type = rawIds ? d.w_Type : AI_TypeId(d.w_Type);
        if (AI_IsReferenceType(type)) {
            // References start after the dimension words, which must not be treated as keys.
            uint8_t *at = block + d.ul_Offset + Dims(d) * 4;
            for (uint32_t e = 0; e < Elements(d); ++e, at += 4) {
                uint32_t word;
                std::memcpy(&word, at, 4);
                word = ResolveStored(type, word);
                std::memcpy(at, &word, 4);
            }
        }
        if (rawIds) d.w_Type = int16_t(AI_IdToRow(type));
    }
}

// Starts from the model's values and overwrites those variables the instance stores itself,
// matched by identifier. The model must already be resolved, since its values are copied as they
// are and its descriptor types are read as rows. The instance's init block must have the size of
// the model's.
void AI_MergeInstanceVars(AI_tdst_Instance *instance) {
    const AI_tdst_VarsDesc *model = instance->pst_Model->pst_VarsDesc;
    AI_tdst_VarsDesc *own = instance->pst_VarsDesc;
    std::memcpy(instance->pc_VarsBufferInit, model->pc_InitValues, model->ul_Size);
    AI_ResolveVarReferences(own->pc_InitValues, own->pst_Descriptors, own->ul_Count, 1);
    uint32_t merged = 0;
    // Stops early once as many variables have matched as the instance stores. Stored variables
    // unknown to the model are never matched and so are dropped.
    for (uint32_t m = 0; m < model->ul_Count && merged < own->ul_Count; ++m) {
        const AI_tdst_VarDescriptor &to = model->pst_Descriptors[m];
        uint32_t o = 0;
        while (o < own->ul_Count && own->pul_Identifiers[2 * o] != model->pul_Identifiers[2 * m]) ++o;
        if (o == own->ul_Count) continue;
        ++merged;
        const AI_tdst_VarDescriptor &from = own->pst_Descriptors[o];
        const uint32_t size = AI_TypeSize(to.w_Type);
        uint64_t source = from.ul_Offset > own->ul_Size ? 0 : from.ul_Offset;
        uint64_t elements = Elements(to);
        if (from.ul_Shape == to.ul_Shape) {
            source += uint64_t(Dims(from)) * 4;
        } else {
            // When the shapes differ, only as many elements as both have are copied: with 10 in
            // the model and 6 stored, the last 4 keep the model's values.
            elements = std::min(elements, uint64_t(Elements(from)));
            source += uint64_t(Dims(to)) * 4;
        }
        const uint64_t bytes = elements * size;
        // The model's dimension words are stepped over and stay as they are: offset 16 with two
        // dimension words writes from 24.
        const uint64_t destination = uint64_t(to.ul_Offset) + uint64_t(Dims(to)) * 4;
        // Both ends are checked before copying, in 64 bits; a variable that does not fit keeps the
        // model's value.
        if (source + bytes > own->ul_Size || destination + bytes > model->ul_Size) {
            LOG_Printf("AI: stored variable %u does not fit its model's variable %u: dropped\n", o, m);
            continue;
        }
        std::memcpy(instance->pc_VarsBufferInit + destination, own->pc_InitValues + source, size_t(bytes));
    }
}

void AI_InitInstanceVars(AI_tdst_Instance *instance) {
    // An instance that already has its block is left alone, so its values survive and its model is
    // not counted again.
    if (instance->pc_VarsBuffer) return;
    AI_tdst_Model *model = instance->pst_Model;
    model->uw_UseCount += 1;
    const AI_tdst_VarsDesc *desc = model->pst_VarsDesc;
    const uint32_t size = desc ? desc->ul_Size : 0;
    // Only the init block receives values here; this one stays zeroed.
    instance->pc_VarsBuffer = static_cast<uint8_t *>(Zeroed(size));
    instance->pc_VarsBufferInit = static_cast<uint8_t *>(Zeroed(size));
    if (instance->pst_VarsDesc && desc) {
        AI_MergeInstanceVars(instance);
    } else if (size) {
        std::memcpy(instance->pc_VarsBufferInit, desc->pc_InitValues, size);
    }
    if (instance->pst_VarsDesc) {
        // The stored description serves only the merge, and is freed even when the model has no
        // variables to merge into.
        AI_FreeVarsDesc(instance->pst_VarsDesc);
        instance->pst_VarsDesc = nullptr;
    }
}

// The model is resolved on behalf of the first instance that needs it, and before the instance's
// block is built, because the merge relies on resolved values and type rows. Without an instance
// or a model nothing happens.
void AI_PrepareInstance(AI_tdst_Instance *instance) {
    AI_tdst_Model *model = instance ? instance->pst_Model : nullptr;
    if (!model) return;
    if (!model->uc_Resolved) {
        AI_ResolveModelNodes(model);
        if (AI_tdst_VarsDesc *desc = model->pst_VarsDesc)
            AI_ResolveVarReferences(desc->pc_InitValues, desc->pst_Descriptors, desc->ul_Count, 1);
        model->uc_Resolved = 1;
    }
    AI_InitInstanceVars(instance);
}

namespace {

// Instances binding took from their objects, until AI_FreeUnboundInstances.
std::vector<AI_tdst_Instance *, MemAllocator<AI_tdst_Instance *>> &UnboundInstances() {
    // Built at the first call, so the list exists whichever of its users runs first.
    static std::vector<AI_tdst_Instance *, MemAllocator<AI_tdst_Instance *>> instances;
    return instances;
}

} // namespace

// Takes the largest need, not the sum, because the functions work on the same block: needs of 10,
// 40 and 25 words give 40. Track and callback functions count even when the model file does not
// list them.
uint32_t AI_ModelBlockWords(const AI_tdst_Model *model) {
    uint32_t words = 0;
    auto take = [&words](const AI_tdst_Function *function) {
        if (function) words = std::max(words, function->ul_BlockWords);
    };
    for (int32_t i = 0; i < model->l_NbFunctions; ++i) take(model->ppst_Functions[i]);
    if (const AI_tdst_VarsDesc *desc = model->pst_VarsDesc) {
        for (const AI_tdst_Function *function : desc->apst_TrackFunctions) take(function);
        for (int32_t i = 0; desc->ppst_Callbacks && i < desc->i_NbCallbacks; ++i) take(desc->ppst_Callbacks[i]);
    }
    return words;
}

void AI_FreeUnboundInstances() {
    for (AI_tdst_Instance *instance : UnboundInstances()) AI_FreeInstance(instance, 0);
    // Emptied after freeing, so a second call does not free the same instances again.
    UnboundInstances().clear();
}

// Returns true when the object keeps its script. On false it either had no instance or has just
// lost it, so the caller must not go on using an instance pointer fetched earlier.
bool AI_BindInstance(OBJ_tdst_GameObject *object) {
    AI_tdst_Instance *instance = AI_InstanceOf(object);
    if (!instance) return false;
    AI_PrepareInstance(instance);
    const AI_tdst_Model *model = instance->pst_Model;
    const uint32_t words = model ? AI_ModelBlockWords(model) : 0;
    const AI_tdst_VarsDesc *desc = model ? model->pst_VarsDesc : nullptr;
    // Without a description or a block the size is 0, which is enough only if no compiled function
    // reads variables.
    const uint32_t bytes = desc && instance->pc_VarsBuffer ? desc->ul_Size : 0;
    // A model that names a variable file it could not load has no block at all.
    const bool varsRefused = model && model->uc_ListsVars && !desc;
    // Words are 4 bytes, multiplied in 64 bits: a need of 40 words takes 160 bytes, so a block of
    // 128 is refused.
    if (model && !varsRefused && uint64_t(words) * 4 <= bytes) return true;
    const uint32_t position = LOA_FindKeyOfAddress(object);
    if (!model)
        LOG_Printf("AI: the object at archive position %08X runs no script: its script model was refused\n", position);
    else if (varsRefused)
        LOG_Printf("AI: the object at archive position %08X runs no script: its model's variables were refused\n",
                   position);
    else
        LOG_Printf("AI: the object at archive position %08X runs no script: its variables hold %u bytes, its "
                   "model's compiled functions read %u\n",
                   position, bytes, words * 4);
    // The object loses its instance, so no lookup, model query or procedure
    // ever meets it as one of its model. The instance is freed once the pass
    // has bound every object: instances not bound yet share its model, which
    // counts them only then.
    object->pst_Extended->pst_AI = nullptr;
    // From here the list owns the instance, and AI_FreeUnboundInstances must run to release it.
    UnboundInstances().push_back(instance);
    return false;
}
