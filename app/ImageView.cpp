#include "app/ImageView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace {

// Picture pixel under a widget position (the view is never scaled).
QPoint PixelAt(const QPointF& position) {
    return {static_cast<int>(std::floor(position.x())), static_cast<int>(std::floor(position.y()))};
}

} // namespace

TImageView::TImageView(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true); // moves are reported with no button pressed, too
}

void TImageView::SizeToPicture() {
    if (!Picture().isNull() && size() != Picture().size()) {
        resize(Picture().size());
    }
}

void TImageView::Assign(const QImage& picture) {
    FBitmap.Assign(picture);
    SizeToPicture();
    update();
}

void TImageView::AssignCopy(const QImage& picture, QImage copy) {
    FBitmap.AssignCopy(picture, std::move(copy));
    SizeToPicture();
    update();
}

void TImageView::Restore(const QImage& picture) {
    for (const QRect& area : FBitmap.Restore(picture)) {
        update(area);
    }
    SizeToPicture();
}

TCanvas TImageView::Canvas() {
    return FBitmap.Canvas([this](const QRect& area) { update(area); });
}

void TImageView::ReleaseCapture() {
    FCaptureReleased = true;
}

void TImageView::paintEvent(QPaintEvent* event) {
    if (!Picture().isNull()) {
        const QRect area = event->rect();
        QPainter(this).drawImage(area.topLeft(), Picture(), area);
    }
}

void TImageView::mousePressEvent(QMouseEvent* event) {
    FCaptureReleased = false;
    const QPoint p = PixelAt(event->position());
    emit MouseDown(event->button(), event->modifiers(), p.x(), p.y());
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
    const QPoint p = PixelAt(event->position());
    emit MouseMove(event->modifiers(), p.x(), p.y());
}

void TImageView::mouseReleaseEvent(QMouseEvent* event) {
    const bool over_view = WidgetUnder(event->globalPosition()) == this;
    const bool reported = !FCaptureReleased || over_view;
    if (event->buttons() == Qt::NoButton) {
        FCaptureReleased = false;
        HoverOver(this, event->globalPosition());
    }
    if (reported) {
        const QPoint p = PixelAt(event->position());
        emit MouseUp(event->button(), event->modifiers(), p.x(), p.y());
    }
}

void TImageView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    emit MouseEnter();
}
