// What every user of the FFmpeg libraries in this folder shares.
#pragma once

namespace plat::video {

// Silences the libraries' own log on standard error (damaged input is
// reported by our callers, once); idempotent.
void QuietLibraries();

} // namespace plat::video
