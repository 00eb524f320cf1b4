// The search window and the deep-search window: the walk over temporary
// drives, Stop, Clear and Exit, and the commands on the results (copy list,
// Run, Print to a PDF file, View Text, the pop-up menu).
#include "testsupport.h"

#include "editor/module1.h"
#include "editor/textpad.h"
#include "filesearch/dig.h"
#include "filesearch/form3.h"
#include "filesearch/module1_search.h"
#include "mainwindow/form1.h"
#include "platform/app.h"
#include "platform/clipboard.h"
#include "platform/commondialog.h"
#include "platform/drives.h"
#include "platform/fileerror.h"
#include "platform/folderobject.h"
#include "platform/mounts.h"
#include "platform/volumes.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

#include <fcntl.h>
#include <functional>
#include <memory>
#include <unistd.h>

using testsupport::RecordingMessageBoxes;
using testsupport::RecordingProcesses;
using testsupport::TempDrives;

namespace {

using testsupport::entries;

// Runs a step each time the list gains an entry (n counts the entries
// added so far), inside the walk's own yield, as a user's click between two
// steps would.
class OnEntry : public QObject {
  public:
    // Keeps the step and counts insertions into the list's model; the connection has this object
    // as its context, so it ends when the watcher goes out of scope at the end of a test.
    OnEntry(ctl::ListBox* list, std::function<void(int n)> step) : m_step(std::move(step))
    {
        // The count goes up once per rowsInserted signal, so rows inserted in one batch count
        // once; init sets the frame time to zero so each entry arrives by itself.
        connect(list->model(), &QAbstractItemModel::rowsInserted, this, [this] {
            const int n = ++m_added;
            // The step is posted rather than run inside the model's signal, so it runs on the next
            // pass of the event loop that the walk lets through. n is captured by value, so a step
            // sees its own count even when several are queued.
            QTimer::singleShot(0, this, [this, n] { m_step(n); });
        });
    }

  private:
    // The test's action, given the running count of insertions.
    std::function<void(int)> m_step;
    // Insertion signals seen so far; the first entry gives n = 1.
    int m_added = 0;
};

// A control's own Enabled; the search window is laid out disabled.
bool enabled(const QWidget* w)
{
    // WA_ForceDisabled is set only by setEnabled(false) on the widget itself, so a button reads as
    // enabled here even while its whole window is disabled and isEnabled() would say false.
    return !w->testAttribute(Qt::WA_ForceDisabled);
}

// Returns the PDF's text as pdftotext lays it out, written to standard output by the "-" argument;
// print skips before calling this if the tool is not installed.
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    // Waits at most ten seconds; whatever was written to standard output by then is what comes
    // back.
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Each test starts with two fresh temporary drives and a fresh message-box recorder from init, and
// cleanup unloads every window before they go, so no walk, list or box carries over to the next
// test.
class TstFileSearch : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDrives> m_drives;
    // Records each message and input box in order, and hands out inputAnswers in turn to the input
    // boxes.
    std::unique_ptr<RecordingMessageBoxes> m_boxes;
    // Every menu that a window asked to pop up, in order, as caught by the hook set in
    // initTestCase.
    QList<QMenu*> m_popups;

    Dig& dig() { return Dig::get(); }

    // Fills in the folder, the name and the subfolder box, then presses Start Search; the press
    // returns only when the walk has ended, so a caller can check the lists and the count message
    // right after it.
    void search(const QString& folder, const QString& pattern, bool subFolders)
    {
        dig().txtvalue->setText(folder);
        dig().textval->setText(pattern);
        dig().Check1->setChecked(subFolders);
        dig().Command2->Press();
    }

    // C:\T with files, a hidden file, a folder named like a match and a
    // subtree two deep; one file at the root of C:.
    void writeTree()
    {
        // The folder C:\T\c.txt has a name that *.txt would match, yet no walk in these tests
        // lists it: only files are results, and its inner.doc shows up in *.doc walks.
        for (const char* p :
             {"C:\\root.doc", "C:\\T\\a.txt", "C:\\T\\B.TXT", "C:\\T\\.hidden.txt",
              "C:\\T\\notes.doc", "C:\\T\\sub1\\d.txt", "C:\\T\\sub1\\deep\\e.txt",
              "C:\\T\\sub2\\f.txt", "C:\\T\\sub2\\a.txt", "C:\\T\\c.txt\\inner.doc"})
            m_drives->write(p);
    }

  private slots:
    void initTestCase()
    {
        testsupport::isolateEnvironment();
        // Menus are recorded instead of shown, so a right click in selectAllAndThePopUp returns at
        // once rather than waiting in a menu's own loop.
        ctl::VbForm::setPopupHook([this](ctl::VbForm*, QMenu* m) { m_popups.append(m); });
    }
    // The hook captures this object, so it is removed before the test object goes away.
    void cleanupTestCase() { ctl::VbForm::setPopupHook({}); }

    void init()
    {
        // The tests use the drive letters C: and D: on these temporary drives.
        m_drives = std::make_unique<TempDrives>(2);
        m_boxes = std::make_unique<RecordingMessageBoxes>();
        m_popups.clear();
        // The Run tests read the clipboard afterwards, so each test starts with it empty.
        plat::clipboard::Clear();
        // Every yield of a walk shows its entry, so a step can follow each.
        plat::setFrameMs(0);
    }

    void cleanup()
    {
        // The search window is unloaded before the main window, and TextChanged is reset after the
        // text pad so a view in one test does not mark the next one's text as changed.
        Dig::UnloadIfLoaded();
        Form3::UnloadIfLoaded();
        Textpad::UnloadIfLoaded();
        Form1::UnloadIfLoaded();
        Module1::TextChanged = false;
        // Widgets scheduled with deleteLater are deleted now, while the temporary drives they may
        // still refer to exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_boxes.reset();
        m_drives.reset();
        // Back to the normal frame time, in which the lists take rows in batches.
        plat::setFrameMs(-1);
    }

    // --- the walk ---

