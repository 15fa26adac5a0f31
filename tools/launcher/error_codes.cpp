/*
 * Turns a numeric error code into a fixed English phrase by searching a small constant table.
 */
#include "tools/launcher/error_codes.h"

const char *LauncherErrorText(int32_t code) {
    static const struct {
        int32_t code;
        const char *text;
    } table[] = {
        {100, "the game is already running"},
        {101, "the game was not started by the launcher"},
        {102, "the game cannot write to its folder"},
        {200, "the main archive Vantor.BF is missing"},
        {300, "the data pack QORData.BF is missing or cannot be opened"},
        {301, "the data pack QORData.BF is damaged (short read)"},
        {302, "a menu package or a menu page cannot be loaded"},
        {400, "the sound archive Sound/Sound.BIG or Sound/Sound.FAT is missing"},
        {401, "the localised sound archive Sound/SoundLocal.BIG or Sound/SoundLocal.FAT is missing"},
        {1000, "the local settings or the input manager could not be initialised"},
        {1001, "no usable display mode was found"},
        {1002, "a vertex or index buffer could not be created"},
    };
    // Rows are compared one by one, so their order is free and gaps between codes cost nothing;
    // 300 passes four rows before it matches.
    for (const auto &row : table)
        if (row.code == code) return row.text;
    // Codes without a row, 0 included, still get a string, so callers can print the result without
    // a null check.
    return "unknown error code";
}
