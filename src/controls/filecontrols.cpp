#include "controls/filecontrols.h"

#include "platform/drives.h"
#include "platform/fileerror.h"
#include "platform/filesys.h"
#include "platform/msgbox.h"
#include "platform/stalls.h"
#include "platform/winpath.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QStyledItemDelegate>

namespace ctl {

// --- drive list ---

namespace {

// Qt's own description of a drop-down list names it by the entry it shows
// on this system (the label is left to a relation); a drive list has a
// name of its own ("Drive, pane 3"), and the drive shown is its value.
class DriveListAccessible : public QAccessibleWidget {
  public:
    explicit DriveListAccessible(QComboBox* c) : QAccessibleWidget(c, QAccessible::ComboBox) {}
    QString text(QAccessible::Text t) const override
    {
        const QString drive = static_cast<DriveListBox*>(combo())->Drive();
        if (t == QAccessible::Value) return drive;
        const QString own = QAccessibleWidget::text(t);
        return t == QAccessible::Name && own.isEmpty() ? drive : own;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = combo()->view()->isVisible();
        return s;
    }
    // Its one child is the list it drops down.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int i) const override
    {
        return i == 0 ? QAccessible::queryAccessibleInterface(combo()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* c) const override
    {
        return c && c->object() == combo()->view() ? 0 : -1;
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& action) override
    {
        if (action != showMenuAction() && action != pressAction()) return;
        if (combo()->view()->isVisible())
            combo()->hidePopup();
        else
            combo()->showPopup();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

  private:
    QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }
};

// A drive's entry, "d: [label]", its label cut to a third of the screen.
QString driveEntryText(const QWidget* list, const plat::DriveEntry& d)
{
    return plat::drives::entryText(d, list->fontMetrics(),
                                   list->screen()->availableGeometry().width() / 3);
}

QAccessibleInterface* driveListFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("ctl::DriveListBox") && object && object->isWidgetType())
        return new DriveListAccessible(static_cast<QComboBox*>(object));
    return nullptr;
}

} // namespace

DriveListBox::DriveListBox(QWidget* parent, const char* name) : QComboBox(parent)
{
    // Before anything asks for the list's description, which is kept.
    static const bool described = [] {
        QAccessible::installFactory(driveListFactory);
        return true;
    }();
    (void)described;
    setObjectName(QString::fromLatin1(name));
    Refresh();
    const QChar cur = plat::drives::currentFolder().at(0);
    for (int i = 0; i < count(); ++i)
        if (itemText(i).at(0).toUpper() == cur) setCurrentIndex(i);
    m_shown = currentText();
    m_shownVolume = volumeShown();
    connect(this, &QComboBox::activated, this, [this](int) {
        // The same drive picked again is a change once its letter names
        // another volume than when it was taken, or the folder shown from
        // it left its volume: the pane reads it anew.
        const QByteArray volume = volumeShown();
        if (currentText() == m_shown && volume == m_shownVolume &&
            (!m_folder || m_folder().onItsVolume()))
            return;
        m_shown = currentText();
        m_shownVolume = volume;
        emit Change();
    });
    connect(&plat::drives::tableWatch(), &plat::drives::TableWatch::changed, this, [this] {
        if (m_table != plat::drives::tableGeneration()) Refresh();
    });
}

void DriveListBox::Refresh()
{
    const QString keep = Drive();
    const QSignalBlocker block(this);
    m_table = plat::drives::tableGeneration();
    clear();
    for (const plat::DriveEntry& d : plat::drives::table())
        addItem(driveEntryText(this, d));
    const int i = keep.isEmpty() ? 0 : findText(keep);
    // The drive shown went away: it stays in view (the pane still shows
    // its folder) as the list's blank, and is not offered.
    setPlaceholderText(i < 0 ? keep : QString());
    setCurrentIndex(i);
    m_shown = Drive();
}

QByteArray DriveListBox::volumeShown() const
{
    const QString d = Drive();
    return d.isEmpty() ? QByteArray() : plat::drives::volumeOf(d.at(0));
}

void DriveListBox::showPopup()
{
    plat::drives::tableWatch().check(); // what the watch may not have told yet
    if (m_table != plat::drives::tableGeneration()) Refresh();
    QComboBox::showPopup();
}

