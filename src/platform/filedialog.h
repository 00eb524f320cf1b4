#pragma once
// The Open and Save dialogs of the common dialog control, in the program's
// terms: the drives by letter, the folder as a Windows path, the folder's
// sub-folders and files with their details. Every look at the file system
// goes through the file layer (filesys.h), so a drive that does not answer
// holds up only the step that asked it (stalls.h), and a folder is read
// only when the dialog goes to it: nothing watches a folder or looks at the
// drives in the background.
#include "platform/filesys.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace plat {

class CommonDialog;

class FileDialog : public QDialog {
  public:
    // Set up from the control's properties: titled DialogTitle (else
    // "Open" or "Save As"), the filters of Filter with the FilterIndex'th
    // chosen, and open on FileName (its folder, its name in the file name
    // field), else on InitDir, else on the current folder.
    FileDialog(const CommonDialog& dlg, bool save, QWidget* parent = nullptr);

    bool isSave() const { return m_save; }
    // The folder shown, a Windows path.
    QString folder() const { return m_folder; }
    // The drive list's rows as they read.
    QStringList driveEntries() const;
    // The folder's rows (exact names): its sub-folders, then the files the
    // filter lets through, in the order shown.
    QStringList names() const;
    QString fileName() const;
    void setFileName(const QString& text);
    // Why the folder shows nothing, where it could not be read; empty once
    // it was.
    QString message() const;
    // The filter chosen, counted from 1 as FilterIndex counts.
    int filterIndex() const;

    // Goes to a folder (a Windows path) and reads it.
    void openFolder(const QString& winFolder);
    void goUp();
    // What Open (Save) does with the file name field: a folder is opened, a
    // wildcard pattern filters the list, a file is taken, where it is there
    // (Open) or once the user agrees to replace it (Save). What stands in
    // the way is told in a message box.
    void take();
    // The file taken, a Windows path; empty until one is.
    QString choice() const { return m_choice; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void fillDrives();
    void showDrive();
    void openDrive(const QListWidgetItem* item);
    // The folder's row of that exact name; null where there is none.
    QTreeWidgetItem* rowNamed(const QString& name) const;
    void fillList();
    void sizeColumns();
    void activate(QTreeWidgetItem* item);
    void tell(const QString& text);
    QString pattern() const;

    bool m_save;
    QString m_folder;
    QString m_choice;
    QString m_typedPattern; // a wildcard typed in the name field, until another filter is chosen
    std::vector<fs::FolderEntry> m_entries;
    QList<std::pair<QString, QString>> m_filters; // description, patterns
    QLineEdit* m_lookIn;
    QToolButton* m_up;
    QListWidget* m_drives;
    QLabel* m_message;
    QTreeWidget* m_list;
    QLineEdit* m_name;
    QComboBox* m_type;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

} // namespace plat
