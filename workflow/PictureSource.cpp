#include "workflow/PictureSource.h"

#include "astro/OrvalisError.h"
#include "camera/CaptureName.h"
#include "camera/ExifFacts.h"
#include "camera/FitsReader.h"
#include "camera/SerVideo.h"
#include "imaging/PictureDecoding.h"
#include "workflow/FileNameBytes.h"
#include "workflow/MemoryShortage.h"

#include <opencv2/core.hpp>

#include <array>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The image library's check of a picture's size before it decodes it (zero, or beyond its
// limits of 2^20 pixels a side and 2^30 in all).
constexpr char DecoderSizeCheck[] = "validateInputImageSize";

// Standard error (descriptor 2) points at the null device while any decoder is kept quiet,
// on any thread; a writer of the program's own lines waits until none is, and holds new
// ones back meanwhile, so no line of its own is lost.
class TErrorSilence {
public:
    void Enter() {
        std::unique_lock<std::mutex> lock(FMutex);
        FChanged.wait(lock, [this] { return FWriters == 0; });
        if (FSilencers++ == 0) {
            std::fflush(stderr);
            FSaved = ::dup(STDERR_FILENO);
            const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
            if (FSaved >= 0 && null >= 0) {
                ::dup2(null, STDERR_FILENO);
            }
            if (null >= 0) {
                ::close(null);
            }
        }
    }
    void Leave() {
        const std::lock_guard<std::mutex> lock(FMutex);
        if (--FSilencers == 0) {
            std::fflush(stderr);
            if (FSaved >= 0) {
                ::dup2(FSaved, STDERR_FILENO);
                ::close(FSaved);
            }
            FSaved = -1;
            FChanged.notify_all();
        }
    }
    void BeginWrite() {
        std::unique_lock<std::mutex> lock(FMutex);
        ++FWriters;
        FChanged.wait(lock, [this] { return FSilencers == 0; });
    }
    void EndWrite() {
        const std::lock_guard<std::mutex> lock(FMutex);
        if (--FWriters == 0) {
            FChanged.notify_all();
        }
    }

private:
    std::mutex FMutex;
    std::condition_variable FChanged;
    int FSilencers = 0;
    int FWriters = 0;
    int FSaved = -1;
};

TErrorSilence& ErrorSilence() {
    static TErrorSilence silence;
    return silence;
}

class TStandardErrorSilenced {
public:
    TStandardErrorSilenced() { ErrorSilence().Enter(); }
    ~TStandardErrorSilenced() { ErrorSilence().Leave(); }
    TStandardErrorSilenced(const TStandardErrorSilenced&) = delete;
    TStandardErrorSilenced& operator=(const TStandardErrorSilenced&) = delete;
};

// Bytes of a file's head that tell its picture's size, for the message when memory runs out.
constexpr size_t SizeTellingHeadBytes = size_t(64) << 10;

// A SER video's picture: the mean of its frames, read from the file one at a time.
TDecodedPicture DecodeVideo(const std::string& path, const TPictureLimits& limits) {
    const TSerVideo video(path, limits);
    TSerMean mean = MeanOfFrames(video, SerMeanFrames);
    TDecodedPicture decoded{std::move(mean.Picture), video.Facts(), SampleDepthOf(video),
                            mean.FramesUsed, video.MissingFrames()};
    if (mean.Time) {
        decoded.Facts.Time = mean.Time;
    }
    return decoded;
}

// A video held in memory (the fuzz target's bytes) goes through an anonymous file, since
// the video reader reads frames from a file.
TDecodedPicture DecodeVideoBytes(std::span<const std::uint8_t> bytes,
                                 const TPictureLimits& limits) {
    const int file = ::memfd_create("orvalis-video", MFD_CLOEXEC);
    if (file < 0) {
        throw OrvalisError("cannot hold the video for reading");
    }
    struct TClose {
        int File;
        ~TClose() { ::close(File); }
    } closer{file};
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t put = ::write(file, bytes.data() + done, bytes.size() - done);
        if (put <= 0) {
            throw OrvalisError("cannot hold the video for reading");
        }
        done += size_t(put);
    }
    return DecodeVideo("/proc/self/fd/" + std::to_string(file), limits);
}

// The first `count` bytes of a regular file, fewer for a shorter one; none of anything else
// (a pipe's bytes, once read, are gone).
std::vector<std::uint8_t> FileHead(const std::string& path, size_t count) {
    std::vector<std::uint8_t> head(count);
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat status {};
    if (file < 0 || ::fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
        if (file >= 0) {
            ::close(file);
        }
        return {};
    }
    const ssize_t got = ::pread(file, head.data(), head.size(), 0);
    ::close(file);
    head.resize(size_t(std::max<ssize_t>(got, 0)));
    return head;
}

