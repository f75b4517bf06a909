#include "app/MainUnit.h"
#include "app/PrecisePanel.h"

#include "app/ErrorReport.h"
#include "app/ImageView.h"
#include "app/LinkLabel.h"
#include "app/PictureZoom.h"
#include "app/TargetComboBox.h"
#include "astro/NumberFormat.h"
#include "astro/OrvalisError.h"
#include "measure/FocalLength.h"
#include "workflow/ReadoutPass.h"
#include "workflow/SettingsFile.h"

#include <OrvalisVersion.h>

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>

#include <utility>

namespace {

const QColor LinkHoverColour(0, 0, 128); // navy

QString Caption() {
    return QStringLiteral("%1 - v%2")
        .arg(QLatin1String(ApplicationTitle), QLatin1String(OrvalisVersion));
}

std::string Text(const QLineEdit* edit) {
    return edit->text().toStdString();
}

void SetLinkStyle(QLabel* label, bool bold_and_underlined, const QColor& colour) {
    QFont font = label->font();
    font.setBold(bold_and_underlined);
    font.setUnderline(bold_and_underlined);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

TScrollBox::TScrollBox(QWidget* parent) : QScrollArea(parent) {
    // Connected after the area's own handling of the bars, so the content has already moved.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (FOnScrollVert) {
            FOnScrollVert(this);
        }
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (FOnScrollHorz) {
            FOnScrollHorz(this);
        }
    });
}

bool HasVertScrollBar(const QAbstractScrollArea* box) {
    return box->verticalScrollBar()->isVisibleTo(box);
}

bool HasHorzScrollBar(const QAbstractScrollArea* box) {
    return box->horizontalScrollBar()->isVisibleTo(box);
}

TMainFormEnvironment DefaultEnvironment() {
    return {CurrentLocalDateTime, ShowErrorMessageBox,
            [](const QUrl& address) { QDesktopServices::openUrl(address); },
            SettingsFilePath(QCoreApplication::applicationFilePath()),
            [](QFileDialog& dialog) {
                const bool chosen = dialog.exec() == QDialog::Accepted;
                return chosen ? dialog.selectedFiles().value(0) : QString();
            }};
}

TMainForm::TMainForm(TMainFormEnvironment environment, QWidget* parent)
    : QWidget(parent), FEnvironment(std::move(environment)) {
    CreateControls();
    ConnectHandlers();
    ConnectOpeningInputs();
    CreateResultActions();
    CreateFramesControls();
    CreateNotesControls();
    CreateZoomControls();
    CreateNightAndAbout();
    RunHandler([this] { FormCreate(this); });
}

TMainForm::~TMainForm() {
    // A worker's result is posted to this window; none may outlive it.
    FJobs.waitForDone();
    if (FOpeningBusy) {
        HoldInput(false);
    }
    RunHandler([this] { FormDestroy(this); });
}

void TMainForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!FShown) {
        FShown = true;
        RunHandler([this] { FormShow(this); });
    }
}

void TMainForm::RunHandler(const std::function<void()>& handler) {
    const bool outermost = FHandlerDepth == 0;
    std::exception_ptr failure;
    ++FHandlerDepth;
    try {
        handler();
    } catch (...) {
        failure = std::current_exception();
    }
    --FHandlerDepth;
    if (!outermost) {
        if (failure && !FDropNestedFailures && !FNestedFailure) {
            FNestedFailure = failure;
        }
        return;
    }
    // A nested failure that no setter took up still belongs to this user action.
    if (!failure) {
        failure = FNestedFailure;
    }
    FNestedFailure = nullptr;
    if (failure) {
        try {
            FEnvironment.ReportError(FailureMessage(failure));
        } catch (...) {
            // Qt must never see an exception leave an event handler.
        }
    }
}

void TMainForm::SetFromCode(const std::function<void()>& setter) {
    setter();
    if (FNestedFailure) {
        std::rethrow_exception(std::exchange(FNestedFailure, nullptr));
    }
}

