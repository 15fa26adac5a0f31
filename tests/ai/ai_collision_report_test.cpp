// Collision built-ins of the reports: scripts read rows the test writes into
// the current world's table, through filters, references and lists bounded
// by the script array.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "ai/builtins/AIcollision.h"
#include "collision_script_fixture.h"
#include "engine/WORld/WORstruct.h"
#include "engine/collision/COLreport.h"
#include "engine/collision/COLtrianglecontact.h"
#include "tests/engine/collision/col_report_rows.h"

namespace {

// Checks what scripts read from the world's table of collision reports. `Row` puts a contact
// between two objects into the table, a small script then runs a built-in on one of them, and the
// answer is read from the script stack, the script array or an integer local. The int argument of
// many built-ins works in two ways: as a filter over the report flags, or as a reference to a
// single row, in the form the material searches return. Rows are numbered from 0 in the order they
// are written, so tests that expect an index or start a new case depend on the count being reset
// first.
class CollisionReports : public CollisionScript {
protected:
    static constexpr int32_t kIndex = 120; // an integer local for the index variables
    OBJ_tdst_GameObject *Other = nullptr;
    // Six different values, so an accessor that reads the wrong field fails: 11014 gives 0x0C,
    // 11015 gives 1.5, 11016 gives 2.5, 11017 gives 7, 11045 gives 9 and 11038 gives 42.
    COL_tdst_Material material{0x0C, 1.5f, 2.5f, 7, 9, 42};

