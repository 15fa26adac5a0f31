/*
 * Groups the files by name key, then flattens the buckets into one image. Files that share a
 * bucket keep their input order, and an empty bucket still writes its zero count, so a reader can
 * walk from bucket to bucket.
 */
#include "tools/datakit/sndtoc_writer.h"

#include "sound/library/SNDfiles.h"

#include <algorithm>
#include <cstring>

namespace datakit {

std::vector<uint8_t> BuildSndToc(const std::vector<SndTocFile> &files) {
    std::vector<std::vector<const SndTocFile *>> buckets(256);
    for (const SndTocFile &file : files) {
        int32_t key = SND_fn_lGenerateSndTocKey(file.m_Name.c_str());
        // A name with a negative key has no bucket and is left out of the image.
        if (key >= 0) buckets[size_t(key)].push_back(&file);
    }
    std::vector<uint8_t> image;
    auto put = [&image](uint32_t value) {
        for (int i = 0; i < 4; ++i) image.push_back(uint8_t(value >> (8 * i)));
    };
    for (const auto &bucket : buckets) {
        put(uint32_t(bucket.size()));
        for (const SndTocFile *file : bucket) {
            uint8_t name[40] = {};
            // Copying at most 39 bytes into a zeroed field keeps the name terminated.
            std::memcpy(name, file->m_Name.data(), std::min<size_t>(file->m_Name.size(), 39));
            image.insert(image.end(), name, name + 40);
            put(file->m_bLocalised ? 1 : 0);
        }
    }
    return image;
}

} // namespace datakit
