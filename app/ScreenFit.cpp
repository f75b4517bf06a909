#include "app/ScreenFit.h"

#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace {

// What a desktop adds around a window before it is shown and can be asked: GNOME's and KDE's
// title bars and borders stay within these.
constexpr int TitleBarAllowance = 40; // pixels
constexpr int BorderAllowance = 8;    // pixels, both sides together

QSize FrameAllowance() {
    return {BorderAllowance, TitleBarAllowance + BorderAllowance / 2};
}

} // namespace

TScreenFitHost::TScreenFitHost(QWidget& form, const QRect& available) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QSize largest = form.size() + QSize(bar, bar);
    setMaximumSize(largest);
    resize(largest.boundedTo(available.size() - FrameAllowance()));
    setWindowTitle(form.windowTitle());
    connect(&form, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
    setWidget(&form); // a child of the host from now on
}

TScreenFitHost::~TScreenFitHost() {
    takeWidget(); // the form belongs to its maker
}

std::unique_ptr<TScreenFitHost> FitToScreen(QWidget& form, const QRect& available) {
    const QSize framed = form.size() + FrameAllowance();
    if (framed.width() <= available.width() && framed.height() <= available.height()) {
        return nullptr;
    }
    return std::make_unique<TScreenFitHost>(form, available);
}

void PlaceOnScreen(QWidget& window, const QRect& available) {
    const QSize framed = window.size() + FrameAllowance();
    const QPoint centred = available.center() - QPoint(framed.width() / 2, framed.height() / 2);
    window.move(std::max(centred.x(), available.left()), std::max(centred.y(), available.top()));
}
