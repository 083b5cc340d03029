// ByteReader and ByteWriter: the one way binary records are read and written, little-endian
// whatever the machine. The reader is a cursor over bytes it does not own; every field is
// built byte by byte and bounds-checked. A read past the end returns zero (or an empty span),
// leaves the cursor where it was and clears the sticky Ok() flag, so a caller reads a whole
// record and checks Ok() once. The writer mirrors the reader field for field into a growing
// buffer of its own.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace archive {

class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    explicit ByteReader(std::span<const std::uint8_t> bytes) : ByteReader(bytes.data(), bytes.size()) {}

    std::uint8_t U8() { return static_cast<std::uint8_t>(Field(1)); }
    std::uint16_t U16() { return static_cast<std::uint16_t>(Field(2)); }
    std::uint32_t U32() { return static_cast<std::uint32_t>(Field(4)); }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    float F32() { return std::bit_cast<float>(U32()); }

    // The next n bytes, in place; an empty span (and Ok() false) when fewer are left.
    std::span<const std::uint8_t> Bytes(std::size_t n) {
        if (!Take(n)) return {};
        return {data_ + offset_ - n, n};
    }
    void Skip(std::size_t n) { Take(n); }

    bool Ok() const { return ok_; }
    std::size_t Offset() const { return offset_; }
    std::size_t Remaining() const { return size_ - offset_; }

private:
    bool Take(std::size_t n) {
        if (!ok_ || n > size_ - offset_) {
            ok_ = false;
            return false;
        }
        offset_ += n;
        return true;
    }
    std::uint64_t Field(std::size_t width) {
        if (!Take(width)) return 0;
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < width; ++i) {
            value |= static_cast<std::uint64_t>(data_[offset_ - width + i]) << (8 * i);
        }
        return value;
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t offset_ = 0;
    bool ok_ = true;  // false from the first read that did not fit
};

class ByteWriter {
public:
    void U8(std::uint8_t value) { Field(value, 1); }
    void U16(std::uint16_t value) { Field(value, 2); }
    void U32(std::uint32_t value) { Field(value, 4); }
    void I32(std::int32_t value) { U32(static_cast<std::uint32_t>(value)); }
    void F32(float value) { U32(std::bit_cast<std::uint32_t>(value)); }

    void Bytes(std::span<const std::uint8_t> bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
    void Bytes(std::string_view text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }
    // n bytes of `value`: padding, or the unused tail of a fixed-width text field.
    void Fill(std::size_t n, std::uint8_t value = 0) { bytes_.insert(bytes_.end(), n, value); }

    std::size_t Size() const { return bytes_.size(); }
    const std::vector<std::uint8_t>& Data() const { return bytes_; }
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    void Field(std::uint64_t value, std::size_t width) {
        for (std::size_t i = 0; i < width; ++i) bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }

    std::vector<std::uint8_t> bytes_;
};

}  // namespace archive
