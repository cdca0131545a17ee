/*
 * Installs Qt's zh_CN qtbase catalogue once per process and turns string-table entries into
 * QStrings.
 */
#include "ui/UiText.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "core/text/StringTable.h"

namespace tarnex {

bool loadQtTranslations() {
    // The installed translator, owned by the application object; a failed load leaves it null, so
    // the next call tries again.
    static QTranslator* translator = nullptr;
    if (translator) {
        return true;
    }
    auto* loaded = new QTranslator(QCoreApplication::instance());
    if (!loaded->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                      QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete loaded;
        return false;
    }
    QCoreApplication::installTranslator(loaded);
    translator = loaded;
    return true;
}

QString text(int id) {
    return QString::fromStdString(loadString(id));
}

}  // namespace tarnex
