#pragma once

#include "workflow/PictureOpening.h"

#include <QRect>
#include <QString>

class QLabel;
class QWidget;

// What the window knows of an opening that just landed, to tell the user how it ended.
struct TOpeningFacts {
    bool FileExists = true;
    int Channels = 0; // of the decoded picture; 0 when none was decoded
    int Depth = 0;    // the image library's sample depth of the decoded picture
    const TOpening* Opening = nullptr;
    const TOptics* Optics = nullptr;
};

// A short note of what happened and what to do, and the whole story for its tip.
struct TNoteText {
    QString Text;
    QString Detail;
};

// The note for an opening that ended without all it sets out to do, or that measured the
// picture on its own levels (imaging/WorkingLevels.h); empty when it did all as specified.
TNoteText OpeningNoteText(const TOpeningFacts& facts);
// A recent picture that is gone; several files dropped where one opens.
TNoteText RecentPictureGoneNote(const QString& path);
TNoteText SeveralDroppedNote(int files, const QString& opened);
// How to fit a picture larger than its box (`hint`, empty when it is not), the other zoom
// keys in its tip.
TNoteText FitHintNote(const QString& hint);

// The note in the window: a small non-modal label in the room free of every other control,
// hidden while there is nothing to say.
class TOpeningNote {
public:
    TOpeningNote(QWidget* form, const QRect& place);

    QLabel* Label() const { return FLabel; }
    void Show(const TNoteText& note);
    void Clear();

private:
    QLabel* FLabel = nullptr;
};
