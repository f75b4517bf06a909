#pragma once

#include "measure/PreciseFocalLength.h"

#include <optional>
#include <string>

class QLabel;
class QWidget;

// The precise panel below the picture, in the room the form leaves free right of "Composite
// focal length" and above the window's "FL = ..." line (which grows to the right with its
// digits, so nothing may sit beside it): the focal length ± error, then the error in %, the
// focal ratio and the image scale; or why no fit came. In the palette's own text colour, so
// it reads on any palette.
class TPrecisePanel {
public:
    explicit TPrecisePanel(QWidget* form);

    QLabel* Head() const { return FHead; }

    // The result, or with none the reason in a word (empty: nothing shown at all).
    void Show(const std::optional<TPreciseFocalLength>& result, const std::string& noFitWord);

private:
    QLabel* FHead = nullptr;
};
