// The Open and Save dialogs: what they list, how they take what the user
// types, the keyboard, and that a drive that does not answer holds none of
// them up.
#include "testsupport.h"

#include "editor/module1.h"
#include "editor/module2.h"
#include "editor/textpad.h"
#include "mainwindow/form1.h"
#include "pictureview/realview.h"
#include "platform/drives.h"
#include "platform/filedialog.h"
#include "platform/stalls.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QtTest>

#include <csignal>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <sys/time.h>

using namespace testsupport;

namespace {

void finishDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool put(const QString& host, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(host).path());
    QFile f(host);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The dialog as the control sets it up.
std::unique_ptr<plat::FileDialog> makeDialog(bool save, const QString& fileName,
                                             const QString& initDir = {},
                                             const QString& filter = {}, int filterIndex = 1)
{
    plat::CommonDialog dlg;
    dlg.FileName = fileName;
    dlg.InitDir = initDir;
    dlg.Filter = filter;
    dlg.FilterIndex = filterIndex;
    return std::make_unique<plat::FileDialog>(dlg, save);
}

// A share of the test's own (tests/latefs.c) as drive D:, mounted on a
// folder of C: as well (C:\share), with a link from C: into it
// (C:\toShare): a folder of C: holds both roads onto the share.
struct ShareFixture {
    QTemporaryDir dir;
    QString c, store, point;
    std::optional<LateDrive> share;

    ShareFixture()
    {
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        c = root + "/c";
        store = root + "/store";
        point = c + "/share";
        for (const QString& folder : {store + "/sub", point, c + "/Pics"})
            QDir().mkpath(folder);
        put(store + "/a.txt", "on the share\n");
        put(c + "/doc.txt", "local\n");
        writeBitmap(c + "/Pics/a.bmp", 4, 4, qRgb(255, 0, 0));
        writeBitmap(c + "/Pics/b.bmp", 6, 6, qRgb(0, 0, 255));
        QFile::link(point + "/sub", c + "/toShare");
        share.emplace(store, point, 1 << 20);
        plat::drives::setTable({{'C', c, QString()}, {'D', point, QString()}});
        plat::drives::setCurrentFolder("C:\\");
    }
};

} // namespace

class TstFileDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDrives> m_drives;
    std::unique_ptr<RecordingMessageBoxes> m_boxes;

  private slots:
    void initTestCase() { testsupport::isolateEnvironment(); }
    void init()
    {
        m_drives = std::make_unique<TempDrives>(2);
        m_boxes = std::make_unique<RecordingMessageBoxes>();
    }
    void cleanup()
    {
        Module1::TextChanged = false;
        RealView::UnloadIfLoaded();
        Textpad::UnloadIfLoaded();
        Form1::UnloadIfLoaded();
        finishDeletes();
        m_boxes.reset();
        m_drives.reset();
    }

    // The folder's sub-folders and the files its filter lets through, as the
    // file lists match them (without case, "*.*" also names without a dot),
    // hidden names left out; a link is what it leads to, and what is neither
    // a file nor a folder is not listed.
    void listsAsTheFileListsDo_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("names");
        const QString textOrAll = "Text (*.txt)|*.txt|All Files (*.*)|*.*";
        QTest::newRow("text") << textOrAll << 1 << QStringList{"Sub", "a.txt", "B.TXT", "link.txt"};
        QTest::newRow("all files")
            << textOrAll << 2 << QStringList{"Sub", "a.txt", "B.TXT", "c.log", "d", "link.txt"};
        QTest::newRow("two patterns") << "Logs and text|*.log;*.txt" << 1
                                      << QStringList{"Sub", "a.txt", "B.TXT", "c.log", "link.txt"};
        QTest::newRow("no filter")
            << "" << 1 << QStringList{"Sub", "a.txt", "B.TXT", "c.log", "d", "link.txt"};
    }
    void listsAsTheFileListsDo()
    {
        QFETCH(QString, filter);
        QFETCH(int, index);
        QFETCH(QStringList, names);
        for (const char* name : {"a.txt", "B.TXT", "c.log", "d", ".hidden.txt", ".Hid\\x.txt"})
            m_drives->write(QString("C:\\f\\") + name);
        m_drives->mkdir("C:\\f\\Sub");
        const QString f = m_drives->hostPath("C:\\f");
        QVERIFY(QFile::link(f + "/a.txt", f + "/link.txt"));
        QCOMPARE(::mkfifo(QFile::encodeName(f + "/pipe.txt").constData(), 0600), 0);

        auto fd = makeDialog(false, {}, "C:\\f", filter, index);
        QCOMPARE(fd->folder(), QString("C:\\f"));
        QCOMPARE(fd->message(), QString());
        QCOMPARE(fd->names(), names);
        QCOMPARE(fd->filterIndex(), index);
    }

    // Each row reads its size, type and date; a folder has no size.
    void rowsShowTheirDetails()
    {
        m_drives->write("C:\\f\\a.txt", QByteArray(1500, 'x'));
        m_drives->mkdir("C:\\f\\Sub");
        const QDateTime when(QDate(2021, 3, 4), QTime(5, 6, 7));
        const timeval times[2] = {{when.toSecsSinceEpoch(), 0}, {when.toSecsSinceEpoch(), 0}};
        QCOMPARE(::utimes(QFile::encodeName(m_drives->hostPath("C:\\f\\a.txt")).constData(), times),
                 0);

        auto fd = makeDialog(false, {}, "C:\\f");
        auto* list = fd->findChild<QTreeWidget*>("files");
        QVERIFY(list);
        QCOMPARE(list->topLevelItemCount(), 2);
        const QTreeWidgetItem* folder = list->topLevelItem(0);
        const QTreeWidgetItem* file = list->topLevelItem(1);
        QCOMPARE(folder->text(0), QString("Sub"));
        QCOMPARE(folder->text(1), QString());
        QCOMPARE(folder->text(2), QString("Folder"));
        QCOMPARE(file->text(0), QString("a.txt"));
        QCOMPARE(file->text(1), QLocale::system().formattedDataSize(1500));
        QVERIFY(!file->text(2).isEmpty());
        QCOMPARE(file->text(3), QLocale::system().toString(when, QLocale::ShortFormat));
    }

    // It opens on the file named (its folder, the name offered and its row
    // current), else in the folder named, else in the current folder.
    void startsWhereTheCallerSays_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("initDir");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("offered");
        QTest::newRow("a file") << "C:\\Docs\\a.txt"
                                << ""
                                << "C:\\Docs"
                                << "a.txt";
        QTest::newRow("a new name") << "C:\\Docs\\new.txt"
                                    << ""
                                    << "C:\\Docs"
                                    << "new.txt";
        QTest::newRow("a folder") << "C:\\Docs\\Sub"
                                  << ""
                                  << "C:\\Docs\\Sub"
                                  << "";
        QTest::newRow("the first folder") << ""
                                          << "D:\\Init"
                                          << "D:\\Init"
                                          << "";
        QTest::newRow("a file before the folder") << "C:\\Docs\\a.txt"
                                                  << "D:\\Init"
                                                  << "C:\\Docs"
                                                  << "a.txt";
        QTest::newRow("nothing named") << ""
                                       << ""
                                       << "C:\\Cur"
                                       << "";
        QTest::newRow("a letter with no drive") << "Q:\\x.txt"
                                                << ""
                                                << "C:\\Cur"
                                                << "";
    }
    void startsWhereTheCallerSays()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, initDir);
        QFETCH(QString, folder);
        QFETCH(QString, offered);
        m_drives->write("C:\\Docs\\a.txt");
        m_drives->write("C:\\Docs\\b.txt");
        m_drives->mkdir("C:\\Docs\\Sub");
        m_drives->mkdir("D:\\Init");
        m_drives->mkdir("C:\\Cur");
        plat::drives::setCurrentFolder("C:\\Cur");

        for (const bool save : {false, true}) {
            auto fd = makeDialog(save, fileName, initDir);
            QCOMPARE(fd->folder(), folder);
            QCOMPARE(fd->fileName(), offered);
            QCOMPARE(fd->message(), QString());
            const QTreeWidgetItem* current = fd->findChild<QTreeWidget*>("files")->currentItem();
            QCOMPARE(current ? current->text(0) : QString(), offered == "a.txt" ? offered : "");
        }
    }

    // Open (Save) takes what is typed: a name in the folder, a path from
    // the drive's root or upwards, a full Windows path; a folder is opened,
    // a pattern filters. Open takes only a file that is there; Save asks
    // before a file is replaced and needs the folder to be there; what
    // stands in the way is told.
    void takesWhatIsTyped_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("answer"); // to a question, if one comes
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("folder"); // where the dialog is then
        QTest::addColumn<QString>("told");
        QTest::addColumn<QStringList>("names"); // what it lists then, where it matters

        const QStringList none;
        QTest::newRow("open, a name") << false << "a.txt" << 0 << "C:\\f\\a.txt"
                                      << "C:\\f"
                                      << "" << none;
        QTest::newRow("open, a name not there")
            << false << "nope.txt" << 0 << ""
            << "C:\\f"
            << "C:\\f\\nope.txt\nFile not found.\nCheck the file name and try again." << none;
        QTest::newRow("open, a path of another drive")
            << false << "D:\\x\\b.txt" << 0 << "D:\\x\\b.txt"
            << "C:\\f"
            << "" << none;
        QTest::newRow("open, from the drive's root")
            << false << "\\other.txt" << 0 << "C:\\other.txt"
            << "C:\\f"
            << "" << none;
        QTest::newRow("open, upwards") << false << "..\\other.txt" << 0 << "C:\\other.txt"
                                       << "C:\\f"
                                       << "" << none;
        QTest::newRow("open, a folder's name") << false << "Sub" << 0 << ""
                                               << "C:\\f\\Sub"
                                               << "" << QStringList{"in.txt"};
        QTest::newRow("open, a folder of another drive") << false << "d:\\x" << 0 << ""
                                                         << "D:\\x"
                                                         << "" << QStringList{"b.txt"};
        QTest::newRow("open, a letter with no drive") << false << "Q:\\x.txt" << 0 << ""
                                                      << "C:\\f"
                                                      << "Q:\\x.txt\nDevice not available" << none;
        QTest::newRow("open, a pattern") << false << "*.LOG" << 0 << ""
                                         << "C:\\f"
                                         << "" << QStringList{"Sub", "c.log"};
        QTest::newRow("save, a new name") << true << "new.txt" << 0 << "C:\\f\\new.txt"
                                          << "C:\\f"
                                          << "" << none;
        QTest::newRow("save over a file, yes")
            << true << "a.txt" << int(plat::vbYes) << "C:\\f\\a.txt"
            << "C:\\f"
            << "C:\\f\\a.txt already exists.\nDo you want to replace it?" << none;
        QTest::newRow("save over a file, no")
            << true << "a.txt" << int(plat::vbNo) << ""
            << "C:\\f"
            << "C:\\f\\a.txt already exists.\nDo you want to replace it?" << none;
        QTest::newRow("save into a folder not there")
            << true << "Gone\\x.txt" << 0 << ""
            << "C:\\f"
            << "C:\\f\\Gone\\x.txt\nPath does not exist.\nCheck the path and try again." << none;
    }
    void takesWhatIsTyped()
    {
        QFETCH(bool, save);
        QFETCH(QString, typed);
        QFETCH(int, answer);
        QFETCH(QString, choice);
        QFETCH(QString, folder);
        QFETCH(QString, told);
        QFETCH(QStringList, names);
        m_drives->write("C:\\f\\a.txt");
        m_drives->write("C:\\f\\c.log");
        m_drives->write("C:\\f\\Sub\\in.txt");
        m_drives->write("C:\\other.txt");
        m_drives->write("D:\\x\\b.txt");
        if (answer) m_boxes->answers << answer;

        auto fd = makeDialog(save, {}, "C:\\f", "Text|*.txt|All Files|*.*");
        fd->setFileName(typed);
        fd->take();
        QCOMPARE(fd->choice(), choice);
        QCOMPARE(fd->result(), choice.isEmpty() ? QDialog::Rejected : QDialog::Accepted);
        QCOMPARE(fd->folder(), folder);
        QCOMPARE(m_boxes->prompts(), told.isEmpty() ? QStringList() : QStringList{told});
        if (!names.isEmpty()) QCOMPARE(fd->names(), names);
    }

    // A folder that cannot be read says why above the list, and the next
    // folder that can be read says nothing.
    void aFolderThatCannotBeReadSaysWhy_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("told");
        QTest::newRow("not there") << "C:\\gone"
                                   << "C:\\gone cannot be read: Path not found.";
        QTest::newRow("not to be read") << "C:\\locked"
                                        << "C:\\locked cannot be read: Permission denied.";
        QTest::newRow("a letter with no drive") << "Q:\\"
                                                << "Q:\\ cannot be read: Device not available.";
    }
    void aFolderThatCannotBeReadSaysWhy()
    {
        QFETCH(QString, folder);
        QFETCH(QString, told);
        m_drives->write("C:\\locked\\a.txt");
        QVERIFY(
            QFile::setPermissions(m_drives->hostPath("C:\\locked"), QFileDevice::Permissions()));
        auto fd = makeDialog(false, "C:\\");
        testsupport::PermissionsBind bind;
        if (!bind.active()) QSKIP(qPrintable(bind.why()));
        fd->openFolder(folder);
        QCOMPARE(fd->folder(), folder);
        QCOMPARE(fd->message(), told);
        QCOMPARE(fd->names(), QStringList());
        fd->openFolder("C:\\");
        QCOMPARE(fd->message(), QString());
        QCOMPARE(fd->names(), QStringList{"locked"});
    }

    // The keyboard starts in the file name; Tab goes round the controls in
    // the order they are read, top to bottom.
    void tabGoesRoundInOrder()
    {
        m_drives->write("C:\\f\\a.txt");
        auto fd = makeDialog(false, "C:\\f\\a.txt");
        fd->show();
        fd->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fd.get()));
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("fileName"));
        QStringList visited;
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, QStringList({"fileType", "ok", "cancel", "lookIn", "up", "drives",
                                       "files", "fileName"}));
    }

    // Enter opens what is current: in the file name field the name typed,
    // in the list the row (a folder is gone into, a file taken); Backspace
    // in the list goes up a folder; Esc cancels.
    void keysDoWhatTheySay_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("choice"); // empty: still open, or cancelled
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("open");
        QTest::newRow("Enter in the file name") << "type a.txt, Enter"
                                                << "C:\\f\\a.txt"
                                                << "C:\\f" << false;
        QTest::newRow("Enter on a folder row") << "list, Enter"
                                               << ""
                                               << "C:\\f\\Sub" << true;
        QTest::newRow("Enter on a file row") << "list, Down, Enter"
                                             << "C:\\f\\a.txt"
                                             << "C:\\f" << false;
        QTest::newRow("Backspace in the list") << "list, Backspace"
                                               << ""
                                               << "C:\\" << true;
        QTest::newRow("Esc") << "Esc"
                             << ""
                             << "C:\\f" << false;
    }
    void keysDoWhatTheySay()
    {
        QFETCH(QString, keys);
        QFETCH(QString, choice);
        QFETCH(QString, folder);
        QFETCH(bool, open);
        m_drives->write("C:\\f\\a.txt");
        m_drives->mkdir("C:\\f\\Sub");
        auto fd = makeDialog(false, {}, "C:\\f");
        fd->show();
        fd->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fd.get()));
        auto* name = fd->findChild<QLineEdit*>("fileName");
        auto* list = fd->findChild<QTreeWidget*>("files");
        for (const QString& step : keys.split(", ")) {
            QWidget* at = QApplication::focusWidget();
            if (step.startsWith("type ")) {
                QTest::keyClicks(name, step.mid(5));
            } else if (step == "list") {
                list->setFocus(Qt::TabFocusReason);
                QTRY_COMPARE(QApplication::focusWidget(), list);
            } else if (step == "Enter") {
                QTest::keyClick(at, Qt::Key_Return);
            } else if (step == "Down") {
                QTest::keyClick(at, Qt::Key_Down);
            } else if (step == "Backspace") {
                QTest::keyClick(at, Qt::Key_Backspace);
            } else if (step == "Esc") {
                QTest::keyClick(at, Qt::Key_Escape);
            }
        }
        QCOMPARE(fd->choice(), choice);
        QCOMPARE(fd->folder(), folder);
        QCOMPARE(fd->isVisible(), open);
        if (!open) QCOMPARE(fd->result(), choice.isEmpty() ? QDialog::Rejected : QDialog::Accepted);
    }

    // When the dialog closes, the window that raised it has the keyboard
    // again, on the control that had it, whichever window the window
    // manager hands it to meanwhile.
    void theKeyboardGoesBackWhenTheDialogCloses_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("cancelled") << "";
        QTest::newRow("a file chosen") << "C:\\saved.txt";
    }
    void theKeyboardGoesBackWhenTheDialogCloses()
    {
        QFETCH(QString, answer);
        Textpad& pad = Textpad::get();
        pad.Show();
        pad.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&pad));
        pad.txtNote->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), pad.txtNote);
        QWidget elsewhere;
        bool dialogHadIt = false, elsewhereHadIt = false;
        InspectedFileDialogs dialogs;
        dialogs.before = [&](plat::FileDialog& fd) {
            fd.show();
            fd.activateWindow();
            dialogHadIt = QTest::qWaitForWindowActive(&fd);
            fd.hide();
            elsewhere.show();
            elsewhere.activateWindow();
            elsewhereHadIt = QTest::qWaitForWindowActive(&elsewhere);
        };
        dialogs.answers << answer;
        pad.mnuFileSaveAs_Click();
        QCOMPARE(dialogs.seen.size(), 1);
        QVERIFY(dialogHadIt && elsewhereHadIt);
        QTRY_COMPARE(QApplication::activeWindow(), &pad);
        QTRY_COMPARE(QApplication::focusWidget(), pad.txtNote);
    }

    // With the share's program stopped, the dialogs of the editor and of
    // View Graphic come up within the deadline, on C: or on the share,
    // name the share in their drive list, say that it is not answering when
    // it is gone to (as D: or through C:), list C: (the share's folder on
    // it a folder, the link into it left out) and take a file of C:.
    void aStoppedShareHoldsUpNoDialog_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("document"); // what the window holds
        QTest::addColumn<QString>("opensOn");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("onC"); // what C:\ lists, through the window's filter
        QTest::newRow("Save As, a document of C:")
            << "save as"
            << "C:\\doc.txt"
            << "C:\\"
            << "C:\\saved.txt" << QStringList{"Pics", "share", "doc.txt"};
        QTest::newRow("Save As, a document of the share")
            << "save as"
            << "D:\\a.txt"
            << "D:\\"
            << "C:\\saved.txt" << QStringList{"Pics", "share", "doc.txt"};
        QTest::newRow("View Graphic's Open") << "view graphic"
                                             << "C:\\Pics\\a.bmp"
                                             << "C:\\Pics"
                                             << "C:\\Pics\\b.bmp" << QStringList{"Pics", "share"};
    }
    void aStoppedShareHoldsUpNoDialog()
    {
        QFETCH(QString, road);
        QFETCH(QString, document);
        QFETCH(QString, opensOn);
        QFETCH(QString, answer);
        QFETCH(QStringList, onC);
        ShareFixture fixture;
        if (!fixture.share->mounted()) QSKIP(qPrintable(fixture.share->why()));
        const int program = fixture.share->program();
        QVERIFY(program > 0);
        const auto resume = qScopeGuard([program] { ::kill(program, SIGCONT); });
        plat::stalls::setDeadline(1000);
        const auto deadline = qScopeGuard([] { plat::stalls::setDeadline(0); });
        if (road == "save as") {
            QVERIFY(Module2::LoadTextFile(document));
            Textpad::get().CMDialog1.FileName = document;
        } else {
            QVERIFY(pickFile(1, "C:\\Pics", "a.bmp"));
        }

        InspectedFileDialogs dialogs;
        QElapsedTimer clock;
        qint64 shownAfter = -1;
        QStringList listedOnC, onShare, throughC;
        QString shareSays, cSays;
        qint64 slowest = 0;
        dialogs.before = [&](plat::FileDialog& fd) {
            shownAfter = clock.elapsed();
            const auto go = [&](const QString& folder, QStringList& names, QString* says) {
                QElapsedTimer step;
                step.start();
                fd.openFolder(folder);
                slowest = qMax(slowest, step.elapsed());
                names = fd.names();
                if (says) *says = fd.message();
            };
            go("D:\\", onShare, &shareSays);
            go("C:\\share", throughC, nullptr);
            go("C:\\", listedOnC, &cSays);
        };
        dialogs.answers << answer;
        QVERIFY(testsupport::stopProcess(program));
        clock.start();
        if (road == "save as")
            Textpad::get().mnuFileSaveAs_Click();
        else
            Form1::get().mnuBmp_Click();

        QCOMPARE(dialogs.seen.size(), 1);
        const InspectedFileDialogs::Seen& seen = dialogs.seen.first();
        QVERIFY2(shownAfter < 3000, qPrintable(QString::number(shownAfter)));
        QVERIFY2(slowest < 3000, qPrintable(QString::number(slowest)));
        QCOMPARE(seen.folder, opensOn);
        QCOMPARE(seen.drives, QStringList({"c: [c]", "d: [share]"}));
        QCOMPARE(seen.message.contains("not answering"), opensOn.startsWith("D:"));
        QVERIFY2(shareSays.startsWith("Drive D: [share] is not answering"), qPrintable(shareSays));
        QCOMPARE(onShare, QStringList());
        QCOMPARE(throughC, QStringList());
        QCOMPARE(cSays, QString());
        QCOMPARE(listedOnC, onC);
        if (road == "save as") {
            QCOMPARE(Textpad::get().Caption(), answer);
            QVERIFY(contents(fixture.c + "/saved.txt")
                        .startsWith(document.startsWith("C:") ? "local\n" : "on the share\n"));
        } else {
            RealView* v = RealView::instanceIfLoaded();
            QVERIFY(v);
            QCOMPARE(v->CommonDialog1.FileName, answer);
        }

        QCOMPARE(::kill(program, SIGCONT), 0);
        QTRY_COMPARE_WITH_TIMEOUT(plat::stalls::workersRunning(), 0, 30000);
    }

    // A share that answers is listed as any drive is, through its letter,
    // through its folder on C: and through a link.
    void aShareThatAnswersIsListed()
    {
        ShareFixture fixture;
        if (!fixture.share->mounted()) QSKIP(qPrintable(fixture.share->why()));
        auto fd = makeDialog(false, "D:\\a.txt");
        QCOMPARE(fd->folder(), QString("D:\\"));
        QCOMPARE(fd->message(), QString());
        QCOMPARE(fd->names(), QStringList({"sub", "a.txt"}));
        fd->openFolder("C:\\share");
        QCOMPARE(fd->names(), QStringList({"sub", "a.txt"}));
        fd->openFolder("C:\\");
        QCOMPARE(fd->names(), QStringList({"Pics", "share", "toShare", "doc.txt"}));
    }
};

QTEST_MAIN(TstFileDialog)
#include "tst_filedialog.moc"
