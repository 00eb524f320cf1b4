// The drive table the program makes from the mount table, and the panes'
// drive lists, while volumes are mounted and taken out.
#include "mainwindow/form1.h"
#include "testsupport.h"

#include "controls/filecontrols.h"
#include "platform/drives.h"
#include "platform/fileerror.h"
#include "platform/filesys.h"
#include "platform/mounts.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/mount.h>
#include <unistd.h>

using namespace plat;

namespace {

// A mount table's text as /proc/self/mountinfo gives it, one line a point
// (host paths in the platform's text form), blanks, tabs, line breaks and
// backslashes escaped as the kernel escapes them; each mounted from its
// device (by default /dev/sdb1).
QByteArray mountInfo(const QStringList& points, const QList<QByteArray>& devices = {})
{
    QByteArray text = "21 1 0:20 / / rw,relatime - ext4 /dev/sda1 rw\n"
                      "22 21 0:21 / /proc rw,relatime - proc proc rw\n"
                      "23 21 0:22 / /mnt rw,relatime - tmpfs tmpfs rw\n";
    int id = 40;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QString& p = points[i];
        QByteArray point;
        for (const char c : drives::hostBytes(p)) {
            if (c == ' ' || c == '\t' || c == '\n' || c == '\\')
                point += '\\' + QByteArray::number(uchar(c), 8).rightJustified(3, '0');
            else
                point += c;
        }
        text += QByteArray::number(id++) + " 21 8:1 / " + point + " rw,relatime - vfat " +
                devices.value(i, "/dev/sdb1") + " rw\n";
    }
    return text;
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

// A folder reading's times as a volume whose top folder keeps none shows
// them (FAT): the same for every stick.
void timesOfNoTimes(qint64& ctime, qint64& mtime)
{
    ctime = mtime = 1000000000;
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
        Form1::UnloadIfLoaded();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        mounts::setTableSource({});
        drives::setVolumeSource({});
        fs::setFolderStampHook(nullptr);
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
        drives::setVolumeSource([&](const QString& root) { return identities.value(root); });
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

    // Two sticks of one label, swapped under a pane, each show their own
    // files, though the second may be given the first one's numbers and its
    // top folder keeps no times.
    void sticksOfOneLabelSwapped()
    {
        if (::geteuid() != 0) QSKIP("a volume is mounted only as the superuser");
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
        QCOMPARE(f.FileBox4->ListCount(), 1);
        QCOMPARE(f.FileBox4->List(0), QString("second stick.txt"));
        f.DirBox4->RefreshIfChanged();
        QCOMPARE(f.Drive4->Drive(), QString("d: [STICK]"));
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
        drives::setVolumeSource([&](const QString& root) {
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