void DriveListBox::setDrive(const QString& drive)
{
    if (drive.isEmpty()) return;
    const QChar letter = drive.at(0).toLower();
    for (int i = 0; i < count(); ++i) {
        if (itemText(i).at(0) == letter) {
            if (i != currentIndex()) {
                setCurrentIndex(i);
                m_shown = currentText();
                m_shownVolume = volumeShown();
                emit Change();
            }
            return;
        }
    }
    plat::raise(plat::ErrDeviceUnavailable);
}

// --- folder list ---

namespace {

// Why `folder` could not be opened, as the user reads it.
QString refusalText(const QString& folder, const plat::FileError& e)
{
    // The platform's own sentence (a drive not answering) says it all.
    if (!e.message().isEmpty()) return e.message();
    QString text;
    switch (e.number()) {
    case plat::ErrDeviceUnavailable:
        text = QString::fromUtf8(plat::kDeviceNotAvailable);
        break;
    case plat::ErrPathNotFound:
    case plat::ErrFileNotFound:
        text = QStringLiteral("the folder is not there any more");
        break;
    case plat::ErrPermissionDenied:
        text = QStringLiteral("Permission denied");
        break;
    default:
        text = QStringLiteral("Error %1").arg(e.number());
        break;
    }
    if (e.number() != plat::ErrDeviceUnavailable) return text;
    if (!e.detail().isEmpty()) return text + '\n' + e.detail();
    if (!plat::drives::find(folder.at(0))) return text + "\nNo drive has this letter.";
    return text;
}

// A list that shows nothing because its volume was taken out (or another
// is in its drive, or on the folder it was mounted on) reads its folder
// again once the mount table moved and the volume is back: the same stick
// back shows its files without the user picking its drive. A list that
// shows its folder asks nothing.
template <class List>
void backWithItsVolume(List* list, std::function<bool()> showsNothing,
                       std::function<void()> readAgain)
{
    QObject::connect(
        &plat::drives::tableWatch(), &plat::drives::TableWatch::mountsMoved, list,
        [list, showsNothing = std::move(showsNothing), readAgain = std::move(readAgain)] {
            // Nobody asked for this reading: a drive that does not answer
            // is not waited for.
            const plat::stalls::Unasked unasked;
            if (showsNothing() && list->held().onItsVolume()) readAgain();
        });
}

} // namespace

DirListBox::DirListBox(QWidget* parent, const char* name) : ListBox(parent, name, None)
{
    m_open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    m_closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    rowsModel().icon = [this](int row) { return row < m_firstSubFolder ? m_open : m_closed; };
    // The open folder and its ancestors step in by depth; its sub-folders
    // stand one step further in.
    rowsModel().indent = [this](int row) { return 2 * std::min(row, m_firstSubFolder); };
    m_path = plat::drives::currentFolder();
    m_volume = plat::HeldPath(m_path).volume();
    fill(plat::fs::Reread::WhenChanged);
    backWithItsVolume(
        this, [this] { return !m_names; }, [this] { fill(plat::fs::Reread::Always); });
}

static QString asFolderPath(const QString& in)
{
    // "c: [label]" and "c:" name that drive's own folder
    if (in.size() >= 2 && in.at(1) == ':' && in.at(0).isLetter() &&
        (in.size() == 2 || in.at(2) == ' ')) {
        if (!plat::drives::find(in.at(0))) plat::raise(plat::ErrDeviceUnavailable);
        return plat::drives::driveFolder(in.at(0));
    }
    return plat::drives::normalize(in);
}

void DirListBox::setPath(const QString& path)
{
    const QString target = asFolderPath(path);
    if (!plat::fs::folderExists(target)) {
        if (plat::winpath::isRoot(target)) plat::raise(plat::ErrDeviceUnavailable);
        plat::raise(plat::ErrPathNotFound);
    }
    const QByteArray volume = plat::HeldPath(target).volume();
    if (target == m_path && volume == m_volume) {
        fill(plat::fs::Reread::WhenChanged);
        return;
    }
    m_path = target;
    m_volume = volume;
    fill(plat::fs::Reread::WhenChanged);
    emit Change();
}

