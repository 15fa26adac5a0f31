/*
 * Plays a movie's audio through a looping ring buffer in two stages. The stepping thread appends
 * decoded samples to pending with VIDEO_SoundTake, and VIDEO_SoundService moves them into the ring
 * just ahead of the device's write cursor. The lock covers pending, while the ring and its offsets
 * are used without it, so opening and closing must not overlap a service call.
 */
#include "app/video_sound.h"

#include "platform/video/movie_decoder.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kFrameBytes = 4; // 16-bit stereo
// The ring holds a second; audio is written up to a fifth of a second ahead.
constexpr uint32_t kRingSeconds = 1;
constexpr uint32_t kLeadDivisor = 5;
// Audio the device has not taken is dropped beyond ten seconds (a stream nobody services).
constexpr uint32_t kMaxPendingSeconds = 10;

// Dividing first keeps whole stereo frames: at 44100 Hz this is 8820 frames, or 35280 bytes.
uint32_t LeadBytes(const VIDEO_SoundStream &stream) {
    return stream.device->Rate() / kLeadDivisor * kFrameBytes;
}

// Writes count bytes at the ring offset (wrapping), from source or zeros when it is null.
void WriteRing(plat::audio::Buffer &ring, uint32_t offset, const uint8_t *source, uint32_t count) {
    if (count == 0) return;
    void *first = nullptr, *second = nullptr;
    uint32_t firstBytes = 0, secondBytes = 0;
    if (ring.Lock(offset, count, &first, &firstBytes, &second, &secondBytes) != plat::audio::DS_OK) return;
    if (source) {
        std::memcpy(first, source, firstBytes);
        // The second part is empty unless the range wraps: 10000 bytes at offset 170000 of a
        // 176400 byte ring split into 6400 and 3600.
        if (secondBytes) std::memcpy(second, source + firstBytes, secondBytes);
    } else {
        std::memset(first, 0, firstBytes);
        if (secondBytes) std::memset(second, 0, secondBytes);
    }
    ring.Unlock();
}

} // namespace

bool VIDEO_SoundOpen(VIDEO_SoundStream &stream, plat::audio::Device *device, plat::video::Movie *movie, int track,
                     float volume) {
    VIDEO_SoundClose(stream);
    if (!device || !plat::video::SelectAudioTrack(movie, track, int(device->Rate()), volume)) return false;
    const plat::audio::WaveFormat format{2, device->Rate(), 16};
    if (device->CreateStreamBuffer(format, device->Rate() * kRingSeconds * kFrameBytes, &stream.ring) !=
        plat::audio::DS_OK)
        return false;
    stream.device = device;
    stream.paused = false;
    stream.ring->Play(plat::audio::DSBPLAY_LOOPING);
    uint32_t play = 0;
    stream.ring->GetCurrentPosition(&play, &stream.lastWriteCursor);
    stream.next = stream.lastWriteCursor;
    stream.ahead = 0;
    return true;
}

void VIDEO_SoundTake(VIDEO_SoundStream &stream, plat::video::Movie *movie) {
    int16_t chunk[2 * 2048];
    std::lock_guard<std::mutex> guard(stream.lock);
    for (int got; (got = plat::video::TakeMovieAudio(movie, chunk, 2048)) > 0;)
        stream.pending.insert(stream.pending.end(), chunk, chunk + 2 * got);
    // Without an open ring the audio is still drained from the movie, then thrown away.
    if (!stream.device) {
        stream.pending.clear();
        return;
    }
    const size_t limit = size_t(stream.device->Rate()) * kMaxPendingSeconds * 2;
    if (stream.pending.size() > limit)
        stream.pending.erase(stream.pending.begin(), stream.pending.end() - std::ptrdiff_t(limit));
    // Set at once, so the sound does not count as finished before the next service.
    if (!stream.pending.empty()) stream.playing = true;
}

void VIDEO_SoundPause(VIDEO_SoundStream &stream, bool paused) { stream.paused = paused; }

void VIDEO_SoundService(VIDEO_SoundStream &stream) {
    if (!stream.ring) return;
    plat::audio::Buffer &ring = *stream.ring;
    const uint32_t size = ring.Size();
    uint32_t play = 0, write = 0;
    ring.GetCurrentPosition(&play, &write);
    // Adding size first keeps the unsigned difference from going below zero: from 176000 to 400 in
    // a 176400 byte ring is 800 bytes. A full lap between two calls would go unseen.
    const uint32_t consumed = (write + size - stream.lastWriteCursor) % size;
    stream.lastWriteCursor = write;
    if (consumed >= stream.ahead) {
        // The device caught up with what was written: go on from its cursor.
        stream.next = write;
        stream.ahead = 0;
    } else {
        stream.ahead -= consumed;
    }
    const uint32_t lead = LeadBytes(stream);
    {
        std::lock_guard<std::mutex> guard(stream.lock);
        // A pause just stops the refill; up to a fifth of a second already in the ring still
        // plays.
        if (!stream.paused && stream.ahead < lead) {
            const uint32_t bytes =
                std::min<uint32_t>(lead - stream.ahead, uint32_t(stream.pending.size() * sizeof(int16_t)));
            WriteRing(ring, stream.next, reinterpret_cast<const uint8_t *>(stream.pending.data()), bytes);
            stream.pending.erase(stream.pending.begin(), stream.pending.begin() + bytes / sizeof(int16_t));
            stream.next = (stream.next + bytes) % size;
            stream.ahead += bytes;
        }
        stream.playing = stream.ahead > 0 || !stream.pending.empty();
    }
    // The cap keeps the zeros from running round into audio that has not been played yet.
    WriteRing(ring, stream.next, nullptr, std::min(lead, size - stream.ahead));
}

bool VIDEO_SoundPlaying(const VIDEO_SoundStream &stream) { return stream.playing; }

// Also works on a stream never opened, which VIDEO_SoundOpen relies on.
void VIDEO_SoundClose(VIDEO_SoundStream &stream) {
    if (stream.ring) stream.ring->Stop();
    stream.ring.reset();
    stream.device = nullptr;
    std::lock_guard<std::mutex> guard(stream.lock);
    stream.pending.clear();
    stream.playing = false;
}
