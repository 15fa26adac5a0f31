// bench_archive: the main archive's reader against plain read(), and streamed
// mode's decoding against liblzo2 called directly.
//
// A generated 200 MB archive (files of 1 KB to 1 MB) is read file by file
// through BIG_ReadFileAtPos, and the same records with lseek + read into one
// buffer. A 64 MB stream group of LZO1X blocks is decoded through the engine
// (LOA_BeginLoadKey, every file fetched through BIG_ReadFileAtPos) and, on the
// same blocks held in memory, with lzo1x_decompress_safe alone.
#include "sdk/BIGfiles/BIGcomp.h"
#include "sdk/BIGfiles/BIGio.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/BIGread.h"
#include "tools/datakit/archive_writer.h"
#include "tools/datakit/streamgroup_writer.h"

#include "support/ratio.h"
#include <lzo/lzo1x.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Both totals are lower bounds: Generate adds whole files until the sum reaches them.
constexpr uint64_t kArchiveBytes = 200ull << 20;
constexpr uint64_t kStreamBytes = 64ull << 20;
// Generate stores the stream group under kGroupKey, while StreamEngine begins its load with
// kWorldKey, so the two values belong together.
constexpr uint32_t kWorldKey = 0x0D0A899F;
constexpr uint32_t kGroupKey = 0xFF0D899F;

// The position is that of the record's four-byte length prefix; the data starts 4 bytes later, and
// length does not count the prefix.
struct Record {
    uint32_t position;
    uint32_t length;
};

// Filled once by Generate before the benchmarks are run, and only read by them.
struct Fixture {
    std::string path;
    std::vector<Record> records; // the plain files, in archive order
    uint64_t fileBytes = 0;
    std::vector<uint8_t> group;   // the stream group's data
    uint64_t decodedBytes = 0;
    uint32_t streamFiles = 0;
};

Fixture g_fixture;

// Text-like bytes: words from a small vocabulary with varying numbers.
std::vector<uint8_t> Content(size_t size, uint32_t seed) {
    static const char *const kWords[] = {"vertex ", "matrix ", "object ", "world ", "key ", "track ", "0.5 ", "-1 "};
    std::vector<uint8_t> out;
    out.reserve(size);
    // The sequence depends on the seed alone and wraps in unsigned arithmetic, so every run of the
    // program produces the same bytes.
    uint32_t x = seed * 747796405u + 1;
    while (out.size() < size) {
        x = x * 1103515245u + 12345u;
        const char *word = kWords[(x >> 16) & 7];
        out.insert(out.end(), word, word + std::strlen(word));
        // Two bits of x decide, so about one word in four is followed by a digit.
        if ((x >> 8 & 3) == 0) out.push_back(uint8_t('0' + (x >> 20) % 10));
    }
    // The last word can run past the requested size; this trims it.
    out.resize(size);
    return out;
}

void Generate() {
    // The process id in the name keeps two runs at the same time from writing to one file.
    g_fixture.path = (std::filesystem::temp_directory_path() / ("vantor_bench_" + std::to_string(getpid()) + ".bf"))
                         .string();
    datakit::ArchiveWriter writer;
    std::vector<uint32_t> keys;
    uint32_t x = 12345;
    // Each plain file is a prefix of this one chunk, so the chunk must be at least as long as the
    // largest size drawn below.
    std::vector<uint8_t> chunk = Content(1 << 20, 7);
    for (uint32_t key = 1; g_fixture.fileBytes < kArchiveBytes; ++key) {
        x = x * 1103515245u + 12345u;
        // The shift is 0 to 10: 0 gives 1,024 bytes and 10 gives 1,048,576, exactly the chunk's
        // length.
        uint32_t size = 1024u << ((x >> 16) % 11); // 1 KB to 1 MB
        writer.AddFile(key, std::vector<uint8_t>(chunk.begin(), chunk.begin() + size));
        keys.push_back(key);
        g_fixture.fileBytes += size;
        if (key % 500 == 0) writer.StartFat();
    }
    datakit::StreamGroupWriter group;
    for (uint32_t key = 1; g_fixture.decodedBytes < kStreamBytes; ++key) {
        // Sizes vary by key from 64 KB to just under 68 KB; key 1 gives 65536 + 97 = 65633 bytes.
        std::vector<uint8_t> file = Content(64 * 1024 + key * 97 % 4096, key);
        // The total includes 12 bytes per file beyond its content. Both streamed benchmarks report
        // throughput from this same total, so their figures stay comparable.
        g_fixture.decodedBytes += file.size() + 12;
        group.AddFile(0x10000000 + key, file);
        ++g_fixture.streamFiles;
    }
    // The group is kept in memory for StreamLzo as well as written to the archive, so both sides
    // decode the same blocks.
    g_fixture.group = group.Build();
    writer.AddFile(kGroupKey, g_fixture.group);
    if (!writer.Write(g_fixture.path)) {
        std::fprintf(stderr, "cannot write %s\n", g_fixture.path.c_str());
        std::exit(1);
    }
    BIG_Open(g_fixture.path.c_str());
    for (uint32_t key : keys) {
        // Positions and lengths are looked up here, outside the timed loops, so neither archive
        // benchmark pays for finding keys.
        uint32_t position = BIG_FindKeyPosition(key);
        g_fixture.records.push_back({position, BIG_ReadLengthAtPos(position)});
    }
}

