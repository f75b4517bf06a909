#include "CliProcess.h"
#include "app/ImageView.h"
#include "app/MainUnit.h"
#include "astro/NumberFormat.h"
#include "cli/CliRun.h"
#include "support/ReferenceReadouts.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <memory>

namespace {

// Pictures of the Sun or a planet as a camera might hold them, each with its own disk.
struct TPictureCase {
    const char* Name;
    int Type;
    cv::Size Axes; // half axes of the ellipse, pixels
    double AngleDeg;
    double Brightness;
};

const TPictureCase PictureCases[] = {
    {"round_colour", CV_8UC3, {90, 90}, 0, 200},
    {"tilted_rings_colour", CV_8UC3, {150, 40}, -12, 180},
    {"upright_grey", CV_8UC1, {60, 95}, 0, 220},
    {"tilted_deep_grey", CV_16UC1, {110, 70}, 35, 150 * 255},
    {"deep_colour", CV_16UC3, {100, 96}, 60, 40000},
};

void PrintTo(const TPictureCase& c, std::ostream* os) {
    *os << c.Name;
}

cv::Mat Picture(const TPictureCase& c) {
    cv::Mat picture(360, 420, c.Type, cv::Scalar::all(0));
    cv::ellipse(picture, {230, 170}, c.Axes, c.AngleDeg, 0, 360, cv::Scalar::all(c.Brightness),
                cv::FILLED);
    return picture;
}

// The window, offscreen, opening a picture with "Auto calculation" ticked, Jupiter at the
// reference instant (44.6") and the default place, pixel size and aperture; beside it the
// command line with the same inputs.
class OpeningInTheWindow : public ::testing::TestWithParam<TPictureCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(Folder.isValid());
        PinTimeZone("Asia/Seoul");
        QLocale::setDefault(QLocale::c());
        SetDecimalSeparator(".");
        QFile settings(Folder.filePath("orvalis.ini"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[Information]\nAutoCalc=1\nTagetIndex=4\n");
    }

    TMainForm& OpenInWindow(const QString& picture) {
        TMainFormEnvironment environment;
        environment.Now = [] { return EncodeDateTime({2015, 3, 1, 9, 0, 0, 0}); };
        environment.ReportError = [](const QString& message) {
            ADD_FAILURE() << message.toStdString();
        };
        environment.OpenUrl = [](const QUrl&) {};
        environment.SettingsPath = Folder.filePath("orvalis.ini");
        environment.ChoosePicture = [picture](QFileDialog&) { return picture; };
        Form = std::make_unique<TMainForm>(environment);
        Form->show();
        QTest::mouseClick(Form->Button1, Qt::LeftButton);
        Form->WaitForOpening();
        return *Form;
    }

    QTemporaryDir Folder;
    std::unique_ptr<TMainForm> Form;
};

TEST_P(OpeningInTheWindow, SameFocalLengthAndOverlays) {
    const QString file = Folder.filePath(QString(GetParam().Name) + ".png");
    ASSERT_TRUE(cv::imwrite(QFile::encodeName(file).toStdString(), Picture(GetParam())));
    TMainForm& window = OpenInWindow(file);

    const QStringList options{"--target", "jupiter",    "--time",     "2015-03-01T09:00",
                              "--tz",     "Asia/Seoul", "--annotate", Folder.filePath("out")};
    const TCliResult text = RunCli(QStringList{"measure", file} + options);
    ASSERT_EQ(text.Status, ExitSuccess) << text.Err.toStdString();
    EXPECT_TRUE(text.Out.startsWith(file + ": " + window.Label17->text() + " Distance: "))
        << text.Out.toStdString() << " / window: " << window.Label17->text().toStdString();

    // "Copy result" puts the line the command line prints after the window's.
    window.CopyResult();
    ASSERT_EQ(text.OutLines().size(), 2);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text.OutLines()[1]);

    // The annotated picture is the window's shown picture above the same caption block.
    const QImage annotated(Folder.filePath("out/" + QString(GetParam().Name) + "-annotated.png"));
    ASSERT_FALSE(annotated.isNull());
    const QImage shown = window.Image1->Picture().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(annotated.copy(shown.rect()).convertToFormat(QImage::Format_RGB32) == shown)
        << "the annotated picture differs from the window's";
    const QString saved = Folder.filePath("saved.png");
    window.SaveAnnotatedPictureAs(saved);
    EXPECT_TRUE(QImage(saved) == annotated) << "the window's caption differs";
}

INSTANTIATE_TEST_SUITE_P(Pictures, OpeningInTheWindow, ::testing::ValuesIn(PictureCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