void DirListBox::Refresh()
{
    fill(plat::fs::Reread::Always);
}

void DirListBox::RefreshIfChanged()
{
    fill(plat::fs::Reread::WhenChanged);
}

void DirListBox::fill(plat::fs::Reread how)
{
    QStringList parts = m_path.mid(3).split('\\', Qt::SkipEmptyParts);
    try {
        // A list shows no message of its own: a drive not answering is
        // told once a stall (stalls.h), and the list shows nothing of it.
        const plat::stalls::Quiet quiet;
        // Another volume's folders never show under this one's path.
        m_names = plat::fs::folderNames(held(), how);
    } catch (const plat::FileError&) {
        m_names.reset(); // a folder removed behind our back lists no sub-folders
    }
    const QStringList subs = m_names ? m_names->folders : QStringList();
    QStringList texts;
    QStringList folders;
    QString walk = m_path.left(3);
    auto add = [&](const QString& text, const QString& full, int level) {
        texts.append(QString(level * 2, ' ') + text);
        folders.append(full);
    };
    add(m_path.left(3), walk, 0);
    int level = 1;
    for (const QString& p : parts) {
        walk = plat::winpath::join(walk, p);
        add(p, walk, level++);
    }
    const int currentRowIndex = int(texts.size()) - 1;
    for (const QString& s : subs)
        add(s, plat::winpath::join(m_path, s), level);
    const QSignalBlocker block(this);
    selectionModel()->clear();
    m_folders = folders;
    m_firstSubFolder = currentRowIndex + 1;
    rowsModel().reset(texts);
    setCurrentRow(currentRowIndex, QItemSelectionModel::ClearAndSelect);
}

void DirListBox::openRow(int row)
{
    const QString folder = folderAt(row);
    if (folder.isEmpty()) return;
    try {
        // A folder above the list's own is one of whatever volume holds it
        // now, read as it is now: a list whose stick was swapped or taken
        // out can always be walked out of. The list's folder and its
        // sub-folders were read from its volume: with another there they
        // are not there. A sub-folder may be another volume's mount point,
        // so the list's own folder is what is checked.
        if (row >= m_firstSubFolder - 1) held().use();
        setPath(folder);
    } catch (const plat::FileError& e) {
        Refresh(); // shows what is there now
        plat::MsgBox("Cannot open " + plat::drives::displayName(folder) + ": " +
                         refusalText(folder, e),
                     plat::vbExclamation);
    }
}

void DirListBox::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        e->accept();
        return;
    }
    const QModelIndex at = indexAt(e->position().toPoint());
    if (at.isValid()) openRow(at.row());
    emit DblClick();
}

void DirListBox::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        openRow(currentRow());
        return;
    }
    ListBox::keyPressEvent(e);
}

// --- file list ---

int NameListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_names.size());
}

QVariant NameListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_names.size()) return QVariant();
    if (role == Qt::DisplayRole) return m_names.at(index.row());
    // A screen reader reads a name as the list shows it, so that names that
    // differ only in invisible characters do not sound alike either.
    if (role == Qt::AccessibleTextRole) return plat::drives::displayName(m_names.at(index.row()));
    return QVariant();
}

void NameListModel::setNames(const QStringList& names)
{
    beginResetModel();
    m_names = names;
    endResetModel();
}

void NameListModel::append(const QString& name)
{
    const int at = int(m_names.size());
    beginInsertRows(QModelIndex(), at, at);
    m_names.append(name);
    endInsertRows();
}

FileListBox::FileListBox(QWidget* parent, const char* name) : RowsView(parent)
{
    setObjectName(QString::fromLatin1(name));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setModel(&m_model);
    showNamesAsOnScreen(this);
    m_path = plat::drives::currentFolder();
    m_volume = plat::HeldPath(m_path).volume();
    showNames(readingOf(held(), plat::fs::Reread::WhenChanged));
    backWithItsVolume(
        this, [this] { return !m_shown; }, [this] { Refresh(); });
}

