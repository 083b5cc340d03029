// Plays a RIFF WAVE held in memory through the sound server's simple API and returns once
// it has played. The wait is the sound's own length, computed from its header: waiting for
// the server to drain the stream was seen to take seconds for a tenth-of-a-second click.
// Without a server, or for data that is no wave the server can play, it returns at once.
#include <pulse/sample.h>
#include <pulse/simple.h>
#include <pulse/timeval.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "platform/services.h"

namespace platform {
namespace {

struct Wave {
    pa_sample_spec sampleFormat{};
    const std::uint8_t* samples = nullptr;
    std::size_t size = 0;  // bytes, whole frames only
};

std::uint32_t Le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
std::uint16_t Le16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }

constexpr std::uint16_t kPcm = 1, kFloat = 3, kALaw = 6, kMuLaw = 7, kExtensible = 0xFFFE;

std::optional<pa_sample_format_t> SampleFormat(std::uint16_t tag, std::uint16_t bits) {
    if (tag == kPcm && bits == 8) return PA_SAMPLE_U8;
    if (tag == kPcm && bits == 16) return PA_SAMPLE_S16LE;
    if (tag == kPcm && bits == 24) return PA_SAMPLE_S24LE;
    if (tag == kPcm && bits == 32) return PA_SAMPLE_S32LE;
    if (tag == kFloat && bits == 32) return PA_SAMPLE_FLOAT32LE;
    if (tag == kALaw && bits == 8) return PA_SAMPLE_ALAW;
    if (tag == kMuLaw && bits == 8) return PA_SAMPLE_ULAW;
    return std::nullopt;
}

// Walks the chunks, every size checked against what is left; a data chunk that claims more
// than the buffer holds plays what is there.
std::optional<Wave> ParseWave(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    std::optional<pa_sample_format_t> format;
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    Wave wave;
    bool haveData = false;
    std::size_t at = 12;
    while (bytes.size() - at >= 8) {
        const std::uint8_t* header = bytes.data() + at;
        std::size_t size = Le32(header + 4);
        std::size_t available = bytes.size() - at - 8;
        const std::uint8_t* body = header + 8;
        if (std::memcmp(header, "fmt ", 4) == 0 && size >= 16 && available >= 16) {
            std::uint16_t tag = Le16(body);
            channels = Le16(body + 2);
            rate = Le32(body + 4);
            std::uint16_t bits = Le16(body + 14);
            if (tag == kExtensible && size >= 40 && available >= 40) tag = Le16(body + 24);  // the sub-format
            format = SampleFormat(tag, bits);
        } else if (std::memcmp(header, "data", 4) == 0) {
            wave.samples = body;
            wave.size = std::min(size, available);
            haveData = true;
        }
        if (size >= available) break;
        at += 8 + size + (size & 1);  // chunks are padded to even sizes
    }
    if (!format || !haveData) return std::nullopt;
    wave.sampleFormat.format = *format;
    wave.sampleFormat.channels = std::uint8_t(std::min<std::uint16_t>(channels, 255));
    wave.sampleFormat.rate = rate;
    if (channels == 0 || channels > PA_CHANNELS_MAX || !pa_sample_spec_valid(&wave.sampleFormat)) return std::nullopt;
    wave.size -= wave.size % pa_frame_size(&wave.sampleFormat);
    if (wave.size == 0) return std::nullopt;
    return wave;
}

}  // namespace

void PlayWave(const std::vector<std::uint8_t>& bytes) {
    std::optional<Wave> wave = ParseWave(bytes);
    if (!wave) return;
    const pa_sample_spec& sampleFormat = wave->sampleFormat;

    // The server's own buffer length, but playback that starts once the sound is written:
    // the default pre-buffer is as long as the whole buffer and would hold a click back
    // until a drain. (A short buffer instead makes the write itself wait on playback.)
    pa_buffer_attr buffer;
    buffer.maxlength = std::uint32_t(-1);
    buffer.tlength = std::uint32_t(-1);
    buffer.prebuf = std::uint32_t(std::min<std::size_t>(wave->size, pa_usec_to_bytes(PA_USEC_PER_SEC, &sampleFormat)));
    buffer.minreq = std::uint32_t(-1);
    buffer.fragsize = std::uint32_t(-1);

    int error = 0;
    pa_simple* stream = pa_simple_new(nullptr, "Quillory", PA_STREAM_PLAYBACK, nullptr, "click", &sampleFormat, nullptr,
                                      &buffer, &error);
    if (stream == nullptr) return;  // no sound server: silent, at once

    auto start = std::chrono::steady_clock::now();
    auto length = std::chrono::microseconds(pa_bytes_to_usec(wave->size, &sampleFormat));
    if (pa_simple_write(stream, wave->samples, wave->size, &error) == 0) {
        std::this_thread::sleep_until(start + length);
        // Then what the server still holds for the speaker (its output latency, a few
        // milliseconds), bounded so that a stalled server cannot hold the program.
        constexpr pa_usec_t kMostTail = 100 * PA_USEC_PER_MSEC;
        pa_usec_t queued = pa_simple_get_latency(stream, &error);
        if (queued != pa_usec_t(-1))
            std::this_thread::sleep_for(std::chrono::microseconds(std::min(queued, kMostTail)));
    }
    pa_simple_free(stream);
}

}  // namespace platform
