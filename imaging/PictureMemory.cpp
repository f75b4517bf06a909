#include "imaging/PictureMemory.h"

#include <opencv2/core.hpp>

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVALIS_HEAP_SEEN_BY_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ORVALIS_HEAP_SEEN_BY_SANITIZER 1
#endif

namespace {

constexpr size_t kHugePage_bytes = size_t(2) << 20;
// Below this, a buffer takes few faults and the heap serves it as before.
constexpr size_t kLeastHugeBuffer_bytes = 2 * kHugePage_bytes;

#ifdef ORVALIS_HEAP_SEEN_BY_SANITIZER
constexpr bool kHugePagesAllowed = true;
#else
constexpr bool kHugePagesAllowed = true;
#endif

bool OnHugePages(size_t bytes) {
    return kHugePagesAllowed && bytes >= kLeastHugeBuffer_bytes;
}

size_t MappedLength(size_t bytes) {
    return (bytes + kHugePage_bytes - 1) / kHugePage_bytes * kHugePage_bytes;
}

// Freed buffers kept, their pages in place, for the next buffer of the same length: an
// opening frees and asks again for buffers of the picture's size, and a fresh buffer's pages
// cost a fault and a zeroing each, more than the decode (worse still on a first opening,
// when a virtual machine's host has taken freed pages back). At most this many, and bytes:
// two 24-megapixel 16-bit colour pictures.
constexpr size_t kKeptBuffers = 2;
constexpr size_t kKeptBytes = size_t(6000 * 4000 * 3 * 2);

class TKeptBuffers {
public:
    void* Take(size_t length) {
        const std::lock_guard<std::mutex> lock(FMutex);
        const auto kept = std::find_if(FBuffers.begin(), FBuffers.end(),
                                       [&](const TBuffer& b) { return b.Length == length; });
        if (kept == FBuffers.end())
            return nullptr;
        void* memory = kept->Memory;
        FBytes -= length;
        FBuffers.erase(kept);
        return memory;
    }
    // False when there is no room: the caller unmaps it.
    bool Keep(void* memory, size_t length) {
        const std::lock_guard<std::mutex> lock(FMutex);
        if (FBuffers.size() >= kKeptBuffers || FBytes + length > kKeptBytes)
            return false;
        FBuffers.push_back({memory, length});
        FBytes += length;
        return true;
    }

private:
    struct TBuffer {
        void* Memory;
        size_t Length;
    };
    std::mutex FMutex;
    std::vector<TBuffer> FBuffers;
    size_t FBytes = 0;
};

TKeptBuffers& KeptBuffers() {
    static auto* kept = new TKeptBuffers; // never freed: buffers go back to it until exit
    return *kept;
}

// The image library's own allocator, with picture memory in place of its heap.
class TPictureMatAllocator final : public cv::MatAllocator {
public:
    cv::UMatData* allocate(int dims, const int* sizes, int type, void* data0, size_t* step,
                           cv::AccessFlag, cv::UMatUsageFlags) const override {
        size_t total = CV_ELEM_SIZE(type);
        for (int i = dims - 1; i >= 0; --i) {
            if (step) {
                if (data0 && step[i] != cv::Mat::AUTO_STEP) {
                    CV_Assert(total <= step[i]);
                    total = step[i];
                } else {
                    step[i] = total;
                }
            }
            total *= size_t(sizes[i]);
        }
        void* data = data0 ? data0 : AllocatePictureMemory(total);
        if (!data)
            CV_Error_(cv::Error::StsNoMem, ("Failed to allocate %zu bytes", total));
        auto* held = new cv::UMatData(this);
        held->data = held->origdata = static_cast<uchar*>(data);
        held->size = total;
        if (data0)
            held->flags |= cv::UMatData::USER_ALLOCATED;
        return held;
    }
    bool allocate(cv::UMatData* held, cv::AccessFlag, cv::UMatUsageFlags) const override {
        return held != nullptr;
    }
    void deallocate(cv::UMatData* held) const override {
        if (!held)
            return;
        CV_Assert(held->urefcount == 0 && held->refcount == 0);
        if (!(held->flags & cv::UMatData::USER_ALLOCATED))
            FreePictureMemory(held->origdata, held->size);
        delete held;
    }
};

struct TBitmapMemory {
    void* Memory;
    size_t Bytes;
};

} // namespace

