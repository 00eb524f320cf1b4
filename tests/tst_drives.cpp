// The drive table the program makes from the mount table, and the panes'
// drive lists, while volumes are mounted and taken out.
#include "mainwindow/form1.h"
#include "testsupport.h"

#include "controls/filecontrols.h"
#include "editor/module1.h"
#include "editor/module2.h"
#include "editor/notefield.h"
#include "editor/textpad.h"
#include "fileops/foldmaker.h"
#include "fileops/form2.h"
#include "fileops/namer2.h"
#include "filesearch/dig.h"
#include "pictureview/realview.h"
#include "platform/animation.h"
#include "platform/clipboard.h"
#include "platform/drives.h"
#include "platform/fileerror.h"
#include "platform/filesys.h"
#include "platform/media.h"
#include "platform/mounts.h"
#include "platform/stalls.h"
#include "platform/trash.h"
#include "platform/volumes.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <cstring>
#include <functional>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace plat;

namespace {

// A mount table's text as /proc/self/mountinfo gives it, one line a point
// (host paths in the platform's text form), blanks, tabs, line breaks and
// backslashes escaped as the kernel escapes them; each mounted from its
// device (by default /dev/sdb1) and numbered from `id` on, as the system
// numbers a new mount anew; each shows the folder of its file system
// `roots` gives (by default the whole, "/").
QByteArray mountInfo(const QStringList& points, const QList<QByteArray>& devices, int id = 40,
                     const QStringList& roots = {})
{
    QByteArray text = "21 1 0:20 / / rw,relatime - ext4 /dev/sda1 rw\n"
                      "22 21 0:21 / /proc rw,relatime - proc proc rw\n"
                      "23 21 0:22 / /mnt rw,relatime - tmpfs tmpfs rw\n";
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QString& p = points[i];
        QByteArray point;
        for (const char c : drives::hostBytes(p)) {
            if (c == ' ' || c == '\t' || c == '\n' || c == '\\')
                point += '\\' + QByteArray::number(uchar(c), 8).rightJustified(3, '0');
            else
                point += c;
        }
        text += QByteArray::number(id++) + " 21 8:1 " + roots.value(i, "/").toUtf8() + ' ' + point +
                " rw,relatime - vfat " + devices.value(i, "/dev/sdb1") + " rw\n";
    }
    return text;
}

QByteArray mountInfo(const QStringList& points, int id = 40)
{
    return mountInfo(points, {}, id);
}

// "D=v01 E=v02 ...": the letters from D: given in turn to the names.
QString lettersInTurn(const QStringList& names)
{
    QStringList out;
    for (qsizetype i = 0; i < names.size(); ++i)
        out.append(QString(QChar(char16_t('D' + i))) + '=' + names[i]);
    return out.join(' ');
}

// "D=/mnt/a E=/mnt/b": the drives after C:, which is always "/".
QString lettersOf(const QList<DriveEntry>& table)
{
    QStringList out;
    for (const DriveEntry& e : table) {
        if (e.letter == 'C') {
            if (e.hostRoot != "/") out.append("C=" + e.hostRoot);
            continue;
        }
        out.append(QString(e.letter) + '=' + e.hostRoot);
    }
    return out.join(' ');
}

QStringList offered(const ctl::DriveListBox* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->itemText(i));
    return out;
}

void put(const QString& host, const QByteArray& data)
{
    QFile f(host);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(host));
    f.write(data);
}

// A tmpfs mounted at a folder for its lifetime (the superuser only).
class Tmpfs {
  public:
    explicit Tmpfs(const QString& point) : m_point(QFile::encodeName(point))
    {
        QDir().mkpath(point);
        m_mounted = ::mount("tmpfs", m_point.constData(), "tmpfs", 0, "size=4m") == 0;
    }
    ~Tmpfs() { unmount(); }
    Tmpfs(const Tmpfs&) = delete;
    Tmpfs& operator=(const Tmpfs&) = delete;
    bool mounted() const { return m_mounted; }
    void unmount()
    {
        if (m_mounted && ::umount(m_point.constData()) != 0)
            ::umount2(m_point.constData(), MNT_DETACH);
        m_mounted = false;
    }

  private:
    QByteArray m_point;
    bool m_mounted = false;
};

// A share of the tests' own at a folder for its lifetime: the FUSE drive of
// tests/latefs.c showing the files of `backing`, under a source name as a
// network drive names its mounts ("user@host:path", as sshfs does). The
// superuser only, with FUSE.
// With `slowness`, it answers as slowly as that file says (tests/latefs.c).
class Share {
  public:
    Share(const QString& backing, const QString& point, const QString& source,
          const QString& slowness = {})
        : m_point(QFile::encodeName(point))
    {
#ifdef QUORBIX_LATEFS
        QDir().mkpath(point);
        if (::geteuid() != 0 || ::access("/dev/fuse", R_OK | W_OK) != 0) return;
        QProcess p;
        if (!slowness.isEmpty()) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("QUORBIX_LATEFS_SLOW", slowness);
            p.setProcessEnvironment(env);
        }
        p.start(QStringLiteral(QUORBIX_LATEFS),
                {backing, "100000000", point, "-o", "fsname=" + source});
        // It returns once the drive is mounted.
        m_mounted =
            p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
#else
        Q_UNUSED(backing);
        Q_UNUSED(source);
#endif
    }
    ~Share()
    {
        if (m_mounted && ::umount(m_point.constData()) != 0)
            ::umount2(m_point.constData(), MNT_DETACH);
    }
    Share(const Share&) = delete;
    Share& operator=(const Share&) = delete;
    bool mounted() const
    {
        return m_mounted;
    }
    // The drive's program; 0 when there is none.
    pid_t program() const
    {
        return testsupport::latefsProgram(QFile::decodeName(m_point));
    }

  private:
    QByteArray m_point;
    bool m_mounted = false;
};

using testsupport::SilentPlayer;

// A folder reading's times as a volume whose top folder keeps none shows
// them (FAT): the same for every stick.
void timesOfNoTimes(qint64& ctime, qint64& mtime)
{
    ctime = mtime = 1000000000;
}

// Every file and folder under a host folder, with each file's bytes.
QMap<QString, QByteArray> snapshot(const QString& host)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(host, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = path.mid(host.size());
        if (rel.startsWith("/lost+found")) continue;
        out.insert(rel,
                   it.fileInfo().isDir() ? QByteArray("<folder>") : testsupport::contents(path));
    }
    return out;
}

// An ext4 image of a given label, mounted on a folder and taken out again
// as a stick is (the superuser only).
class Ext4Image {
  public:
    Ext4Image(const QString& image, const QString& label) : m_image(image)
    {
        if (::geteuid() != 0 || ::access("/dev/loop-control", R_OK | W_OK) != 0) return;
        const QString mkfs =
            QStandardPaths::findExecutable("mkfs.ext4", {"/usr/sbin", "/sbin", "/usr/bin"});
        QFile f(image);
        if (mkfs.isEmpty() || !f.open(QIODevice::WriteOnly) || !f.resize(qint64(8) << 20)) return;
        f.close();
        m_made = runs(mkfs, {"-q", "-F", "-L", label, image});
    }
    ~Ext4Image() { unmount(); }
    Ext4Image(const Ext4Image&) = delete;
    Ext4Image& operator=(const Ext4Image&) = delete;
    bool made() const { return m_made; }
    bool mount(const QString& point)
    {
        QDir().mkpath(point);
        if (!m_made || !runs("mount", {"-o", "loop", m_image, point})) return false;
        m_point = QFile::encodeName(point);
        return true;
    }
    void unmount()
    {
        if (m_point.isEmpty()) return;
        if (::umount2(m_point.constData(), 0) != 0) ::umount2(m_point.constData(), MNT_DETACH);
        m_point.clear();
    }

  private:
    static bool runs(const QString& program, const QStringList& args)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit &&
               p.exitCode() == 0;
    }
    QString m_image;
    QByteArray m_point;
    bool m_made = false;
};

// The steps a pane (and what was taken from it) can take on a held path.
enum Step {
    Delete,
    PasteIntoPane,
    Rename,
    AddNewFolder,
    RunProgram,
    ViewText,
    CopyFileTo,
    PasteCopyList,
    EditorSave,
    ResultsPasted,
    ResultsRun,
    ResultsViewText,
    OpenFolder,
};

// A's files and B's: the same names, other contents.
const QStringList kStickFiles{"photos/shared.jpg", "photos/notes.txt", "photos/setup.exe",
                              "photos/view.txt"};

void fillStick(const QString& root, const QByteArray& which)
{
    QDir().mkpath(root + "/photos");
    QDir().mkpath(root + "/photos/sub");
    for (const QString& f : kStickFiles)
        put(root + '/' + f, which + " " + f.toUtf8());
    // A program the dispatch would start, were it reached.
    QFile::setPermissions(root + "/photos/setup.exe", QFile::ReadOwner | QFile::WriteOwner |
                                                          QFile::ExeOwner | QFile::ReadOther |
                                                          QFile::ExeOther);
}
// Runs once at the first file a copy gives its name: a test's swap of
// sticks between two files of a paste.
std::function<void()> g_atFirstLanding;

void atLanding(const char* step)
{
    if (std::strcmp(step, "landed") != 0 || !g_atFirstLanding) return;
    const auto run = std::exchange(g_atFirstLanding, nullptr);
    run();
}

} // namespace

class TstDrives : public QObject {
    Q_OBJECT

    QTemporaryDir* m_volumes = nullptr;
    testsupport::RecordingMessageBoxes* m_boxes = nullptr;

    QString volume(const QString& name) const { return m_volumes->path() + '/' + name; }

    // The table made from the mount table, volumes in the test's folder.
    void tableFromMounts()
    {
        qunsetenv("QUORBIX_DRIVES");
        drives::setVolumeFolders({m_volumes->path()});
        drives::reload();
    }

    // Opens a folder row of pane 1 by the keyboard, as the user would;
    // false when the list shows no such row.
    static bool openFolderRow(Form1& f, const QString& row)
    {
        for (int i = 0; i < f.DirBox->ListCount(); ++i) {
            if (f.DirBox->folderAt(i) != row) continue;
            f.DirBox->setCurrentRow(i);
            QTest::keyClick(f.DirBox, Qt::Key_Return);
            return true;
        }
        return false;
    }

    Form1& freshWindow()
    {
        Form1::UnloadIfLoaded();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Form1& f = Form1::get();
        f.Show();
        return f;
    }

    QList<ctl::DriveListBox*> lists(Form1& f) const
    {
        return {f.DriveBox, f.Drive2, f.Drive3, f.Drive4, f.Drive5};
    }

  private slots:
    void initTestCase()
    {
        testsupport::isolateEnvironment();
        m_boxes = new testsupport::RecordingMessageBoxes;
    }

    void init()
    {
        m_volumes = new QTemporaryDir;
        m_boxes->clear();
    }

