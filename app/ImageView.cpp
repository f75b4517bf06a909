#include "app/ImageView.h"

#include <QMouseEvent>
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

void TImageView::SetPicture(const QImage& picture) {
    FPicture = picture;
    if (!FPicture.isNull()) {
        resize(FPicture.size());
    }
    update();
}

void TImageView::paintEvent(QPaintEvent*) {
    if (!FPicture.isNull()) {
        QPainter(this).drawImage(0, 0, FPicture);
    }
}

void TImageView::mousePressEvent(QMouseEvent* event) {
    const QPoint p = PixelAt(event->position());
    emit MouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void TImageView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = PixelAt(event->position());
    emit MouseMove(event->modifiers(), p.x(), p.y());
}

void TImageView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = PixelAt(event->position());
    emit MouseUp(event->button(), event->modifiers(), p.x(), p.y());
}

void TImageView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    emit MouseEnter();
}
