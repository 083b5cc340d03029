// Pack reader throughput: every entry of a 50 MB pack of PNG frame art read through
// OpenPackEntry / PackStream::Read (1024-byte input buffers, a seek before every fill), against
// zlib inflating the same raw deflate data in one call from one buffer in memory. Prints both
// figures and their ratio; the reader is meant to keep at least 0.8 of zlib's speed.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "archive/pack_archive.h"
#include "imaging/encoder.h"
#include "imaging/image.h"
#include "unit/archive/zip_builder.h"

namespace {

// 50u << 20 is 52,428,800. Pack() compares it with the sum of deflated payloads, so the file on
// disk ends larger by the last entry's overshoot and the zip headers.
constexpr std::size_t PackTarget = 50u << 20;  // bytes of pack file
constexpr int ArtWidth = 1800;                 // the 6x4 art size
constexpr int ArtHeight = 1200;

// Frame-like art: colour gradients with fine noise (wood grain stands in for it), an opaque
// border, a transparent opening and a soft edge between them.
imaging::Image MakeArt(int seed) {
    imaging::Image image = imaging::Image::Blank(ArtWidth, ArtHeight);
    platform::PixelBuffer pixels = image.Pixels();
    // The state of the xorshift steps below. It must not be zero, since zero would stay zero for
    // the whole picture; the seed gives each entry its own noise.
    std::uint32_t noise = 2463534242u + static_cast<std::uint32_t>(seed) * 7919u;
    for (int y = 0; y < ArtHeight; ++y) {
        // The stride counts bytes, so the row's address is worked out in bytes before the cast to
        // 32-bit pixels.
        auto* row = reinterpret_cast<std::uint32_t*>(pixels.data + static_cast<std::ptrdiff_t>(y) * pixels.stride);
        for (int x = 0; x < ArtWidth; ++x) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            // Noise of -6 to 6, shared by the pixel's three channels.
            int grain = static_cast<int>(noise % 13) - 6;
            int border = std::min(std::min(x, ArtWidth - 1 - x), std::min(y, ArtHeight - 1 - y));
            // Alpha falls over 20 pixels: border 180 gives 255, 190 gives 10 * 255 / 20 = 127, 199
            // gives 12, and from 200 on it is 0.
            std::uint32_t alpha = border < 180   ? 255
                                  : border < 200 ? static_cast<std::uint32_t>((200 - border) * 255 / 20)
                                                 : 0;
            // Colours are premultiplied: base 90 with grain 6 at alpha 127 becomes 96 * 127 / 255
            // = 47. No channel can exceed alpha, and the opening comes out as all-zero pixels.
            auto channel = [&](int base) {
                return static_cast<std::uint32_t>(std::clamp(base + grain, 0, 255)) * alpha / 255;
            };
            // The seed term is (seed * 9) % 40, a red shift of 0 to 39 that differs between
            // neighbouring entries: seed 4 gives 36, seed 5 gives 5.
            std::uint32_t r = channel(90 + x * 100 / ArtWidth + seed * 9 % 40);
            std::uint32_t g = channel(60 + y * 60 / ArtHeight);
            std::uint32_t b = channel(30 + (x + y) * 40 / (ArtWidth + ArtHeight));
            row[x] = (alpha << 24) | (r << 16) | (g << 8) | b;
        }
    }
    return image;
}

// The three vectors run in parallel: index i is the same entry in each. PackReader goes by the
// names and the file, ZlibOneBuffer by the data held in memory.
struct ArtPack {
    std::string path;
    std::vector<std::string> names;
    std::vector<ziptest::Bytes> compressed;  // each entry's raw deflate data
    std::vector<std::size_t> uncompressed;   // and its size
    std::size_t totalUncompressed = 0;
    std::size_t totalCompressed = 0;
    // Sizes the one output buffer each benchmark allocates before its timed loop.
    std::size_t largest = 0;

    ~ArtPack() {
        if (!path.empty()) std::remove(path.c_str());
    }
};

