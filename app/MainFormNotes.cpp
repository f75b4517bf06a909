// Optics and plausibility beside the precise panel: what a telescope's user wants to know of
// a result, and what looks wrong in it, never in a modal box.
#include "app/MainUnit.h"
#include "app/TargetComboBox.h"
#include "measure/ResultNotes.h"
#include "workflow/HeaderValues.h"
#include "workflow/PreciseStage.h"
#include "workflow/SettingsFile.h"

#include <QAction>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>

#include <algorithm>

namespace {

// Below the "FL = ..." line (ends at y 701): the factor left of the link (x 270), under the
// capture note's line (ends at y 717), the sampling and notes right of the link (ends at x 398)
// and of the line's six digits, left of "Open Image" (x 507).
const QRect FactorPlace(173, 718, 95, 16);
const QRect NotesPlace(409, 703, 96, 23);
constexpr int NotesFontPixels = 10;
constexpr int NativeFocalLengthDecimals = 1;

std::optional<double> StoredNumber(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && value > 0 ? std::optional(value) : std::nullopt;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += (text.empty() ? "" : "\n") + line;
    }
    return text;
}

QLabel* NewNotesLabel(QWidget* form, const QRect& place) {
    auto* label = new QLabel(form);
    label->setGeometry(place);
    QFont font = label->font();
    font.setPixelSize(NotesFontPixels);
    label->setFont(font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->hide();
    return label;
}

} // namespace

void TMainForm::CreateNotesControls() {
    FactorLabel = NewNotesLabel(this, FactorPlace);
    NotesLabel = NewNotesLabel(this, NotesPlace);
    NativeFocalLengthAction = new QAction(tr("Telescope's native focal length\u2026"), this);
    connect(NativeFocalLengthAction, &QAction::triggered, this, [this] {
        bool ok = false;
        const double value = QInputDialog::getDouble(
            this, NativeFocalLengthAction->text(), tr("Native focal length (mm, 0: unknown):"),
            NativeFocalLength_mm.value_or(0), 0, double(NativeFocalLengthBounds.Most),
            NativeFocalLengthDecimals, &ok);
        if (ok) {
            SetNativeFocalLength(NativeFocalLengthBounds.Holds(value) ? std::optional(value)
                                                                      : std::nullopt);
        }
    });
    PictureMenu->addAction(NativeFocalLengthAction);
    const TIniFile ini(FEnvironment.SettingsPath);
    NativeFocalLength_mm = StoredNumber(
        ini.ReadString(Settings::Section, Settings::NativeFocalLength.Name, QString()));
}

void TMainForm::SetNativeFocalLength(std::optional<double> focalLength_mm) {
    NativeFocalLength_mm = focalLength_mm;
    UpdateResultNotes();
}

std::vector<std::string> TMainForm::CurrentNotes() const {
    const TResultInputs result = ResultInputs();
    TPlausibilityInputs in;
    in.TargetIndex = result.TargetIndex;
    in.Altitude_deg = FAltitude_deg;
    in.Specified = result.Specified;
    in.Precise = result.Precise;
    const double longer = std::max(RetBox2D.size.width, RetBox2D.size.height);
    if (!FPicturePath.isEmpty() && longer > 0) {
        in.BoxAxisRatio = std::min(RetBox2D.size.width, RetBox2D.size.height) / longer;
    }
    if (const std::optional<TPreciseRequest> request = PreciseRequest()) {
        in.ExpectedAxisRatio = ExpectedAxisRatio(*request);
    }
    return FPicturePath.isEmpty() ? std::vector<std::string>() : PlausibilityNotes(in);
}

void TMainForm::UpdateResultNotes() {
    if (!NotesLabel || !FactorLabel) {
        return; // the window is still being made
    }
    const TResultInputs r = ResultInputs();
    const std::optional<double> focalLength =
        r.Precise     ? std::optional(r.Precise->FocalLength_mm)
        : r.Specified ? std::optional(double(r.Specified->FocalLengthMm))
                      : std::nullopt;
    const std::optional<double> ratio = r.Precise ? std::optional(r.Precise->FocalRatio)
                                        : r.Specified
                                            ? std::optional(double(r.Specified->FocalRatio))
                                            : std::nullopt;
    const bool picture = !FPicturePath.isEmpty();
    const std::string factor = picture ? FactorText(focalLength, NativeFocalLength_mm) : "";
    const std::string sampling = picture ? SamplingText(ratio, r.PixelSize_um) : "";
    const std::vector<std::string> notes = CurrentNotes();
    std::string shown = sampling;
    if (!notes.empty()) {
        shown += (shown.empty() ? "" : "\n") + std::string("\u26a0 ") +
                 std::to_string(notes.size()) + (notes.size() == 1 ? " note" : " notes");
    }
    std::vector<std::string> full = notes;
    for (const std::string& optics : {factor, sampling}) {
        if (!optics.empty()) {
            full.push_back(optics);
        }
    }
    for (QLabel* label : {FactorLabel, NotesLabel}) {
        label->setToolTip(QString::fromStdString(Joined(full)));
    }
    FactorLabel->setText(QString::fromStdString(factor));
    FactorLabel->setVisible(!factor.empty());
    NotesLabel->setText(QString::fromStdString(shown));
    NotesLabel->setVisible(!shown.empty());
}
