#include "ui/PathDisplay.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringList>
#include <QTextDocument>

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

#include "core/files/FolderListing.h"
#include "core/files/Paths.h"

namespace tarnex {

QString fromNativePath(const std::string& path) {
    const QByteArray bytes(path.data(), qsizetype(path.size()));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString shown = utf8.decode(bytes);
    if (!utf8.hasError()) {
        return shown;
    }
    // Names copied from Chinese Windows machines are GBK, which GB18030 covers.
    QStringDecoder gb18030("GB18030", QStringDecoder::Flag::Stateless);
    if (gb18030.isValid()) {
        shown = gb18030.decode(bytes);
        if (!gb18030.hasError() && !shown.contains(QChar::ReplacementCharacter)) {
            return shown;
        }
    }
    // Neither: every byte outside printable ASCII shows as a visible escape.
    shown.clear();
    for (const char byte : path) {
        const auto value = static_cast<unsigned char>(byte);
        if (value >= 0x20 && value < 0x7f && value != '\\') {
            shown += QLatin1Char(char(value));
        } else {
            shown += QStringLiteral("\\x%1").arg(value, 2, 16, QChar(u'0'));
        }
    }
    return shown;
}

namespace {

bool exists(const std::string& path) {
    struct stat info {};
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
    if (exists(encoded)) {
        return encoded;
    }
    const QStringList parts = shown.split(u'/');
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
    return QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

}  // namespace tarnex
