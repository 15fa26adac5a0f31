/*
 * Represents each named object as a small file mapped into memory, with byte locks deciding who
 * creates it and whether it is still held. Open takes the guard, tests for other holders, prepares
 * and maps the file, then becomes a holder before letting the guard go. The event methods
 * afterwards touch only the mapped word, without any file lock, and do nothing when no object is
 * open.
 */
#include "platform/named_object.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace plat {

// The layout is read by every process sharing the file, so they must all agree on it. The kind
// keeps a mutex and an event from sharing one name.
struct NamedObject::Shared {
    uint32_t kind;
    uint32_t signalled;
};

namespace {

constexpr off_t kGuardByte = 0;  // held exclusively while an object is created or opened
constexpr off_t kHolderByte = 1; // every holder keeps a shared lock on it

// Open-file-description locks conflict between separate opens even inside one process, so two
// handles there behave like two processes.
bool Lock(int fd, short type, off_t byte, bool wait) {
    struct flock lock{};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    int result;
    do {
        result = fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

bool PrivateFolder(const std::string &path, bool create) {
    // The result is ignored because the folder may already exist; the checks below decide. lstat
    // makes a symbolic link fail them.
    if (create) mkdir(path.c_str(), 0700);
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
           (info.st_mode & 077) == 0;
}

// The name becomes a file name, so a slash or a dot entry would lead out of the folder.
bool ValidName(const char *name) {
    if (!name || !*name || std::strlen(name) > 200) return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    return std::strchr(name, '/') == nullptr;
}

std::atomic_ref<uint32_t> Word(uint32_t &word) { return std::atomic_ref<uint32_t>(word); }

long Futex(uint32_t *word, int op, uint32_t value, const timespec *timeout) {
    return syscall(SYS_futex, word, op, value, timeout, nullptr, 0);
}

} // namespace

std::string NamedObjectFolder() {
    if (const char *folder = std::getenv("VANTOR_NAMESPACE")) return folder;
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && PrivateFolder(runtime, false)) return std::string(runtime) + "/vantor";
    return "/tmp/vantor-" + std::to_string(getuid());
}

bool NamedObject::Open(const char *name, uint32_t kind, bool initiallySignalled) {
    Close();
    m_error = EINVAL;
    std::string folder = NamedObjectFolder();
    if (!ValidName(name)) return false;
    m_error = EACCES;
    if (!PrivateFolder(folder, true)) return false;
    std::string path = folder + "/" + name;
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        m_error = errno;
        return false;
    }
    struct stat info;
    bool usable = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == getuid() && Lock(fd, F_WRLCK, kGuardByte, true);
    bool created = false;
    if (usable) {
        // Succeeds only when nobody holds the object. Close leaves the file on disk, so an
        // unlocked leftover counts as a new object.
        created = Lock(fd, F_WRLCK, kHolderByte, false);
        // Cutting to zero first discards a former object's state; growing again fills the file
        // with zeros.
        if (created) usable = ftruncate(fd, 0) == 0 && ftruncate(fd, sizeof(Shared)) == 0;
        else usable = fstat(fd, &info) == 0 && size_t(info.st_size) >= sizeof(Shared);
    }
    void *map = usable ? mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
    Shared *state = map == MAP_FAILED ? nullptr : static_cast<Shared *>(map);
    if (state && created) {
        state->kind = kind;
        Word(state->signalled).store(initiallySignalled ? 1 : 0);
    }
    // A new object's exclusive lock turns into a holder's shared lock in one step.
    bool held = state && state->kind == kind && Lock(fd, F_RDLCK, kHolderByte, !created);
    // Released only after the state is written and the shared lock taken, so the next opener
    // cannot see a half-made object.
    Lock(fd, F_UNLCK, kGuardByte, false);
    if (!held) {
        // A file that was mapped but not held, as when the name belongs to the other kind, reports
        // EEXIST.
        m_error = state ? EEXIST : errno ? errno : EIO;
        if (state) munmap(state, sizeof(Shared));
        close(fd);
        return false;
    }
    m_fd = fd;
    m_state = state;
    m_existed = !created;
    m_error = 0;
    return true;
}

void NamedObject::Close() {
    if (m_state) munmap(m_state, sizeof(Shared));
    if (m_fd >= 0) close(m_fd); // drops the holder's lock
    m_state = nullptr;
    m_fd = -1;
    m_existed = false;
}

void NamedEvent::Set() {
    if (!m_state) return;
    Word(m_state->signalled).store(1);
    // The store must come before the wake, or a woken waiter could read 0 and sleep again.
    Futex(&m_state->signalled, FUTEX_WAKE, INT_MAX, nullptr);
}

void NamedEvent::Reset() {
    if (m_state) Word(m_state->signalled).store(0);
}

bool NamedEvent::Wait(unsigned timeoutMs) {
    if (!m_state) return false;
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += timeoutMs / 1000;
    deadline.tv_nsec += long(timeoutMs % 1000) * 1000000;
    // Carries into seconds: 700 ms past a second plus a 1500 ms timeout gives 1200000000 ns, kept
    // as one more second and 200000000 ns.
    if (deadline.tv_nsec >= 1000000000) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000;
    }
    while (Word(m_state->signalled).load() == 0) {
        timespec now, left;
        clock_gettime(CLOCK_MONOTONIC, &now);
        left.tv_sec = deadline.tv_sec - now.tv_sec;
        left.tv_nsec = deadline.tv_nsec - now.tv_nsec;
        if (left.tv_nsec < 0) {
            left.tv_sec -= 1;
            left.tv_nsec += 1000000000;
        }
        if (left.tv_sec < 0) return false;
        // The kernel sleeps only if the word is still 0, so a Set just after the load is not
        // missed. Wakes, interruptions and time-outs all return to the loop, which checks the word
        // and the remaining time afresh.
        Futex(&m_state->signalled, FUTEX_WAIT, 0, &left);
    }
    return true;
}

} // namespace plat
