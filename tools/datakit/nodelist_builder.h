// Script node lists as they are stored: 8 bytes a node (value, parameter ID,
// flags, category ID), little-endian, ending with the end node (category 31).
// The function-file writer and the demo generator build their script
// functions with it; tests turn its nodes into runnable lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace datakit {

struct StoredNode {
    int32_t value;
    int16_t param; // a type, keyword, built-in or field ID, by category
    uint8_t flags;
    uint8_t category;
};

class NodeListBuilder {
public:
    // Category 1: a constant of the type ID.
    NodeListBuilder &Constant(int16_t typeId, int32_t value);
    NodeListBuilder &Int(int32_t value) { return Constant(33, value); }
    NodeListBuilder &Float(float value);
    // Category 2: a keyword; value is the jump distance or suspend offset where it has one.
    NodeListBuilder &Keyword(int16_t keywordId, int32_t value = 0);
    // Category 3: a built-in call.
    NodeListBuilder &Call(int16_t builtinId);
    // Category 4: a field.
    NodeListBuilder &Field(int16_t fieldId);
    // Categories 5-8: a local (dims 0) or an element of a local array of 1-3 dimensions.
    NodeListBuilder &Local(int16_t typeId, int32_t offset, int dims = 0);
    // Categories 20-23: a variable of the called instance, or an element of an array variable.
    NodeListBuilder &Var(int16_t typeId, int32_t offset, int dims = 0);
    // Category 24: a text reference (file key, string index).
    NodeListBuilder &Text(int32_t key, int16_t index);
    // Category 25: fills the local at offset from the stack.
    NodeListBuilder &LocalFill(int16_t typeId, int32_t offset);
    // Category 26: the value of the event being played.
    NodeListBuilder &EventValue(int16_t typeId);
    // Category 27: a call of the script-defined function of the index; then its
    // argument nodes and EndOfArguments (category 16).
    NodeListBuilder &CallFunction(int16_t index);
    NodeListBuilder &EndOfArguments();
    // Categories 28 and 29: start and end of a script-defined function's body.
    NodeListBuilder &BodyStart();
    NodeListBuilder &BodyEnd();
    NodeListBuilder &Raw(uint8_t category, int16_t param, int32_t value, uint8_t flags = 0);

    // Index of the next node.
    size_t Here() const { return nodes_.size(); }
    // A jump keyword whose target is set later by Land; returns its index.
    size_t Jump(int16_t keywordId);
    // Points the jump at index jump to the next node.
    void Land(size_t jump);
    // A jump keyword to an earlier (or known) node index.
    NodeListBuilder &JumpTo(int16_t keywordId, size_t target);

    // The list with its end node.
    std::vector<StoredNode> End() const;
    // The list with its end node as stored bytes.
    std::vector<uint8_t> Bytes() const;
    // The list with its end node as the interpreter runs it: each category and
    // ID replaced by its row (rowOf), except the parameters that categories
    // 16-18, 24 and 27-29 keep and the end node's category.
    std::vector<StoredNode> Resolved(uint16_t (*rowOf)(int id)) const;

private:
    std::vector<StoredNode> nodes_;
};

} // namespace datakit
