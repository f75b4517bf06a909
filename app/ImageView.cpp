#include "app/ImageView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>
#include <utility>

namespace {

bool Zoomed(double zoom) {
    return zoom != ActualPixelsZoom;
}

} // namespace

TImageView::TImageView(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true); // moves are reported with no button pressed, too
}

void TImageView::SizeToPicture() {
    if (Picture().isNull()) {
        return;
    }
    const QSize shown = ZoomedSize(Picture().size(), FZoom);
    if (size() != shown) {
        resize(shown);
    }
}

void TImageView::Assign(const QImage& picture) {
    FBitmap.Assign(picture);
    ClearLayer();
    SizeToPicture();
    update();
}

void TImageView::AssignCopy(const QImage& picture, QImage copy) {
    FBitmap.AssignCopy(picture, std::move(copy));
    ClearLayer();
    SizeToPicture();
    update();
}

void TImageView::Restore(const QImage& picture) {
    const std::vector<QRect> restored = FBitmap.Restore(picture);
    if (!Zoomed(FZoom)) {
        for (const QRect& area : restored) {
            update(area);
        }
    } else if (!restored.empty()) {
        update();
    }
    for (const QRect& area : FLayer.Restore(FBlankLayer)) {
        update(area.translated(FLayerOrigin));
    }
    SizeToPicture();
}

TCanvas TImageView::Canvas() {
    if (!Zoomed(FZoom)) {
        return FBitmap.Canvas([this](const QRect& area) { update(area); });
    }
    const QRect visible = VisibleArea();
    if (FBlankLayer.size() != visible.size() || FLayerOrigin != visible.topLeft()) {
        FBlankLayer = QImage(visible.size(), QImage::Format_ARGB32_Premultiplied);
        FBlankLayer.fill(Qt::transparent);
        FLayerOrigin = visible.topLeft();
        ClearLayer();
        update();
    }
    TCanvas canvas =
        FLayer.Canvas([this](const QRect& area) { update(area.translated(FLayerOrigin)); });
    canvas.Mapping = {FZoom, {FLayerOrigin.x(), FLayerOrigin.y()}};
    return canvas;
}

void TImageView::ClearLayer() {
    FLayer.Assign(FBlankLayer);
}

void TImageView::SetZoom(double zoom) {
    FZoom = zoom;
    ClearLayer();
    SizeToPicture();
    update();
}

void TImageView::SetPictureMarks(const TPictureMarks& marks) {
    FMarks = marks;
    FReducedFrom = 0;
    update();
}

QRect TImageView::VisibleArea() const {
    const QWidget* box = parentWidget();
    const QRect shown = box ? QRect(mapFrom(box, QPoint(0, 0)), box->size()) : rect();
    return shown.intersected(rect());
}

TPoint TImageView::VisibleCorner() const {
    if (!Zoomed(FZoom)) {
        return {-x(), -y()};
    }
    const QPoint corner = VisibleArea().topLeft() - FLayerOrigin;
    return {corner.x(), corner.y()};
}

// The picture reduced smoothly to the view's size, its marks drawn again at that size.
const QImage& TImageView::ReducedPicture() {
    if (FReducedFrom != Picture().cacheKey() || FReduced.size() != size()) {
        FReduced = Picture().scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        TCanvas canvas(FReduced);
        canvas.Mapping = {FZoom, {0, 0}};
        DrawPictureMarks(canvas, FMarks);
        FReducedFrom = Picture().cacheKey();
    }
    return FReduced;
}

void TImageView::PaintZoomed(QPainter& painter, const QRect& area) {
    if (FZoom < ActualPixelsZoom) {
        painter.drawImage(area.topLeft(), ReducedPicture(), area);
    } else {
        // Whole picture pixels, each a block of view pixels: no smoothing.
        const TPoint from = PicturePixel(area.topLeft(), FZoom);
        const TPoint to = PicturePixel(area.bottomRight(), FZoom);
        const QRect source =
            QRect(QPoint(from.X, from.Y), QPoint(to.X, to.Y)).intersected(Picture().rect());
        painter.drawImage(QRectF(source.x() * FZoom, source.y() * FZoom, source.width() * FZoom,
                                 source.height() * FZoom),
                          Picture(), source);
    }
    painter.drawImage(FLayerOrigin, FLayer.Image());
}

void TImageView::ReleaseCapture() {
    FCaptureReleased = true;
}

void TImageView::paintEvent(QPaintEvent* event) {
    if (Picture().isNull()) {
        return;
    }
    const QRect area = event->rect();
    QPainter painter(this);
    if (Zoomed(FZoom)) {
        PaintZoomed(painter, area);
    } else {
        painter.drawImage(area.topLeft(), Picture(), area);
    }
}

void TImageView::mousePressEvent(QMouseEvent* event) {
    FCaptureReleased = false;
    const TPoint p = PicturePixel(event->position(), FZoom);
    emit MouseDown(event->button(), event->modifiers(), p.X, p.Y);
}

QWidget* TImageView::WidgetUnder(const QPointF& global_position) const {
    QWidget* top = window();
    const QPoint at = top->mapFromGlobal(global_position).toPoint();
    QWidget* under = top->childAt(at);
    return under || !top->rect().contains(at) ? under : top;
}

// Passes the pointer's entering and leaving to the widgets it crosses while this view still
// holds Qt's capture.
void TImageView::HoverOver(QWidget* widget, const QPointF& global_position) {
    if (widget == FHovered) {
        return;
    }
    if (FHovered) {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(FHovered, &leave);
    }
    FHovered = widget == this ? nullptr : widget;
    if (FHovered) {
        const QPointF local = FHovered->mapFromGlobal(global_position);
        QEnterEvent enter(local, local, global_position);
        QApplication::sendEvent(FHovered, &enter);
    }
}

void TImageView::mouseMoveEvent(QMouseEvent* event) {
    if (FCaptureReleased) {
        QWidget* under = WidgetUnder(event->globalPosition());
        HoverOver(under, event->globalPosition());
        if (under != this) {
            return;
        }
    }
    const TPoint p = PicturePixel(event->position(), FZoom);
    emit MouseMove(event->modifiers(), p.X, p.Y);
}

void TImageView::mouseReleaseEvent(QMouseEvent* event) {
    const bool over_view = WidgetUnder(event->globalPosition()) == this;
    const bool reported = !FCaptureReleased || over_view;
    if (event->buttons() == Qt::NoButton) {
        FCaptureReleased = false;
        HoverOver(this, event->globalPosition());
    }
    if (reported) {
        const TPoint p = PicturePixel(event->position(), FZoom);
        emit MouseUp(event->button(), event->modifiers(), p.X, p.Y);
    }
}

void TImageView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    emit MouseEnter();
}
