/*
 * Builds archives in memory with ArchiveWriter, opens them through the fixture and checks what the
 * reader returns. The first tests pin the stored layout and then read files by key, through
 * redirects and in both byte orders. Later ones damage single words of a good image and expect the
 * fatal stop, which arrives here as a thrown Fatal carrying the message. The reader keeps its
 * state in globals such as BIG_gst, the swap switch and the version index, so these must be set
 * before the call that depends on them. A read goes from key to position to data.
 */
#include "big_test_support.h"

#include "base/memory/allocator.h"
#include "sdk/BIGfiles/BIGindex.h"
#include "sdk/BIGfiles/BIGread.h"

#include <cstring>
#include <map>

namespace {

using bigtest::ArchiveTest;
using bigtest::Bytes;
using bigtest::Fatal;
using bigtest::Pattern;
using datakit::ArchiveWriter;
using datakit::ByteOrder;

// Reads in the host's byte order and does no bounds check, so the caller must leave four bytes
// after the offset. The copy avoids an unaligned access.
uint32_t WordAt(const std::vector<uint8_t> &image, size_t at) {
    uint32_t v;
    std::memcpy(&v, image.data() + at, 4);
    return v;
}

void PutAt(std::vector<uint8_t> &image, size_t at, uint32_t v) { std::memcpy(image.data() + at, &v, 4); }

// Three chained FATs holding an empty entry, a key listed twice, an empty file
// and redirects.
struct SampleArchive {
    // The content expected for a key. The second 0x100 goes straight to the writer, so this map
    // keeps "alpha" for it.
    std::map<uint32_t, std::vector<uint8_t>> files;
    ArchiveWriter writer;