    void searchLists_data()
    {
        // One row per search: what is typed, whether subfolders are searched, the files expected
        // in listing order, the count message and the progress label's last text.
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("subFolders");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("label");

        QTest::newRow("wildcard, this folder only")
            << "C:\\T"
            << "*.txt" << false << QStringList{"C:\\T\\.hidden.txt", "C:\\T\\a.txt", "C:\\T\\B.TXT"}
            << " 3 files found in 1 directories"
            << "Searching \r\nC:\\T...";
        // Depth first: C:\T's own files in case-blind name order, then each subfolder with its
        // whole subtree (sub1, sub1\deep, sub2). The five folders are T, c.txt, sub1, deep and
        // sub2, and the label ends on sub2, the last walked.
        QTest::newRow("wildcard, with subfolders, depth first")
            << "C:\\T"
            << "*.txt" << true << QStringList{"C:\\T\\.hidden.txt",
                                              "C:\\T\\a.txt",
                                              "C:\\T\\B.TXT",
                                              "C:\\T\\sub1\\d.txt",
                                              "C:\\T\\sub1\\deep\\e.txt",
                                              "C:\\T\\sub2\\a.txt",
                                              "C:\\T\\sub2\\f.txt"}
            << " 7 files found in 5 directories"
            << "Searching \r\nC:\\T\\sub2...";
        QTest::newRow("exact name, with subfolders")
            << "C:\\T"
            << "a.txt" << true << QStringList{"C:\\T\\a.txt", "C:\\T\\sub2\\a.txt"}
            << " 2 files found in 5 directories"
            << "Searching \r\nC:\\T\\sub2...";
        QTest::newRow("question marks, any case")
            << "C:\\T"
            << "?.TXT" << false << QStringList{"C:\\T\\a.txt", "C:\\T\\B.TXT"}
            << " 2 files found in 1 directories"
            << "Searching \r\nC:\\T...";
        QTest::newRow("drive root")
            << "C:\\"
            << "*.doc" << true
            << QStringList{"C:\\root.doc", "C:\\T\\notes.doc", "C:\\T\\c.txt\\inner.doc"}
            << " 3 files found in 6 directories"
            << "Searching \r\nC:\\T\\sub2...";
        // The typed folder shows in capitals on the label, here C:\T\SUB1, while the listed paths
        // keep the case of the folders on disk.
        QTest::newRow("folder typed in small letters")
            << "C:\\T\\sub1"
            << "*.*" << false << QStringList{"C:\\T\\sub1\\d.txt"}
            << " 1 files found in 1 directories"
            << "Searching \r\nC:\\T\\SUB1...";
        // A folder that does not exist still counts as one folder searched.
        QTest::newRow("no such folder")
            << "C:\\Nope"
            << "*.*" << true << QStringList{} << " 0 files found in 1 directories"
            << "Searching \r\nC:\\NOPE...";
        // The check for ":\" ignores the blanks, so the input passes, but the walk uses the text
        // with its blanks and finds nothing; SearchPath keeps the blanks too.
        QTest::newRow("leading blanks: checked trimmed, walked as typed")
            << "   C:\\T"
            << "*.txt" << true << QStringList{} << " 0 files found in 1 directories"
            << "Searching \r\n   C:\\T...";
        // Unlike "  C:  ", which refusedInput shows refused, a tab is not stripped, so the check
        // passes and the walk of that text finds nothing.
        QTest::newRow("a tab around the folder is no blank")
            << "\tC:"
            << "*.*" << false << QStringList{} << " 0 files found in 1 directories"
            << "Searching \r\n\tC:...";
        // "  ab  " is refused, but "\tab" passes the check and matches no file.
        QTest::newRow("a tab around the name is no blank")
            << "C:\\T"
            << "\tab" << false << QStringList{} << " 0 files found in 1 directories"
            << "Searching \r\nC:\\T...";
        // The whole tree is walked, all five folders counted, yet a name with a backslash matches
        // no file name.
        QTest::newRow("a path in the name matches nothing")
            << "C:\\T"
            << "sub1\\*.txt" << true << QStringList{} << " 0 files found in 5 directories"
            << "Searching \r\nC:\\T\\sub2...";
    }
    void searchLists()
    {
        QFETCH(QString, folder);
        QFETCH(QString, pattern);
        QFETCH(bool, subFolders);
        QFETCH(QStringList, found);
        QFETCH(QString, message);
        QFETCH(QString, label);
        writeTree();
        bool hourglassDuringWalk = false;
        // Records whether the hourglass is up at each listed entry; with no entries the step never
        // runs.
        OnEntry watch(dig().List1, [&](int) { hourglassDuringWalk = plat::hourglass(); });
        search(folder, pattern, subFolders);
        QCOMPARE(entries(dig().List1), found);
        // List2 mirrors List1 entry for entry.
        QCOMPARE(entries(dig().List2), found);
        QCOMPARE(m_boxes->prompts(), QStringList{message});
        QCOMPARE(m_boxes->boxes.first().style, int(plat::vbInformation));
        QCOMPARE(dig().Label1->Caption(), label);
        // After a walk that runs to its end the progress label stays up; after Stop it is hidden,
        // as stopDuringTheWalk shows.
        QVERIFY(!dig().Label1->isHidden());
        // Stop is disabled once the walk has ended.
        QVERIFY(!enabled(dig().Command3));
        QVERIFY(!plat::hourglass());
        // Checked only when something was found, since the watcher never runs otherwise.
        if (!found.isEmpty()) QVERIFY(hourglassDuringWalk);
        // The folder and name are kept exactly as typed, blanks and tabs included.
        QCOMPARE(Module1::SearchPath, folder);
        QCOMPARE(Module1::SearchPattern, pattern);
    }

    // The count of files passes 32767, the largest value a 16-bit signed number can hold.
    void countsGoPast32767()
    {
        // Back to rows in batches, so 40000 rows do not each wait for a frame of their own.
        plat::setFrameMs(-1); // rows in batches, as on the screen
        const QString folder = m_drives->hostPath(m_drives->mkdir("C:\\Many"));
        // Empty files are made straight in the host folder with open and close.
        for (int i = 0; i < 40000; ++i) {
            const QByteArray name = QFile::encodeName(folder + QString("/%1.txt").arg(i));
            const int fd = ::open(name.constData(), O_CREAT | O_WRONLY, 0644);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
        search("C:\\Many", "*.txt", false);
        QCOMPARE(m_boxes->prompts(), QStringList{" 40000 files found in 1 directories"});
        QCOMPARE(dig().List1->ListCount(), 40000);
        QCOMPARE(dig().List2->ListCount(), 40000);
        // Name order is string order: "9999.txt" comes last because its fourth character '9' sorts
        // after the '.' of "999.txt", and no name starting with "9999" is longer.
        QCOMPARE(dig().List1->List(39999), QString("C:\\Many\\9999.txt")); // in name order
    }

    // Start Search stays usable during a walk: a second press runs a whole
    // walk of its own, with another folder and pattern, and the first then
    // goes on where it was, with its own pattern, counts and stop signal.
    // Stop pressed in the inner walk stops both.
    void nestedSearchResumesTheOuterWalk_data()
    {
        // Whether Stop is pressed at the inner walk's first entry.
        QTest::addColumn<bool>("stopInner");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("messages"); // the inner walk's first
        // The outer *.txt walk lists .hidden.txt and a.txt, the inner *.doc walk adds notes.doc
        // and c.txt\inner.doc and ends with its count of 2, then the outer one goes on with B.TXT
        // and ends with 7, its own count over its own five folders.
        QTest::newRow("inner walk runs to its end")
            << false
            << QStringList({"C:\\T\\.hidden.txt", "C:\\T\\a.txt", "C:\\T\\notes.doc",
                            "C:\\T\\c.txt\\inner.doc", "C:\\T\\B.TXT", "C:\\T\\sub1\\d.txt",
                            "C:\\T\\sub1\\deep\\e.txt", "C:\\T\\sub2\\a.txt", "C:\\T\\sub2\\f.txt"})
            << QStringList({" 2 files found in 5 directories", " 7 files found in 5 directories"});
        // Stop at notes.doc, the inner walk's first entry, ends the inner walk with 1 file in 1
        // folder and then ends the outer one, still in C:\T, with its 2 files.
        QTest::newRow("Stop in the inner walk")
            << true << QStringList({"C:\\T\\.hidden.txt", "C:\\T\\a.txt", "C:\\T\\notes.doc"})
            << QStringList({" 1 files found in 1 directories", " 2 files found in 1 directories"});
    }
    void nestedSearchResumesTheOuterWalk()
    {
        QFETCH(bool, stopInner);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, messages);
        writeTree();
        bool startUsable = false;
        bool outerKeepsStop = false;
        // Entries 1 and 2 come from the outer walk, 3 and 4 from the inner one, and 5 (B.TXT) from
        // the outer walk again.
        OnEntry watch(dig().List1, [&](int n) {
            if (n == 2) { // the outer walk has listed two files
                startUsable = enabled(dig().Command2);
                search("C:\\T", "*.doc", true);
            } else if (n == 3 && stopInner) {
                dig().Command3->Press();
            } else if (n == 5) { // the outer walk again, after the inner one ended
                // The inner walk's end must not turn off Stop or the hourglass for the outer walk
                // that is still running; with Stop pressed entry 5 never comes, so this stays
                // false.
                outerKeepsStop = enabled(dig().Command3) && plat::hourglass();
            }
        });
        search("C:\\T", "*.txt", true);
        QVERIFY(startUsable);
        QCOMPARE(entries(dig().List1), listed);
        QCOMPARE(entries(dig().List2), listed);
        QCOMPARE(m_boxes->prompts(), messages);
        QCOMPARE(outerKeepsStop, !stopInner);
        // Once both walks are over, Start is usable, Stop is not, and the hourglass is gone.
        QVERIFY(enabled(dig().Command2));
        QVERIFY(!enabled(dig().Command3));
        QVERIFY(!plat::hourglass());
    }

