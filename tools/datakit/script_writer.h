// Script files of the main archive: model files, variable files (".ova"),
// function files (".ofc"), translation tables (".ttt") and instance files, in
// either byte order and, for variable and function files, in the normal or the
// compact speed layout.
#pragma once

#include "tools/datakit/archive_byte_order.h"
#include "tools/datakit/nodelist_builder.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace datakit {

enum class ScriptLayout { Normal, Speed };

// {archive key, extension such as ".ofc"}.
std::vector<uint8_t> ModelFile(const std::vector<std::pair<uint32_t, std::string>> &entries, ByteOrder order);

struct ScriptVariable {
    std::string name; // its identifier is the checksum of the 30 name bytes
    uint32_t offset;
    uint32_t shape; // bits 30-31: dimension words; bits 0-29: elements
    uint16_t type;  // type ID
    uint16_t flags;
    // Its dimension words, then its element words (a vector three, a
    // message 13, a text reference 2, a type-50 value 2: low word first).
    std::vector<uint32_t> words;
};

struct ScriptEditorRecord {
    std::string name;    // empty: no name
    std::string comment; // empty: no comment
};

struct VarsFile {
    uint32_t firstWord = 0;
    std::vector<ScriptVariable> variables;
    std::vector<ScriptEditorRecord> editor; // normal layout only
    uint32_t blockSize = 0;
    std::array<uint32_t, 5> tracks{};
    bool hasCallbacks = false;
    std::vector<uint32_t> callbacks;
};
// The identifier the loader gives a variable name.
uint32_t ScriptVariableId(const std::string &name);
std::vector<uint8_t> VarsFileBytes(const VarsFile &file, ByteOrder order, ScriptLayout layout);

struct FunctionFile {
    uint32_t identifier = 0;
    std::vector<StoredNode> nodes; // as stored, with the end node
    std::vector<uint8_t> secondBlock; // normal layout only
    std::vector<uint8_t> data;        // string data
};
std::vector<uint8_t> FunctionFileBytes(const FunctionFile &file, ByteOrder order, ScriptLayout layout);

struct TranslationEntry {
    int32_t id;
    uint32_t modelKey;
    uint32_t fileKey;
    int32_t returnType;
    std::vector<int32_t> paramTypes;
};
// The text of a translation table of the version.
std::vector<uint8_t> TranslationTable(const std::vector<TranslationEntry> &entries, int version = 1);

std::vector<uint8_t> InstanceFile(uint32_t modelKey, uint32_t varsKey, ByteOrder order);

} // namespace datakit
