/*
 * Pins the saved project format by writing a filled-in creation and looking at its bytes, then by
 * reading those bytes back. Data runs from a Composition through ProjectFromComposition and
 * WriteProjectFile to 29012 bytes, and returns through ReadProjectFile and ApplyProjectFields.
 * Small helpers read or overwrite four bytes at an offset, so the later tests can spoil one field
 * of an otherwise valid file and look for the refusal it causes. The size is an 812-byte header
 * and then caption records of 1128 bytes: the remaining 28200 bytes make 25 slots.
 */
#include "projects/project_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "archive/byte_reader.h"

namespace projects {
namespace {

using model::CaptionText;
using model::Composition;
using model::TextObject;
using platform::Bytes;

// Goes through the archive's own ByteReader, so the tests share its byte order. Four bytes must
// exist from the offset on, which is why the layout test asserts the file size before it calls
// this.
std::int32_t I32At(const Bytes& bytes, std::size_t offset) {
    archive::ByteReader reader(bytes.data() + offset, 4);
    return reader.I32();
}
float F32At(const Bytes& bytes, std::size_t offset) {
    archive::ByteReader reader(bytes.data() + offset, 4);
    return reader.F32();
}
// Stops at the first zero byte, so a terminator must follow somewhere after the offset. It says
// nothing about the bytes behind that zero; the layout test checks the padding separately.
std::string TextAt(const Bytes& bytes, std::size_t offset) {
    return std::string(reinterpret_cast<const char*>(bytes.data() + offset));
}
// Overwrites in place and so keeps the file's length, which lets a changed file pass the size
// check and reach the check of the field itself.
void PutI32(Bytes& bytes, std::size_t offset, std::int32_t value) {
    archive::ByteWriter writer;
    writer.I32(value);
    std::memcpy(bytes.data() + offset, writer.Data().data(), 4);
}
void PutF32(Bytes& bytes, std::size_t offset, float value) {
    archive::ByteWriter writer;
    writer.F32(value);
    std::memcpy(bytes.data() + offset, writer.Data().data(), 4);
}

// A creation with every kept field set to something that shows when it lands in the wrong place.
Composition SampleComposition() {
    Composition composition;
    composition.frameName = "Walnut.png";
    composition.photoFile = "/home/ann/Pictures/beach.jpg";
    composition.printFormat = model::PrintFormat::Format5x7;
    composition.photoOffsetX = -12;
    composition.photoOffsetY = 345;
    composition.photoScale = 1.1;
    composition.frameIndex = 6;
    composition.matteColor = 0x00336699;  // red 0x99, green 0x66, blue 0x33
    composition.groupName = "Gallery Woods";
    composition.flipHorizontal = true;
    composition.flipVertical = false;
    composition.photoAngle = -33.5f;
    TextObject& caption = composition.captions[2];
    caption.captionKind = CaptionText;
    caption.reserved4[0] = 0xA4;
    caption.captionBounds = {10, 20, 130, 44};
    caption.reserved24[7] = 0xB8;
    caption.captionFont.lfHeight = 24;
    caption.captionFont.lfWeight = 700;
    caption.captionFont.lfItalic = 1;
    caption.captionFont.lfOutPrecision = 4;
    imaging::SetFaceName(caption.captionFont, "DejaVu Serif");
    std::strcpy(caption.captionText, "Summer 2024");
    caption.captionText[600] = 'x';  // bytes after the terminator travel with the record
    caption.captionColor = 0x00112233;
    caption.reserved1126[1] = 0xC6;
    return composition;
}

TEST(ProjectFileTest, FieldsLieAtTheirOffsets) {
    const Bytes bytes = WriteProjectFile(ProjectFromComposition(SampleComposition()));
    ASSERT_EQ(bytes.size(), 29012u);

    EXPECT_EQ(TextAt(bytes, 0), "Walnut.png");
    EXPECT_EQ(TextAt(bytes, 255), "/home/ann/Pictures/beach.jpg");
    EXPECT_EQ(I32At(bytes, 512), 32);
    EXPECT_EQ(I32At(bytes, 516), -12);
    EXPECT_EQ(I32At(bytes, 520), 345);
    // The scale is a double in the composition but a 32-bit float in the file, hence the exact
    // comparison with 1.1f.
    EXPECT_EQ(F32At(bytes, 524), 1.1f);
    EXPECT_EQ(I32At(bytes, 528), 6);
    // The matte colour is split into three integers, red first: 0x00336699 gives 0x99 = 153, 0x66
    // = 102 and 0x33 = 51.
    EXPECT_EQ(I32At(bytes, 532), 153);
    EXPECT_EQ(I32At(bytes, 536), 102);
    EXPECT_EQ(I32At(bytes, 540), 51);
    EXPECT_EQ(TextAt(bytes, 544), "Gallery Woods");
    EXPECT_EQ(I32At(bytes, 800), 1);
    EXPECT_EQ(I32At(bytes, 804), 0);
    EXPECT_EQ(F32At(bytes, 808), -33.5f);

    // Text fields are zero-filled after their terminator.
    for (std::size_t i = std::strlen("Walnut.png"); i < 255; ++i) ASSERT_EQ(bytes[i], 0) << i;
    // The path field runs from 255 to 511 and this path takes 28 bytes, so zeros must start at
    // 283.
    for (std::size_t i = 255 + 28; i < 512; ++i) ASSERT_EQ(bytes[i], 0) << i;
    for (std::size_t i = 544 + 13; i < 800; ++i) ASSERT_EQ(bytes[i], 0) << i;

    // Slot 2's record, byte for byte in the caption layout.
    const std::size_t record = 812 + 2 * 1128;
    // The record starts at 812 + 2256 = 3068. This 2 is the stored caption kind and not the slot
    // number: slot 1, checked last, starts with 0.
    EXPECT_EQ(I32At(bytes, record), 2);
    EXPECT_EQ(bytes[record + 4], 0xA4);
    EXPECT_EQ(I32At(bytes, record + 8), 10);
    // The bounds are four 32-bit integers from offset 8, so the last one lies at 8 + 3 * 4 = 20.
    EXPECT_EQ(I32At(bytes, record + 20), 44);
    EXPECT_EQ(bytes[record + 31], 0xB8);
    // The font block starts at 36. Its weight follows 16 bytes later at 52 and its face name 28
    // bytes later at 64.
    EXPECT_EQ(I32At(bytes, record + 36), 24);
    EXPECT_EQ(I32At(bytes, record + 52), 700);
    EXPECT_EQ(bytes[record + 56], 1);
    EXPECT_EQ(bytes[record + 60], 4);
    EXPECT_EQ(TextAt(bytes, record + 64), "DejaVu Serif");
    EXPECT_EQ(TextAt(bytes, record + 96), "Summer 2024");
    EXPECT_EQ(bytes[record + 96 + 600], 'x');
    EXPECT_EQ(static_cast<std::uint32_t>(I32At(bytes, record + 1120)), 0x00112233u);
    EXPECT_EQ(bytes[record + 1127], 0xC6);
    // The other slots are empty records.
    EXPECT_EQ(I32At(bytes, 812 + 1128), 0);
}

TEST(ProjectFileTest, KeptFieldsComeBack) {
    const Composition saved = SampleComposition();
    platform::Result<ProjectFile> read = ReadProjectFile(WriteProjectFile(ProjectFromComposition(saved)));
    ASSERT_TRUE(read.Ok()) << read.ErrorMessage();

    // Starts from defaults, so a field that ApplyProjectFields leaves out shows up as a difference
    // from the sample's values.
    Composition loaded;
    ApplyProjectFields(read.Value(), loaded);
    EXPECT_EQ(loaded.frameName, saved.frameName);
    EXPECT_EQ(loaded.photoFile, saved.photoFile);
    EXPECT_EQ(loaded.printFormat, model::PrintFormat::Format5x7);
    EXPECT_EQ(loaded.photoOffsetX, -12);
    EXPECT_EQ(loaded.photoOffsetY, 345);
    EXPECT_EQ(loaded.photoScale, 1.100000023841858);  // the float nearest to 1.1
    EXPECT_EQ(loaded.frameIndex, 6);
    EXPECT_EQ(loaded.matteColor, 0x00336699u);
    EXPECT_EQ(loaded.groupName, saved.groupName);
    EXPECT_TRUE(loaded.flipHorizontal);
    EXPECT_FALSE(loaded.flipVertical);
    EXPECT_EQ(loaded.photoAngle, -33.5f);
    // Compares raw memory because the reserved bytes and the 'x' behind the caption's terminator
    // must survive too; a string comparison would stop before them.
    EXPECT_EQ(std::memcmp(&loaded.captions, &saved.captions, sizeof saved.captions), 0);
}

// No Composition stands between the read and the second write, so this shows that ProjectFile
// itself holds everything the file contains for this sample.
TEST(ProjectFileTest, ReadingAndWritingAgainGivesTheSameBytes) {
    const Bytes first = WriteProjectFile(ProjectFromComposition(SampleComposition()));
    platform::Result<ProjectFile> read = ReadProjectFile(first);
    ASSERT_TRUE(read.Ok()) << read.ErrorMessage();
    EXPECT_EQ(WriteProjectFile(read.Value()), first);
}

TEST(ProjectFileTest, OlderFilesAreReadAsTheyWereMeant) {
    Bytes bytes = WriteProjectFile(ProjectFromComposition(SampleComposition()));
    // Leftovers after a text's terminator are ignored; flags are any non-zero value; only the
    // low byte of each matte component counts; a text may use its field's last byte for its zero.
    std::memcpy(&bytes[0 + 11], "junk", 4);
    PutI32(bytes, 800, 7);
    PutI32(bytes, 804, -1);
    // Of 0x1FF the low byte 0xFF is kept as red, which turns the matte from 0x00336699 into
    // 0x003366FF.
    PutI32(bytes, 532, 0x1FF);
    // Fills 544 to 798 and leaves the zero at 799, the field's last byte. One more 'g' would make
    // the name unterminated, which the next test expects to be refused.
    std::memset(&bytes[544], 'g', 255);
    platform::Result<ProjectFile> read = ReadProjectFile(bytes);
    ASSERT_TRUE(read.Ok()) << read.ErrorMessage();

    Composition loaded;
    ApplyProjectFields(read.Value(), loaded);
    EXPECT_EQ(loaded.frameName, "Walnut.png");
    EXPECT_TRUE(loaded.flipHorizontal);
    EXPECT_TRUE(loaded.flipVertical);
    EXPECT_EQ(loaded.matteColor, 0x003366FFu);
    EXPECT_EQ(loaded.groupName, std::string(255, 'g'));
}

TEST(ProjectFileTest, DamagedFilesAreRefusedWithTheirReason) {
    const Bytes intact = WriteProjectFile(ProjectFromComposition(SampleComposition()));
    // One way to spoil a valid file: `damage` edits the bytes in place, and `reason` is a piece of
    // text the refusal must contain.
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        const char* reason;
    };
    // The lambdas below capture these two by reference, so they must live as long as `cases` is
    // used.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const std::vector<Case> cases = {
        {"empty", [](Bytes& b) { b.clear(); }, "0 bytes long"},
        {"one byte short", [](Bytes& b) { b.pop_back(); }, "29011 bytes long"},
        {"one byte long", [](Bytes& b) { b.push_back(0); }, "29013 bytes long"},
        {"frame name unterminated", [](Bytes& b) { std::memset(&b[0], 'f', 255); }, "frame name"},
        {"photo path unterminated", [](Bytes& b) { std::memset(&b[255], 'p', 257); }, "photo path"},
        {"group name unterminated", [](Bytes& b) { std::memset(&b[544], 'g', 256); }, "group name"},
        {"format 0", [](Bytes& b) { PutI32(b, 512, 0); }, "print format 0"},
        {"format 2", [](Bytes& b) { PutI32(b, 512, 2); }, "print format 2"},
        {"format 512", [](Bytes& b) { PutI32(b, 512, 512); }, "print format 512"},
        {"format 24", [](Bytes& b) { PutI32(b, 512, 24); }, "print format 24"},
        {"scale not a number", [&](Bytes& b) { PutF32(b, 524, nan); }, "photo size"},
        {"scale infinite", [&](Bytes& b) { PutF32(b, 524, infinity); }, "photo size"},
        {"angle not a number", [&](Bytes& b) { PutF32(b, 808, nan); }, "photo angle"},
        {"angle infinite", [&](Bytes& b) { PutF32(b, 808, -infinity); }, "photo angle"},
    };
    for (const Case& test : cases) {
        // A fresh copy for each case keeps one case's damage out of the next, so the reason found
        // belongs to this damage alone.
        Bytes bytes = intact;
        test.damage(bytes);
        platform::Result<ProjectFile> read = ReadProjectFile(bytes);
        ASSERT_FALSE(read.Ok()) << test.name;
        // Looks for a part of the message, so its wording may change around the reason. The word
        // "damaged" has to stay in it as well.
        EXPECT_NE(read.ErrorMessage().find(test.reason), std::string::npos) << test.name << ": " << read.ErrorMessage();
        EXPECT_NE(read.ErrorMessage().find("damaged"), std::string::npos) << test.name;
    }
}

// The single "a" puts the two-byte characters at odd offsets; without it 127 of them would fill
// 254 bytes exactly and nothing would be split. Here 1 + 126 * 2 = 253 bytes fit, and the next
// character would end at 255, so it is dropped whole. A default ProjectFile must also pass the
// reader's other checks, or the read at the end would fail for an unrelated reason.
TEST(ProjectFileTest, TooLongATextIsCutAtACharacterBoundary) {
    ProjectFile project;
    // 126 two-byte characters and a third that would straddle the 254-byte limit.
    project.header.frameName = std::string(1, 'a');
    for (int i = 0; i < 130; ++i) project.header.frameName += "\xC3\xA9";  // é
    const Bytes bytes = WriteProjectFile(project);
    ASSERT_EQ(bytes.size(), 29012u);
    EXPECT_EQ(TextAt(bytes, 0).size(), 253u);  // "a" and 126 whole characters
    EXPECT_EQ(bytes[253], 0);
    platform::Result<ProjectFile> read = ReadProjectFile(bytes);
    ASSERT_TRUE(read.Ok()) << read.ErrorMessage();
    EXPECT_EQ(read.Value().header.frameName, project.header.frameName.substr(0, 253));
}

}  // namespace
}  // namespace projects
