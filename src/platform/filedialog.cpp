#include "platform/filedialog.h"

#include "platform/commondialog.h"
#include "platform/drives.h"
#include "platform/fileerror.h"
#include "platform/msgbox.h"
#include "platform/winpath.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMimeDatabase>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace plat {

namespace {

enum Column { NameColumn, SizeColumn, TypeColumn, DateColumn, ColumnCount };
enum Role { NameRole = Qt::UserRole, FolderRole, SizeRole, DateRole };

QString dataSizeText(qint64 bytes)
{
    return QLocale::system().formattedDataSize(bytes);
}

QString dateText(qint64 ms)
{
    return QLocale::system().toString(QDateTime::fromMSecsSinceEpoch(ms), QLocale::ShortFormat);
}

// What a view's rows show, by its own measure (public on every view).
const QAbstractItemView* cells(const QTreeWidget* view)
{
    return view;
}

QString folderTypeText()
{
    return QStringLiteral("Folder");
}

// A file's type by its name alone: nothing of the file is read.
QString typeText(const QString& name)
{
    static const QMimeDatabase mime;
    const QMimeType t = mime.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    return t.comment().isEmpty() ? t.name() : t.comment();
}

// What a failure was, in the words the dialog uses.
QString reasonText(const FileError& e)
{
    if (!e.message().isEmpty()) return e.message();
    if (e.explained()) return e.detail();
    switch (e.number()) {
    case ErrFileNotFound:
        return QStringLiteral("File not found");
    case ErrDeviceIO:
        return QStringLiteral("Device I/O error");
    case ErrDeviceUnavailable:
        return QString::fromUtf8(kDeviceNotAvailable);
    case ErrPermissionDenied:
        return QStringLiteral("Permission denied");
    case ErrDiskNotReady:
        return QStringLiteral("Disk not ready");
    case ErrPathFileAccess:
        return QStringLiteral("Path/File access error");
    case ErrPathNotFound:
        return QStringLiteral("Path not found");
    case ErrNameTooLong:
        return QStringLiteral("The name is too long");
    default:
        return QStringLiteral("Error %1").arg(e.number());
    }
}

// A row of the list. Folders come before files whichever column orders
// them; a column's own order is that of what it holds (bytes, times), ties
// and names in the order the file lists sort names.
class EntryItem : public QTreeWidgetItem {
  public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override
    {
        const bool folder = data(0, FolderRole).toBool();
        const bool otherFolder = other.data(0, FolderRole).toBool();
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        if (folder != otherFolder) return folder;
        const auto byName = [&] {
            const QString a = data(0, NameRole).toString(), b = other.data(0, NameRole).toString();
            const int c = QString::compare(a, b, Qt::CaseInsensitive);
            return c != 0 ? c < 0 : a < b;
        };
        switch (column) {
        case SizeColumn:
        case DateColumn: {
            const int role = column == SizeColumn ? SizeRole : DateRole;
            const qint64 a = data(0, role).toLongLong(), b = other.data(0, role).toLongLong();
            return a != b ? a < b : byName();
        }
        case TypeColumn: {
            const int c =
                QString::compare(text(TypeColumn), other.text(TypeColumn), Qt::CaseInsensitive);
            return c != 0 ? c < 0 : byName();
        }
        default:
            return byName();
        }
    }
};

// "Text (*.txt)|*.txt|All (*.*)|*.*" as its pairs; all files where it
// names none.
QList<std::pair<QString, QString>> filtersOf(const QString& filter)
{
    QList<std::pair<QString, QString>> out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out.append({parts[i], parts[i + 1]});
    if (out.isEmpty()) out.append({QStringLiteral("All Files (*.*)"), QStringLiteral("*.*")});
    return out;
}

} // namespace

