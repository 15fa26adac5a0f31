// The file layer under concurrent use: several threads read through their own
// read-ahead streams and file streams while another queues and cancels
// requests on the same device. Run under ThreadSanitizer by scripts/test.
#include "base/file/diskcache.h"
#include "base/file/filemanager.h"
#include "base/file/filesource.h"
#include "base/file/nativedevice.h"
#include "base/file/nativefile.h"
#include "base/file/readahead.h"
#include "base/file/serializer.h"
#include "files_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

using namespace zyl;
using files_test::Pattern;
using files_test::TempDir;

namespace {

// Detects a callback that runs after its request was cancelled. The flag goes up once
// CancelRequest has returned, so a callback that finds it set is late. Both members are atomic
// because the callback can run on a different thread from the one that cancels.
struct CancelProbe {
    std::atomic<bool> m_bCancelled{false};
    std::atomic<int> m_iLateCalls{0};
    static void Arrived(Request *, void *probe) {
        auto *self = static_cast<CancelProbe *>(probe);
        if (self->m_bCancelled.load()) self->m_iLateCalls.fetch_add(1);
    }
};

} // namespace

TEST(FilesConcurrency, ReadersStreamsAndCancellationsTogether) {
    TempDir dir;
    // The 777 extra bytes make a short last block, so with blocks of 256 KiB the file has 13,
    // numbered 0 to 12.
    const std::vector<uint8_t> bytes = Pattern(3 * 1024 * 1024 + 777);
    dir.Write("shared.bin", bytes);
    const std::string path = dir.Virtual("shared.bin");
    FileManager *manager = FileManager::GetInstance();
    ReadAheadSet *set = ReadAheadSet::GetInstance();
    NativeFile *file = manager->Open(path.c_str(), kOpenRead | kOpenExisting);
    // The worker threads only count their failures here. The main thread checks the total after
    // joining them.
    std::atomic<int> mismatches{0};

    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            // The four windows are 512 KiB, 1 MiB, 1.5 MiB and 2 MiB, and they draw on the one
            // budget of the shared set.
            ReadAheadStream *stream = set->CreateStream(file, 512 * 1024 * (t + 1));
            for (uint32_t round = 0; round < 2; ++round) {
                // Each thread and round starts at another place within a block; thread 3 in round
                // 1 starts at 900003 + 77 = 900080.
                uint32_t offset = t * 300001 + round * 77;
                uint32_t length = uint32_t(bytes.size()) - offset;
                set->OpenStream(stream, offset, length);
                std::vector<uint8_t> read(length);
                uint32_t got = 0;
                while (got < length) {
                    got += set->Read(stream, std::min<uint32_t>(length - got, 100000 + t), read.data() + got);
                    set->Update();
                    if (got < length && !set->WaitForData(stream, 0)) break;
                }
                if (got != length || !std::equal(read.begin(), read.end(), bytes.begin() + offset)) ++mismatches;
            }
            set->DestroyStream(stream);
        });
    }
    threads.emplace_back([&] {
        FileStream stream(path.c_str());
        ReadSerializer serializer(&stream);
        // Stops at the last whole value, so the single byte left over from 3146505 is not
        // compared.
        for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
            uint32_t value, expected;
            serializer.Read(&value);
            std::memcpy(&expected, bytes.data() + i, 4);
            if (value != expected) {
                ++mismatches;
                break;
            }
        }
    });
    std::vector<std::unique_ptr<CancelProbe>> probes;
    // The probes are complete before the thread starts, so the vector does not change under it.
    // They also live past the join, which keeps the pointers given to the callbacks valid.
    for (int i = 0; i < 200; ++i) probes.push_back(std::make_unique<CancelProbe>());
    threads.emplace_back([&] {
        for (int i = 0; i < 200; ++i) {
            // With i % 3 equal to 0 the request is cancelled at once, with 1 after it has left the
            // queue, and with 2 after it has finished.
            ReadRequest *request = file->RequestReadNotify(uint32_t(i % 13), 1, CancelProbe::Arrived, probes[i].get());
            // Cancel while queued, while running (as far as it can be caught), and once done.
            while (i % 3 == 1 && request->GetState() == Request::kStateQueued) std::this_thread::yield();
            if (i % 3 == 2) request->Wait(0);
            file->GetDevice()->CancelRequest(request);
            // Set only after CancelRequest returns, so a callback that ran during the cancellation
            // is not counted as late.
            probes[i]->m_bCancelled = true;
        }
    });
    threads.emplace_back([&] {
        for (int i = 0; i < 500; ++i) {
            ResolveRecord record;
            // The result is ignored. The call is here to run path lookups alongside the reads.
            manager->Resolve("sound\\a.bf", record);
            if (!manager->FileExists(path.c_str())) ++mismatches;
        }
    });
    // The checks below and the Release of the shared file need every thread to be finished.
    for (std::thread &thread : threads) thread.join();

    EXPECT_EQ(mismatches.load(), 0);
    for (const auto &probe : probes) EXPECT_EQ(probe->m_iLateCalls.load(), 0);
    // Every stream has been destroyed by now, so a smaller budget would mean that a request never
    // gave its share back.
    EXPECT_EQ(set->GetBudget(), DiskCache::GetInstance()->GetTotalSize());
    file->Release();
}