    // A keyboard user starts a search with Space: when it ends the focus is
    // still on Start Search, so a second Space searches again and never
    // clears the results by surprise.
    void startSearchKeepsTheFocus()
    {
        writeTree();
        Dig& d = dig();
        // The search window is laid out disabled, so it is enabled before it is shown and can take
        // the focus.
        d.setEnabled(true);
        d.Show();
        d.activateWindow();
        // Key clicks go to the focused widget only in the active window, so the test waits until
        // the window really is active.
        QVERIFY(QTest::qWaitForWindowActive(&d));
        d.txtvalue->setText("C:\\T\\sub2");
        d.textval->setText("*.txt");
        d.Command2->setFocus();
        QTest::keyClick(d.Command2, Qt::Key_Space);
        QCOMPARE(m_boxes->prompts(), QStringList{" 2 files found in 1 directories"});
        QCOMPARE(QApplication::focusWidget(), d.Command2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        // The second Space appended sub2's two files again, 2 + 2 = 4 rows, rather than clearing
        // the list.
        QCOMPARE(d.List1->ListCount(), 4); // searched again, nothing cleared
    }

    void refusedInput_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("message");
        // The text expected when the folder part lacks ":\", as for a bare drive letter or an
        // empty box.
        const QString folderMsg = "Please enter Drive name with \":\\\" and Folder name";
        const QString nameMsg = "Please enter complete filename (Example(*.exe),(filename.ext)";
        QTest::newRow("C:") << "C:"
                            << "*.*" << folderMsg;
        QTest::newRow("C: in blanks") << "  C:  "
                                      << "*.*" << folderMsg;
        QTest::newRow("empty folder") << ""
                                      << "*.*" << folderMsg;
        // A lone "*", a bare name without a dot, and an empty name all get the second text.
        QTest::newRow("*") << "C:\\"
                           << "*" << nameMsg;
        QTest::newRow("ab in blanks") << "C:\\"
                                      << "  ab  " << nameMsg;
        QTest::newRow("empty name") << "C:\\"
                                    << "" << nameMsg;
    }
    void refusedInput()
    {
        QFETCH(QString, folder);
        QFETCH(QString, pattern);
        QFETCH(QString, message);
        // A file named ab exists at C:\, so "  ab  " is refused because of its form, not because
        // nothing matches.
        m_drives->write("C:\\ab");
        search(folder, pattern, true);
        QCOMPARE(m_boxes->prompts(), QStringList{message});
        // A refusal is a plain OK box, unlike the information style of a count.
        QCOMPARE(m_boxes->boxes.first().style, int(plat::vbOKOnly));
        QCOMPARE(dig().List1->ListCount(), 0);
        // the failed check leaves Stop enabled and the progress label up
        QVERIFY(enabled(dig().Command3));
        QVERIFY(!dig().Label1->isHidden());
        // The folder box keeps its width of 2500 twips after the refusal.
        QCOMPARE(ctl::twips(dig().txtvalue).width, 2500.0);
    }

    // Results pile up across searches, but each count message counts only its own walk: 2 from
    // sub1 and its deep folder, then 2 from sub2 alone.
    void secondSearchAppendsWithItsOwnCounts()
    {
        writeTree();
        search("C:\\T\\sub1", "*.txt", true);
        search("C:\\T\\sub2", "*.txt", false);
        QCOMPARE(entries(dig().List1),
                 QStringList({"C:\\T\\sub1\\d.txt", "C:\\T\\sub1\\deep\\e.txt",
                              "C:\\T\\sub2\\a.txt", "C:\\T\\sub2\\f.txt"}));
        QCOMPARE(m_boxes->prompts(), QStringList({" 2 files found in 2 directories",
                                                  " 2 files found in 1 directories"}));
        // A third walk of a folder that does not exist still reports its own zero rather than the
        // four rows listed.
        search("C:\\Nope", "*.txt", true);
        QCOMPARE(m_boxes->prompts().last(), QString(" 0 files found in 1 directories"));
    }

    void stopDuringTheWalk()
    {
        for (int i = 0; i < 3; ++i)
            m_drives->write(QString("C:\\S\\one\\%1.txt").arg(i));
        for (int i = 0; i < 10; ++i)
            m_drives->write(QString("C:\\S\\two\\%1.txt").arg(i));
        // The fifth entry is two\1.txt, the second file of the second folder.
        OnEntry watch(dig().List1, [this](int n) {
            if (n == 5) dig().Command3->Press();
        });
        search("C:\\S", "*.txt", true);
        QCOMPARE(entries(dig().List1),
                 QStringList({"C:\\S\\one\\0.txt", "C:\\S\\one\\1.txt", "C:\\S\\one\\2.txt",
                              "C:\\S\\two\\0.txt", "C:\\S\\two\\1.txt"}));
        // "one" was walked to its end, "two" was cut short
        QCOMPARE(m_boxes->prompts(), QStringList{" 5 files found in 2 directories"});
        // Stop hides the progress label, whereas a walk that runs to its end leaves it up.
        QVERIFY(dig().Label1->isHidden());
        QVERIFY(!enabled(dig().Command3));
        QVERIFY(!plat::hourglass());
    }

    // The Stop handler waits at least one second before it returns, and lets events run while it
    // waits.
    void stopWaitsOneSecondAndKeepsTheWindowsResponsive()
    {
        // A zero timer fires on every pass of the event loop: passes during
        // the wait show that the windows keep answering.
        int passes = 0;
        QTimer t;
        connect(&t, &QTimer::timeout, this, [&] { ++passes; });
        t.start(0);
        QElapsedTimer clock;
        clock.start();
        // Shown first, so the check after the wait proves that Stop hid it.
        dig().Label1->show();
        dig().Command3_Click();
        QVERIFY(clock.elapsed() >= 1000);
        // The upper bound only catches a hang; the test does not rely on the wait being short.
        QVERIFY(clock.elapsed() < 10000); // a bound for a hang, not a race
        QVERIFY(passes >= 10);
        QVERIFY(dig().Label1->isHidden());
    }

