// Feeds arbitrary bytes to the readers of stored input data: the input chunk
// of a profile (through a started input manager) and the pad layouts of
// "gamepads.dat". A save after each load must write what was loaded.
#include "app/input/input_manager_pc.h"
#include "app/input/pad_layout.h"
#include "app/profile_bytes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool started = g_pInputManager->Init(nullptr);
    if (!started) std::abort();
    ByteReader reader(data, static_cast<uint32_t>(size));
    g_pInputManager->LoadData(reader);
    ByteBuffer saved;
    g_pInputManager->SaveData(saved);
    ByteReader again(saved.GetData(), saved.GetSize());
    g_pInputManager->LoadData(again);
    ByteBuffer resaved;
    g_pInputManager->SaveData(resaved);
    if (resaved.GetSize() != saved.GetSize() ||
        std::memcmp(resaved.GetData(), saved.GetData(), saved.GetSize()) != 0)
        std::abort();
    PadLayout_Parse(std::vector<uint8_t>(data, data + size));
    return 0;
}
