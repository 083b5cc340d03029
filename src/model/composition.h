// The creation being edited: photo, placement, frame, print format, matte and up to 25
// captions. There is exactly one for the life of the program (TheComposition()); it is
// never copied or replaced as a whole. Everything that draws, renders, prints or saves reads
// it; the screens and the project loader change it through the operations below, which take
// the record as their first argument so tests can work on a record of their own. None of
// them repaints: the caller invalidates the canvas afterwards. The operations refuse what
// the record cannot hold (a 26th caption, a photo path over 255 bytes) and say so.
// All geometry is in canvas pixels of the current format.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "imaging/font.h"
#include "imaging/image.h"
#include "model/print_format.h"
#include "platform/geometry.h"

namespace model {

constexpr int CaptionSlots = 25;
constexpr std::size_t CaptionTextBytes = 1024;
constexpr std::size_t CaptionTextMaxCharacters = 511;  // what the caption editor stores at most

// Longest texts, in bytes without the terminating zero, that the project file can hold.
constexpr std::size_t GroupNameMaxBytes = 255;
constexpr std::size_t FrameNameMaxBytes = 254;
constexpr std::size_t PhotoFileMaxBytes = 255;

// captionKind values; only text captions are drawn, rendered and printed.
constexpr std::int32_t CaptionEmpty = 0;
constexpr std::int32_t CaptionText = 2;

struct CaptionBounds {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;  // set from the measured text by every canvas paint
    std::int32_t bottom = 0;
};

// One caption slot, laid out byte for byte as project files store it (1128 bytes,
// little-endian). The reserved bytes travel with the record through file input and output
// and are otherwise left alone, apart from those a new caption zeroes.
struct TextObject {
    std::int32_t captionKind = CaptionEmpty;
    std::uint8_t reserved4[4] = {};
    CaptionBounds captionBounds;
    std::uint8_t reserved24[8] = {};
    std::uint8_t reserved32[4] = {};          // zeroed when a caption is created
    imaging::LogFontA captionFont;            // lfHeight in canvas pixels
    char captionText[CaptionTextBytes] = {};  // zero-terminated UTF-8 (older files: Windows-1252)
    platform::Colour captionColor = 0;        // 0x00BBGGRR
    std::uint8_t reserved1124 = 0;            // zeroed when a caption is created
    std::uint8_t reserved1125 = 0;            // zeroed when a caption is created
    std::uint8_t reserved1126[2] = {};
};
static_assert(sizeof(TextObject) == 1128);
static_assert(offsetof(TextObject, captionKind) == 0);
static_assert(offsetof(TextObject, reserved4) == 4);
static_assert(offsetof(TextObject, captionBounds) == 8);
static_assert(offsetof(TextObject, reserved24) == 24);
static_assert(offsetof(TextObject, reserved32) == 32);
static_assert(offsetof(TextObject, captionFont) == 36);
static_assert(offsetof(TextObject, captionFont) + offsetof(imaging::LogFontA, lfWidth) == 40);
static_assert(offsetof(TextObject, captionFont) + offsetof(imaging::LogFontA, lfEscapement) == 44);
static_assert(offsetof(TextObject, captionFont) + offsetof(imaging::LogFontA, lfOrientation) == 48);
static_assert(offsetof(TextObject, captionFont) + offsetof(imaging::LogFontA, lfWeight) == 52);
static_assert(offsetof(TextObject, captionFont) + offsetof(imaging::LogFontA, lfItalic) == 56);
static_assert(offsetof(TextObject, captionFont) + offsetof(imaging::LogFontA, lfUnderline) == 57);
static_assert(offsetof(TextObject, captionFont) + offsetof(imaging::LogFontA, lfStrikeOut) == 58);
static_assert(offsetof(TextObject, captionFont) + offsetof(imaging::LogFontA, lfCharSet) == 59);
static_assert(offsetof(TextObject, captionFont) + offsetof(imaging::LogFontA, lfOutPrecision) == 60);
static_assert(offsetof(TextObject, captionFont) + offsetof(imaging::LogFontA, lfClipPrecision) == 61);
static_assert(offsetof(TextObject, captionFont) + offsetof(imaging::LogFontA, lfQuality) == 62);
static_assert(offsetof(TextObject, captionFont) + offsetof(imaging::LogFontA, lfPitchAndFamily) == 63);
static_assert(offsetof(TextObject, captionFont) + offsetof(imaging::LogFontA, lfFaceName) == 64);
static_assert(offsetof(TextObject, captionText) == 96);
static_assert(offsetof(TextObject, captionColor) == 1120);
static_assert(offsetof(TextObject, reserved1124) == 1124);
static_assert(offsetof(TextObject, reserved1125) == 1125);
static_assert(offsetof(TextObject, reserved1126) == 1126);

struct Composition {
    PrintFormat printFormat = PrintFormat::Format6x4;
    // The canvas size of the current format. The start values are those of the record before
    // the first ApplyFormat, not the 6x4 row's; every creation begins with ApplyFormat.
    std::int32_t canvasWidth = 500;
    std::int32_t canvasHeight = 400;
    bool isLandscape = false;

