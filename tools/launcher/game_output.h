// What the game said on its way out, for the launcher's verdict: its standard
// error (which the launcher passes on as it reads it) and its log "QOR.LOG".
// The game writes every message box there as "[MessageBox] CAPTION: TEXT"
// (TEXT may run over several lines) followed by "[MessageBox] answer: ...",
// and every error code it sets as "[ErrorCode] N", so a code that could not
// be stored in "QORError.DAT" still reaches the launcher whole.
#pragma once

#include <cstdint>
#include <string>

// The last message box in TEXT, its lines joined by spaces; empty when none.
std::string LastMessageBox(const std::string &text);
// The last error code in TEXT; false when none.
bool LastErrorCode(const std::string &text, int32_t &code);
