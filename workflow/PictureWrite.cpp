#include "workflow/PictureWrite.h"

#include "astro/OrvalisError.h"
#include "workflow/SafeFile.h"

#include <QBuffer>

#include <cerrno>
#include <cstring>

namespace {

constexpr char PictureFormat[] = "PNG";
constexpr char PictureWhat[] = "the annotated picture";

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + '/' + name;
}

[[noreturn]] void Refuse(const std::string& what, const std::string& path, int error) {
    throw OrvalisError("cannot write " + what + " " + path + ": " + std::strerror(error));
}

std::string PngBytes(const QImage& picture, const std::string& path) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (picture.isNull() || !buffer.open(QIODevice::WriteOnly) ||
        !picture.save(&buffer, PictureFormat)) {
        Refuse(PictureWhat, path, EINVAL);
    }
    return bytes.toStdString();
}

} // namespace

void SavePicture(const QImage& picture, const std::string& path,
                 const std::vector<std::string>& inputs) {
    SaveFileBytes(PngBytes(picture, path), path, inputs, PictureWhat);
}

void SaveFileBytes(const std::string& bytes, const std::string& path,
                   const std::vector<std::string>& inputs, const std::string& what) {
    int error = 0;
    const TFolderWrite where{FolderOf(path), NameOf(path), true, inputs};
    if (WriteIntoFolder(where, bytes, error) != TFolderWriteResult::Written) {
        Refuse(what, path, error);
    }
}

std::string SaveNewPicture(const QImage& picture, const std::string& folder,
                           const std::function<std::string()>& next_name) {
    const std::string bytes = PngBytes(picture, folder);
    for (;;) {
        const std::string name = next_name();
        int error = 0;
        switch (WriteIntoFolder({folder, name, false, {}}, bytes, error)) {
        case TFolderWriteResult::Written:
            return JoinPath(folder, name);
        case TFolderWriteResult::NameTaken:
            break;
        case TFolderWriteResult::Failed:
            Refuse(PictureWhat, JoinPath(folder, name), error);
        }
    }
}