    void cleanup()
    {
        Module1::TextChanged = false; // no question about the editor's text
        for (auto unload :
             {&Textpad::UnloadIfLoaded, &Dig::UnloadIfLoaded, &Namer2::UnloadIfLoaded,
              &FoldMaker::UnloadIfLoaded, &Form2::UnloadIfLoaded, &RealView::UnloadIfLoaded})
            unload();
        Form1::UnloadIfLoaded();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        mounts::setTableSource({});
        volumes::setSource({});
        volumes::setStatxAnswers(volumes::StatxAnswers::AsTold);
        fs::setFolderStampHook(nullptr);
        fs::setCopyStepHook(nullptr);
        drives::setVolumeFolders({"/media", "/run/media", "/mnt"});
        qunsetenv("QUORBIX_DRIVES");
        drives::reload();
        delete m_volumes;
        m_volumes = nullptr;
    }

    void cleanupTestCase() { delete m_boxes; }

    // Each step a mount table, each volume "folder" or "folder=identity"
    // (by default its own): a drive that stays keeps its letter; a volume
    // taken out gives its letter back, which waits for it while another
    // letter is free; a volume that comes back gets it again.
    void lettersFollowTheMountTable_data()
    {
        QTest::addColumn<QList<QStringList>>("steps"); // the volumes mounted at each step
        QTest::addColumn<QStringList>("letters");      // the table after each step
        QTest::newRow("a volume mounted while it runs takes the next letter")
            << QList<QStringList>{{"a"}, {"a", "b"}} << QStringList{"D=a", "D=a E=b"};
        QTest::newRow("a letter given back waits while another is free")
            << QList<QStringList>{{"a", "b", "c"}, {"a", "c"}, {"a", "c", "d"}}
            << QStringList{"D=a E=b F=c", "D=a F=c", "D=a F=c G=d"};
        QTest::newRow("a volume taken out and mounted again")
            << QList<QStringList>{{"a", "b"}, {"b"}, {"a", "b"}}
            << QStringList{"D=a E=b", "E=b", "D=a E=b"};
        QTest::newRow("the same stick back on another folder, others come meanwhile")
            << QList<QStringList>{{"a=x", "b"}, {"b"}, {"b", "c"}, {"b", "c", "z=x"}}
            << QStringList{"D=a E=b", "E=b", "E=b F=c", "D=z E=b F=c"};
        QTest::newRow("another stick on the folder of one taken out, then the first back")
            << QList<QStringList>{{"a=x"}, {"a=y"}, {"a=x"}} << QStringList{"D=a", "E=a", "D=a"};
        QTest::newRow("one out and another in at once, on another folder")
            << QList<QStringList>{{"a", "c"}, {"b", "c"}} << QStringList{"D=a E=c", "E=c F=b"};
        QTest::newRow("a new volume that sorts first takes no letter of another's")
            << QList<QStringList>{{"m"}, {"a", "m"}} << QStringList{"D=m", "D=m E=a"};
        QTest::newRow("every volume out, then one in")
            << QList<QStringList>{{"a", "b"}, {}, {"b"}} << QStringList{"D=a E=b", "", "E=b"};
        QTest::newRow("two mounts on one folder are one drive")
            << QList<QStringList>{{"a", "a"}, {"a"}} << QStringList{"D=a", "D=a"};
        QTest::newRow("a name with a blank")
            << QList<QStringList>{{"My Stick"}} << QStringList{"D=My Stick"};

        // 26 volumes: D: to Z: taken, three with no letter.
        QStringList all;
        for (int i = 1; i <= 26; ++i)
            all.append(QStringLiteral("v%1").arg(i, 2, 10, QChar('0')));
        const QString full = lettersInTurn(all.first(23));
        QStringList noV23 = all;
        noV23.removeOne("v23");
        const QString fullButZ = lettersInTurn(all.first(22));
        QTest::newRow("every letter taken, one given back waits for its volume")
            << QList<QStringList>{all, noV23, all} << QStringList{full, fullButZ, full};
        QTest::newRow("every letter taken, one given back, a new volume takes it")
            << QList<QStringList>{all, noV23, noV23 + QStringList{"w"}}
            << QStringList{full, fullButZ, fullButZ + " Z=w"};
        QStringList noV05 = all;
        noV05.removeOne("v05");
        QStringList noV05V23 = noV05;
        noV05V23.removeOne("v23");
        QString oneAfterOther = lettersInTurn(all.first(22));
        oneAfterOther.replace("H=v05", "H=w");
        QTest::newRow("every letter taken, two given back: the longest waiting goes first")
            << QList<QStringList>{all, noV05, noV05V23, noV05V23 + QStringList{"w"},
                                  noV05V23 + QStringList{"w", "x"}}
            << QStringList{full, QString(full).remove(" H=v05"), QString(fullButZ).remove(" H=v05"),
                           oneAfterOther, oneAfterOther + " Z=x"};
    }

    void lettersFollowTheMountTable()
    {
        QFETCH(QList<QStringList>, steps);
        QFETCH(QStringList, letters);
        QByteArray text;
        QHash<QString, QByteArray> identities;
        mounts::setTableSource([&] { return text; });
        volumes::setSource([&](const QString& root) { return identities.value(root); });
        const QString base = m_volumes->path() + '/';
        for (qsizetype i = 0; i < steps.size(); ++i) {
            QStringList points;
            QList<QByteArray> devices;
            identities.clear();
            for (const QString& v : steps[i]) {
                const QString name = v.section('=', 0, 0);
                const QByteArray id = "id:" + (v.contains('=') ? v.section('=', 1) : name).toUtf8();
                points.append(base + name);
                devices.append("/dev/" + id);
                identities.insert(base + name, id);
            }
            // A folder beside the volume folders, and that folder itself,
            // are no drives.
            text =
                mountInfo(points + QStringList{"/home/ana/elsewhere", m_volumes->path()}, devices);
            if (i == 0)
                tableFromMounts();
            else
                drives::followMounts();
            QCOMPARE(lettersOf(drives::table()).remove(base), letters[i]);
            for (const DriveEntry& e : drives::table())
                if (e.letter != 'C')
                    QCOMPARE(drives::volumeOf(e.letter), identities.value(e.hostRoot));
        }
        const std::optional<DriveEntry> d = drives::find('D');
        if (d) QCOMPARE(d->label, QFileInfo(d->hostRoot).fileName());
    }

    // A drive list shows the name of the folder a volume is mounted on as
    // the file lists show a name, and no name makes it wider than the screen.
    void labelsShownAsNames_data()
    {
        QTest::addColumn<QByteArray>("name"); // the folder's name, its bytes
        QTest::addColumn<QString>("shown");   // the entry; empty: cut in the middle
        QTest::newRow("a line break") << QByteArray("two\nlines") << "d: [two\\u{A}lines]";
        QTest::newRow("a tab") << QByteArray("a\tb") << "d: [a\\u{9}b]";
        QTest::newRow("a byte that is not UTF-8") << QByteArray("caf\xE9") << "d: [caf\\xE9]";
        QTest::newRow("a backslash") << QByteArray("a\\b") << QString::fromUtf8("d: [a\u29F5b]");
        QTest::newRow("255 bytes") << QByteArray(255, 'W') << QString();
        QTest::newRow("255 bytes, none UTF-8") << QByteArray(255, '\xFF') << QString();
    }

