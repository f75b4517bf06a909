// Every frame of the video shown measured in a frames window, and a frame of its plot opened
// in the picture box.
#include "app/FramesWindow.h"
#include "app/MainUnit.h"
#include "app/OpeningNote.h"
#include "app/OpeningWorker.h"
#include "app/TargetComboBox.h"
#include "workflow/FileNameBytes.h"
#include "workflow/PictureSource.h"

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QThread>

namespace {

// "M" for measure: no other action of the window, the fields or the desktop claims it.
const QKeySequence MeasureFramesKeys(Qt::CTRL | Qt::Key_M);

bool IsVideo(const QString& path) {
    return !path.isEmpty() && IsVideoFile(FileNameBytes(path));
}

} // namespace

void TMainForm::CreateFramesControls() {
    MeasureFramesAction = new QAction(tr("Measure every frame\u2026"), this);
    MeasureFramesAction->setShortcut(MeasureFramesKeys);
    connect(MeasureFramesAction, &QAction::triggered, this,
            [this] { RunHandler([this] { MeasureEveryFrame(); }); });
    addAction(MeasureFramesAction);
    PictureMenu->addSeparator();
    PictureMenu->addAction(MeasureFramesAction);
    MeasureFramesAction->setEnabled(false);
    const auto follow = [this] { MeasureFramesAction->setEnabled(IsVideo(FPicturePath)); };
    connect(PictureMenu, &QMenu::aboutToShow, this, follow);
    connect(this, &TMainForm::OpeningSettled, this, follow);
}

// The fields' target, place and optics for every frame, each at its own time or else at the
// date fields'.
TFrameSetup TMainForm::FrameSetup() const {
    const int target = ComboBox1->ItemIndex();
    const std::string longitude = Edit5->text().toStdString();
    const std::string latitude = Edit7->text().toStdString();
    const TDateTimeFields fields{SpinEdit1->value(), SpinEdit2->value(), SpinEdit3->value(),
                                 SpinEdit4->value(), SpinEdit5->value()};
    return [target, longitude, latitude, fields, optics = Optics()](const TCaptureFacts& facts) {
        const std::optional<TReadoutPass> pass =
            facts.Time ? RunReadoutPassAt(CaptureUtc(*facts.Time), target, longitude, latitude)
                       : RunReadoutPass(fields, target, longitude, latitude);
        return TFrameInputs{ReadoutReport(pass, target, longitude, latitude), optics};
    };
}

void TMainForm::MeasureEveryFrame() {
    if (!IsVideo(FPicturePath)) {
        return; // the entry is disabled then, but the call may come from code
    }
    delete FramesWindow.data(); // a run of another video, or the same one again
    FramesWindow =
        new TFramesWindow(this, FPicturePath, FrameSetup(),
                          std::max(1, QThread::idealThreadCount()), FEnvironment.ReportError);
    FramesWindow->setAttribute(Qt::WA_DeleteOnClose);
    connect(FramesWindow.data(), &TFramesWindow::FrameChosen, this,
            [this, path = FPicturePath](int index) {
                RunHandler([this, path, index] { OpenVideoFrame(path, index); });
            });
    FramesWindow->show();
}

void TMainForm::OpenVideoFrame(const QString& path, int index) {
    StartOpening(path,
                 [name = FileNameBytes(path), index] { return DecodeVideoFrame(name, index); });
    if (FOpeningBusy) {
        FOpeningRemark = {tr("Frame %1 of %2").arg(index + 1).arg(QFileInfo(path).fileName()), {}};
    }
}
