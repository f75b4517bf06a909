#pragma once

#include <QImage>

#include <string>
#include <vector>

// The picture with a caption block beneath it: the picture's pixels unchanged at the top, then
// a black band with the lines in white, widened to the right when a line is longer than the
// picture is wide, so nothing of the picture is covered and no text is cut. RGB32. Drawing
// text needs a QGuiApplication.
QImage WithCaption(const QImage& picture, const std::vector<std::string>& lines);

// The band's height for `lines` lines, pixels.
int CaptionHeight(std::size_t lines);