void ArchiveEngine(benchmark::State &state) {
    for (auto _ : state) {
        uint64_t sum = 0;
        for (const Record &record : g_fixture.records) {
            uint32_t length;
            auto *data = static_cast<uint8_t *>(BIG_ReadFileAtPos(record.position, &length, 1));
            // Uses one byte from the middle of each file; ArchiveRead picks the same byte, at 4 +
            // length / 2 in its buffer.
            sum += data[length / 2];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * g_fixture.fileBytes));
}

void ArchiveRead(benchmark::State &state) {
    int fd = open(g_fixture.path.c_str(), O_RDONLY);
    // Holds the largest record, the 4-byte prefix and 1 MB of data, so one buffer serves all
    // reads.
    std::vector<uint8_t> buffer(4 + (1 << 20) + 1);
    for (auto _ : state) {
        uint64_t sum = 0;
        for (const Record &record : g_fixture.records) {
            lseek(fd, record.position, SEEK_SET);
            // Prefix and data come in a single read. A short or failed read, also after a failed
            // open, marks the benchmark as an error.
            if (read(fd, buffer.data(), 4 + record.length) != ssize_t(4 + record.length)) state.SkipWithError("read");
            sum += buffer[4 + record.length / 2];
        }
        benchmark::DoNotOptimize(sum);
    }
    close(fd);
    state.SetBytesProcessed(int64_t(state.iterations() * g_fixture.fileBytes));
}

void StreamEngine(benchmark::State &state) {
    // Both settings are switched back after the loop, so streamed mode does not carry over into
    // another benchmark.
    LOA_gb_SpeedMode = true;
    LOA_SetLoadFlag(1);
    for (auto _ : state) {
        LOA_BeginLoadKey(kWorldKey, 0);
        uint64_t sum = 0;
        for (uint32_t i = 0; i < g_fixture.streamFiles; ++i) {
            uint32_t length;
            // The position is 0 for every file: only the order of the calls tells the files apart,
            // so the loop must ask once for each file in the group.
            auto *data = static_cast<uint8_t *>(BIG_ReadFileAtPos(0, &length, 1));
            sum += data[length / 2];
        }
        LOA_EndLoadKey();
        benchmark::DoNotOptimize(sum);
    }
    LOA_SetLoadFlag(0);
    LOA_gb_SpeedMode = false;
    state.SetBytesProcessed(int64_t(state.iterations() * g_fixture.decodedBytes));
}

void StreamLzo(benchmark::State &state) {
    const std::vector<uint8_t> &group = g_fixture.group;
    // Both buffers hold 131,072 bytes, which is the most a block may decode to, in its first stage
    // or its last.
    std::vector<uint8_t> out(0x20000);
    std::vector<uint8_t> stage(0x20000);
    for (auto _ : state) {
        uint64_t sum = 0;
        // Walks the blocks from byte 4 of the group. Each has a header of two 32-bit words,
        // decoded size and stored size, and a decoded size of 0 ends the walk.
        for (size_t at = 4;;) {
            uint32_t decoded, stored;
            std::memcpy(&decoded, &group[at], 4);
            if (decoded == 0) break;
            std::memcpy(&stored, &group[at + 4], 4);
            // The top bit of the stored size is a flag, tested below; the other 31 bits are the
            // byte count.
            uint32_t size = stored & 0x7FFFFFFF;
            const uint8_t *data = &group[at + 8];
            lzo_uint length = decoded;
            // A block that is no smaller than its decoded size was stored as it is, so it is
            // copied.
            if (size >= decoded) {
                std::memcpy(out.data(), data, decoded);
            } else if (stored >> 31) {
                // The flag marks data compressed twice: the first pass goes to stage, and its
                // output length is the second pass's input length. LZO reads the length argument
                // as the room available and writes back the bytes produced.
                lzo_uint first = stage.size();
                lzo1x_decompress_safe(data, size, stage.data(), &first, nullptr);
                lzo1x_decompress_safe(stage.data(), first, out.data(), &length, nullptr);
            } else {
                lzo1x_decompress_safe(data, size, out.data(), &length, nullptr);
            }
            sum += out[length / 2];
            // Steps over header and data: a block at 4 with 1,000 stored bytes puts the next
            // header at 1012.
            at += 8 + size;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * g_fixture.decodedBytes));
}

} // namespace

int main(int argc, char **argv) {
    // liblzo2 has to be initialised before any other use of it.
    lzo_init();
    Generate();
    benchmark::RegisterBenchmark("archive/engine", ArchiveEngine)->Unit(benchmark::kMillisecond)->MinTime(2);
    benchmark::RegisterBenchmark("archive/read", ArchiveRead)->Unit(benchmark::kMillisecond)->MinTime(2);
    benchmark::RegisterBenchmark("streamed/engine", StreamEngine)->Unit(benchmark::kMillisecond)->MinTime(2);
    benchmark::RegisterBenchmark("streamed/liblzo2", StreamLzo)->Unit(benchmark::kMillisecond)->MinTime(2);
    bench::Initialize(argc, argv, {});
    bench::RatioReporter reporter(bench::Keep::kMedian, bench::Clock::kReal);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The archive stays open from Generate until the last benchmark is done, and is closed before
    // its file is removed.
    BIG_Close();
    std::filesystem::remove(g_fixture.path);
    // These names repeat the registered ones; renaming a benchmark means changing both places.
    reporter.PrintRatio("archive vs read", "archive/engine", "archive/read");
    reporter.PrintRatio("streamed vs liblzo2", "streamed/engine", "streamed/liblzo2");
    return 0;
}
