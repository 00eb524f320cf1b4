// Background colours: the colour commands, the question after them, the
// colours stored for the next start, and text that reads on every
// background the program sets.
#include "mainwindow/color1.h"
#include "mainwindow/form1.h"
#include "mainwindow/module3.h"
#include "mainwindow/regmodule.h"
#include "mainwindow/splash.h"
#include "platform/colors.h"
#include "platform/registry.h"
#include "testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

// The order here is the order of every three-item list in this file: index 0 is the form, 1 the
// folder lists, 2 the file lists. So the `before` row {"", "8421504", ""} writes only the folders
// value.
const QStringList kValueNames{RegModule::kFormColor, RegModule::kDirBoxColor,
                              RegModule::kFileBoxColor};

// Unloads the question box, the splash and the main form, then runs the posted deferred deletions
// so the widgets are destroyed now rather than at some later event loop turn, before the next test
// asks for a form.
void unloadAll()
{
    Color1::UnloadIfLoaded();
    Splash::UnloadIfLoaded();
    Form1::UnloadIfLoaded();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Unloading first is what lets a call here stand for a program start: colourCommands calls it a
// second time to see what the next run shows from the store alone.
Form1& start()
{
    unloadAll();
    Form1& f = Form1::get();
    Splash::UnloadIfLoaded(); // its ticks play no part here
    // Flushed again so the splash just unloaded is destroyed before the test goes on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return f;
}

// The three stored values, "" where none.
QStringList storedValues()
{
    // Read in kValueNames order, so a result of {"", "", "65280"} means only the file lists' value
    // is stored.
    QStringList out;
    for (const QString& name : kValueNames)
        out << Module3::ReadRegValue(Module3::HKEY_CURRENT_USER, RegModule::kColorKey, name);
    return out;
}

// Form, the five folder lists, the five file lists.
QList<int> screenColors(Form1& f)
{
    // Eleven values: the form, then panes 1 to 5's folder lists, then panes 1 to 5's file lists.
    QList<int> c{f.BackColor()};
    for (int n = 1; n <= 5; ++n)
        c << ctl::backColor(f.Pane(n).dir);
    for (int n = 1; n <= 5; ++n)
        c << ctl::backColor(f.Pane(n).file);
    return c;
}
// Builds the same eleven-value layout as screenColors. Pane 1's file list has its own value
// because the design starts it at SYS while the other four are W: screen(B, B, SYS, W). Once a
// files colour is chosen, screen(B, B, GREEN, GREEN) puts it on all five.
QList<int> screen(int form, int dirs, int file1, int files)
{
    return {form, dirs, dirs, dirs, dirs, dirs, file1, files, files, files, files};
}

// Fusion with the dark palette a dark desktop gives Qt programs.
QPalette darkPalette()
{
    // Built from a default palette.
    QPalette p;
    const QColor window(53, 53, 53), base(42, 42, 42), text(Qt::white);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, text);
    // The unqualified setColor calls above fill every colour group; these three lines come after
    // them so that only the Disabled group turns grey.
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(127, 127, 127));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(127, 127, 127));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(127, 127, 127));
    return p;
}

// How well the text in a part of a control stands out, from its pixels:
// the contrast between the part's background (its most common colour) and
// the pixel that differs from it most. A text the colour of its background
// leaves no pixel that differs: 1.
double inkContrast(QWidget* w, const QRect& part)
{
    // The widget renders just that rectangle, so only the part's own pixels are counted.
    const QImage image = w->grab(part).toImage();
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    // An empty part has no pixels. Its 0 lies below any threshold, so the caller's check reports
    // it.
    if (counts.isEmpty()) return 0;
    // The most frequent colour is taken as the background; on a tie the winner is whichever the
    // hash visits first.
    QRgb background = counts.constBegin().key();
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (it.value() > counts.value(background)) background = it.key();
    // Starting at 1, the lowest contrast ratio, a part of one colour gives 1 (the background
    // against itself). Every other colour, edge-smoothed pixels included, can only raise it to the
    // strongest ink found.
    double best = 1;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        best = std::max(best, plat::contrastRatio(QColor(background), QColor(it.key())));
    return best;
}

