// The window's picture: opening, the overlays on the shown picture, the magnifier and the
// measurement by hand.
#include "app/ImageView.h"
#include "app/MainUnit.h"
#include "app/PictureZoom.h"
#include "astro/OrvalisError.h"
#include "measure/Canvas.h"
#include "measure/Magnifier.h"
#include "measure/Overlays.h"
#include "workflow/FileNameBytes.h"
#include "workflow/PictureOpening.h"

#include <QCheckBox>
#include <QCursor>
#include <QFile>
#include <QFileDialog>
#include <QLabel>

namespace {

const QString FirstPointLabel = QStringLiteral("P1");

} // namespace

void TMainForm::Button1Click(QObject*) {
    StartDialogInLastFolder();
    const QString name = FEnvironment.ChoosePicture(*OPD1);
    if (name.isEmpty()) {
        return;
    }
    OpenPictureFile(name);
}

void TMainForm::LoadGraphicImage(const std::string& AFileName) {
    TDecodedPicture decoded;
    try {
        decoded = DecodeWithFacts(PictureFile(AFileName), /*quiet=*/false);
    } catch (const std::exception&) {
        return; // no picture was made, so nothing changes
    }
    // The file's facts come first: the readout and the focal length below use them.
    ApplyCaptureFacts(decoded.Facts);
    TOpeningRequest request = OpeningRequest();
    // The previous picture goes once the new bitmap exists, before the detector runs.
    request.Progress = [this](TOpeningStep next, const TOpening&) {
        if (next == TOpeningStep::Detector) {
            PlanetImage = QImage();
        }
        return true;
    };
    TOpening opening = OpenDecoded(std::move(decoded.Picture), request, decoded.Depth);
    if (opening.StoppedAt() != TOpeningStep::Decode) {
        FPicturePath = FileNameFromBytes(AFileName);
    }
    KeepOpening(opening);
}

void TMainForm::KeepOpening(TOpening& opening) {
    if (opening.StoppedAt() == TOpeningStep::Decode) {
        return; // no picture was made, so nothing changes
    }
    FAutomaticPlacement.reset();
    if (!opening.Completed(TOpeningStep::WorkingImage)) {
        throw OrvalisError(opening.Failure->Message);
    }
    PlanetImage.swap(opening.Bitmap);
    if (opening.Completed(TOpeningStep::Detector)) {
        RetBox2D = opening.Box;
    }
    if (opening.Completed(TOpeningStep::Points)) {
        KeepPlacement(opening.Placement);
    }
    if (opening.Failure) {
        throw OrvalisError(opening.Failure->Message);
    }
    if (CheckBox1->isChecked()) {
        FAutomaticPlacement = opening.Placement;
        ShowCompositeFL(opening.FocalLength);
    }
    ShowPreciseOutcome(opening.Precise);
}

void TMainForm::ShowOpenedPicture(const QString& path, TOpening& opening, QImage shown) {
    if (opening.StoppedAt() != TOpeningStep::Decode) {
        FPicturePath = path;
    }
    try {
        KeepOpening(opening);
        Label22->hide();
        Image1->resize(PlanetImage.size());
        PictureZoom->PrepareFor(PlanetImage.size());
        ShowPictureMarks(opening);
        Image1->AssignCopy(PlanetImage, std::move(shown));
        if (CheckBox1->isChecked()) {
            TCanvas canvas = Image1->Canvas();
            DrawAll(canvas);
        }
    } catch (...) {
        // An opening ends silently at its first failure; what it did before stays.
    }
}

// The opening draws the outline itself, in its order; this is the outline alone.
void TMainForm::DrawObjectBoundBox() {
    TCanvas canvas(PlanetImage);
    DrawBoxOutline(canvas, BoxPt);
}

TOverlayState TMainForm::OverlayState() const {
    return {Point1, Point2, RetBox2D, CheckBox1->isChecked(), Image1->VisibleCorner()};
}

void TMainForm::DrawAll(TCanvas& ACanvas) {
    DrawAllOverlays(ACanvas, OverlayState());
}

void TMainForm::DrawEquatorialLine(int X, int Y) {
    Image1->Restore(PlanetImage);
    TCanvas canvas = Image1->Canvas();
    DrawDragLine(canvas, OverlayState(), {X, Y});
}

void TMainForm::DrawMarker() {
    TCanvas canvas = Image1->Canvas();
    DrawBothMarkers(canvas, Point1, Point2);
}

void TMainForm::DrawInformationText() {
    Image1->Restore(PlanetImage);
    TCanvas canvas = Image1->Canvas();
    DrawScrolledInformation(canvas, OverlayState());
}

void TMainForm::ScrollBox1ScrollVert(QObject*) {
    DrawInformationText();
    DrawMarker();
}

void TMainForm::ScrollBox1ScrollHorz(QObject*) {
    DrawInformationText();
    DrawMarker();
}

void TMainForm::DrawMagnify(int X, int Y) {
    TCanvas canvas = MagnifyImage->Canvas();
    DrawMagnifierView(canvas, PlanetImage, {X, Y});
    MagnifyImage->repaint();
}

void TMainForm::ShowMagnifier(int X, int Y) {
    MagnifyImage->Assign(BlankMagnifierBitmap());
    MagnifyPanel->move(MagnifierLeft(HasVertScrollBar(ScrollBox1)), MagnifierUpperTop);
    MagnifyPanel->show();
    DrawMagnify(X, Y);
}

void TMainForm::MagnifyImageMouseEnter(QObject*) {
    MagnifyPanel->move(MagnifyPanel->x(),
                       DodgedMagnifierTop(MagnifyPanel->y(), HasHorzScrollBar(ScrollBox1)));
}

// Every press starts a new measurement at the pressed pixel, whichever the button.
void TMainForm::Image1MouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y) {
    FBeforeDrag = TManualState{Point1, Point2, Label17->text(), Image1->Picture()};
    Image1->Restore(PlanetImage);
    PointDrag = true;
    Point1 = {X, Y};
    Point2 = UnsetPoint;
    ShowMagnifier(X, Y);
}

void TMainForm::Image1MouseMove(QObject*, Qt::KeyboardModifiers, int X, int Y) {
    if (!PointDrag || TPoint{X, Y} == Point1) {
        return;
    }
    DrawEquatorialLine(X, Y);
    DrawMagnify(X, Y);
    TCanvas canvas = Image1->Canvas();
    SetMarkerStyle(canvas);
    DrawPointMarker(canvas, Point1, FirstPointLabel);
    // From now on only a release over the picture ends the drag.
    Image1->ReleaseCapture();
}

void TMainForm::Image1MouseUp(QObject*, Qt::MouseButton Button, Qt::KeyboardModifiers, int X,
                              int Y) {
    if (!PointDrag) {
        return;
    }
    if (Button == Qt::RightButton && TPoint{X, Y} == Point1) {
        CancelDrag(); // a right click asks for the menu, not for a measurement of no length
        OpenPictureMenu(QCursor::pos());
        return;
    }
    MagnifyPanel->hide();
    PointDrag = false;
    Point2 = {X, Y};
    if (Point2 == Point1) {
        Image1->Restore(PlanetImage);
        return;
    }
    DrawMarker();
    CalcCompositeFL();
}
