/*
 * Checks how field nodes replace the value on top of the stack by one of its components. The value
 * may be a vector or message variable, a vector built on the stack, or an object whose designer
 * record is read. Components of variables and designer records are references, so a following
 * assignment writes the memory they came from. A field applied to the wrong kind of value gives a
 * zero of the field's own type and one script error.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ai/AIerror.h"
#include "ai/AIrun.h"
#include "base/memory/address32.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJstruct.h"
#include "script_fixture.h"

namespace {

using datakit::NodeListBuilder;

constexpr int16_t kMessage = 41;
// Stores the value on top of the stack through the reference pushed before it, so lists give the
// target first and the value second.
constexpr int16_t kAssign = 2200;

class Fields : public ScriptFixture {
protected:
    // The offset is in bytes into the variables of the last instance run, so the y of a vector at
    // 0 is At<float>(4).
    template <class T> T &At(uint32_t offset) { return *reinterpret_cast<T *>(Current->pc_VarsBuffer + offset); }
    // Runs the list as track 0 of an instance whose variables the caller fills first.
    void RunWith(const NodeListBuilder &list, void (*fill)(uint8_t *vars)) {
        AI_tdst_Function *function = Function(list);
        // Each run gets a new instance that is filled before the function starts, so nothing
        // assigned in an earlier run carries over.
        Current = Instance({function});
        fill(Current->pc_VarsBuffer);
        AI_gpst_CurrentInstance = AI_gpst_CalledInstance = Current;
        // Results are counted down from the top, so the level starts at 0 to leave only this run's
        // values.
        AI_gi_StackLevel = 0;
        AI_tdst_Node *position = function->pst_Nodes;
        AI_RunFunction(function, &position, 0, 0);
    }
};

TEST_F(Fields, vectorComponentsReadAndAssignInPlace) {
    // The lambda captures nothing, as it must convert to the plain function pointer that RunWith
    // takes.
    auto fill = [](uint8_t *vars) {
        const float v[3] = {1.0f, 2.0f, 3.0f};
        std::memcpy(vars, v, 12);
    };
    // The fields are read out of order, y then x then z, so a field that ignored its number would
    // not pass.
    RunWith(NodeListBuilder().Var(kVector, 0).Field(513).Var(kVector, 0).Field(512).Var(kVector, 0).Field(514), fill);
    EXPECT_FLOAT_EQ(StackFloat(3), 2.0f);
    EXPECT_FLOAT_EQ(StackFloat(2), 1.0f);
    EXPECT_FLOAT_EQ(StackFloat(1), 3.0f);
    EXPECT_EQ(StackRow(), AI_C_Row_Float);
    RunWith(NodeListBuilder().Var(kVector, 0).Field(513).Float(5.0f).Keyword(kAssign), fill);
    EXPECT_FLOAT_EQ(At<float>(0), 1.0f);
    EXPECT_FLOAT_EQ(At<float>(4), 5.0f) << "v.y = 5 gives (1, 5, 3)";
    EXPECT_FLOAT_EQ(At<float>(8), 3.0f);
    Run(NodeListBuilder().Float(7.0f).Float(8.0f).Float(9.0f).Call(6000).Field(514));
    EXPECT_FLOAT_EQ(StackFloat(), 9.0f) << "a vector value on the stack";
}

TEST_F(Fields, messageComponentsAddressTheirWords) {
    auto fill = [](uint8_t *vars) {
        // Members not named below stay zero, which is why the x of the second vector is expected
        // to be 0.
        AI_tdst_Message m{};
        m.i_Id = 77;
        m.af_Vector2[1] = 2.5f;
        m.f_Float2 = -1.5f;
        m.i_Int1 = 11;
        m.i_Int2 = 12;
        std::memcpy(vars, &m, sizeof m);
    };
    RunWith(NodeListBuilder()
                .Var(kMessage, 0).Field(516)
                .Var(kMessage, 0).Field(518)
                .Var(kMessage, 0).Field(520)
                .Var(kMessage, 0).Field(522)
                .Var(kMessage, 0).Field(523),
            fill);
    EXPECT_EQ(StackInt(5), 77);
    EXPECT_EQ(StackRow(4), AI_C_Row_Vector);
    // A vector entry holds a pointer to its components, so they are read through p_Value. The
    // entry is the fourth from the top, the result of field 518.
    EXPECT_FLOAT_EQ(*reinterpret_cast<const float *>(AI_gast_StackTypes[AI_gi_StackLevel - 4].p_Value) + 0, 0.0f);
    EXPECT_FLOAT_EQ(reinterpret_cast<const float *>(AI_gast_StackTypes[AI_gi_StackLevel - 4].p_Value)[1], 2.5f);
    EXPECT_FLOAT_EQ(StackFloat(3), -1.5f);
    EXPECT_EQ(StackInt(2), 11);
    EXPECT_EQ(StackInt(1), 12);
    RunWith(NodeListBuilder().Var(kMessage, 0).Field(515).Int(0).Keyword(kAssign).Var(kMessage, 0).Field(521), fill);
    EXPECT_EQ(At<uint32_t>(0), 0u) << "assigning through m.sender writes the first word";
    EXPECT_EQ(StackRow(), AI_gw_TypeRowObject);
}

TEST_F(Fields, designerFieldsReferToTheRecord) {
    OBJ_tdst_GameObject *object = ScriptObject(Instance(), OBJ_C_IdentityFlag_DesignStruct);
    auto *design = static_cast<OBJ_tdst_DesignStruct *>(Mem_AllocZeroed(sizeof(OBJ_tdst_DesignStruct)));
    object->pst_Extended->pst_Design = design;
    // Field numbers do not map to words by a fixed offset: 551 reads word 1, 563 word 21 and 564
    // word 19, while 556 is the vector in words 8 to 10.
    design->aul_Words[1] = 41;
    design->aul_Words[21] = 63;
    design->aul_Words[19] = 0x64;
    float vec[3] = {4.0f, 5.0f, 6.0f};
    std::memcpy(&design->aul_Words[8], vec, 12);
    design->aul_Words[15] = 0xFFFFFFFFu; // no text: reads as ""
    // Object constants in a node list are 32-bit words, so the pointer is converted first.
    int32_t word = int32_t(Mem_PtrToWord(object));
    // Fields can be chained: 556 gives the vector (4, 5, 6) and 513 then takes its y, 5.
    Run(NodeListBuilder()
            .Constant(kObject, word).Field(551)
            .Constant(kObject, word).Field(563)
            .Constant(kObject, word).Field(564)
            .Constant(kObject, word).Field(556).Field(513)
            .Constant(kObject, word).Field(561).Call(13601));
    EXPECT_EQ(StackInt(5), 41);
    EXPECT_EQ(StackInt(4), 63);
    EXPECT_EQ(StackInt(3), 0x64);
    EXPECT_FLOAT_EQ(StackFloat(2), 5.0f);
    EXPECT_EQ(StackInt(1), 0) << "561 reads as a text";
    Run(NodeListBuilder().Constant(kObject, word).Field(552).Int(9).Keyword(kAssign));
    EXPECT_EQ(design->aul_Words[2], 9u) << "assigned through the reference";
    // The test allocated the record, so it unlinks it before freeing; the object outlives this
    // line and must not keep the old pointer.
    object->pst_Extended->pst_Design = nullptr;
    Mem_Free(design);
}

TEST_F(Fields, misappliedFieldsGiveZeroAndAScriptError) {
    OBJ_tdst_GameObject *plain = ScriptObject(Instance());
    // row is the type the field would have given, not the type of the value it was applied to: 555
    // on no object still leaves a vector entry.
    struct Case {
        const char *name;
        NodeListBuilder list;
        int16_t row;
    } cases[] = {
        {"message field of an integer", NodeListBuilder().Int(5).Field(516), AI_C_Row_Int},
        {"vector field of a float", NodeListBuilder().Float(5.0f).Field(513), AI_C_Row_Float},
        {"designer field without record", NodeListBuilder().Constant(kObject, int32_t(Mem_PtrToWord(plain))).Field(551), AI_C_Row_Int},
        {"designer field of none", NodeListBuilder().Constant(kObject, 0).Field(555), AI_C_Row_Vector},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t errors = AI_gul_ScriptErrorCount;
        Run(c.list);
        // Exactly one error per misuse, and the list goes on to leave one value, so later nodes
        // still find the operand they expect.
        EXPECT_EQ(AI_gul_ScriptErrorCount, errors + 1);
        EXPECT_EQ(AI_gi_StackLevel, 1);
        EXPECT_EQ(StackRow(), c.row);
        // A float 0 has all bits zero, so reading it as an integer checks that row as well.
        EXPECT_EQ(StackInt(), 0);
    }
}

} // namespace
