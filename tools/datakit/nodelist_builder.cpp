/*
 * Builds a script as a flat vector of nodes. The appending methods all end in Raw, and most of
 * them only choose the category number and say which argument becomes the parameter and which the
 * value. Jumps are stored as distances between node indices, so nodes are only ever appended:
 * inserting one later would break the distances that span it. End, Resolved and Bytes work on a
 * copy with the end node added, so the builder can be used further.
 */
#include "tools/datakit/nodelist_builder.h"

#include <cstring>

namespace datakit {

NodeListBuilder &NodeListBuilder::Raw(uint8_t category, int16_t param, int32_t value, uint8_t flags) {
    // The braces follow StoredNode's member order (value, param, flags, category), not the order
    // of the arguments.
    nodes_.push_back({value, param, flags, category});
    return *this;
}

NodeListBuilder &NodeListBuilder::Constant(int16_t typeId, int32_t value) { return Raw(1, typeId, value); }

NodeListBuilder &NodeListBuilder::Float(float value) {
    int32_t word;
    std::memcpy(&word, &value, 4);
    return Constant(34, word);
}

NodeListBuilder &NodeListBuilder::Keyword(int16_t keywordId, int32_t value) { return Raw(2, keywordId, value); }
NodeListBuilder &NodeListBuilder::Call(int16_t builtinId) { return Raw(3, builtinId, 0); }
NodeListBuilder &NodeListBuilder::Field(int16_t fieldId) { return Raw(4, fieldId, 0); }
NodeListBuilder &NodeListBuilder::Local(int16_t typeId, int32_t offset, int dims) {
    // dims must stay within 0 to 3: a two-dimensional array gives category 7.
    return Raw(uint8_t(5 + dims), typeId, offset);
}
NodeListBuilder &NodeListBuilder::Var(int16_t typeId, int32_t offset, int dims) {
    // Here too dims ends at 3; a 4 would give category 24, which is a text reference.
    return Raw(uint8_t(20 + dims), typeId, offset);
}
NodeListBuilder &NodeListBuilder::Text(int32_t key, int16_t index) { return Raw(24, index, key); }
NodeListBuilder &NodeListBuilder::LocalFill(int16_t typeId, int32_t offset) { return Raw(25, typeId, offset); }
NodeListBuilder &NodeListBuilder::EventValue(int16_t typeId) { return Raw(26, typeId, 0); }
NodeListBuilder &NodeListBuilder::CallFunction(int16_t index) { return Raw(27, index, 0); }
NodeListBuilder &NodeListBuilder::EndOfArguments() { return Raw(16, 0, 0); }
NodeListBuilder &NodeListBuilder::BodyStart() { return Raw(28, 0, 0); }
NodeListBuilder &NodeListBuilder::BodyEnd() { return Raw(29, 0, 0); }

// Stores distance 0 as a placeholder; keep the returned index and pass it to Land.
size_t NodeListBuilder::Jump(int16_t keywordId) {
    Keyword(keywordId, 0);
    return nodes_.size() - 1;
}

// Call this before appending the target node. With the jump at index 3 and 7 nodes so far, the
// distance is 4, and 3 + 4 = 7 is the index the next node gets.
void NodeListBuilder::Land(size_t jump) { nodes_[jump].value = int32_t(nodes_.size() - jump); }

NodeListBuilder &NodeListBuilder::JumpTo(int16_t keywordId, size_t target) {
    // The current size is the index this jump is about to take. Going back to node 2 from index 9
    // gives -7; the signed 64-bit subtraction keeps that from wrapping.
    return Keyword(keywordId, int32_t(int64_t(target) - int64_t(nodes_.size())));
}

std::vector<StoredNode> NodeListBuilder::End() const {
    std::vector<StoredNode> list = nodes_;
    list.push_back({0, 0, 0, 31});
    return list;
}

std::vector<StoredNode> NodeListBuilder::Resolved(uint16_t (*rowOf)(int id)) const {
    std::vector<StoredNode> list = End();
    for (StoredNode &n : list) {
        // Must be worked out before the category is replaced below. The listed categories hold
        // plain numbers, such as a string or function index, which rowOf must not translate; 25
        // and 26 hold type IDs and are translated.
        bool keepsParam = (n.category >= 16 && n.category <= 18) || n.category == 24 || n.category >= 27;
        if (!keepsParam) n.param = int16_t(rowOf(n.param));
        if (n.category != 31) n.category = uint8_t(rowOf(n.category));
    }
    // The end node is always there, so front() is valid even for an empty builder; the flag then
    // lands on that node.
    list.front().flags |= 0x04; // resolved
    return list;
}

std::vector<uint8_t> NodeListBuilder::Bytes() const {
    std::vector<uint8_t> bytes;
    for (const StoredNode &n : End()) {
        uint32_t value = uint32_t(n.value);
        uint16_t param = uint16_t(n.param);
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
        bytes.push_back(uint8_t(param));
        bytes.push_back(uint8_t(param >> 8));
        bytes.push_back(n.flags);
        bytes.push_back(n.category);
    }
    return bytes;
}

} // namespace datakit
