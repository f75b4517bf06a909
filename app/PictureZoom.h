#pragma once

#include "measure/PictureMarks.h"
#include "measure/ZoomGeometry.h"

#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QScrollArea;
class QWidget;
class TImageView;

// The zoom the user chose: the picture fitted in its box, or a fixed zoom (ActualPixelsZoom:
// the picture's own pixels).
struct TZoomChoice {
    bool Fit = false;
    double Zoom = ActualPixelsZoom;

    friend bool operator==(const TZoomChoice&, const TZoomChoice&) = default;
};

// The settings' text of a choice: "fit", or the zoom as a number ("0.5"); and back, nullopt
// for an empty text or one that is neither (a zoom outside SmallestZoom..LargestZoom).
QString ZoomSettingText(const TZoomChoice& choice);
std::optional<TZoomChoice> ZoomChoiceFromSetting(const QString& text);

// The picture box's zoom: the actions (with the keys picture viewers use), Ctrl+wheel over the
// box, and the chosen zoom kept for every picture that opens. Each change keeps the picture
// point under the pointer (a key: the box's centre) in place, then asks for the overlays to be
// drawn again. Until the user chooses, the picture shows at its actual pixels.
class TPictureZoom : public QObject {
public:
    TPictureZoom(QWidget* form, QScrollArea* box, TImageView* view, std::function<void()> redraw);

    QAction* FitAction = nullptr;    // Ctrl+0
    QAction* ActualAction = nullptr; // Ctrl+1
    QAction* InAction = nullptr;     // Ctrl++ (and Ctrl+=)
    QAction* OutAction = nullptr;    // Ctrl+-

    const std::optional<TZoomChoice>& Choice() const { return FChoice; }
    // The choice read from the settings, applied from the next picture on.
    void SetStoredChoice(std::optional<TZoomChoice> choice) { FChoice = choice; }
    void Choose(const TZoomChoice& choice, QPoint pointer);
    void Step(int steps, QPoint pointer);
    // The chosen zoom for a picture of `picture` pixels about to be shown.
    void PrepareFor(QSize picture);
    // The marks the picture carries (for a reduced picture, drawn again), and its limb alone.
    void SetMarks(const TPictureMarks& marks);
    void SetLimb(const std::optional<TLimbFit>& limb);
    // How to fit a picture of `picture` pixels shown at its actual pixels larger than the box.
    QString FitHint(QSize picture) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* NewAction(QWidget* form, const QString& text, const QList<QKeySequence>& keys,
                       std::function<void()> handler);
    QPoint BoxCentre() const;
    QSize BoxSize() const;
    double ZoomFor(const TZoomChoice& choice, QSize picture) const;
    void Apply(double zoom, QPoint pointer);

    QScrollArea* FBox;
    // Kept apart: the box may be half destroyed when its viewport's last events come.
    QWidget* FBoxViewport;
    TImageView* FView;
    std::function<void()> FRedraw;
    std::optional<TZoomChoice> FChoice;
    TPictureMarks FMarks;
    int FWheelAngle = 0; // eighths of a degree not yet turned into a step
};
