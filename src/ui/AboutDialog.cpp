#include "ui/AboutDialog.h"

#include <QLabel>
#include <QPushButton>

#include "core/text/StringTable.h"
#include "ui/DialogUnits.h"
#include "ui/Pictures.h"
#include "ui/UiText.h"

namespace tarnex {

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("aboutDialog"));
    setWindowTitle(text(kTextAboutTitle));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const DialogUnits du(fontMetrics());

    auto* icon = new QLabel(this);
    icon->setPixmap(appIcon().pixmap(32, 32));
    icon->setGeometry(du.rect(11, 17, 20, 20));

    auto* name = new QLabel(text(kTextAboutName), this);
    name->setTextFormat(Qt::PlainText);
    name->setGeometry(du.rect(40, 10, 119, 8));

    auto* rights = new QLabel(text(kTextAboutRights), this);
    rights->setObjectName(QStringLiteral("rightsNotice"));
    rights->setGeometry(du.rect(40, 25, 136, 8));

    auto* ok = new QPushButton(text(kTextOk), this);
    ok->setDefault(true);
    ok->setGeometry(du.rect(178, 7, 50, 14));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    setFixedSize(du.x(235), du.y(55));
}

}  // namespace tarnex
