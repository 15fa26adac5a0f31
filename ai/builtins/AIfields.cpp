// Field nodes. A component field keeps the top entry, changes its type and
// points it at the component: a variable's component stays addressed in the
// variable (assignments reach it), a value in its cell is moved to the
// cell's start. A designer field takes an object and pushes a reference into
// its designer record. A field of a value of another type, or of an object
// without designer record, is a script error that leaves a zero of the
// field's type.
#include "ai/builtins/AIfields.h"

#include <cstring>

#include "ai/AIerror.h"
#include "ai/AIinterp.h"
#include "ai/AIref32.h"
#include "engine/OBJects/OBJstruct.h"

namespace {

// The result type of a field node. It serves as a template argument, and Row turns it into the
// value stack's type row when the node runs.
enum class Kind { Int, Float, Vector, Object, File, Text };

int16_t Row(Kind kind) {
    switch (kind) {
    case Kind::Int: return AI_C_Row_Int;
    case Kind::Float: return AI_C_Row_Float;
    case Kind::Vector: return AI_C_Row_Vector;
    case Kind::Object: return AI_gw_TypeRowObject;
    case Kind::File: return AI_gw_TypeRowFile;
    case Kind::Text: return AI_C_Row_TextRef;
    }
    // Reached only for a value outside the enumerators, which then counts as an integer.
    return AI_C_Row_Int;
}

// Stands in for the field after a script error, so the nodes that follow still find one entry of
// the type they expect.
void PushZero(Kind kind) { AI_PushValue(AI_ScratchCell(), Row(kind)); }

// Offset is in bytes from the start of the value. Field nodes chain, because the result is itself
// a typed entry: on a message variable, MsgVec1 moves the address to byte 8 and VecY then adds 4,
// so an assignment writes byte 12 of the variable.
template <int16_t Applies, uint32_t Offset, Kind Result> AI_tdst_Node *Component(AI_tdst_Node *node) {
    AI_tdst_StackEntry *top = AI_TopEntry();
    // The level is tested first, so the top entry's row is not read when the stack is empty.
    if (AI_gi_StackLevel <= 0 || top->w_TypeRow != Applies) {
        AI_ScriptError("a field of a value of another type");
        // A value of the wrong type is replaced by the zero and the depth stays the same; on an
        // empty stack nothing is dropped and the zero becomes the only entry.
        AI_DropValues(AI_gi_StackLevel > 0 ? 1 : 0);
        PushZero(Result);
        return node + 1;
    }
    uint8_t *cell = AI_tdst_StackRegs::Load().Cell(1);
    uint8_t *component = static_cast<uint8_t *>(top->p_Value) + Offset;
    // Must be worked out while the entry still holds its old address, since that address alone
    // tells a value in its cell from a variable.
    bool inCell = top->p_Value >= static_cast<void *>(cell) && top->p_Value < static_cast<void *>(cell + AI_C_StackCellSize);
    // Source and target can overlap: MsgVec1 of a message in its cell moves bytes 8-19 to 0-11.
    // For a variable this only leaves a copy in the cell, as the entry goes on pointing at the
    // variable.
    std::memmove(cell, component, AI_TypeSize(Row(Result)));
    top->w_TypeRow = Row(Result);
    top->p_Value = inCell ? cell : component;
    return node + 1;
}

// Word counts 32-bit words of the designer record, not bytes. The object is taken off before the
// checks, so both the error path and the normal one replace one entry with one.
template <uint32_t Word, Kind Result> AI_tdst_Node *Design(AI_tdst_Node *node) {
    OBJ_tdst_GameObject *object = AI_ObjectFromWord(AI_TakeEntryWord());
    // The identity flag, the extended part and the record pointer are all needed; if one is
    // missing, the result is null.
    OBJ_tdst_DesignStruct *design = object && (object->ul_IdentityFlags & OBJ_C_IdentityFlag_DesignStruct) &&
                                            object->pst_Extended
                                        ? object->pst_Extended->pst_Design
                                        : nullptr;
    if (!design) {
        AI_ScriptError("a designer field of an object without designer record");
        PushZero(Result);
        return node + 1;
    }
    // The entry holds the address inside the record, so an assignment through it changes the
    // object's own data.
    AI_tdst_StackEntry entry{Row(Result), &design->aul_Words[Word]};
    AI_PushTyped(&entry);
    return node + 1;
}

constexpr int16_t kVec = AI_C_Row_Vector;
constexpr int16_t kMsg = AI_C_Row_Message;

} // namespace

