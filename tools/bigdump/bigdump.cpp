// bigdump: lists the keys of a main archive with their record positions and data
// sizes, or extracts one file by key, reading through the engine's own archive
// reader. For maintainers and tests.
//
//   bigdump [-b] ARCHIVE               one line per key: "key position size" (hex, hex, decimal)
//   bigdump [-b] ARCHIVE KEY OUTPUT    writes the file of KEY (hex), redirects followed
//
// -b reads a big-endian archive; --help or -h shows the usage, any other
// option is refused (status 2), and no name starts with '-'. A damaged archive ends the program through the
// engine's fatal error path (exit code 255).
#include "platform/command_words.h"
#include "sdk/BIGfiles/BIGio.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/BIGread.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr const char *kUsage = "usage: bigdump [-b] ARCHIVE [KEY OUTPUT]\n"
                               "Lists the keys of ARCHIVE, or writes the file of KEY (hex) to OUTPUT.\n"
                               "  -b          the archive is big-endian\n"
                               "  -h, --help  show this usage\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

int List() {
    const LOA_tdst_Table &keys = BIG_gst.st_KeyTable;
    for (int32_t i = 0; i < keys.i_Count; ++i) {
        uint32_t position = keys.p_Pairs[i].ul_Value;
        std::printf("%08x %08x %u\n", keys.p_Pairs[i].ul_Key, position, BIG_ReadLengthAtPos(position));
    }
    return 0;
}

int Extract(const char *keyText, const char *output) {
    char *end;
    uint32_t key = uint32_t(std::strtoul(keyText, &end, 16));
    if (*end) return Usage();
    uint32_t position = BIG_FindKeyPosition(key);
    if (position == LOA_NotFound) {
        std::fprintf(stderr, "bigdump: no key %08x in the archive\n", key);
        return 1;
    }
    uint32_t length;
    void *data = BIG_ReadFileAtPos(position, &length, 1);
    FILE *file = std::fopen(output, "wb");
    if (!file || std::fwrite(data, 1, length, file) != length || std::fclose(file)) {
        std::fprintf(stderr, "bigdump: cannot write %s\n", output);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    std::vector<const char *> names;
    for (int at = 1; at < argc; ++at) {
        switch (plat::ClassifyCommandWord(argv[at])) {
        case plat::CommandWord::Help:
            return plat::ShowUsage(kUsage);
        case plat::CommandWord::Option:
            if (std::strcmp(argv[at], "-b") != 0) return plat::RefuseOption("bigdump", argv[at]);
            BIG_gb_SwapBytes = true;
            break;
        case plat::CommandWord::Name:
            names.push_back(argv[at]);
            break;
        }
    }
    if (names.size() != 1 && names.size() != 3) return Usage();
    BIG_Open(names[0]);
    int result = names.size() == 1 ? List() : Extract(names[1], names[2]);
    BIG_Close();
    return result;
}