    void labelsShownAsNames()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, shown);
        const QString point = m_volumes->path() + '/' + drives::hostString(name);
        QByteArray text = mountInfo({point});
        mounts::setTableSource([&] { return text; });
        tableFromMounts();
        QCOMPARE(drives::find('D')->hostRoot, point);
        ctl::DriveListBox list(nullptr, "Drive1");
        list.resize(200, list.sizeHint().height());
        QCOMPARE(list.count(), 2);
        const QString entry = list.itemText(1);
        if (!shown.isEmpty()) {
            QCOMPARE(entry, shown);
        } else {
            QVERIFY2(entry.startsWith("d: [") && entry.endsWith("]") &&
                         entry.contains(QChar(0x2026)),
                     qPrintable(entry));
        }
        // The drive is still picked by its entry.
        QVERIFY(list.findText(entry) == 1);
        const QRect screen = list.screen()->availableGeometry();
        QVERIFY2(list.fontMetrics().horizontalAdvance(entry) < screen.width() / 2,
                 qPrintable(entry));
        list.show();
        list.showPopup();
        QTRY_VERIFY(list.view()->isVisible());
        QVERIFY(list.view()->window()->width() <= screen.width());
        list.hidePopup();
    }

    // A table that was set, by QUORBIX_DRIVES or by hand, stays as set.
    void aTableThatWasSetStays()
    {
        QByteArray text = mountInfo({volume("a")});
        mounts::setTableSource([&] { return text; });
        qputenv("QUORBIX_DRIVES", QFile::encodeName("C=" + volume("c") + ";E=" + volume("e")));
        drives::reload();
        const QString before = lettersOf(drives::table());
        text = mountInfo({volume("a"), volume("b")});
        QVERIFY(!drives::followMounts());
        QCOMPARE(lettersOf(drives::table()), before);
        qunsetenv("QUORBIX_DRIVES");
        drives::setTable({{'C', volume("c"), {}}});
        text = mountInfo({});
        QVERIFY(!drives::followMounts());
        QCOMPARE(lettersOf(drives::table()), "C=" + volume("c"));
    }

    // Results listed from two volumes under one letter, one search after the
    // other with no Clear between: each result keeps the volume it was found
    // on, whichever is in the drive when a command takes it.
    void resultsKeepTheVolumeTheyWereFoundOn()
    {
        QDir().mkpath(volume("d"));
        QByteArray inD = "uuid:a";
        volumes::setSource(
            [&](const QString& root) { return root == volume("d") ? inD : QByteArray("uuid:c"); });
        drives::setTable({{'C', volume("c"), {}}, {'D', volume("d"), {}}});
        QDir().mkpath(volume("c"));
        freshWindow();
        Dig& dig = Dig::get();
        const auto search = [&dig](const QString& pattern) {
            dig.txtvalue->setText("D:\\");
            dig.textval->setText(pattern);
            dig.Check1->setChecked(false);
            dig.Command2->Press();
        };
        put(volume("d/on a.txt"), "a");
        search("on a.txt");
        QFile::remove(volume("d/on a.txt"));
        inD = "uuid:b";
        volumes::setSource(
            [&](const QString& root) { return root == volume("d") ? inD : QByteArray("uuid:c"); });
        put(volume("d/on b.txt"), "b");
        search("on b.txt");
        QCOMPARE(dig.List1->ListCount(), 2);
        const QString b = dig.List1->List(1);
        QCOMPARE(b, QString("D:\\on b.txt"));
        QVERIFY(!dig.heldResult(0).onItsVolume());
        QVERIFY(dig.heldResult(1).onItsVolume());
        inD = "uuid:a";
        volumes::setSource(
            [&](const QString& root) { return root == volume("d") ? inD : QByteArray("uuid:c"); });
        QVERIFY(dig.heldResult(0).onItsVolume());
        QVERIFY(!dig.heldResult(1).onItsVolume());
    }

    // A walk that comes into a mount beneath its start folder holds what it
    // finds there with that mount's volume: a stick swapped there refuses
    // its rows only, and the same stick back takes them again.
    void aWalkIntoAMountHoldsItsRowsWithItsVolume()
    {
        const QString stick = volume("c/mnt/stick");
        QDir().mkpath(stick);
        put(volume("c/top.txt"), "c");
        put(stick + "/in.txt", "a");
        QByteArray inStick = "uuid:a";
        QByteArray text = mountInfo({stick});
        mounts::setTableSource([&] { return text; });
        volumes::setSource(
            [&](const QString& root) { return root == stick ? inStick : QByteArray("uuid:c"); });
        drives::setTable({{'C', volume("c"), {}}});
        freshWindow();
        Dig& dig = Dig::get();
        dig.txtvalue->setText("C:\\");
        dig.textval->setText("*.txt");
        dig.Check1->setChecked(true);
        dig.Command2->Press();
        QCOMPARE(dig.List1->ListCount(), 2);
        const int inRow = dig.List1->List(0) == "C:\\top.txt" ? 1 : 0;
        QCOMPARE(dig.List1->List(inRow), QString("C:\\mnt\\stick\\in.txt"));
        QVERIFY(dig.heldResult(inRow).onItsVolume());
        QVERIFY(dig.heldResult(1 - inRow).onItsVolume());
        inStick = "uuid:b";
        text = mountInfo({stick}, 90);
        QVERIFY(!dig.heldResult(inRow).onItsVolume());
        QVERIFY(dig.heldResult(1 - inRow).onItsVolume());
        inStick = "uuid:a";
        text = mountInfo({stick}, 190);
        QVERIFY(dig.heldResult(inRow).onItsVolume());
    }

    // A drive that goes away while a pane shows it: the lists no longer
    // offer it, the pane keeps showing what it showed, and the next step
    // into it fails as for a drive with no disk (68).
    void paneOnADriveThatWentAway()
    {
        QDir().mkpath(volume("stick/sub"));
        put(volume("stick/on the stick.txt"), "x");
        QByteArray text = mountInfo({volume("stick")});
        mounts::setTableSource([&] { return text; });
        tableFromMounts();
        Form1& f = freshWindow();
        f.Drive2->setDrive("d:");
        QCOMPARE(f.DirBox2->Path(), QString("D:\\"));
        QCOMPARE(f.FileBox2->List(0), QString("on the stick.txt"));

        text = mountInfo({});
        drives::tableWatch().check(); // as the watch does when the system tells
        for (ctl::DriveListBox* l : lists(f))
            QCOMPARE(offered(l), QStringList{"c: [/]"});
        QCOMPARE(f.Drive2->Drive(), QString("d: [stick]"));
        QCOMPARE(f.DirBox2->Path(), QString("D:\\"));
        QCOMPARE(f.FileBox2->List(0), QString("on the stick.txt"));
        int number = 0;
        try {
            f.DirBox2->setPath("D:\\sub");
        } catch (const FileError& e) {
            number = e.number();
        }
        QCOMPARE(number, int(ErrDeviceUnavailable));
        QCOMPARE(f.DirBox2->Path(), QString("D:\\"));
        // Another drive is a change, as ever.
        f.Drive2->setCurrentIndex(0);
        emit f.Drive2->activated(0);
        QCOMPARE(f.DirBox2->Path().left(3), QString("C:\\"));
        QCOMPARE(m_boxes->prompts(), QStringList());

        // Back again under its letter.
        text = mountInfo({volume("stick")});
        drives::tableWatch().check();
        QCOMPARE(offered(f.Drive4), (QStringList{"c: [/]", "d: [stick]"}));
    }

    // Pane 1 on D:\photos of stick A (or the same folder by another road),
    // and what the step takes from it before A goes: a selection, a copy
    // list, a document, search results.
    void prepare(Step step, Form1& f, const QString& dest, const QString& folder = "D:\\photos")
    {
        f.DriveBox->setDrive(folder.left(2));
        f.DirBox->setPath(folder);
        testsupport::showFolder(2, dest);
        Dig& dig = Dig::get();
        const auto search = [&dig, &folder](const QString& pattern) {
            dig.txtvalue->setText(folder);
            dig.textval->setText(pattern);
            dig.Check1->setChecked(false);
            dig.Command2->Press();
        };
        switch (step) {
        case Delete:
            QVERIFY(testsupport::selectFiles(1, {"shared.jpg"}));
            break;
        case PasteIntoPane: {
            const QString from = drives::toWindows(volume("from"));
            testsupport::showFolder(2, from);
            QVERIFY(testsupport::selectFiles(2, {"notes.txt"}));
            f.CopyPane(2);
            break;
        }
        case Rename:
        case CopyFileTo:
            QVERIFY(testsupport::selectFiles(1, {"notes.txt"}));
            break;
        case PasteCopyList:
            QVERIFY(testsupport::selectFiles(1, {"notes.txt"}));
            f.CopyPane(1);
            break;
        case RunProgram:
            QVERIFY(testsupport::selectFiles(1, {"setup.exe"}));
            break;
        case ViewText:
            QVERIFY(testsupport::selectFiles(1, {"view.txt"}));
            f.Text7->setText("1");
            break;
        case EditorSave:
            QVERIFY(Module2::LoadTextFile("D:\\photos\\notes.txt"));
            Textpad::get().txtNote->setText("typed on A");
            QVERIFY(Module1::TextChanged);
            break;
        case ResultsPasted:
            search("*.txt");
            break;
        case ResultsRun:
            search("*.exe");
            break;
        case ResultsViewText:
            search("view.txt");
            break;
        case AddNewFolder:
        case OpenFolder:
            break;
        }
        if (step >= ResultsPasted && step <= ResultsViewText) QVERIFY(dig.List1->ListCount() > 0);
    }

    // The step, once the letter names another volume (or none).
    void act(Step step, Form1& f, const QString& dest)
    {
        Dig& dig = Dig::get();
        switch (step) {
        case Delete:
            f.mnuDelete1_Click();
            break;
        case PasteIntoPane:
            f.PastePane(1);
            break;
        case Rename: {
            f.RenameFilePane(1);
            Namer2& d = Namer2::get();
            d.Text1->setText("renamed.txt");
            d.Command1->Press();
            break;
        }
        case AddNewFolder: {
            f.AddNewFolderPane(1);
            FoldMaker& d = FoldMaker::get();
            d.Text1->setText("new");
            d.Command1->Press();
            break;
        }
        case RunProgram:
            f.PaneDblClick(1);
            break;
        case ViewText:
            f.mnuOpenTextFile_Click();
            break;
        case CopyFileTo: {
            f.CopyFileToPane(1);
            Form2& d = Form2::get();
            d.Text2->setText(dest);
            d.Command1->Press();
            break;
        }
        case PasteCopyList:
            f.PastePane(2);
            break;
        case EditorSave:
            Module1::SaveDocument();
            break;
        case ResultsPasted:
            dig.List1->setListIndex(0);
            dig.mnuSelectall_Click();
            dig.mnuCopy_Click();
            f.PastePane(2);
            break;
        case OpenFolder:
            // A double-click on a sub-folder the list read from A.
            f.DirBox->setCurrentRow(2);
            QCOMPARE(f.DirBox->folderAt(2), QString("D:\\photos\\sub"));
            QTest::keyClick(f.DirBox, Qt::Key_Return);
            QCOMPARE(f.DirBox->Path(), QString("D:\\photos"));
            break;
        case ResultsRun:
        case ResultsViewText:
            dig.List1->setListIndex(0);
            if (step == ResultsRun)
                dig.mnuExecute_Click();
            else
                dig.mnuView_Click();
            break;
        }
    }

    // The rows of the steps, on D:, or with `road` "C" on the stick reached
    // through C: (the columns are added with the first rows).
    void stepRows(const QList<Step>& only = {}, const QString& road = {})
    {
        if (road.isEmpty()) {
            QTest::addColumn<int>("step");
            QTest::addColumn<QString>("told"); // what the user is told; the same with no drive
            QTest::addColumn<QString>("road");
        }
        const QList<std::pair<Step, QString>> steps{
            {Delete, "Could not move to the Trash; this file was not deleted:\n"
                     "D:\\photos\\shared.jpg\n"
                     "    %1"},
            {PasteIntoPane, "Device not available"},
            {Rename, "Device not available"},
            {AddNewFolder, "Device not available"},
            {RunProgram, "Cannot start D:\\photos\\setup.exe: it cannot be run on this system."},
            {ViewText, "Cannot open D:\\photos\\view.txt: Device not available"},
            {CopyFileTo, "Device not available"},
            {PasteCopyList, "Device not available"},
            {EditorSave, "Device not available"},
            {ResultsPasted, "Device not available"},
            {ResultsRun, ""},
            {ResultsViewText, "Cannot open D:\\photos\\view.txt: Device not available"},
            {OpenFolder, "Cannot open D:\\photos\\sub: Device not available\n%1"},
        };
        const QStringList names{"Delete",
                                "Paste into the pane",
                                "Rename",
                                "Add New Folder",
                                "double-click a program",
                                "View Text",
                                "Copy File To",
                                "paste a copy list taken on A",
                                "editor's Save",
                                "search results pasted",
                                "search results' Run",
                                "search results' View Text",
                                "open a folder of the folder list"};
        for (const auto& [step, told] : steps)
            if (only.isEmpty() || only.contains(step))
                QTest::addRow("%s%s",
                              road.isEmpty() ? "" : "through C: ", qPrintable(names.at(step)))
                    << int(step) << told << road;
    }

    // What a held path resolves to once the mount table moves: the host path
    // while its folder is on the volume it was read from, 68 otherwise.
    void heldPathAcrossSwaps_data()
    {
        // "point=volume" mounted at each step, or "point=volume@/folder" for
        // a mount that shows only that folder of the volume's file system,
        // or "point=#type source" for a FUSE, network or memory drive on a
        // kernel without unique mount numbers (5.8 to 6.7), which gives it
        // the number and device the last mount at its point freed
        QTest::addColumn<QList<QStringList>>("steps");
        // read at the first step; "C:~" stands for the test's folder reached
        // through C:, the drive of the system's root
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("resolves"); // at the last: "68" or the host path
        using Steps = QList<QStringList>;
        // A stick is also a folder of C:; that road holds it as its letter does.
        QTest::newRow("through C:, B in at A's point")
            << Steps{{"STICK=a"}, {"STICK=b"}} << "C:~\\STICK\\photos\\a.txt"
            << "68";
        QTest::newRow("through C:, A out") << Steps{{"STICK=a"}, {}} << "C:~\\STICK\\photos"
                                           << "68";
        QTest::newRow("through C:, the same stick back")
            << Steps{{"STICK=a"}, {"STICK=b"}, {"STICK=a"}} << "C:~\\STICK\\photos\\a.txt"
            << "STICK/photos/a.txt";
        QTest::newRow("through C:, beside the stick")
            << Steps{{"STICK=a"}, {"STICK=b"}} << "C:~\\notes.txt"
            << "notes.txt";
        // The same file system, another of its folders: other files under
        // the same names.
        QTest::newRow("a bind mount of A's folder at A's point")
            << Steps{{"STICK=a"}, {"STICK=a@/photos"}} << "D:\\photos\\a.txt"
            << "68";
        QTest::newRow("A out, a bind mount of its folder at another point")
            << Steps{{"STICK=a"}, {}, {"OTHER=a@/photos"}} << "D:\\photos\\a.txt"
            << "68";
        QTest::newRow("a bind mount of A's folder, then A whole again")
            << Steps{{"STICK=a"}, {"STICK=a@/photos"}, {"STICK=a"}} << "D:\\photos\\a.txt"
            << "STICK/photos/a.txt";
        QTest::newRow("A out, B in at the same point")
            << Steps{{"STICK=a"}, {"STICK=b"}} << "D:\\photos\\a.txt"
            << "68";
        QTest::newRow("A out, B in at another point")
            << Steps{{"STICK=a"}, {}, {"OTHER=b"}} << "D:\\photos\\a.txt"
            << "68";
        QTest::newRow("A swapped for B at another point at once")
            << Steps{{"STICK=a"}, {"OTHER=b"}} << "D:\\photos\\a.txt"
            << "68";
        QTest::newRow("A out, nothing in") << Steps{{"STICK=a"}, {}} << "D:\\photos"
                                           << "68";
        QTest::newRow("the same stick back at the same point")
            << Steps{{"STICK=a"}, {}, {"STICK=a"}} << "D:\\photos\\a.txt"
            << "STICK/photos/a.txt";
        QTest::newRow("the same stick back at another point")
            << Steps{{"STICK=a"}, {}, {"OTHER=a"}} << "D:\\photos\\a.txt"
            << "OTHER/photos/a.txt";
        QTest::newRow("B, then the same stick back")
            << Steps{{"STICK=a"}, {"STICK=b"}, {"STICK=a"}} << "D:\\"
            << "STICK";
        QTest::newRow("A stays while another comes and goes")
            << Steps{{"STICK=a"}, {"STICK=a", "OTHER=b"}, {"STICK=a"}} << "D:\\photos"
            << "STICK/photos";
        // D: to Z: taken, three more volumes without a letter; Z:'s volume
        // goes out and its letter is free for one of them.
        QStringList all;
        for (int i = 1; i <= 23; ++i)
            all.append(QString("v%1=z%1").arg(i, 2, 10, QChar('0')));
        all << "w1=w1"
            << "w2=w2"
            << "w3=w3";
        QStringList oneFreed = all;
        oneFreed.removeAll("v23=z23");
        QTest::newRow("every letter taken, one freed")
            << Steps{all, oneFreed} << "Z:\\photos\\a.txt"
            << "68";
        QTest::newRow("every letter taken, another freed")
            << Steps{all, QStringList(all).mid(1)} << "Z:\\photos\\a.txt"
            << "Z/photos/a.txt";
        // A share is known by its source; a drive that names nothing by its
        // mount, which the same number and device mounted again is not.
        const QString ana = "SHARE=#fuse.sshfs ana@srv:/photos";
        QTest::newRow("another share at a share's folder")
            << Steps{{ana}, {"SHARE=#fuse.sshfs bob@srv:/photos"}} << "D:\\photos\\a.txt"
            << "68";
        QTest::newRow("through C:, another share at a share's folder")
            << Steps{{ana}, {"SHARE=#fuse.sshfs bob@srv:/photos"}} << "C:~\\SHARE\\photos\\a.txt"
            << "68";
        QTest::newRow("through C:, another export of a server at its folder")
            << Steps{{"SHARE=#nfs4 srv:/export/a"}, {"SHARE=#nfs4 srv:/export/b"}}
            << "C:~\\SHARE\\photos\\a.txt"
            << "68";
        QTest::newRow("the same share mounted again")
            << Steps{{ana}, {}, {ana}} << "D:\\photos\\a.txt"
            << "SHARE/photos/a.txt";
        QTest::newRow("through C:, a memory drive mounted again")
            << Steps{{"SHARE=#tmpfs tmpfs"}, {}, {"SHARE=#tmpfs tmpfs"}}
            << "C:~\\SHARE\\photos\\a.txt"
            << "68";
        QTest::newRow("through C:, a FUSE drive that names nothing, mounted again")
            << Steps{{"SHARE=#fuse.latefs latefs"}, {}, {"SHARE=#fuse.latefs latefs"}}
            << "C:~\\SHARE\\photos\\a.txt"
            << "68";
        QTest::newRow("through C:, a memory drive stays while others come and go")
            << Steps{{"SHARE=#tmpfs tmpfs"},
                     {"SHARE=#tmpfs tmpfs", "OTHER=b"},
                     {"SHARE=#tmpfs tmpfs"}}
            << "C:~\\SHARE\\photos\\a.txt"
            << "SHARE/photos/a.txt";
    }

    void heldPathAcrossSwaps()
    {
        QFETCH(QList<QStringList>, steps);
        QFETCH(QString, held);
        QFETCH(QString, resolves);
        QHash<QString, QByteArray> ids; // mount point -> identity
        QByteArray text;
        int mountId = 40;
        mounts::setTableSource([&] { return text; });
        volumes::setSource([&](const QString& root) {
            return root == "/" ? QByteArray("root") : ids.value(root);
        });
        const QString base = m_volumes->path() + '/';
        for (const QStringList& step : steps)
            if (!step.filter("=#").isEmpty())
                volumes::setStatxAnswers(volumes::StatxAnswers::WithoutUniqueMountIds);
        HeldPath path;
        for (qsizetype i = 0; i < steps.size(); ++i) {
            QStringList points;
            QStringList roots;
            QByteArray unnamed; // the lines of drives with no identity of their own
            ids.clear();
            for (const QString& p : steps[i]) {
                const QString point = base + p.section('=', 0, 0);
                const QString volume = p.section('=', 1);
                if (volume.startsWith('#')) {
                    unnamed += "35 21 0:35 / " + drives::hostBytes(point) + " rw - " +
                               volume.mid(1).toUtf8() + " rw\n";
                    continue;
                }
                points.append(point);
                roots.append(volume.contains('@') ? volume.section('@', 1) : "/");
                ids.insert(point, volume.section('@', 0, 0).toUtf8());
            }
            // Every mount is a new one, as the system numbers it.
            text = mountInfo(points, {}, mountId, roots) + unnamed;
            mountId += 100;
            if (i > 0) drives::tableWatch().check(); // as the watch does when the system tells
            if (i == 0) {
                tableFromMounts();
                QVERIFY(drives::find('C') && drives::find('C')->hostRoot == "/");
                path = HeldPath(QString(held).replace(
                    "C:~", "C:" + QString(m_volumes->path()).replace('/', '\\')));
                QVERIFY(!path.volume().isEmpty());
            }
        }
        QString got;
        try {
            got = drives::toHost(path.use());
            QVERIFY(path.onItsVolume());
        } catch (const FileError& e) {
            got = QString::number(e.number());
            QVERIFY(!path.onItsVolume());
        }
        // "Z" stands for the volume that holds Z: at the last step.
        if (resolves.startsWith("Z/"))
            resolves.replace(0, 1, drives::find('Z')->hostRoot.mid(base.size()));
        QCOMPARE(got.startsWith(base) ? got.mid(base.size()) : got, resolves);
    }

    // What a step on D: names as its cause once stick A left it.
    static QString causeForD()
    {
        return drives::find('D')
                   ? "Drive D: now holds another volume than the one this was read from."
                   : "No drive has this letter.";
    }

    // A delete of two files of stick A, with B put in its place (same
    // names) once the trash took the first: each file is checked on the
    // folder opened for it, so only A's first file goes, and the message
    // says why the second stayed. Without a swap both go.
    void aDeleteChecksEveryFile_data()
    {
        QTest::addColumn<bool>("swap");
        QTest::newRow("B after the first file") << true;
        QTest::newRow("no swap") << false;
    }

    void aDeleteChecksEveryFile()
    {
        QFETCH(bool, swap);
        QHash<QString, QByteArray> ids{{volume("STICK"), "uuid:a"}};
        QByteArray text = mountInfo({volume("STICK")});
        mounts::setTableSource([&] { return text; });
        volumes::setSource([&](const QString& root) { return ids.value(root, "root"); });
        fillStick(volume("STICK"), "A");
        tableFromMounts();
        Form1& f = freshWindow();
        f.DriveBox->setDrive("D:");
        f.DirBox->setPath("D:\\photos");
        QVERIFY(testsupport::selectFiles(1, {"notes.txt", "shared.jpg"}));
        m_boxes->clear();

        // The trash takes what it is handed; after the first file the
        // stick is swapped, as a user pulling it out and plugging another.
        struct SwappingTrash : trash::TrashSeam {
            std::function<void()> afterFirst;
            QList<QByteArray> taken; // what each file held as the trash took it
            bool moveToTrash(const QString& hostPath, QString*) override
            {
                taken.append(testsupport::contents(hostPath));
                QFile::remove(hostPath);
                if (afterFirst) std::exchange(afterFirst, nullptr)();
                return true;
            }
        } trashed;
        const QString b = volume("STICK");
        if (swap)
            trashed.afterFirst = [&] {
                QDir(b).removeRecursively();
                fillStick(b, "B");
                ids.insert(b, "uuid:b");
                text = mountInfo({b}, 90); // a new mount at the same point
            };
        trash::setTrashSeam(&trashed);
        f.mnuDelete1_Click();
        trash::setTrashSeam(nullptr);

        if (!swap) {
            QCOMPARE(trashed.taken,
                     QList<QByteArray>({"A photos/notes.txt", "A photos/shared.jpg"}));
            QCOMPARE(m_boxes->prompts(), QStringList());
            return;
        }
        QCOMPARE(trashed.taken, QList<QByteArray>({"A photos/notes.txt"}));
        QCOMPARE(testsupport::contents(b + "/photos/shared.jpg"),
                 QByteArray("B photos/shared.jpg"));
        QCOMPARE(m_boxes->prompts(),
                 QStringList{"Could not move to the Trash; this file was not deleted:\n"
                             "D:\\photos\\shared.jpg\n    " +
                             causeForD()});
    }

    // Pane 1 on stick A; A goes and B takes its letter (at the same mount
    // point or at another), or a bind mount of another folder of A's file
    // system (other files under the same names) takes its point or comes
    // up elsewhere, or nothing does: each step leaves what is there as it
    // was, runs nothing, and tells the user what the same step tells with
    // no drive at all. The mount table and the volumes are the tests' seams.
    void stepsOnASwappedStick_data() { stepRows(); }

    void stepsOnASwappedStick()
    {
        QFETCH(int, step);
        QFETCH(QString, told);
        for (const QString swap : {"same point", "another point", "bind mount at its point",
                                   "bind mount elsewhere", "no drive"}) {
            cleanup();
            init();
            const QString context = swap + ": " + QTest::currentDataTag();
            QHash<QString, QByteArray> ids{{volume("STICK"), "uuid:a"}};
            QByteArray text = mountInfo({volume("STICK")});
            mounts::setTableSource([&] { return text; });
            volumes::setSource([&](const QString& root) { return ids.value(root, "root"); });
            fillStick(volume("STICK"), "A");
            QDir().mkpath(volume("dest"));
            QDir().mkpath(volume("from"));
            put(volume("from/notes.txt"), "C notes");
            tableFromMounts();
            testsupport::RecordingProcesses processes;
            Form1& f = freshWindow();
            prepare(Step(step), f, drives::toWindows(volume("dest")));
            if (QTest::currentTestFailed()) return;
            m_boxes->clear();

            QString b = volume("STICK");
            if (swap == "same point") {
                QDir(b).removeRecursively();
                fillStick(b, "B");
                ids.insert(b, "uuid:b");
                text = mountInfo({b}, 90); // a new mount at the same point
            } else if (swap == "another point") {
                b = volume("OTHER");
                fillStick(b, "B");
                ids.insert(b, "uuid:b");
                text = mountInfo({b}, 90);
            } else if (swap.startsWith("bind mount")) {
                // A's file system, its folder /archive shown: B's files
                // stand for what that folder holds.
                if (swap.endsWith("elsewhere")) b = volume("OTHER");
                QDir(b).removeRecursively();
                fillStick(b, "B");
                ids.insert(b, "uuid:a");
                text = mountInfo({b}, {}, 90, {"/archive"});
            } else {
                text = mountInfo({});
            }
            const auto before = snapshot(b);
            const auto destBefore = snapshot(volume("dest"));

            act(Step(step), f, drives::toWindows(volume("dest")));

            QVERIFY2(snapshot(b) == before, qPrintable(context));
            QVERIFY2(snapshot(volume("dest")) == destBefore, qPrintable(context));
            QVERIFY2(processes.launches.isEmpty(), qPrintable(context));
            // A cause the message names: the other volume where the letter
            // went to it, or no drive (a new volume waits for a letter
            // never given back).
            const QString cause = causeForD();
            QCOMPARE(m_boxes->prompts(), told.isEmpty()
                                             ? QStringList()
                                             : QStringList{QString(told).replace("%1", cause)});
            if (Textpad::IsLoaded()) {
                QVERIFY2(!Textpad::get().txtNote->Text().startsWith("B "), qPrintable(context));
                if (step == EditorSave) {
                    QCOMPARE(Textpad::get().txtNote->Text(), QString("typed on A"));
                    QVERIFY(Module1::TextChanged);
                }
            }
            // A refreshed pane shows nothing of another volume under A's path.
            f.FileBox->Refresh();
            QCOMPARE(f.FileBox->ListCount(), 0);
        }
    }

    // Pane 1 on a stick's photos folder reached through C:; another stick
    // of its label takes its point (or nothing changes: the control). A
    // folder above the pane's folder opens as it is now, and so does C:
    // picked again: the pane can always be walked out of, and walking down
    // again shows the stick that is there now. A folder read from the
    // first stick is refused, and the user is told why.
    void walkingOutOfASwappedStick_data()
    {
        QTest::addColumn<bool>("swapped");
        // "above", "root", "drive again", "down again" (to the stick's top
        // and back into photos), "sub" (photos\sub, a row read from A)
        QTest::addColumn<QString>("walk");
        // where the pane is at the end: "~" stands for the folder holding
        // the stick, as C: reaches it; "<C:>" for the folder C: opens on
        QTest::addColumn<QString>("shows");
        QTest::addColumn<QStringList>("files"); // its file list; "*" not looked at
        QTest::addColumn<QString>("told");
        const QStringList onB{"notes.txt", "only on B.txt", "setup.exe", "shared.jpg", "view.txt"};
        const QStringList onA{"notes.txt", "setup.exe", "shared.jpg", "view.txt"};
        const QStringList any{"*"};
        QTest::newRow("B at the point: the folder above") << true << "above"
                                                          << "~" << QStringList{"beside.txt"} << "";
        QTest::newRow("B at the point: the drive's root") << true << "root"
                                                          << "C:\\" << any << "";
        QTest::newRow("B at the point: C: picked again") << true << "drive again"
                                                         << "<C:>" << any << "";
        QTest::newRow("B at the point: up and down again") << true << "down again"
                                                           << "~\\STICK\\photos" << onB << "";
        QTest::newRow("B at the point: a folder read from A")
            << true << "sub"
            << "~\\STICK\\photos" << any
            << "Cannot open ~\\STICK\\photos\\sub: Device not available\n"
               "~\\STICK now holds another volume than the one this was read from.";
        QTest::newRow("no change: the folder above") << false << "above"
                                                     << "~" << QStringList{"beside.txt"} << "";
        QTest::newRow("no change: C: picked again") << false << "drive again"
                                                    << "~\\STICK\\photos" << onA << "";
        QTest::newRow("no change: up and down again") << false << "down again"
                                                      << "~\\STICK\\photos" << onA << "";
        QTest::newRow("no change: a sub-folder") << false << "sub"
                                                 << "~\\STICK\\photos\\sub" << QStringList{} << "";
    }

    void walkingOutOfASwappedStick()
    {
        QFETCH(bool, swapped);
        QFETCH(QString, walk);
        QFETCH(QString, shows);
        QFETCH(QStringList, files);
        QFETCH(QString, told);
        const QString point = volume("STICK");
        QHash<QString, QByteArray> ids{{point, "uuid:a"}};
        QByteArray text = mountInfo({point});
        mounts::setTableSource([&] { return text; });
        volumes::setSource([&](const QString& root) { return ids.value(root, "root"); });
        fillStick(point, "A");
        put(volume("beside.txt"), "C");
        tableFromMounts();
        const QString above = "C:" + QString(m_volumes->path()).replace('/', '\\');
        const QString folder = above + "\\STICK\\photos";
        const QString cFolder = drives::driveFolder('C');
        Form1& f = freshWindow();
        QCOMPARE(f.DriveBox->Drive().left(2), QString("c:"));
        f.DirBox->setPath(folder);
        QCOMPARE(f.FileBox->Path(), folder);
        m_boxes->clear();

        if (swapped) {
            QDir(point).removeRecursively();
            fillStick(point, "B");
            put(point + "/photos/only on B.txt", "B");
            ids.insert(point, "uuid:b");
            text = mountInfo({point}, 90); // a new mount at the same point
        }
        const auto open = [&f](const QString& row) { return openFolderRow(f, row); };
        if (walk == "above") {
            QVERIFY(open(above));
        } else if (walk == "root") {
            QVERIFY(open("C:\\"));
        } else if (walk == "drive again") {
            const int c = f.DriveBox->findText(f.DriveBox->Drive());
            QVERIFY(c >= 0);
            emit f.DriveBox->activated(c);
        } else if (walk == "down again") {
            QVERIFY(open(above + "\\STICK"));
            QCOMPARE(f.DirBox->Path(), above + "\\STICK");
            QVERIFY(open(folder));
        } else {
            QVERIFY(open(folder + "\\sub"));
        }
        const QString expected = shows == "<C:>" ? cFolder : QString(shows).replace("~", above);
        QCOMPARE(f.DirBox->Path(), expected);
        QCOMPARE(f.FileBox->Path(), expected);
        if (files != QStringList{"*"}) {
            QStringList listed;
            for (int i = 0; i < f.FileBox->ListCount(); ++i)
                listed.append(f.FileBox->List(i));
            QCOMPARE(listed, files);
        }
        QCOMPARE(m_boxes->prompts(),
                 told.isEmpty() ? QStringList() : QStringList{told.replace("~", above)});
    }

    // The same walk on real volumes, as the superuser: pane 1 on
    // C:\\...\\STICK\\photos, then another ext4 stick of the same label at the
    // point, or the same FUSE share mounted there again. The folder above
    // opens, and walking down again shows what is there now.
    void walkingOutOfARealSwap_data()
    {
        QTest::addColumn<QString>("swap");
        QTest::newRow("an ext4 stick of the same label") << "ext4";
        QTest::newRow("the same FUSE share mounted again") << "share";
    }

    void walkingOutOfARealSwap()
    {
        QFETCH(QString, swap);
        if (::geteuid() != 0) QSKIP("a volume is mounted only as the superuser");
        QTemporaryDir noVolumes; // a folder of C: that gives no drive
        const QString point = noVolumes.path() + "/STICK";
        Ext4Image a(volume("a.img"), "STICK");
        Ext4Image b(volume("b.img"), "STICK");
        std::unique_ptr<Share> share;
        QStringList now; // what the folder holds once the swap is made
        if (swap == "ext4") {
            if (!a.made() || !b.made()) QSKIP("no ext4 image can be mounted here");
            QVERIFY(b.mount(point));
            fillStick(point, "B");
            put(point + "/photos/only on B.txt", "B");
            b.unmount();
            QVERIFY(a.mount(point));
            fillStick(point, "A");
            now = QStringList{"notes.txt", "only on B.txt", "setup.exe", "shared.jpg", "view.txt"};
        } else {
            fillStick(volume("backing"), "A");
            share = std::make_unique<Share>(volume("backing"), point, "ana@srv:/photos");
            if (!share->mounted()) QSKIP("no FUSE drive could be mounted here");
            now = QStringList{"added meanwhile.txt", "notes.txt", "setup.exe", "shared.jpg",
                              "view.txt"};
        }
        tableFromMounts();
        const QString above = "C:" + QString(noVolumes.path()).replace('/', '\\');
        const QString folder = above + "\\STICK\\photos";
        Form1& f = freshWindow();
        f.DirBox->setPath(folder);
        QCOMPARE(f.FileBox->ListCount(), kStickFiles.size());
        m_boxes->clear();

        if (swap == "ext4") {
            a.unmount();
            QVERIFY(b.mount(point));
        } else {
            share.reset();
            put(volume("backing/photos/added meanwhile.txt"), "A");
            share = std::make_unique<Share>(volume("backing"), point, "ana@srv:/photos");
            QVERIFY(share->mounted());
        }
        drives::tableWatch().check();
        const auto open = [&f](const QString& row) { return openFolderRow(f, row); };
        QVERIFY(open(above));
        QCOMPARE(f.DirBox->Path(), above);
        QVERIFY(open(above + "\\STICK"));
        QVERIFY(open(folder));
        QCOMPARE(f.FileBox->Path(), folder);
        QStringList listed;
        for (int i = 0; i < f.FileBox->ListCount(); ++i)
            listed.append(f.FileBox->List(i));
        QCOMPARE(listed, now);
        QCOMPARE(m_boxes->prompts(), QStringList());
        Form1::UnloadIfLoaded();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A share whose program stopped holds up no window. Picking its drive
    // waits for the user's word: the box naming it comes within 3 s, and
    // Stop ends the wait; should it answer while the box is up, the pane
    // shows its files. Meanwhile and after, what holds for any window
    // holds: a click elsewhere and a search go on without the box, a stick
    // plugged in shows, the editor saves to C:, File > Exit ends at once,
    // and once the share answers again a refresh shows it.
    void aStoppedShareHoldsUpNoWindow()
    {
        QDir().mkpath(volume("backing/sub"));
        for (int i = 0; i < 20; ++i)
            put(volume("backing/f%1.txt").arg(i, 2, 10, QChar('0')), "x");
        Share share(volume("backing"), volume("share"), "ana@srv:/data");
        if (!share.mounted()) QSKIP("no FUSE drive could be mounted here");
        const pid_t program = share.program();
        QVERIFY(program > 0);
        const auto resume = qScopeGuard([program] { ::kill(program, SIGCONT); });
        tableFromMounts();
        QCOMPARE(drives::toWindows(QFile::encodeName(volume("share"))), QString("D:\\"));
        Form1& f = freshWindow();
        QDir().mkpath(volume("here"));
        const QString here = drives::toWindows(QFile::encodeName(volume("here")));
        testsupport::showFolder(2, here);
        testsupport::RecordingWaiting waiting;
        int ended = 0;
        plat::setEndHandler([&ended] { ++ended; });
        const auto noEnd = qScopeGuard([] { plat::setEndHandler(nullptr); });
        QElapsedTimer clock;
        qint64 boxAfter = -1;
        waiting.onShow = [&] { boxAfter = clock.elapsed(); };

        // Picked while it is stopped; the user stops the wait.
        QVERIFY(testsupport::stopProcess(program));
        waiting.stopWhen = [] { return true; };
        clock.start();
        f.DriveBox->setDrive("d:");
        QVERIFY2(boxAfter >= 0 && boxAfter < 3000, qPrintable(QString::number(boxAfter)));
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(waiting.shown.size(), 1);
        QVERIFY2(waiting.shown.first().startsWith("Drive D: [share] is not answering"),
                 qPrintable(waiting.shown.first()));
        // The pane stays where it was, or shows the drive with nothing of
        // it (as the stop found the drive's folder or not); its own message
        // names the drive.
        QVERIFY2(f.DirBox->Path().startsWith("C:") ||
                     (f.DirBox->Path() == "D:\\" && f.FileBox->ListCount() == 0),
                 qPrintable(f.DirBox->Path()));
        QVERIFY(m_boxes->prompts().size() <= 1);
        for (const QString& prompt : m_boxes->prompts())
            QVERIFY2(prompt.startsWith("Drive D: [share] is not answering"), qPrintable(prompt));
        QCOMPARE(::kill(program, SIGCONT), 0);
        QTRY_COMPARE_WITH_TIMEOUT(stalls::workersRunning(), 0, 30000);

        // Picked while it is stopped, and it answers while the box is up.
        f.DriveBox->setDrive("c:");
        m_boxes->clear();
        waiting.shown.clear();
        waiting.stopWhen = nullptr;
        waiting.onShow = [program] { ::kill(program, SIGCONT); };
        QVERIFY(testsupport::stopProcess(program));
        f.DriveBox->setDrive("d:");
        QCOMPARE(waiting.shown.size(), 1);
        QVERIFY(!waiting.up);
        QCOMPARE(f.DirBox->Path(), QString("D:\\"));
        QCOMPARE(f.FileBox->ListCount(), 20);
        QCOMPARE(m_boxes->prompts(), QStringList());

        // Pane 1 stays on it, stopped: nothing the user does elsewhere waits
        // for the box.
        waiting.shown.clear();
        waiting.onShow = nullptr;
        QVERIFY(testsupport::stopProcess(program));
        struct Row {
            const char* name;
            std::function<void()> take;
            std::function<bool()> held;
        };
        Dig& dig = Dig::get();
        std::unique_ptr<Tmpfs> stick;
        const std::vector<Row> rows = {
            {"a click in another pane", [&f] { f.PaneClick(2); }, [] { return true; }},
            {"a search over the share's parent",
             [&] {
                 dig.txtvalue->setText(drives::toWindows(QFile::encodeName(m_volumes->path())));
                 dig.textval->setText("*.txt");
                 dig.Check1->setChecked(true);
                 dig.Command2->Press();
             },
             [] { return true; }},
            {"a stick plugged in",
             [&] {
                 stick = std::make_unique<Tmpfs>(volume("stick"));
                 drives::tableWatch().check();
             },
             [&] { return !stick->mounted() || offered(f.Drive3).size() == 3; }},
            {"the editor's save to C:",
             [&] {
                 Textpad::get().txtNote->setText("kept");
                 QVERIFY(Module2::SaveTextFile(here + "\\saved.txt"));
             },
             [&] { return testsupport::contents(volume("here/saved.txt")).startsWith("kept"); }},
            {"File > Exit", [&f] { f.mnuExit->trigger(); }, [&ended] { return ended == 1; }},
        };
        for (const Row& row : rows) {
            clock.restart();
            row.take();
            QVERIFY2(clock.elapsed() < 10000, row.name);
            QVERIFY2(row.held(), row.name);
            QVERIFY2(waiting.shown.isEmpty(), row.name);
        }
        // The stall is told once, by the click that found it; the search
        // tells what it found beside the share (its backing folder).
        QCOMPARE(m_boxes->prompts().filter("not answering").size(), 1);
        QVERIFY2(m_boxes->prompts().first().startsWith("Drive D: [share] is not answering"),
                 qPrintable(m_boxes->prompts().first()));
        QCOMPARE(m_boxes->prompts().value(1), QString(" 20 files found in 4 directories"));

        // It answers again: a refresh shows it.
        QCOMPARE(::kill(program, SIGCONT), 0);
        QTRY_COMPARE_WITH_TIMEOUT(stalls::workersRunning(), 0, 30000);
        f.FileBox->Refresh();
        QCOMPARE(f.FileBox->ListCount(), 20);
        Form1::UnloadIfLoaded();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A share that keeps answering, slowly (every call 50 ms, and a reader
    // asks each name's state on its own): the window repaints while the
    // pane waits for it, within 1.5 s of being asked to.
    void aWindowRepaintsWhileAShareIsSlow()
    {
        QDir().mkpath(volume("backing"));
        for (int i = 0; i < 50; ++i)
            put(volume("backing/f%1.txt").arg(i, 2, 10, QChar('0')), "x");
        const QString slowness = volume("slowness");
        put(slowness, "");
        Share share(volume("backing"), volume("share"), "ana@srv:/data", slowness);
        if (!share.mounted()) QSKIP("no FUSE drive could be mounted here");
        tableFromMounts();
        Form1& f = freshWindow();
        testsupport::RecordingWaiting waiting;
        struct Paints : QObject {
            QElapsedTimer clock;
            QList<qint64> at;
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::Paint) at.append(clock.elapsed());
                return false;
            }
        } paints;
        f.installEventFilter(&paints);
        put(slowness, "each 50\nuntyped\n");
        paints.clock.start();
        std::atomic<qint64> asked{-1};
        std::thread covering([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            asked = paints.clock.elapsed();
            // As a window that covered it moves away: the window is asked
            // to paint itself again.
            QMetaObject::invokeMethod(
                &f, [&f] { f.update(); }, Qt::QueuedConnection);
        });
        f.DriveBox->setDrive("d:");
        const qint64 done = paints.clock.elapsed();
        covering.join();
        put(slowness, "");
        f.removeEventFilter(&paints);
        QCOMPARE(f.FileBox->ListCount(), 50);
        QVERIFY2(done > asked + 1500, qPrintable(QString::number(done)));
        qint64 painted = -1;
        for (qint64 t : paints.at)
            if (t >= asked && painted < 0) painted = t;
        QVERIFY2(painted >= 0 && painted - asked < 1500,
                 qPrintable(QStringLiteral("asked at %1, painted at %2, done at %3")
                                .arg(asked)
                                .arg(painted)
                                .arg(done)));
        Form1::UnloadIfLoaded();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Pane 1 on a stick, then a step on it; pane 1 then picks C:. Nothing
    // of the stick is open any more, whatever window the step left open:
    // the user can eject it. As the superuser the stick is a real ext4
    // volume, which must then unmount without force.
    void nothingStaysOpenOnAStick_data()
    {
        QTest::addColumn<QString>("step");
        for (const char* step :
             {"nothing more", "a search, its window left open", "a search, its window closed",
              "View Text, the editor open", "the picture viewer", "a copy list taken",
              "a paste from it into C:", "a delete"})
            QTest::newRow(step) << QString(step);
    }

    void nothingStaysOpenOnAStick()
    {
        QFETCH(QString, step);
        const QString point = volume("STICK");
        Ext4Image real(volume("a.img"), "STICK");
        QHash<QString, QByteArray> ids{{point, "uuid:a"}};
        QByteArray text = mountInfo({point});
        if (real.made()) {
            QVERIFY(real.mount(point));
        } else {
            mounts::setTableSource([&] { return text; });
            volumes::setSource([&](const QString& root) { return ids.value(root, "root"); });
        }
        fillStick(point, "A");
        QVERIFY(testsupport::writeBitmap(point + "/photos/picture.bmp", 4, 4, qRgb(0, 0, 255)));
        QDir().mkpath(volume("dest"));
        tableFromMounts();
        QVERIFY(drives::find('D') && drives::find('D')->hostRoot == point);
        Form1& f = freshWindow();
        f.DriveBox->setDrive("d:");
        f.DirBox->setPath("D:\\photos");
        QCOMPARE(f.FileBox->Path(), QString("D:\\photos"));

        const auto search = [] {
            Dig& dig = Dig::get();
            dig.txtvalue->setText("D:\\photos");
            dig.textval->setText("*.txt");
            dig.Check1->setChecked(true); // its sub-folders too
            dig.Command2->Press();
            QVERIFY(dig.List1->ListCount() > 0);
        };
        if (step.startsWith("a search")) {
            search();
            if (step.endsWith("closed")) {
                Dig::get().mnuExit_Click();
                QVERIFY(!Dig::get().isVisible());
            }
        } else if (step.startsWith("View Text")) {
            QVERIFY(testsupport::selectFiles(1, {"view.txt"}));
            f.Text7->setText("1");
            f.mnuOpenTextFile_Click();
            QVERIFY(Textpad::IsLoaded());
            QCOMPARE(Textpad::get().txtNote->Text().left(8), QString("A photos"));
        } else if (step == "the picture viewer") {
            QVERIFY(testsupport::selectFiles(1, {"picture.bmp"}));
            testsupport::ScriptedDialogs dialogs;
            dialogs.openFiles = {"D:\\photos\\picture.bmp"};
            f.mnuBmp_Click();
            QVERIFY(RealView::IsLoaded());
            QCOMPARE(dialogs.shown, QStringList{"open"});
        } else if (step == "a delete") {
            QVERIFY(testsupport::selectFiles(1, {"notes.txt"}));
            f.mnuDelete1_Click();
            QCOMPARE(m_boxes->prompts(), QStringList());
            QVERIFY(!QFile::exists(point + "/photos/notes.txt"));
        } else if (step != "nothing more") {
            QVERIFY(testsupport::selectFiles(1, {"notes.txt"}));
            f.CopyPane(1);
            if (step.startsWith("a paste")) {
                testsupport::showFolder(2, drives::toWindows(volume("dest")));
                f.PastePane(2);
                QCOMPARE(testsupport::contents(volume("dest/notes.txt")),
                         QByteArray("A photos/notes.txt"));
            }
        }
        f.DriveBox->setDrive("c:");
        QCOMPARE(f.DirBox->Path().left(3), QString("C:\\"));

        QCOMPARE(testsupport::openUnder(point), QStringList());
        if (real.made()) {
            const QByteArray p = QFile::encodeName(point);
            const int gone = ::umount2(p.constData(), 0);
            QVERIFY2(gone == 0, std::strerror(errno));
        }
    }

    // A paste from stick A lets events run between files; A swapped for B
    // meanwhile (the table's watch tells between two files) stops it: what
    // came from A stays, nothing of B's is copied.
    void aPasteStopsAtASwapOnTheWay()
    {
        QHash<QString, QByteArray> ids{{volume("STICK"), "uuid:a"}};
        QByteArray text = mountInfo({volume("STICK")});
        mounts::setTableSource([&] { return text; });
        volumes::setSource([&](const QString& root) { return ids.value(root, "root"); });
        fillStick(volume("STICK"), "A");
        QDir().mkpath(volume("dest"));
        tableFromMounts();
        Form1& f = freshWindow();
        f.DriveBox->setDrive("d:");
        f.DirBox->setPath("D:\\photos");
        QVERIFY(testsupport::selectFiles(1, {"notes.txt", "shared.jpg", "view.txt"}));
        f.CopyPane(1);
        testsupport::showFolder(2, drives::toWindows(volume("dest")));
        g_atFirstLanding = [&] {
            const QString b = volume("STICK");
            QDir(b).removeRecursively();
            fillStick(b, "B");
            ids.insert(b, "uuid:b");
            text = mountInfo({b}, 90);
            drives::tableWatch().check(); // as the watch does when the system tells
        };
        fs::setCopyStepHook(atLanding);
        f.PastePane(2);
        QVERIFY(!g_atFirstLanding);
        QCOMPARE(testsupport::contents(volume("dest/notes.txt")), QByteArray("A photos/notes.txt"));
        QCOMPARE(testsupport::contents(volume("dest/shared.jpg")), QByteArray("<missing>"));
        QCOMPARE(testsupport::contents(volume("dest/view.txt")), QByteArray("<missing>"));
        // The stop names what was copied and what was not.
        QCOMPARE(m_boxes->prompts(), QStringList{"Device not available\n\nCopied:\nnotes.txt\n\n"
                                                 "Not copied:\nshared.jpg\nview.txt"});
    }

    // Two ext4 sticks of one label mounted in turn on one folder, as a
    // desktop mounts them: pane 1 on the first, through its letter or, with
    // the sticks on a folder no drive has, through C:; with the second in
    // its place each step fails as for a drive that is not there and leaves
    // the second as it was. The first stick back, the pane shows its files
    // again by itself.
    void stepsOnASwappedRealStick_data()
    {
        stepRows({Delete, PasteIntoPane, Rename, AddNewFolder, RunProgram, ViewText, EditorSave});
        stepRows({Delete, Rename, RunProgram, ViewText}, "C");
    }

    void stepsOnASwappedRealStick()
    {
        QFETCH(int, step);
        QFETCH(QString, told);
        QFETCH(QString, road);
        if (::geteuid() != 0) QSKIP("a volume is mounted only as the superuser");
        Ext4Image a(volume("a.img"), "STICK");
        Ext4Image b(volume("b.img"), "STICK");
        if (!a.made() || !b.made()) QSKIP("no ext4 image can be mounted here");
        QTemporaryDir noVolumes; // a folder of C: that gives no drive
        const bool throughC = road == "C";
        const QString point = throughC ? noVolumes.path() + "/STICK" : volume("STICK");
        const QString pointOnC = "C:" + QString(point).replace('/', '\\');
        const QString folder = throughC ? pointOnC + "\\photos" : "D:\\photos";
        QVERIFY(b.mount(point));
        fillStick(point, "B");
        b.unmount();
        QVERIFY(a.mount(point));
        fillStick(point, "A");
        QDir().mkpath(volume("dest"));
        QDir().mkpath(volume("from"));
        put(volume("from/notes.txt"), "C notes");
        tableFromMounts();
        testsupport::RecordingProcesses processes;
        Form1& f = freshWindow();
        const QString dest = drives::toWindows(volume("dest"));
        prepare(Step(step), f, dest, folder);
        QCOMPARE(f.FileBox->ListCount(), kStickFiles.size());
        m_boxes->clear();

        a.unmount();
        QVERIFY(b.mount(point));
        const auto before = snapshot(point);
        act(Step(step), f, dest);
        QCOMPARE(snapshot(point), before);
        QVERIFY(processes.launches.isEmpty());
        const QString cause =
            throughC ? pointOnC + " now holds another volume than the one this was read from."
                     : causeForD();
        // Where the path still leads somewhere (through C:), the message
        // names what holds it now, below the drive's own text.
        if (throughC && !told.isEmpty() && !told.contains("%1") && Step(step) != RunProgram)
            told += "\n%1";
        QCOMPARE(
            m_boxes->prompts(),
            told.isEmpty()
                ? QStringList()
                : QStringList{QString(told).replace("D:\\photos", folder).replace("%1", cause)});
        if (Textpad::IsLoaded()) QVERIFY(!Textpad::get().txtNote->Text().startsWith("B "));
        drives::tableWatch().check();
        f.FileBox->Refresh();
        QCOMPARE(f.FileBox->ListCount(), 0);

        // The same stick back: the pane shows it again with no step of the
        // user's, as soon as the table's watch tells.
        b.unmount();
        QVERIFY(a.mount(point));
        drives::tableWatch().check();
        QCOMPARE(f.FileBox->ListCount(), kStickFiles.size());
        QCOMPARE(f.DirBox->Path(), folder);
        QCOMPARE(f.DriveBox->Drive().left(2), folder.left(2).toLower());
        if (step == EditorSave) {
            QCOMPARE(Textpad::get().txtNote->Text(), QString("typed on A"));
            QVERIFY(Module1::SaveDocument());
            QCOMPARE(testsupport::contents(point + "/photos/notes.txt"),
                     QByteArray("typed on A\r\n"));
        }
    }

    // A paste from a real stick; between two files the stick is taken out
    // lazily and another of its label moved onto its folder, faster than
    // the table's watch tells. What lands comes from the first stick only,
    // and a paste that stops says what it copied and what it did not.
    void aPasteReadsOnlyTheStickItBeganOn()
    {
        if (::geteuid() != 0) QSKIP("a volume is mounted only as the superuser");
        Ext4Image a(volume("a.img"), "STICK");
        Ext4Image b(volume("b.img"), "STICK");
        if (!a.made() || !b.made()) QSKIP("no ext4 image can be mounted here");
        QTemporaryDir noVolumes; // B waits on a folder that gives no drive
        const QString point = volume("STICK");
        const QString waiting = noVolumes.path() + "/B";
        QVERIFY(a.mount(point));
        fillStick(point, "A");
        QVERIFY(b.mount(waiting));
        fillStick(waiting, "B");
        QDir().mkpath(volume("dest"));
        tableFromMounts();
        Form1& f = freshWindow();
        f.DriveBox->setDrive("d:");
        f.DirBox->setPath("D:\\photos");
        const QStringList names{"notes.txt", "setup.exe", "shared.jpg", "view.txt"};
        QVERIFY(testsupport::selectFiles(1, names));
        f.CopyPane(1);
        testsupport::showFolder(2, drives::toWindows(volume("dest")));
        const QByteArray pointBytes = QFile::encodeName(point);
        const QByteArray waitingBytes = QFile::encodeName(waiting);
        bool moved = false;
        g_atFirstLanding = [&] {
            QVERIFY(::umount2(pointBytes.constData(), MNT_DETACH) == 0);
            moved = ::mount(waitingBytes.constData(), pointBytes.constData(), nullptr, MS_MOVE,
                            nullptr) == 0;
            if (!moved) moved = b.mount(point); // a shared parent mount refuses a move
        };
        fs::setCopyStepHook(atLanding);
        f.PastePane(2);
        QVERIFY(moved);
        QCOMPARE(testsupport::contents(point + "/photos/view.txt"),
                 QByteArray("B photos/view.txt"));
        QStringList copied, left;
        for (const QString& name : names) {
            const QByteArray got = testsupport::contents(volume("dest/") + name);
            if (got == "<missing>") {
                left.append(name);
                continue;
            }
            QCOMPARE(got, "A photos/" + name.toUtf8());
            copied.append(name);
        }
        QVERIFY(!copied.isEmpty());
        if (!left.isEmpty())
            QCOMPARE(m_boxes->prompts().value(0).section("\n\n", 1),
                     "Copied:\n" + copied.join('\n') + "\n\nNot copied:\n" + left.join('\n'));
        ::umount2(pointBytes.constData(), MNT_DETACH);
    }

    // A real volume mounted while the program runs is offered in all five
    // drive lists once the watch has read the table (and at the latest when
    // a list opens), under the next free letter; once out, it is offered no
    // more.
    void driveListsFollowARealMount()
    {
        if (::geteuid() != 0) QSKIP("a volume is mounted only as the superuser");
        QDir().mkpath(volume("first"));
        Tmpfs first(volume("first"));
        if (!first.mounted()) QSKIP("no volume could be mounted here");
        tableFromMounts();
        Form1& f = freshWindow();
        const QStringList before{"c: [/]", "d: [first]"};
        for (ctl::DriveListBox* l : lists(f))
            QCOMPARE(offered(l), before);

        Tmpfs second(volume("second"));
        QVERIFY(second.mounted());
        // Opened before any event has come: the list looks for itself.
        f.Drive3->showPopup();
        QCOMPARE(offered(f.Drive3), (QStringList{"c: [/]", "d: [first]", "e: [second]"}));
        f.Drive3->hidePopup();
        for (ctl::DriveListBox* l : lists(f))
            QTRY_COMPARE_WITH_TIMEOUT(offered(l).size(), 3, 20000);
        QCOMPARE(offered(f.Drive5), offered(f.Drive3));

        first.unmount();
        for (ctl::DriveListBox* l : lists(f))
            QTRY_COMPARE_WITH_TIMEOUT(offered(l), (QStringList{"c: [/]", "e: [second]"}), 20000);
    }

    // Two sticks of one label, swapped under a pane: the pane shows nothing
    // of the second under the first one's path, though the second may be
    // given the first one's numbers and its top folder keeps no times; once
    // the drive is picked again, the second stick's own files. Also where
    // the kernel has no unique mount numbers, and the swap comes before the
    // table's watch has read the table.
    void sticksOfOneLabelSwapped_data()
    {
        QTest::addColumn<bool>("olderKernel");
        QTest::newRow("as the kernel tells") << false;
        QTest::newRow("statx as kernels 5.8 to 6.7 answer") << true;
    }

    void sticksOfOneLabelSwapped()
    {
        QFETCH(bool, olderKernel);
        if (::geteuid() != 0) QSKIP("a volume is mounted only as the superuser");
        if (olderKernel) volumes::setStatxAnswers(volumes::StatxAnswers::WithoutUniqueMountIds);
        fs::setFolderStampHook(timesOfNoTimes);
        auto stick = std::make_unique<Tmpfs>(volume("STICK"));
        if (!stick->mounted()) QSKIP("no volume could be mounted here");
        put(volume("STICK/first stick.txt"), "1");
        tableFromMounts();
        Form1& f = freshWindow();
        f.Drive4->setDrive("d:");
        QCOMPARE(f.FileBox4->List(0), QString("first stick.txt"));

        stick.reset();
        stick = std::make_unique<Tmpfs>(volume("STICK"));
        QVERIFY(stick->mounted());
        put(volume("STICK/second stick.txt"), "2");
        // A click in another pane refreshes pane 4, as the user would see it.
        ctl::FileListBox::RefreshTogether({f.FileBox4});
        QCOMPARE(f.FileBox4->ListCount(), 0);
        f.DirBox4->RefreshIfChanged();
        // The second stick is a new volume: it takes a letter of its own
        // and D: waits for the first.
        QTRY_COMPARE_WITH_TIMEOUT(offered(f.Drive4), (QStringList{"c: [/]", "e: [STICK]"}), 10000);
        f.Drive4->setDrive("e:");
        QCOMPARE(f.FileBox4->ListCount(), 1);
        QCOMPARE(f.FileBox4->List(0), QString("second stick.txt"));
        QCOMPARE(m_boxes->prompts(), QStringList());
    }

    // A share replaced at its folder by another share, on a kernel without
    // unique mount numbers, which may give the second the first one's
    // number and device: a path held on the first, through its letter or
    // through C:, reads nothing of the second; the first share mounted
    // again is the same volume and is read again.
    // A pane never waits on a share reached through a link of a local
    // drive whose program is stopped: setting a list's path through the
    // link fails within the deadline with 71 naming the share, a list
    // already showing it refreshes to nothing and tells the stall once, and
    // the folder holding the link lists its other folders. Once the program
    // goes on, the same steps work.
    void aLinkIntoAStoppedShareHoldsUpNoPane_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("whenStopped");
        QTest::addColumn<QString>("whenAnswering");

        const QString notAnswering = "71 naming the share";
        QTest::newRow("a folder list set through a link") << "folders" << notAnswering << "sub";
        QTest::newRow("a file list set through a link") << "files" << notAnswering << "a.avi a.txt";
        QTest::newRow("a pane through a link, refreshed") << "refresh"
                                                          << "nothing, told once"
                                                          << "a.avi a.txt sub";
        QTest::newRow("a folder list on the folder holding the link") << "holding"
                                                                      << "backing share"
                                                                      << "backing link share";
        QTest::newRow("an animation control through a link") << "animation"
                                                             << "0"
                                                             << "1";
    }

    void aLinkIntoAStoppedShareHoldsUpNoPane()
    {
        QFETCH(QString, road);
        QFETCH(QString, whenStopped);
        QFETCH(QString, whenAnswering);
        const QString point = volume("share");
        QDir().mkpath(volume("backing/sub"));
        put(volume("backing/a.txt"), "on the share");
        put(volume("backing/a.avi"), "RIFF");
        QVERIFY(QFile::link(point, volume("link")));
        Share share(volume("backing"), point, "ana@srv:/photos");
        if (!share.mounted()) QSKIP("no FUSE drive could be mounted here");
        drives::setTable({{'C', m_volumes->path(), {}}});
        stalls::setDeadline(1000);
        media::setPlayerFactory([] { return std::make_unique<SilentPlayer>(); });
        const auto restore = qScopeGuard([] {
            stalls::setDeadline(0);
            media::setPlayerFactory(nullptr);
        });
        Form1& f = freshWindow();
        DriveView& pane = f.Pane(1);
        if (road == "refresh") testsupport::showFolder(1, "C:\\link");

        const auto told = [this] {
            QCoreApplication::processEvents(); // a notice comes after the step
            int n = 0;
            for (const QString& prompt : m_boxes->prompts())
                n += prompt.contains("C:\\share is not answering") ? 1 : 0;
            m_boxes->clear();
            return n;
        };
        const std::map<QString, std::function<QString()>> roads = {
            {"folders",
             [&] {
                 pane.dir->setPath("C:\\link");
                 return pane.dir->folderAt(pane.dir->ListCount() - 1).section('\\', -1);
             }},
            {"files",
             [&] {
                 pane.file->setPath("C:\\link");
                 return testsupport::entries(pane.file).join(' ');
             }},
            {"refresh",
             [&] {
                 pane.dir->Refresh();
                 pane.file->Refresh();
                 const QString shown =
                     (testsupport::entries(pane.file) +
                      QStringList{pane.dir->folderAt(pane.dir->ListCount() - 1).section('\\', -1)})
                         .join(' ');
                 const int n = told();
                 if (n == 0) return shown;
                 if (shown == "link" && n == 1) return QStringLiteral("nothing, told once");
                 return shown + ", told " + QString::number(n);
             }},
            {"holding",
             [&] {
                 pane.dir->setPath("C:\\");
                 QStringList rows;
                 for (int i = 1; i < pane.dir->ListCount(); ++i)
                     rows.append(pane.dir->folderAt(i).mid(3));
                 return rows.join(' ');
             }},
            {"animation",
             [] {
                 comctl::InitCommonControls();
                 const win::HWND h =
                     win::CreateWindowExA(0, "SysAnimate32", "", 0, 0, 0, 100, 100, 0, 0, 0, 0);
                 const qintptr opened = win::SendMessageA(h, win::ACM_OPENA, 0, "C:\\link\\a.avi");
                 delete win::widgetOf(h);
                 return QString::number(opened);
             }},
        };
        const auto take = [&] { return testsupport::stallVerdict(roads.at(road), "C:\\share"); };

        const pid_t program = share.program();
        QVERIFY(program > 0);
        const testsupport::WhileStopped stopped = testsupport::takeWhileStopped(program, take);
        QVERIFY(stopped.stopped);
        QCOMPARE(stopped.got, whenStopped);
        QVERIFY2(stopped.ms < 10000, qPrintable(QString::number(stopped.ms)));
        QCOMPARE(stalls::workersRunning(), 0);
        told();
        QCOMPARE(take(), whenAnswering);
    }

    void aShareReplacedAtItsFolder()
    {
        if (::geteuid() != 0) QSKIP("a drive is mounted only as the superuser");
        volumes::setStatxAnswers(volumes::StatxAnswers::WithoutUniqueMountIds);
        for (const QString which : {"one", "two"}) {
            QDir().mkpath(volume(which + "/photos"));
            put(volume(which + "/photos/a.txt"), which.toUtf8());
        }
        const QString point = volume("SHARE");
        auto share = std::make_unique<Share>(volume("one"), point, "ana@srv:/one");
        if (!share->mounted()) QSKIP("no FUSE drive could be mounted here");
        tableFromMounts();
        QVERIFY(drives::find('D') && drives::find('D')->hostRoot == point);
        const QList<HeldPath> held{
            HeldPath("D:\\photos\\a.txt"),
            HeldPath("C:" + QString(point).replace('/', '\\') + "\\photos\\a.txt")};
        const auto reads = [](const HeldPath& file) {
            try {
                return fs::openForReading(file)->readAll();
            } catch (const FileError& e) {
                return QByteArray::number(e.number());
            }
        };
        for (const HeldPath& file : held)
            QCOMPARE(reads(file), QByteArray("one"));

        share.reset();
        share = std::make_unique<Share>(volume("two"), point, "bob@srv:/two");
        QVERIFY(share->mounted());
        drives::tableWatch().check();
        for (const HeldPath& file : held)
            QCOMPARE(reads(file), QByteArray::number(ErrDeviceUnavailable));

        share.reset();
        share = std::make_unique<Share>(volume("one"), point, "ana@srv:/one");
        QVERIFY(share->mounted());
        drives::tableWatch().check();
        for (const HeldPath& file : held)
            QCOMPARE(reads(file), QByteArray("one"));
    }

    // A stick taken out lazily while a step holds a folder of it open: the
    // descriptor still reaches its files, but the mount is in no table, and
    // the step is refused as for a stick that is not there.
    void aDescriptorOnAStickTakenOutIsRefused()
    {
        if (::geteuid() != 0) QSKIP("a volume is mounted only as the superuser");
        Tmpfs stick(volume("STICK"));
        if (!stick.mounted()) QSKIP("no volume could be mounted here");
        QDir().mkpath(volume("STICK/photos"));
        tableFromMounts();
        const HeldPath folder("D:\\photos");
        const int fd = ::open(QFile::encodeName(volume("STICK/photos")).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        folder.checkOpened(fd);
        QVERIFY(::umount2(QFile::encodeName(volume("STICK")).constData(), MNT_DETACH) == 0);
        int number = 0;
        try {
            folder.checkOpened(fd);
        } catch (const FileError& e) {
            number = e.number();
        }
        ::close(fd);
        QCOMPARE(number, int(ErrDeviceUnavailable));
    }

    // Mount changes are taken together: one change or a burst of them, told
    // before the watch's delay ends, cost one reading of the table (each
    // reading asks the identity of every drive's volume once, C:'s too).
    void aBurstOfChangesIsOneReading_data()
    {
        QTest::addColumn<int>("changes");
        QTest::newRow("one change") << 1;
        QTest::newRow("a burst of 200 changes") << 200;
    }

    void aBurstOfChangesIsOneReading()
    {
        QFETCH(int, changes);
        int readings = 0;
        volumes::setSource([&](const QString& root) {
            if (root == "/") ++readings;
            return "id:" + root.toUtf8();
        });
        QByteArray text = mountInfo({});
        mounts::setTableSource([&] { return text; });
        tableFromMounts();
        QSignalSpy changed(&drives::tableWatch(), &drives::TableWatch::changed);
        readings = 0;
        for (int i = 1; i <= changes; ++i) {
            // Sticks plugged in and pulled, among mounts elsewhere.
            text =
                mountInfo({i % 2 ? volume("a") : volume("b"), "/elsewhere/" + QString::number(i)});
            drives::tableWatch().noteChange();
        }
        text = mountInfo({volume("a"), volume("b")});
        drives::tableWatch().noteChange();
        QVERIFY(changed.wait(10000));
        QCOMPARE(readings, 1);
        QCOMPARE(lettersOf(drives::table()).remove(m_volumes->path() + '/'), QString("D=a E=b"));
    }

    // A stick shows in the lists while other mounts change all the time:
    // the changes that keep coming never put the reading off.
    void aStickShowsWhileMountsChangeAllTheTime()
    {
        QStringList points;
        int tick = 0;
        QByteArray text = mountInfo({});
        mounts::setTableSource([&] { return text; });
        tableFromMounts();
        ctl::DriveListBox list(nullptr, "Drive1");
        QTimer churn;
        churn.setInterval(2);
        connect(&churn, &QTimer::timeout, this, [&] {
            text = mountInfo(points + QStringList{"/elsewhere/" + QString::number(++tick % 2)});
            drives::tableWatch().noteChange();
        });
        churn.start();
        QTRY_VERIFY(tick > 20);
        points = {volume("stick")};
        QTRY_COMPARE_WITH_TIMEOUT(offered(&list), (QStringList{"c: [/]", "d: [stick]"}), 10000);
        QVERIFY(churn.isActive());
    }
};

QTEST_MAIN(TstDrives)
#include "tst_drives.moc"
