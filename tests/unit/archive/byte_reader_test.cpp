/*
 * Checks the reader and writer of little-endian fields against hand-written bytes and against each
 * other. A reader walks over memory it is given, and its first read past the end marks it as
 * failed for good, so a caller can read a whole record and ask Ok once at the end. The writer
 * collects fields in a buffer that Take hands over, ready to be read back in the same order.
 */
#include "archive/byte_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using archive::ByteReader;
using archive::ByteWriter;

TEST(ByteReader, ReadsLittleEndianFieldsWhateverTheMachine) {
    const std::vector<std::uint8_t> bytes = {0x50, 0x4B, 0x03, 0x04, 0x34, 0x12, 0xFE, 0xFF, 0xFF,
                                             0xFF, 0x00, 0x00, 0xC0, 0x3F, 0xAA, 'o',  'a',  'k'};
    ByteReader reader(bytes.data(), bytes.size());
    EXPECT_EQ(reader.U32(), 0x04034B50u);
    EXPECT_EQ(reader.U16(), 0x1234u);
    // The bytes FE FF FF FF make 0xFFFFFFFE, which is -2 as a signed number.
    EXPECT_EQ(reader.I32(), -2);
    // The bytes 00 00 C0 3F make 0x3FC00000, the bit pattern of 1.5.
    EXPECT_EQ(reader.F32(), 1.5f);
    reader.Skip(1);
    auto name = reader.Bytes(3);
    ASSERT_EQ(name.size(), 3u);
    EXPECT_EQ(name[0], 'o');
    EXPECT_TRUE(reader.Ok());
    EXPECT_EQ(reader.Remaining(), 0u);
}

TEST(ByteReader, AReadPastTheEndFailsAndTheFailureSticks) {
    const std::vector<std::uint8_t> bytes = {1, 2, 3, 4, 5};
    ByteReader reader(bytes.data(), bytes.size());
    EXPECT_EQ(reader.U16(), 0x0201u);
    EXPECT_EQ(reader.U32(), 0u);  // 3 bytes left: nothing read, cursor kept
    EXPECT_FALSE(reader.Ok());
    // The two bytes read by U16 are counted and the failed U32 adds nothing.
    EXPECT_EQ(reader.Offset(), 2u);
    EXPECT_EQ(reader.U8(), 0u);  // would fit, but the record is already bad
    EXPECT_TRUE(reader.Bytes(1).empty());
    EXPECT_FALSE(reader.Ok());

    ByteReader huge(bytes.data(), bytes.size());
    EXPECT_TRUE(huge.Bytes(SIZE_MAX).empty());  // no wrap-around in the bounds check
    EXPECT_FALSE(huge.Ok());
}

TEST(ByteWriter, MirrorsTheReaderFieldForField) {
    ByteWriter writer;
    writer.U8(0xAB);
    writer.U16(0xBEEF);
    writer.U32(0xDEADBEEF);
    writer.I32(-123456);
    writer.F32(-0.25f);
    writer.Bytes("frame");
    writer.Fill(3);
    ASSERT_EQ(writer.Size(), 1u + 2 + 4 + 4 + 4 + 5 + 3);
    // Index 0 holds the single byte 0xAB, so index 1 is the low half of 0xBEEF.
    EXPECT_EQ(writer.Data()[1], 0xEF);  // low byte first

    std::vector<std::uint8_t> bytes = writer.Take();
    ByteReader reader(bytes.data(), bytes.size());
    EXPECT_EQ(reader.U8(), 0xABu);
    EXPECT_EQ(reader.U16(), 0xBEEFu);
    EXPECT_EQ(reader.U32(), 0xDEADBEEFu);
    EXPECT_EQ(reader.I32(), -123456);
    // -0.25 has an exact binary form, so comparing for equality is sound.
    EXPECT_EQ(reader.F32(), -0.25f);
    auto text = reader.Bytes(5);
    EXPECT_EQ(std::string(text.begin(), text.end()), "frame");
    auto padding = reader.Bytes(3);
    // Fill writes zero bytes.
    EXPECT_EQ(std::vector<std::uint8_t>(padding.begin(), padding.end()), std::vector<std::uint8_t>(3, 0));
    EXPECT_TRUE(reader.Ok());
    EXPECT_EQ(reader.Remaining(), 0u);
}

}  // namespace
