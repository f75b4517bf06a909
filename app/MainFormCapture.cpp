// What an opened file says of its capture, put into the window's fields before the readout
// and the focal length are computed, and a note naming where the time came from.
#include "app/ElidedLabel.h"
#include "app/MainUnit.h"
#include "app/TargetComboBox.h"
#include "astro/AstroAngleUnit.h"
#include "astro/NumberFormat.h"
#include "workflow/HeaderValues.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

namespace {

// Under the focal length, left of the project's link (Label9 from x 270) and right of the
// pixel size's unit: a longer focal length text cannot reach it. One line, the factor's below.
const QRect CaptureNotePlace(130, 703, 138, 14);
constexpr int CaptureNoteFontPixels = 11;
constexpr double HalfMinute_days = 30.0 / 86400.0;

const char* SourceWords(TTimeSource source) {
    switch (source) {
    case TTimeSource::Fits:
        return "time from FITS header";
    case TTimeSource::Ser:
        return "time from SER video";
    case TTimeSource::Exif:
        return "time from EXIF";
    case TTimeSource::Name:
        return "time from file name";
    }
    return "";
}

QString CaptureNote(const std::optional<TCaptureTime>& time) {
    if (!time) {
        return {};
    }
    QString note = QString::fromLatin1(SourceWords(time->Source));
    if (time->LocalWallClock) {
        note += QStringLiteral(" (no zone: this machine's local time)");
    }
    return note;
}

} // namespace

void TMainForm::CreateCaptureControls() {
    CaptureNoteLabel = new TElidedLabel(this);
    CaptureNoteLabel->setGeometry(CaptureNotePlace);
    CaptureNoteLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont font = CaptureNoteLabel->font();
    font.setPixelSize(CaptureNoteFontPixels);
    CaptureNoteLabel->setFont(font);
    CaptureNoteLabel->hide();
}

void TMainForm::SetDateFields(const TCaptureTime& time) {
    const TDateTime local = time.LocalWallClock ? time.Value : UTToLocalTime(time.Value);
    const TDateTimeFields f = DecodeDateTime(local + HalfMinute_days); // to the nearest minute
    const std::array<int, 5> values{f.Year, f.Month, f.Day, f.Hour, f.Minute};
    const std::array<QSpinBox*, 5> fields = DateFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const QSignalBlocker detached(fields[i]);
        fields[i]->setValue(values[i]);
    }
}

void TMainForm::ApplyCaptureFacts(const TCaptureFacts& facts) {
    // Each field is set with its handler detached; one readout pass follows them all, and
    // none when the file carries nothing.
    bool changed = false;
    const auto set = [&changed](QLineEdit* edit, const std::optional<THeaderValue>& value) {
        if (value) {
            const QSignalBlocker detached(edit);
            edit->setText(QString::fromStdString(WithUserSeparator(value->Text)));
            changed = true;
        }
    };
    if (facts.Time) {
        SetDateFields(*facts.Time);
        changed = true;
    }
    const THeaderInputs accepted = AcceptedHeaderValues(facts);
    set(Edit5, accepted.Longitude_deg);
    set(Edit7, accepted.Latitude_deg);
    set(Edit1, accepted.PixelSize_um);
    set(Edit6, accepted.Aperture_mm);
    if (facts.TargetIndex && *facts.TargetIndex < ComboBox1->count()) {
        const QSignalBlocker detached(ComboBox1);
        ComboBox1->SetItemIndex(*facts.TargetIndex);
        changed = true;
    }
    if (accepted.NativeFocalLength_mm) {
        SetNativeFocalLength(double(accepted.NativeFocalLength_mm->Value));
    }
    const QString note = CaptureNote(facts.Time);
    static_cast<TElidedLabel*>(CaptureNoteLabel)->SetText(note);
    CaptureNoteLabel->setVisible(!note.isEmpty());
    if (changed) {
        CalcAngularDiameter();
    }
}
