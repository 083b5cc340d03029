// Memory for the pixels of decoded pictures. A large picture's memory is not given back to the
// kernel when the picture goes: it is kept for the next picture of the same size. Frame art
// comes in a few sizes that repeat from frame to frame, and fresh memory costs the kernel a
// cleared page at every first touch (on some machines a fault in the host as well), more than
// the decode that fills it.
#include <pthread.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "imaging/imaging_internal.h"

namespace imaging {

namespace {

// Large blocks come in steps of this many bytes, so that pictures of about one size share them;
// memory is cleared and touched on the cores in pieces of this size.
constexpr std::size_t Step = std::size_t{2} << 20;
constexpr std::size_t SmallPage = 4096;
// The most that is kept at once: a frame's four art pictures at 300 pixels per inch (about
// 80 MB) with room for a photo's.
constexpr std::size_t KeptLimit = std::size_t{192} << 20;

struct Block {
    std::uint8_t* memory = nullptr;
    std::size_t capacity = 0;
};

// The blocks kept, the longest-kept first. Never destroyed: pictures may still go while the
// process exits.
class KeptBlocks {
public:
    explicit KeptBlocks(KeptBlocks* parents) : parents_(parents) {}

    std::uint8_t* Take(std::size_t capacity) {
        std::lock_guard<std::mutex> guard(lock_);
        for (auto at = blocks_.rbegin(); at != blocks_.rend(); ++at) {
            if (at->capacity != capacity) continue;
            std::uint8_t* memory = at->memory;
            bytes_ -= capacity;
            blocks_.erase(std::next(at).base());
            return memory;
        }
        return nullptr;
    }

    void Keep(Block block) {
        std::vector<Block> given;
        {
            std::lock_guard<std::mutex> guard(lock_);
            blocks_.push_back(block);
            bytes_ += block.capacity;
            while (bytes_ > KeptLimit) {
                given.push_back(blocks_.front());
                bytes_ -= blocks_.front().capacity;
                blocks_.erase(blocks_.begin());
            }
        }
        for (const Block& old : given) std::free(old.memory);
    }

    std::size_t Bytes() {
        std::lock_guard<std::mutex> guard(lock_);
        return bytes_;
    }

private:
    // A forked child's parent's blocks, left as they were and held here only so that they are
    // still reachable (leak checkers count them as kept, not lost).
    [[maybe_unused]] KeptBlocks* parents_;
    std::mutex lock_;
    std::vector<Block> blocks_;
    std::size_t bytes_ = 0;
};

KeptBlocks* kept = nullptr;

// A forked child has none of its parent's threads, so the lock may be held by one that is
// gone: it starts with blocks of its own.
void AfterForkInChild() { kept = new KeptBlocks(kept); }

KeptBlocks& Kept() {
    static const bool made = [] {
        kept = new KeptBlocks(nullptr);
        pthread_atfork(nullptr, nullptr, AfterForkInChild);
        return true;
    }();
    (void)made;
    return *kept;
}

// The kernel gives fresh memory a page at a time, zeroing each on its first touch; a decoder
// that writes its rows in order would take every one of those faults on its own thread, one
// after the other. Touched here first, on all cores, a piece each.
void TouchPages(std::uint8_t* memory, std::size_t size) {
    const auto chunks = static_cast<int>((size + Step - 1) / Step);
    ForEachRowBand(chunks, {.rowsPerBand = 1}, [&](int first, int end) {
        const std::size_t stop = std::min(size, static_cast<std::size_t>(end) * Step);
        for (std::size_t at = static_cast<std::size_t>(first) * Step; at < stop; at += SmallPage) {
            *static_cast<volatile std::uint8_t*>(memory + at) = 0;
        }
    });
}

void GiveBack(std::uint8_t* memory, std::size_t capacity) {
    if (memory == nullptr) return;
    if (capacity == 0) {
        std::free(memory);
    } else {
        Kept().Keep({memory, capacity});
    }
}

const cairo_user_data_key_t PixelMemoryKey{};

void GiveBackSurfaceMemory(void* block) {
    const auto* owned = static_cast<Block*>(block);
    GiveBack(owned->memory, owned->capacity);
    delete owned;
}

}  // namespace

PixelMemory::PixelMemory(std::size_t size) {
    if (size < 2 * Step) {
        memory_ = static_cast<std::uint8_t*>(std::malloc(size));
        return;
    }
    capacity_ = (size + Step - 1) / Step * Step;
    memory_ = Kept().Take(capacity_);
    if (memory_ != nullptr) return;
    // Small pages: asking for huge pages here made a render several times slower where the
    // machine is virtual and its free memory had gone back to the host, each 2 MB page then
    // cleared by one thread while the host faulted it in.
    memory_ = static_cast<std::uint8_t*>(std::malloc(capacity_));
    if (memory_ == nullptr) return;
    TouchPages(memory_, size);
}

PixelMemory::~PixelMemory() { GiveBack(memory_, capacity_); }

PixelMemory::PixelMemory(PixelMemory&& other) noexcept
    : memory_(std::exchange(other.memory_, nullptr)), capacity_(std::exchange(other.capacity_, 0)) {}

PixelMemory& PixelMemory::operator=(PixelMemory&& other) noexcept {
    if (this != &other) {
        GiveBack(memory_, capacity_);
        memory_ = std::exchange(other.memory_, nullptr);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

std::size_t KeptPixelBytes() { return Kept().Bytes(); }

cairo_surface_t* SurfaceOwning(PixelMemory pixels, int width, int height, int stride) {
    if (pixels.Data() == nullptr) return nullptr;
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(pixels.Data(), CAIRO_FORMAT_ARGB32, width, height, stride);
    auto* block = new Block{pixels.Data(), pixels.capacity_};
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(surface, &PixelMemoryKey, block, GiveBackSurfaceMemory) != CAIRO_STATUS_SUCCESS) {
        delete block;
        cairo_surface_destroy(surface);
        return nullptr;
    }
    pixels.memory_ = nullptr;
    pixels.capacity_ = 0;
    cairo_surface_mark_dirty(surface);
    return surface;
}

cairo_surface_t* CreateUnclearedSurface(int width, int height) {
    if (!SizeAcceptable(width, height)) return nullptr;
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    return SurfaceOwning(PixelMemory(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height)), width,
                         height, stride);
}

cairo_surface_t* CreateSurfaceClearedNow(int width, int height) {
    if (!SizeAcceptable(width, height)) return nullptr;
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    const std::size_t size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    PixelMemory pixels(size);
    std::uint8_t* memory = pixels.Data();
    if (memory == nullptr) return nullptr;
    const auto chunks = static_cast<int>((size + Step - 1) / Step);
    ForEachRowBand(chunks, {.rowsPerBand = 1}, [&](int first, int end) {
        const std::size_t from = static_cast<std::size_t>(first) * Step;
        std::memset(memory + from, 0, std::min(size, static_cast<std::size_t>(end) * Step) - from);
    });
    return SurfaceOwning(std::move(pixels), width, height, stride);
}

}  // namespace imaging
