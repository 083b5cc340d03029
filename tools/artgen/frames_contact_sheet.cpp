// "contact-sheet-frames.png": every group's tag and every frame, read back from the packs
// just written (the 6X4 art over a stand-in photo, named as the browser names it), for
// review. Reading the packs back also checks them: the four packs of a group must hold the
// same entry names, each entry a PNG of its folder's size.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <pango/pangocairo.h>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "artgen.h"
#include "frame_catalogue.h"
#include "frame_photo.h"
#include "frame_tags.h"

namespace artgen {

namespace {

using OwnedSurface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// The two lists run in step: bytes[i] belongs to names[i]. Depending on how the pack was read,
// bytes[i] is the whole entry or just its first 32 bytes.
struct PackContents {
    std::vector<std::string> names;
    std::vector<std::vector<std::uint8_t>> bytes;
};

// Appends the pack's entries to `contents` in archive order, which the caller compares with the
// catalogue's order. With `withBytes` false just the head of each entry is unpacked, enough for
// PngSize but not for DecodePng. On false the problem is already printed and `contents` may be
// half filled.
bool ReadPack(const std::string& path, bool withBytes, PackContents& contents) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (archive == nullptr) {
        std::fprintf(stderr, "artgen: cannot open %s (libzip error %d)\n", path.c_str(), error);
        return false;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        // A skipped entry adds neither a name nor bytes, so the lists stay in step and the shorter
        // name list then fails the caller's comparison.
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0) continue;
        contents.names.emplace_back(stat.name);
        // PngSize needs 24 bytes, so 32 cover it without unpacking whole pictures; an entry
        // shorter than that is read in full.
        std::vector<std::uint8_t> data(withBytes ? stat.size : std::min<zip_uint64_t>(stat.size, 32));
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        const zip_int64_t read = file ? zip_fread(file, data.data(), data.size()) : -1;
        if (file) zip_fclose(file);
        // An entry that does not open counts as -1 and a short read as fewer bytes, so both end
        // here. The archive must be closed on this path too.
        if (read != static_cast<zip_int64_t>(data.size())) {
            std::fprintf(stderr, "artgen: cannot read %s from %s\n", stat.name, path.c_str());
            zip_close(archive);
            return false;
        }
        contents.bytes.push_back(std::move(data));
    }
    zip_close(archive);
    return true;
}

// The picture size from a PNG's header, or 0 x 0 when the bytes are no PNG.
void PngSize(const std::vector<std::uint8_t>& png, int& width, int& height) {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    width = height = 0;
    // The length test comes first because the last size byte read below is at index 23.
    if (png.size() < 24 || !std::equal(kSignature, kSignature + 8, png.begin())) return;
    // PNG stores its numbers with the high byte first: 00 00 01 2C gives 256 + 44 = 300.
    auto be32 = [&](std::size_t at) {
        return static_cast<int>((png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3]);
    };
    // The signature takes 8 bytes, then the first chunk's length and type take 4 each, so the
    // width starts at 16 and the height at 20.
    width = be32(16);
    height = be32(20);
}

// Cairo pulls the PNG through a callback that copies from `png` and moves a read position on. A
// failure gives a surface in an error state, not null, so the caller has to ask
// cairo_surface_status. The caller owns the result in either case.
cairo_surface_t* DecodePng(const std::vector<std::uint8_t>& png) {
    struct Reader {
        const std::vector<std::uint8_t>* bytes;
        std::size_t at;
    } reader{&png, 0};
    return cairo_image_surface_create_from_png_stream(
        [](void* closure, unsigned char* data, unsigned int length) {
            auto* r = static_cast<Reader*>(closure);
            // Running out of bytes must be an error: a truncated picture then fails to decode
            // instead of reading past the vector.
            if (r->at + length > r->bytes->size()) return CAIRO_STATUS_READ_ERROR;
            std::copy_n(r->bytes->data() + r->at, length, data);
            r->at += length;
            return CAIRO_STATUS_SUCCESS;
        },
        &reader);
}

// Loads the picture through gdk-pixbuf and repacks it as a cairo surface that the caller owns.
// Returns null after printing the reason when the file cannot be read.
cairo_surface_t* LoadBmp(const std::string& path) {
    GError* error = nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path.c_str(), &error);
    if (pixbuf == nullptr) {
        std::fprintf(stderr, "artgen: cannot read %s: %s\n", path.c_str(), error ? error->message : "unknown error");
        if (error) g_error_free(error);
        return nullptr;
    }
    const int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
    // Rows may be padded, and differently in the two libraries, so each side steps by its own
    // stride. A pixbuf pixel has 3 bytes, or 4 with alpha, which the loop passes over by stepping
    // `channels` bytes.
    const int channels = gdk_pixbuf_get_n_channels(pixbuf), stride = gdk_pixbuf_get_rowstride(pixbuf);
    const unsigned char* pixels = gdk_pixbuf_get_pixels(pixbuf);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int outStride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * outStride);
        const unsigned char* in = pixels + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < w; ++x)
            row[x] = 0xff000000u | (in[channels * x] << 16) | (in[channels * x + 1] << 8) | in[channels * x + 2];
    }
    // Cairo has to be told that the pixels were written behind its back before the surface is used
    // as a source.
    cairo_surface_mark_dirty(surface);
    g_object_unref(pixbuf);
    return surface;
}

