// Image: an owned bitmap of premultiplied 32-bit ARGB pixels, decoded once into memory.
// Decodes JPEG, PNG, BMP and TIFF, told apart by their signatures, from a file or from bytes
// in memory (a decoded image never keeps its file open), upright as the camera's orientation
// tag says; anything else (GIF, SVG, XPM, icons...) is refused, and a file only when it is a
// regular one of at most MaximumImageFileBytes. Makes blank bitmaps, exact-size thumbnails, copies of an area and
// mirrors in place. Share gives a second image over the same pixels without copying them; from
// then on each of the two is copied the first time it changes, so neither ever changes the
// other (copy on write). An empty image (failed decode, default-constructed) is 0 x 0 and draws
// nothing. Image dimensions are bounded before pixels are allocated: a picture claiming more
// than MaximumImagePixels is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/geometry.h"
#include "platform/result.h"
#include "platform/window.h"

namespace imaging {

constexpr std::int64_t MaximumImagePixels = 200'000'000;
// The largest picture file read: a 200-megapixel picture stored without compression fits.
constexpr std::uint64_t MaximumImageFileBytes = std::uint64_t{1} << 30;

enum class PictureFormat { Unknown, Jpeg, Png, Bmp, Tiff };

// What an encoded picture's header says, without decoding it: its format, its size as stored
// (0 x 0 when the header does not say within the bytes given) and the orientation that turns
// it upright, so that the upright size is the size a decode gives.
struct PictureHeader {
    PictureFormat format = PictureFormat::Unknown;
    int width = 0;  // as stored
    int height = 0;
    int orientation = 1;  // the Exif or TIFF orientation, 1 to 8; 5 to 8 trade width and height

    int UprightWidth() const { return orientation >= 5 ? height : width; }
    int UprightHeight() const { return orientation >= 5 ? width : height; }
};
PictureHeader ReadPictureHeader(const std::uint8_t* data, std::size_t size);
// An upper estimate of the memory that decoding these bytes takes at its peak, the bytes
// themselves included: what a caller decoding several pictures at once budgets for. A
// picture that will be refused (not a picture, over the pixel budget) costs its bytes.
std::uint64_t DecodeMemoryEstimate(const std::uint8_t* data, std::size_t size);

// Memory a decoder keeps from one picture to the next, for one thread at a time: a worker
// decoding many pictures in turn (a group's thumbnails) reuses it instead of taking fresh
// memory for each, which the kernel would first clear page by page.
class DecodeScratch {
public:
    DecodeScratch();
    ~DecodeScratch();
    DecodeScratch(const DecodeScratch&) = delete;
    DecodeScratch& operator=(const DecodeScratch&) = delete;

    // At least `size` bytes of undefined contents: the memory of an earlier call while it is
    // large enough. Null when the memory cannot be had.
    std::uint8_t* Reserve(std::size_t size);
    std::size_t Capacity() const { return capacity_; }  // what Reserve took, bytes

private:
    std::uint8_t* memory_ = nullptr;
    std::size_t capacity_ = 0;
};

// The two mirrors the program uses, numbered as the flip types of the original design.
enum class Flip {
    LeftRight = 4,  // left to right (each row reversed)
    TopBottom = 6,  // top to bottom (row order reversed)
};

class Image {
public:
    Image();
    ~Image();
    Image(Image&& other) noexcept;
    Image& operator=(Image&& other) noexcept;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    static platform::Result<Image> DecodeFile(const std::string& path);
    // As DecodeFile, but a JPEG is shrunk on load by 8, 4 or 2: the largest factor that divides
    // both its sides and leaves its longer side at least minimumLongSide pixels (the sides as
    // stored; the orientation then turns the shrunk picture as it would the whole one). For a camera
    // photo shown at a fraction of its size this is several times faster and smaller. The
    // proportions are exactly the full picture's; other formats, and JPEGs that no factor
    // fits, decode whole.
    static platform::Result<Image> DecodeFileShrunk(const std::string& path, int minimumLongSide);
    static platform::Result<Image> DecodeMemory(const std::uint8_t* data, std::size_t size);
    // A transparent width x height bitmap; empty when either side is not positive or too large.
    static Image Blank(int width, int height);
    // The same with its memory taken from the kernel now, on all cores, instead of page by page
    // as it is first drawn on: for a caller with time to spare before a large drawing.
    static Image BlankPrefaulted(int width, int height);

