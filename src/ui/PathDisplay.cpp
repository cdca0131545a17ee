/*
 * Turns file-system bytes into shown text and back: nativePathOf uses a shown path's encoded bytes
 * when they exist, and otherwise resolves it part by part against each folder's entries as they
 * are displayed.
 */
#include "ui/PathDisplay.h"

#include <QFile>
#include <QStringList>
#include <QTextDocument>

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

#include "core/files/FolderListing.h"
#include "core/files/Paths.h"
#include "core/text/DisplayText.h"

namespace tarnex {

QString fromNativePath(const std::string& path) {
    // As tarnex-cli shows names: one decoder and one escaping rule for both programs.
    return QString::fromStdString(displayText(path));
}

namespace {

bool exists(const std::string& path) {
    struct stat info {};
    // An empty path is the root; lstat does not follow a final symbolic link, so a dangling link
    // counts as existing.
    return ::lstat(path.empty() ? "/" : path.c_str(), &info) == 0;
}

// The entry of `folder` that is shown as `shownName`, or the encoded name when none is.
std::string entryShownAs(const std::string& folder, const QString& shownName) {
    const std::string encoded = QFile::encodeName(shownName).toStdString();
    if (exists(joinPath(folder, encoded))) {
        return encoded;
    }
    FolderListing listing(folder);
    while (const dirent* entry = listing.next()) {
        if (fromNativePath(entry->d_name) == shownName) {
            return entry->d_name;
        }
    }
    return encoded;
}

}  // namespace

std::string nativePathOf(const QString& shown) {
    const std::string encoded = QFile::encodeName(shown).toStdString();
    // A path whose encoded bytes exist is used whole, and no folder is listed.
    if (exists(encoded)) {
        return encoded;
    }
    const QStringList parts = shown.split(u'/');
    // For "/data/x.jar" the parts are "", "data" and "x.jar": the empty first part starts at the
    // root, and each later part is resolved inside the path built so far.
    std::string path = parts.front().isEmpty() ? std::string{} : entryShownAs(".", parts.front());
    for (qsizetype i = 1; i < parts.size(); ++i) {
        path = joinPath(path, entryShownAs(path, parts[i]));
    }
    return path;
}

QString literalTooltip(const QString& text) {
    if (!Qt::mightBeRichText(text)) {
        return text;
    }
    // pre-wrap keeps the text's spaces and line breaks once it is HTML.
    return QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

}  // namespace tarnex