// Draws one text with its layout's top left corner, not its baseline, at (x, y). `size` is in the
// context's units, not points. A `maxWidth` above 0 cuts longer text off with an ellipsis; 0
// leaves it unlimited.
void Text(cairo_t* cr, const std::string& text, const char* family, bool bold, double size, double x, double y,
          double r, double g, double b, double maxWidth = 0.0) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, family);
    pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, text.c_str(), -1);
    if (maxWidth > 0) {
        // Pango takes widths in its own units, PANGO_SCALE to one pixel, and ellipsizes only when
        // a width is set.
        pango_layout_set_width(layout, static_cast<int>(maxWidth * PANGO_SCALE));
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    }
    cairo_move_to(cr, x, y);
    cairo_set_source_rgb(cr, r, g, b);
    pango_cairo_show_layout(cr, layout);
    pango_font_description_free(font);
    g_object_unref(layout);
}

constexpr int kMargin = 40;
// A cell is 3 : 2 like the 6X4 art. kCaption is the room below it for two text lines, which start
// 5 and 25 pixels under the picture, so one row of cells takes 200 + 52 = 252 pixels.
constexpr int kCellWidth = 300, kCellHeight = 200, kCellGap = 24, kCaption = 52, kColumns = 4;
constexpr int kHeader = 64;

// Reads every group's four packs back: the four must hold the group's frames under their
// entry names, each a PNG of its folder's size. The 6X4 packs' contents are kept, in
// catalogue order, for the sheet. False after reporting the first problem.
bool ReadBackLibrary(const std::string& outputFolder, std::vector<PackContents>& catalogueArt) {
    const std::vector<FrameGroupDesign>& catalogue = FrameCatalogue();
    const std::vector<ArtFolder>& folders = ArtFolders();
    catalogueArt.assign(catalogue.size(), {});
    for (std::size_t g = 0; g < catalogue.size(); ++g) {
        const std::string group = catalogue[g].folder;
        for (const ArtFolder& folder : folders) {
            // Only the 6X4 art is drawn on the sheet, so the other packs are read just far enough
            // to check their sizes.
            const bool isCatalogue = std::string(folder.name) == "6X4";
            PackContents contents;
            const std::string path = outputFolder + "/" + folder.name + "/" + group + "/frame.pak";
            if (!ReadPack(path, isCatalogue, contents)) return false;
            std::vector<std::string> expected;
            for (const FrameDesign& frame : catalogue[g].frames) expected.push_back(frame.name + ".png");
            // This compares count, spelling and order at once. Later code relies on it: entry i is
            // frame i of the group, and each name ends in ".png".
            if (contents.names != expected) {
                std::fprintf(stderr, "artgen: %s does not hold the group's frames under their names\n", path.c_str());
                return false;
            }
            for (std::size_t i = 0; i < contents.bytes.size(); ++i) {
                int w = 0, h = 0;
                PngSize(contents.bytes[i], w, h);
                if (w != folder.width || h != folder.height) {
                    std::fprintf(stderr, "artgen: %s in %s is %d x %d, not %d x %d\n", contents.names[i].c_str(),
                                 path.c_str(), w, h, folder.width, folder.height);
                    return false;
                }
            }
            // Moved only after every entry has passed, and last, since `contents` is empty
            // afterwards.
            if (isCatalogue) catalogueArt[g] = std::move(contents);
        }
    }

    return true;
}