TDecodedPicture DecodeBytes(std::span<const std::uint8_t> bytes, bool with_facts,
                            const TPictureLimits& limits) {
    if (HasSerSignature(bytes)) {
        return DecodeVideoBytes(bytes, limits);
    }
    if (HasFitsSignature(bytes)) {
        TFitsPicture fits = ReadFits(bytes, limits);
        TDecodedPicture decoded;
        decoded.Picture = std::move(fits.Picture);
        decoded.Facts = std::move(fits.Facts);
        return decoded;
    }
    TDecodedPicture decoded;
    decoded.Picture = DecodePictureBytes(bytes, limits);
    if (with_facts && !decoded.Picture.empty()) {
        decoded.Facts = ReadExifFacts(bytes);
    }
    return decoded;
}

TDecodedPicture DecodeFile(const std::string& path, bool with_facts, const TPictureLimits& limits) {
    if (IsVideoFile(path)) {
        return DecodeVideo(path, limits);
    }
    const std::optional<TPictureBytes> bytes = ReadPictureFile(path, limits);
    return bytes ? DecodeBytes(*bytes, with_facts, limits) : TDecodedPicture{};
}

TDecodedPicture Decode(const TPictureSource& source, bool with_facts) {
    KeepPicturesInPictureMemory();
    StartImageLibraryThreads(); // while the picture has taken no memory yet
    TDecodedPicture decoded = source.Bytes.empty()
                                  ? DecodeFile(source.Path, with_facts, source.Limits)
                                  : DecodeBytes(source.Bytes, with_facts, source.Limits);
    if (with_facts && !decoded.Picture.empty()) {
        TCaptureFacts named;
        named.Time = CaptureTimeFromName(source.Path);
        decoded.Facts = MergedFacts(std::move(decoded.Facts), named);
    }
    return decoded;
}

// The memory the source's opening needs, as its head tells; its size when it tells none.
std::string ShortageMessage(const TPictureSource& source) {
    std::vector<std::uint8_t> read;
    std::span<const std::uint8_t> head =
        source.Bytes.first(std::min(source.Bytes.size(), SizeTellingHeadBytes));
    if (source.Bytes.empty()) {
        read = FileHead(source.Path, SizeTellingHeadBytes);
        head = read;
    }
    const std::optional<TPictureShape> shape = ShapeOfHead(head);
    struct stat status {};
    const int64_t size = source.Bytes.empty() && ::stat(source.Path.c_str(), &status) == 0
                             ? int64_t(status.st_size)
                             : int64_t(source.Bytes.size());
    return NotEnoughMemoryMessage(PrintableBaseName(source.Path),
                                  shape ? OpeningBytes(*shape) : size);
}

TDecodedPicture DecodeQuietly(const TPictureSource& source, bool quiet, bool with_facts) {
    try {
        if (quiet) {
            const TStandardErrorSilenced silenced;
            return Decode(source, with_facts);
        }
        return Decode(source, with_facts);
    } catch (const std::bad_alloc&) {
        throw OrvalisError(ShortageMessage(source));
    } catch (const cv::Exception& failure) {
        if (IsOutOfMemory(failure)) {
            throw OrvalisError(ShortageMessage(source));
        }
        // The library's own report names its source files and ends with a newline: only
        // what it says of the picture is shown.
        throw OrvalisError(failure.func == DecoderSizeCheck
                               ? std::string("the picture's size is beyond the decoder's limits")
                               : "the decoder failed: " + failure.err);
    }
}

} // namespace

TSampleDepth SampleDepthOf(const TSerVideo& video) {
    return TSampleDepth{video.Header().BitsPerPlane};
}

TStandardErrorKept::TStandardErrorKept() {
    ErrorSilence().BeginWrite();
}

TStandardErrorKept::~TStandardErrorKept() {
    ErrorSilence().EndWrite();
}

TPictureSource PictureFile(std::string path) {
    return {std::move(path), {}};
}

TPictureSource PictureBytes(std::span<const std::uint8_t> bytes, std::string name) {
    return {std::move(name), bytes};
}

cv::Mat DecodeSource(const TPictureSource& source, bool quiet) {
    return DecodeQuietly(source, quiet, /*with_facts=*/false).Picture;
}

TDecodedPicture DecodeWithFacts(const TPictureSource& source, bool quiet) {
    return DecodeQuietly(source, quiet, /*with_facts=*/true);
}

bool IsVideoFile(const std::string& path) {
    return HasSerSignature(FileHead(path, SerHeaderBytes));
}
