#pragma once

#include <QDialog>

namespace tarnex {

// The About box: the icon, the name with its version and the rights notice, and an OK button.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);
};

}  // namespace tarnex
