/*
 * Exercises named mutexes and events that processes share through a folder named by an environment
 * variable. Each test points that variable at a path in its own temporary folder. Cross-process
 * cases fork a holder that owns one mutex and one event and echoes commands through a pair of
 * pipes, so the test goes on after the child has acted. StartHolder has to run before Command, and
 * WaitChild must follow a quit or a kill before the test checks that the objects are gone.
 */
#include "platform/named_object.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Every test gets its own namespace folder; a child process holds objects and
// obeys one-byte commands on a pipe.
class NamedObjects : public ::testing::Test {
protected:
    // Declared before folder, whose initialiser reads it.
    TempFolder dir;
    std::string folder = dir / "ns";
    void SetUp() override { setenv("VANTOR_NAMESPACE", folder.c_str(), 1); }
    void TearDown() override {
        // WaitChild resets m_child to -1, so a reaped holder is skipped here; kill with -1 would
        // signal every process the user may signal.
        if (m_child > 0) {
            kill(m_child, SIGKILL);
            waitpid(m_child, nullptr, 0);
        }
        unsetenv("VANTOR_NAMESPACE");
    }

    // Starts a child that creates a mutex and an event named NAME, reports
    // "c" (created) or "e" (existed), then serves: 's' set the event, 'q' exit.
    void StartHolder(const char *name) {
        int toChild[2], toParent[2];
        ASSERT_EQ(pipe(toChild), 0);
        ASSERT_EQ(pipe(toParent), 0);
        m_child = fork();
        ASSERT_GE(m_child, 0);
        if (m_child == 0) {
            // Constructed after the fork, so these handles belong to the child.
            plat::NamedMutex mutex;
            plat::NamedEvent event;
            bool ok = mutex.Create(name) && event.Create((std::string(name) + "_EV").c_str(), false);
            // 'x' stands for a failed Create, and Existed is asked of the mutex alone. Both 'x'
            // and 'e' fail the parent's check for 'c'.
            char reply = !ok ? 'x' : mutex.Existed() ? 'e' : 'c';
            (void)!write(toParent[1], &reply, 1);
            char command;
            while (read(toChild[0], &command, 1) == 1) {
                if (command == 's') event.Set();
                // Leaves before the echo below, which is why Command reads no reply for 'q'.
                if (command == 'q') break;
                (void)!write(toParent[1], &command, 1);
            }
            // Skips destructors and the test runner's exit handlers, so it is the end of the
            // process, not a Close call, that has to free the objects.
            _exit(0);
        }
        m_command = toChild[1];
        m_reply = toParent[0];
        // Blocks until the child has tried both creates, so the objects exist once 'c' arrives.
        EXPECT_EQ(Reply(), 'c');
    }
    void Command(char command) {
        ASSERT_EQ(write(m_command, &command, 1), 1);
        if (command != 'q') {
            EXPECT_EQ(Reply(), command);
        }
    }
    // Gives 0 on end of file or error, a value that matches no command.
    char Reply() {
        char reply = 0;
        return read(m_reply, &reply, 1) == 1 ? reply : 0;
    }
    // waitpid returns after the child has ended, so a later Create cannot race with its exit.
    void WaitChild() {
        waitpid(m_child, nullptr, 0);
        m_child = -1;
    }
    pid_t m_child = -1;
    int m_command = -1, m_reply = -1;
};

TEST_F(NamedObjects, shouldExistExactlyWhileAHolderLives) {
    plat::NamedMutex first;
    ASSERT_TRUE(first.Create("QOR_Game"));
    EXPECT_FALSE(first.Existed());
    plat::NamedMutex second;
    ASSERT_TRUE(second.Create("QOR_Game"));
    EXPECT_TRUE(second.Existed());
    first.Close();
    second.Close();
    plat::NamedMutex third;
    ASSERT_TRUE(third.Create("QOR_Game"));
    EXPECT_FALSE(third.Existed()) << "the last close ends the object";
}

TEST_F(NamedObjects, shouldBeSharedWithAnotherProcessAndVanishWhenItExitsOrDies) {
    StartHolder("QOR_Launcher");
    {
        // The inner scope drops this handle before the holder quits; kept open, it would itself
        // keep the name alive.
        plat::NamedMutex mutex;
        ASSERT_TRUE(mutex.Create("QOR_Launcher"));
        EXPECT_TRUE(mutex.Existed());
    }
    Command('q');
    WaitChild();
    {
        plat::NamedMutex mutex;
        ASSERT_TRUE(mutex.Create("QOR_Launcher"));
        EXPECT_FALSE(mutex.Existed()) << "an exited holder no longer keeps it";
    }
    StartHolder("QOR_Launcher");
    kill(m_child, SIGKILL);
    WaitChild();
    plat::NamedMutex mutex;
    ASSERT_TRUE(mutex.Create("QOR_Launcher"));
    EXPECT_FALSE(mutex.Existed()) << "a killed holder no longer keeps it";
}

TEST_F(NamedObjects, shouldCarryEventStateBetweenProcesses) {
    StartHolder("QOR_Watchdog");
    plat::NamedEvent event;
    // The holder created the event unset, so asking for true here shows which initial state wins.
    ASSERT_TRUE(event.Create("QOR_Watchdog_EV", true));
    EXPECT_TRUE(event.Existed());
    EXPECT_FALSE(event.Wait(5)) << "the existing object keeps its state, not the new initial one";
    // The echo comes after Set in the child, so the next wait can use a zero timeout.
    Command('s');
    EXPECT_TRUE(event.Wait(0));
    EXPECT_TRUE(event.Wait(0)) << "manual reset: stays set";
    event.Reset();
    EXPECT_FALSE(event.Wait(20));
    Command('s');
    EXPECT_TRUE(event.Wait(1000));
}

TEST_F(NamedObjects, shouldWakeAWaiterWhenSet) {
    plat::NamedEvent event;
    ASSERT_TRUE(event.Create("Heartbeat", false));
    StartHolder("Heartbeat_Other");
    pid_t setter = fork();
    ASSERT_GE(setter, 0);
    if (setter == 0) {
        // Gives the parent 50 ms to block in Wait first; its limit of 5000 ms leaves room for a
        // slow machine.
        usleep(50000);
        plat::NamedEvent same;
        if (same.Create("Heartbeat", false)) same.Set();
        _exit(0);
    }
    EXPECT_TRUE(event.Wait(5000));
    waitpid(setter, nullptr, 0);
}

TEST_F(NamedObjects, shouldKeepObjectsPrivateToTheUser) {
    plat::NamedEvent event;
    ASSERT_TRUE(event.Create("QOR_Watchdog", true));
    struct stat info;
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((folder + "/QOR_Watchdog").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    event.Close();

    std::string open = dir / "open";
    mkdir(open.c_str(), 0755);
    setenv("VANTOR_NAMESPACE", open.c_str(), 1);
    plat::NamedMutex refused;
    EXPECT_FALSE(refused.Create("QOR_Game")) << "a folder others can enter is refused";
    EXPECT_NE(refused.LastError(), 0);
}

TEST_F(NamedObjects, shouldRefuseBadNamesAndMixedKinds) {
    // Object names become file names in the folder, so these would name the folder itself or a
    // path elsewhere.
    for (const char *name : {"", "a/b", "..", "."}) {
        plat::NamedMutex mutex;
        EXPECT_FALSE(mutex.Create(name)) << name;
    }
    plat::NamedMutex mutex;
    ASSERT_TRUE(mutex.Create("Shared"));
    plat::NamedEvent event;
    EXPECT_FALSE(event.Create("Shared", false)) << "a mutex name is taken for events";
}

} // namespace
