// The sample frame library: every frame of the catalogue drawn for each art folder, checked,
// and written into "ART/GROUP/frame.pak"; each group's tag picture into "6X4/GROUP/tag.bmp".
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "art_files.h"
#include "artgen.h"
#include "frame_catalogue.h"
#include "frame_raster.h"
#include "frame_tags.h"

namespace artgen {

namespace {

using OwnedSurface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

OwnedSurface Own(cairo_surface_t* surface) { return OwnedSurface(surface, &cairo_surface_destroy); }

struct FrameJob {
    std::size_t group, frame, folder;
};

struct FrameResult {
    std::vector<std::uint8_t> png;
    std::string error;
};

// A half-size copy of a 6X4 frame for the tag pictures.
cairo_surface_t* ReducedCopy(cairo_surface_t* frame) {
    const int w = cairo_image_surface_get_width(frame) / 2, h = cairo_image_surface_get_height(frame) / 2;
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(copy);
    cairo_scale(cr, 0.5, 0.5);
    cairo_set_source_surface(cr, frame, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);
    return copy;
}

// Worker threads: enough to keep the build short, few enough to share the machine.
unsigned WorkerCount() { return std::clamp(std::thread::hardware_concurrency(), 1u, 8u); }

// Renders, checks and encodes every frame for every art folder on all worker threads.
// results[group][frame][folder] receives the PNG or what went wrong; previews[group][frame]
// a half-size copy of the 6X4 picture for the tags. False after reporting any failure.
bool RenderFrames(std::vector<std::vector<std::vector<FrameResult>>>& results,
                  std::vector<std::vector<OwnedSurface>>& previews) {
    const std::vector<FrameGroupDesign>& catalogue = FrameCatalogue();
    const std::vector<ArtFolder>& folders = ArtFolders();
    // The largest pictures first, so the threads finish together.
    std::vector<std::size_t> folderOrder(folders.size());
    for (std::size_t k = 0; k < folders.size(); ++k) folderOrder[k] = k;
    std::stable_sort(folderOrder.begin(), folderOrder.end(), [&](std::size_t a, std::size_t b) {
        return folders[a].width * folders[a].height > folders[b].width * folders[b].height;
    });
    std::vector<FrameJob> jobs;
    for (std::size_t k : folderOrder)
        for (std::size_t g = 0; g < catalogue.size(); ++g)
            for (std::size_t f = 0; f < catalogue[g].frames.size(); ++f) jobs.push_back({g, f, k});
    results.assign(catalogue.size(), {});
    previews.clear();
    for (std::size_t g = 0; g < catalogue.size(); ++g) {
        results[g].assign(catalogue[g].frames.size(), std::vector<FrameResult>(folders.size()));
        previews.emplace_back();
        for (std::size_t f = 0; f < catalogue[g].frames.size(); ++f) previews[g].push_back(Own(nullptr));
    }

    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t j = next++; j < jobs.size(); j = next++) {
            const FrameJob& job = jobs[j];
            const ArtFolder& folder = folders[job.folder];
            const FrameDesign& design = catalogue[job.group].frames[job.frame];
            FrameRaster raster(folder.width, folder.height);
            design.draw(raster);
            OwnedSurface picture = Own(raster.Render());
            FrameResult& result = results[job.group][job.frame][job.folder];
            const std::string problem = CheckFrameAlpha(picture.get());
            if (!problem.empty()) {
                result.error = folder.name + std::string("/") + catalogue[job.group].folder + "/" + design.name +
                               ".png: " + problem;
                continue;
            }
            result.png = EncodePng(picture.get());
            if (result.png.empty()) result.error = design.name + ": PNG encoding failed";
            if (std::string(folder.name) == "6X4") previews[job.group][job.frame] = Own(ReducedCopy(picture.get()));
        }
    };
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < WorkerCount(); ++i) threads.emplace_back(work);
    for (std::thread& t : threads) t.join();

    bool ok = true;
    for (const auto& group : results)
        for (const auto& frame : group)
            for (const FrameResult& r : frame)
                if (!r.error.empty()) {
                    std::fprintf(stderr, "artgen: frame check failed: %s\n", r.error.c_str());
                    ok = false;
                }
    return ok;
}

// Writes every group's four packs and its tag picture, spread over the worker threads, and
// adds up the bytes written. False when any file could not be written (already reported).
bool WritePacksAndTags(const std::string& outputFolder, std::vector<std::vector<std::vector<FrameResult>>>& results,
                       const std::vector<std::vector<OwnedSurface>>& previews, std::uintmax_t& totalBytes) {
    const std::vector<FrameGroupDesign>& catalogue = FrameCatalogue();
    const std::vector<ArtFolder>& folders = ArtFolders();
    const std::size_t filesPerGroup = folders.size() + 1;  // the packs, then the tag
    std::vector<std::uintmax_t> bytesWritten(catalogue.size() * filesPerGroup, 0);
    std::vector<char> written(bytesWritten.size(), 0);
    std::atomic<std::size_t> next{0};
    auto write = [&] {
        for (std::size_t j = next++; j < bytesWritten.size(); j = next++) {
            const std::size_t g = j / filesPerGroup, k = j % filesPerGroup;
            const FrameGroupDesign& group = catalogue[g];
            if (k < folders.size()) {
                std::vector<PackEntryData> entries;
                for (std::size_t f = 0; f < group.frames.size(); ++f)
                    entries.push_back({group.frames[f].name + ".png", std::move(results[g][f][k].png)});
                const std::string pack = outputFolder + "/" + folders[k].name + "/" + group.folder + "/frame.pak";
                if (!WriteArtPack(pack, entries)) continue;
                std::error_code error;
                bytesWritten[j] = std::filesystem::file_size(pack, error);
            } else {
                // The program builds a group's thumbnail index once and never again; new art
                // needs a new index.
                std::error_code ignored;
                std::filesystem::remove_all(outputFolder + "/6X4/" + group.folder + "/TAGS", ignored);
                std::vector<cairo_surface_t*> frames;
                for (const OwnedSurface& preview : previews[g]) frames.push_back(preview.get());
                OwnedSurface tag = Own(PaintGroupTag(group, frames));
                std::vector<std::uint8_t> bmp;
                const std::string tagPath = outputFolder + "/6X4/" + group.folder + "/tag.bmp";
                if (!EncodeBmp(tag.get(), bmp) || !WriteLooseFile(tagPath, bmp)) continue;
                bytesWritten[j] = bmp.size();
            }
            written[j] = 1;
        }
    };
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < WorkerCount(); ++i) threads.emplace_back(write);
    for (std::thread& t : threads) t.join();
    totalBytes = 0;
    for (std::uintmax_t b : bytesWritten) totalBytes += b;
    return std::find(written.begin(), written.end(), 0) == written.end();
}

}  // namespace

bool GenerateFrameLibrary(const std::string& outputFolder) {
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::vector<std::vector<FrameResult>>> results;
    std::vector<std::vector<OwnedSurface>> previews;
    if (!RenderFrames(results, previews)) return false;
    std::uintmax_t totalBytes = 0;
    if (!WritePacksAndTags(outputFolder, results, previews, totalBytes)) return false;
    std::size_t frameCount = 0;
    for (const FrameGroupDesign& group : FrameCatalogue()) frameCount += group.frames.size();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("artgen: %zu frames in %zu groups, %zu packs, %.1f MB, %.1f s on %u threads\n", frameCount,
                FrameCatalogue().size(), FrameCatalogue().size() * ArtFolders().size(), totalBytes / 1e6, seconds,
                WorkerCount());
    return true;
}

}  // namespace artgen