    bool Empty() const;
    int Width() const;  // 0 when empty
    int Height() const;

    // A copy stretched to exactly width x height (good-quality filtering when shrinking).
    Image Thumbnail(int width, int height) const;
    // The area x, y, areaWidth x areaHeight (clipped to the image) stretched the same way: the
    // same pixels as CloneArea(...).Thumbnail(width, height), without the copy. Empty when
    // the clipped area is.
    Image ThumbnailOfArea(int x, int y, int areaWidth, int areaHeight, int width, int height) const;
    // An independent copy of the area; the area is clipped to the image.
    Image CloneArea(int x, int y, int width, int height) const;
    Image Clone() const;
    // An image of the same pixels, holding them with this one instead of copying them: the
    // formats that share an art folder hold one frame this way. Whichever of the images is
    // then changed (mirrored, drawn on by a Graphics or through a row view, written through
    // Pixels()) first gets a copy of its own; the others keep the pixels as they were. While
    // this image is drawn on (a Graphics or a row view of it lives) or is itself a row view,
    // the pixels may still change behind it, so the share is a copy from the start.
    Image Share() const;
    // Whether the two images hold the very same pixels (one shared from the other); false
    // when either is empty.
    bool SharesPixelsWith(const Image& other) const;
    // The image's first `width` columns, taking over its pixels instead of copying them where
    // it can: the same pixels as CloneArea(0, 0, width, Height()), this image left empty. The
    // columns beyond stay in memory, unseen. A shared image, a row view or an image being
    // drawn on is copied instead. Empty when width is not positive; the whole image when it
    // is at least Width().
    Image KeepLeftColumns(int width) &&;
    void RotateFlip(Flip flip);
    // An image over rows [top, top + rows) of this one: the same pixels, not a copy, so
    // drawing on it draws on this image. It must not outlive this image. Views of disjoint
    // rows may be drawn on at the same time from different threads (drawing in bands).
    // Empty when the rows are not all inside the image.
    Image RowsView(int top, int rows);

    // Straight (not premultiplied) 0xAARRGGBB at (x, y); 0 outside the image.
    std::uint32_t PixelAt(int x, int y) const;
    // The pixels themselves, for writing: a buffer over this image's own pixels (copied first
    // when they are shared), good until the image is next shared, changed or released. Empty
    // buffer when empty or when the copy cannot be had.
    platform::PixelBuffer Pixels();
    // The pixels for reading alone, which may be shared with other images; good until the
    // image is next changed or released.
    struct PixelView {
        const std::uint8_t* data = nullptr;
        int width = 0;
        int height = 0;
        int stride = 0;  // bytes from one row to the next
    };
    PixelView ReadPixels() const;

    // What the pixels were made from, as a number their maker chose (a frame's art: its pack
    // file and entry): two images of one origin hold equal pixels, known without comparing
    // them. 0 (none) unless set. Shares keep it; copies do not, and any change of the pixels
    // drops it. Ignored on an empty image.
    void SetOrigin(std::uint64_t origin);
    std::uint64_t Origin() const;

    struct Impl;
    Impl* Internal() const { return impl_.get(); }

private:
    explicit Image(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// The same pixels as DecodeMemory(data, size) and then ThumbnailOfArea(x, y, areaWidth,
// areaHeight, width, height) of what it gave, with the same failure, but a PNG of the common
// kind is never held whole: its rows are shrunk as they are unfiltered, so that beside the
// thumbnail only its inflated data (kept in `scratch`) and a few rows take memory.
platform::Result<Image> DecodeThumbnailOfArea(const std::uint8_t* data, std::size_t size, int x, int y, int areaWidth,
                                              int areaHeight, int width, int height, DecodeScratch& scratch);

}  // namespace imaging