    // The three tables hold 3, 3 and 5 entries, 11 in all and 10 without the empty one; the tests
    // below rely on these counts.
    explicit SampleArchive(ByteOrder order = ByteOrder::Little) : writer(order) {
        Add(0x100, Bytes("alpha"));
        writer.AddEmptyEntry();
        Add(0x200, Pattern(300, 2));
        writer.StartFat();
        Add(0x300, {});
        writer.AddFile(0x100, Bytes("second alpha"));
        writer.AddRedirect(0x400, {0x500, 0x600, 0x700});
        writer.StartFat();
        Add(0x500, Pattern(5000, 5));
        Add(0x600, Bytes("six"));
        Add(0x700, Bytes("seven"));
        writer.AddRedirect(0x401, {0x500, 0, 0, 0, 0, 0x600});
        writer.AddRedirect(0x402, {0x999});
        writer.SetStartKey(0xABCD);
    }
    void Add(uint32_t key, std::vector<uint8_t> data) {
        files[key] = data;
        writer.AddFile(key, std::move(data));
    }
};

std::vector<uint8_t> ReadKey(uint32_t key, int follow = 1) {
    // The odd start value exposes a read that leaves the length unset. The bytes are copied out
    // because the next read may reuse the shared buffer.
    uint32_t length = 0xDEAD;
    auto *data = static_cast<uint8_t *>(BIG_ReadFileAtPos(BIG_FindKeyPosition(key), &length, follow));
    return {data, data + length};
}

TEST_F(ArchiveTest, HeaderAndFirstDescriptorHaveTheStoredLayout) {
    std::vector<uint8_t> image = SampleArchive().writer.Build();
    EXPECT_EQ(std::memcmp(image.data(), "BIG\0", 4), 0);
    EXPECT_EQ(WordAt(image, 8), 11u);      // word 2: every table entry, the empty one included
    EXPECT_EQ(WordAt(image, 36), 3u);      // word 9: FAT count
    EXPECT_EQ(WordAt(image, 40), 0xABCDu); // word 10: start key
    // The header is 11 words, 44 bytes, and a descriptor takes 24, which puts the first table at
    // 44 + 24 = 68.
    EXPECT_EQ(WordAt(image, 44), 3u);      // first descriptor right behind the header
    EXPECT_EQ(WordAt(image, 44 + 8), 68u); // its table right behind it
    // The chain word names the next table, not its descriptor. The descriptor starts 24 bytes
    // earlier, and its own table word, 8 bytes in, must give the same position.
    uint32_t next = WordAt(image, 44 + 12);
    EXPECT_EQ(WordAt(image, next - 24 + 8), next) << "the next descriptor precedes the table it names";
    // An entry is a position word and then a key word, 8 bytes together, so this is the key of the
    // second entry.
    EXPECT_EQ(WordAt(image, 68 + 8 + 4), 0xFFFFFFFFu) << "empty entry";
}

TEST_F(ArchiveTest, EveryFileReadsBackByteForByte) {
    SampleArchive sample;
    Open(sample.writer);
    EXPECT_EQ(BIG_gst.st_ToSave.ul_StartKey, 0xABCDu);
    for (const auto &[key, data] : sample.files) {
        if (key == 0x100) continue; // listed twice, checked below
        EXPECT_EQ(ReadKey(key), data) << std::hex << key;
        uint32_t length;
        auto *shared = static_cast<uint8_t *>(BIG_ReadFileAtPos(BIG_FindKeyPosition(key), &length, 1));
        EXPECT_EQ(shared[length], 0) << "data is followed by a zero byte";
        void *block = BIG_ReadFileAtPosAlloc(BIG_FindKeyPosition(key), &length, 1);
        ASSERT_EQ(length, data.size());
        // An empty file yields no block at all, so there is nothing to compare or free.
        if (data.empty()) {
            EXPECT_EQ(block, nullptr);
        } else {
            EXPECT_EQ(std::memcmp(block, data.data(), length), 0);
            Mem_Free(block);
        }
        EXPECT_EQ(BIG_ReadLengthAtPos(BIG_FindKeyPosition(key)), data.size());
    }
    // A raw read starts at the record itself, so it returns the length word in front of the data:
    // 3 for "six".
    std::vector<uint8_t> tail(4);
    BIG_ReadDataAtPos(BIG_FindKeyPosition(0x600), tail.data(), 4);
    EXPECT_EQ(tail, (std::vector<uint8_t>{3, 0, 0, 0}));
}

TEST_F(ArchiveTest, KeyTableSkipsEmptyEntriesAndKeepsDuplicates) {
    SampleArchive sample;
    Open(sample.writer);
    const LOA_tdst_Table &keys = BIG_gst.st_KeyTable;
    // Eleven stored entries less the empty one. The ascending order checked below lets equal keys
    // stand side by side.
    ASSERT_EQ(keys.i_Count, 10);
    int alphas = 0;
    for (int i = 0; i < keys.i_Count; ++i) {
        EXPECT_NE(keys.p_Pairs[i].ul_Key, 0xFFFFFFFFu);
        if (i) {
            EXPECT_LE(keys.p_Pairs[i - 1].ul_Key, keys.p_Pairs[i].ul_Key);
        }
        alphas += keys.p_Pairs[i].ul_Key == 0x100;
    }
    EXPECT_EQ(alphas, 2);
    std::vector<uint8_t> found = ReadKey(0x100);
    EXPECT_TRUE(found == Bytes("alpha") || found == Bytes("second alpha"));
    // With the switch on, an unknown key comes back as its own index, while the position lookup
    // still reports it as missing.
    EXPECT_EQ(BIG_FindKeyIndex(0x12345), 0x12345u) << "compiled-code switch on";
    EXPECT_EQ(BIG_FindKeyPosition(0x12345), 0xFFFFFFFFu);
    AI_gb_CompiledScripts = 0;
    EXPECT_EQ(BIG_FindKeyIndex(0x12345), 0xFFFFFFFFu);
    // Set back to 1, the value the first lookup above relies on.
    AI_gb_CompiledScripts = 1;
}

TEST_F(ArchiveTest, RedirectsPickTheEntryOfTheVersionIndex) {
    SampleArchive sample;
    Open(sample.writer);
    // Each row sets the version index and reads the redirect's key; the expected bytes belong to
    // the entry chosen. An index past the table or an entry with key 0 falls back to entry 0.
    struct Case {
        int version;
        uint32_t key;
        std::vector<uint8_t> expected;
    } cases[] = {
        {4, 0x400, sample.files[0x500]}, // index beyond three entries: entry 0
        {1, 0x400, Bytes("six")},
        {2, 0x400, Bytes("seven")},
        {4, 0x401, sample.files[0x500]}, // entry 4 holds key 0: entry 0
        {5, 0x401, Bytes("six")},
        {0, 0x402, {}}, // names a key the archive lacks: the table with length 0
    };
    for (const Case &c : cases) {
        BIG_SetVersionIndex(c.version);
        EXPECT_EQ(ReadKey(c.key), c.expected) << std::hex << c.key << " version " << c.version;
    }
    uint32_t length;
    auto *table = static_cast<uint8_t *>(BIG_ReadFileAtPos(BIG_FindKeyPosition(0x400), &length, 0));
    // Three entries of 8 bytes each make 24, so entry 1 starts at byte 8 and its key is 0x600.
    ASSERT_EQ(length, 24u);
    EXPECT_EQ(BIG_Get32(table + 8), 0x600u) << "follow 0 gives the table itself";
    // A null table or a length of 0 selects nothing and gives the missing-key value.
    EXPECT_EQ(BIG_SelectRedirect(nullptr, 8), 0xFFFFFFFFu);
    EXPECT_EQ(BIG_SelectRedirect(table, 0), 0xFFFFFFFFu);
    // Index 4 lies beyond the three entries, so the allocating reader must also fall back to entry
    // 0, the 5000-byte file.
    BIG_SetVersionIndex(4);
    void *block = BIG_ReadFileAtPosAlloc(BIG_FindKeyPosition(0x400), &length, 1);
    EXPECT_EQ(length, 5000u);
    EXPECT_EQ(std::memcmp(block, sample.files[0x500].data(), length), 0);
    Mem_Free(block);
}

TEST_F(ArchiveTest, EmptyRecordAndSharedBufferGrowth) {
    SampleArchive sample;
    Open(sample.writer);
    // The non-zero start value shows that the reader writes 0 for an empty record. The pointer
    // still refers to a readable zero byte.
    uint32_t length = 7;
    auto *data = static_cast<char *>(BIG_ReadFileAtPos(BIG_FindKeyPosition(0x300), &length, 1));
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(data[0], 0);
    void *big = BIG_GetReadBuffer(100);
    EXPECT_EQ(BIG_GetReadBuffer(10), big) << "the buffer never shrinks";
}

TEST_F(ArchiveTest, BigEndianArchiveReadsWithTheSwapSwitch) {
    SampleArchive sample(ByteOrder::Big);
    std::vector<uint8_t> image = sample.writer.Build();
    // Read in the host's order, the count 3 appears byte-swapped, which proves that the image
    // really is big-endian.
    EXPECT_EQ(WordAt(image, 36), __builtin_bswap32(3u));
    // Must be on before opening, since the header and the tables are already read there.
    BIG_gb_SwapBytes = true;
    Open(sample.writer);
    EXPECT_EQ(BIG_gst.st_ToSave.ul_NumFat, 3u);
    // File contents are plain bytes and come back unswapped; the redirect below shows that the
    // keys inside a table do get swapped.
    EXPECT_EQ(ReadKey(0x200), sample.files[0x200]);
    BIG_SetVersionIndex(2);
    EXPECT_EQ(ReadKey(0x400), Bytes("seven"));
}

TEST_F(ArchiveTest, IndexFilesAreReadAtOpen) {
    for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        ArchiveWriter writer(order);
        writer.AddFile(0x10, Bytes("x"));
        writer.SetStreamingIndex({{0xFF0D899F, 1234}, {0xFF000001, 99}});
        // The keys are given out of order, so the lookups below cannot depend on the order of
        // writing. The list for 0x22 is empty: it must be found with count 0, unlike 0x66, which
        // is absent.
        writer.SetWorldListIndex({{0x77, {1, 2, 3}}, {0x22, {}}, {0x55, {9}}});
        BIG_gb_SwapBytes = order == ByteOrder::Big;
        Open(writer);
        EXPECT_EQ(BIG_StreamIndexSize(0xFF0D899F), 1234);
        EXPECT_EQ(BIG_StreamIndexSize(0xFF000001), 99);
        EXPECT_EQ(BIG_StreamIndexSize(0xFF000002), -1);
        BIG_tdst_WorldList list;
        ASSERT_TRUE(BIG_FindWorldListIndex(0x77, &list));
        EXPECT_EQ(std::vector<uint32_t>(list.pul_Keys, list.pul_Keys + list.ul_Count),
                  (std::vector<uint32_t>{1, 2, 3}));
        ASSERT_TRUE(BIG_FindWorldListIndex(0x22, &list));
        EXPECT_EQ(list.ul_Count, 0u);
        ASSERT_TRUE(BIG_FindWorldListIndex(0x55, &list));
        EXPECT_EQ(list.pul_Keys[0], 9u);
        EXPECT_FALSE(BIG_FindWorldListIndex(0x66, &list));
        // The next round opens another archive in the other byte order, so this one is closed
        // first.
        BIG_Close();
    }
}

