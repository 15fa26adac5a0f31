// Shared by the archive tests: a temporary archive file written with the data
// kit, and a fatal hook that turns the archive's fatal stop into an exception so
// one test can check many bad inputs (the real stop is checked by death tests).
#pragma once

#include "sdk/BIGfiles/BIGcomp.h"
#include "sdk/BIGfiles/BIGio.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/BIGread.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "tools/datakit/archive_writer.h"
#include "tools/datakit/streamgroup_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace bigtest {

struct Fatal {
    std::string message;
    std::string detail;
};

inline void ThrowFatal(const char *message, const char *detail) { throw Fatal{message, detail ? detail : ""}; }

inline std::vector<uint8_t> Bytes(const std::string &text) { return {text.begin(), text.end()}; }

inline std::vector<uint8_t> Pattern(size_t size, uint32_t seed) {
    std::vector<uint8_t> data(size);
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        data[i] = i % 97 == 0 ? uint8_t(x >> 24) : uint8_t(i / 16 * (seed | 1)); // runs with some noise
    }
    return data;
}

// Opens archives from temporary files and leaves the module closed and the
// switches as found.
// The archive's shared read buffer outlives every read; it is given back as at quit.
inline void ReleaseReadBuffer() {
    auto quitLink = BIG_gst_Links.pfnb_QuitRequested;
    BIG_gst_Links.pfnb_QuitRequested = [] { return true; };
    BIG_FreeTempBuffers();
    BIG_gst_Links.pfnb_QuitRequested = quitLink;
}

// The running test's temporary archive file.
inline std::filesystem::path TestArchivePath() {
    return std::filesystem::temp_directory_path() /
           ("vantor_big_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".bf");
}

// Closes the archive module and its stream, puts the switches back and
// removes the file.
inline void CloseTestArchive(const std::filesystem::path &path) {
    LOA_ResetStream();
    ReleaseReadBuffer();
    BIG_Close();
    BIG_SetFatalHook(nullptr);
    BIG_gb_SwapBytes = false;
    LOA_gb_SpeedMode = false;
    BIG_SetVersionIndex(1);
    std::filesystem::remove(path);
}

class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = TestArchivePath();
        BIG_SetFatalHook(ThrowFatal);
    }
    void TearDown() override { CloseTestArchive(path); }
    void WriteImage(const std::vector<uint8_t> &image) {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(image.data()), image.size());
    }
    void Open(const datakit::ArchiveWriter &writer) {
        ASSERT_TRUE(writer.Write(path.string()));
        BIG_Open(path.c_str());
    }
    // The fatal message that opening the image gives, or "" when it opens.
    std::string OpenFailure(const std::vector<uint8_t> &image) {
        WriteImage(image);
        try {
            BIG_Open(path.c_str());
        } catch (const Fatal &fatal) {
            BIG_Close();
            return fatal.message;
        }
        return "";
    }
    // Opens an archive holding one stream group built from the files, under the
    // group key of kStreamedKey (variant 0), and opens that group.
    void OpenStream(const std::vector<std::pair<uint32_t, std::vector<uint8_t>>> &files,
                    datakit::ByteOrder order = datakit::ByteOrder::Little) {
        datakit::StreamGroupWriter group(order, 1000);
        group.SetCodings({datakit::BlockCoding::Lzo, datakit::BlockCoding::DoubleLzo, datakit::BlockCoding::Stored});
        for (const auto &[key, data] : files) group.AddFile(key, data);
        datakit::ArchiveWriter writer(order);
        writer.AddFile(kStreamedGroup, group.Build());
        BIG_gb_SwapBytes = order == datakit::ByteOrder::Big;
        Open(writer);
        LOA_gb_SpeedMode = true;
        LOA_BeginLoadKey(kStreamedKey, 0);
        ASSERT_TRUE(LOA_IsStreaming());
    }
    static constexpr uint32_t kStreamedKey = 0x0D0A899F;
    static constexpr uint32_t kStreamedGroup = 0xFF0D899F;
    std::filesystem::path path;
};

// An archive test with the key loader open for the test's whole length.
class KeyLoaderArchiveTest : public ArchiveTest {
protected:
    void SetUp() override {
        ArchiveTest::SetUp();
        LOA_Init();
    }
    void TearDown() override {
        LOA_Close();
        ArchiveTest::TearDown();
    }
};

} // namespace bigtest