    void untickingTheBoxStopsTheDescent()
    {
        for (const char* p : {"C:\\U\\s1\\s.txt", "C:\\U\\s1\\deep\\d.txt", "C:\\U\\s2\\u.txt",
                              "C:\\U\\s2\\deep2\\x.txt"})
            m_drives->write(p);
        OnEntry watch(dig().List1, [this](int n) {
            if (n == 1) dig().Check1->setChecked(false);
        });
        search("C:\\U", "*.txt", true);
        QCOMPARE(entries(dig().List1), QStringList({"C:\\U\\s1\\s.txt", "C:\\U\\s2\\u.txt"}));
        QCOMPARE(m_boxes->prompts(), QStringList{" 2 files found in 1 directories"});
    }

    void walkSurvivesLoopsAndVanishingFolders()
    {
        m_drives->write("C:\\L\\a.txt");
        m_drives->write("C:\\L\\gone\\b.txt");
        m_drives->write("C:\\L\\gone\\c.txt");
        m_drives->write("C:\\L\\last\\d.txt");
        // C:\L\loop is a link to its own parent folder and z.txt a link to a.txt; the walk would
        // go round forever if it followed the folder link.
        QVERIFY(QFile::link(m_drives->hostPath("C:\\L"), m_drives->hostPath("C:\\L\\loop")));
        QVERIFY(
            QFile::link(m_drives->hostPath("C:\\L\\a.txt"), m_drives->hostPath("C:\\L\\z.txt")));
        const QString gone = m_drives->hostPath("C:\\L\\gone");
        OnEntry watch(dig().List1, [&](int n) {
            // The third entry is gone\b.txt; gone\c.txt is still listed after the folder is
            // removed, and the walk goes on to last.
            if (n == 3) QDir(gone).removeRecursively(); // after gone\b.txt
        });
        search("C:\\L", "*.txt", true);
        // the link to a file is a file; the link back to the folder is not walked
        QCOMPARE(entries(dig().List1),
                 QStringList({"C:\\L\\a.txt", "C:\\L\\z.txt", "C:\\L\\gone\\b.txt",
                              "C:\\L\\gone\\c.txt", "C:\\L\\last\\d.txt"}));
        // The three folders are L, gone and last; the loop is not counted.
        QCOMPARE(m_boxes->prompts(), QStringList{" 5 files found in 3 directories"});
    }

    void clearResults()
    {
        for (int i = 0; i < 4; ++i)
            m_drives->write(QString("C:\\K\\%1.txt").arg(i));
        // A press of Clear on an empty list brings up no message, so the only box in the test is
        // the final count.
        dig().Command1->Press(); // an empty list is left alone
        OnEntry watch(dig().List1, [this](int n) {
            // Cleared after two entries, while the walk goes on.
            if (n == 2) dig().Command1->Press();
        });
        search("C:\\K", "*.txt", false);
        // the walk goes on appending to the emptied lists
        QCOMPARE(entries(dig().List1), QStringList({"C:\\K\\2.txt", "C:\\K\\3.txt"}));
        QCOMPARE(entries(dig().List2), QStringList({"C:\\K\\2.txt", "C:\\K\\3.txt"}));
        // The count covers all four files the walk found, including the two that Clear removed
        // from the lists.
        QCOMPARE(m_boxes->prompts(), QStringList{" 4 files found in 1 directories"});
    }

    void exitThenSearchAgain()
    {
        writeTree();
        // Shows the search window through the main window's menu, as a user opens it.
        Form1::get().mnuSearchFor_Click();
        search("C:\\T", "*.txt", true);
        QVERIFY(dig().List1->ListCount() > 0);
        // Exit hides the window but keeps it loaded, empties both lists, hides the label and
        // disables the result list.
        dig().mnuExit->trigger();
        QVERIFY(!dig().isVisible());
        QVERIFY(Dig::IsLoaded());
        QVERIFY(dig().Label1->isHidden());
        QCOMPARE(dig().List1->ListCount(), 0);
        QCOMPARE(dig().List2->ListCount(), 0);
        QVERIFY(!enabled(dig().List1));

        // Shown again, the window has empty boxes and the subfolder box ticked, and the result
        // list stays disabled until a search.
        Form1::get().mnuSearchFor_Click();
        QVERIFY(dig().isVisible());
        QCOMPARE(dig().txtvalue->Text(), QString());
        QCOMPARE(dig().textval->Text(), QString());
        QVERIFY(dig().Check1->isChecked());
        QVERIFY(!enabled(dig().List1));
        search("C:\\T\\sub2", "f.txt", false);
        // A search enables the result list again.
        QVERIFY(enabled(dig().List1));
        QCOMPARE(entries(dig().List1), QStringList{"C:\\T\\sub2\\f.txt"});
    }

    // A walk that ends because its window was closed tells no one: no
    // count comes up over a window that is gone. The next walk in the
    // window shown again ends with its count as usual.
    void closingTheWindowEndsTheWalkSilently_data()
    {
        // With deep set, the deep-search window is used and the other two columns are unused.
        QTest::addColumn<bool>("deep");   // the deep-search window, closed by its frame
        // The outer walk lists two files, an inner walk of sub1 is started, and the window closes
        // at the inner walk's first entry.
        QTest::addColumn<bool>("nested"); // closed during a walk started inside another
        // The search window has no close button; one that a window manager
        // draws all the same is its File > Exit.
        QTest::addColumn<bool>("frame");
        QTest::newRow("search window, Exit") << false << false << false;
        QTest::newRow("search window, Exit in a walk inside another") << false << true << false;
        QTest::newRow("search window, closed by its frame") << false << false << true;
        QTest::newRow("deep search, window closed") << true << false << false;
    }
    void closingTheWindowEndsTheWalkSilently()
    {
        QFETCH(bool, deep);
        QFETCH(bool, nested);
        QFETCH(bool, frame);
        writeTree();
        if (deep) {
            Form1::get().ShowDeepSearch();
            Form3& w = Form3::get();
            // The first two answers start the walk that the close cuts short; the last two are for
            // the search in the reopened window.
            m_boxes->inputAnswers = QStringList{"C:\\T", "*.txt", "C:\\T\\sub2", "*.txt"};
            OnEntry watch(w.List1, [&](int n) {
                // Closing the deep-search window during its walk unloads it.
                if (n == 2) w.close();
            });
            w.Command6->Press();
            QVERIFY(!Form3::IsLoaded());
            // Only the two questions were asked; the count of the cut-short walk never came.
            QCOMPARE(m_boxes->boxes.size(), 2); // the two questions, no count
            // A new window comes from get after the old one was unloaded, and its search asks the
            // next two answers.
            Form3& again = Form3::get();
            again.Command6->Press();
            QCOMPARE(m_boxes->prompts().last(), QString(" 2 files found in 1 directories"));
            return;
        }
        Form1::get().mnuSearchFor_Click();
        OnEntry watch(dig().List1, [&](int n) {
            // A second walk starts inside the first; its first entry is the third one seen.
            if (n == 2 && nested) search("C:\\T\\sub1", "*.txt", true);
            // Entry 3 is the inner walk's first file; entry 2 is the outer walk's second when
            // nothing is nested.
            if (n != (nested ? 3 : 2)) return;
            if (frame)
                dig().close();
            else
                dig().mnuExit->trigger();
        });
        search("C:\\T", "*.txt", true);
        QVERIFY(Dig::IsLoaded()); // hidden, as Exit leaves it
        QVERIFY(!dig().isVisible());
        QVERIFY(!enabled(dig().List1));
        QCOMPARE(dig().List1->ListCount(), 0);
        // Neither walk shows a count, not even the outer one that ends after the inner.
        QCOMPARE(m_boxes->prompts(), QStringList{});
        QVERIFY(!enabled(dig().Command3));
        QVERIFY(!plat::hourglass());

        // The window shown again counts its next walk as usual.
        Form1::get().mnuSearchFor_Click();
        search("C:\\T\\sub2", "*.txt", false);
        QCOMPARE(m_boxes->prompts(), QStringList{" 2 files found in 1 directories"});
    }

