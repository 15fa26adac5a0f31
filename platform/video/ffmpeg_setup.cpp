#include "platform/video/ffmpeg_setup.h"

extern "C" {
#include <libavutil/log.h>
}

namespace plat::video {

void QuietLibraries() { av_log_set_level(AV_LOG_QUIET); }

} // namespace plat::video