void TMainForm::FormCreate(QObject*) {
    {
        // A pass started by loading can only fail on a stored text that is no number, which the
        // first show's pass reports; loading goes on, so no remembered input is lost.
        const QScopedValueRollback<bool> drop(FDropNestedFailures, true);
        LoadFromIni();
    }
    PlanetImage = QImage();
    ScrollBox1->SetOnScrollVert(
        [this](QObject* sender) { RunHandler([this, sender] { ScrollBox1ScrollVert(sender); }); });
    ScrollBox1->SetOnScrollHorz(
        [this](QObject* sender) { RunHandler([this, sender] { ScrollBox1ScrollHorz(sender); }); });
}

void TMainForm::FormShow(QObject*) {
    // The window's own set-up must not depend on the first pass succeeding.
    std::exception_ptr failure;
    try {
        SetCurrentDateTime();
    } catch (...) {
        failure = std::current_exception();
    }
    PointDrag = false;
    Image1->resize(1, 1);
    Point1 = UnsetPoint;
    Point2 = UnsetPoint;
    setWindowTitle(Caption());
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void TMainForm::FormDestroy(QObject*) {
    PlanetImage = QImage();
    SaveToIni();
}

std::array<QSpinBox*, 5> TMainForm::DateFields() const {
    return {SpinEdit1, SpinEdit2, SpinEdit3, SpinEdit4, SpinEdit5};
}

namespace {

std::array<int, 5> DateFieldValues(TDateTime local) {
    const TDateTimeFields f = DecodeDateTime(local);
    return {f.Year, f.Month, f.Day, f.Hour, f.Minute};
}

} // namespace

void TMainForm::SetCurrentDateTime() {
    const std::array<int, 5> values = DateFieldValues(FEnvironment.Now());
    const std::array<QSpinBox*, 5> fields = DateFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const QSignalBlocker detached(fields[i]);
        fields[i]->setValue(values[i]);
    }
    CalcAngularDiameter();
}

void TMainForm::SpeedButton1Click(QObject*) {
    const std::array<int, 5> values = DateFieldValues(FEnvironment.Now());
    const std::array<QSpinBox*, 5> fields = DateFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        SetFromCode([&] { fields[i]->setValue(values[i]); });
    }
}

void TMainForm::SpinEdit1Change(QObject*) {
    CalcAngularDiameter();
}

void TMainForm::ComboBox1Change(QObject*) {
    CalcAngularDiameter();
}

void TMainForm::Edit5Change(QObject*) {
    CalcAngularDiameter();
}

void TMainForm::CalcAngularDiameter() {
    const TDateTimeFields local{SpinEdit1->value(), SpinEdit2->value(), SpinEdit3->value(),
                                SpinEdit4->value(), SpinEdit5->value()};
    const std::optional<TReadoutPass> pass =
        RunReadoutPass(local, ComboBox1->ItemIndex(), Text(Edit5), Text(Edit7));
    if (!pass) {
        return;
    }
    Edit3->setText(QString::fromStdString(pass->UniversalTime));
    if (!pass->Readout) {
        throw OrvalisError(pass->Failure);
    }
    Edit2->setText(QString::fromStdString(pass->Readout->Physical));
    ADArcSec = pass->Readout->ADArcSec;
    FAltitude_deg = double(pass->Readout->AltitudeDeg);
    Edit4->setText(QString::fromStdString(pass->Readout->System));
    UpdatePreciseLabel(); // never throws, so it runs even when the focal length fails
    CalcCompositeFL();
}

int TMainForm::CalcPointLength(TPoint P1, TPoint P2) const {
    return ::CalcPointLength(P1, P2);
}

void TMainForm::CalcCompositeFL() {
    ShowCompositeFL(CompositeFocalLength(Point1, Point2, ADArcSec, Optics()));
}

void TMainForm::ShowCompositeFL(const std::optional<TCompositeFL>& focal_length) {
    if (focal_length) {
        Label17->setText(QString::fromStdString(CompositeFLText(*focal_length)));
        Label17->resize(std::max(Label17->width(), Label17->sizeHint().width()), Label17->height());
    }
    UpdateResultNotes();
}

