# bench_movie: the movie decoder (frames to A8R8G8B8, the audio track to
# 16-bit stereo) beside FFmpeg's own read, decode, sws_scale and swr_convert
# loop on one 640 x 480 movie with sound; and the video-texture decoder with
# its dithered colour map beside FFmpeg's MPEG-2 decode plus sws_scale.
pkg_check_modules(FFMPEG_BENCH REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libswresample libavutil)
vantor_bench(bench_movie SOURCES ${CMAKE_CURRENT_LIST_DIR}/movie.cpp
             LIBS vantor_datakit vantor_platform PkgConfig::FFMPEG_BENCH)
