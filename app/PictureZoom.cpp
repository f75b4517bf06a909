#include "app/PictureZoom.h"

#include "app/ImageView.h"

#include <QAction>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

#include <cmath>
#include <utility>

namespace {

constexpr char FitSetting[] = "fit";
constexpr int WheelStepAngle = 120; // eighths of a degree: one notch of a common mouse wheel

} // namespace

QString ZoomSettingText(const TZoomChoice& choice) {
    return choice.Fit ? QString::fromLatin1(FitSetting) : QString::number(choice.Zoom);
}

std::optional<TZoomChoice> ZoomChoiceFromSetting(const QString& text) {
    if (text.trimmed() == QLatin1String(FitSetting)) {
        return TZoomChoice{true, ActualPixelsZoom};
    }
    bool ok = false;
    const double zoom = text.toDouble(&ok);
    if (!ok || !(zoom >= SmallestZoom && zoom <= LargestZoom)) {
        return std::nullopt;
    }
    return TZoomChoice{false, zoom};
}

TPictureZoom::TPictureZoom(QWidget* form, QScrollArea* box, TImageView* view,
                           std::function<void()> redraw)
    : QObject(form), FBox(box), FBoxViewport(box->viewport()), FView(view),
      FRedraw(std::move(redraw)) {
    FitAction = NewAction(form, tr("Fit in box"), {QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] {
        Choose({true, ActualPixelsZoom}, BoxCentre());
    });
    ActualAction =
        NewAction(form, tr("Actual pixels"), {QKeySequence(Qt::CTRL | Qt::Key_1)}, [this] {
            Choose({false, ActualPixelsZoom}, BoxCentre());
        });
    InAction =
        NewAction(form, tr("Zoom in"),
                  {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
                  [this] { Step(1, BoxCentre()); });
    OutAction = NewAction(form, tr("Zoom out"), {QKeySequence(Qt::CTRL | Qt::Key_Minus)},
                          [this] { Step(-1, BoxCentre()); });
    FBoxViewport->installEventFilter(this);
}

QAction* TPictureZoom::NewAction(QWidget* form, const QString& text,
                                 const QList<QKeySequence>& keys, std::function<void()> handler) {
    auto* action = new QAction(text, form);
    action->setShortcuts(keys);
    connect(action, &QAction::triggered, this, std::move(handler));
    form->addAction(action);
    return action;
}

QPoint TPictureZoom::BoxCentre() const {
    return FBox->viewport()->rect().center();
}

// The box without scroll bars: a fitted picture needs none.
QSize TPictureZoom::BoxSize() const {
    return FBox->maximumViewportSize();
}

double TPictureZoom::ZoomFor(const TZoomChoice& choice, QSize picture) const {
    return choice.Fit ? FitZoom(picture, BoxSize()) : choice.Zoom;
}

void TPictureZoom::Choose(const TZoomChoice& choice, QPoint pointer) {
    FChoice = choice;
    if (!FView->Picture().isNull()) {
        Apply(ZoomFor(choice, FView->Picture().size()), pointer);
    }
}

void TPictureZoom::Step(int steps, QPoint pointer) {
    Choose({false, SteppedZoom(FView->Zoom(), steps)}, pointer);
}

void TPictureZoom::Apply(double zoom, QPoint pointer) {
    const double from = FView->Zoom();
    if (zoom == from) {
        return;
    }
    QScrollBar* across = FBox->horizontalScrollBar();
    QScrollBar* down = FBox->verticalScrollBar();
    const QPoint scroll(across->value(), down->value());
    FView->SetZoom(zoom); // the box takes the view's new size and ranges its bars at once
    const QPoint kept = ScrollKeepingPoint(scroll, pointer, from, zoom);
    across->setValue(kept.x());
    down->setValue(kept.y());
    FRedraw();
}

void TPictureZoom::PrepareFor(QSize picture) {
    if (FChoice) {
        FView->SetZoom(ZoomFor(*FChoice, picture));
    }
}

void TPictureZoom::SetMarks(const TPictureMarks& marks) {
    FMarks = marks;
    FView->SetPictureMarks(FMarks);
}

void TPictureZoom::SetLimb(const std::optional<TLimbFit>& limb) {
    FMarks.Limb = limb;
    FView->SetPictureMarks(FMarks);
}

QString TPictureZoom::FitHint(QSize picture) const {
    const QSize box = BoxSize();
    if (FView->Zoom() != ActualPixelsZoom ||
        (picture.width() <= box.width() && picture.height() <= box.height())) {
        return {};
    }
    return tr("Larger than the box: Ctrl+0 fits it in.");
}

bool TPictureZoom::eventFilter(QObject* watched, QEvent* event) {
    if (watched != FBoxViewport || event->type() != QEvent::Wheel) {
        return QObject::eventFilter(watched, event);
    }
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (!(wheel->modifiers() & Qt::ControlModifier)) {
        return false; // the box scrolls
    }
    FWheelAngle += wheel->angleDelta().y();
    const int steps = FWheelAngle / WheelStepAngle;
    FWheelAngle -= steps * WheelStepAngle;
    if (steps != 0) {
        Step(steps, wheel->position().toPoint());
    }
    return true;
}