void TMainForm::PlaceMeasuringPoints() {
    KeepPlacement(::PlaceMeasuringPoints(RetBox2D, CheckBox1->isChecked()));
}

void TMainForm::KeepPlacement(const TPlacement& placement) {
    BoxPt = placement.Corners;
    if (CheckBox1->isChecked()) {
        Point1 = placement.Point1;
        Point2 = placement.Point2;
    }
}

// The fields are read where they are used, with the separator of that moment.
TOptics TMainForm::Optics() const {
    return ReadOptics(Text(Edit1), Text(Edit6));
}

TOpeningRequest TMainForm::OpeningRequest() const {
    TOpeningRequest request;
    request.AutoCalculation = CheckBox1->isChecked();
    request.ADArcSec = ADArcSec;
    request.Optics = Optics();
    request.Precise = PreciseRequest();
    return request;
}

void TMainForm::LoadFromIni() {
    using namespace Settings;
    const TIniFile ini(FEnvironment.SettingsPath);
    // A default is a number the user reads and types back, so it takes the user's separator:
    // "3.75" would not parse where the separator is ",".
    const auto read = [&ini](const TTextKey& key) {
        const QString fallback = QString::fromStdString(WithUserSeparator(key.Default));
        return MendedStoredNumber(ini.ReadString(Section, key.Name, fallback));
    };
    SetFromCode([&] { Edit1->setText(read(SensorPixelSize)); });
    SetFromCode([&] { Edit6->setText(read(Aperture)); });
    CheckBox1->setChecked(ini.ReadBool(Section, AutoCalc.Name, AutoCalc.Default != 0));
    const int target = ini.ReadInteger(Section, TargetIndex.Name, TargetIndex.Default);
    ComboBox1->SetItemIndex(target >= 0 && target < ComboBox1->count() ? target : -1);
    SetFromCode([&] { Edit5->setText(read(Longitude)); });
    SetFromCode([&] { Edit7->setText(read(Latitude)); });
    FPictureHistory = ReadPictureHistory(ini);
}

void TMainForm::SaveToIni() {
    using namespace Settings;
    TIniFile ini(FEnvironment.SettingsPath);
    ini.WriteString(Section, SensorPixelSize.Name, Edit1->text());
    ini.WriteString(Section, Aperture.Name, Edit6->text());
    ini.WriteBool(Section, AutoCalc.Name, CheckBox1->isChecked());
    if (ComboBox1->ItemIndex() < 0) {
        ComboBox1->SetItemIndex(TargetIndex.Default);
    }
    ini.WriteInteger(Section, TargetIndex.Name, ComboBox1->ItemIndex());
    ini.WriteString(Section, Longitude.Name, Edit5->text());
    ini.WriteString(Section, Latitude.Name, Edit7->text());
    WritePictureHistory(ini, FPictureHistory);
    if (NightModeAction->isChecked() || ini.ReadBool(Section, NightMode.Name, false)) {
        ini.WriteBool(Section, NightMode.Name, NightModeAction->isChecked());
    }
    const std::optional<TZoomChoice> zoom = PictureZoom->Choice();
    const char* zoom_key = Settings::PictureZoom.Name; // the member of the same name aside
    if (zoom || !ini.ReadString(Section, zoom_key, {}).isEmpty()) {
        ini.WriteString(Section, zoom_key, zoom ? ZoomSettingText(*zoom) : QString());
    }
    if (NativeFocalLength_mm || !ini.ReadString(Section, NativeFocalLength.Name, {}).isEmpty()) {
        ini.WriteString(Section, NativeFocalLength.Name,
                        NativeFocalLength_mm ? QString::number(*NativeFocalLength_mm) : QString());
    }
    ini.UpdateFile();
}

void TMainForm::Label9Click(QObject*) {
    FEnvironment.OpenUrl(QUrl::fromUserInput(Label9->text()));
}

void TMainForm::Label9MouseEnter(QObject*) {
    SetLinkStyle(Label9, true, LinkHoverColour);
}

void TMainForm::Label9MouseLeave(QObject*) {
    SetLinkStyle(Label9, false, QApplication::palette().color(QPalette::WindowText));
}
