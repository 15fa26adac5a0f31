/*
 * Process-wide instances are function-local statics, built on the first call; the read-ahead path
 * makes the file manager first, before the cache sizes are read.
 */
#include "base/file/diskcache.h"
#include "base/file/filemanager.h"
#include "base/file/readahead.h"

#include <climits>
#include <unistd.h>

namespace zyl {

DiskCache *DiskCache::GetInstance() {
    static DiskCache instance;
    return &instance;
}

FileManager *FileManager::GetInstance() {
    static FileManager instance([] {
        // The static buffer outlives the lambda that returns it.
        static char folder[PATH_MAX];
        return getcwd(folder, sizeof folder) ? folder : ".";
    }());
    return &instance;
}

ReadAheadSet *ReadAheadSet::GetInstance() {
    FileManager::GetInstance();
    static ReadAheadSet instance(DiskCache::GetInstance()->GetTotalSize(), DiskCache::GetInstance()->GetBlockSize());
    return &instance;
}

} // namespace zyl
