// Scripts calling the collision built-ins on objects of the fixture's world,
// which is the current world: vectors and arrays go in through locals (a
// vector built by a built-in would reset the called pair), and each run
// checks what the called pair is afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>

#include "ai/AIref32.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORworld.h"
#include "script_fixture.h"

// Control flags the object built-ins set and clear.
inline constexpr uint32_t kHidden = OBJ_C_ControlFlag_ForceInvisible;
inline constexpr uint32_t kDisabled = OBJ_C_ControlFlag_ForceInactive;
inline constexpr uint32_t kListed = OBJ_C_ControlFlag_InActiveList;
inline constexpr uint32_t kShown = OBJ_C_ControlFlag_InDisplayList;
inline constexpr uint32_t kOutOfLists = OBJ_C_ControlFlag_RemovedFromLists;

class CollisionScript : public ScriptFixture {
protected:
    using Builder = datakit::NodeListBuilder;
    using Vec = MATH_tdst_Vector;
    // A one-dimension array in locals: its length word at 0, elements from 4.
    static constexpr int32_t kArray = 0;

    void SetUp() override {
        ScriptFixture::SetUp();
        std::memset(AI_gac_LocalStack, 0, 256);
        SetArrayLength(12);
        WOR_gpst_CurrentWorld = World;
        Self = ScriptObject(Instance());
        AI_gpst_CurrentGameObject = AI_gpst_CalledGameObject = Self;
    }
    void TearDown() override {
        WOR_gpst_CurrentWorld = nullptr;
        ScriptFixture::TearDown();
    }

    static void SetArrayLength(uint32_t length, int32_t array = kArray) {
        std::memcpy(AI_gac_LocalStack + array, &length, 4);
    }
    static uint32_t *Elements(int32_t array = kArray) {
        return reinterpret_cast<uint32_t *>(AI_gac_LocalStack + array + 4);
    }
    // A script object of the world at p.
    OBJ_tdst_GameObject *ScriptObjectAt(Vec p, uint32_t identity = 0) {
        OBJ_tdst_GameObject *o = ScriptObject(Instance(), identity);
        o->pst_Matrices->T = p;
        o->pst_Matrices->lType |= MATH_Ci_Translation;
        return o;
    }
    static int32_t Word(const OBJ_tdst_GameObject *o) { return o ? int32_t(Ref32::Of(o).ul_Word) : 0; }

    // Locals from 160 on hold the vectors of one list.
    void Vector(Builder &l, Vec v) {
        const int32_t at = 160 + 12 * (VectorsUsed++ % 8);
        std::memcpy(AI_gac_LocalStack + at, &v, sizeof v);
        l.Local(kVector, at);
    }
    static void Array(Builder &l, int32_t array = kArray) { l.Int(0).Local(kInt, array, 1); }

    // Runs the list with the object as the called one; with resets the called
    // pair must be back to the current pair, else left as it was.
    void On(OBJ_tdst_GameObject *object, const std::function<void(Builder &)> &build, bool resets = true) {
        Builder list;
        build(list);
        AI_gpst_CalledGameObject = object;
        Run(list);
        EXPECT_EQ(AI_gpst_CalledGameObject, resets ? AI_gpst_CurrentGameObject : object) << "the called pair";
    }
    int32_t IntOn(OBJ_tdst_GameObject *object, const std::function<void(Builder &)> &build, bool resets = true) {
        On(object, build, resets);
        EXPECT_EQ(AI_gi_StackLevel, 1);
        return AI_gi_StackLevel ? StackInt() : -1;
    }
    Vec VectorOn(OBJ_tdst_GameObject *object, const std::function<void(Builder &)> &build, bool resets = true) {
        On(object, build, resets);
        EXPECT_EQ(StackRow(), AI_C_Row_Vector);
        Vec v;
        std::memcpy(&v, static_cast<const void *>(AI_gast_StackTypes[AI_gi_StackLevel - 1].p_Value), sizeof v);
        return v;
    }

    // What a table row's run pushed: one value of the row (none for row 0),
    // and, when want has one, that value (a float or a vector's first component, else the word).
    void ExpectPushed(int16_t row, std::optional<double> want) {
        ASSERT_EQ(AI_gi_StackLevel, row ? 1 : 0) << "every argument taken, one result";
        if (!row) return;
        EXPECT_EQ(StackRow(), row);
        if (!want) return;
        if (row == AI_C_Row_Float || row == AI_C_Row_Vector) {
            EXPECT_FLOAT_EQ(StackFloat(), float(*want));
        } else {
            EXPECT_EQ(StackInt(), int32_t(*want));
        }
    }

    OBJ_tdst_GameObject *Self = nullptr;
    int VectorsUsed = 0;
};

inline void ExpectVec(const MATH_tdst_Vector &got, MATH_tdst_Vector want) {
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
    EXPECT_NEAR(got.z, want.z, 1e-5f);
}
