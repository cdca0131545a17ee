#pragma once

#include <QDialog>
#include <QStringList>
#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class QListView;
class QPushButton;

namespace tarnex {

class FolderEntryModel;

// The Add files and Add folder dialogs. It looks and reads like Qt's own file dialog (its texts
// come from Qt's catalogue) but lists each folder byte for byte, so that archives and folders
// whose names are not UTF-8 are offered too, shown decoded, and come back as the file system's
// own paths.
class ArchiveFileDialog : public QDialog {
    Q_OBJECT

public:
    // What the dialog chooses: existing files, or one folder (the one named, else the one shown).
    enum class Choice { kFiles, kFolder };

    explicit ArchiveFileDialog(QWidget* parent = nullptr, Choice choice = Choice::kFiles);

    // Filters as "JAR files (*.jar)"; the first is used until the user picks another.
    void setNameFilters(const QStringList& filters);
    QStringList nameFilters() const { return m_filters; }
    // Goes to a folder given as shown (as fromNativePath gives it).
    void setDirectory(const QString& shown);
    QString directory() const;
    // Puts names in the name field: one name, or several each in quotes.
    void selectFile(const QString& names);
    // The chosen files (or the folder), as the file system's paths, once the dialog was accepted.
    const std::vector<std::string>& selectedPaths() const { return m_paths; }

public slots:
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void goTo(std::string folder);
    void reload();
    void goUp();
    void showSelectedNames();
    void openEntry(const QModelIndex& index);
    std::string pathOfName(const QString& name) const;
    // The paths the name field names; with no name, a folder dialog names the folder shown.
    std::vector<std::string> namedPaths() const;
    QStringList patterns() const;

    Choice m_choice;
    FolderEntryModel* m_model = nullptr;
    QLineEdit* m_lookIn = nullptr;
    QListView* m_list = nullptr;
    QLineEdit* m_name = nullptr;
    QComboBox* m_types = nullptr;
    QStringList m_filters;
    std::vector<std::string> m_paths;
};

}  // namespace tarnex