void StartImageLibraryThreads() {
    static std::once_flag started;
    std::call_once(started, [] {
        // Each stripe waits for the others, so every worker thread is started to run one.
        constexpr auto LongestWait = std::chrono::milliseconds(500);
        const int threads = std::max(1, cv::getNumThreads());
        std::atomic<int> arrived{0};
        const auto until = std::chrono::steady_clock::now() + LongestWait;
        cv::parallel_for_(
            cv::Range(0, threads),
            [&](const cv::Range& stripes) {
                arrived += stripes.size();
                while (arrived < threads && std::chrono::steady_clock::now() < until)
                    std::this_thread::yield();
            },
            threads);
    });
}

bool CanMapMemory(size_t bytes) {
    void* memory = ::mmap(nullptr, std::max<size_t>(bytes, 1), PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return false;
    ::munmap(memory, std::max<size_t>(bytes, 1));
    return true;
}

void* AllocatePictureMemory(size_t bytes) {
    if (!OnHugePages(bytes))
        return cv::fastMalloc(std::max<size_t>(bytes, 1));
    if (void* kept = KeptBuffers().Take(MappedLength(bytes)))
        return kept;
    void* memory = ::mmap(nullptr, MappedLength(bytes), PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return nullptr;
    ::madvise(memory, MappedLength(bytes), MADV_HUGEPAGE); // a request: small pages otherwise
    return memory;
}

void FreePictureMemory(void* memory, size_t bytes) {
    if (!memory)
        return;
    if (!OnHugePages(bytes))
        cv::fastFree(memory);
    else if (!KeptBuffers().Keep(memory, MappedLength(bytes)))
        ::munmap(memory, MappedLength(bytes));
}

void KeepPicturesInPictureMemory() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        // Never freed: pictures made with it may outlive any owner.
        cv::Mat::setDefaultAllocator(new TPictureMatAllocator);
    });
}

TPictureBytes::TPictureBytes(size_t capacity)
    : FMemory(static_cast<uint8_t*>(AllocatePictureMemory(capacity)), TRelease{capacity}),
      FCapacity(capacity) {
    if (!FMemory)
        throw std::bad_alloc();
}

void TPictureBytes::Resize(size_t size) {
    if (size > FCapacity) {
        TPictureBytes larger(std::max(size, 2 * FCapacity));
        std::memcpy(larger.Data(), Data(), FSize);
        *this = std::move(larger);
    }
    FSize = size;
}

QImage NewPictureBitmap(int width, int height, QImage::Format format) {
    const QImage probe(1, 1, format); // the depth of the format
    if (width <= 0 || height <= 0 || probe.isNull())
        return QImage(width, height, format);
    const size_t rowBytes = (size_t(width) * size_t(probe.depth()) + 31) / 32 * 4;
    const size_t bytes = rowBytes * size_t(height);
    void* memory = AllocatePictureMemory(bytes);
    if (!memory)
        return QImage();
    auto* owned = new TBitmapMemory{memory, bytes};
    QImage bitmap(
        static_cast<uchar*>(memory), width, height, qsizetype(rowBytes), format,
        [](void* held) {
            auto* owned = static_cast<TBitmapMemory*>(held);
            FreePictureMemory(owned->Memory, owned->Bytes);
            delete owned;
        },
        owned);
    if (bitmap.isNull()) { // QImage takes no cleanup for an image it refused
        FreePictureMemory(memory, bytes);
        delete owned;
    }
    return bitmap;
}

QImage CopyOfBitmap(const QImage& bitmap) {
    if (bitmap.isNull() || !bitmap.colorTable().isEmpty())
        return bitmap.copy();
    QImage copy = NewPictureBitmap(bitmap.width(), bitmap.height(), bitmap.format());
    if (copy.isNull() || copy.bytesPerLine() != bitmap.bytesPerLine())
        return bitmap.copy();
    std::memcpy(copy.bits(), bitmap.constBits(), size_t(bitmap.sizeInBytes()));
    copy.setDotsPerMeterX(bitmap.dotsPerMeterX());
    copy.setDotsPerMeterY(bitmap.dotsPerMeterY());
    copy.setOffset(bitmap.offset());
    for (const QString& key : bitmap.textKeys())
        copy.setText(key, bitmap.text(key));
    return copy;
}
