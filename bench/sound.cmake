# bench_mixer: 32 stereo voices through the software mixer's 32-bit routine
# beside a plain accumulate-and-clamp loop.
vantor_bench(bench_mixer SOURCES ${CMAKE_CURRENT_LIST_DIR}/mixer.cpp LIBS vantor_sound)
# bench_resample: the voice resampler at 22,050 to 44,100 Hz and at a dynamic
# pitch of 1.3 beside libsamplerate's linear converter on the same audio.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SAMPLERATE REQUIRED IMPORTED_TARGET samplerate)
vantor_bench(bench_resample SOURCES ${CMAKE_CURRENT_LIST_DIR}/resample.cpp LIBS vantor_sound PkgConfig::SAMPLERATE)
# bench_adpcm: the IMA-ADPCM and 4-bit adaptive ADPCM decoders beside
# libavcodec's IMA WAV and G.726 decoders on equal code counts.
pkg_check_modules(AVCODEC REQUIRED IMPORTED_TARGET libavcodec libavutil)
vantor_bench(bench_adpcm SOURCES ${CMAKE_CURRENT_LIST_DIR}/adpcm.cpp
             LIBS vantor_sound vantor_datakit PkgConfig::AVCODEC)
# bench_sound_render: the renderer's tick path (32 software voices mixed and
# streamed into the device) beside OpenAL Soft mixing the same 32 voices as
# static buffers, 10 ms of audio a step on loopback devices.
vantor_bench(bench_sound_render SOURCES ${CMAKE_CURRENT_LIST_DIR}/sound_render.cpp LIBS vantor_sound)
