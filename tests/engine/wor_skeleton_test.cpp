/*
 * Checks how shape files, group object lists and borrowed matrix entries are turned from raw data
 * into engine structures, including input that must be refused. Each test builds its input in
 * memory, calls the parser or linker directly and inspects the resulting tables. Each also records
 * the default allocator's counts first and compares them last, so whatever it creates must be
 * released before that final check.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "base/memory/address32.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/WORld/WORskeleton.h"
#include "engine/animation/ACTkit.h"
#include "engine/animation/ANIanim.h"
#include "engine/animation/ANIbones.h"
#include "engine/animation/GRPgroup.h"
#include "tests/engine/allocator_counts.h"

namespace {

// The announced count is written as given, independent of how many three-byte entries follow, so a
// test can build a file that promises more than it holds.
std::vector<uint8_t> ShapeFile(uint8_t announced, const std::vector<std::array<uint8_t, 3>> &entries) {
    std::vector<uint8_t> bytes{announced};
    for (const auto &e : entries) bytes.insert(bytes.end(), e.begin(), e.end());
    return bytes;
}

TEST(ShapeFiles, entriesFillTheTablesByBoneAndBadFilesAreRefused) {
    AllocatorCounts start = DefaultAllocatorCounts();
    std::vector<std::array<uint8_t, 3>> seventy;
    // Bones wrap at 64, so entries 64 to 69 name bones 0 to 5 again. Bone 5 gets 105 from entry 5;
    // reading entry 69 as well would turn it into 169.
    for (uint8_t i = 0; i < 70; ++i) seventy.push_back({uint8_t(i % 64), uint8_t(100 + i), uint8_t(i)});
    std::vector<uint8_t> bytes = ShapeFile(70, seventy);
    ANI_tdst_Shape *shape = ANI_ParseShape(bytes.data(), uint32_t(bytes.size()));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->uw_NbEntries, 64) << "70 announced: 64 loaded";
    EXPECT_EQ(shape->uw_NbUsers, 0);
    EXPECT_EQ(shape->auc_TableA[5], 105);
    EXPECT_EQ(shape->auc_TableB[63], 63) << "entries past the 64th are not read";
    ACT_ReleaseShared(&shape);

    struct Bad {
        const char *name;
        std::vector<uint8_t> bytes;
        bool refused;
    };
    const Bad cases[] = {
        {"empty file", {}, true},
        {"count past the data", ShapeFile(3, {{0, 1, 2}}), true},
        {"bone index past 63 is skipped", ShapeFile(2, {{64, 1, 2}, {7, 3, 4}}), false},
    };
    for (const Bad &c : cases) {
        SCOPED_TRACE(c.name);
        ANI_tdst_Shape *s = ANI_ParseShape(c.bytes.data(), uint32_t(c.bytes.size()));
        EXPECT_EQ(s == nullptr, c.refused);
        if (!s) continue;
        EXPECT_EQ(s->auc_TableB[7], 4);
        // Bone 64 must leave no trace, and the entry after it must still be read: only slot 7 is
        // filled, the others keep 0xFF.
        for (int i = 0; i < ANI_C_MaxBones; ++i) {
            if (i == 7) continue;
            EXPECT_EQ(s->auc_TableB[i], 0xFF) << i;
        }
        ACT_ReleaseShared(&s);
    }
    EXPECT_EQ(DefaultAllocatorCounts(), start);
}

TEST(GroupObjectLists, lengthsThatAreNotWholeEntriesAreRefused) {
    AllocatorCounts start = DefaultAllocatorCounts();
    // An entry takes 8 bytes: 12 bytes end halfway through the second, while 16 make exactly two.
    std::vector<uint8_t> bytes(12, 0);
    EXPECT_EQ(GRP_ParseObjectList(bytes.data(), 12), nullptr);
    // Keys 0 queue nothing: two empty slots.
    bytes.resize(16);
    PtrTable *table = GRP_ParseObjectList(bytes.data(), 16);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(PtrTable_EndPair(table) - PtrTable_FirstPair(table), 2);
    PtrTable_Destroy(table);
    Mem_Free(table);
    EXPECT_EQ(GRP_ParseGroup(bytes.data(), 7), nullptr);
    EXPECT_EQ(DefaultAllocatorCounts(), start);
}

TEST(BorrowedMatrices, entriesPointAtTheSourcesMatricesWhenTheyExist) {
    AllocatorCounts start = DefaultAllocatorCounts();
    OBJ_tdst_GameObject *source = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
    OBJ_SetAddMatrixCount(source, 5, 0);
    OBJ_tdst_GameObject *borrower = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
    OBJ_SetAddMatrixCount(borrower, 4, 1);
    auto *entries = static_cast<OBJ_tdst_AddMatrixRef *>(borrower->pst_Base->pst_AddMatrices->p_Entries);
    const uint32_t indexes[] = {2, 5, 0xFFFFFFFF, 1};
    // The 0xDEAD filler shows that linking really writes each entry, since a zero result cannot be
    // left over from the setup. The last entry has a usable index but no source.
    for (int e = 0; e < 4; ++e) entries[e] = {0xDEAD, e == 3 ? 0u : Mem_PtrToWord(source), indexes[e]};
    OBJ_LinkBorrowedMatrices(borrower);
    EXPECT_EQ(entries[0].ul_Matrix, Mem_PtrToWord(ANI_AddMatrix(source, 2)));
    EXPECT_EQ(entries[1].ul_Matrix, 0u) << "index 5 of five matrices";
    EXPECT_EQ(entries[2].ul_Matrix, Mem_PtrToWord(source->pst_Matrices));
    EXPECT_EQ(entries[3].ul_Matrix, 0u) << "no source";
    OBJ_GameObject_Remove(borrower);
    OBJ_GameObject_Remove(source);
    EXPECT_EQ(DefaultAllocatorCounts(), start);
}

} // namespace