// Damaged archives: each ends in the fatal stop with a clear message and reads
// nothing outside the file.
TEST_F(ArchiveTest, DamagedArchivesStopWithAClearError) {
    std::vector<uint8_t> good = SampleArchive().writer.Build();
    // Position of the second table. Its descriptor starts 24 bytes before it, which the last case
    // uses to damage that table's count.
    uint32_t firstNext = WordAt(good, 44 + 12);
    // Several counts are chosen so that a 32-bit product would wrap: 0x20000000 entries of 8 bytes
    // come to exactly 2^32, which would look like a size of 0.
    struct Case {
        const char *name;
        void (*damage)(std::vector<uint8_t> &, uint32_t next);
        const char *message;
    } cases[] = {
        {"bad magic", [](auto &i, uint32_t) { i[0] = 'X'; }, "Big file corrupt"},
        {"short header", [](auto &i, uint32_t) { i.resize(40); }, "Error while reading file"},
        {"FAT count larger than the file", [](auto &i, uint32_t) { PutAt(i, 36, 0x10000000); }, "Big file corrupt"},
        {"file count larger than the file", [](auto &i, uint32_t) { PutAt(i, 8, 0xFFFFFFFF); }, "Big file corrupt"},
        {"chain points past the end", [](auto &i, uint32_t) { PutAt(i, 44 + 12, 0x7FFFFFF0); }, "Big file corrupt"},
        {"chain points before the header", [](auto &i, uint32_t) { PutAt(i, 44 + 12, 8); }, "Big file corrupt"},
        {"table outside the file", [](auto &i, uint32_t) { PutAt(i, 44 + 8, 0xFFFFFF00); }, "Big file corrupt"},
        {"table count larger than the file", [](auto &i, uint32_t) { PutAt(i, 44, 0x20000000); }, "Big file corrupt"},
        {"later descriptor damaged", [](auto &i, uint32_t next) { PutAt(i, next - 24, 0x40000000); },
         "Big file corrupt"},
    };
    for (const Case &c : cases) {
        // A fresh copy for each case keeps the faults from adding up.
        std::vector<uint8_t> image = good;
        c.damage(image, firstNext);
        EXPECT_EQ(OpenFailure(image), c.message) << c.name;
    }
    // The undamaged image opens, so the failures above come from the damage and not from the
    // image.
    EXPECT_EQ(OpenFailure(good), "");
}

