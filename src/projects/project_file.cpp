/*
 * Converts a creation between the live composition, a plain ProjectFile record and the
 * fixed-length bytes on disk. Saving goes through ProjectFromComposition and then
 * WriteProjectFile; loading goes through ReadProjectFile and then ApplyProjectFields. The writing
 * and reading functions name the fields one by one in the same order, and that order is the file
 * format, so a change on one side must be matched on the other. Reading builds a separate record
 * and returns a reason on failure, so the composition is still untouched when a file is refused.
 */
#include "projects/project_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "archive/byte_reader.h"
#include "model/print_format.h"
#include "platform/text.h"

namespace projects {

namespace {

using archive::ByteReader;
using archive::ByteWriter;
using model::TextObject;

// The longest prefix of `text`, up to its first zero byte, that fits `limit` bytes without
// splitting a UTF-8 character (platform::Utf8CutPoint, the rule project files were written with).
std::string_view CutToFit(std::string_view text, std::size_t limit) {
    // Without a zero byte, find gives npos, and the minimum turns that into the whole length.
    text = text.substr(0, std::min(text.find('\0'), text.size()));
    return text.substr(0, platform::Utf8CutPoint(text, limit));
}

// Fills exactly `width` bytes, so the fields after it keep their offsets. One byte is held back
// for the terminator: in a 255-byte field "abc" is followed by 252 fill bytes, and a text of 254
// bytes or more still leaves at least one.
void WriteText(ByteWriter& writer, std::string_view text, std::size_t width) {
    std::string_view kept = CutToFit(text, width - 1);
    writer.Bytes(kept);
    writer.Fill(width - kept.size());
}

// The length comes from the array's own type, so it cannot drift from the record's declaration.
template <std::size_t N>
void WriteRaw(ByteWriter& writer, const std::uint8_t (&bytes)[N]) {
    writer.Bytes(std::span<const std::uint8_t>(bytes, N));
}

// Going field by field keeps the layout independent of padding and of the machine's byte order.
// ReadTextObject mirrors this sequence.
void WriteTextObject(ByteWriter& writer, const TextObject& caption) {
    writer.I32(caption.captionKind);
    WriteRaw(writer, caption.reserved4);
    writer.I32(caption.captionBounds.left);
    writer.I32(caption.captionBounds.top);
    writer.I32(caption.captionBounds.right);
    writer.I32(caption.captionBounds.bottom);
    WriteRaw(writer, caption.reserved24);
    WriteRaw(writer, caption.reserved32);
    // Five 32-bit numbers and eight single bytes, 28 bytes in the order of the Windows LOGFONTA
    // structure; the face name follows them.
    const imaging::LogFontA& font = caption.captionFont;
    writer.I32(font.lfHeight);
    writer.I32(font.lfWidth);
    writer.I32(font.lfEscapement);
    writer.I32(font.lfOrientation);
    writer.I32(font.lfWeight);
    writer.U8(font.lfItalic);
    writer.U8(font.lfUnderline);
    writer.U8(font.lfStrikeOut);
    writer.U8(font.lfCharSet);
    writer.U8(font.lfOutPrecision);
    writer.U8(font.lfClipPrecision);
    writer.U8(font.lfQuality);
    writer.U8(font.lfPitchAndFamily);
    // Face name and text go out whole, bytes after the terminator included: the record is
    // kept byte for byte.
    writer.Bytes(std::string_view(font.lfFaceName, sizeof font.lfFaceName));
    writer.Bytes(std::string_view(caption.captionText, sizeof caption.captionText));
    writer.U32(caption.captionColor);
    writer.U8(caption.reserved1124);
    writer.U8(caption.reserved1125);
    WriteRaw(writer, caption.reserved1126);
}

// Byte is a parameter because the same copy serves the reserved bytes and the char arrays of the
// face name and the text.
template <std::size_t N, typename Byte>
void ReadRaw(ByteReader& reader, Byte (&bytes)[N]) {
    std::span<const std::uint8_t> field = reader.Bytes(N);
    // An empty span means the field could not be read; the destination then keeps its initial
    // value, and memcpy is not given a null source.
    if (!field.empty()) std::memcpy(bytes, field.data(), N);
}

// Does not check for a short read itself: ReadProjectFile asks the reader once, after the last
// record. The reads are separate statements because their order decides which bytes a field gets.
TextObject ReadTextObject(ByteReader& reader) {
    TextObject caption;
    caption.captionKind = reader.I32();
    ReadRaw(reader, caption.reserved4);
    caption.captionBounds.left = reader.I32();
    caption.captionBounds.top = reader.I32();
    caption.captionBounds.right = reader.I32();
    caption.captionBounds.bottom = reader.I32();
    ReadRaw(reader, caption.reserved24);
    ReadRaw(reader, caption.reserved32);
    imaging::LogFontA& font = caption.captionFont;
    font.lfHeight = reader.I32();
    font.lfWidth = reader.I32();
    font.lfEscapement = reader.I32();
    font.lfOrientation = reader.I32();
    font.lfWeight = reader.I32();
    font.lfItalic = reader.U8();
    font.lfUnderline = reader.U8();
    font.lfStrikeOut = reader.U8();
    font.lfCharSet = reader.U8();
    font.lfOutPrecision = reader.U8();
    font.lfClipPrecision = reader.U8();
    font.lfQuality = reader.U8();
    font.lfPitchAndFamily = reader.U8();
    ReadRaw(reader, font.lfFaceName);
    ReadRaw(reader, caption.captionText);
    caption.captionColor = reader.U32();
    caption.reserved1124 = reader.U8();
    caption.reserved1125 = reader.U8();
    ReadRaw(reader, caption.reserved1126);
    return caption;
}

// A text field: the bytes before its terminator; false when the field has none.
bool ReadText(ByteReader& reader, std::size_t width, std::string& text) {
    std::span<const std::uint8_t> field = reader.Bytes(width);
    // An empty field counts as one without a terminator, so a failed read is refused here too.
    const void* end = field.empty() ? nullptr : std::memchr(field.data(), 0, field.size());
    if (end == nullptr) return false;
    // The length is the distance to the first zero: "ab", a zero and "xyz" give "ab". What follows
    // the zero is dropped, unlike in the caption records, and a zero in first place gives an empty
    // text.
    text.assign(reinterpret_cast<const char*>(field.data()), static_cast<const std::uint8_t*>(end) - field.data());
    return true;
}

// Returns a bare Error, which converts to the Result type of whichever function returns it.
platform::Error Damaged(const std::string& why) { return platform::Fail("The project file is damaged: " + why + "."); }

platform::Error Unterminated(const char* field, std::size_t width) {
    return Damaged(std::string("its ") + field + " does not end within its " + std::to_string(width) + " bytes");
}

// Shifts 0, 8 and 16 pick red, green and blue. For 0x336699 they give 0x99 (153), 0x66 (102) and
// 0x33 (51).
std::int32_t ColourByte(platform::Colour colour, int shift) {
    return static_cast<std::int32_t>((colour >> shift) & 0xFF);
}

}  // namespace

platform::Bytes WriteProjectFile(const ProjectFile& project) {
    const ProjectHeader& header = project.header;
    ByteWriter writer;
    // The first two texts take 255 + 257 = 512 bytes, so the numbers after them start at a
    // multiple of four.
    WriteText(writer, header.frameName, FrameNameFieldBytes);
    WriteText(writer, header.photoFile, PhotoFileFieldBytes);
    writer.I32(header.printFormat);
    writer.I32(header.photoOffsetX);
    writer.I32(header.photoOffsetY);
    writer.F32(header.photoScale);
    writer.I32(header.frameIndex);
    writer.I32(header.matteRed);
    writer.I32(header.matteGreen);
    writer.I32(header.matteBlue);
    // Eight 4-byte values lie between offset 512 and this text, which therefore starts at 544; its
    // 256 bytes put the flips at 800.
    WriteText(writer, header.groupName, GroupNameFieldBytes);
    writer.I32(header.flipHorizontal);
    writer.I32(header.flipVertical);
    writer.F32(header.photoAngle);
    // Unused slots are written as well, which keeps the length fixed: 812 + 25 * 1128 = 29012.
    for (const TextObject& caption : project.captions) WriteTextObject(writer, caption);
    return writer.Take();
}

platform::Result<void> CheckProjectFileSize(std::uint64_t size) {
    if (size == ProjectFileBytes) return platform::Result<void>::Success();
    return Damaged("it is " + std::to_string(size) + " bytes long instead of " + std::to_string(ProjectFileBytes));
}

platform::Result<ProjectFile> ReadProjectFile(std::span<const std::uint8_t> bytes) {
    // Repeated here although OpenProject's path checks the size before reading, because this
    // function also has to hold for bytes that came from elsewhere. The message is wrapped anew
    // since the two Result types differ.
    platform::Result<void> sized = CheckProjectFileSize(bytes.size());
    if (!sized) return platform::Fail(sized.ErrorMessage());
    ByteReader reader(bytes);
    ProjectFile project;
    ProjectHeader& header = project.header;
    // The texts are checked as they are read, so the first one without a terminator ends the
    // reading; the numbers are judged after the whole record is in.
    if (!ReadText(reader, FrameNameFieldBytes, header.frameName)) {
        return Unterminated("frame name", FrameNameFieldBytes);
    }
    if (!ReadText(reader, PhotoFileFieldBytes, header.photoFile)) {
        return Unterminated("photo path", PhotoFileFieldBytes);
    }
    header.printFormat = reader.I32();
    header.photoOffsetX = reader.I32();
    header.photoOffsetY = reader.I32();
    header.photoScale = reader.F32();
    header.frameIndex = reader.I32();
    header.matteRed = reader.I32();
    header.matteGreen = reader.I32();
    header.matteBlue = reader.I32();
    if (!ReadText(reader, GroupNameFieldBytes, header.groupName)) {
        return Unterminated("group name", GroupNameFieldBytes);
    }
    header.flipHorizontal = reader.I32();
    header.flipVertical = reader.I32();
    header.photoAngle = reader.F32();
    for (TextObject& caption : project.captions) caption = ReadTextObject(reader);
    // The size was checked first, so every field fitted.
    if (!reader.Ok() || reader.Remaining() != 0) return Damaged("its records do not fill it exactly");

    // Refused here because ApplyProjectFields would pass over an unknown code and leave the
    // previous creation's format in place.
    if (model::FormatInfo(header.printFormat) == nullptr) {
        return Damaged("its print format " + std::to_string(header.printFormat) + " is none of the eight formats");
    }
    // A NaN or an infinity would carry through any placement arithmetic done with it. Finite
    // values pass whatever their sign or size.
    if (!std::isfinite(header.photoScale)) return Damaged("its photo size is not a finite number");
    if (!std::isfinite(header.photoAngle)) return Damaged("its photo angle is not a finite number");
    return project;
}

// Copies the captions and texts by value, so later edits to the composition do not reach the
// record.
ProjectFile ProjectFromComposition(const model::Composition& composition) {
    ProjectFile project;
    ProjectHeader& header = project.header;
    header.frameName = composition.frameName;
    header.photoFile = composition.photoFile;
    header.printFormat = model::CodeOf(composition.printFormat);
    header.photoOffsetX = composition.photoOffsetX;
    header.photoOffsetY = composition.photoOffsetY;
    // A float keeps about seven significant digits: 0.5 comes back exactly, while 0.1 comes back
    // slightly different.
    header.photoScale = static_cast<float>(composition.photoScale);
    header.frameIndex = composition.frameIndex;
    header.matteRed = ColourByte(composition.matteColor, 0);
    header.matteGreen = ColourByte(composition.matteColor, 8);
    header.matteBlue = ColourByte(composition.matteColor, 16);
    header.groupName = composition.groupName;
    header.flipHorizontal = composition.flipHorizontal ? 1 : 0;
    header.flipVertical = composition.flipVertical ? 1 : 0;
    header.photoAngle = composition.photoAngle;
    project.captions = composition.captions;
    return project;
}

// Leaves the composition half prepared: OpenProject afterwards clears the caption selection,
// recounts the captions, places the canvas and loads the photo and frames to match these fields.
void ApplyProjectFields(const ProjectFile& project, model::Composition& composition) {
    const ProjectHeader& header = project.header;
    composition.frameName = header.frameName;
    composition.photoFile = header.photoFile;
    // ReadProjectFile refuses other codes; a record made in code keeps the current format.
    if (const model::PrintFormatInfo* info = model::FormatInfo(header.printFormat)) {
        composition.printFormat = info->code;
    }
    composition.photoOffsetX = header.photoOffsetX;
    composition.photoOffsetY = header.photoOffsetY;
    composition.photoScale = header.photoScale;
    composition.frameIndex = header.frameIndex;
    composition.groupName = header.groupName;
    // Any nonzero flag counts as set, although saving writes just 0 or 1.
    composition.flipHorizontal = header.flipHorizontal != 0;
    composition.flipVertical = header.flipVertical != 0;
    composition.photoAngle = header.photoAngle;
    composition.captions = project.captions;
    // Masking comes before shifting so that an out-of-range component cannot spill into its
    // neighbour: 300 becomes 44 and -1 becomes 255.
    composition.matteColor = static_cast<platform::Colour>(header.matteRed & 0xFF) |
                             static_cast<platform::Colour>(header.matteGreen & 0xFF) << 8 |
                             static_cast<platform::Colour>(header.matteBlue & 0xFF) << 16;
}

}  // namespace projects