    std::string groupName;        // folder of the current frame group; "" = no frame
    std::string frameName;        // entry name of the frame in the group's packs; "" = no frame
    std::int32_t frameIndex = 0;  // row in the group's frame list; -1 = no frame

    std::string photoFile;          // full path of the photo; "" = no photo
    imaging::Image photoImage;      // empty = no photo; already mirrored as the flags say
    std::int32_t photoOffsetX = 0;  // left of the unrotated display rectangle
    std::int32_t photoOffsetY = 0;  // top of the unrotated display rectangle
    double photoScale = 1.0;        // at 1.0 the long side fills the matching canvas side
    float photoAngle = 0.0f;        // degrees clockwise about the display centre; never wrapped
    bool flipHorizontal = false;    // photoImage has been mirrored left to right
    bool flipVertical = false;      // photoImage has been mirrored top to bottom
    // Counts every change of photoImage's pixels (SetPhoto, FlipPhoto, ReleaseImages), so
    // that copies made from it (the canvas's screen-size copy) know when they are stale.
    // Code that assigns photoImage directly bumps it too.
    std::uint32_t photoGeneration = 0;

    platform::Colour matteColor = 0;  // 0x00BBGGRR, drawn opaque; black at start

    // The current frame's full-size art, one per format, indexed by the format's slot
    // (use FrameImage()); canvasFrame is the current format's entry at the canvas size.
    std::array<imaging::Image, PrintFormatCount> frameImages;
    imaging::Image canvasFrame;
    // Each format's frame image at its canvas size, made when the format is first shown with
    // that image and dropped when the image changes, so that switching formats back and forth
    // does not shrink the full-size art again. Only the operations below keep it.
    std::array<imaging::Image, PrintFormatCount> canvasFrames;

