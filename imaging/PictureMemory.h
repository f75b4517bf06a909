#pragma once

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

// Picture-sized memory (a file's bytes, the decoded picture, the bitmap, their copies) on
// the kernel's huge pages where it offers them on request. Every buffer of a 24-megapixel
// opening is fresh memory, and faulting it in 4 KiB pages cost more than decoding the
// picture; 2 MiB pages take a five-hundredth of the faults, and a freed buffer is kept (two at
// most) for the next of its size, its pages in place. Small buffers, and builds with the
// address sanitizer (which must see every heap buffer), keep the usual heap.

// Makes the image library's new pictures come from PictureMemory. Idempotent and
// thread-safe; pictures made before keep the memory they have.
void KeepPicturesInPictureMemory();

// Makes the image library start all of its worker threads now, once: it starts them when a
// parallel loop first needs them, and one it cannot start then, because the picture took
// the memory, ends the program. Idempotent and thread-safe.
void StartImageLibraryThreads();

// True when `bytes` of fresh memory could be had now: mapped for a moment, never touched, so
// it costs no memory and no allocator sees it.
bool CanMapMemory(size_t bytes);

// `bytes` of picture memory, not initialised; nullptr when there is none.
void* AllocatePictureMemory(size_t bytes);
void FreePictureMemory(void* memory, size_t bytes);

// A file's bytes in picture memory.
class TPictureBytes {
public:
    // Room for `capacity` bytes, none held yet. Throws std::bad_alloc without memory.
    explicit TPictureBytes(size_t capacity = 0);
    uint8_t* Data() const { return FMemory.get(); }
    size_t Size() const { return FSize; }
    size_t Capacity() const { return FCapacity; }
    void Resize(size_t size); // within the capacity, or the bytes move to a larger room
    operator std::span<const uint8_t>() const { return {Data(), FSize}; }

private:
    struct TRelease {
        size_t Bytes = 0;
        void operator()(uint8_t* memory) const { FreePictureMemory(memory, Bytes); }
    };
    std::unique_ptr<uint8_t, TRelease> FMemory;
    size_t FSize = 0;
    size_t FCapacity = 0;
};

// A bitmap of `format` whose pixels are picture memory, not initialised, rows padded to
// 4 bytes as QImage pads them; a null image without memory.
QImage NewPictureBitmap(int width, int height, QImage::Format format);

// A deep copy of `bitmap` in picture memory: what QImage::copy() gives.
QImage CopyOfBitmap(const QImage& bitmap);