void FileListBox::setPath(const QString& path)
{
    const QString target = asFolderPath(path);
    bool exists = false;
    try {
        exists = plat::fs::folderExists(target);
    } catch (const plat::FileError& e) {
        // A drive that does not answer: the list stands on the folder asked
        // for and shows nothing of it, as the folder list does, never the
        // files of the folder it showed before.
        if (e.cause() == plat::FileCause::NotAnswering) {
            m_path = target;
            m_volume = plat::HeldPath(target).volume();
            showNames({});
        }
        throw;
    }
    if (!exists) plat::raise(plat::ErrPathNotFound);
    m_path = target;
    m_volume = plat::HeldPath(target).volume();
    showNames(readingOf(held(), plat::fs::Reread::WhenChanged));
}

void FileListBox::setPattern(const QString& pattern)
{
    m_pattern = pattern;
    showNames(readingOf(held(), plat::fs::Reread::WhenChanged));
}

void FileListBox::Refresh()
{
    showNames(readingOf(held(), plat::fs::Reread::Always));
}

std::shared_ptr<const plat::fs::FolderNames> FileListBox::readingOf(const plat::HeldPath& folder,
                                                                    plat::fs::Reread how)
{
    try {
        const plat::stalls::Quiet quiet; // as DirListBox::fill
        // Another volume's files never show under this one's path.
        return plat::fs::folderNames(folder, how);
    } catch (const plat::FileError&) {
        return {}; // unreadable or vanished folder: an empty list
    }
}

void FileListBox::RefreshTogether(const QList<FileListBox*>& lists)
{
    // Lists on one folder of one volume share its reading, also one that
    // cannot be kept because the folder has just changed.
    QHash<QString, std::shared_ptr<const plat::fs::FolderNames>> taken;
    for (FileListBox* l : lists) {
        const QString key = l->m_path + QChar(0) + QString::fromLatin1(l->m_volume);
        auto it = taken.find(key);
        if (it == taken.end())
            it = taken.insert(key, readingOf(l->held(), plat::fs::Reread::WhenChanged));
        l->showNames(*it);
    }
}

void FileListBox::showNames(const std::shared_ptr<const plat::fs::FolderNames>& names)
{
    if (!names || names != m_shown || m_pattern != m_shownPattern) {
        m_shown = names;
        m_shownPattern = m_pattern;
        m_model.setNames(names ? plat::fs::filterNames(names->files, m_pattern) : QStringList());
    }
    dropCurrentAndSelection();
    scrollToTop();
}

void FileListBox::dropCurrentAndSelection()
{
    const QSignalBlocker block(selectionModel());
    selectionModel()->clear();
    viewport()->update();
}

QString FileListBox::List(int i) const
{
    return i >= 0 && i < m_model.names().size() ? m_model.names().at(i) : QString();
}

void FileListBox::setListIndex(int i)
{
    setCurrentRow(i, QItemSelectionModel::NoUpdate);
    emit Click();
}

bool FileListBox::Selected(int i) const
{
    return selectionModel()->isSelected(row(i));
}

void FileListBox::setSelected(int i, bool on)
{
    if (row(i).isValid())
        selectionModel()->select(row(i),
                                 on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

int FileListBox::SelCount() const
{
    return int(selectionModel()->selectedIndexes().size());
}

void FileListBox::AddItem(const QString& text)
{
    m_model.append(text);
}

void FileListBox::setCurrentRow(int r, QItemSelectionModel::SelectionFlags command)
{
    selectionModel()->setCurrentIndex(row(r), command);
}

void FileListBox::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        e->accept(); // a right press changes neither the current entry nor the selection
        return;
    }
    const bool changed = changesEntryOrSelection(this, [&] { RowsView::mousePressEvent(e); });
    if (changed || indexAt(e->position().toPoint()).isValid()) emit Click();
}

void FileListBox::mouseReleaseEvent(QMouseEvent* e)
{
    leftButtonOnly(e, [&] { RowsView::mouseReleaseEvent(e); });
    emit MouseUp(vbButton(e->button()), shiftState(e->modifiers()), e->position().x() * 15.0,
                 e->position().y() * 15.0);
}

void FileListBox::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (leftButtonOnly(e, [&] { RowsView::mouseDoubleClickEvent(e); })) emit DblClick();
}

void FileListBox::keyPressEvent(QKeyEvent* e)
{
    if (changesEntryOrSelection(this, [&] { RowsView::keyPressEvent(e); })) emit Click();
}

} // namespace ctl
