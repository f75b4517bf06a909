#pragma once

#include <QRect>
#include <QScrollArea>

#include <memory>

// The window on a screen whose free area is smaller than the window with its frame (a
// laptop's 1366 x 768, 1920 x 1080 at 150 % scaling): the form is held in a scroll area that
// fits that area and becomes the window, resizable up to the form's own size, so the title
// bar and the bottom row stay reachable. The form keeps its fixed layout; it is handed back
// when the host goes.
class TScreenFitHost : public QScrollArea {
public:
    explicit TScreenFitHost(QWidget& form, const QRect& available);
    ~TScreenFitHost() override;
};

// A host for `form` when it does not fit whole in `available` (logical pixels); nullptr when
// it does.
std::unique_ptr<TScreenFitHost> FitToScreen(QWidget& form, const QRect& available);

// The window centred in `available`, its frame's top-left never above or left of it.
void PlaceOnScreen(QWidget& window, const QRect& available);
