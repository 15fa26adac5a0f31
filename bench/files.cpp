// Sequential reading of one 256 MB file: through a read-ahead stream (the
// reader thread fills disk-cache blocks while this thread copies them out)
// and with a plain read() loop into a buffer of the cache's block size. Both
// read the same file from the page cache after a first warming pass; wall
// time is compared, since the read-ahead's reading happens on another thread.
#include "base/file/diskcache.h"
#include "base/file/filemanager.h"
#include "base/file/nativefile.h"
#include "base/file/readahead.h"

#include "support/ratio.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Has to be a multiple of kChunk, as MakeFile writes whole chunks only: 1,024 of them here.
constexpr uint32_t kFileSize = 256u * 1024 * 1024;
constexpr uint32_t kChunk = 256 * 1024;
// The read-ahead window spans 12 chunks.
constexpr uint32_t kWindow = 3 * 1024 * 1024;

std::string g_path;

void MakeFile() {
    char pattern[] = "/tmp/vantor_bench_files_XXXXXX";
    // mkstemp writes the final name into pattern, so g_path can be set only after this call.
    int fd = mkstemp(pattern);
    g_path = pattern;
    std::vector<uint8_t> chunk(kChunk);
    for (uint32_t done = 0; done < kFileSize; done += kChunk) {
        // Changes one byte in 64, which is cheap yet makes neighbouring chunks differ: chunk 5
        // starts with 5 and has 69 at offset 64.
        for (uint32_t i = 0; i < kChunk; i += 64) chunk[i] = uint8_t(done / kChunk + i);
        if (write(fd, chunk.data(), kChunk) != ssize_t(kChunk)) std::abort();
    }
    close(fd);
}

void ReadAhead(benchmark::State &state) {
    zyl::ReadAheadSet *set = zyl::ReadAheadSet::GetInstance();
    zyl::NativeFile *file =
        zyl::FileManager::GetInstance()->Open(("/z" + g_path).c_str(), zyl::kOpenRead | zyl::kOpenExisting);
    // The file and stream are set up once outside the timing; each iteration only reopens the
    // stream at offset 0.
    zyl::ReadAheadStream *stream = set->CreateStream(file, kWindow);
    std::vector<uint8_t> buffer(kChunk);
    for (auto _ : state) {
        set->OpenStream(stream, 0, kFileSize);
        set->Update();
        uint64_t total = 0, sum = 0;
        while (total < kFileSize) {
            uint32_t got = set->Read(stream, kChunk, buffer.data());
            total += got;
            // With nothing read, the buffer still holds the previous chunk, so its first byte
            // isn't counted again.
            if (got) sum += buffer[0];
            set->Update();
            // Waits only when the last read gave nothing. A failed wait ends the loop, and the
            // size check below then reports a short read.
            if (!got && !set->WaitForData(stream, 0)) break;
        }
        if (total != kFileSize) state.SkipWithError("short read");
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileSize);
    // The stream was created on this file, so it goes before the file is released.
    set->DestroyStream(stream);
    file->Release();
}

void PlainRead(benchmark::State &state) {
    std::vector<uint8_t> buffer(kChunk);
    for (auto _ : state) {
        int fd = open(g_path.c_str(), O_RDONLY);
        // A length of 0 means up to the end of the file.
        posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        uint64_t total = 0, sum = 0;
        // A return of 0 at the end of the file stops the loop, but -1 counts as true and gets into
        // the body, so it must be caught before it is added to the unsigned total.
        while (ssize_t got = read(fd, buffer.data(), kChunk)) {
            if (got < 0) break;
            total += uint64_t(got);
            sum += buffer[0];
        }
        close(fd);
        if (total != kFileSize) state.SkipWithError("short read");
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileSize);
}

} // namespace

int main(int argc, char **argv) {
    MakeFile();
    // Two iterations read 512 MB per repetition.
    benchmark::RegisterBenchmark("readahead", ReadAhead)->UseRealTime()->Iterations(2);
    benchmark::RegisterBenchmark("read", PlainRead)->UseRealTime()->Iterations(2);

    bench::Initialize(argc, argv,
                      {"--benchmark_repetitions=5", "--benchmark_enable_random_interleaving=true",
                       "--benchmark_report_aggregates_only=true", "--benchmark_color=false"});
    bench::RatioReporter reporter(bench::Keep::kMedian, bench::Clock::kReal);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Both benchmarks open the file by its path, so it can be removed only after they have run.
    unlink(g_path.c_str());
    std::printf("\n");
    reporter.PrintRatio("readahead vs read", "readahead", "read");
    return 0;
}
