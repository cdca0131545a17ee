#include "ui/AboutDialog.h"

#include <QLabel>
#include <QPushButton>

#include "core/text/StringTable.h"
#include "ui/DialogUnits.h"
#include "ui/UiText.h"

namespace tarnex {

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("aboutDialog"));
    setWindowTitle(Text(kTextAboutTitle));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const DialogUnits du(fontMetrics());

    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcon().pixmap(32, 32));
    icon->setGeometry(du.Rect(11, 17, 20, 20));

    auto* name = new QLabel(Text(kTextAboutName), this);
    name->setTextFormat(Qt::PlainText);
    name->setGeometry(du.Rect(40, 10, 119, 8));

    auto* rights = new QLabel(Text(kTextAboutRights), this);
    rights->setObjectName(QStringLiteral("rightsNotice"));
    rights->setGeometry(du.Rect(40, 25, 136, 8));

    auto* ok = new QPushButton(Text(kTextOk), this);
    ok->setDefault(true);
    ok->setGeometry(du.Rect(178, 7, 50, 14));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    setFixedSize(du.X(235), du.Y(55));
}

}  // namespace tarnex
