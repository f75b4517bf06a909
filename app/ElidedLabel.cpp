#include "app/ElidedLabel.h"

#include <QPainter>
#include <QStyle>

void TElidedLabel::SetText(const QString& text) {
    setText(text);
    setToolTip(text);
}

void TElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect room = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
    style()->drawItemText(&painter, room, int(alignment()), palette(), isEnabled(), shown,
                          foregroundRole());
}