// One group's section of the sheet at `y`: a rule, the name, the tag and the frames with
// their names. Moves `y` past the section; false (reported) when a picture does not decode.
bool DrawGroupSection(cairo_t* cr, const std::string& outputFolder, const FrameGroupDesign& group,
                      const PackContents& art, int width, int& y, int& photo) {
    cairo_rectangle(cr, kMargin, y, width - 2 * kMargin, 2);
    cairo_set_source_rgb(cr, 0.122, 0.435, 0.471);
    cairo_fill(cr);
    Text(cr, group.folder, "Liberation Serif", true, 30, kMargin, y + 12, 0.176, 0.176, 0.176);
    Text(cr,
         group.tagline + "  \xC2\xB7  " + std::to_string(group.frames.size()) + " frames  \xC2\xB7  6X4/" +
             group.folder + "/tag.bmp",
         "Liberation Sans", false, 17, kMargin + 420, y + 22, 0.122, 0.435, 0.471);
    const int top = y + kHeader;

    // LoadBmp has already printed the reason when this is null.
    OwnedSurface tag(LoadBmp(outputFolder + "/6X4/" + group.folder + "/tag.bmp"), &cairo_surface_destroy);
    if (!tag) return false;
    cairo_set_source_surface(cr, tag.get(), kMargin, top);
    cairo_paint(cr);

    for (std::size_t f = 0; f < art.bytes.size(); ++f) {
        OwnedSurface frame(DecodePng(art.bytes[f]), &cairo_surface_destroy);
        if (cairo_surface_status(frame.get()) != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "artgen: %s of %s does not decode\n", art.names[f].c_str(), group.folder.c_str());
            return false;
        }
        // Cells fill row by row: frame 5 lands in column 1 of row 1, at x = 40 + 384 + 40 + 324 =
        // 788 and 252 pixels below `top`.
        const int column = static_cast<int>(f % kColumns), row = static_cast<int>(f / kColumns);
        const int x = kMargin + kTagWidth + kMargin + column * (kCellWidth + kCellGap);
        const int cy = top + row * (kCellHeight + kCaption);
        DrawFrameOverPhoto(cr, frame.get(), x, cy, kCellWidth, kCellHeight, photo++ % kSamplePhotoVariants);
        const std::string& entry = art.names[f];
        // Drops the four characters of ".png"; ReadBackLibrary has made sure that they are there.
        Text(cr, entry.substr(0, entry.size() - 4), "Liberation Sans", true, 16, x, cy + kCellHeight + 5, 0.176, 0.176,
             0.176, kCellWidth);
        Text(cr, group.folder + "/" + entry, "Liberation Sans", false, 13, x, cy + kCellHeight + 25, 0.45, 0.45, 0.45,
             kCellWidth);
    }
    // Rounds up, so 6 frames need (6 + 3) / 4 = 2 rows. Those take 504 pixels; a single row takes
    // 252, less than the tag's 256 + 20, and then the tag sets the height.
    const int rows = static_cast<int>((group.frames.size() + kColumns - 1) / kColumns);
    y = top + std::max(rows * (kCellHeight + kCaption), kTagHeight + 20) + kMargin;
    return true;
}

}  // namespace

// Needs the packs and tags already on disk, so it has to run after GenerateFrameLibrary has
// succeeded. It checks the packs, adds up the sheet's height, then draws the sections from top to
// bottom and writes the PNG. Any failure returns false before the sheet is written or when writing
// it fails.
bool GenerateFrameContactSheet(const std::string& outputFolder) {
    const std::vector<FrameGroupDesign>& catalogue = FrameCatalogue();
    // Read everything back first, so a broken pack fails before anything is drawn.
    std::vector<PackContents> catalogueArt;
    if (!ReadBackLibrary(outputFolder, catalogueArt)) return false;
    std::size_t frameCount = 0;
    for (const FrameGroupDesign& group : catalogue) frameCount += group.frames.size();

    // The surface needs its height before drawing starts, so this repeats the steps by which
    // DrawGroupSection moves `y`. The two must change together, or the last sections are cut off
    // or leave a gap. A group of 6 frames adds 64 + 504 + 40 = 608.
    int height = kMargin + 96;
    for (const FrameGroupDesign& group : catalogue) {
        const int rows = static_cast<int>((group.frames.size() + kColumns - 1) / kColumns);
        height += kHeader + std::max(rows * (kCellHeight + kCaption), kTagHeight + 20) + kMargin;
    }
    // With the present constants 40 + 384 + 40 + 1200 + 72 + 40 = 1776 pixels.
    const int width = kMargin + kTagWidth + kMargin + kColumns * kCellWidth + (kColumns - 1) * kCellGap + kMargin;

    OwnedSurface sheet(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height), &cairo_surface_destroy);
    cairo_t* cr = cairo_create(sheet.get());
    cairo_set_source_rgb(cr, 0.953, 0.937, 0.906);
    cairo_paint(cr);
    Text(cr, "Quillory sample frame library", "Liberation Serif", true, 40, kMargin, kMargin - 6, 0.176, 0.176, 0.176);
    char summary[200];
    std::snprintf(summary, sizeof summary,
                  "%zu groups, %zu frames, each in the art folders 8X10, 10X8, 4X6 and 6X4. "
                  "Shown: the 6X4 art over a stand-in photo, and each group's tag picture.",
                  catalogue.size(), frameCount);
    Text(cr, summary, "Liberation Sans", false, 17, kMargin, kMargin + 46, 0.35, 0.35, 0.35);

    // Starts below the title block, at the same offset the height sum began with.
    int y = kMargin + 96;
    int photo = 0;
    for (std::size_t g = 0; g < catalogue.size(); ++g) {
        if (!DrawGroupSection(cr, outputFolder, catalogue[g], catalogueArt[g], width, y, photo)) {
            cairo_destroy(cr);
            return false;
        }
    }
    cairo_destroy(cr);
    const std::string path = outputFolder + "/contact-sheet-frames.png";
    if (cairo_surface_write_to_png(sheet.get(), path.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace artgen
