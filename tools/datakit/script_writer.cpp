/*
 * Serialises script data into byte vectors by appending field after field, with no seeking back.
 * Sizes and counts therefore go out before the data they describe and are taken from the
 * containers, except for a few fields stored as the caller set them. The binary writers pass the
 * byte order down to PutWord and PutHalf, while the translation table is plain text and has none.
 * In the speed layout variable names shrink to the checksums ScriptVariableId computes, and the
 * editor records and the second function block drop out.
 */
#include "tools/datakit/script_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/crc32.h"

namespace datakit {

namespace {

constexpr size_t kNameBytes = 30;

void PutScriptText(std::vector<uint8_t> &out, const std::string &text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

// Length-prefixed: an empty block is still written, as a zero word.
void PutBlock(std::vector<uint8_t> &out, const std::vector<uint8_t> &block, ByteOrder order) {
    PutWord(out, uint32_t(block.size()), order);
    out.insert(out.end(), block.begin(), block.end());
}

// Keeps at most 29 characters, so the last byte is always zero. ScriptVariableId hashes the same
// bytes, so names that differ only after character 29 share an identifier.
std::array<char, kNameBytes> NameBytes(const std::string &name) {
    std::array<char, kNameBytes> bytes{};
    std::memcpy(bytes.data(), name.data(), std::min(name.size(), kNameBytes - 1));
    return bytes;
}

// Words of other types are swapped one by one, whereas type 50 holds 8-byte values and needs its
// word pairs reordered too.
void PutValues(std::vector<uint8_t> &out, const ScriptVariable &v, ByteOrder order) {
    if (v.type != 50) {
        for (uint32_t word : v.words) PutWord(out, word, order);
        return;
    }
    // The top two bits give the dimension words: a shape of 0x80000006 has two, so words 0 and 1
    // are written singly and the value pairs start at word 2.
    size_t dims = v.shape == 1 ? 0 : v.shape >> 30;
    for (size_t i = 0; i < dims && i < v.words.size(); ++i) PutWord(out, v.words[i], order);
    // An 8-byte value is swapped as a unit: its high word comes first in big-endian files.
    for (size_t i = dims; i + 1 < v.words.size(); i += 2) {
        bool big = order == ByteOrder::Big;
        // For stored words {low, high} a little-endian file gets low then high, a big-endian one
        // high then low.
        PutWord(out, v.words[i + (big ? 1 : 0)], order);
        PutWord(out, v.words[i + (big ? 0 : 1)], order);
    }
}

} // namespace

std::vector<uint8_t> ModelFile(const std::vector<std::pair<uint32_t, std::string>> &entries, ByteOrder order) {
    std::vector<uint8_t> out;
    for (const auto &[key, extension] : entries) {
        PutWord(out, key, order);
        char chars[4] = {};
        // A four-character extension such as ".ofc" fills the field with no terminator; a shorter
        // one is zero-padded and a longer one cut.
        std::memcpy(chars, extension.data(), std::min<size_t>(extension.size(), 4));
        out.insert(out.end(), chars, chars + 4);
    }
    return out;
}

uint32_t ScriptVariableId(const std::string &name) {
    std::array<char, kNameBytes> bytes = NameBytes(name);
    // The checksum runs over all 30 bytes, zero padding included, not just the characters of the
    // name.
    return CRC32_Compute(CRC32_Table(), bytes.data(), bytes.size());
}

std::vector<uint8_t> VarsFileBytes(const VarsFile &file, ByteOrder order, ScriptLayout layout) {
    std::vector<uint8_t> out;
    PutWord(out, file.firstWord, order);
    // The table's size in bytes: each variable takes 4 + 4 + 2 + 2 = 12. The count itself follows
    // after the table.
    PutWord(out, uint32_t(file.variables.size() * 12), order);
    for (const ScriptVariable &v : file.variables) {
        PutWord(out, v.offset, order);
        PutWord(out, v.shape, order);
        PutHalf(out, v.type, order);
        PutHalf(out, v.flags, order);
    }
    PutWord(out, uint32_t(file.variables.size()), order);
    for (const ScriptVariable &v : file.variables) {
        // Four bytes per variable here, against 34 (name field and a zero word) in the normal
        // layout.
        if (layout == ScriptLayout::Speed) {
            PutWord(out, ScriptVariableId(v.name), order);
            continue;
        }
        std::array<char, kNameBytes> bytes = NameBytes(v.name);
        out.insert(out.end(), bytes.begin(), bytes.end());
        PutWord(out, 0, order);
    }
    if (layout == ScriptLayout::Normal) {
        PutWord(out, uint32_t(file.editor.size()), order);
        PutWord(out, 0, order);
        for (const ScriptEditorRecord &r : file.editor) {
            // A 24-byte record: a zero word, a word each telling whether a name and a comment
            // exist, then 12 zero bytes.
            PutWord(out, 0, order);
            PutWord(out, r.name.empty() ? 0 : 1, order);
            PutWord(out, r.comment.empty() ? 0 : 1, order);
            out.insert(out.end(), 12, 0);
        }
        // The texts follow once all records are out, in record order. Empty ones leave no byte
        // behind, so a reader needs the two flags to match texts to records.
        for (const ScriptEditorRecord &r : file.editor) {
            if (!r.name.empty()) PutScriptText(out, r.name);
            if (!r.comment.empty()) PutScriptText(out, r.comment);
        }
    }
    // Stored as given, not computed from the values that follow, so the caller must keep the two
    // consistent.
    PutWord(out, file.blockSize, order);
    for (const ScriptVariable &v : file.variables) PutValues(out, v, order);
    for (uint32_t key : file.tracks) PutWord(out, key, order);
    // With the flag set an empty list still writes its zero count; without it not even the count
    // is there.
    if (file.hasCallbacks) {
        PutWord(out, uint32_t(file.callbacks.size()), order);
        for (uint32_t key : file.callbacks) PutWord(out, key, order);
    }
    return out;
}

std::vector<uint8_t> FunctionFileBytes(const FunctionFile &file, ByteOrder order, ScriptLayout layout) {
    std::vector<uint8_t> out;
    PutWord(out, file.identifier, order);
    // Size in bytes, not nodes: 4 + 2 + 1 + 1 = 8 for each.
    PutWord(out, uint32_t(file.nodes.size() * 8), order);
    for (const StoredNode &n : file.nodes) {
        PutWord(out, uint32_t(n.value), order);
        PutHalf(out, uint16_t(n.param), order);
        out.push_back(n.flags);
        out.push_back(n.category);
    }
    if (layout == ScriptLayout::Normal) PutBlock(out, file.secondBlock, order);
    PutBlock(out, file.data, order);
    return out;
}

std::vector<uint8_t> TranslationTable(const std::vector<TranslationEntry> &entries, int version) {
    std::string text = "Version #" + std::to_string(version) + "\n";
    char line[64];
    for (const TranslationEntry &e : entries) {
        text += "ID=" + std::to_string(e.id) + "\n";
        text += "Name\n";
        // The keys are lower-case hexadecimal without a prefix, unlike the decimal fields around
        // them. At eight digits each the text is 29 characters, well within the buffer.
        std::snprintf(line, sizeof line, "MODEL=%x\nFile=%x\n", e.modelKey, e.fileKey);
        text += line;
        text += "NBParam=" + std::to_string(e.paramTypes.size()) + "\n";
        text += "ReturnType=" + std::to_string(e.returnType) + "\n";
        for (int32_t type : e.paramTypes) text += "ParamType=" + std::to_string(type) + "\n";
        text += "\n";
    }
    return {text.begin(), text.end()};
}

std::vector<uint8_t> InstanceFile(uint32_t modelKey, uint32_t varsKey, ByteOrder order) {
    std::vector<uint8_t> out;
    PutWord(out, modelKey, order);
    PutWord(out, varsKey, order);
    return out;
}

} // namespace datakit
