/*
 * Sorts command-line words; the two writers return an exit status for the caller and do not exit.
 */
#include "platform/command_words.h"

#include <cstdio>
#include <cstring>

namespace plat {

CommandWord ClassifyCommandWord(const char *word) {
    // Tested first, since both help words also start with '-'.
    if (std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0) return CommandWord::Help;
    return word[0] == '-' ? CommandWord::Option : CommandWord::Name;
}

int ShowUsage(const char *usage) {
    std::fputs(usage, stdout);
    return 0;
}

int RefuseOption(const char *program, const char *word) {
    std::fprintf(stderr, "%s: unknown option \"%s\" (--help shows the usage)\n", program, word);
    return 2;
}

} // namespace plat
