/*
 * Fills the constants of an instance from a fixed table, skipping the entries marked as left
 * alone, so those words keep the value they already had.
 */
#include "logic/objects/SmallLevelModels.h"

#include <iterator>

#include "IO_ConstantTableLayout.h"
#include "ai/AIinterp.h"
#include "logic/shared/AIModel.h"

namespace constant_table {

using S = SlotsIO_ConstantTable;

constexpr int32_t kFirst = 18, kLeft = -1;
// Words 18 to 108; kLeft marks the words the table leaves as they are.
constexpr int32_t kTable[] = {
    9,  19, 19, 19, 25, 18, 20, 50, 20, 20, 19, 50, 50, 23, 31, 30, 41, 40, 35, 25, 30, 20, 20,    // 18-40
    20, 20, 35, 41, 50, 10, 11, 10, 20, 30, 10, 11, 12, 10, 9,  10, 10, 10, 10, 9,  11, 10, 11,    // 41-63
    10, 20, 9,  21, 10, 21, 10, 10, 10, 10, 10, 10, 10, 11, 9,  10, 18, 10, 10, 10, 10, 10, 10,    // 64-86
    10, 10, 20, 9,  10, 10, kLeft, kLeft, 32, 33, 25, 26, 20, 21, kLeft, 55, 35, 10, 10, 20, 20, 20, // 87-108
};
// Guards the word range: 108 - 18 + 1 = 91 entries, so a value dropped or added by mistake fails
// to compile instead of shifting those after it.
static_assert(std::size(kTable) == 108 - kFirst + 1);

} // namespace constant_table

int IO_ConstantTable_FillTrack() {
    using namespace constant_table;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self))
        return AIModel_C_TrackDone;
    // Entry i stands for word 18 + i: entry 0 puts 9 in word 18, while entry 75, word 93, holds
    // kLeft and is skipped.
    for (int32_t i = 0; i < int32_t(std::size(kTable)); ++i)
        if (kTable[i] != kLeft)
            S::mi_Constants(self, i) = kTable[i];
    return AIModel_C_TrackDone;
}