TEST_F(ArchiveTest, DamagedRecordsStopWithAClearError) {
    ArchiveWriter writer;
    writer.AddFile(0x1, Bytes("one"));
    writer.AddRedirect(0x2, {0x2});      // names itself
    writer.AddRedirect(0x3, {0x4});      // 3 -> 4 -> 3
    writer.AddRedirect(0x4, {0x3});
    writer.AddFile(0x5, Bytes("five"));
    std::vector<uint8_t> image = writer.Build();
    // With a single table at 68, the fifth entry starts 4 * 8 bytes in, and its first word is the
    // position of the record.
    uint32_t recordOf5 = WordAt(image, 68 + 4 * 8);
    PutAt(image, recordOf5, 0x7FFFFF00); // length far beyond the file
    WriteImage(image);
    // Opening succeeds because the damage lies in the records, which are looked at only when they
    // are read.
    BIG_Open(path.c_str());
    struct Case {
        uint32_t position;
        const char *message;
    } cases[] = {
        {BIG_FindKeyPosition(0x2), "Big file corrupt"},
        {BIG_FindKeyPosition(0x3), "Big file corrupt"},
        {BIG_FindKeyPosition(0x5), "Error while reading file"}, // read before any allocation
        {0x12345678, "Error while reading file"},              // a position outside the file
        {uint32_t(image.size() - 2), "Error while reading file"}, // a length word cut by the end
    };
    for (const Case &c : cases) {
        // Runs each position through the shared-buffer reader and the allocating one; both must
        // stop with the same text.
        for (int alloc = 0; alloc < 2; ++alloc) {
            uint32_t length;
            try {
                if (alloc) Mem_Free(BIG_ReadFileAtPosAlloc(c.position, &length, 1));
                else BIG_ReadFileAtPos(c.position, &length, 1);
                // Reached only when the read returned instead of throwing.
                ADD_FAILURE() << "position " << c.position << " read";
            } catch (const Fatal &fatal) {
                EXPECT_EQ(fatal.message, c.message);
            }
        }
    }
    // Four bytes are asked for where only two remain.
    EXPECT_THROW(BIG_ReadDataAtPos(uint32_t(image.size() - 2), &recordOf5, 4), Fatal);
    EXPECT_EQ(ReadKey(0x1), Bytes("one")) << "the archive stays usable";
}

