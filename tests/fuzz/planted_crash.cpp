// Not a fuzz target of the system: the fuzz leg's self-check. An input that
// starts "PLANT" writes past a heap block, which the address sanitizer stops
// as a crash; scripts/test plants that input and expects its fuzz runner to
// fail on it, so a crash in a real target can never pass unseen.
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size >= 5 && std::memcmp(data, "PLANT", 5) == 0) {
        volatile char *block = new char[4];
        block[size] = 1; // size is at least 5: past the block's end
        delete[] block;
    }
    return 0;
}