    std::array<TextObject, CaptionSlots> captions;
    std::int32_t captionCount = 0;      // slot the next new caption takes, 0..25
    std::int32_t selectedCaption = -1;  // -1 = none
};

// The one composition of the program.
Composition& TheComposition();

imaging::Image& FrameImage(Composition& composition, PrintFormat format);
const imaging::Image& FrameImage(const Composition& composition, PrintFormat format);

// Floating positions and sizes become pixels by truncation toward zero. Values from project
// files may lie far outside any screen, so the conversion saturates at the 32-bit range; NaN
// gives 0.
int TruncToPixels(double value);
// The same saturation for sums and differences of pixel numbers.
std::int32_t SaturateToInt32(std::int64_t value);

// ----- The photo display rectangle -----
// The one sizing rule of the canvas, the drag feedback, the renderer and printing. A wide
// photo's width is trunc(canvasWidth x photoScale) and its height follows the aspect ratio;
// a tall photo's height is trunc(canvasHeight x photoScale); a square photo's two sides are
// trunc(min(canvasWidth, canvasHeight) x photoScale), so it fits the canvas at 1.0. No photo
// (a side not positive) or a photoScale at or below 0 gives 0 x 0: nothing is drawn.
platform::Size PhotoDisplaySize(int photoWidth, int photoHeight, int canvasWidth, int canvasHeight, double photoScale);

struct PhotoPlacement {
    platform::Rect rect;     // photoOffsetX, photoOffsetY, display width, display height
    platform::Point centre;  // the turning point: x + width / 2, y + height / 2, halves cut toward zero
};
PhotoPlacement PhotoDisplayRect(const Composition& composition);

// ----- Operations -----

// Empties every caption slot (kind, first text byte and bounds; font, colour, the rest of the
// text and the reserved bytes keep their bytes), selects none and starts again at slot 0.
void ClearCaptions(Composition& composition);

// Makes `format` current: places the canvas for it and remakes canvasFrame from its frame
// image at the new canvas size (absent when that image is absent).
void ApplyFormat(Composition& composition, PrintFormat format);
// The placement half of ApplyFormat, for the current printFormat: takes canvasWidth,
// canvasHeight and isLandscape from the format's canvas rectangle. The window itself is the
// screens' to move (ui::PlaceCanvasWindow).
void PlaceCanvas(Composition& composition);

// Stores `image` (empty = none) as the format's frame image, releasing the old one; for the
// current format canvasFrame is remade from it. `canvasPicture`, when given, is the image
// already shrunk to the format's canvas (Thumbnail to its canvasRect), made elsewhere from
// these very pixels; it then stands in for shrinking it here.
void SetFrameImage(Composition& composition, PrintFormat format, imaging::Image image,
                   imaging::Image canvasPicture = {});

// Removes the frame from every format and places the canvas for the current format. The
// frame browser's place belonged to the old frame's group: the caller resets it
// (program::ResetBrowserToGroups).
void ClearFrame(Composition& composition);

// Releases the photo, the canvas frame and all eight frame images; no text field changes.
void ReleaseImages(Composition& composition);

enum class SetPhotoResult {
    Taken,
    NoImage,      // the image is empty: nothing decoded, nothing changes
    PathTooLong,  // the path is longer than PhotoFileMaxBytes; nothing changes
};
// Takes a decoded photo: the old one is released, the placement starts afresh (offset 0, 0,
// scale 1.0, angle 0, no mirroring). Captions, matte and frame are untouched.
SetPhotoResult SetPhoto(Composition& composition, imaging::Image image, const std::string& path);
bool PhotoPathFits(const std::string& path);

void MovePhoto(Composition& composition, int x, int y);
// No bound is applied: the scale may reach 0 or below, when the photo is no longer seen.
void StepScale(Composition& composition, double delta);
// In float arithmetic, never folded into a range.
void StepAngle(Composition& composition, int degrees);

enum class FlipDirection { Horizontal, Vertical };
// Mirrors the photo itself and toggles the matching flag; without a photo nothing happens.
void FlipPhoto(Composition& composition, FlipDirection direction);

void SetMatte(Composition& composition, platform::Colour colour);

// The selected caption's lfHeight and lfWidth both change by delta; nothing when none is selected.
void StepCaptionSize(Composition& composition, int delta);
// Moves the selected caption's top-left corner to (x, y), keeping its width and height.
void MoveCaption(Composition& composition, int x, int y);
// Empties the selected caption's slot; the selection and captionCount stay, so the slot is
// not taken again until the captions are cleared.
void DeleteCaption(Composition& composition);

// Whether a new caption can be made: slot captionCount exists.
bool HasRoomForCaption(const Composition& composition);
// After captions were loaded from a project: captionCount becomes one more than the highest
// slot that is not empty (0 when all are), so a new caption never overwrites a loaded one.
void RecountCaptions(Composition& composition);

}  // namespace model