FileDialog::FileDialog(const CommonDialog& dlg, bool save, QWidget* parent)
    : QDialog(parent), m_save(save), m_filters(filtersOf(dlg.Filter))
{
    setObjectName(QStringLiteral("FileDialog"));
    setWindowTitle(!dlg.DialogTitle.isEmpty() ? dlg.DialogTitle
                   : save                     ? QStringLiteral("Save As")
                                              : QStringLiteral("Open"));
    setSizeGripEnabled(true);

    auto* lookInLabel =
        new QLabel(save ? QStringLiteral("Save &in:") : QStringLiteral("Look &in:"));
    m_lookIn = new QLineEdit;
    m_lookIn->setObjectName(QStringLiteral("lookIn"));
    m_lookIn->setReadOnly(true);
    lookInLabel->setBuddy(m_lookIn);
    m_up = new QToolButton;
    m_up->setObjectName(QStringLiteral("up"));
    m_up->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent, nullptr, this));
    m_up->setToolTip(QStringLiteral("Up One Level (Alt+Up)"));
    m_up->setAccessibleName(QStringLiteral("Up One Level"));

    m_drives = new QListWidget;
    m_drives->setObjectName(QStringLiteral("drives"));
    m_drives->setAccessibleName(QStringLiteral("Drives"));
    m_drives->setSelectionMode(QAbstractItemView::SingleSelection);

    m_message = new QLabel;
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->hide();

    m_list = new QTreeWidget;
    m_list->setObjectName(QStringLiteral("files"));
    m_list->setAccessibleName(QStringLiteral("Files"));
    m_list->setColumnCount(ColumnCount);
    m_list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Type"),
                             QStringLiteral("Date Modified")});
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setTextElideMode(Qt::ElideMiddle);
    m_list->sortByColumn(NameColumn, Qt::AscendingOrder);
    m_list->setSortingEnabled(true);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    m_list->headerItem()->setTextAlignment(SizeColumn, Qt::AlignRight | Qt::AlignVCenter);

    auto* nameLabel = new QLabel(QStringLiteral("File &name:"));
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("fileName"));
    nameLabel->setBuddy(m_name);
    auto* typeLabel =
        new QLabel(save ? QStringLiteral("Save as &type:") : QStringLiteral("Files of &type:"));
    m_type = new QComboBox;
    m_type->setObjectName(QStringLiteral("fileType"));
    typeLabel->setBuddy(m_type);
    for (const auto& f : std::as_const(m_filters))
        m_type->addItem(f.first);
    m_type->setCurrentIndex(qBound(1, dlg.FilterIndex, int(m_filters.size())) - 1);
    m_ok = new QPushButton(save ? QStringLiteral("&Save") : QStringLiteral("&Open"));
    m_ok->setObjectName(QStringLiteral("ok"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_cancel->setObjectName(QStringLiteral("cancel"));

    auto* top = new QHBoxLayout;
    top->addWidget(lookInLabel);
    top->addWidget(m_lookIn, 1);
    top->addWidget(m_up);
    auto* listSide = new QVBoxLayout;
    listSide->addWidget(m_message);
    listSide->addWidget(m_list, 1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(m_drives);
    middle->addLayout(listSide, 1);
    auto* bottom = new QGridLayout;
    bottom->addWidget(nameLabel, 0, 0);
    bottom->addWidget(m_name, 0, 1);
    bottom->addWidget(m_ok, 0, 2);
    bottom->addWidget(typeLabel, 1, 0);
    bottom->addWidget(m_type, 1, 1);
    bottom->addWidget(m_cancel, 1, 2);
    bottom->setColumnStretch(1, 1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(middle, 1);
    all->addLayout(bottom);

    setTabOrder(m_lookIn, m_up);
    setTabOrder(m_up, m_drives);
    setTabOrder(m_drives, m_list);
    setTabOrder(m_list, m_name);
    setTabOrder(m_name, m_type);
    setTabOrder(m_type, m_ok);
    setTabOrder(m_ok, m_cancel);

    // Enter in a list opens what is current there; it is not the dialog's
    // Open, which would take the file name field as it stands.
    m_drives->installEventFilter(this);
    m_list->installEventFilter(this);

    connect(m_up, &QToolButton::clicked, this, &FileDialog::goUp);
    connect(m_ok, &QPushButton::clicked, this, &FileDialog::take);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_drives, &QListWidget::itemClicked, this, &FileDialog::openDrive);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { activate(item); });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem*> picked = m_list->selectedItems();
        if (picked.size() == 1 && !picked.first()->data(0, FolderRole).toBool())
            m_name->setText(picked.first()->data(0, NameRole).toString());
    });
    connect(m_type, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        m_typedPattern.clear();
        fillList();
    });
    auto* up = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Up), this);
    connect(up, &QShortcut::activated, this, &FileDialog::goUp);
    auto* reread = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(reread, &QShortcut::activated, this, [this] { openFolder(m_folder); });
    // A stick plugged in or taken out while the dialog is up.
    connect(&drives::tableWatch(), &drives::TableWatch::changed, this, &FileDialog::fillDrives);

    fillDrives();

    // It opens where the caller says: on the file named (its folder, the
    // name offered), else in the folder named, else in the current folder.
    QString start = !dlg.FileName.isEmpty()  ? dlg.FileName
                    : !dlg.InitDir.isEmpty() ? dlg.InitDir
                                             : drives::currentFolder();
    QString folder, name;
    try {
        start = drives::normalize(start);
        try {
            if (fs::folderExists(start)) {
                folder = start;
            } else {
                folder = winpath::parent(start);
                name = winpath::fileName(start);
            }
        } catch (const FileError&) {
            // Not to be told now: the folder's reading says what stands in the way.
            if (!dlg.FileName.isEmpty()) {
                folder = winpath::parent(start);
                name = winpath::fileName(start);
            } else {
                folder = start;
            }
        }
    } catch (const FileError&) {
        folder = drives::currentFolder(); // a letter with no drive
    }
    openFolder(folder);
    if (!name.isEmpty()) {
        m_name->setText(name);
        if (QTreeWidgetItem* item = rowNamed(name)) {
            m_list->setCurrentItem(item);
            m_list->scrollToItem(item);
        }
    }
    m_name->selectAll();
    m_name->setFocus();

    // Wide enough for the four columns of ordinary files beside the drives.
    const QHeaderView* header = m_list->header();
    const int names = qBound(m_list->minimumWidth() - header->sectionSize(SizeColumn) -
                                 header->sectionSize(TypeColumn) - header->sectionSize(DateColumn),
                             cells(m_list)->sizeHintForColumn(NameColumn),
                             40 * m_list->fontMetrics().averageCharWidth());
    const int listWidth = names + header->sectionSize(SizeColumn) +
                          header->sectionSize(TypeColumn) + header->sectionSize(DateColumn) +
                          2 * m_list->frameWidth() +
                          style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_list);
    const int spacing = qMax(0, style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing));
    const QMargins margins = all->contentsMargins();
    int width = m_drives->width() + listWidth + spacing + margins.left() + margins.right();
    int height = qMax(sizeHint().height(), 26 * m_list->fontMetrics().height());
    if (const QScreen* screen = parent ? parent->screen() : QApplication::primaryScreen()) {
        width = qMin(width, screen->availableGeometry().width());
        height = qMin(height, screen->availableGeometry().height() * 2 / 3);
    }
    resize(width, height);
}

