// Frame groups and the frame index: the data side of the frame browser. Lists the installed
// groups of the catalogue folder "6X4" with their tag pictures, opens one group (its frame
// list, and its thumbnails from the group's index folder "6X4/GROUP/TAGS", building the index
// there on the first opening), and decodes one frame's full-size art for one art folder. An
// opening takes the thumbnails the groups page read ahead while their files are unchanged
// (catalogue/thumbnail_readahead.h), and leaves the rows past its first page to follow.
//
// The index is built once per group: every frame is decoded, made one column narrower as
// all archive art is, shrunk to 192 x 128 and written as a PNG named after its entry with
// the last three characters replaced by "qy0" (Oak.png: TAGS/Oak.qy0). It is built in a
// folder of its own beside TAGS (".TAGS-building-<process>"), finished with the marker file
// TAGS/.complete written last, and then swapped in whole, so that a build killed at any
// moment leaves the old index or the new one, never a part; a TAGS without its marker counts
// as missing and is built again, and what a killed build left beside it is removed by the
// next. A complete folder is never rebuilt by the program, even when files were removed from
// it; the quillory-pack tool rebuilds one. Decoding runs on all cores; files are written in row order
// and are byte for byte those of a one-by-one build. An index file never lands outside its
// TAGS folder: an entry name with a folder part, or too short to carry an extension, keeps
// its thumbnail for the current opening only.
//
// Failures are silent on screen, as everywhere in the catalogue: a group without a readable
// tag picture shows none, a pack that does not open lists no frames, art that does not
// decode has no thumbnail and loads as no image.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "archive/pack_archive.h"
#include "imaging/image.h"
#include "model/print_format.h"
#include "platform/result.h"

