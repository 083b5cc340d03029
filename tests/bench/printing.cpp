// Printing an 8x10 creation (a 24-megapixel photo turned by 7 degrees, a 2400 x 3000 frame
// with a transparent opening, three captions) to a PDF on the headless printer at 600 dpi on
// letter paper, through PrintComposition as the print button calls it, beside
// SaveHighResJpg of the same creation as the save button calls it with a chosen file, in the
// same run. "Warm" finds the reduced copies of the photo and frame that the output before
// made; "Cold" drops them first, as the first output after a new photo. Prints the medians,
// the file sizes and the two target ratios: the print at most 2 x the export's time, its
// PDF at most 3 x the high-resolution JPEG's size.
#include "output/printing.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench_scene.h"
#include "imaging/font.h"
#include "imaging/image.h"
#include "median_reporter.h"
#include "model/composition.h"
#include "output/exports.h"
#include "output/renderer.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "program/settings.h"

namespace {

namespace headless = platform::headless;

constexpr int PhotoWidth = 6000;
constexpr int PhotoHeight = 4000;
const std::string PdfPath = "/tmp/quillory-bench-print.pdf";
const std::string JpegPath = "/tmp/quillory-bench-print-highres.jpg";

imaging::Image MakePhoto() { return bench::MakePhoto(PhotoWidth, PhotoHeight); }
imaging::Image MakeFrame() { return bench::MakeFrame(2400, 3000, 240); }
using bench::PutCaption;

void SetUpScene() {
    headless::Reset();
    headless::PrinterSetup printer;  // 600 dpi, letter paper, quarter-inch margins
    printer.outputPath = PdfPath;
    headless::SetPrinter(printer);
    program::Settings().jpegQuality = 90;

    model::Composition& scene = model::TheComposition();
    model::ApplyFormat(scene, model::PrintFormat::Format8x10);  // canvas 320 x 400
    model::SetPhoto(scene, MakePhoto(), "/tmp/photo.jpg");
    scene.photoScale = 0.8;  // 256 canvas pixels wide: 1920 x 1280 in the high-resolution output
    model::MovePhoto(scene, 32, 60);
    scene.photoAngle = 7.0f;
    scene.matteColor = 0x3A5F2E;
    model::SetFrameImage(scene, model::PrintFormat::Format8x10, MakeFrame());
    PutCaption(scene, 0, "Summer by the lake", 40, 20, 24);
    PutCaption(scene, 1, "2026", 240, 350, 20);
    PutCaption(scene, 2, "with love from all of us", 50, 365, 16);
}

std::map<std::string, std::uintmax_t> fileSizes;

void PrintToPdf() {
    headless::ExpectPrintDialog(true, "headless printer");
    output::PrintComposition();
}

void SaveHighResJpg() {
    headless::ExpectSaveFile(JpegPath);
    output::SaveHighResJpg();
}

void Measure(benchmark::State& state, void (*make)(), const std::string& path, bool cold) {
    output::ForgetRenderCaches();
    if (!cold) make();  // the reduced copies are made once, before the timing
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            output::ForgetRenderCaches();
            state.ResumeTiming();
        }
        make();
    }
    platform::Result<platform::Bytes> written = platform::ReadWholeFile(path);
    if (!written || !headless::Failures().empty() || headless::UnansweredDialogs() != 0) {
        state.SkipWithError(("nothing was written at " + path).c_str());
        return;
    }
    state.counters["bytes"] = static_cast<double>(written.Value().size());
    fileSizes[path] = written.Value().size();
}

void PrintWarm(benchmark::State& state) { Measure(state, PrintToPdf, PdfPath, false); }
void HighResJpgWarm(benchmark::State& state) { Measure(state, SaveHighResJpg, JpegPath, false); }
void PrintCold(benchmark::State& state) { Measure(state, PrintToPdf, PdfPath, true); }
void HighResJpgCold(benchmark::State& state) { Measure(state, SaveHighResJpg, JpegPath, true); }

BENCHMARK(PrintWarm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(HighResJpgWarm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PrintCold)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(HighResJpgCold)->Unit(benchmark::kMillisecond)->UseRealTime();

using bench::MedianReporter;

void PrintTable(MedianReporter& reporter) {
    std::printf("\n%-28s %12s\n", "printing benchmark", "median (ms)");
    for (const char* name : {"PrintWarm", "HighResJpgWarm", "PrintCold", "HighResJpgCold"}) {
        const double median = reporter.Median(name);
        if (median > 0) std::printf("%-28s %12.1f\n", name, median);
    }
    const double pdf = static_cast<double>(fileSizes[PdfPath]);
    const double jpeg = static_cast<double>(fileSizes[JpegPath]);
    if (pdf > 0 && jpeg > 0) std::printf("%-28s %12.0f\n%-28s %12.0f\n", "PDF bytes", pdf, "JPEG bytes", jpeg);
    std::printf("\n");
    for (const char* kind : {"Warm", "Cold"}) {
        const double print = reporter.Median(std::string("Print") + kind);
        const double save = reporter.Median(std::string("HighResJpg") + kind);
        if (print > 0 && save > 0)
            std::printf("print / high-resolution export, %s  %6.2f x   (target <= 2)\n", kind, print / save);
    }
    if (pdf > 0 && jpeg > 0) std::printf("PDF / high-resolution JPEG size    %6.2f x   (target <= 3)\n", pdf / jpeg);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    SetUpScene();
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintTable(reporter);
    benchmark::Shutdown();
    model::ReleaseImages(model::TheComposition());
    output::ForgetRenderCaches();
    headless::Reset();
    std::remove(PdfPath.c_str());
    std::remove(JpegPath.c_str());
    return 0;
}