QStringList FileDialog::driveEntries() const
{
    QStringList out;
    for (int i = 0; i < m_drives->count(); ++i)
        out << m_drives->item(i)->text();
    return out;
}

QStringList FileDialog::names() const
{
    QStringList out;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        out << m_list->topLevelItem(i)->data(0, NameRole).toString();
    return out;
}

QString FileDialog::fileName() const
{
    return m_name->text();
}

void FileDialog::setFileName(const QString& text)
{
    m_name->setText(text);
}

QString FileDialog::message() const
{
    return m_message->text();
}

int FileDialog::filterIndex() const
{
    return m_type->currentIndex() + 1;
}

// The drives of the table by letter and label, as the drive lists name
// them: nothing is asked of any drive.
void FileDialog::fillDrives()
{
    m_drives->clear();
    const QIcon icon = style()->standardIcon(QStyle::SP_DriveHDIcon, nullptr, this);
    const QScreen* screen = this->screen();
    const int room = (screen ? screen->availableGeometry().width() : 1024) / 6;
    int widest = 0;
    for (const DriveEntry& d : drives::table()) {
        auto* item = new QListWidgetItem(icon, drives::entryText(d, m_drives->fontMetrics(), room));
        item->setData(Qt::UserRole, QString(d.letter));
        item->setToolTip(drives::displayName(QString(d.letter) + QStringLiteral(":\\")));
        m_drives->addItem(item);
        widest = qMax(widest, m_drives->sizeHintForColumn(0));
    }
    m_drives->setFixedWidth(widest + 2 * m_drives->frameWidth() +
                            style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_drives));
    showDrive();
}