// A row of a list past the icons at its left, where a long name runs.
double rowContrast(QListView* list, const QString& name)
{
    // The first row whose shown text contains the name. In the file list "W…W.txt" finds only the
    // file; in the folder list the bare name finds the folder. A name not listed gives 0, which
    // the check reports.
    const QModelIndexList found = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole,
                                                       name, 1, Qt::MatchContains);
    if (found.isEmpty()) return 0;
    const QRect row = list->visualRect(found.first());
    // Skipping 24 pixels keeps the row's icon out of the count. The rectangle keeps the full row
    // width and so runs past the right edge; intersecting with the viewport clips it back.
    const int pastIcon = 24;
    return inkContrast(list->viewport(),
                       QRect(row.left() + pastIcon, row.top(), row.width(), row.height())
                           .intersected(list->viewport()->rect()));
}

// The design's screen is B for the form and folder lists, SYS for pane 1's file list and W for the
// other file lists.
constexpr int B = plat::vbBlue, W = plat::vbWhite, SYS = plat::vbWindowBackground;
// Colours as the integers ctl::backColor returns; the store keeps them as decimal text, GREEN as
// "65280".
constexpr int RED = 255, GREEN = 65280, GREY = 8421504;

} // namespace

class TstColors : public QObject {
    Q_OBJECT
    testsupport::TempDrives* m_drives = nullptr;
    // Holds a separate settings file for each test or row.
    QTemporaryDir m_stores;
    // Numbers those files r1, r2, … so each test starts on a store no earlier test has written.
    int m_storeNo = 0;

  private slots:
    // Isolation must come before anything touches the settings store; one drive, C:, is enough for
    // the lists these tests fill.
    void initTestCase()
    {
        testsupport::isolateEnvironment();
        m_drives = new testsupport::TempDrives(1);
    }
    void cleanupTestCase()
    {
        // The forms go before the drive folders they list.
        unloadAll();
        delete m_drives;
    }
    // After each test and each data row, so a question box or form a failed row left open does not
    // carry into the next.
    void cleanup() { unloadAll(); }

