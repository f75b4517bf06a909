// The picture box's zoom in the window: its actions in the picture menu, the chosen zoom kept
// in the settings, the opening's marks for a reduced picture, and the overlays drawn again.
#include "app/ImageView.h"
#include "app/MainUnit.h"
#include "app/PictureZoom.h"
#include "measure/Overlays.h"
#include "workflow/SettingsFile.h"

#include <QCheckBox>
#include <QMenu>

namespace {

const QString FirstPointLabel = QStringLiteral("P1");

} // namespace

void TMainForm::CreateZoomControls() {
    PictureZoom = new TPictureZoom(this, ScrollBox1, Image1,
                                   [this] { RunHandler([this] { RedrawAtZoom(); }); });
    PictureMenu->addSeparator();
    PictureMenu->addActions({PictureZoom->FitAction, PictureZoom->ActualAction,
                             PictureZoom->InAction, PictureZoom->OutAction});
    const TIniFile ini(FEnvironment.SettingsPath);
    PictureZoom->SetStoredChoice(ZoomChoiceFromSetting(
        ini.ReadString(Settings::Section, Settings::PictureZoom.Name, QString())));
}

// What the picture shows drawn again at the new zoom; a drag keeps its first point.
void TMainForm::RedrawAtZoom() {
    if (!PointDrag) {
        ShowMeasurementAgain();
        return;
    }
    Image1->Restore(PlanetImage);
    TCanvas canvas = Image1->Canvas();
    SetMarkerStyle(canvas);
    DrawPointMarker(canvas, Point1, FirstPointLabel);
}

// The marks the opening drew into the picture, and the limb once it lands.
void TMainForm::ShowPictureMarks(const TOpening& opening) {
    TPictureMarks marks;
    if (opening.Completed(TOpeningStep::Points)) {
        marks.Centre = TPoint{int(RetBox2D.center.x), int(RetBox2D.center.y)};
    }
    if (CheckBox1->isChecked() && opening.Completed(TOpeningStep::FocalLength)) {
        marks.BoxCorners = BoxPt;
    }
    PictureZoom->SetMarks(marks);
}