    void SetUp() override {
        CollisionScript::SetUp();
        Other = ScriptObject(Instance());
        // With the count at 0 the first `Row` of a test becomes row 0, which the index and
        // reference checks rely on.
        World->l_NbReports = 0;
    }
    // The order of the objects matters: the normal is stored as the first object sees it, and the
    // second gets it negated from 11008.
    void Row(OBJ_tdst_GameObject *a, OBJ_tdst_GameObject *b, Vec normal, uint32_t flags,
             COL_tdst_Material *m = nullptr, Vec point = {1, 2, 3}) {
        PutReportRow(World, a, b, normal, flags, point, {0, 0, 0}, m);
    }
    // Gives the null vector when no row passes the filter, so callers compare a component that is
    // nonzero in the row they wrote.
    Vec Facing(OBJ_tdst_GameObject *o, int32_t filter) {
        return VectorOn(o, [&](Builder &l) { l.Int(filter).Call(11008); });
    }
    int32_t Of(OBJ_tdst_GameObject *o, int16_t id, int32_t filter) {
        return IntOn(o, [&](Builder &l) { l.Int(filter).Call(id); });
    }
    // Reads the same offset that the tests hand to the script through l.Local, so a value the
    // built-in stores there shows up here.
    static int32_t IndexVariable() {
        int32_t v;
        std::memcpy(&v, AI_gac_LocalStack + kIndex, 4);
        return v;
    }
    static void SetIndexVariable(int32_t v) { std::memcpy(AI_gac_LocalStack + kIndex, &v, 4); }
    // A vector takes three words of the script array, so vector 1 starts at word 3.
    static Vec ElementVector(int i) {
        Vec v;
        std::memcpy(&v, Elements() + 3 * i, sizeof v);
        return v;
    }
};

TEST_F(CollisionReports, theFilterAdmitsExcludedRowsOnlyWhenItNamesThem) {
    // A filter has to find all its bits in the row: 0x30 rejects a row with 0x10 alone. Besides
    // that, a row carrying an excluding bit such as 0x1000 or 0x40000 stays hidden until the
    // filter names that bit, even though filter 0 asks for nothing.
    struct Case {
        uint32_t flags;
        int32_t filter;
        bool seen;
    } cases[] = {
        {0x40, 0, true},
        {0x40 | 0x1000, 0, false},
        {0x40 | 0x1000, 0x1000, true},
        {0x40 | 0x80000000, 0, false},
        {0x40 | 0x800, 0, false},
        {0x40 | 0x2000, 0, false},
        {0x40 | 0x20000, 0, false},
        {0x40 | 0x40000, 0, false},
        {0x40 | 0x40000, 0x40000, true},
        {0x10, 0x10, true},
        {0x10, 0x30, false},
        {0x30, 0x30, true},
    };
    for (const Case &c : cases) {
        // Each case needs a table with one row, or a visible row of an earlier case would answer
        // for a hidden one.
        World->l_NbReports = 0;
        Row(Self, Other, {0, 0, 1}, c.flags);
        EXPECT_EQ(Facing(Self, c.filter).z, c.seen ? 1.0f : 0.0f) << std::hex << c.flags << " " << c.filter;
        // The existence test and the normal must agree on each case, as both take the same filter.
        EXPECT_EQ(Of(Self, 11007, c.filter), c.seen ? 1 : 0) << std::hex << c.flags << " " << c.filter;
    }
}

TEST_F(CollisionReports, theAnyBitFormNeedsOneOfTheNamedBits) {
    // The row has only 0x10 of the two bits in 0x30, which is enough for 11051 but not for 11008.
    Row(Self, Other, {0, 0, 1}, 0x10, nullptr, {4, 5, 6});
    const int32_t written = IntOn(Self, [&](Builder &l) {
        Array(l);
        l.Int(5).Int(0x30).Call(11051);
    });
    EXPECT_EQ(written, 1);
    ExpectVec(ElementVector(0), {4, 5, 6});
    EXPECT_EQ(Facing(Self, 0x30).z, 0.0f) << "11008 needs both bits";
}

TEST_F(CollisionReports, theSecondObjectSeesTheNormalNegatedButListsTakeItAsStored) {
    Row(Self, Other, {0, 0.6f, 0.8f}, 0x40);
    ExpectVec(Facing(Other, 0), {0, -0.6f, -0.8f});
    ExpectVec(Facing(Self, 0), {0, 0.6f, 0.8f});
    EXPECT_EQ(IntOn(Other, [&](Builder &l) {
                  Array(l);
                  l.Int(0).Call(11131);
              }),
              1);
    ExpectVec(ElementVector(0), {0, 0.6f, 0.8f});
    // The other object is found from either side of the row, whichever of the two runs the script.
    EXPECT_EQ(IntOn(Self, [&](Builder &l) { l.Int(0).Call(11013); }), Word(Other));
    EXPECT_EQ(IntOn(Other, [&](Builder &l) { l.Int(0).Call(11013); }), Word(Self));
}

TEST_F(CollisionReports, aReferenceFromTheMaterialSearchReadsThatRowBack) {
    Row(Self, Other, {0, 0, 1}, 0x40);
    Row(Self, Other, {0, 0, 1}, 0x40, &material);
    // Material flags 0x0C share bit 0x4 with the mask, and row 0 has no material, so row 1 is
    // found. The reference is the top bit plus the index, 0x80000001, and later calls take it in
    // place of a filter.
    const int32_t reference = IntOn(Self, [&](Builder &l) { l.Int(0).Int(0x4).Call(11041); });
    EXPECT_EQ(reference, int32_t(0x80000001u));
    EXPECT_EQ(Of(Other, 11014, reference), 0x0C) << "a reference reads its row whatever the object";
    EXPECT_EQ(Of(Self, 11038, reference), 42);
    EXPECT_EQ(Of(Self, 11045, reference), 9);
    On(Self, [&](Builder &l) { l.Int(reference).Call(11015); });
    EXPECT_FLOAT_EQ(StackFloat(), 1.5f);
    On(Self, [&](Builder &l) { l.Int(reference).Call(11016); });
    EXPECT_FLOAT_EQ(StackFloat(), 2.5f);
    EXPECT_EQ(Of(Self, 11017, reference), 7);
    EXPECT_EQ(IntOn(Self, [&](Builder &l) { l.Int(0).Int(42).Call(11042); }), int32_t(0x80000001u));
    // 0x0C and 0x100 have no bit in common, and -1 says that no row matched.
    EXPECT_EQ(IntOn(Self, [&](Builder &l) { l.Int(0).Int(0x100).Call(11041); }), -1);
    // A reference past the count names no row.
    World->l_NbReports = 1;
    // Row 1 is still in memory with its material, so the 0 comes from checking index 1 against a
    // count of 1 and not from erased data.
    EXPECT_EQ(Of(Self, 11014, reference), 0);
}

TEST_F(CollisionReports, withoutAMaterialTheIdIsMinusOneAndTheFlagsZero) {
    Row(Self, Other, {0, 0, 1}, 0x40);
    EXPECT_EQ(Of(Self, 11038, 0), -1);
    EXPECT_EQ(Of(Self, 11014, 0), 0);
    World->l_NbReports = 0;
    EXPECT_EQ(Of(Self, 11038, 0), -1) << "no report";
}

TEST_F(CollisionReports, theOpposingWallIsTheOneMostAgainstTheDirection) {
    Row(Self, Other, {1, 0, 0}, COL_C_ReportWall);
    // A starting value other than 0 proves that the built-in writes the variable even when it
    // finds nothing.
    SetIndexVariable(7);
    auto opposing = [&](Vec direction) {
        return IntOn(Self, [&](Builder &l) {
            Vector(l, direction);
            l.Local(kInt, kIndex).Call(11024);
        });
    };
    EXPECT_EQ(opposing({1, 0, 0}), 0) << "nothing opposes";
    // 0 is also the index of a real row, so a script has to look at the returned object to know
    // whether one was found.
    EXPECT_EQ(IndexVariable(), 0);
    OBJ_tdst_GameObject *third = ScriptObject(Instance());
    Row(Self, third, {-0.6f, 0.8f, 0}, COL_C_ReportWall);
    // This normal opposes the direction fully, with a dot product of -1 against -0.6 for the row
    // before. 11024 still picks the weaker row because it passes over the duplicate.
    Row(Self, Other, {-1, 0, 0}, COL_C_ReportWall | COL_C_ReportDuplicate);
    EXPECT_EQ(opposing({1, 0, 0}), Word(third));
    EXPECT_EQ(IndexVariable(), 1);
    // 11133: a bound of 0.7 wants a dot product below 0.001 - 0.7.
    const int32_t bounded = IntOn(Self, [&](Builder &l) {
        Vector(l, {1, 0, 0});
        l.Float(0.7f).Local(kInt, kIndex).Call(11133);
    });
    // The limit is 0.001 - 0.7 = -0.699. The row at -0.6 does not get below it, and the duplicate
    // at -1 is not considered.
    EXPECT_EQ(bounded, 0);
    // 11037 excludes 0x2000 and 0x10000 rows but not 0x1000 ones.
    World->dst_Reports[1].ul_Flags |= 0x2000;
    EXPECT_EQ(IntOn(Self, [&](Builder &l) {
                  Vector(l, {1, 0, 0});
                  l.Local(kInt, kIndex).Call(11037);
              }),
              Word(Other));
    EXPECT_EQ(IndexVariable(), 2);
}

TEST_F(CollisionReports, normalsAThousandthApartCountOnce) {
    // The first pair is within a thousandth whether measured on each axis (0.0005) or by length
    // (about 0.00087). The second differs by 0.002 on one axis and counts as two.
    struct Case {
        Vec second;
        int count;
    } cases[] = {{{0.0005f, 0.0005f, 1.0005f}, 1}, {{0.002f, 0, 1}, 2}, {{1, 0, 0}, 2}};
    for (const Case &c : cases) {
        World->l_NbReports = 0;
        Row(Self, Other, {0, 0, 1}, 0x40);
        Row(Self, Other, c.second, 0x40);
        EXPECT_EQ(Of(Self, 11134, 0), c.count);
    }
}

TEST_F(CollisionReports, theAverageNormalFallsBackOnTheFirstFacingNormal) {
    Row(Self, Other, {0, 0, 1}, 0x40);
    // Opposite normals add up to the null vector, which cannot be normalized, so the first one is
    // returned instead.
    Row(Self, Other, {0, 0, -1}, 0x40);
    ExpectVec(VectorOn(Self, [&](Builder &l) { l.Int(0).Call(11135); }), {0, 0, 1});
    World->l_NbReports = 0;
    Row(Self, Other, {1, 0, 0}, 0x40);
    Row(Self, Other, {0, 1, 0}, 0x40);
    // The sum (1, 1, 0) is scaled back to length 1, which makes each component 0.7071.
    ExpectVec(VectorOn(Self, [&](Builder &l) { l.Int(0).Call(11135); }), {0.7071068f, 0.7071068f, 0});
    Vec out;
    // No row has bit 0x100, and the function reports that through its return value. `out` is never
    // set by the test, so it must not be read here.
    EXPECT_EQ(AI_EvalFunc_COLReportNormalAverage_C(Self, 0x100, &out), 0);
}

TEST_F(CollisionReports, hittersAreListedOnlyForACobOwner) {
    // Self is the second object of the row here, and the first one is what gets listed.
    Row(Other, Self, {0, 0, 1}, 0x40);
    auto hitters = [&] {
        return IntOn(Self, [&](Builder &l) {
            Array(l);
            Vector(l, {0, 0, 0});
            l.Int(0).Call(11022);
        });
    };
    EXPECT_EQ(hitters(), 0) << "without identity flag 0x100";
    Self->ul_IdentityFlags |= OBJ_C_IdentityFlag_ColMap;
    EXPECT_EQ(hitters(), 1);
    EXPECT_EQ(Elements()[0], uint32_t(Word(Other)));
    // Only the flag was changed for this check, so the object gets its former flags back.
    Self->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_ColMap;
}

TEST_F(CollisionReports, listsAreBoundedByTheScriptArray) {
    OBJ_tdst_GameObject *objects[4] = {Other, ScriptObject(Instance()), ScriptObject(Instance()),
                                       ScriptObject(Instance())};
    for (OBJ_tdst_GameObject *o : objects) Row(Self, o, {0, 0, 1}, 0x40);
    // The number written is the least of the four rows, the array length and the limit, where a
    // limit of 0 counts as 1. For 11051 the length counts whole vectors, so 4 means twelve words.
    struct Case {
        int16_t id;
        uint32_t length;
        int32_t most, written;
    } cases[] = {
        {11048, 12, 10, 4}, {11048, 2, 10, 2}, {11048, 12, 0, 1}, {11048, 12, 3, 3},
        {11051, 4, 10, 4}, {11051, 2, 10, 2}, {11051, 4, 0, 1}, {11051, 1, 5, 1},
    };
    for (const Case &c : cases) {
        // Twelve words hold the largest result, four vectors, and the thirteenth is there to catch
        // a write past the end.
        std::memset(Elements(), 0xAB, 4 * 13);
        SetArrayLength(c.length);
        const int32_t written = IntOn(Self, [&](Builder &l) {
            Array(l);
            l.Int(c.most).Int(0).Call(c.id);
        });
        EXPECT_EQ(written, c.written) << c.id << " length " << c.length << " most " << c.most;
        // Nothing past what was written: the word after the array's room is untouched.
        const uint32_t words = c.id == 11051 ? 3 * c.written : c.written;
        EXPECT_EQ(Elements()[words], 0xABABABABu) << c.id;
    }
}

TEST_F(CollisionReports, theActionsAnswerZeroWithoutWhatTheyNeed) {
    Row(Self, Other, {0, 0, 1}, 0x40);
    EXPECT_EQ(IntOn(Self, [&](Builder &l) { l.Float(1).Float(1).Call(11186); }), 0);
    EXPECT_EQ(IntOn(Self, [&](Builder &l) { l.Call(11187); }), 0);
    // No wall report: the null vector.
    ExpectVec(VectorOn(Self, [&](Builder &l) { l.Float(0.5f).Int(0).Int(0).Call(11020); }), {0, 0, 0});
    // The first row was no wall, which is why 11020 gave the null vector. This one is, and its
    // contact differs from the default (1, 2, 3), so the answer can only come from here.
    Row(Self, Other, {1, 0, 0}, COL_C_ReportWall | 0x1, nullptr, {7, 8, 9});
    // A wall without triangles to walk: its contact.
    ExpectVec(VectorOn(Self, [&](Builder &l) { l.Float(0.5f).Int(0).Int(0).Call(11020); }), {7, 8, 9});
}

TEST_F(CollisionReports, noCurrentWorldMeansNoReport) {
    Row(Self, Other, {0, 0, 1}, 0x40, &material);
    WOR_gpst_CurrentWorld = nullptr;
    EXPECT_EQ(AI_EvalFunc_COLReportExists_C(Self, 0), 0);
    EXPECT_EQ(AI_EvalFunc_COLReportSurfaceIdGet_C(Self, 0), -1);
    EXPECT_EQ(AI_EvalFunc_COLReportOtherGet_C(Self, 0), nullptr);
    // Filled with nines, so the zeros checked afterwards must have been written by the call.
    Vec out{9, 9, 9};
    AI_EvalFunc_COLReportContactGet_C(Self, 0, &out);
    ExpectVec(out, {0, 0, 0});
    EXPECT_EQ(AI_EvalFunc_COLReportExists_C(nullptr, 0), 0);
}

// Every ID of the family: what it takes, the row it pushes, and its result
// with one report of the object (a ground row whose normal is (1, 0, 0) and
// point (1, 2, 3), with the material), on object 0 and with no current world.
// The arguments: i 0, f 0.0, v the null vector, a the local array, x an
// integer local. Row 0: nothing pushed. No value: not checked.
TEST_F(CollisionReports, everyIdTakesItsArgumentsAndAnswersMissingThings) {
    // The three optional values are the results for passes 0, 1 and 2 of the loop, and an empty
    // one skips the comparison while the row type is still checked.
    struct Case {
        int16_t id;
        const char *args;
        int16_t row;
        std::optional<double> plain, none, noWorld;
    };
    const int16_t I = AI_C_Row_Int, F = AI_C_Row_Float, V = AI_C_Row_Vector, O = AI_C_Row_Object;
    const std::nullopt_t any = std::nullopt;
    // 11041 and 11042 give -1 even in the plain pass: the mask 0 shares no bit with the material's
    // flags, and the id 0 is not 42. The object that 11013 returns differs from run to run, so its
    // value is left open.
    const Case cases[] = {
        {11007, "i", I, 1, 0, 0},     {11008, "i", V, 1, 0, 0},     {11013, "i", O, any, 0, 0},
        {11014, "i", I, 0x0C, 0, 0},  {11015, "i", F, 1.5, 0, 0},   {11016, "i", F, 2.5, 0, 0},
        {11017, "i", I, 7, 0, 0},     {11020, "fii", V, 0, 0, 0},   {11022, "avi", I, 0, 0, 0},
        {11024, "vx", O, 0, 0, 0},    {11029, "i", V, 1, 0, 0},     {11030, "ix", V, 0, 0, 0},
        {11037, "vx", O, 0, 0, 0},    {11038, "i", I, 42, -1, -1},  {11040, "ivfv", I, 0, 0, 0},
        {11041, "ii", I, -1, -1, -1}, {11042, "ii", I, -1, -1, -1}, {11045, "i", I, 9, 0, 0},
        {11048, "aii", I, 1, 0, 0},   {11051, "aii", I, 1, 0, 0},   {11131, "ai", I, 1, 0, 0},
        {11133, "vfx", O, 0, 0, 0},   {11134, "i", I, 1, 0, 0},     {11135, "i", V, 1, 0, 0},
        {11186, "ff", I, 0, 0, 0},    {11187, "", I, 0, 0, 0},
    };
    material.ul_Flags = 0x0C;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        for (int kind = 0; kind < 3; ++kind) {
            SCOPED_TRACE(kind);
            // The table is rebuilt for each pass, so nothing a built-in did to a row reaches the
            // next id.
            World->l_NbReports = 0;
            Row(Self, Other, {1, 0, 0}, 0x40, &material);
            WOR_gpst_CurrentWorld = kind == 2 ? nullptr : World;
            SetArrayLength(12);
            // Pass 1 runs on no object although the table still holds a row, and pass 2 keeps the
            // object but has no current world.
            On(kind == 1 ? nullptr : Self, [&](Builder &l) {
                for (const char *a = c.args; *a; ++a) {
                    if (*a == 'i') l.Int(0);
                    if (*a == 'f') l.Float(0);
                    if (*a == 'v') Vector(l, {0, 0, 0});
                    if (*a == 'a') Array(l);
                    if (*a == 'x') l.Local(kInt, kIndex);
                }
                l.Call(c.id);
            });
            ExpectPushed(c.row, kind == 0 ? c.plain : kind == 1 ? c.none : c.noWorld);
        }
    }
    WOR_gpst_CurrentWorld = World;
}

} // namespace