    // commands: "desktop", "folders", "files" in order, each taking the next
    // scripted colour (none left: the dialog is cancelled); answer: "okay",
    // "cancel", "close" (title bar) or "" (Color1 never shown).
    void colourCommands_data()
    {
        QTest::addColumn<QStringList>("before"); // stored values before the start
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QList<int>>("chosen");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QList<int>>("shown");     // on screen after the answer
        QTest::addColumn<QStringList>("stored");   // stored after the answer
        QTest::addColumn<QList<int>>("nextStart"); // on screen at the next start

        // Three empty strings: nothing stored for any of the three values.
        const QStringList none{"", "", ""};
        const QList<int> design = screen(B, B, SYS, W);
        QTest::newRow("desktop, okay")
            << none << QStringList{"desktop"} << QList<int>{RED} << "okay" << screen(RED, B, SYS, W)
            << QStringList{"255", "", ""} << screen(RED, B, SYS, W);
        QTest::newRow("files, okay: all five files")
            << none << QStringList{"files"} << QList<int>{GREEN} << "okay"
            << screen(B, B, GREEN, GREEN) << QStringList{"", "", "65280"}
            << screen(B, B, GREEN, GREEN);
        // Okay answers only the last question, so only the files colour is stored. The desktop's
        // RED stays on screen for this run, and the next start shows B.
        QTest::newRow("desktop then files, okay stores only files")
            << none << QStringList{"desktop", "files"} << QList<int>{RED, GREEN} << "okay"
            << screen(RED, B, GREEN, GREEN) << QStringList{"", "", "65280"}
            << screen(B, B, GREEN, GREEN);
        QTest::newRow("folders twice, okay stores the last")
            << none << QStringList{"folders", "folders"} << QList<int>{RED, GREEN} << "okay"
            << screen(B, GREEN, SYS, W) << QStringList{"", "65280", ""} << screen(B, GREEN, SYS, W);
        // Cancel puts back what is stored; with nothing stored there is nothing to put back, so
        // RED stays until the restart.
        QTest::newRow("cancel, never stored: new colour stays for this run")
            << none << QStringList{"folders"} << QList<int>{RED} << "cancel"
            << screen(B, RED, SYS, W) << none << design;
        QTest::newRow("cancel puts back the stored folders colour")
            << QStringList{"", "8421504", ""} << QStringList{"folders"} << QList<int>{RED}
            << "cancel" << screen(B, GREY, SYS, W) << QStringList{"", "8421504", ""}
            << screen(B, GREY, SYS, W);
        QTest::newRow("cancel puts back the stored desktop colour")
            << QStringList{"0", "", ""} << QStringList{"desktop"} << QList<int>{RED} << "cancel"
            << screen(0, B, SYS, W) << QStringList{"0", "", ""} << screen(0, B, SYS, W);
        // "white" is not a number, so cancel leaves RED on the file lists, and the next start
        // falls back to the design.
        QTest::newRow("cancel with a damaged stored value leaves the screen")
            << QStringList{"", "", "white"} << QStringList{"files"} << QList<int>{RED} << "cancel"
            << screen(B, B, RED, RED) << QStringList{"", "", "white"} << design;
        // The stored "0" survives, and the next start shows it on the folder lists.
        QTest::newRow("title bar close: nothing stored, nothing put back")
            << QStringList{"", "0", ""} << QStringList{"folders"} << QList<int>{RED} << "close"
            << screen(B, RED, SYS, W) << QStringList{"", "0", ""} << screen(B, 0, SYS, W);
        // No colour is scripted, so the colour dialog is cancelled and no question follows. The
        // screen keeps the stored 255, which is RED.
        QTest::newRow("cancelled colour dialog changes nothing")
            << QStringList{"255", "", ""} << QStringList{"desktop"} << QList<int>{} << ""
            << screen(RED, B, SYS, W) << QStringList{"255", "", ""} << screen(RED, B, SYS, W);
    }
    void colourCommands()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, commands);
        QFETCH(QList<int>, chosen);
        QFETCH(QString, answer);
        QFETCH(QList<int>, shown);
        QFETCH(QStringList, stored);
        QFETCH(QList<int>, nextStart);

        // A new store file for each row, so rows never see each other's values.
        plat::Registry::useFile(m_stores.filePath(QStringLiteral("r%1.sqlite3").arg(++m_storeNo)));
        // An empty `before` entry writes nothing, leaving that value absent rather than empty.
        for (int i = 0; i < 3; ++i)
            if (!before[i].isEmpty())
                Module3::WriteRegValue(Module3::HKEY_CURRENT_USER, RegModule::kColorKey,
                                       kValueNames[i], before[i]);
        Form1& f = start();
        // Created after start(), so only the colour commands below take scripted colours.
        testsupport::ScriptedDialogs dialogs;
        dialogs.colors = chosen;

        for (const QString& c : commands) {
            if (c == "desktop")
                f.mnuBackGround->trigger();
            else if (c == "folders")
                f.mnu_Folders->trigger();
            else
                f.mnu_Files->trigger();
        }
        // Each command showed the colour dialog exactly once, also the one whose script ran out.
        QCOMPARE(dialogs.shown.size(), commands.size());
        for (int i = 0; i < dialogs.seen.size(); ++i) {
            QVERIFY(dialogs.seen[i].CancelError);
            QCOMPARE(dialogs.seen[i].Flags, int(plat::cdlCCRGBInit));
            // With "folders" twice, the second dialog opens on RED, the colour the first took.
            if (i > 0) // the dialog opens with the colour chosen last
                QCOMPARE(dialogs.seen[i].Color, chosen[i - 1]);
        }

        // The question appears exactly when some colour was taken; a cancelled colour dialog asks
        // nothing.
        QCOMPARE(Color1::IsLoaded(), !answer.isEmpty());
        if (!answer.isEmpty()) {
            Color1& ask = Color1::get();
            QVERIFY(ask.isVisible());
            // The captions name the kind of the last command: "desktop then files" asks about
            // Files.
            const QString last = commands.last();
            const QString kind = last == "desktop"   ? "Desktop"
                                 : last == "folders" ? "Folders"
                                                     : "Files";
            QCOMPARE(ask.Caption(), "New " + kind + " Background Color");
            QCOMPARE(ask.Label1->Caption(),
                     "Keep the new " + kind.toLower() + " background color?");
            if (answer == "okay")
                ask.Command1->click();
            else if (answer == "cancel")
                ask.Command2->click();
            else
                ask.close();
            // Every answer (Command1 okay, Command2 cancel, or the title bar) unloads the
            // question.
            QVERIFY(!Color1::IsLoaded());
        }
        QCOMPARE(screenColors(f), shown);
        QCOMPARE(storedValues(), stored);

        // A second start reads only what the answer left in the store.
        Form1& next = start();
        QCOMPARE(screenColors(next), nextStart);
    }

    // A confirmed colour the store could not keep (a full disk) is told by
    // its setting's name; the colour stays on screen for this run, and the
    // one stored before is what the next start shows.
    void colourNotKeptIsTold()
    {
        plat::Registry::useFile(m_stores.filePath(QStringLiteral("r%1.sqlite3").arg(++m_storeNo)));
        QVERIFY(Module3::WriteRegValue(Module3::HKEY_CURRENT_USER, RegModule::kColorKey,
                                       RegModule::kDirBoxColor, "8421504"));
        Form1& f = start();
        testsupport::ScriptedDialogs dialogs;
        testsupport::RecordingMessageBoxes boxes;
        dialogs.colors = {RED};
        f.mnu_Folders->trigger();
        // Writes fail only around the okay click, so the earlier write succeeds and later reads
        // and tests write normally.
        plat::Registry::setFailWritesForTests(true);
        Color1::get().Command1->click();
        plat::Registry::setFailWritesForTests(false);
        QCOMPARE(boxes.prompts(), QStringList{"The setting \"DirBox BackColor\" was not kept: the "
                                              "disk holding the settings file is full."});
        QCOMPARE(boxes.boxes[0].style, int(plat::vbExclamation));
        // The refused colour stays on screen for this run, while the store keeps the GREY value
        // written first.
        QCOMPARE(screenColors(f), screen(B, RED, SYS, W));
        QCOMPARE(storedValues(), (QStringList{"", "8421504", ""}));
    }

    // Text whose colour is left to the desktop on a background the program
    // sets: the desktop's colour where it reads there, else black or white.
    void readableText_data()
    {
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("desktopText");
        QTest::addColumn<QColor>("chosen");
        QTest::addColumn<double>("contrast"); // that the chosen text reaches
        QTest::addColumn<double>("least");    // what the desktop's text must reach
        // Ordinary text is held to kReadableContrast and a selected row to kReadableSelection. The
        // grey rows bracket the first: grey 117 on white reaches 4.61 and is kept, while grey 120
        // falls short and gives black.
        const double text = plat::kReadableContrast, selection = plat::kReadableSelection;
        const QColor black(Qt::black), white(Qt::white);
        QTest::newRow("light scheme on white: the desktop's")
            << white << black << black << 21.0 << text;
        QTest::newRow("dark scheme on white: black") << white << white << black << 21.0 << text;
        QTest::newRow("light scheme on black: white") << black << black << white << 21.0 << text;
        QTest::newRow("dark scheme on black: the desktop's")
            << black << QColor(220, 220, 220) << QColor(220, 220, 220) << 15.31 << text;
        QTest::newRow("light scheme on blue: white")
            << QColor(0, 0, 255) << black << white << 8.59 << text;
        QTest::newRow("dark scheme's own base keeps its text")
            << QColor(42, 42, 42) << white << white << 14.35 << text;
        QTest::newRow("grey text on white, just short: black")
            << white << QColor(120, 120, 120) << black << 21.0 << text;
        QTest::newRow("grey text on white, just enough: the desktop's")
            << white << QColor(117, 117, 117) << QColor(117, 117, 117) << 4.61 << text;
        QTest::newRow("mid grey, white text: black")
            << QColor(128, 128, 128) << white << black << 5.32 << text;
        QTest::newRow("yellow, white text: black")
            << QColor(255, 255, 0) << white << black << 19.56 << text;
        QTest::newRow("selected row: the desktop's pair that large text reads")
            << QColor(48, 140, 198) << white << white << 3.69 << selection;
        QTest::newRow("selected row: highlight with too faint a text")
            << QColor(120, 190, 240) << white << black << 10.42 << selection;
        QTest::newRow("selected row: dark highlight keeps white")
            << QColor(0, 0, 128) << white << white << 16.0 << selection;
    }
    void readableText()
    {
        QFETCH(QColor, background);
        QFETCH(QColor, desktopText);
        QFETCH(QColor, chosen);
        QFETCH(double, contrast);
        QFETCH(double, least);
        // The desktop's colour comes back when it reaches `least` on the background; otherwise
        // black or white. White on mid grey falls short, so black, at 5.32, is chosen.
        const QColor got = plat::readableText(background, desktopText, least);
        QCOMPARE(got, chosen);
        const double reached = plat::contrastRatio(background, got);
        // The table's contrasts are rounded to two places, hence the 0.01 tolerance; a mismatch
        // prints the ratio reached.
        QVERIFY2(qAbs(reached - contrast) < 0.01, qPrintable(QString::number(reached)));
        QVERIFY(reached >= least);
    }

    // Every list and field of the main window shows its names readably,
    // measured from the pixels: under a dark scheme, where the desktop's
    // text is light and several lists are white by design, and with a
    // black files background, chosen now or stored from an earlier run.
    void listsReadOnTheirBackgrounds_data()
    {
        QTest::addColumn<bool>("dark");
        // A black files background (0) either confirmed in this run or stored before the start.
        QTest::addColumn<QString>("files"); // "", "chosen" or "stored": black
        QTest::newRow("dark scheme") << true << "";
        QTest::newRow("black files background chosen") << false << "chosen";
        QTest::newRow("black files background after a restart") << false << "stored";
        QTest::newRow("dark scheme, black files background after a restart") << true << "stored";
    }
    void listsReadOnTheirBackgrounds()
    {
        QFETCH(bool, dark);
        QFETCH(QString, files);
        plat::Registry::useFile(m_stores.filePath(QStringLiteral("r%1.sqlite3").arg(++m_storeNo)));
        // Written before start(), so the form reads it as a value stored from an earlier run.
        if (files == "stored")
            QVERIFY(Module3::WriteRegValue(Module3::HKEY_CURRENT_USER, RegModule::kColorKey,
                                           RegModule::kFileBoxColor, "0"));
        // Saved so the guard below can put back the palette and style other tests run under.
        const QPalette before = QApplication::palette();
        const QString styleBefore = QApplication::style()->name();
        if (dark) {
            QApplication::setStyle(QStyleFactory::create("Fusion"));
            QApplication::setPalette(darkPalette());
        }
        // QVERIFY returns early on failure, so the guard is what restores the palette and style
        // after a failed check. The forms are unloaded before it.
        const auto restore = qScopeGuard([&] {
            unloadAll();
            QApplication::setPalette(before);
            QApplication::setStyle(QStyleFactory::create(styleBefore));
        });
        // Twenty wide letters make a name whose text runs far past the icon, so the measured strip
        // holds text, not just background.
        const QString name = "WWWWWWWWWWWWWWWWWWWW";
        // A file and a folder of the same name give a row in both the file and the folder lists.
        m_drives->write("C:\\Lists\\" + name + ".txt");
        m_drives->mkdir("C:\\Lists\\" + name);
        Form1& f = start();
        testsupport::ScriptedDialogs dialogs;
        if (files == "chosen") {
            // Colour 0 taken from the dialog and confirmed with okay, as a user choosing black
            // would.
            dialogs.colors = {0};
            f.mnu_Files->trigger();
            Color1::get().Command1->click();
        }
        f.resize(f.size()); // laid out as shown
        for (int n = 1; n <= 5; ++n)
            testsupport::showFolder(n, "C:\\Lists");
        // Lets the lists fill and lay out before their pixels are grabbed.
        QCoreApplication::processEvents();

        QStringList faults;
        // Faults are gathered rather than failing at the first, so one run lists every unreadable
        // part with its contrast to two places.
        const auto check = [&](const QString& what, double contrast,
                               double least = plat::kReadableContrast) {
            if (contrast < least)
                faults << QStringLiteral("%1: %2").arg(what).arg(contrast, 0, 'f', 2);
        };
        for (int n = 1; n <= 5; ++n) {
            DriveView& p = f.Pane(n);
            check(QStringLiteral("files %1").arg(n), rowContrast(p.file, name + ".txt"));
            check(QStringLiteral("folders %1").arg(n), rowContrast(p.dir, name));
            // The left two-thirds of the drive list inside a 3-pixel margin, where the drive's
            // name is drawn.
            check(QStringLiteral("drive %1").arg(n),
                  inkContrast(p.drive, p.drive->rect().adjusted(3, 3, -p.drive->width() / 3, -3)));
            check(QStringLiteral("pattern %1").arg(n),
                  inkContrast(p.pattern, p.pattern->rect().adjusted(3, 3, -3, -3)));
            // A selected row: the highlight and the text on it.
            QVERIFY(testsupport::selectFiles(n, {name + ".txt"}));
            check(QStringLiteral("selected file %1").arg(n), rowContrast(p.file, name + ".txt"),
                  plat::kReadableSelection);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(", ")));
    }

    // The drive lists, pattern fields and buttons never change colour.
    void otherControlsKeepTheirColours()
    {
        plat::Registry::useFile(m_stores.filePath(QStringLiteral("r%1.sqlite3").arg(++m_storeNo)));
        Form1& f = start();
        // Fifteen values: each pane's drive list, pattern field and button.
        auto others = [&f] {
            QList<int> c;
            for (int n = 1; n <= 5; ++n)
                for (QWidget* w : {static_cast<QWidget*>(f.Pane(n).drive),
                                   static_cast<QWidget*>(f.Pane(n).pattern),
                                   static_cast<QWidget*>(f.Pane(n).button)})
                    c << ctl::backColor(w);
            return c;
        };
        const QList<int> before = others();
        testsupport::ScriptedDialogs dialogs;
        // One colour for each of the three handlers, in the order they are called.
        dialogs.colors = {RED, GREEN, GREY};
        // The click handlers are called directly. No question is answered, and cleanup unloads
        // what is left open.
        f.mnuBackGround_Click();
        f.mnu_Folders_Click();
        f.mnu_Files_Click();
        // Desktop, folder and file colours have all changed, yet none of the fifteen moved.
        QCOMPARE(others(), before);
    }
};

QTEST_MAIN(TstColors)
#include "tst_colors.moc"
