#pragma once

#include <QString>
#include <QStringList>

class TIniFile;

// The pictures the window opened last and the folder its open dialog starts in, as the
// settings file keeps them (section "Pictures", apart from the six remembered inputs): as
// the file system's bytes (FileNameBytes), whatever their encoding or length.
struct TPictureHistory {
    QString Folder;
    QStringList Recent; // newest first, absolute paths, at most Settings::RecentPictureCount

    // `path` first (made absolute), its earlier place in the list gone, the oldest beyond the
    // count dropped.
    void Opened(const QString& path);
    // Drops `path` from the list; false when it was not there.
    bool Forget(const QString& path);
};

TPictureHistory ReadPictureHistory(const TIniFile& ini);
// Writes every place of the list; an unused place that the file has is emptied, so a shorter
// list leaves no older entry behind.
void WritePictureHistory(TIniFile& ini, const TPictureHistory& history);
