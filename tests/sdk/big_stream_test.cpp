/*
 * Checks reading files from a streamed group, an archive record whose blocks are decoded in
 * sequence and hold files with 12-byte headers. A test builds a group, opens it in an archive,
 * begins a load key and then fetches files by key. The stream only moves forward: a fetch skips
 * files until the expected key turns up, and running out of data is fatal. Speed mode must be on
 * before the load key begins. Further tests feed damaged groups, and groups larger than the disk
 * cache that go through the read-ahead stream.
 */
#include "big_test_support.h"

#include "base/file/diskcache.h"
#include "base/file/readahead.h"
#include "sdk/BIGfiles/BIGopen.h"

#include "sdk/BIGfiles/BIGread.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"

#include <cstring>
#include <filesystem>

namespace {

using bigtest::ArchiveTest;
using bigtest::Bytes;
using bigtest::Fatal;
using bigtest::Pattern;
using datakit::ArchiveWriter;
using datakit::BlockCoding;
using datakit::ByteOrder;
using datakit::StreamGroupWriter;

using Files = std::vector<std::pair<uint32_t, std::vector<uint8_t>>>;

// Covers an empty file, a very short one and one of 70000 bytes. The order matters, because a file
// once passed cannot be fetched again.
Files SampleFiles() {
    return {{0x11, Pattern(2500, 1)}, {0x22, Bytes("short")}, {0x33, {}},
            {0x44, Pattern(70000, 4)}, {0x55, Pattern(999, 5)}};
}

std::vector<uint8_t> Fetch(uint32_t key) {
    // In a stream the expected key selects the file, so the position passed below is just 0. The
    // key is cleared afterwards so that it does not steer a later read.
    LOA_SetExpectedKey(key);
    uint32_t length = 0xDEAD;
    auto *data = static_cast<uint8_t *>(BIG_ReadFileAtPos(0, &length, 1));
    LOA_SetExpectedKey(0xFFFFFFFFu);
    return {data, data + length};
}

// Counts the group's blocks by kind: LZO once, LZO twice, stored.
std::array<int, 3> BlockKinds(const std::vector<uint8_t> &group) {
    // A block starts with its decoded size u and its stored size s, whose top bit marks double
    // compression. With u = 1000 and s = 0x80000190 the stored size is 400: below u with the bit
    // set, so it counts as kind 1, and the next block lies 408 bytes on.
    std::array<int, 3> kinds{};
    // Starts behind the group's own size word and stops at the end marker, a decoded size of 0.
    for (size_t at = 4; at + 4 <= group.size();) {
        uint32_t u, s;
        std::memcpy(&u, &group[at], 4);
        if (u == 0) break;
        std::memcpy(&s, &group[at + 4], 4);
        uint32_t size = s & 0x7FFFFFFF;
        ++kinds[size >= u ? 2 : (s >> 31 ? 1 : 0)];
        at += 8 + size;
    }
    return kinds;
}

// Writes both sizes exactly as given without comparing them with the data, which lets the damage
// tests make false claims.
std::vector<uint8_t> Block(uint32_t decoded, uint32_t stored, const std::vector<uint8_t> &data) {
    std::vector<uint8_t> out;
    datakit::PutWord(out, decoded, ByteOrder::Little);
    datakit::PutWord(out, stored, ByteOrder::Little);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// The stream header is three words: the length, a reserved 0 and the key.
std::vector<uint8_t> StreamFile(uint32_t key, const std::vector<uint8_t> &data) {
    std::vector<uint8_t> out;
    datakit::PutWord(out, uint32_t(data.size()), ByteOrder::Little);
    datakit::PutWord(out, 0, ByteOrder::Little);
    datakit::PutWord(out, key, ByteOrder::Little);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Reserves the first word and fills it last, because it counts everything behind itself, the end
// marker included. An empty group is therefore 8 bytes long and its size word says 4.
std::vector<uint8_t> Group(const std::vector<std::vector<uint8_t>> &blocks, bool endMarker = true) {
    std::vector<uint8_t> out(4);
    for (const auto &block : blocks) out.insert(out.end(), block.begin(), block.end());
    if (endMarker) datakit::PutWord(out, 0, ByteOrder::Little);
    datakit::SetWord(out, 0, uint32_t(out.size() - 4), ByteOrder::Little);
    return out;
}

class StreamTest : public ArchiveTest {
protected:
    void OpenGroup(const std::vector<uint8_t> &group) {
        ArchiveWriter writer;
        writer.AddFile(kStreamedGroup, group);
        Open(writer);
        // Comes before the load key begins; with the switch off the load would run unstreamed.
        LOA_gb_SpeedMode = true;
        LOA_BeginLoadKey(kStreamedKey, 0);
        ASSERT_TRUE(LOA_IsStreaming());
    }
    // The fatal message of fetching the key from the group, or "" when it reads.
    std::string FetchFailure(const std::vector<uint8_t> &group, uint32_t key) {
        // Opening stays outside the try: even the group without a size word opens, and its fault
        // shows only at the first fetch.
        OpenGroup(group);
        try {
            Fetch(key);
        } catch (const Fatal &fatal) {
            return fatal.message;
        }
        return "";
    }
};

TEST_F(StreamTest, MixedBlocksYieldExactlyTheFilesWritten) {
    for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        StreamGroupWriter writer(order, 1000);
        writer.SetCodings({BlockCoding::Lzo, BlockCoding::DoubleLzo, BlockCoding::Stored});
        for (const auto &[key, data] : SampleFiles()) writer.AddFile(key, data);
        // BlockKinds reads words in little-endian order, so the big-endian group is not counted.
        if (order == ByteOrder::Little) {
            std::array<int, 3> kinds = BlockKinds(writer.Build());
            EXPECT_GT(kinds[0], 0);
            EXPECT_GT(kinds[1], 0);
            EXPECT_GT(kinds[2], 0);
        }
        OpenStream(SampleFiles(), order);
        for (const auto &[key, data] : SampleFiles()) EXPECT_EQ(Fetch(key), data) << std::hex << key;
        // Drops the stream before its archive closes, so the second byte order starts afresh.
        LOA_ResetStream();
        BIG_Close();
    }
}

TEST_F(StreamTest, TypedReadersParseStreamedFiles) {
    std::vector<uint8_t> file;
    datakit::PutWord(file, 0xCAFEF00D, ByteOrder::Little);
    float f = 2.5f;
    uint8_t bytes[4];
    std::memcpy(bytes, &f, 4);
    file.insert(file.end(), bytes, bytes + 4);
    OpenStream({{0x11, file}});
    LOA_SetExpectedKey(0x11);
    uint32_t length;
    void *data = BIG_ReadFileAtPos(0, &length, 1);
    LOA_tdst_Cursor cursor = LOA_Cursor(data, length);
    EXPECT_EQ(LOA_ReadULong(&cursor, 1), 0xCAFEF00Du);
    // A field marked as not in the stream gives 0 without moving the cursor, so the next read
    // still finds 2.5.
    EXPECT_EQ(LOA_ReadFloat(&cursor, LOA_C_NotInStream), 0.0f) << "left out of streamed files";
    EXPECT_EQ(LOA_ReadFloat(&cursor, 1), 2.5f);
    EXPECT_FALSE(cursor.b_Failed);
    EXPECT_EQ(LOA_Remaining(&cursor), 0u);
}

TEST_F(StreamTest, UnwantedFilesAreSkippedAndTakeNextTakesTheFirst) {
    OpenStream(SampleFiles());
    EXPECT_EQ(Fetch(0x22), Bytes("short")) << "0x11 skipped";
    // With the flag on, the next file is taken whatever its key. After 0x22 that is the empty
    // 0x33, hence the empty result for 0x99.
    LOA_SetLoadFlag(1);
    EXPECT_EQ(Fetch(0x99), std::vector<uint8_t>{}) << "take-next gives 0x33 whatever its key";
    LOA_SetLoadFlag(0);
    // Normal matching is back and passes over 0x44 on the way to 0x55.
    EXPECT_EQ(Fetch(0x55), Pattern(999, 5));
    EXPECT_THROW(Fetch(0x66), Fatal) << "the end of the stream";
}

TEST_F(StreamTest, KeyLoaderReadsReferencesFromTheStream) {
    LOA_Init();
    OpenStream(SampleFiles());
    // The loader must be a plain function pointer, so its lambda cannot capture and works on
    // statics instead. The call count is reset because statics outlive a single run of the test.
    static std::vector<uint8_t> loaded[2];
    static int calls = 0;
    static uint8_t objects[2];
    calls = 0;
    auto load = [](uint32_t position) -> void * {
        uint32_t length;
        auto *data = static_cast<uint8_t *>(BIG_ReadFileAtPos(position, &length, 1));
        // Copies the bytes at once, since the next reference reads into the shared buffer again.
        loaded[calls].assign(data, data + length);
        return &objects[calls++];
    };
    uint8_t *first = nullptr, *second = nullptr;
    // The references are queued in the order of the files in the stream, which cannot go back.
    // Resolving stores the address each loader returns in the variable named here.
    LOA_AddPendingRef(0x22, &first, load, LOA_C_Required);
    LOA_AddPendingRef(0x44, &second, load, LOA_C_Required);
    LOA_Resolve();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(loaded[0], Bytes("short"));
    EXPECT_EQ(loaded[1], Pattern(70000, 4));
    EXPECT_EQ(first, &objects[0]);
    EXPECT_EQ(second, &objects[1]);
    LOA_Close();
}

TEST_F(StreamTest, BigAndLowLevelReadsTakeStreamBytes) {
    std::vector<uint8_t> file = Pattern(3000, 9);
    OpenStream({{0x11, file}});
    // Takes the 12-byte header apart by hand: this call consumes the first 4 bytes, the next one
    // the other 8, and the data follows.
    EXPECT_EQ(BIG_ReadLengthAtPos(0), 3000u) << "the stream header's length word";
    void *rest = LOA_ReadStream(8); // reserved and key
    EXPECT_NE(rest, nullptr);
    std::vector<uint8_t> copy(3000);
    // The result counts whole items, so one item of 3000 bytes gives 1.
    EXPECT_EQ(BIG_fread(copy.data(), 3000, BIG_gst.h_CLibFileHandle), 1);
    EXPECT_EQ(copy, file);
}

TEST_F(StreamTest, GroupKeysFollowTheLoadKey) {
    ArchiveWriter writer;
    for (uint32_t group : {0xFF0D899Fu, 0xFF1D899Fu, 0xFF8D899Fu, 0xFF4D899Fu, 0xFE000123u, 0xFD000777u})
        writer.AddFile(group, Group({}));
    Open(writer);
    LOA_gb_SpeedMode = true;
    LOA_BeginLoadKey(0xFF800000u, 0);
    EXPECT_EQ(LOA_GetCurrentGroupKey(), 0u) << "needs a current group";
    EXPECT_FALSE(LOA_IsStreaming());
    // Opens nothing at this point although the archive holds this group; the same key opens in the
    // table below, after 0x0D0A899F has been loaded.
    LOA_BeginLoadKey(0xFE000123u, 0);
    EXPECT_FALSE(LOA_IsStreaming());
    // For an ordinary key the group is 0xFF, the variant digit, the low digit of the key's top
    // byte and its low 16 bits: 0x0D0A899F with variant 1 gives 0xFF1D899F. The rows depend on
    // their order, since 0xFF800000 borrows the low 20 bits, D899F, from the group before it. That
    // group is remembered even after the load has ended.
    struct Case {
        uint32_t key;
        int variant;
        uint32_t group;
        bool opens;
    } cases[] = {
        {0x0D0A899F, 0, 0xFF0D899F, true},
        {0x0D0A899F, 1, 0xFF1D899F, true},
        {0xFF800000, 0, 0xFF8D899F, true}, // low 20 bits of the current group
        {0xFE000123, 0, 0xFE000123, true},
        {0xFD000777, 0, 0xFD000777, true},
        {0x0D0B0001, 0, 0xFF0D0001, false}, // not in the archive: the load runs unstreamed
    };
    for (const Case &c : cases) {
        LOA_BeginLoadKey(c.key, c.variant);
        EXPECT_EQ(LOA_GetCurrentGroupKey(), c.group) << std::hex << c.key;
        EXPECT_EQ(LOA_IsStreaming(), c.opens) << std::hex << c.key;
        LOA_EndLoadKey();
        EXPECT_FALSE(LOA_IsStreaming());
    }
    LOA_BeginLoadKey(0x0D0A899F, 0);
    // Begun inside the load above: the top 12 bits, FF4, come from this key and the low 20 from
    // the current group.
    LOA_BeginLoadKey(0xFF400000u, 0);
    EXPECT_EQ(LOA_GetCurrentGroupKey(), 0xFF4D899Fu);
    EXPECT_THROW(Fetch(1), Fatal) << "raw framing";
    LOA_gb_SpeedMode = false;
    LOA_BeginLoadKey(0x0D0A899F, 0);
    EXPECT_FALSE(LOA_IsStreaming()) << "speed mode off";
}

TEST_F(StreamTest, StreamingIndexSizeBoundsTheGroup) {
    std::vector<uint8_t> first = StreamFile(0x11, Bytes("kept"));
    std::vector<uint8_t> group = Group({Block(uint32_t(first.size()), uint32_t(first.size()), first),
                                        Block(16, 16, StreamFile(0x22, Bytes("dropp")))});
    ArchiveWriter writer;
    writer.AddFile(kStreamedGroup, group);
    // The first block is 8 header bytes plus a 16-byte file, so the bound of 24 ends exactly
    // behind it. The group's size word is not counted.
    writer.SetStreamingIndex({{kStreamedGroup, uint32_t(8 + first.size())}});
    Open(writer);
    LOA_gb_SpeedMode = true;
    LOA_BeginLoadKey(kStreamedKey, 0);
    EXPECT_EQ(Fetch(0x11), Bytes("kept"));
    EXPECT_THROW(Fetch(0x22), Fatal) << "the index ends the group before the second block";
}

// Damaged groups: each stops with the fatal text for its fault, and the bounded
// decompressor never writes or reads outside the buffers.
TEST_F(StreamTest, DamagedGroupsStopWithAClearError) {
    std::vector<uint8_t> file = StreamFile(0x11, Pattern(5000, 3));
    std::vector<uint8_t> lzo = datakit::LzoCompress(file.data(), file.size());
    std::vector<uint8_t> corrupt = lzo;
    // Leaves the first two bytes alone and alters every seventh byte from there, while the length
    // stays the same.
    for (size_t i = 2; i < corrupt.size(); i += 7) corrupt[i] ^= 0x5A;
    uint32_t u = uint32_t(file.size());
    uint32_t s = uint32_t(lzo.size());
    // A block whose stored size reaches the decoded size counts as stored, so without real
    // compression the LZO cases would not reach the decompressor.
    ASSERT_LT(s, u) << "the LZO cases need data that compresses";
    StreamGroupWriter bigWriter;
    // 0x100001 is 1048577, one byte more than the 1 MiB buffer holds; the expected message names
    // this size.
    bigWriter.AddFile(0x11, Pattern(0x100001, 1));
    struct Case {
        const char *name;
        std::vector<uint8_t> group;
        const char *message;
    } cases[] = {
        {"good", Group({Block(u, s, lzo)}), ""},
        {"stored larger than its room is cut to U", Group({Block(u, u + 100, [&] {
                                                              // Pads the data to u + 100 = 5112 bytes so that the
                                                              // record really holds what it claims; the file still
                                                              // comes from the first 5012.
                                                              auto d = file;
                                                              d.resize(u + 100);
                                                              return d;
                                                          }())}),
         ""},
        {"corrupt LZO data", Group({Block(u, s, corrupt)}), "Decode error"},
        {"LZO data claims more than U", Group({Block(u - 10, s, lzo)}), "Decode error"},
        {"LZO data gives less than U", Group({Block(u + 10, s, lzo)}), "Decode error"},
        {"twice-compressed garbage", Group({Block(u, s | 0x80000000u, corrupt)}), "Decode error"},
        {"block larger than the input buffer", Group({Block(0x60000, 0x50000, std::vector<uint8_t>(0x50000))}),
         "Decode error"},
        {"block larger than the decoded buffer", Group({Block(0x100001, 0x30000, std::vector<uint8_t>(0x30000))}),
         "Read Buffer not big enough. Need 1048577 bytes.."},
        {"truncated block", [&] {
             // Has no end marker, and the cut comes after the size word was set, so the group
             // claims 10 bytes more than it has.
             auto g = Group({Block(u, s, lzo)}, false);
             g.resize(g.size() - 10);
             return g;
         }(),
         "\nReached End Of Stream. Looks like a key[00000011] was not found in the stream.\n"},
        {"size word larger than the record", [&] {
             auto g = Group({Block(u, s, lzo)}, false);
             g.resize(g.size() - 10);
             // Even with this huge claim the reader stops where the record ends and gives the same
             // text as for the shorter cut.
             datakit::SetWord(g, 0, 0x7FFFFFFF, ByteOrder::Little);
             return g;
         }(),
         "\nReached End Of Stream. Looks like a key[00000011] was not found in the stream.\n"},
        {"group without a size word", {1, 2}, "Big file corrupt"},
        {"file larger than the decoded buffer", bigWriter.Build(),
         "Decompression Buffer not big enough. Need 1048577 bytes to go through decompression."},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FetchFailure(c.group, 0x11), c.message) << c.name;
        // A fault leaves the stream partly read, so each case drops it and closes the archive
        // before the next one opens.
        LOA_ResetStream();
        BIG_Close();
    }
}

// A group that takes more than the whole disk cache streams through the
// archive's read-ahead stream: its files come out as written, in-flight data
// never exceeds the cache, and closing the group hands every block back.
TEST_F(StreamTest, GroupsLargerThanTheCacheStreamThroughTheReadAheadStream) {
    // Set up before the archive opens, so that the group is read through the cache and its
    // read-ahead stream.
    BIG_InitDiskCache();
    zyl::ReadAheadSet *set = zyl::ReadAheadSet::GetInstance();
    const uint32_t cache = zyl::DiskCache::GetInstance()->GetTotalSize();
    Files files;
    // Seven files of 900000 bytes make over 6 MB together, while each one alone still fits the 1
    // MiB decoded buffer.
    for (uint32_t i = 0; i < 7; ++i) files.push_back({0x100 + i, Pattern(900000, 10 + i)});
    StreamGroupWriter group;
    // Stored blocks keep the group at full size; compression could shrink it to less than the
    // cache.
    group.SetCodings({BlockCoding::Stored});
    for (const auto &[key, data] : files) group.AddFile(key, data);
    std::vector<uint8_t> built = group.Build();
    ASSERT_GT(built.size(), cache);
    OpenGroup(built);
    zyl::ReadAheadStream *stream = BIG_GetReadAheadStream();
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(set->IsStreamOpen(stream));
    // The budget is the part of the cache not in use, so a value below the total means that
    // requests are already under way.
    EXPECT_LT(set->GetBudget(), cache) << "blocks requested ahead at the opening";
    for (const auto &[key, data] : files) {
        EXPECT_EQ(Fetch(key), data) << std::hex << key;
        EXPECT_LE(set->GetBudget(), cache);
    }
    LOA_EndLoadKey();
    EXPECT_FALSE(set->IsStreamOpen(stream));
    EXPECT_EQ(set->GetBudget(), cache) << "the closed stream holds no block";
    BIG_Close();
    // The stream belongs to the open archive: closing it leaves none to return.
    EXPECT_EQ(BIG_GetReadAheadStream(), nullptr);
}

// The file loses its tail after the archive checked its records: the stream
// ends early and the read stops with the archive's read error, not a hang.
TEST_F(StreamTest, AFileCutShortStopsTheReadWithAnError) {
    Files files{{0x11, Pattern(600000, 3)}, {0x22, Pattern(600000, 4)}};
    StreamGroupWriter group;
    group.SetCodings({BlockCoding::Stored});
    for (const auto &[key, data] : files) group.AddFile(key, data);
    ArchiveWriter writer;
    writer.AddFile(kStreamedGroup, group.Build());
    Open(writer);
    // Cuts the file after the open has checked its full size. The lost 300000 bytes lie in the
    // second file's half of the data, so the first still reads whole.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 300000);
    LOA_gb_SpeedMode = true;
    LOA_BeginLoadKey(kStreamedKey, 0);
    EXPECT_EQ(Fetch(0x11), files[0].second);
    try {
        Fetch(0x22);
        ADD_FAILURE() << "read past the file's end";
    } catch (const Fatal &fatal) {
        EXPECT_EQ(fatal.message, "Error while reading file");
    }
}

TEST_F(StreamTest, RequestLargerThanTheBufferStopsWithItsText) {
    // The child runs the test afresh: a forked copy would lack the file
    // device's reader thread that the read-ahead stream waits on.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    OpenStream({{0x11, Pattern(0x100001, 7)}});
    // Lets the fatal stop end the child process with its exit code instead of throwing.
    BIG_SetFatalHook(nullptr);
    setenv("VANTOR_MSGBOX_ANSWERS", "ok", 1);
    EXPECT_EXIT(Fetch(0x11), ::testing::ExitedWithCode(255),
                "Decompression Buffer not big enough. Need 1048577 bytes to go through decompression.");
    unsetenv("VANTOR_MSGBOX_ANSWERS");
}

} // namespace
