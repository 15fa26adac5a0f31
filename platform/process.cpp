/*
 * Launches a child and relays its error output while polling for its end. OpenErrorPipe must
 * precede Start, because the child takes over the write end at the fork and the parent then drops
 * its own copy. PumpErrors and HasEnded are independent: text may remain in the pipe after the
 * child has ended.
 */
#include "platform/process.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace plat {

ChildProcess::~ChildProcess() {
    if (m_read >= 0) close(m_read);
    if (m_write >= 0) close(m_write);
}

bool ChildProcess::OpenErrorPipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    m_read = fds[0];
    m_write = fds[1];
    // Affects the parent's read end only; the child's writes still block when the pipe is full.
    fcntl(m_read, F_SETFL, O_NONBLOCK);
    return true;
}

bool ChildProcess::Start(const std::string &program, const std::vector<std::string> &args) {
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &arg : args) argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        // The duplicate lacks close-on-exec, so it survives execv while the original pipe
        // descriptors close.
        if (m_write >= 0) dup2(m_write, STDERR_FILENO);
        execv(program.c_str(), argv.data());
        std::fprintf(stderr, "vantor-launcher: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
        // Skips exit handlers and the flushing of stdio buffers copied from the parent.
        _exit(127);
    }
    // Only the child writes: the pipe ends when the child (and what it left) closes it.
    int error = errno;
    if (m_write >= 0) close(m_write);
    m_write = -1;
    // close may change errno, which must still explain a failed fork.
    errno = error;
    m_pid = pid;
    return pid >= 0;
}

bool ChildProcess::PumpErrors(std::string &text) {
    char buffer[4096];
    for (;;) {
        ssize_t n = read(m_read, buffer, sizeof buffer);
        if (n > 0) {
            if (write(STDERR_FILENO, buffer, size_t(n)) < 0) {
                // This process's own standard error is gone: the text is still kept.
            }
            text.append(buffer, size_t(n));
            continue;
        }
        // Zero bytes means the pipe has ended; EAGAIN only means nothing is waiting now.
        return n < 0 && (errno == EAGAIN || errno == EINTR);
    }
}

bool ChildProcess::HasEnded(ChildEnd &end) {
    int status = 0;
    pid_t done = waitpid(m_pid, &status, WNOHANG);
    // This reaps the child, so keep the first result: a later call would find no child and report
    // -1.
    if (done == m_pid) {
        end = {WIFSIGNALED(status), WIFSIGNALED(status) ? WTERMSIG(status) : 0,
               WIFEXITED(status) ? WEXITSTATUS(status) : -1};
        return true;
    }
    if (done < 0 && errno != EINTR) {
        end = {false, 0, -1};
        return true;
    }
    return false;
}

void SleepMilliseconds(int milliseconds) { usleep(useconds_t(milliseconds) * 1000); }

} // namespace plat