// The drive of the folder shown is the drive list's current row.
void FileDialog::showDrive()
{
    const QString letter(drives::driveLetterOf(m_folder));
    for (int i = 0; i < m_drives->count(); ++i)
        if (m_drives->item(i)->data(Qt::UserRole).toString() == letter) m_drives->setCurrentRow(i);
}

void FileDialog::openDrive(const QListWidgetItem* item)
{
    openFolder(item->data(Qt::UserRole).toString() + QStringLiteral(":\\"));
}

QTreeWidgetItem* FileDialog::rowNamed(const QString& name) const
{
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (m_list->topLevelItem(i)->data(0, NameRole).toString() == name)
            return m_list->topLevelItem(i);
    return nullptr;
}

void FileDialog::openFolder(const QString& winFolder)
{
    m_entries.clear();
    m_folder = winFolder; // as typed, where it names no folder of a drive
    QString why;
    try {
        m_folder = drives::normalize(winFolder);
        m_entries = fs::folderEntries(m_folder);
    } catch (const FileError& e) {
        // A drive that is not answering is named in its own sentence.
        why = e.cause() == FileCause::NotAnswering
                  ? reasonText(e)
                  : drives::displayName(m_folder) + QStringLiteral(" cannot be read: ") +
                        reasonText(e) + QLatin1Char('.');
    }
    m_lookIn->setText(drives::displayName(m_folder));
    m_lookIn->setCursorPosition(0);
    m_up->setEnabled(!winpath::isRoot(m_folder));
    m_message->setText(why);
    m_message->setVisible(!why.isEmpty());
    showDrive();
    fillList();
}

void FileDialog::goUp()
{
    if (m_folder.isEmpty() || winpath::isRoot(m_folder)) return;
    const QString from = winpath::fileName(m_folder);
    openFolder(winpath::parent(m_folder));
    // The folder just left is the current row, as where the user was.
    if (QTreeWidgetItem* item = rowNamed(from)) {
        m_list->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
        m_list->scrollToItem(item);
    }
}

QString FileDialog::pattern() const
{
    if (!m_typedPattern.isEmpty()) return m_typedPattern;
    const int i = m_type->currentIndex();
    return i >= 0 && i < m_filters.size() ? m_filters.at(i).second : QString();
}

void FileDialog::fillList()
{
    m_list->setSortingEnabled(false);
    m_list->clear();
    const QString pat = pattern();
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon, nullptr, this);
    const QIcon fileIcon = style()->standardIcon(QStyle::SP_FileIcon, nullptr, this);
    QList<QTreeWidgetItem*> rows;
    for (const fs::FolderEntry& e : m_entries) {
        if (!e.folder && !fs::matchesPattern(e.name, pat)) continue;
        auto* item = new EntryItem;
        item->setText(NameColumn, drives::displayName(e.name));
        item->setIcon(NameColumn, e.folder ? folderIcon : fileIcon);
        item->setData(0, NameRole, e.name);
        item->setData(0, FolderRole, e.folder);
        item->setData(0, SizeRole, e.size);
        item->setData(0, DateRole, e.modified);
        if (!e.folder && e.size >= 0) item->setText(SizeColumn, dataSizeText(e.size));
        item->setTextAlignment(SizeColumn, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(TypeColumn, e.folder ? folderTypeText() : typeText(e.name));
        if (e.modified >= 0) item->setText(DateColumn, dateText(e.modified));
        rows << item;
    }
    m_list->addTopLevelItems(rows);
    m_list->setSortingEnabled(true);
    sizeColumns();
}

