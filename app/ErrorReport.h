#pragma once

#include <QString>

#include <exception>

// The program's name: the application's title and the caption of its error report.
inline constexpr char ApplicationTitle[] = "Orvalis";

// The message a failure shows: the exception's own text.
QString FailureMessage(const std::exception_ptr& failure);

// The default top-level error report: a modal message box titled with the application's
// name, showing `message`; returns when the user closes it.
void ShowErrorMessageBox(const QString& message);
