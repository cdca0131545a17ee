#include "ui/AboutDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/text/StringTable.h"
#include "ui/Pictures.h"
#include "ui/UiText.h"

namespace tarnex {
namespace {

// The application icon's size beside the name, in pixels.
constexpr int kIconPixels = 32;
// The room between the icon, the words and the button, in average characters.
constexpr int kGapCharacters = 2;

}  // namespace

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("aboutDialog"));
    setWindowTitle(text(kTextAboutTitle));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    auto* icon = new QLabel(this);
    icon->setPixmap(appIcon().pixmap(kIconPixels, kIconPixels));
    icon->setAlignment(Qt::AlignTop);

    auto* name = new QLabel(text(kTextAboutName), this);
    name->setTextFormat(Qt::PlainText);

    auto* rights = new QLabel(text(kTextAboutRights), this);
    rights->setObjectName(QStringLiteral("rightsNotice"));

    auto* ok = new QPushButton(text(kTextOk), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // The icon, the name over the notice, and OK at the top right.
    auto* words = new QVBoxLayout;
    words->addWidget(name);
    words->addWidget(rights);
    words->addStretch(1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(kGapCharacters * fontMetrics().averageCharWidth());
    layout->addWidget(icon);
    layout->addLayout(words, 1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace tarnex
