#pragma once

#include "MainFormFixture.h"

#include "support/PictureTestSupport.h"

#include <QImage>
#include <QLabel>
#include <QPoint>

#include <array>

#include <opencv2/core/mat.hpp>

// The window with pictures made in the test, written to its temporary folder, and the mouse
// driven through the window system as a user drives it.
class PictureTest : public MainFormTest {
protected:
    // A window at a fixed instant with Jupiter chosen (ADArcSec from its readout).
    TMainForm& OpenWindow(bool auto_calculation);

    // Writes `picture` as the file `name` (its kind from the extension); returns its path.
    QString WritePicture(const QString& name, const cv::Mat& picture) const;
    QString WriteBytes(const QString& name, const QByteArray& bytes) const;
    // "Open Image" with the dialog returning `path`, then the events it posted.
    void OpenPicture(const QString& path);

    // The picture shown by Image1.
    const QImage& Shown() const;

    // Mouse actions at a position in Image1's pixels (may lie outside it).
    void Press(QPoint at, Qt::MouseButton button = Qt::LeftButton);
    void Move(QPoint at);
    void Release(QPoint at, Qt::MouseButton button = Qt::LeftButton);
    // A position over another control of the window, in Image1's pixels.
    QPoint OutsideTheImage() const;
};

// Files dragged over the picture and dropped, as the window system delivers them: to the
// window, which finds the widget under the pointer that takes drops.
void DropFiles(TMainForm& f, const QStringList& paths);

// The label's text fits its place without being cut.
void ExpectFits(const QLabel& label);

// Everything an opening may change, to tell what a failed one left.
struct TPictureState {
    QImage Planet, Shown;
    TCvBox2D Box;
    std::array<TPoint, 4> Corners;
    QString Label, PreciseText;
    bool PreciseShown;

    explicit TPictureState(const TMainForm& f);
    void ExpectUnchanged(const TMainForm& f) const;
};

// A black 8-bit BGR picture with a disk, white unless `grey` is given (short of the full
// scale, its limb gives a precise result: clipped at the limb it gives none).
cv::Mat DiskPicture(int width, int height, QPoint centre, int radius, int grey = 255);

// The composite focal length text for two points, computed here from the definition:
// 206265 x length x pixel size (mm) / apparent diameter, rounded; focal ratio over the
// aperture.
QString ExpectedFocalLength(TPoint a, TPoint b, double ad_arcsec, double pixel_size_um,
                            int aperture_mm);