TEST_F(ArchiveTest, MissingArchiveStopsWithItsPath) {
    try {
        BIG_Open("/nonexistent/Vantor.BF");
        FAIL();
    } catch (const Fatal &fatal) {
        EXPECT_EQ(fatal.message, "Unable to open file");
        EXPECT_EQ(fatal.detail, "/nonexistent/Vantor.BF");
    }
}

TEST_F(ArchiveTest, ReadOnlyArchiveOpens) {
    SampleArchive sample;
    ASSERT_TRUE(sample.writer.Write(path.string()));
    // With the write permission gone, an open that asked for write access would fail for an
    // ordinary user.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    BIG_Open(path.c_str());
    EXPECT_EQ(ReadKey(0x600), Bytes("six"));
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::owner_write,
              std::filesystem::perms::none)
        << "the archive is never made writable";
}

using ArchiveDeathTest = ArchiveTest;

TEST_F(ArchiveDeathTest, BadMagicEndsTheProcessWithTheFatalBox) {
    std::vector<uint8_t> image = SampleArchive().writer.Build();
    image[1] = 'X';
    WriteImage(image);
    // Without the hook the fatal stop no longer throws but runs on to the message box and the
    // process exit.
    BIG_SetFatalHook(nullptr);
    // Supplies the box's answer in advance so that the child process does not wait for a user.
    setenv("VANTOR_MSGBOX_ANSWERS", "ok", 1);
    // The open runs in a child process; its exit code and its error output are what gets compared.
    EXPECT_EXIT(BIG_Open(path.c_str()), ::testing::ExitedWithCode(255), "Error detected: Big file corrupt");
    unsetenv("VANTOR_MSGBOX_ANSWERS");
}

} // namespace
