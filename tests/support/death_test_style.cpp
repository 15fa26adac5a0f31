// Every test program runs its death tests in the thread-safe style: a test
// that opened an archive leaves the file device's reader threads running,
// and a child forked beside them can wait forever on a lock one of them held.
// The flag is set once the framework has read its own flags.
#include <gtest/gtest.h>

namespace {

class ThreadSafeDeathTests : public testing::Environment {
public:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

testing::Environment *const g_style = testing::AddGlobalTestEnvironment(new ThreadSafeDeathTests);

} // namespace
