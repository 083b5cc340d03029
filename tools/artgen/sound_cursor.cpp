// GenerateSoundAndCursor: "GameArt/click.wav", a short soft click (40 ms, 16-bit mono PCM
// at 44100 Hz), and "GameArt/wait3d.ani", an animated busy cursor in the RIFF ACON layout:
// twelve 32 x 32 cursor images with alpha of a small picture frame turning about its
// upright axis.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "art_files.h"
#include "artgen.h"
#include "draw_kit.h"

namespace artgen::ui {
namespace {

class ByteWriter {
public:
    void U8(std::uint8_t v) { bytes_.push_back(v); }
    void U16(std::uint16_t v) { U8(v & 0xff), U8(v >> 8); }
    void U32(std::uint32_t v) { U16(v & 0xffff), U16(v >> 16); }
    void Tag(const char (&four)[5]) { bytes_.insert(bytes_.end(), four, four + 4); }
    void Bytes(const std::vector<std::uint8_t>& b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }
    // Writes a RIFF chunk: tag, length, body and the pad byte RIFF wants after an odd body.
    void Chunk(const char (&tag)[5], const std::vector<std::uint8_t>& body) {
        Tag(tag);
        U32(static_cast<std::uint32_t>(body.size()));
        Bytes(body);
        if (body.size() % 2) U8(0);
    }
    const std::vector<std::uint8_t>& Data() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

// ---- The click ------------------------------------------------------------------------------

std::vector<std::uint8_t> MakeClick() {
    constexpr int rate = 44100;
    constexpr int samples = rate * 40 / 1000;
    std::vector<double> wave(samples);
    Random random(44);
    double lowpass = 0;
    for (int i = 0; i < samples; ++i) {
        const double t = static_cast<double>(i) / rate;
        // A brief breath of filtered noise for the attack, then a woody two-tone knock.
        const double noise = random.Range(-1, 1);
        lowpass += 0.35 * (noise - lowpass);
        const double attack = (noise - lowpass) * std::exp(-t / 0.0007) * 0.55;
        const double knock = 0.55 * std::sin(2 * M_PI * 1750 * t) * std::exp(-t / 0.0045) +
                             0.22 * std::sin(2 * M_PI * 3400 * t) * std::exp(-t / 0.0022) +
                             0.30 * std::sin(2 * M_PI * 430 * t) * std::exp(-t / 0.0085);
        double v = attack + knock;
        v *= std::min(1.0, t / 0.0004);                          // no step at the start
        v *= std::min(1.0, (samples - 1 - i) / (rate * 0.004));  // fades to silence at the end
        wave[i] = v;
    }
    double peak = 0;
    for (double v : wave) peak = std::max(peak, std::fabs(v));
    std::vector<std::uint8_t> pcm;
    for (double v : wave) {
        const auto s = static_cast<std::int16_t>(std::lround(v / peak * 0.55 * 32767));
        pcm.push_back(static_cast<std::uint8_t>(s & 0xff));
        pcm.push_back(static_cast<std::uint8_t>((s >> 8) & 0xff));
    }
    ByteWriter format;
    format.U16(1);  // PCM
    format.U16(1);  // mono
    format.U32(rate);
    format.U32(rate * 2);  // bytes per second
    format.U16(2);         // block align
    format.U16(16);        // bits per sample
    ByteWriter body;
    body.Tag("WAVE");
    body.Chunk("fmt ", format.Data());
    body.Chunk("data", pcm);
    ByteWriter file;
    file.Chunk("RIFF", body.Data());
    return file.Data();
}

// ---- The busy cursor --------------------------------------------------------------------------

constexpr int CursorSize = 32, CursorFrames = 12;

// One frame: a square picture frame seen turned by `angle` about its vertical axis, with a
// dark outline and a light halo so it reads on light and dark screens alike.
Canvas PaintCursorFrame(int index) {
    Canvas canvas(CursorSize, CursorSize);
    cairo_t* cr = canvas.Cr();
    const double angle = index * 2 * M_PI / CursorFrames;
    const double squeeze = std::cos(angle);
    const double halfW = 11 * std::max(0.12, std::fabs(squeeze)), halfH = 12;
    const double cx = 16, cy = 16;
    const bool front = squeeze >= 0;
    // The frame's depth shows as a sliver on the side turned away from us.
    const double depth = 3 * std::sin(angle);
    auto outline = [&](double grow) {
        cairo_rectangle(cr, cx - halfW - grow + std::min(0.0, depth), cy - halfH - grow,
                        2 * (halfW + grow) + std::fabs(depth), 2 * (halfH + grow));
    };
    outline(1.5);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
    cairo_fill(cr);
    outline(0.5);
    cairo_set_source_rgba(cr, 0.1, 0.1, 0.1, 1);
    cairo_fill(cr);
    // The side of the moulding.
    if (std::fabs(depth) > 0.3) {
        const double x = depth > 0 ? cx + halfW : cx - halfW + depth;
        FillRect(cr, {x, cy - halfH, std::fabs(depth), 2 * halfH}, Hex(0x5b3a22));
    }
    const Rgb light = front ? Hex(0x2b8a94) : Hex(0x1a5960), dark = front ? palette::accentDeep : Hex(0x103e43);
    cairo_pattern_t* p = cairo_pattern_create_linear(cx - halfW, cy - halfH, cx + halfW, cy + halfH);
    cairo_pattern_add_color_stop_rgb(p, 0, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(p, 1, dark.r, dark.g, dark.b);
    cairo_rectangle(cr, cx - halfW, cy - halfH, 2 * halfW, 2 * halfH);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // The opening with a small sky and hill picture, narrowed with the frame.
    const double bw = 3.5 * std::max(0.2, std::fabs(squeeze));
    const Rect opening{cx - halfW + bw, cy - halfH + 3.5, 2 * (halfW - bw), 2 * (halfH - 3.5)};
    if (opening.w > 0.8) {
        FillRect(cr, opening, front ? Hex(0xf3efe7) : Hex(0xd8d1c4));
        if (front) {
            cairo_save(cr);
            cairo_rectangle(cr, opening.x, opening.y, opening.w, opening.h);
            cairo_clip(cr);
            FillRect(cr, {opening.x, opening.y, opening.w, opening.h * 0.55}, Hex(0xa9cbe0));
            cairo_move_to(cr, opening.x, opening.Bottom());
            cairo_line_to(cr, opening.x, opening.y + opening.h * 0.65);
            cairo_line_to(cr, opening.x + opening.w * 0.45, opening.y + opening.h * 0.45);
            cairo_line_to(cr, opening.Right(), opening.y + opening.h * 0.7);
            cairo_line_to(cr, opening.Right(), opening.Bottom());
            cairo_close_path(cr);
            SetColor(cr, Hex(0x6f9050));
            cairo_fill(cr);
            cairo_restore(cr);
        }
    }
    return canvas;
}

// A cursor file (the icon directory layout with type 2) holding one 32-bit image with alpha,
// the hot spot in the middle.
std::vector<std::uint8_t> CursorFile(const Canvas& image) {
    cairo_surface_flush(image.Surface());
    const unsigned char* data = cairo_image_surface_get_data(image.Surface());
    const int stride = cairo_image_surface_get_stride(image.Surface());
    constexpr int maskStride = CursorSize / 8;  // 1 bit a pixel, rows already a multiple of 4 bytes
    ByteWriter bitmap;
    bitmap.U32(40);
    bitmap.U32(CursorSize);
    bitmap.U32(CursorSize * 2);  // colour image and mask, stacked
    bitmap.U16(1);
    bitmap.U16(32);
    bitmap.U32(0);
    bitmap.U32(CursorSize * CursorSize * 4 + CursorSize * maskStride);
    bitmap.U32(0), bitmap.U32(0), bitmap.U32(0), bitmap.U32(0);
    // Rows bottom up, straight (not premultiplied) BGRA.
    for (int y = CursorSize - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < CursorSize; ++x) {
            const std::uint32_t p = row[x];
            const int a = (p >> 24) & 0xff;
            auto straight = [a](int c) { return a == 0 ? 0 : std::min(255, (c * 255 + a / 2) / a); };
            bitmap.U8(static_cast<std::uint8_t>(straight(p & 0xff)));
            bitmap.U8(static_cast<std::uint8_t>(straight((p >> 8) & 0xff)));
            bitmap.U8(static_cast<std::uint8_t>(straight((p >> 16) & 0xff)));
            bitmap.U8(static_cast<std::uint8_t>(a));
        }
    }
    // The mask: set where the image is fully transparent.
    for (int y = CursorSize - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int byte = 0; byte < maskStride; ++byte) {
            std::uint8_t bits = 0;
            for (int bit = 0; bit < 8; ++bit)
                if ((row[byte * 8 + bit] >> 24) == 0) bits |= static_cast<std::uint8_t>(0x80 >> bit);
            bitmap.U8(bits);
        }
    }
    ByteWriter file;
    file.U16(0);
    file.U16(2);  // cursor
    file.U16(1);
    file.U8(CursorSize);
    file.U8(CursorSize);
    file.U8(0);
    file.U8(0);
    file.U16(CursorSize / 2);  // hot spot x
    file.U16(CursorSize / 2);  // hot spot y
    file.U32(static_cast<std::uint32_t>(bitmap.Data().size()));
    file.U32(6 + 16);
    file.Bytes(bitmap.Data());
    return file.Data();
}

std::vector<std::uint8_t> MakeBusyCursor() {
    ByteWriter header;
    header.U32(36);
    header.U32(CursorFrames);  // frames
    header.U32(CursorFrames);  // steps
    header.U32(CursorSize);
    header.U32(CursorSize);
    header.U32(32);
    header.U32(1);
    header.U32(5);  // 5 jiffies of 1/60 s a step
    header.U32(1);  // frames are icon or cursor files
    ByteWriter frames;
    frames.Tag("fram");
    for (int i = 0; i < CursorFrames; ++i) frames.Chunk("icon", CursorFile(PaintCursorFrame(i)));
    ByteWriter info;
    info.Tag("INFO");
    const std::string title = "Quillory busy";
    info.Chunk("INAM", std::vector<std::uint8_t>(title.c_str(), title.c_str() + title.size() + 1));
    ByteWriter body;
    body.Tag("ACON");
    // The header comes first: readers take the title only once they know the animation.
    body.Chunk("anih", header.Data());
    body.Chunk("LIST", info.Data());
    body.Chunk("LIST", frames.Data());
    ByteWriter file;
    file.Chunk("RIFF", body.Data());
    return file.Data();
}

}  // namespace

}  // namespace artgen::ui

namespace artgen {

bool GenerateSoundAndCursor(const std::string& outputFolder) {
    using namespace ui;
    return WriteLooseFile(outputFolder + "/GameArt/click.wav", MakeClick()) &&
           WriteLooseFile(outputFolder + "/GameArt/wait3d.ani", MakeBusyCursor());
}

}  // namespace artgen
