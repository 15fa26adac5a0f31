/*
 * Swaps a recording type into chosen rows of the global type table and puts the former entries
 * back on destruction. The framework then reaches these callbacks through the table. Apply,
 * unapply, reinit and mark append to one shared log, while create and load fill the value those
 * entries print.
 */
#include "tests/engine/modifiers/mdf_probe.h"

#include "base/memory/allocator.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"

namespace mdftest {

namespace {

void Record(const char *slot, MDF_tdst_Modifier *m) { ProbeCalls().push_back(std::string(slot) + " " + std::to_string(Value(m))); }

void Create(OBJ_tdst_GameObject *, MDF_tdst_Modifier *m, void *source) {
    auto *data = static_cast<ProbeData *>(Mem_AllocZeroed(sizeof(ProbeData)));
    // Without a source both fields keep the allocator's zeros.
    if (source) data->value = data->copiedFrom = static_cast<ProbeData *>(source)->value;
    m->p_Data = data;
}

uint32_t Load(MDF_tdst_Modifier *m, LOA_tdst_Cursor *c) {
    const uint8_t *start = c->pc_Pos;
    m->ul_Flags |= LOA_ReadULong(c, 0);
    auto *data = static_cast<ProbeData *>(m->p_Data);
    data->value = LOA_ReadULong(c, LOA_C_NotInStream);
    if (data->value == 0xDEAD) MDF_RefusePayload(c, "probe value");
    return MDF_Consumed(c, start);
}

void Apply(MDF_tdst_Modifier *m, void *) { Record("apply", m); }
void Unapply(MDF_tdst_Modifier *m, void *) { Record("unapply", m); }
void Reinit(MDF_tdst_Modifier *m) { Record("reinit", m); }
void Mark(MDF_tdst_Modifier *m, uint8_t *used) {
    Record("mark", m);
    // The remainder keeps the index within eight entries: a value of 11 marks entry 3.
    used[Value(m) % 8] = 1;
}

} // namespace

std::vector<std::string> &ProbeCalls() {
    static std::vector<std::string> calls;
    return calls;
}

ProbeRows::ProbeRows(std::vector<uint32_t> rows) : m_rows(std::move(rows)) {
    for (uint32_t row : m_rows) {
        m_saved.push_back(MDF_gast_Types[row]);
        MDF_gast_Types[row] = {row, Create, MDF_DestroyData, Apply, Unapply, Load, Reinit, Mark};
    }
    // The log outlives a test, so installing starts it empty.
    ProbeCalls().clear();
}

ProbeRows::~ProbeRows() {
    for (size_t i = 0; i < m_rows.size(); ++i) MDF_gast_Types[m_rows[i]] = m_saved[i];
}

} // namespace mdftest
