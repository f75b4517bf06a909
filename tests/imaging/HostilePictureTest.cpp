// Hostile picture files through the whole opening (decode, the bitmap with the working
// image written into it, the limb fit, the detector): each must end with no picture, a
// refusal in the program's words, or a consistent opened picture; never a crash or a hang
// (CTest's timeout catches a hang). The bombs' peak memory is measured in bench/.

#include "astro/OrvalisError.h"
#include "imaging/DiskDetector.h"
#include "imaging/PictureDecoding.h"
#include "imaging/WorkingBitmap.h"
#include "limbfit/LimbFit.h"

#include "support/HostilePictureFiles.h"

#include <QImage>
#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace hostile;

constexpr int kSkyThreshold = 25; // the value the window passes

class HostilePictures : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::path(testing::TempDir()) / ("orvalis-hostile-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Writes `bytes` as a file and opens it as the window does; an opened picture must be
    // consistent. The program's own error message goes to `message`.
    // With `throughPipe` the bytes come through a named pipe, written as they are read.
    TOutcome Open(const std::string& name, const Bytes& bytes, std::string& message,
                  bool throughPipe = false) const {
        const fs::path file = folder_ / name;
        const auto write = [&] {
            std::ofstream(file, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        };
        std::thread writer;
        if (throughPipe) {
            fs::remove(file);
            EXPECT_EQ(::mkfifo(file.c_str(), 0600), 0);
            writer = std::thread(write);
        } else {
            write();
        }
        cv::Mat decoded;
        try {
            decoded = DecodePicture(file.string());
        } catch (const OrvalisError& error) {
            message = error.what();
        }
        if (writer.joinable())
            writer.join();
        if (!message.empty())
            return TOutcome::Refused;
        if (decoded.empty())
            return TOutcome::NoPicture;
        try {
            const QImage bitmap = WorkingBitmap(decoded);
            EXPECT_EQ(bitmap.size(), QSize(decoded.cols, decoded.rows));
            FitLimb(decoded, TLimbModel{});
            const TCvBox2D box = DetectObjectBox(WorkingImageOf(bitmap), kSkyThreshold);
            EXPECT_GE(box.center.x, 0);
            EXPECT_LT(box.center.x, decoded.cols);
            EXPECT_GE(box.center.y, 0);
            EXPECT_LT(box.center.y, decoded.rows);
            return TOutcome::Opened;
        } catch (const OrvalisError& error) {
            message = error.what();
            return TOutcome::Unsupported;
        }
    }

private:
    fs::path folder_;
};

TEST_F(HostilePictures, EndWithNoPictureOrARefusal) {
    std::vector<THostileFile> cases = HostilePictureFiles();
    // Control: the hand-made PNG itself opens.
    cases.push_back({"grey.png", Png(5, 3, 0, 1, 200), TOutcome::Opened});
    for (const THostileFile& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string message;
        EXPECT_EQ(Open(c.Name, c.Content, message), c.Outcome);
        if (c.Outcome == TOutcome::Unsupported) {
            EXPECT_EQ(message, ChannelsMessage(c.Channels));
        }
        if (c.Outcome == TOutcome::Refused) {
            EXPECT_EQ(message, c.Message);
        }
    }
}

// The file is read once, whole: through a pipe each ends as it does from a file.
TEST_F(HostilePictures, EndTheSameThroughAPipe) {
    for (const THostileFile& c : HostilePictureFiles()) {
        SCOPED_TRACE(c.Name);
        std::string message;
        EXPECT_EQ(Open("pipe-" + c.Name, c.Content, message, true), c.Outcome);
        EXPECT_EQ(message,
                  c.Outcome == TOutcome::Unsupported ? ChannelsMessage(c.Channels) : c.Message);
    }
}

} // namespace
