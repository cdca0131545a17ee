#include "AboutDialog.h"

#include <QLabel>
#include <QPushButton>

#include "DialogUnits.h"
#include "UiText.h"

#ifndef TARNEX_VERSION
#define TARNEX_VERSION "1.0.0.1"
#endif

namespace tarnex {

CAboutDialog::CAboutDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("aboutDialog"));
    setWindowTitle(QStringLiteral("关于 Tarnex"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const DialogUnits du(fontMetrics());

    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcon().pixmap(32, 32));
    icon->setGeometry(du.Rect(11, 17, 20, 20));

    auto* name = new QLabel(QStringLiteral("Tarnex 1.0 版"), this);
    name->setTextFormat(Qt::PlainText);
    name->setGeometry(du.Rect(40, 10, 119, 8));

    auto* rights = new QLabel(QStringLiteral("版本 " TARNEX_VERSION "  版权所有 (C) 2005"), this);
    rights->setObjectName(QStringLiteral("rightsNotice"));
    rights->setGeometry(du.Rect(40, 25, 136, 8));

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setDefault(true);
    ok->setGeometry(du.Rect(178, 7, 50, 14));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    setFixedSize(du.X(235), du.Y(55));
}

}  // namespace tarnex