AI_tdst_Node *AI_Field_VecX(AI_tdst_Node *node) { return Component<kVec, 0, Kind::Float>(node); }
AI_tdst_Node *AI_Field_VecY(AI_tdst_Node *node) { return Component<kVec, 4, Kind::Float>(node); }
AI_tdst_Node *AI_Field_VecZ(AI_tdst_Node *node) { return Component<kVec, 8, Kind::Float>(node); }
// These byte offsets must match the layout of AI_tdst_Message, and they do not rise in the order
// of the nodes: the id lies last, at 48, and the second object at 4.
AI_tdst_Node *AI_Field_MsgSender(AI_tdst_Node *node) { return Component<kMsg, 0, Kind::Object>(node); }
AI_tdst_Node *AI_Field_MsgId(AI_tdst_Node *node) { return Component<kMsg, 48, Kind::Int>(node); }
AI_tdst_Node *AI_Field_MsgVec1(AI_tdst_Node *node) { return Component<kMsg, 8, Kind::Vector>(node); }
AI_tdst_Node *AI_Field_MsgVec2(AI_tdst_Node *node) { return Component<kMsg, 20, Kind::Vector>(node); }
AI_tdst_Node *AI_Field_MsgFloat1(AI_tdst_Node *node) { return Component<kMsg, 32, Kind::Float>(node); }
AI_tdst_Node *AI_Field_MsgFloat2(AI_tdst_Node *node) { return Component<kMsg, 36, Kind::Float>(node); }
AI_tdst_Node *AI_Field_MsgObject2(AI_tdst_Node *node) { return Component<kMsg, 4, Kind::Object>(node); }
AI_tdst_Node *AI_Field_MsgInt1(AI_tdst_Node *node) { return Component<kMsg, 40, Kind::Int>(node); }
AI_tdst_Node *AI_Field_MsgInt2(AI_tdst_Node *node) { return Component<kMsg, 44, Kind::Int>(node); }
AI_tdst_Node *AI_Field_DesignFlags1(AI_tdst_Node *node) { return Design<0, Kind::Int>(node); }
AI_tdst_Node *AI_Field_DesignInt1(AI_tdst_Node *node) { return Design<1, Kind::Int>(node); }
AI_tdst_Node *AI_Field_DesignInt2(AI_tdst_Node *node) { return Design<2, Kind::Int>(node); }
AI_tdst_Node *AI_Field_DesignFloat1(AI_tdst_Node *node) { return Design<3, Kind::Float>(node); }
AI_tdst_Node *AI_Field_DesignFloat2(AI_tdst_Node *node) { return Design<4, Kind::Float>(node); }
// A vector fills three words, 5 to 7, so the next one starts at 8 and the first object at 11.
AI_tdst_Node *AI_Field_DesignVec1(AI_tdst_Node *node) { return Design<5, Kind::Vector>(node); }
AI_tdst_Node *AI_Field_DesignVec2(AI_tdst_Node *node) { return Design<8, Kind::Vector>(node); }
AI_tdst_Node *AI_Field_DesignObject1(AI_tdst_Node *node) { return Design<11, Kind::Object>(node); }
AI_tdst_Node *AI_Field_DesignObject2(AI_tdst_Node *node) { return Design<12, Kind::Object>(node); }
AI_tdst_Node *AI_Field_DesignRef1(AI_tdst_Node *node) { return Design<13, Kind::File>(node); }
AI_tdst_Node *AI_Field_DesignRef2(AI_tdst_Node *node) { return Design<14, Kind::File>(node); }
// Two words are set apart for each text: 15 and 17 are the starts, and 19 is already the second
// flags word.
AI_tdst_Node *AI_Field_DesignText1(AI_tdst_Node *node) { return Design<15, Kind::Text>(node); }
AI_tdst_Node *AI_Field_DesignText2(AI_tdst_Node *node) { return Design<17, Kind::Text>(node); }
AI_tdst_Node *AI_Field_DesignInt3(AI_tdst_Node *node) { return Design<21, Kind::Int>(node); }
AI_tdst_Node *AI_Field_DesignFlags2(AI_tdst_Node *node) { return Design<19, Kind::Int>(node); }
