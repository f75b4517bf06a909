#pragma once

#include "measure/Canvas.h"
#include "measure/PictureMarks.h"
#include "measure/RestorableBitmap.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

class QPainter;

// Shows a picture from its top-left corner, at its own size unless zoomed, and reports the
// mouse in picture pixels. What is drawn on the picture through Canvas() shows at once.
//
// Zoomed, the picture is shown scaled (smoothly when smaller than its pixels, in blocks when
// larger) and Canvas() draws on a layer over the visible part, at the view's own pixels: the
// overlays keep their sizes and stay readable, the picture itself is not drawn on. Such a
// layer holds until the next Restore, Assign or zoom; drawn after a scroll, it moves there.
//
// The mouse capture: Qt gives every move and the release to the view that got the press,
// wherever the pointer is. After ReleaseCapture, until the buttons are up, the view reports
// only what happens over its own visible pixels, as if the pointer's moves and the release
// went to the window under it: there it passes the pointer's entering and leaving on.
class TImageView : public QWidget {
    Q_OBJECT

public:
    explicit TImageView(QWidget* parent = nullptr);

    const QImage& Picture() const { return FBitmap.Image(); }
    // Shows a full copy of `picture`; a picture that is not null sizes the view.
    void Assign(const QImage& picture);
    // Assign with a deep copy of `picture` made beforehand, off the GUI thread.
    void AssignCopy(const QImage& picture, QImage copy);
    // Shows `picture` again in place of everything drawn since it was assigned; another
    // picture is assigned whole.
    void Restore(const QImage& picture);
    // A canvas on the shown picture; each area it draws is repainted.
    TCanvas Canvas();
    // Lets the moves and the release of the current press go where the pointer is.
    void ReleaseCapture();

    // View pixels per picture pixel (ActualPixelsZoom unless set). Setting it resizes the view
    // and clears the layer; the caller restores the picture and draws again.
    double Zoom() const { return FZoom; }
    void SetZoom(double zoom);
    // The marks drawn again over a picture shown smaller than its pixels.
    void SetPictureMarks(const TPictureMarks& marks);
    // The canvas pixel at the visible top-left corner of the view.
    TPoint VisibleCorner() const;

signals:
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void MouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void MouseEnter();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    void SizeToPicture();
    QRect VisibleArea() const;
    void ClearLayer();
    void PaintZoomed(QPainter& painter, const QRect& area);
    const QImage& ReducedPicture();
    QWidget* WidgetUnder(const QPointF& global_position) const;
    void HoverOver(QWidget* widget, const QPointF& global_position);

    TRestorableBitmap FBitmap;
    double FZoom = ActualPixelsZoom;
    TPictureMarks FMarks;
    // Zoomed: the overlays' layer over the visible part, blank where nothing is drawn.
    TRestorableBitmap FLayer;
    QImage FBlankLayer;
    QPoint FLayerOrigin;
    // Shown smaller than its pixels: the picture reduced once, with its marks, and what it
    // was made from.
    QImage FReduced;
    qint64 FReducedFrom = 0;
    bool FCaptureReleased = false;
    QPointer<QWidget> FHovered; // entered on the pointer's way while the capture is released
};