// The size, type and date columns as wide as what they show, and never
// narrower than they would be for ordinary files: the widest size of each
// unit, the types of the program's file kinds, a date of every month.
void FileDialog::sizeColumns()
{
    static QList<QStringList> samples;
    if (samples.isEmpty()) {
        QStringList sizes, types, dates;
        for (const double unit : {1.0, 1024.0, 1024.0 * 1024, 1024.0 * 1024 * 1024})
            sizes << dataSizeText(qint64(1023.9 * unit));
        for (const char* suffix :
             {"bmp", "gif", "ico", "jpg", "wmf", "txt", "log", "bat", "htm", "zip", "avi", "exe"})
            types << typeText(QStringLiteral("a.") + QLatin1String(suffix));
        types << folderTypeText();
        for (int month = 1; month <= 12; ++month)
            dates << dateText(
                QDateTime(QDate(2028, month, 28), QTime(20, 58, 58)).toMSecsSinceEpoch());
        samples = {sizes, types, dates};
    }
    const QFontMetrics fm(m_list->font());
    const int margin =
        2 * (m_list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_list) + 1) +
        fm.averageCharWidth();
    QHeaderView* header = m_list->header();
    for (int c = SizeColumn; c <= DateColumn; ++c) {
        int w = qMax(header->sectionSizeHint(c), cells(m_list)->sizeHintForColumn(c));
        for (const QString& t : samples.at(c - SizeColumn))
            w = qMax(w, fm.horizontalAdvance(t) + margin);
        header->resizeSection(c, w);
    }
    // The names take the rest, at least room for a name of some length.
    m_list->setMinimumWidth(header->sectionSize(SizeColumn) + header->sectionSize(TypeColumn) +
                            header->sectionSize(DateColumn) + 24 * fm.averageCharWidth());
}

void FileDialog::activate(QTreeWidgetItem* item)
{
    if (!item) return;
    const QString name = item->data(0, NameRole).toString();
    if (item->data(0, FolderRole).toBool()) {
        openFolder(winpath::join(m_folder, name));
        return;
    }
    m_name->setText(name);
    take();
}

void FileDialog::tell(const QString& text)
{
    MsgBox(text, vbOKOnly | vbExclamation, windowTitle());
}

void FileDialog::take()
{
    const QString typed = m_name->text();
    if (typed.isEmpty()) {
        // Nothing typed: Open goes into the folder that is current, if any.
        QTreeWidgetItem* item = m_list->currentItem();
        if (item && item->data(0, FolderRole).toBool()) activate(item);
        return;
    }
    if (typed.contains(QLatin1Char('*')) || typed.contains(QLatin1Char('?'))) {
        m_typedPattern = typed;
        fillList();
        return;
    }
    QString path;
    try {
        if (!drives::driveLetterOf(typed).isNull()) {
            path = drives::normalize(typed);
        } else if (typed.startsWith(QLatin1Char('\\')) || typed.startsWith(QLatin1Char('/'))) {
            // from the root of the folder's drive
            path = drives::normalize(m_folder.left(2) + typed);
        } else {
            path = drives::normalize(winpath::join(m_folder, typed));
        }
        if (fs::folderExists(path)) {
            openFolder(path);
            m_name->clear();
            return;
        }
        if (!m_save) {
            if (!fs::fileExists(path)) {
                tell(drives::displayName(path) +
                     QStringLiteral("\nFile not found.\nCheck the file name and try again."));
                return;
            }
        } else {
            if (!fs::folderExists(winpath::parent(path))) {
                tell(drives::displayName(path) +
                     QStringLiteral("\nPath does not exist.\nCheck the path and try again."));
                return;
            }
            if (fs::pathExists(path) &&
                MsgBox(drives::displayName(path) +
                           QStringLiteral(" already exists.\nDo you want to replace it?"),
                       vbYesNo | vbExclamation, windowTitle()) != vbYes)
                return;
        }
    } catch (const FileError& e) {
        tell((path.isEmpty() ? drives::displayName(typed) : drives::displayName(path)) +
             QLatin1Char('\n') + reasonText(e));
        return;
    }
    m_choice = path;
    accept();
}

bool FileDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == m_list) {
        if (enter) {
            if (QTreeWidgetItem* item = m_list->currentItem())
                activate(item);
            else
                take();
            return true;
        }
        if (key->key() == Qt::Key_Backspace) {
            goUp();
            return true;
        }
    } else if (watched == m_drives && enter) {
        if (QListWidgetItem* item = m_drives->currentItem()) openDrive(item);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace plat
