// Kit and action writer; see action_writer.h.
#include "tools/datakit/action_writer.h"

#include <algorithm>
#include <cstring>

namespace datakit {

// Slots are positional, so an empty key is written like any other and never skipped. A slot takes
// 8 bytes in the normal layout and 4 in the compact one: three keys give 24 or 12 bytes.
std::vector<uint8_t> WriteActionKit(const std::vector<uint32_t> &actionKeys, ByteOrder order, bool compact) {
    std::vector<uint8_t> out;
    for (uint32_t key : actionKeys) {
        PutWord(out, key, order);
        if (!compact) PutWord(out, 0, order);
    }
    return out;
}

std::vector<uint8_t> WriteAction(const ActionFile &action, ByteOrder order, bool compact) {
    std::vector<uint8_t> out;
    out.push_back(uint8_t(action.items.size()));
    out.push_back(action.loopItem);
    if (!compact) PutHalf(out, 0, order);
    // Items have a fixed size, 52 bytes or 50 when compact, after a header of 4 or 2. With two
    // items in the normal layout the first transition block thus starts at 4 + 2 * 52 = 108.
    for (const ActionItemFile &item : action.items) {
        for (uint32_t key : item.lists) PutWord(out, key, order);
        PutFloat(out, item.frequency, order);
        // Only tells whether a block exists; it must agree with the test that skips items in the
        // second pass.
        PutWord(out, item.transitions.empty() ? 0 : 1, order);
        PutWord(out, item.shapeKey, order);
        out.insert(out.end(), {item.repeat, item.reserved, item.mode, item.itemFlags});
        PutHalf(out, item.itemWord, order);
        if (!compact) PutHalf(out, 0, order);
    }
    for (const ActionItemFile &item : action.items) {
        if (item.transitions.empty()) continue;
        std::vector<ActionTransition> transitions = item.transitions;
        // Sorting works on a copy, and equal keys keep their given order.
        if (!item.keepKeyOrder)
            std::stable_sort(transitions.begin(), transitions.end(),
                             [](const ActionTransition &a, const ActionTransition &b) { return a.key < b.key; });
        if (!compact) PutWord(out, 0, order);
        PutWord(out, uint32_t(transitions.size()), order);
        if (!compact) PutWord(out, 0, order);
        PutWord(out, item.growthStep, order);
        for (const ActionTransition &t : transitions) {
            PutWord(out, t.key, order);
            if (!compact) PutWord(out, 0, order);
        }
        // Keys and actions are two parallel arrays matched by index, so both loops must run over
        // the same ordering. Three transitions take 16 + 24 + 12 = 52 bytes, or 8 + 12 + 12 = 32
        // compact.
        for (const ActionTransition &t : transitions) {
            PutHalf(out, t.action, order);
            out.push_back(t.flags);
            out.push_back(t.blend);
        }
    }
    return out;
}

} // namespace datakit