namespace catalogue {

// The art folder the groups are listed from and the index lives under, whatever art folder
// a group is opened from.
constexpr std::string_view CatalogueFolder = "6X4";
constexpr std::string_view IndexFolderName = "TAGS";
constexpr int ThumbnailWidth = 192;  // tag pictures and index thumbnails, pixels
constexpr int ThumbnailHeight = 128;

struct FrameGroup {
    std::string name;    // the group's folder name under each art folder
    imaging::Image tag;  // 192 x 128 from "6X4/<name>/tag.bmp"; empty when it did not decode
};

// The installed groups in name order, ASCII letters compared without regard to case (the
// order the frame list has too), whatever order the folder yields them in. More than 512
// entries keep the first 512 of that order.
struct FrameGroupTable {
    static constexpr int Rows = 512;
    std::array<FrameGroup, Rows> rows;
    int count = 0;
};
FrameGroupTable& FrameGroupList();

// The open group's thumbnails, row for row with archive::EntryNameList() (whose count they
// share). An empty image: that frame has no thumbnail and is not shown. An opening from an
// existing index has the first FramesOnFirstPage rows in place when it returns; the rows past
// them are decoded on a thread of their own meanwhile, and FrameThumbnails waits for them all,
// FrameThumbnail only for the row asked for.
struct FrameThumbnailTable {
    static constexpr int Rows = archive::EntryNameTable::Rows;
    std::array<imaging::Image, Rows> rows;
};
FrameThumbnailTable& FrameThumbnails();
const imaging::Image& FrameThumbnail(int row);  // 0 <= row < FrameThumbnailTable::Rows
constexpr int FramesOnFirstPage = 6;            // the frame browser's first page

// Fills the FrameGroupList from `folder` of the install folder: every entry whose name does
// not begin with "." (folders and files alike), with its tag picture stretched to 192 x 128.
// Called once, at start-up, with the CatalogueFolder.
void ListFrameGroups(const std::string& folder);

// What a group's opening reports while it builds the index, so that the screen that opened it
// can show the wait. Either may be empty.
struct IndexBuildReport {
    std::function<void(int total)> started;             // before the first frame of `total`
    std::function<void(int done, int total)> progress;  // after each frame, in row order
};

// Makes the group the open one: the EntryNameList from the group's pack in `artFolder` (sorted
// without regard to case), and the FrameThumbnails from its index, which is built first when
// the index folder is missing or incomplete. While it is built the busy cursor shows
// ("GameArt/wait3d.ani") and `report` hears of it; QUILLORY_INDEX_THREADS=N limits the build
// to N threads. No archive is left open.
void OpenFrameGroup(const std::string& artFolder, const std::string& groupName, const IndexBuildReport& report = {});
// Loads the busy cursor the openings show, so that the first opening does not wait for it;
// the splash does it while it shows.
void PrepareBusyCursor();
// Starts the thread an opening hands the rows past its first page to, so that no opening
// waits for a thread to start; the groups page does it while it is shown.
void PrepareGroupOpening();

// One frame's full-size art from the group's pack in `artFolder`: one column narrower than
// the stored picture, its alpha kept. Empty when the pack or entry is missing or the entry
// does not decode. No archive is left open.
imaging::Image LoadFrameImage(const std::string& artFolder, const std::string& groupName, const std::string& entryName);

// A frame's art for all eight formats, indexed by each format's slot, as LoadFrameImage gives
// it from each format's art folder; a format whose art does not load has an empty image. Each
// of the four art folders is read once, in the order in which `order` first names it, and
// decoded once, the four on several threads; the two formats of a folder hold the same pixels
// (Image::Share), so a frame costs four decodes and four full-size pictures' memory. No archive
// is left open.
using FrameArt = std::array<imaging::Image, model::PrintFormatCount>;
FrameArt LoadFrameArt(const std::string& groupName, const std::string& entryName,
                      const model::FormatOrder& order = model::FrameLoadingOrder);

// Stepping through a group's frames: the art of the frame a step would show next is read
// ahead on threads of its own, at a lower priority, while the person looks at the current
// frame, and the art of the last two frames shown is kept, so that a step forward or back
// usually finds its art at hand. FrameArtForStep gives what LoadFrameArt gives, taking it from
// what was read ahead (waiting for what is still being read) or kept when that is of the same
// group and frame and the group's packs are still the very files that were read (the same
// file, size and times of change), else loading it; the frame's art is then kept.
// ReadFrameArtAhead starts reading a frame's art unless it is at hand or being read already,
// giving up art being read for another frame. ForgetFrameArtAhead lets go of all of it (its
// reading ends on its own). All three on the interface thread.
// A step may also ask for the canvas picture of one format: its art shrunk to the format's
// canvas (model::FormatRow(format).canvasRect), as the composition shrinks it, made on the art's
// own thread while the other folders are decoded. FrameArtForStep gives it in `canvas` when it
// was made for that format (as the art was loaded or read ahead), else an empty image.
// With a canvas picture asked for, `canvasArtRead` may hear first, while the other folders are
// still read, of the art of the canvas's folder: the formats of that folder filled in `shown`
// (the others empty) and the canvas picture in `canvas`, so that the step can show it at once.
// Those formats are then empty in what FrameArtForStep gives, unless their art changed after
// all (a pack replaced meanwhile).
struct CanvasFrame {
    model::PrintFormat format = model::PrintFormat::Format8x10;
    imaging::Image image;
};
using CanvasArtRead = std::function<void(FrameArt& shown)>;
FrameArt FrameArtForStep(const std::string& groupName, const std::string& entryName, const model::FormatOrder& order,
                         CanvasFrame* canvas = nullptr, const CanvasArtRead& canvasArtRead = {});
void ReadFrameArtAhead(const std::string& groupName, const std::string& entryName, const model::FormatOrder& order,
                       std::optional<model::PrintFormat> canvasFormat = std::nullopt);
void ForgetFrameArtAhead();

// What the frame browser shows under a frame: its entry name without the last four
// characters (Oak.png: Oak); a name of four characters or fewer shows as nothing.
std::string FrameCaption(std::string_view entryName);

// ----- The index on disk -----

// "<install>/6X4/<group>/TAGS".
std::string IndexFolderPath(const std::string& groupName);
// The index file's name inside TAGS: the entry name with its last three characters replaced
// by "qy0". None for a name with a folder part ('/' or '\') or of fewer than four characters:
// such a frame's thumbnail is not stored.
std::optional<std::string> IndexFileName(std::string_view entryName);

// The memory an index build's frames may hold at once, read and being decoded: 2 GiB. More
// threads than that allows wait their turn, so a pack of 14000 x 14000 pictures decodes about
// one at a time on any number of cores, while small frames still use them all. A single frame
// that alone needs more is decoded alone.
constexpr std::uint64_t IndexDecodeMemory = std::uint64_t{2} << 30;

struct IndexBuild {
    int threads = 0;  // decoding threads; 0: one per core, 1: one by one on the calling thread
    std::uint64_t decodeMemory = IndexDecodeMemory;  // bytes of frames read and decoding at once
    // After each frame, in row order: how many are done, of how many.
    std::function<void(int done, int total)> progress;
};

// The file whose presence says that a TAGS folder was built to its end.
constexpr std::string_view IndexCompleteMarker = ".complete";

struct IndexSummary {
    int frames = 0;            // rows of the frame list
    int thumbnails = 0;        // rows that got a thumbnail
    int filesWritten = 0;      // thumbnails stored in the index folder
    std::string storeFailure;  // the first thumbnail that could not be stored, and why; empty if none
};

// Builds the index of the frames in the EntryNameList from the open archives into
// `indexFolder` (which must exist) and fills the FrameThumbnails with the new thumbnails.
IndexSummary BuildFrameIndex(const std::string& indexFolder, const IndexBuild& build);

// Builds the group's index from its "6X4" pack exactly as a first opening does, replacing
// the TAGS folder (the old one stays until the new one is complete, then the two are swapped).
// For frame-pack makers, through quillory-pack. Fails, leaving the old index as it was, when
// the group name is not a plain folder name, the group's pack does not open or a thumbnail
// or the folder cannot be written.
platform::Result<IndexSummary> RebuildFrameIndex(const std::string& groupName, const IndexBuild& build);

}  // namespace catalogue
