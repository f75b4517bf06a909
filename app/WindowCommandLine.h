#pragma once

#include <QString>

#include <optional>
#include <string>
#include <vector>

// What `orvalis` is asked on its command line, read before any window or display is made:
// a text to print and leave, or the window (with a picture to open, when one is named).
enum class TWindowCommand { Window, Help, Version };

// --help (-h) or --version among the arguments (argv without the program's name) up to "--";
// anything else is left to Qt's own options and the picture's name.
TWindowCommand WindowCommand(const std::vector<std::string>& arguments);

// The picture to open: the first argument that Qt left, or the one after "--".
std::optional<std::string> PictureArgument(const std::vector<std::string>& arguments);

// "orvalis --help": what the program takes; its options are the manual page's.
QString WindowUsageText();
// "orvalis --version": "orvalis <version>".
QString WindowVersionText();
