#pragma once

#include <QImage>

#include <functional>
#include <string>
#include <vector>

// The one way a front writes a picture it made (WriteIntoFolder): as PNG, whole or not at
// all, never through a planted symlink and never over a picture it read.

// Writes `picture` at `path` (the file system's bytes), replacing a regular file there that
// the user chose to replace, but never one of `inputs`.
// Throws OrvalisError("cannot write the annotated picture <path>: <reason>").
void SavePicture(const QImage& picture, const std::string& path,
                 const std::vector<std::string>& inputs);

// Writes `bytes` at `path` as SavePicture writes a picture; `what` names them in the failure:
// "cannot write <what> <path>: <reason>".
void SaveFileBytes(const std::string& bytes, const std::string& path,
                   const std::vector<std::string>& inputs, const std::string& what);

// Writes `picture` into `folder` under the first name `next_name` gives (one path component
// each call) that nothing in the folder has yet; returns the path written. Throws as
// SavePicture.
std::string SaveNewPicture(const QImage& picture, const std::string& folder,
                           const std::function<std::string()>& next_name);
