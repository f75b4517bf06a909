#pragma once

#include <QLabel>

// A one-line label that shows as much of its text as its width holds, ending in "…", and the
// whole text as its tip; text() stays the whole text.
class TElidedLabel : public QLabel {
public:
    using QLabel::QLabel;

    void SetText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
};