    // Two walks of D:\S, another stick of the same label put in between:
    // the same file name listed twice, once from each stick. Each row goes
    // only to the stick its walk read, whichever is in the drive when it is
    // taken, also once Copy has rebuilt the results from their mirror.
    void rowsOfOneTextFromTwoSticks_data()
    {
        // Rows are named after the file and the stick in the drive when the rows are used, and
        // .exe rows are run while .txt rows are viewed.
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("copyFirst");
        QTest::addColumn<QByteArray>("inDrive");
        for (const char* file : {"D:\\S\\same.exe", "D:\\S\\same.txt"})
            for (const char* stick : {"uuid:a", "uuid:b"})
                QTest::addRow("%s, %s in the drive", file, stick)
                    << QString(file) << false << QByteArray(stick);
        QTest::newRow("after Copy, uuid:a in the drive")
            << "D:\\S\\same.exe" << true << QByteArray("uuid:a");
    }
    void rowsOfOneTextFromTwoSticks()
    {
        QFETCH(QString, file);
        QFETCH(bool, copyFirst);
        QFETCH(QByteArray, inDrive);
        m_drives->write(file);
        // The owner may execute the file, so a .exe row can be started.
        QFile::setPermissions(m_drives->hostPath(file),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Drive D: holds the stick labelled uuid:a while the first search runs, then uuid:b for
        // the second, so row 0 comes from a and row 1 from b.
        testsupport::StickInD stick(m_drives->host('D'), "uuid:a");
        search("D:\\S", "same.*", false);
        stick.put("uuid:b");
        search("D:\\S", "same.*", false);
        QCOMPARE(entries(dig().List1), QStringList({file, file}));
        if (copyFirst) {
            dig().List1->setListIndex(0);
            // Select All and Copy rebuild List1 from the mirror list; the rows must still know
            // their sticks afterwards.
            dig().mnuSelectall_Click();
            dig().mnuCopy_Click();
            QCOMPARE(entries(dig().List1), QStringList({file, file}));
        }
        stick.put(inDrive);
        RecordingProcesses processes;
        for (const int row : {0, 1}) {
            // Row 0 was read from uuid:a and row 1 from uuid:b, so each row is usable only while
            // its own stick is in the drive.
            const bool own = inDrive == QByteArray(row == 0 ? "uuid:a" : "uuid:b");
            int number = 0;
            try {
                // use throws a FileError whose number is ErrDeviceUnavailable when the row's stick
                // is not in the drive, and returns normally when it is.
                dig().heldResult(row).use();
            } catch (const plat::FileError& e) {
                number = e.number();
            }
            QCOMPARE(number, own ? 0 : int(plat::ErrDeviceUnavailable));
            // Boxes and launches are cleared before each row, so what follows is checked against
            // that row alone.
            m_boxes->clear();
            processes.launches.clear();
            dig().List1->setListIndex(row);
            if (file.endsWith(".exe")) {
                dig().mnuExecute_Click();
                QCOMPARE(processes.launches.size(), own ? 1 : 0);
                // Nothing started, and the user is told why.
                QCOMPARE(m_boxes->prompts(),
                         own ? QStringList()
                             : QStringList{"Device not available\nThe volume this was read from "
                                           "is not there any more."});
            } else {
                dig().mnuView_Click();
                // A refusal names its cause below the drive's own text.
                QCOMPARE(m_boxes->prompts(),
                         own ? QStringList()
                             : QStringList{"Cannot open " + file +
                                           ": Device not available\nThe volume this was read "
                                           "from is not there any more."});
                if (own) QCOMPARE(Textpad::get().DocumentPath(), file);
            }
        }
        // The main window is unloaded here, while the stick object is still in scope.
        Form1::UnloadIfLoaded();
    }

    // A walk reads its folders by name while events run: once its drive
    // names another stick it ends at the next folder, as at Stop, and what
    // it listed keeps the stick it came from. A swap on another drive than
    // the one walked changes nothing.
    void aWalkEndsWhenItsDriveHoldsAnotherStick_data()
    {
        // Each row walks a folder with subfolders one and two, on D: or on C:, while the stick in
        // D: is swapped at the second entry.
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("message");
        // The walk ends at the folder after the swap: one's three files are listed, two is not
        // entered, and two folders are counted.
        QTest::newRow("its own drive")
            << "D:\\W"
            << QStringList({"D:\\W\\one\\0.txt", "D:\\W\\one\\1.txt", "D:\\W\\one\\2.txt"})
            << " 3 files found in 2 directories";
        // The walk of C: goes on to its end over W, one and two; the swap in D: does not touch it.
        QTest::newRow("another drive")
            << "C:\\W"
            << QStringList({"C:\\W\\one\\0.txt", "C:\\W\\one\\1.txt", "C:\\W\\one\\2.txt",
                            "C:\\W\\two\\0.txt", "C:\\W\\two\\1.txt"})
            << " 5 files found in 3 directories";
    }
    void aWalkEndsWhenItsDriveHoldsAnotherStick()
    {
        QFETCH(QString, folder);
        QFETCH(QStringList, listed);
        QFETCH(QString, message);
        for (const char* sub :
             {"one\\0.txt", "one\\1.txt", "one\\2.txt", "two\\0.txt", "two\\1.txt"})
            m_drives->write(folder + '\\' + sub);
        testsupport::StickInD stick(m_drives->host('D'), "uuid:a");
        // Stick B in, while the walk is in the first folder; the table's
        // watch sees it, as it does when the system tells.
        OnEntry watch(dig().List1, [&](int n) {
            if (n != 2) return;
            stick.put("uuid:b");
            // Makes the drive table's watch notice the new stick now, during the walk.
            plat::drives::tableWatch().check();
        });
        search(folder, "*.txt", true);
        QCOMPARE(entries(dig().List1), listed);
        QCOMPARE(m_boxes->prompts(), QStringList{message});
        QVERIFY(!enabled(dig().Command3));
        QVERIFY(!plat::hourglass());
        // Rows from D: were read from uuid:a, which is no longer in the drive; rows from C: are
        // still on their volume.
        const bool onD = folder.startsWith('D');
        for (int row = 0; row < listed.size(); ++row)
            QCOMPARE(dig().heldResult(row).onItsVolume(), !onD);
    }

    // --- the commands on the results ---

    void copyThenPasteIntoAPane()
    {
        m_drives->write("C:\\A\\x.txt", "x from A");
        m_drives->write("C:\\B\\y.doc", "y from B");
        m_drives->write("C:\\B\\z.txt", "not selected");
        m_drives->mkdir("D:\\P");
        Form1& f = Form1::get();
        search("C:\\A", "*.*", false);
        search("C:\\B", "*.*", false);
        QCOMPARE(entries(dig().List1),
                 QStringList({"C:\\A\\x.txt", "C:\\B\\y.doc", "C:\\B\\z.txt"}));
        dig().List1->setSelected(0, true);
        dig().List1->setSelected(1, true);
        // Row 1 becomes current without changing the selection, so Copy goes by the two selected
        // rows.
        dig().List1->setCurrentRow(1, QItemSelectionModel::NoUpdate);
        // The clipboard holds other text before Copy, so the test shows that Copy leaves it alone.
        plat::clipboard::SetText("C:\\Elsewhere");
        dig().mnuCopy->trigger();
        // The main window's first list takes the bare names and its second the full paths, in list
        // order.
        QCOMPARE(entries(f.List1), QStringList({"x.txt", "y.doc"}));
        QCOMPARE(entries(f.List2), QStringList({"C:\\A\\x.txt", "C:\\B\\y.doc"}));
        QCOMPARE(entries(dig().List1),
                 QStringList({"C:\\A\\x.txt", "C:\\B\\y.doc", "C:\\B\\z.txt"}));
        QCOMPARE(plat::clipboard::GetText(), QString("C:\\Elsewhere"));

        DriveView& pane = f.Pane(2);
        pane.dir->setPath("D:\\P");
        pane.file->setPath("D:\\P");
        // Pastes into pane 2, set to D:\P: only the two copied files arrive, with their contents,
        // and z.txt, found but not selected, does not.
        f.mnuPasteFile2_Click();
        QVERIFY(QFile::exists(m_drives->hostPath("D:\\P\\x.txt")));
        QFile y(m_drives->hostPath("D:\\P\\y.doc"));
        QVERIFY(y.open(QIODevice::ReadOnly));
        QCOMPARE(y.readAll(), QByteArray("y from B"));
        QVERIFY(!QFile::exists(m_drives->hostPath("D:\\P\\z.txt")));
        // The paste empties both search lists.
        QCOMPARE(dig().List1->ListCount(), 0);
        QCOMPARE(dig().List2->ListCount(), 0);

        // a later Copy rebuilds the results from the mirror: only what was
        // found since the paste
        search("C:\\A", "*.*", false);
        dig().List1->setCurrentRow(0);
        // This Copy rebuilds the list from the mirror, which holds only x.txt from the search made
        // after the paste.
        dig().mnuCopy->trigger();
        QCOMPARE(entries(dig().List1), QStringList{"C:\\A\\x.txt"});
        QCOMPARE(entries(f.List2), QStringList{"C:\\A\\x.txt"});
        Form1::UnloadIfLoaded();
    }

    void copyTakesPathsAndNamesFromOneSelection()
    {
        Form1& f = Form1::get();
        for (const char* p : {"C:\\A\\e.txt", "C:\\B\\with blank.txt"}) {
            // Entries are added to both lists directly, with no walk.
            dig().List1->AddItem(p);
            dig().List2->AddItem(p);
        }
        dig().List1->setCurrentRow(0); // selects e.txt
        bool changed = false;
        // the user picks the other file while Copy lets events run
        QTimer::singleShot(0, this, [&] {
            dig().List1->setSelected(0, false);
            dig().List1->setSelected(1, true);
            changed = true;
        });
        dig().mnuCopy->trigger();
        QVERIFY(changed);
        // Both lists in the main window hold e.txt: the names and the paths come from the
        // selection as it was when Copy began.
        QCOMPARE(entries(f.List2), QStringList{"C:\\A\\e.txt"});
        QCOMPARE(entries(f.List1), QStringList{"e.txt"});
        Form1::UnloadIfLoaded();
    }

    void run_data()
    {
        // Which listed paths Run starts: setup.EXE, start.Bat and saver.scr start, setup.eXe does
        // not, nor does a text file, a missing file or a dll.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("starts");
        QTest::newRow("EXE") << "C:\\tools\\setup.EXE" << true;
        QTest::newRow("Bat") << "C:\\tools\\start.Bat" << true;
        QTest::newRow("scr") << "C:\\tools\\saver.scr" << true;
        QTest::newRow("blanks in the path") << "C:\\my tools\\run me.exe" << true;
        QTest::newRow("eXe") << "C:\\tools\\setup.eXe" << false;
        QTest::newRow("txt") << "C:\\a\\readme.txt" << false;
        QTest::newRow("gone") << "C:\\tools\\gone.exe" << false;
        QTest::newRow("not a program") << "C:\\tools\\data.dll" << false;
    }
    void run()
    {
        QFETCH(QString, entry);
        QFETCH(bool, starts);
        // The "gone" row writes no file, and the dll gets no execute permission.
        if (!entry.contains("gone")) {
            m_drives->write(entry);
            if (!entry.endsWith("dll"))
                QFile::setPermissions(m_drives->hostPath(entry),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        RecordingProcesses processes;
        plat::clipboard::SetText("C:\\PendingCopy");
        // Row 1 is current, so the test shows Run uses the current row rather than the first.
        dig().List1->AddItem("C:\\other.exe");
        dig().List1->AddItem(entry);
        dig().List1->setCurrentRow(1);
        dig().mnuExecute->trigger();
        // Run puts the current path on the clipboard whether or not a program is started.
        QCOMPARE(plat::clipboard::GetText(), entry);
        QCOMPARE(processes.launches.size(), starts ? 1 : 0);
        if (starts) {
            // The command line is the path as listed, while the program started is its path on the
            // host drive, with no arguments.
            QCOMPARE(processes.launches[0].commandLine, entry);
            QCOMPARE(processes.launches[0].windowStyle, int(plat::vbNormalFocus));
            QCOMPARE(processes.launches[0].program, m_drives->hostPath(entry));
            QVERIFY(processes.launches[0].arguments.isEmpty());
        }
        // No row brings up a message box, not even the missing file.
        QVERIFY(m_boxes->boxes.isEmpty());
    }

    void runWithoutCurrentEntryEmptiesTheClipboard()
    {
        RecordingProcesses processes;
        // With no current row, Run empties the clipboard and starts nothing.
        plat::clipboard::SetText("C:\\PendingCopy");
        dig().List1->AddItem("C:\\x.exe");
        dig().mnuExecute_Click();
        QCOMPARE(plat::clipboard::GetText(), QString());
        QVERIFY(processes.launches.isEmpty());
    }

    void print_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("printed");
        // One row per case: entries listed, whether the dialog is accepted, where the PDF goes,
        // the messages expected and whether a PDF comes out.
        const QString file = "C:\\out\\list.pdf";
        QTest::newRow("three results") << 3 << true << file << QStringList{} << true;
        // 150 lines run past the first page.
        QTest::newRow("several pages") << 150 << true << file << QStringList{} << true;
        QTest::newRow("empty list")
            << 0 << true << file << QStringList{"No files presently listed."} << false;
        QTest::newRow("cancelled") << 3 << false << file << QStringList{} << false;
        // The folder C:\no\such does not exist, so the printer cannot write the file and Print
        // reports it.
        QTest::newRow("file cannot be written")
            << 3 << true << "C:\\no\\such\\list.pdf"
            << QStringList{"The list could not be printed: the printer cannot print"} << false;
    }
    // Through the desktop's printer dialog, the user choosing to print to a
    // PDF file (on a machine without printers, the only choice it has).
    void print()
    {
        QFETCH(int, count);
        QFETCH(bool, accept);
        QFETCH(QString, file);
        QFETCH(QStringList, messages);
        QFETCH(bool, printed);
        // pdftotext is needed only for rows that expect a printout.
        if (printed && QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext is needed to read the printout");
        m_drives->mkdir("C:\\out");
        const QString pdf = m_drives->hostPath(file);
        struct Shown {
            bool selectionRange, printToFile;
        };
        QList<Shown> shown;
        // Instead of showing the dialog, the hook records two of its options, then cancels or sets
        // a PDF file as the output.
        plat::setPrintDialogHook([&](QPrintDialog& dialog) {
            shown.append({dialog.testOption(QAbstractPrintDialog::PrintSelection),
                          dialog.testOption(QAbstractPrintDialog::PrintToFile)});
            if (!accept) return false;
            dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog.printer()->setOutputFileName(pdf);
            return true;
        });
        QStringList lines;
        for (int i = 0; i < count; ++i)
            lines << QString("C:\\results\\file%1.txt").arg(i, 3, 10, QChar('0'));
        dig().List1->AddItems(lines);
        if (count > 1) dig().List1->setSelected(1, true); // the selection plays no part
        dig().mnuPrint->trigger();
        plat::setPrintDialogHook({});
        QCOMPARE(m_boxes->prompts(), messages);
        // An empty list shows its message without opening the dialog.
        QCOMPARE(shown.size(), count ? 1 : 0);
        if (count) {
            // The dialog offers no selection range, and printing to a file is allowed.
            QVERIFY(!shown[0].selectionRange);
            QVERIFY(shown[0].printToFile);
        }
        QCOMPARE(QFile::exists(pdf), printed);
        if (!printed) return;
        const QString text = pdfText(pdf);
        QStringList got;
        for (const QString& l : text.split('\n')) {
            // the PDF reader gives "fi" back as a ligature
            const QString t = l.normalized(QString::NormalizationForm_KC).trimmed().remove('\f');
            if (!t.isEmpty()) got << t;
        }
        // The lines come out in list order, followed by a fixed closing line.
        QCOMPARE(got, lines + QStringList{"PRINTED BY QUORBIX"});
        // pdftotext ends each page with a form feed, so more than one means more than one page:
        // 150 lines give several, 3 lines one.
        QCOMPARE(text.count('\f') > 1, count > 100);
    }

    void viewText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("opens");
        // These open in the text pad: TXT, htm, config, diz, Txt, ttf and inf files.
        for (const char* n :
             {"notes.TXT", "page.htm", "web.config", "file.diz", "a.Txt", "fonts.ttf", "setup.inf"})
            QTest::newRow(n) << QString(n) << true;
        // These do not: html in either case, tXt, ago and bmp.
        for (const char* n : {"page.html", "page.HTML", "a.tXt", "news.ago", "picture.bmp"})
            QTest::newRow(n) << QString(n) << false;
    }
    void viewText()
    {
        QFETCH(QString, name);
        QFETCH(bool, opens);
        const QString path = "C:\\a\\" + name;
        m_drives->write(path, "text of " + name.toUtf8());
        search("C:\\a", "*.*", false);
        dig().List1->setCurrentRow(0);
        dig().mnuView->trigger();
        // Text1 ends up holding the name's last three characters, e.g. "fig" for web.config and
        // "tml" for page.html.
        QCOMPARE(dig().Text1->Text(), name.right(3));
        QCOMPARE(Textpad::IsLoaded(), opens);
        if (opens) {
            QVERIFY(Textpad::get().isVisible());
            QCOMPARE(Textpad::get().DocumentPath(), path);
            // The text pad's caption is the path in capitals, and loading the file leaves
            // TextChanged false.
            QCOMPARE(Textpad::get().Caption(), path.toUpper());
            QCOMPARE(Textpad::get().txtNote->Text(), "text of " + name);
            QVERIFY(!Module1::TextChanged);
        }
        // The only box is the search's count message: viewing adds none, whether or not the file
        // opens.
        QCOMPARE(m_boxes->prompts().size(), 1); // the search's own message
    }

    // The path is listed but the file does not exist, so View reports that it cannot open it and
    // the text pad is not shown.
    void viewTextOfAVanishedFileTellsTheUser()
    {
        dig().List1->AddItem("C:\\a\\gone.txt");
        dig().List1->setCurrentRow(0);
        dig().mnuView_Click();
        QCOMPARE(m_boxes->prompts().size(), 1);
        QVERIFY(m_boxes->prompts()[0].startsWith("Cannot open C:\\a\\gone.txt"));
        QVERIFY(!Textpad::IsLoaded() || !Textpad::get().isVisible());
    }

    // With no current row, View sets nothing, loads no text pad and shows no box.
    void viewTextWithoutCurrentEntryDoesNothing()
    {
        dig().List1->AddItem("C:\\a\\x.txt");
        dig().mnuView_Click();
        QCOMPARE(dig().Text1->Text(), QString());
        QVERIFY(!Textpad::IsLoaded());
        QVERIFY(m_boxes->boxes.isEmpty());
    }

    void selectAllAndThePopUp()
    {
        Dig& d = dig();
        // Select All on an empty list shows no message and changes nothing.
        d.mnuSelectall_Click(); // empty: nothing to do
        for (const char* p : {"C:\\1.txt", "C:\\2.txt", "C:\\3.txt"})
            d.List1->AddItem(p);
        // The pop-up menu's Select All selects every row.
        d.mnuUpSelectall->trigger();
        QVERIFY(d.List1->Selected(0) && d.List1->Selected(1) && d.List1->Selected(2));

        // The window is laid out disabled, so it is enabled and shown before the clicks.
        d.setEnabled(true);
        d.Show();
        const QPoint at = d.List1->visualItemRect(d.List1->item(1)).center();
        QTest::mouseRelease(d.List1->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(m_popups.isEmpty());
        // Only a right-button release asks for the pop-up, and the hook records it without showing
        // it.
        QTest::mouseRelease(d.List1->viewport(), Qt::RightButton, {}, at);
        QCOMPARE(m_popups, QList<QMenu*>{d.mnuPopup1});
        QStringList captions;
        for (QAction* a : d.mnuPopup1->actions())
            captions << a->text();
        // Captions as given, including the trailing blank of "View Text ".
        QCOMPARE(captions, QStringList({"Copy", "SelectAll", "Run", "View Text "}));
    }

    // --- the deep-search window ---

    void deepSearch_data()
    {
        // The answers to the two questions, in turn; with no answers given, the search covers the
        // whole of C:.
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QString>("message");
        // Three folders: C:\, x and y.
        QTest::newRow("default answers: the whole drive")
            << QStringList{}
            << QStringList{"C:\\top.txt", "C:\\x\\one.txt", "C:\\x\\two.doc", "C:\\y\\three.txt"}
            << " 4 files found in 3 directories";
        QTest::newRow("two subfolders count three")
            << QStringList{"C:\\", "*.txt"}
            << QStringList{"C:\\top.txt", "C:\\x\\one.txt", "C:\\y\\three.txt"}
            << " 3 files found in 3 directories";
        QTest::newRow("one folder")
            << QStringList{"C:\\x", "*.*"} << QStringList{"C:\\x\\one.txt", "C:\\x\\two.doc"}
            << " 2 files found in 1 directories";
        QTest::newRow("no such folder")
            << QStringList{"C:\\nope", "*.*"} << QStringList{} << " 0 files found in 1 directories";
        QTest::newRow("empty folder answer")
            << QStringList{"", "*.*"} << QStringList{} << " 0 files found in 1 directories";
        // An empty name walks all three folders and lists nothing.
        QTest::newRow("empty name lists nothing")
            << QStringList{"C:\\", ""} << QStringList{} << " 0 files found in 3 directories";
    }
    void deepSearch()
    {
        QFETCH(QStringList, answers);
        QFETCH(QStringList, found);
        QFETCH(QString, message);
        for (const char* p :
             {"C:\\top.txt", "C:\\x\\one.txt", "C:\\x\\two.doc", "C:\\y\\three.txt"})
            m_drives->write(p);
        m_boxes->inputAnswers = answers;
        // Opens the deep-search window from the main window.
        Form1::get().ShowDeepSearch();
        Form3& w = Form3::get();
        QVERIFY(w.isVisible());
        w.Command6->Press();
        QCOMPARE(entries(w.List1), found);
        // Two questions and the count: three boxes in all.
        QCOMPARE(m_boxes->boxes.size(), 3);
        QCOMPARE(m_boxes->boxes[0].prompt, QString("Please enter the directory to search"));
        QCOMPARE(m_boxes->boxes[0].title, QString("File Deep Search"));
        QCOMPARE(m_boxes->boxes[1].prompt, QString("Please enter the file name to search"));
        // The second question's title ends with a blank, unlike the first's.
        QCOMPARE(m_boxes->boxes[1].title, QString("File Deep Search "));
        QCOMPARE(m_boxes->boxes[2].prompt, message);
        QCOMPARE(m_boxes->boxes[2].style, int(plat::vbInformation));
        QVERIFY(!plat::hourglass());
        Form1::UnloadIfLoaded();
    }

    // No answers are set here, so each search uses the defaults; a press on a filled list only
    // empties it, without asking, and the next press searches again.
    void deepSearchPressedAgainClearsThenSearches()
    {
        m_drives->write("C:\\x\\one.txt");
        Form3& w = Form3::get();
        w.Command6->Press();
        QCOMPARE(entries(w.List1), QStringList{"C:\\x\\one.txt"});
        m_boxes->clear();
        w.Command6->Press();
        QCOMPARE(w.List1->ListCount(), 0);
        QVERIFY(m_boxes->boxes.isEmpty());
        w.Command6->Press();
        QCOMPARE(entries(w.List1), QStringList{"C:\\x\\one.txt"});
    }

    // "Deep Search" stays usable during a walk: once the walk has listed
    // something a press empties the list and the walk goes on appending;
    // before its first match a press asks again and runs a walk of its own
    // inside the first, which then ends with its own counts.
    void deepSearchDuringAWalk_data()
    {
        // One row per moment of the second press: after the first match, or before it.
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("beforeFirstMatch");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("messages"); // in order
        // The press at the second entry empties the list, so B.TXT and the rest follow; the single
        // count still covers all seven files.
        QTest::newRow("after a match")
            << "*.txt" << false
            << QStringList({"C:\\T\\B.TXT", "C:\\T\\sub1\\d.txt", "C:\\T\\sub1\\deep\\e.txt",
                            "C:\\T\\sub2\\a.txt", "C:\\T\\sub2\\f.txt"})
            << QStringList({" 7 files found in 5 directories"});
        // The second press asks two more questions and walks sub2 inside the first walk, ending
        // with its own count of 2; the first walk then finds e.txt and ends with 1 file in 5
        // folders.
        QTest::newRow("before the first match")
            << "e.txt" << true
            << QStringList({"C:\\T\\sub2\\a.txt", "C:\\T\\sub2\\f.txt", "C:\\T\\sub1\\deep\\e.txt"})
            << QStringList({" 2 files found in 1 directories", " 1 files found in 5 directories"});
    }
    void deepSearchDuringAWalk()
    {
        QFETCH(QString, pattern);
        QFETCH(bool, beforeFirstMatch);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, messages);
        writeTree();
        Form3& w = Form3::get();
        // The first walk takes the first two answers and a walk run inside it takes the last two.
        m_boxes->inputAnswers = QStringList{"C:\\T", pattern, "C:\\T\\sub2", "*.txt"};
        bool usable = false;
        auto press = [&] {
            usable = enabled(w.Command6);
            w.Command6->Press();
        };
        OnEntry watch(w.List1, [&](int n) {
            if (n == 2 && !beforeFirstMatch) press();
        });
        // the walk's first yield comes before any match in this case
        if (beforeFirstMatch) QTimer::singleShot(0, this, press);
        w.Command6->Press();
        QVERIFY(usable);
        QCOMPARE(entries(w.List1), listed);
        QStringList questions, ends;
        for (const RecordingMessageBoxes::Box& b : m_boxes->boxes)
            (b.style == -1 ? questions : ends).append(b.prompt); // -1: an input box
        // Two questions per walk: four when a second walk ran.
        QCOMPARE(questions.size(), beforeFirstMatch ? 4 : 2);
        QCOMPARE(ends, messages);
        QVERIFY(!plat::hourglass());
    }

    void deepSearchCancelledSearchesNothing_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<int>("questions");
        // In each row the last answer is a null string; no question follows it and nothing is
        // listed.
        QTest::newRow("first question") << QStringList{QString()} << 1;
        QTest::newRow("second question") << QStringList{"C:\\", QString()} << 2;
    }
    void deepSearchCancelledSearchesNothing()
    {
        QFETCH(QStringList, answers);
        QFETCH(int, questions);
        m_drives->write("C:\\x\\one.txt");
        m_boxes->inputAnswers = answers;
        Form3::get().Command6->Press();
        QCOMPARE(m_boxes->boxes.size(), questions);
        QCOMPARE(Form3::get().List1->ListCount(), 0);
    }

    // --- the platform's folder object ---

    void wildcards_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("matches");
        // One row per name and pattern, checked straight against the platform's matcher.
        QTest::newRow("star dot star, no dot") << "README"
                                               << "*.*" << true;
        QTest::newRow("name.* without ending") << "README"
                                               << "README.*" << true;
        QTest::newRow("case") << "Setup.EXE"
                              << "*.exe" << true;
        QTest::newRow("exact") << "a;b.txt"
                               << "a;b.txt" << true;
        // A semicolon is a plain character, not a separator between two patterns.
        QTest::newRow("semicolon is no list") << "b.txt"
                                              << "a.txt;b.txt" << false;
        // A question mark stands for exactly one character, so "?.txt" does not match ab.txt.
        QTest::newRow("question mark is one character") << "ab.txt"
                                                        << "?.txt" << false;
        // Brackets and blanks match only themselves.
        QTest::newRow("brackets are plain") << "[a].txt"
                                            << "[a].txt" << true;
        QTest::newRow("blank is a character") << "a.txt"
                                              << " a.txt" << false;
        // A star or question mark in the name is matched by a pattern's wildcards as any other
        // character.
        QTest::newRow("name starting with a star") << "*star.txt"
                                                   << "*.txt" << true;
        QTest::newRow("name holding a question mark") << "a?.txt"
                                                      << "*.t?t" << true;
        QTest::newRow("star name, other ending") << "*star.doc"
                                                 << "*.txt" << false;
        // An empty pattern matches no name.
        QTest::newRow("empty pattern") << "a.txt"
                                       << "" << false;
    }
    void wildcards()
    {
        QFETCH(QString, name);
        QFETCH(QString, pattern);
        QFETCH(bool, matches);
        QCOMPARE(plat::wildcardMatches(name, pattern), matches);
    }
};

QTEST_MAIN(TstFileSearch)
#include "tst_filesearch.moc"
