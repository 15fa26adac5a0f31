// File sources: block providers that map a stream position onto a cached
// block of a native file, and the file stream that reads through one.
//
// The source asks the file for the block holding the position, waits for the
// reader thread to bring it into the disk cache and hands the stream the bytes
// from the position to the block's valid end; the request holds the block
// until the stream gives it back. At the end of the file the block is empty,
// which ends the stream's data. A source belongs to one thread.
#pragma once

#include "base/blockstream.h"
#include "base/file/filedevice.h"

#include <cstdint>

namespace zyl {

class NativeFile;
class ReadRequest;

class FileSource : public BlockProvider {
public:
    // Opens an existing file for reading; throws zyl::FileException.
    explicit FileSource(const char *virtualPath);
    ~FileSource() override;
    FileSource(const FileSource &) = delete;
    FileSource &operator=(const FileSource &) = delete;

    bool IsValid() const { return m_pFile != nullptr; }
    uint64_t GetSize() const;
    // Throws zyl::FileException when the system fails the read.
    void GetBlock(uint32_t position, void **handle, uint8_t **begin, uint8_t **end) override;
    void ReleaseBlock(void *handle) override;

private:
    ResolveRecord m_Record;
    NativeFile *m_pFile = nullptr;
    ReadRequest *m_pRequest = nullptr; // holds the current block
};

// Holds a file stream's source in a base that is built before the stream and
// dies after it, since the stream's destructor still looks at its provider.
struct FileSourceHolder {
    explicit FileSourceHolder(const char *virtualPath) : m_Source(virtualPath) {}
    FileSource m_Source;
};

// A reader block stream over a file source it owns.
class FileStream : private FileSourceHolder, public BlockStream {
public:
    explicit FileStream(const char *virtualPath) : FileSourceHolder(virtualPath), BlockStream(&m_Source) {}
    uint64_t GetSize() const { return m_Source.GetSize(); }
};

} // namespace zyl