// Built on the first call and kept until exit. The process id in the file name keeps simultaneous
// runs apart.
const ArtPack& Pack() {
    static ArtPack pack = [] {
        ArtPack made;
        made.path =
            (std::filesystem::temp_directory_path() / ("quillory-bench-" + std::to_string(getpid()) + ".pak")).string();
        ziptest::ZipArchive zip;
        int png = imaging::FindEncoder("image/png");
        // Deflated bytes, not a fixed count, end the loop, so the number of entries depends on how
        // well the art compresses.
        for (int i = 0; made.totalCompressed < PackTarget; ++i) {
            auto encoded = imaging::EncodeImage(MakeArt(i), png, std::nullopt);
            if (!encoded) {
                std::fprintf(stderr, "bench_pack: PNG encoding failed: %s\n", encoded.ErrorMessage().c_str());
                std::exit(1);
            }
            ziptest::ZipEntry entry{.name = "frame" + std::to_string(i) + ".png", .data = encoded.TakeValue()};
            // This deflates the finished PNG once more, so both benchmarks inflate back to PNG
            // bytes, not to pixels. Method 8 is zip's code for deflate and has to match this
            // payload.
            entry.payload = ziptest::RawDeflate(entry.data, 9);
            entry.method = 8;
            made.names.push_back(entry.name);
            made.uncompressed.push_back(entry.data.size());
            made.totalUncompressed += entry.data.size();
            made.totalCompressed += entry.payload->size();
            made.largest = std::max(made.largest, entry.data.size());
            made.compressed.push_back(*entry.payload);
            // The move comes last because the lines above still read the entry's name, data and
            // payload.
            zip.entries.push_back(std::move(entry));
        }
        ziptest::Bytes file = ziptest::BuildZip(zip);
        // The temporary stream closes at the end of this statement, so the file is flushed before
        // a benchmark opens it.
        std::ofstream(made.path, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        std::printf("pack: %zu PNG entries of %d x %d, %.1f MB of PNG, %.1f MB deflated, file %.1f MB\n",
                    made.names.size(), ArtWidth, ArtHeight, made.totalUncompressed / 1e6, made.totalCompressed / 1e6,
                    file.size() / 1e6);
        return made;
    }();
    return pack;
}

void PackReader(benchmark::State& state) {
    const ArtPack& pack = Pack();
    std::vector<std::uint8_t> out(pack.largest);
    for (auto _ : state) {
        // Opening and closing the pack are inside the timed loop, so the reader's figure carries
        // their cost as well as the inflating.
        archive::OpenPackArchiveFile(pack.path);
        for (const std::string& name : pack.names) {
            archive::PackStream stream = archive::OpenPackEntry(name);
            std::size_t got = stream.Read(out.data(), stream.Size());
            if (got != stream.Size() || !stream.IsOpen()) state.SkipWithError("an entry did not read whole");
        }
        archive::CloseAllPackArchives();
        benchmark::DoNotOptimize(out.data());
    }
    // Counts inflated bytes, the same total ZlibOneBuffer reports, so the two rates can be
    // divided.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pack.totalUncompressed));
}

void ZlibOneBuffer(benchmark::State& state) {
    const ArtPack& pack = Pack();
    std::vector<std::uint8_t> out(pack.largest);
    for (auto _ : state) {
        for (std::size_t i = 0; i < pack.compressed.size(); ++i) {
            z_stream z{};
            // Negative window bits select raw deflate, without zlib header or checksum, which is
            // the form RawDeflate's output is stored in.
            inflateInit2(&z, -MAX_WBITS);
            z.next_in = const_cast<Bytef*>(pack.compressed[i].data());
            z.avail_in = static_cast<uInt>(pack.compressed[i].size());
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(pack.uncompressed[i]);
            // The output space is exactly the entry's size and all input is present, so a single
            // Z_FINISH call must reach the stream's end.
            if (inflate(&z, Z_FINISH) != Z_STREAM_END) state.SkipWithError("zlib did not finish");
            inflateEnd(&z);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pack.totalUncompressed));
}

BENCHMARK(PackReader)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(ZlibOneBuffer)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Keeps each benchmark's throughput for the closing line.
class ThroughputReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so the table script gets plain text.
    ThroughputReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto rate = run.counters.find("bytes_per_second");
            if (run.run_type == Run::RT_Iteration && rate != run.counters.end()) {
                // The function name leaves out suffixes such as the minimum time, so main can look
                // it up plainly. Aggregates are passed over, and with repetitions the last run's
                // rate stays.
                throughput[run.run_name.function_name] = rate->second.value;
            }
        }
    }
    std::map<std::string, double> throughput;  // bytes per second
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    archive::SetArchiveErrorReporting(archive::ArchiveErrorReporting::StandardError);
    // Builds the pack before any benchmark starts, which keeps the encoding out of the timings and
    // prints the pack's line ahead of the table.
    Pack();
    ThroughputReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A benchmark left out by a filter has no entry, and operator[] then yields 0; the check below
    // skips the ratio and the division by zero.
    double reader = reporter.throughput["PackReader"];
    double zlib = reporter.throughput["ZlibOneBuffer"];
    if (reader > 0 && zlib > 0) {
        // The target is only printed: a ratio under 0.80 still exits with 0.
        std::printf("pack reader %.0f MB/s, zlib one buffer %.0f MB/s, ratio %.2f (target >= 0.80)\n", reader / 1e6,
                    zlib / 1e6, reader / zlib);
    }
    benchmark::Shutdown();
    return 0;
}
