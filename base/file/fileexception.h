// Exceptions of the file layer. A file exception carries the paths of the
// resolution that failed, a reference to its device, the file error code and
// the system error number (0 when the failure did not come from the system).
#pragma once

#include "base/exceptions.h"
#include "base/file/filedevice.h"

namespace zyl {

// File error codes.
constexpr int kFileErrorExists = 0;
constexpr int kFileErrorNotFound = 1;
constexpr int kFileErrorPathNotFound = 2;
constexpr int kFileErrorVirtualPathNotFound = 3; // the code MakeDirectory gives an unmounted prefix
constexpr int kFileErrorTooManyOpenFiles = 4;
constexpr int kFileErrorAccessDenied = 5;
constexpr int kFileErrorDiskFull = 6;
constexpr int kFileErrorNotReady = 7;
constexpr int kFileErrorUnknown = 9;

class FileException : public Exception {
public:
    // Appends " - Virtual Path: " and the record's virtual path to the message.
    FileException(const char *message, const ResolveRecord &record, int code, int systemError);
    FileException(const FileException &other);
    FileException &operator=(const FileException &other);
    ~FileException();

    const char *GetVirtualPath() const { return m_szVirtualPath; }
    const char *GetDevicePath() const { return m_szDevicePath; }
    FileDevice *GetDevice() const { return m_pDevice; }
    int GetCode() const { return m_iCode; }
    int GetSystemError() const { return m_iSystemError; }

private:
    char m_szVirtualPath[kMaxPath + 1];
    char m_szDevicePath[kMaxPath + 1];
    FileDevice *m_pDevice;
    int m_iCode;
    int m_iSystemError;
};

class FileNotFoundException : public FileException {
public:
    using FileException::FileException;
};

class FileExistsException : public FileException {
public:
    using FileException::FileException;
};

// Throws the exception that the system error (errno) maps to. A missing file
// whose folder is missing too is "Path not found" when pathMissing is set.
[[noreturn]] void ThrowSystemFileError(int systemError, const ResolveRecord &record, bool pathMissing = false);
// "Virtual path not found" with the given code (2 from Open, 3 from MakeDirectory).
[[noreturn]] void ThrowVirtualPathNotFound(const ResolveRecord &record, int code);
// "Path too long": a path over the limits is refused rather than cut.
[[noreturn]] void ThrowPathTooLong(const ResolveRecord &record);

} // namespace zyl
