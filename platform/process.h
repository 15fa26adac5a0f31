// A child program for the launcher: started with its standard error on a pipe
// that the parent drains without waiting, and watched until it ends.
#pragma once

#include <string>
#include <vector>

namespace plat {

// How a child ended: by a signal (its number) or by exiting (its status).
struct ChildEnd {
    bool b_Signalled;
    int i_Signal;
    int i_ExitStatus;
};

class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;
    ~ChildProcess();

    // Makes the pipe for the child's standard error; false (errno set) when it cannot.
    bool OpenErrorPipe();
    // Starts PROGRAM with ARGS, its standard error on the pipe; false (errno
    // set) when no process could be made. A program that cannot be run prints
    // why and exits with status 127.
    bool Start(const std::string &program, const std::vector<std::string> &args);
    // Reads what the child wrote without waiting, passing it on to this
    // process's standard error; false once every writer has closed the pipe.
    bool PumpErrors(std::string &text);
    // True with how it ended once the child has ended; false while it runs.
    // A failed wait counts as an end with exit status -1.
    bool HasEnded(ChildEnd &end);

private:
    int m_read = -1;
    int m_write = -1;
    int m_pid = -1;
};

// Sleeps for the given milliseconds.
void SleepMilliseconds(int milliseconds);

} // namespace plat
