// Named mutexes and events shared between processes of one user, with the
// lifetime of Windows kernel objects: an object exists while at least one
// process holds a handle to it, and vanishes when the last holder closes it,
// exits or dies. Creating a name that exists opens the existing object and
// reports that it existed; an event keeps the state of the existing object.
//
// Each name is a file in the user's private folder (see NamedObjectFolder):
// every holder keeps a shared lock on the file (open-file-description locks,
// released by the kernel when the holder dies); the creator is whoever finds
// no lock while holding the file's creation guard. An event's state is a word
// in the shared mapping of the file, waited on with a futex. Mutexes here only
// mark existence: nobody waits on them.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

// The folder holding the named objects of this user: VANTOR_NAMESPACE when set
// (tests give each run its own), else $XDG_RUNTIME_DIR/vantor, else
// /tmp/vantor-<uid>. It is created with mode 0700 and refused unless it is a
// real folder owned by the user and closed to everybody else.
std::string NamedObjectFolder();

class NamedObject {
public:
    NamedObject() = default;
    NamedObject(const NamedObject &) = delete;
    NamedObject &operator=(const NamedObject &) = delete;
    ~NamedObject() { Close(); }

    bool IsValid() const { return m_state != nullptr; }
    bool Existed() const { return m_existed; }
    // Error text of the last failed creation (0 when none): an errno value.
    int LastError() const { return m_error; }
    void Close();

protected:
    struct Shared;
    bool Open(const char *name, uint32_t kind, bool initiallySignalled);
    Shared *m_state = nullptr;

private:
    int m_fd = -1;
    bool m_existed = false;
    int m_error = 0;
};

class NamedMutex : public NamedObject {
public:
    bool Create(const char *name) { return Open(name, 1, false); }
};

// A manual-reset event: once set it stays set until reset.
class NamedEvent : public NamedObject {
public:
    bool Create(const char *name, bool initiallySignalled) { return Open(name, 2, initiallySignalled); }
    void Set();
    void Reset();
    // Waits at most timeoutMs for the event to be set; true when it is set.
    bool Wait(unsigned timeoutMs);
};

} // namespace plat
