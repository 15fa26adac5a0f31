/*
 * Turns system error numbers into typed exceptions that carry the failed resolution's paths, its
 * codes and a counted device reference. ThrowSystemFileError picks a table row, and Throw turns
 * that row's kind into a class. An unresolved virtual path goes straight to Throw, while an
 * overlong one goes through the table. Every copy of an exception owns its own device reference
 * and gives it up in its destructor.
 */
#include "base/file/fileexception.h"

#include "base/file/path.h"

#include <cerrno>
#include <cstring>

namespace zyl {

namespace {

// Selects the class thrown; Plain means FileException itself.
enum class Kind { Plain, NotFound, Exists };

struct ErrorRow {
    int m_iErrno;
    int m_iCode;
    const char *m_szMessage;
    Kind m_eKind;
};

// How the system's error numbers map to file error codes, messages and classes.
constexpr ErrorRow kErrorRows[] = {
    {EEXIST, kFileErrorExists, "File already exists", Kind::Exists},
    {ENOENT, kFileErrorNotFound, "File not found", Kind::NotFound},
    {ENOTDIR, kFileErrorPathNotFound, "Path not found", Kind::NotFound},
    {EMFILE, kFileErrorTooManyOpenFiles, "Too many open files", Kind::Plain},
    {ENFILE, kFileErrorTooManyOpenFiles, "Too many open files", Kind::Plain},
    {EACCES, kFileErrorAccessDenied, "Access denied", Kind::Plain},
    {EPERM, kFileErrorAccessDenied, "Access denied", Kind::Plain},
    {EROFS, kFileErrorAccessDenied, "Access denied", Kind::Plain},
    {EISDIR, kFileErrorAccessDenied, "Access denied", Kind::Plain},
    {ENOSPC, kFileErrorDiskFull, "Disk is full", Kind::Plain},
    {EDQUOT, kFileErrorDiskFull, "Disk is full", Kind::Plain},
    {ENXIO, kFileErrorNotReady, "Device not ready", Kind::Plain},
    {ENODEV, kFileErrorNotReady, "Device not ready", Kind::Plain},
    {ENOMEDIUM, kFileErrorNotReady, "Device not ready", Kind::Plain},
    {ENAMETOOLONG, kFileErrorUnknown, "Path too long", Kind::Plain},
};

// Each class needs its own throw expression, because handlers match the static type of what is
// thrown.
[[noreturn]] void Throw(Kind kind, const char *message, const ResolveRecord &record, int code, int systemError) {
    switch (kind) {
    case Kind::NotFound: throw FileNotFoundException(message, record, code, systemError);
    case Kind::Exists: throw FileExistsException(message, record, code, systemError);
    case Kind::Plain: break;
    }
    throw FileException(message, record, code, systemError);
}

} // namespace

FileException::FileException(const char *message, const ResolveRecord &record, int code, int systemError)
    : Exception(message), m_pDevice(record.m_Device.Get()), m_iCode(code), m_iSystemError(systemError) {
    // The paths are copied because the record is often a local that unwinding destroys before a
    // handler runs.
    Path_CopyCut(m_szVirtualPath, record.m_szVirtualPath, sizeof m_szVirtualPath);
    Path_CopyCut(m_szDevicePath, record.m_szDevicePath, sizeof m_szDevicePath);
    // Null when the path matched no mount point, so there is nothing to count.
    if (m_pDevice) m_pDevice->AddRef();
    Append(" - Virtual Path: ");
    Append(m_szVirtualPath);
}

FileException::FileException(const FileException &other)
    : Exception(other), m_pDevice(other.m_pDevice), m_iCode(other.m_iCode), m_iSystemError(other.m_iSystemError) {
    std::memcpy(m_szVirtualPath, other.m_szVirtualPath, sizeof m_szVirtualPath);
    std::memcpy(m_szDevicePath, other.m_szDevicePath, sizeof m_szDevicePath);
    if (m_pDevice) m_pDevice->AddRef();
}

FileException &FileException::operator=(const FileException &other) {
    // Besides saving work, this keeps memcpy from copying an array onto itself, which is
    // undefined.
    if (this == &other) return *this;
    if (other.m_pDevice) other.m_pDevice->AddRef();
    // The old device has to be released before m_pDevice is overwritten, or its reference would be
    // lost.
    if (m_pDevice) m_pDevice->Release();
    Exception::operator=(other);
    std::memcpy(m_szVirtualPath, other.m_szVirtualPath, sizeof m_szVirtualPath);
    std::memcpy(m_szDevicePath, other.m_szDevicePath, sizeof m_szDevicePath);
    m_pDevice = other.m_pDevice;
    m_iCode = other.m_iCode;
    m_iSystemError = other.m_iSystemError;
    return *this;
}

FileException::~FileException() {
    if (m_pDevice) m_pDevice->Release();
}

void ThrowSystemFileError(int systemError, const ResolveRecord &record, bool pathMissing) {
    // ENOENT covers both a missing file and a missing folder. This test must come before the
    // table, whose ENOENT row would report "File not found".
    if (systemError == ENOENT && pathMissing)
        Throw(Kind::NotFound, "Path not found", record, kFileErrorPathNotFound, systemError);
    // Throw does not return, so the first matching row ends the search. A number without a row,
    // such as EIO, falls through to "Unknown error" with code 9.
    for (const ErrorRow &row : kErrorRows)
        if (row.m_iErrno == systemError) Throw(row.m_eKind, row.m_szMessage, record, row.m_iCode, systemError);
    Throw(Kind::Plain, "Unknown error", record, kFileErrorUnknown, systemError);
}

void ThrowVirtualPathNotFound(const ResolveRecord &record, int code) {
    Throw(Kind::NotFound, "Virtual path not found", record, code, 0);
}

// Borrows ENAMETOOLONG to select the "Path too long" row, so the exception has code 9 and a
// non-zero system error even if no system call failed.
void ThrowPathTooLong(const ResolveRecord &record) { ThrowSystemFileError(ENAMETOOLONG, record); }

} // namespace zyl
