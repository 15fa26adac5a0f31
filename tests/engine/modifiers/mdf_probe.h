// A recording modifier type for the framework's tests, installed in a row of
// the type table for the test's length (rows 0 and 1 by default).
//
// Payload: a word of flag bits or-ed into the modifier's flags, then a value
// word that streamed files leave out. A value of 0xDEAD is refused.
#pragma once

#include <string>
#include <vector>

#include "engine/modifiers/MDFstruct.h"
#include "tools/datakit/modifier_writer.h"

namespace mdftest {

struct ProbeData {
    uint32_t value;
    uint32_t copiedFrom; // the source's value when made by copying, else 0
};

// Calls as "<slot> <value>", in order.
std::vector<std::string> &ProbeCalls();

// Installs the probe in rows, restores them when it goes.
class ProbeRows {
public:
    explicit ProbeRows(std::vector<uint32_t> rows = {0, 1});
    ~ProbeRows();

private:
    std::vector<uint32_t> m_rows;
    std::vector<MDF_tdst_ModifierType> m_saved;
};

// A probe's stored payload: the flag bits, then the value.
inline datakit::PayloadWriter Probe(uint32_t bits, uint32_t value, datakit::ByteOrder order = datakit::ByteOrder::Little,
                                    bool speed = false) {
    datakit::PayloadWriter p(order, speed);
    p.Word(bits).Word(value, true);
    return p;
}

inline uint32_t Value(const MDF_tdst_Modifier *m) { return static_cast<const ProbeData *>(m->p_Data)->value; }

} // namespace mdftest
