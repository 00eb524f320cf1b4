// The editor: documents and their files, editing, find, the HTML preview
// and the HTML viewer.
#include "testsupport.h"

#include "editor/frmfind.h"
#include "editor/module1.h"
#include "editor/module2.h"
#include "editor/textpad.h"
#include "editor/web1.h"
#include "mainwindow/form1.h"
#include "openbytype/suffixes.h"
#include "platform/app.h"
#include "platform/browser.h"
#include "platform/clipboard.h"
#include "platform/fileerror.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QRandomGenerator>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using namespace testsupport;

namespace {

using Files = QMap<QString, QByteArray>; // file name -> bytes

// Reads a host file whole for byte comparisons; a file that cannot be opened gives the marker
// "<missing>" rather than an empty array, so a file that should exist but does not can never match
// an expected empty result.
QByteArray readHost(const QString& host)
{
    QFile f(host);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
    return f.readAll();
}

// A browser automation object that reports itself busy.
struct BusyBrowser : plat::BrowserAutomation {
    // Busy() always answers true, which is what keeps the HTML viewer loaded in the tests that
    // install this object through the browser automation factory.
    bool Busy() const override { return true; }
};

// Delivers pending DeferredDelete events for every object, so forms scheduled for deletion by an
// unload are really destroyed before the test checks IsLoaded() or cleanup deletes the fakes.
void finishDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Each test slot runs between init() and cleanup(), so each one gets fresh temporary drives,
// message boxes, dialogs and process recorders, and starts with no editor, Find, viewer or main
// form loaded.
class TstEditor : public QObject {
    Q_OBJECT

    TempDrives* m_drives = nullptr;
    // Records each message box shown (prompt, style, title) and returns the button values queued
    // in answers, in order.
    RecordingMessageBoxes* m_boxes = nullptr;
    // Scripted file dialogs: openFiles and saveFiles are the answers the Open and Save dialogs
    // give in turn, an empty string cancelling, and shown lists the dialogs that appeared.
    ScriptedDialogs* m_dialogs = nullptr;
    // Records each process launch (command line, window style, arguments) in launches; no program
    // is actually started.
    RecordingProcesses* m_processes = nullptr;

    // Textpad::get() loads the editor when it is not loaded, and loadHandlerSetsTheEditorUp relies
    // on that; tests that must see whether the editor is loaded call Textpad::IsLoaded() instead.
    Textpad& pad() { return Textpad::get(); }
    // Maps a Windows path on the temporary drives, such as C:\Docs\a.txt, to the host file it
    // stands for.
    QString host(const QString& win) { return m_drives->hostPath(win); }

  private slots:
    // Runs once before all tests, so every slot sees the same isolated environment.
    void initTestCase() { testsupport::isolateEnvironment(); }

    // Two drives, C: and D:, are made; the Find state lives in Module1 statics that outlive a
    // test, so it is cleared here to keep one test's search text or position out of the next.
    void init()
    {
        m_drives = new TempDrives(2);
        m_boxes = new RecordingMessageBoxes;
        m_dialogs = new ScriptedDialogs;
        m_processes = new RecordingProcesses;
        Module1::FindText.clear();
        Module1::FindMatchCase = 0;
        Module1::FindLastPos = 0;
        Module1::FindRestart = false;
    }

    // Hooks and overrides are reset first, then the forms are unloaded and their deferred deletes
    // delivered, and only then are the fakes deleted, in the reverse order of their creation, so
    // no form outlives the recorders it reports to.
    void cleanup()
    {
        // A block size of 0 puts file reading back to its normal blocks after loadInBlocks.
        Module2::SetReadBlockForTests(0);
        Module1::TextChanged = false;
        ctl::VbForm::setModalHook(nullptr);
        plat::setBrowserAutomationFactory({});
        frmFind::UnloadIfLoaded();
        Web1::UnloadIfLoaded();
        Textpad::UnloadIfLoaded();
        Form1::UnloadIfLoaded();
        finishDeletes();
        delete m_processes;
        delete m_dialogs;
        delete m_boxes;
        delete m_drives;
    }

    // --- files: what is read is written back, byte for byte ---

    void roundTrip_data()
    {
        // Each row is a file's bytes and the number of QChars the editor holds after loading them.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("length"); // characters the editor holds
        // caf, é as one character, CR LF as two and "line two" as eight make 3 + 1 + 2 + 8 = 14.
        QTest::newRow("utf-8, CR LF") << QByteArray("caf\xc3\xa9\r\nline two") << 14;
        // The mark is not part of the text: a, no-break space, b, paragraph separator, c, line
        // separator and d make 7.
        QTest::newRow("utf-8 mark, no-break space, separators") << QByteArray("\xef\xbb\xbf"
                                                                              "a\xc2\xa0"
                                                                              "b\xe2\x80\xa9"
                                                                              "c\xe2\x80\xa8"
                                                                              "d")
                                                                << 7;
        // no text of its own after the mark; a mark of UTF-16 reads as the
        // Windows-1252 text its bytes are
        QTest::newRow("utf-8 mark alone") << QByteArray("\xef\xbb\xbf") << 0;
        // FF FE h 00 i 00 are six Windows-1252 characters, NULs included, and come back as the
        // same six bytes.
        QTest::newRow("utf-16 mark") << QByteArray("\xff\xfeh\0i\0", 6) << 6;
        // The bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) still count
        // as one character each and must be written back unchanged: 4 + 1 + 9 = 14.
        QTest::newRow("windows-1252, all of 0x80..0x9f")
            << QByteArray("caf\xe9 \x80\x81\x82\x8d\x8f\x90\x9d\x9f\xff") << 14;
        // The last byte starts a character that never ends, so the file is not UTF-8; as
        // Windows-1252 it is four characters.
        QTest::newRow("invalid utf-8 cut at the end") << QByteArray("abc\xc3") << 4;
        QTest::newRow("LF only") << QByteArray("a\nb\n") << 4;
        QTest::newRow("CR only") << QByteArray("a\rb\r") << 4;
        // No line end is normalised: a CR LF b LF c CR d LF CR e keeps all 11 characters.
        QTest::newRow("mixed line ends") << QByteArray("a\r\nb\nc\rd\n\re") << 11;
        // NUL bytes are kept as characters, so the text does not end at the first one.
        QTest::newRow("NUL bytes") << QByteArray("a\0b\0\0c", 6) << 6;
        // An empty file loads as an empty text; its save is just the CR LF that every save adds.
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("one long line") << QByteArray(300000, 'w') << 300000;
        // large files are decoded in slices side by side
        const QByteArray chars("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\r\n"); // 6 characters
        // 9 MiB / 11 bytes = 857925 repeats; each repeat holds é, €, an emoji that is two UTF-16
        // units, and CR LF, so the text is 6 × 857925 = 5147550 QChars.
        const int repeats = (9 << 20) / int(chars.size());
        QTest::newRow("utf-8 of 9 MB") << "\xef\xbb\xbf" + chars.repeated(repeats) << 6 * repeats;
        // Only the last byte shows that the file is not UTF-8, so the earlier 9 MiB of plain ASCII
        // must be read as Windows-1252 too; 9437184 + 1 characters.
        QTest::newRow("windows-1252 seen only at the end of 9 MB")
            << QByteArray(9 << 20, 'a') + "\xe9" << (9 << 20) + 1;
    }
    // Every save appends one CR LF after the text, so the expected file is the bytes read plus
    // "\r\n"; loading must also leave TextChanged false and show no message box.
    void roundTrip()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, length);
        m_drives->write("C:\\Docs\\file.txt", bytes);
        QVERIFY(Module2::LoadTextFile("C:\\Docs\\file.txt"));
        QCOMPARE(pad().txtNote->length(), qsizetype(length));
        QVERIFY(!Module1::TextChanged);
        pad().mnuFileSave_Click();
        QCOMPARE(readHost(host("C:\\Docs\\file.txt")), bytes + "\r\n");
        QVERIFY(m_boxes->boxes.isEmpty());
    }

    // A file is read in blocks (here of a few bytes); what the editor makes
    // of it must be what the whole of its bytes decode to at once, and its
    // save must give the bytes back, wherever a block happens to end.
    void loadInBlocks_data()
    {
        // block is the read size forced on LoadTextFile; utf8 states whether the whole file
        // decodes as UTF-8.
        QTest::addColumn<int>("block");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("utf8");
        // Mixes one- to four-byte characters, a CR LF and a mark in the middle of the file, which
        // is a character of the text.
        const QByteArray mixed("x\xc3\xa9y\xe2\x82\xacz\xf0\x9f\x98\x80w\r\n\xef\xbb\xbfv");
        QTest::newRow("empty") << 8 << QByteArray() << true;
        QTest::newRow("exactly one block") << 8 << QByteArray("abcdefgh") << true;
        // With 8-byte blocks the first block ends after \xc3, the first half of é.
        QTest::newRow("two-byte character split") << 8 << QByteArray("abcdefg\xc3\xa9hij") << true;
        QTest::newRow("three-byte character split after one byte")
            << 8 << QByteArray("abcdefg\xe2\x82\xacz") << true;
        QTest::newRow("three-byte character split after two bytes")
            << 8 << QByteArray("abcdef\xe2\x82\xacz") << true;
        // abcde and three bytes of the emoji fill the first block; its fourth byte starts the
        // second.
        QTest::newRow("four-byte character split after three bytes")
            << 8 << QByteArray("abcde\xf0\x9f\x98\x80xyz") << true;
        // abcd and the four bytes of the emoji make exactly 8, so the character ends with the
        // block and nothing carries over.
        QTest::newRow("four-byte character ending a block")
            << 8 << QByteArray("abcd\xf0\x9f\x98\x80") << true;
        // The mark is three bytes and xyzw four, so the 8th byte is the first half of é.
        QTest::newRow("BOM, then a character split")
            << 8 << QByteArray("\xef\xbb\xbfxyzw\xc3\xa9xy") << true;
        // CR is the 8th byte and LF the 9th, so the line end is split across blocks.
        QTest::newRow("CR LF split") << 8 << QByteArray("abcdefg\r\nhijklmn\r\nz") << true;
        QTest::newRow("one byte a block") << 1 << mixed << true;
        QTest::newRow("three bytes a block") << 3 << mixed << true;
        // The file ends inside a three-byte character, so, read whole, it is Windows-1252, even
        // though each full block before it was valid UTF-8.
        QTest::newRow("character cut short at the end")
            << 8 << QByteArray("abcdefghabcdefg\xe2\x82") << false;
        QTest::newRow("invalid only in the last block, plain text before")
            << 8 << QByteArray("abcdefghabcdefghcaf\xe9") << false;
        // The first block is valid UTF-8 with é, yet the invalid bytes at the end make the whole
        // file Windows-1252, so the earlier block's text must be redecoded.
        QTest::newRow("invalid only in the last block, UTF-8 before")
            << 8 << QByteArray("caf\xc3\xa9 ababcdefghx\x80\x9f\xff") << false;
        // 0x80 can only follow a lead byte, and here it starts the second block with nothing
        // before it to continue.
        QTest::newRow("continuation byte starting a block")
            << 8 << QByteArray("abcdefgh\x80xyzuvwx") << false;
        QTest::newRow("CR LF split, Windows-1252")
            << 8 << QByteArray("abcdefg\r\nhijklmn\x93z\x94") << false;
        QTest::newRow("mark in a Windows-1252 file")
            << 8 << QByteArray("\xef\xbb\xbfxyz\xe9xy") << false;
        // With 2-byte blocks the mark's three bytes lie across the first two blocks.
        QTest::newRow("mark over two blocks") << 2 << QByteArray("\xef\xbb\xbf\xc3\xa9z") << true;
        // Several valid blocks, mark included, come before the one byte that is not UTF-8.
        QTest::newRow("mark, UTF-8, then Windows-1252 blocks later")
            << 8 << QByteArray("\xef\xbb\xbf\xc3\xa9 abcdefghijklmnop\xe9") << false;
    }
    // The expected text and format come from decodeText over the whole buffer at once; the load in
    // small blocks must give the same text and the same DocumentFormat, and its save the same
    // bytes.
    void loadInBlocks()
    {
        QFETCH(int, block);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, utf8);
        Module2::FileFormat whole;
        const QString expected = Module2::decodeText(bytes, &whole);
        // Checks that decodeText classes the row's bytes as its utf8 column states, so a wrong row
        // cannot pass by both results being wrong in the same way.
        QCOMPARE(whole.encoding == Module2::Encoding::Utf8, utf8); // the fixture is what it says
        m_drives->write("C:\\blocks.txt", bytes);
        // The block size is put back right after the load, before any check can end the test
        // early.
        Module2::SetReadBlockForTests(block);
        const bool loaded = Module2::LoadTextFile("C:\\blocks.txt");
        Module2::SetReadBlockForTests(0);
        QVERIFY(loaded);
        QCOMPARE(pad().txtNote->Text(), expected);
        QVERIFY(pad().DocumentFormat() == whole);
        pad().mnuFileSave_Click();
        QCOMPARE(readHost(host("C:\\blocks.txt")), bytes + "\r\n");
    }

    // é alone fits Windows-1252, but the CJK character has no byte there, so the save writes the
    // whole text as UTF-8, é included as C3 A9, with no mark added.
    void typedTextOutsideTheCodePageIsKept()
    {
        m_drives->write("C:\\old.txt", "caf\xe9");
        QVERIFY(Module2::LoadTextFile("C:\\old.txt"));
        // Position 4 is the end of "café", so the typed text is appended.
        pad().txtNote->setSelStart(4);
        pad().txtNote->setSelText(QString::fromUtf8(" \xe2\x82\xac \xe4\xb8\xad")); // euro, CJK
        pad().mnuFileSave_Click();
        QCOMPARE(readHost(host("C:\\old.txt")),
                 QByteArray("caf\xc3\xa9 \xe2\x82\xac \xe4\xb8\xad\r\n"));
    }

    // A byte-order mark belongs to the file, not to the text: whatever is
    // typed, deleted or found at the start, the saved file and the preview
    // begin with the mark again, and a file without one gains none.
    void markStaysFirst_data()
    {
        // Each row is a file, the user action at its start, and the bytes both the preview and the
        // save must hold afterwards.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("saved");
        QTest::addColumn<QString>("told"); // the box Find shows, if any
        const QByteArray mark("\xef\xbb\xbf");
        // The not-found message escapes U+FEFF, so the searched character is named in the message
        // and not shown as an invisible character.
        const QString notFound = "Cannot find \"\\u{FEFF}\""; // shown, not invisible
        // told defaults to an empty string, meaning no box is expected.
        auto row = [](const char* name, const QByteArray& bytes, const char* action,
                      const QByteArray& saved, const QString& told = QString()) {
            QTest::newRow(name) << bytes << QString(action) << saved << told;
        };
        const QByteArray hi = mark + "hi\r\n";
        // Nothing typed: the file comes back as read, plus the CR LF of the save.
        row("mark, nothing typed", hi, "none", hi + "\r\n");
        row("mark, Ctrl+Home, type", hi, "home", mark + "Xhi\r\n\r\n");
        row("mark, click at the start, type", hi, "click", mark + "Xhi\r\n\r\n");
        row("mark, Delete at the start", hi, "delete", mark + "i\r\n\r\n");
        // Backspace at the start of the text has nothing before it to delete, and the mark is not
        // text, so the file comes back unchanged.
        row("mark, Backspace at the start", hi, "backspace", hi + "\r\n");
        // Select All and X replace the whole text, yet the mark is still written first.
        row("mark, Select All, type", hi, "all", mark + "X\r\n");
        // The only mark belongs to the file, so Find does not find it and shows the box; the caret
        // stays at the start and X goes before "hi".
        row("mark, Find U+FEFF, type", hi, "find", mark + "Xhi\r\n\r\n", notFound);
        row("mark alone, type", mark, "home", mark + "X\r\n");
        // a second mark is the text's own character
        row("two marks, Find U+FEFF, type", mark + mark + "hi", "find", mark + "Xhi\r\n");
        row("two marks, Delete at the start", mark + mark + "hi", "delete", mark + "hi\r\n");
        // The mark is kept in front of Windows-1252 bytes, and é is written back as the single
        // byte E9.
        row("mark, Windows-1252 text, type", mark + "caf\xe9", "home", mark + "Xcaf\xe9\r\n");
        row("no mark, Ctrl+Home, type", "hi\r\n", "home", "Xhi\r\n\r\n");
        row("no mark, Select All, type", "hi\r\n", "all", "X\r\n");
        row("no mark, Windows-1252 text, type", "caf\xe9", "home", "Xcaf\xe9\r\n");
    }
    // The window must be active for key clicks to reach the field; Ctrl+End first moves the caret
    // away, so that Ctrl+Home or the click really has to bring it back to the start.
    void markStaysFirst()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, action);
        QFETCH(QByteArray, saved);
        QFETCH(QString, told);
        m_drives->write("C:\\Docs\\page.htm", bytes);
        QVERIFY(Module2::LoadTextFile("C:\\Docs\\page.htm"));
        NoteField* note = pad().txtNote;
        pad().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&pad()));
        note->setFocus();
        QTest::keyClick(note, Qt::Key_End, Qt::ControlModifier);
        if (action == "click") {
            // The click lands on the left edge of the first character, which puts the caret before
            // it at position 0.
            const QRect first = note->characterRect(0);
            QTest::mouseClick(note->viewport(), Qt::LeftButton, {},
                              QPoint(first.left(), first.center().y()));
        } else if (action != "all") {
            QTest::keyClick(note, Qt::Key_Home, Qt::ControlModifier);
        }
        if (action == "delete") QTest::keyClick(note, Qt::Key_Delete);
        if (action == "backspace") QTest::keyClick(note, Qt::Key_Backspace);
        if (action == "all") pad().mnuEditSelectAll_Click();
        if (action == "find") {
            Module1::FindText = QString(QChar(0xFEFF));
            Module1::FindRestart = true; // as a new text in the Find box asks
            Module1::FindInText();
        }
        // Only the rows that type place X at the caret or over the selection; none, delete and
        // backspace type nothing.
        if (action != "none" && action != "delete" && action != "backspace")
            QTest::keyClicks(note, "X");
        QCOMPARE(m_boxes->prompts(), told.isEmpty() ? QStringList{} : QStringList{told});
        // The caption ends in .htm, so Show Changes writes C:\Docs\temp.html, and the preview must
        // carry the same leading mark and bytes as the save.
        pad().mnuHtmledit1_Click();
        QCOMPARE(readHost(host("C:\\Docs\\temp.html")), saved);
        pad().mnuFileSave_Click();
        QCOMPARE(readHost(host("C:\\Docs\\page.htm")), saved);
    }

    // The caption shows the path in capitals, but the save goes to the file under its own name: no
    // second file or folder in capitals is made beside it.
    void captionCapitalsAreForShowOnly()
    {
        m_drives->write("C:\\Docs\\Mixed.txt", "old");
        QVERIFY(Module2::LoadTextFile("C:\\Docs\\Mixed.txt"));
        QCOMPARE(pad().Caption(), QString("C:\\DOCS\\MIXED.TXT"));
        pad().txtNote->setText("new");
        pad().mnuFileSave_Click();
        QCOMPARE(readHost(host("C:\\Docs\\Mixed.txt")), QByteArray("new\r\n"));
        QCOMPARE(QDir(host("C:\\")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{"Docs"});
        QCOMPARE(QDir(host("C:\\Docs")).entryList(QDir::Files), QStringList{"Mixed.txt"});
    }

    // The editor takes a file only when three bytes for each of its bytes
    // fit in a quarter of the memory; a larger one is refused from its
    // size, before anything is read, so a huge sparse file costs no reading.
    void loadCeiling_data()
    {
        // size is the file's length; sparse files are made by resizing an empty file, so no data
        // is written.
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("sparse");
        QTest::addColumn<QString>("message"); // empty: the file opens
        // 1200 bytes of memory: a quarter holds 300 bytes, 100 of the file.
        QTest::newRow("at the ceiling") << qint64(100) << false << QString();
        // 101 × 3 = 303 bytes, more than the 300 that a quarter of 1200 holds, so the file is
        // refused.
        QTest::newRow("one byte over")
            << qint64(101) << false
            << "Cannot open C:\\big.txt: the file is 101 bytes, more than the 100 bytes that "
               "can be held in memory here";
        // The file's size is given in GB with one decimal, while the ceiling is given in bytes.
        QTest::newRow("10 GB sparse")
            << (qint64(10) << 30) << true
            << "Cannot open C:\\big.txt: the file is 10.0 GB, more than the 100 bytes that can "
               "be held in memory here";
    }
    // kept.txt is loaded first, so a refusal can be seen to leave that document's caption and text
    // as they were.
    void loadCeiling()
    {
        QFETCH(qint64, size);
        QFETCH(bool, sparse);
        QFETCH(QString, message);
        Module2::SetPhysicalMemoryForTests(1200);
        m_drives->write("C:\\kept.txt", "kept");
        QVERIFY(Module2::LoadTextFile("C:\\kept.txt"));
        const QString big =
            m_drives->write("C:\\big.txt", sparse ? QByteArray() : QByteArray(size, 'x'));
        // Resizing the empty file sets its length without writing any bytes to it.
        if (sparse) QVERIFY(QFile::resize(host(big), size));
        // LoadAndReport shows the refusal as a message box, which the check of m_boxes->prompts()
        // below reads.
        const bool opened = Module2::LoadAndReport(big);
        // cleanup does not reset the memory figure, so it is put back right after the load.
        Module2::SetPhysicalMemoryForTests(0);
        QCOMPARE(opened, message.isEmpty());
        QCOMPARE(m_boxes->prompts(), message.isEmpty() ? QStringList{} : QStringList{message});
        QCOMPARE(pad().Caption(), QString(opened ? "C:\\BIG.TXT" : "C:\\KEPT.TXT"));
        // An opened file holds its size in 'x' characters; a refused one leaves the 4 characters
        // of "kept".
        QCOMPARE(pad().txtNote->Text().size(), opened ? size : 4);
    }

    // Memory that runs out while a file is taken in is a message; the
    // program and the editor's document go on.
    void allocationFailureIsAMessage()
    {
        // Where every allocation is granted, the failure cannot be met.
        QFile overcommit(QStringLiteral("/proc/sys/vm/overcommit_memory"));
        // On Linux, an overcommit_memory value of 1 grants every allocation, so reading the huge
        // file would not fail.
        if (overcommit.open(QIODevice::ReadOnly) && overcommit.readAll().trimmed() == "1")
            QSKIP("this system grants every allocation");
        m_drives->write("C:\\kept.txt", "kept");
        QVERIFY(Module2::LoadTextFile("C:\\kept.txt"));
        // A sparse 15 TiB file: a size far above any memory that takes no real disk space.
        const QString big = m_drives->write("C:\\huge.txt", QByteArray());
        // Far more than any memory, yet no more than the file system holds.
        if (!QFile::resize(host(big), qint64(15) << 40))
            QSKIP("the file system holds no such file");
        // The greatest qint64 as memory keeps the size ceiling from refusing the file, so it is
        // the allocation itself that must fail.
        Module2::SetPhysicalMemoryForTests(std::numeric_limits<qint64>::max());
        const bool opened = Module2::LoadAndReport(big);
        Module2::SetPhysicalMemoryForTests(0);
        QVERIFY(!opened);
        // The message gives the size in TB with one decimal, and the kept document below must be
        // untouched.
        QCOMPARE(m_boxes->prompts(), QStringList{"Cannot open C:\\huge.txt: there is not enough "
                                                 "memory to read the file (15.0 TB)"});
        QCOMPARE(pad().Caption(), QString("C:\\KEPT.TXT"));
        QCOMPARE(pad().txtNote->Text(), QString("kept"));
    }

    void failedSave_data()
    {
        // Each row is a way to make the save fail and the runtime error text its box must show.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");
        QTest::newRow("read-only file") << "readonly"
                                        << "Path/File access error";
        QTest::newRow("folder removed") << "removed"
                                        << "Path not found";
    }
    // The save of an edited, named document is made to fail; the editor then shows one exclamation
    // box titled with the program's name, writes nothing, and keeps both the text and TextChanged,
    // so the edits still count as unsaved.
    void failedSave()
    {
        QFETCH(QString, how);
        QFETCH(QString, message);
        const QString f = m_drives->write("C:\\Work\\a.txt", "kept");
        QVERIFY(Module2::LoadTextFile(f));
        pad().txtNote->setText("edited");
        QVERIFY(Module1::TextChanged);
        if (how == "readonly")
            ::chmod(QFile::encodeName(host(f)).constData(), 0444);
        else
            QDir(host("C:\\Work")).removeRecursively();
        pad().mnuFileSave_Click();
        // Only the read-only row still has a file to check; in the other the folder is gone.
        if (how == "readonly") QCOMPARE(readHost(host(f)), QByteArray("kept"));
        QCOMPARE(m_boxes->prompts(), QStringList{message});
        QCOMPARE(m_boxes->boxes[0].style, int(plat::vbExclamation));
        QCOMPARE(m_boxes->boxes[0].title, QString("Quorbix"));
        QVERIFY(Module1::TextChanged);
        QCOMPARE(pad().txtNote->Text(), QString("edited"));
    }

    // A share whose program died answers every call at once: not connected.
    // Saving onto it and opening from it say the drive is not there and
    // name it; the text and the file stay as they were.
    void aShareWhoseProgramDiedIsNamed_data()
    {
        // message holds {drive}, replaced in the test by the drive's name as the dialogs show it.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("message"); // {drive}: the share's drive
        // The text of ENOTCONN comes from strerror, so it matches the wording of the system the
        // test runs on.
        const QString gone = "Device not available\n{drive} is not connected: the program or "
                             "server that answers for it has gone (" +
                             QString::fromLocal8Bit(std::strerror(ENOTCONN)) +
                             "). Nothing on it can be reached until it is connected again; the "
                             "other drives go on.";
        QTest::newRow("save") << "save" << gone;
        // Opening adds "Cannot open" and the path before the same text the save shows.
        QTest::newRow("open") << "open"
                              << "Cannot open D:\\b.txt: " + gone;
    }
    // a.txt is loaded from the share while its program runs; after killProgram() every call on D:
    // fails at once as not connected, and both the save and the open of b.txt must name the drive
    // and leave the text, caption and a.txt as they were.
    void aShareWhoseProgramDiedIsNamed()
    {
        QFETCH(QString, action);
        QFETCH(QString, message);
        QTemporaryDir store;
        for (const char* name : {"a.txt", "b.txt"}) {
            QFile file(store.path() + '/' + name);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("kept") == 4);
        }
        // Mounts the store folder as drive D:; when this system cannot mount it, the test is
        // skipped with the reason given.
        LateDrive share(store.path(), m_drives->host('D'), 1 << 20); // drive D:
        if (!share.mounted()) QSKIP(qPrintable(share.why()));
        QVERIFY(Module2::LoadTextFile("D:\\a.txt"));
        const QString text = action == "save" ? "edited" : "kept";
        if (action == "save") pad().txtNote->setText(text);
        QVERIFY(share.killProgram());

        if (action == "save") {
            pad().mnuFileSave_Click();
        } else {
            m_dialogs->openFiles << "D:\\b.txt";
            pad().mnuOpen_Click();
        }
        // The drive is named by its letter and the last part of its host folder, as in "Drive D:
        // [name]".
        const QString drive = "Drive D: [" + QFileInfo(m_drives->host('D')).fileName() + "]";
        QCOMPARE(m_boxes->prompts(), QStringList{message.replace("{drive}", drive)});
        QCOMPARE(pad().Caption(), QString("D:\\A.TXT"));
        QCOMPARE(pad().txtNote->Text(), text);
        QCOMPARE(readHost(store.path() + "/a.txt"), QByteArray("kept"));
    }

    // After a failed save the text stays, whatever asked for the save.
    void failedSaveKeepsText_data()
    {
        // Each row is the action that asks for the save: New, Open over a named document, Open
        // over a new one, or closing the editor.
        QTest::addColumn<QString>("action");
        QTest::newRow("New") << "new";
        QTest::newRow("Open of a named document") << "openNamed";
        QTest::newRow("Open of a new document") << "openNew";
        QTest::newRow("closing") << "close";
    }
    void failedSaveKeepsText()
    {
        QFETCH(QString, action);
        const QString f = m_drives->write("C:\\Work\\a.txt", "kept");
        m_drives->write("C:\\other.txt", "other");
        QVERIFY(Module2::LoadTextFile(f));
        // A new document saves through the Save dialog, answered here with a path in a missing
        // folder; a named one fails to save because its folder is removed.
        if (action == "openNew") {
            pad().mnuFileNew_Click();
            m_dialogs->saveFiles << "C:\\Gone\\b.txt"; // no such folder
        } else {
            QDir(host("C:\\Work")).removeRecursively();
        }
        pad().txtNote->setText("precious");
        // The Open dialog is given an answer so that, if it were shown, it could open other.txt;
        // the check below that it never appears is what proves the failed save stopped the Open.
        m_dialogs->openFiles << "C:\\other.txt";
        const QString caption = pad().Caption();
        // Whatever asked, a failed save ends the action: the editor stays loaded with its text,
        // caption and TextChanged, and the failure is shown as "Path not found".
        if (action == "new")
            pad().mnuFileNew_Click();
        else if (action.startsWith("open"))
            pad().FileOpenProc();
        else
            pad().Unload();
        QVERIFY(Textpad::IsLoaded());
        QCOMPARE(pad().txtNote->Text(), QString("precious"));
        QCOMPARE(pad().Caption(), caption);
        QVERIFY(Module1::TextChanged);
        QVERIFY(!m_dialogs->shown.contains("open"));
        QVERIFY(m_boxes->prompts().contains("Path not found"));
    }

    // Every road on which typed text could go: the bytes on disk, the text
    // and the document afterwards. C:\\a.txt holds "first", C:\\b.txt
    // "second"; the document starts as a.txt, as New or as the editor opens
    // (caption "TextPad ", no file), and is edited to "edited".
    void dataLossRoads_data()
    {
        // start is a.txt, New, or the editor as it opens; answers are the buttons the message
        // boxes return in turn; files and text are what must hold afterwards.
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("saves"); // the Save dialog's answers; "" cancels
        QTest::addColumn<QStringList>("prompts");
        QTest::addColumn<Files>("files"); // C:\\ afterwards
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        const int yes = plat::vbYes, no = plat::vbNo, cancel = plat::vbCancel;
        // Prompts show the caption: the capitals of a named file, or New for a new document.
        const QStringList askA{"Save changes to C:\\A.TXT?"}, askNew{"Save changes to New?"};
        const Files untouched{{"a.txt", "first"}, {"b.txt", "second"}};
        // Yes writes the edits to a.txt with the save's CR LF before b.txt is loaded.
        QTest::newRow("load over edits, Yes")
            << "a.txt"
            << "load b" << QList<int>{yes} << QStringList{} << askA
            << Files{{"a.txt", "edited\r\n"}, {"b.txt", "second"}} << "second"
            << "C:\\B.TXT";
        QTest::newRow("load over edits, No")
            << "a.txt"
            << "load b" << QList<int>{no} << QStringList{} << askA << untouched << "second"
            << "C:\\B.TXT";
        // Cancel keeps the edited text and a.txt's caption, and b.txt is not loaded.
        QTest::newRow("load over edits, Cancel")
            << "a.txt"
            << "load b" << QList<int>{cancel} << QStringList{} << askA << untouched << "edited"
            << "C:\\A.TXT";
        // Yes saves, then the saved file is loaded again, so the text now ends with the CR LF the
        // save added: "edited\r\n".
        QTest::newRow("load of the edited file itself, Yes")
            << "a.txt"
            << "load a" << QList<int>{yes} << QStringList{} << askA
            << Files{{"a.txt", "edited\r\n"}, {"b.txt", "second"}} << "edited\r\n"
            << "C:\\A.TXT";
        // Yes on a new document opens the Save dialog; its cancel stops the load, and nothing is
        // written.
        QTest::newRow("load over a new document, Yes, then Cancel")
            << "New"
            << "load b" << QList<int>{yes} << QStringList{""} << askNew << untouched << "edited"
            << "New";
        // After Save As the caption is the path as typed, not in capitals, and the later Save
        // writes v2.txt while a.txt keeps "first"; the text "later" is then saved, so TextChanged
        // is false.
        QTest::newRow("Save As, then Save")
            << "a.txt"
            << "save as, then save" << QList<int>{} << QStringList{"C:\\v2.txt"} << QStringList{}
            << Files{{"a.txt", "first"}, {"b.txt", "second"}, {"v2.txt", "later\r\n"}} << "later"
            << "C:\\v2.txt";
        QTest::newRow("New, Yes, then Cancel")
            << "New"
            << "new" << QList<int>{yes} << QStringList{""} << askNew << untouched << "edited"
            << "New";
        // As the editor opens, its caption is "TextPad " with a trailing space, and the prompt
        // keeps that space.
        QTest::newRow("Open, Yes, then Cancel")
            << "TextPad"
            << "open" << QList<int>{yes} << QStringList{""}
            << QStringList{"Save changes to TextPad ?"} << untouched << "edited"
            << "TextPad ";
        // the Save dialog is the only question there, before and after
        QTest::newRow("Open of a new document, Save dialog cancelled")
            << "New"
            << "open" << QList<int>{} << QStringList{""} << QStringList{} << untouched << "second"
            << "C:\\b.txt";
        // The Save dialog's answer receives the edits, and then b.txt is opened.
        QTest::newRow("Open of a new document, Save dialog names a file")
            << "New"
            << "open" << QList<int>{} << QStringList{"C:\\kept.txt"} << QStringList{}
            << Files{{"a.txt", "first"}, {"b.txt", "second"}, {"kept.txt", "edited\r\n"}}
            << "second"
            << "C:\\b.txt";
        QTest::newRow("closing, Yes, then Cancel")
            << "New"
            << "close" << QList<int>{yes} << QStringList{""} << askNew << untouched << "edited"
            << "New";
    }
    // Both files are made, the document is brought to its start and edited, and the boxes and
    // dialogs are given their answers; the Open dialog always answers b.txt.
    void dataLossRoads()
    {
        QFETCH(QString, start);
        QFETCH(QString, action);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, saves);
        QFETCH(QStringList, prompts);
        QFETCH(Files, files);
        QFETCH(QString, text);
        QFETCH(QString, caption);
        m_drives->write("C:\\a.txt", "first");
        m_drives->write("C:\\b.txt", "second");
        if (start == "a.txt")
            QVERIFY(Module2::LoadTextFile("C:\\a.txt"));
        else if (start == "New")
            pad().mnuFileNew_Click();
        pad().txtNote->setText("edited");
        m_boxes->answers = answers;
        m_dialogs->saveFiles = saves;
        m_dialogs->openFiles << "C:\\b.txt";

        // LoadTextFile returns true only when it loads, which here is exactly when the caption
        // ends as that path in capitals; reason starts as "unset", so a refusal by the user must
        // clear it to empty.
        if (action.startsWith("load")) {
            const QString path = action == "load a" ? "C:\\a.txt" : "C:\\b.txt";
            QString reason = "unset";
            const bool loaded = Module2::LoadTextFile(path, &reason);
            QCOMPARE(loaded, caption == path.toUpper());
            if (!loaded) QVERIFY(reason.isEmpty()); // kept by the user: nothing to report
            // The first box is always the Save Changes question with Yes, No and Cancel.
            QCOMPARE(m_boxes->boxes[0].style, int(plat::vbYesNoCancel));
        } else if (action == "save as, then save") {
            pad().mnuFileSaveAs_Click();
            pad().txtNote->setText("later");
            pad().mnuFileSave_Click();
        } else if (action == "new") {
            pad().mnuFileNew_Click();
        } else if (action == "open") {
            pad().FileOpenProc();
        } else {
            // The editor is asked to unload and its deferred delete delivered; a cancel somewhere
            // must keep it loaded, which IsLoaded() checks below.
            pad().Unload();
            finishDeletes();
        }

        QVERIFY(Textpad::IsLoaded());
        QCOMPARE(m_boxes->prompts(), prompts);
        for (const RecordingMessageBoxes::Box& b : m_boxes->boxes)
            QCOMPARE(b.title, QString("Save Changes"));
        QCOMPARE(QDir(host("C:\\")).entryList(QDir::Files), files.keys());
        for (auto f = files.cbegin(); f != files.cend(); ++f)
            QCOMPARE(readHost(host("C:\\" + f.key())), f.value());
        QCOMPARE(pad().txtNote->Text(), text);
        QCOMPARE(pad().Caption(), caption);
        // TextChanged is true exactly in the rows where the edits survive unsaved in the editor.
        QCOMPARE(Module1::TextChanged, text == "edited");
    }

    // The end of the program asks the editor's question first, with a
    // Cancel: Yes saves and ends, a cancelled Save dialog and Cancel keep the
    // program and the text, No lets the edits go and ends. A close request
    // to the main window (Alt+F4, a task bar) is File > Exit.
    void exitAsksForChangedText_data()
    {
        // how is File > Exit from the menu or a close request to the main window; ended says
        // whether the program ends.
        QTest::addColumn<QString>("start"); // "a.txt" or "New"
        QTest::addColumn<bool>("edited");
        QTest::addColumn<QString>("how"); // "exit" or "close"
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("saves"); // the Save dialog's answers; "" cancels
        QTest::addColumn<QByteArray>("onDisk"); // C:\a.txt afterwards
        QTest::addColumn<bool>("ended");
        const int yes = plat::vbYes, no = plat::vbNo, cancel = plat::vbCancel;
        QTest::newRow("Exit, Yes") << "a.txt" << true << "exit" << QList<int>{yes} << QStringList{}
                                   << QByteArray("edited\r\n") << true;
        QTest::newRow("Exit, No") << "a.txt" << true << "exit" << QList<int>{no} << QStringList{}
                                  << QByteArray("first") << true;
        QTest::newRow("Exit, Cancel") << "a.txt" << true << "exit" << QList<int>{cancel}
                                      << QStringList{} << QByteArray("first") << false;
        // A new document has no file: Yes opens the Save dialog, and its cancel keeps the program
        // running.
        QTest::newRow("Exit, Yes, then Cancel in the Save dialog")
            << "New" << true << "exit" << QList<int>{yes} << QStringList{""} << QByteArray("first")
            << false;
        // With no edits there is no question at all, and the program ends.
        QTest::newRow("Exit, nothing changed") << "a.txt" << false << "exit" << QList<int>{}
                                               << QStringList{} << QByteArray("first") << true;
        QTest::newRow("close request, Yes") << "a.txt" << true << "close" << QList<int>{yes}
                                            << QStringList{} << QByteArray("edited\r\n") << true;
        QTest::newRow("close request, Cancel") << "a.txt" << true << "close" << QList<int>{cancel}
                                               << QStringList{} << QByteArray("first") << false;
    }
    // a.txt is loaded first; for New, the unedited document is dropped without a question, so the
    // check on C:\a.txt is the same in every row.
    void exitAsksForChangedText()
    {
        QFETCH(QString, start);
        QFETCH(bool, edited);
        QFETCH(QString, how);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, saves);
        QFETCH(QByteArray, onDisk);
        QFETCH(bool, ended);
        const QString a = m_drives->write("C:\\a.txt", "first");
        QVERIFY(Module2::LoadTextFile(a));
        if (start == "New") pad().mnuFileNew_Click();
        if (edited) pad().txtNote->setText("edited");
        const QString caption = pad().Caption();
        m_boxes->answers = answers;
        m_dialogs->saveFiles = saves;
        Form1& main = Form1::get();
        main.Show();
        int ends = 0;
        // The end handler counts ends instead of ending the process, so the test can go on and
        // inspect the result.
        plat::setEndHandler([&ends] { ++ends; });
        if (how == "exit")
            main.mnuExit->trigger();
        else
            main.close();
        // The handler is cleared before any check can end the test early.
        plat::setEndHandler(nullptr);

        QCOMPARE(ends, ended ? 1 : 0);
        QCOMPARE(m_boxes->boxes.size(), edited ? 1 : 0);
        if (edited) {
            // The prompt is built from the editor's window title, whatever the document is.
            QCOMPARE(m_boxes->boxes[0].prompt, "Save changes to " + pad().windowTitle() + "?");
            QCOMPARE(m_boxes->boxes[0].style, int(plat::vbYesNoCancel));
            QCOMPARE(m_boxes->boxes[0].title, QString("Save Changes"));
        }
        QCOMPARE(QDir(host("C:\\")).entryList(QDir::Files), QStringList{"a.txt"});
        QCOMPARE(readHost(host(a)), onDisk);
        // The main window stays visible in every row; an end is seen only through the handler
        // count.
        QVERIFY(main.isVisible());
        if (!ended) { // the program goes on, with the text
            QVERIFY(Textpad::IsLoaded());
            QCOMPARE(pad().txtNote->Text(), QString("edited"));
            QCOMPARE(pad().Caption(), caption);
            QVERIFY(Module1::TextChanged);
        }
    }

    // A path of the system typed in the Save dialog is a path of the
    // document's drive: nothing is written off the drives, and the text
    // stays as it was.
    void aSaveNeverLeavesTheDrives_data()
    {
        // Each row is a road to the Save dialog: Save As of a named document, or closing a new one
        // with Yes.
        QTest::addColumn<QString>("action");
        QTest::newRow("Save As") << "save as";
        QTest::newRow("closing, Yes") << "close";
    }
    void aSaveNeverLeavesTheDrives()
    {
        QFETCH(QString, action);
        // A host folder that no drive maps, into which nothing may be written.
        QTemporaryDir outside; // a folder of no drive
        const QString f = m_drives->write("C:\\a.txt", "first");
        QVERIFY(Module2::LoadTextFile(f));
        if (action == "close") pad().mnuFileNew_Click();
        pad().txtNote->setText("edited");
        const QString caption = pad().Caption();
        // The scripted dialogs are dropped and the pointer set to null, so cleanup's delete of it
        // does nothing; the program's own dialog, inspected, is used instead.
        delete m_dialogs;
        m_dialogs = nullptr;
        testsupport::InspectedFileDialogs dialogs;
        // The answer is a host path, which the dialog must read as a path on the document's drive.
        dialogs.answers << outside.path() + "/x.txt";
        if (action == "save as") {
            pad().mnuFileSaveAs_Click();
        } else {
            pad().Unload();
            finishDeletes();
        }
        QVERIFY(Textpad::IsLoaded());
        QCOMPARE(dialogs.seen.size(), 1);
        // The host path read on C:, as in /tmp/abc giving C:\tmp\abc\x.txt, which does not exist.
        const QString onC = "C:" + QString(outside.path()).replace('/', '\\') + "\\x.txt";
        QCOMPARE(m_boxes->prompts().last(),
                 onC + "\nPath does not exist.\nCheck the path and try again.");
        QCOMPARE(m_boxes->boxes.last().style, int(plat::vbExclamation));
        // The outside folder stays empty, a.txt keeps its bytes, and the document keeps its
        // caption, text and TextChanged.
        QVERIFY(QDir(outside.path()).isEmpty());
        QCOMPARE(readHost(host(f)), QByteArray("first"));
        QCOMPARE(pad().Caption(), caption);
        QCOMPARE(pad().txtNote->Text(), QString("edited"));
        QVERIFY(Module1::TextChanged);
    }

    // Save As and Open use the program's own dialog: the drives by their
    // letters in its drive list, opened on the document, the file chosen
    // taken as a Windows path.
    void fileDialogsSpeakDrives()
    {
        // CMDialog1.FileName is set to a.txt, so the Save As dialog opens on its folder with its
        // name; each dialog lists both drives by lower-case letter and host folder name.
        const QString a = m_drives->write("C:\\Docs\\a.txt", "first");
        m_drives->write("D:\\Else\\b.txt", "second");
        QVERIFY(Module2::LoadTextFile(a));
        pad().CMDialog1.FileName = a;
        delete m_dialogs;
        m_dialogs = nullptr;
        testsupport::InspectedFileDialogs dialogs;
        const QStringList drivesBar = {"c: [" + QFileInfo(m_drives->host('C')).fileName() + "]",
                                       "d: [" + QFileInfo(m_drives->host('D')).fileName() + "]"};

        dialogs.answers << "D:\\Else\\c.txt";
        pad().mnuFileSaveAs_Click();
        QCOMPARE(dialogs.seen.size(), 1);
        QVERIFY(dialogs.seen[0].save);
        QCOMPARE(dialogs.seen[0].drives, drivesBar);
        QCOMPARE(dialogs.seen[0].drivesRead, drivesBar);
        QCOMPARE(dialogs.seen[0].folder, QString("C:\\Docs"));
        QCOMPARE(dialogs.seen[0].fileName, QString("a.txt"));
        // The caption after Save As is the chosen path as typed; the file holds "first" and the CR
        // LF the save adds.
        QCOMPARE(pad().Caption(), QString("D:\\Else\\c.txt"));
        QVERIFY(readHost(host("D:\\Else\\c.txt")).startsWith("first"));

        // Open then starts in the folder of the document just saved, D:\Else, and loads the chosen
        // file.
        dialogs.answers << "D:\\Else\\b.txt";
        pad().mnuOpen_Click();
        QCOMPARE(dialogs.seen.size(), 2);
        QVERIFY(!dialogs.seen[1].save);
        QCOMPARE(dialogs.seen[1].drives, drivesBar);
        QCOMPARE(dialogs.seen[1].folder, QString("D:\\Else"));
        QCOMPARE(pad().CMDialog1.FileName, QString("D:\\Else\\b.txt"));
        QCOMPARE(pad().txtNote->Text(), QString("second"));
    }

    void failedLoadLeavesTheDocument_data()
    {
        // Each row is a path that cannot be loaded: a missing file, a folder, or a file in a
        // missing folder.
        QTest::addColumn<QString>("path");
        QTest::newRow("missing file") << "C:\\missing.txt";
        QTest::newRow("a folder") << "C:\\Sub";
        QTest::newRow("missing folder") << "C:\\Nope\\x.txt";
    }
    void failedLoadLeavesTheDocument()
    {
        QFETCH(QString, path);
        // C:\Sub exists as a folder for the row that tries to load it.
        m_drives->mkdir("C:\\Sub");
        // With no editor loaded, a failed load does not load it.
        QVERIFY(!Module2::LoadTextFile(path));
        QVERIFY(!Textpad::IsLoaded()); // nothing to show: the editor was not opened

        const QString f = m_drives->write("C:\\a.txt", "first");
        QVERIFY(Module2::LoadTextFile(f));
        pad().txtNote->setText("typed");
        QString reason;
        // With an edited document loaded, the failed load gives a reason but shows no box, not
        // even the Save Changes question, and leaves the text, caption, path and TextChanged as
        // they were.
        QVERIFY(!Module2::LoadTextFile(path, &reason));
        QVERIFY(!reason.isEmpty());
        QCOMPARE(pad().txtNote->Text(), QString("typed"));
        QCOMPARE(pad().Caption(), QString("C:\\A.TXT"));
        QCOMPARE(pad().DocumentPath(), f);
        QVERIFY(Module1::TextChanged);
        QVERIFY(m_boxes->boxes.isEmpty());
    }

    // Save As names a new document; a second Save As renames it to the copy, so the later Save
    // writes only copy.txt, and one.txt keeps its first save.
    void saveAsNamesTheDocument()
    {
        pad().mnuFileNew_Click();
        pad().txtNote->setText("one");
        m_dialogs->saveFiles << "C:\\one.txt"
                             << "C:\\copy.txt";
        pad().mnuFileSaveAs_Click();
        QCOMPARE(pad().Caption(), QString("C:\\one.txt"));
        pad().txtNote->setText("two");
        pad().mnuFileSaveAs_Click(); // a named document takes the new name too
        QCOMPARE(pad().Caption(), QString("C:\\copy.txt"));
        QCOMPARE(pad().DocumentPath(), QString("C:\\copy.txt"));
        pad().txtNote->setText("three");
        pad().mnuFileSave_Click();
        QCOMPARE(readHost(host("C:\\one.txt")), QByteArray("one\r\n"));
        QCOMPARE(readHost(host("C:\\copy.txt")), QByteArray("three\r\n"));
    }

    // --- editing ---

    void deleteKey_data()
    {
        // start and length set the selection before Edit > Delete; after is the text that must
        // remain.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("after");
        // With nothing selected, Delete before CR LF removes both as one line end.
        QTest::newRow("before CR LF") << "ab\r\ncd" << 2 << 0 << "abcd";
        QTest::newRow("a character") << "abc" << 1 << 0 << "ac";
        // At the end of the text there is nothing to delete.
        QTest::newRow("at the end") << "abc" << 3 << 0 << "abc";
        QTest::newRow("empty text") << "" << 0 << 0 << "";
        // A selection over b and the CR removes just those two, leaving the LF on its own.
        QTest::newRow("selection over CR LF") << "ab\r\ncd" << 1 << 2 << "a\ncd";
        QTest::newRow("lone CR at the end") << "ab\r" << 2 << 0 << "ab";
        QTest::newRow("lone CR inside") << "a\rbc" << 1 << 0 << "abc";
        // Deleting after a removes both UTF-16 units of the emoji, never half of it.
        QTest::newRow("a pair of surrogates")
            << QString::fromUtf8("a\xf0\x9f\x98\x80z") << 1 << 0 << "az";
        // e and its combining accent go together as one character as the user sees it.
        QTest::newRow("a letter with its mark")
            << QString::fromUtf8("ae\xcc\x81z") << 1 << 0 << "az";
        // The woman, the joiner and the laptop go together as one sequence of five units.
        QTest::newRow("an emoji sequence")
            << QString::fromUtf8("a\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x92\xbb"
                                 "z")
            << 1 << 0 << "az";
    }
    // The text is set, the selection placed, and the menu's Delete run as the user would.
    void deleteKey()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, after);
        pad().txtNote->setText(text);
        pad().txtNote->setSelStart(start);
        pad().txtNote->setSelLength(length);
        pad().mnuEditDelete_Click();
        QCOMPARE(pad().txtNote->Text(), after);
    }

    // Enter types the document's own line end, the first one it holds
    // (CR LF where it has none), however long its first line, also over a
    // selection; the save writes it.
    void enterTypesTheDocumentsLineEnd_data()
    {
        // bytes is the file; lineEnd is what Enter must type in it.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("lineEnd");
        // First lines of 4095, 4096 and 4097 characters put the first line end on either side of
        // 4096.
        for (int length : {4095, 4096, 4097}) {
            const QByteArray first(length, 'w');
            const QByteArray n = QByteArray::number(length);
            // The first line end is LF, so Enter types LF even though a CR LF comes later.
            QTest::newRow(n + ", LF") << first + "\nsecond\r\nthird" << QByteArray("\n");
            QTest::newRow(n + ", CR LF") << first + "\r\nsecond\nthird" << QByteArray("\r\n");
            QTest::newRow(n + ", none") << first << QByteArray("\r\n");
        }
        // A lone CR as the first line end makes Enter type CR.
        QTest::newRow("4097, lone CR") << QByteArray(4097, 'w') + "\rsecond\r\n"
                                       << QByteArray("\r");
        // A 5 MiB file with no line end at all makes Enter type CR LF.
        QTest::newRow("5 MB in one line") << QByteArray(5 << 20, 'w') << QByteArray("\r\n");
    }
    // Run twice, once with the caret at 20 and once with ten characters selected from 20, which
    // Enter replaces; 20 always lies inside the long first line, and the file is rewritten after
    // each round because the save changed it.
    void enterTypesTheDocumentsLineEnd()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, lineEnd);
        m_drives->write("C:\\long.txt", bytes);
        for (int selected : {0, 10}) {
            QVERIFY(Module2::LoadTextFile("C:\\long.txt"));
            pad().txtNote->setSelStart(20);
            pad().txtNote->setSelLength(selected);
            QTest::keyClick(pad().txtNote, Qt::Key_Return);
            pad().mnuFileSave_Click();
            QVERIFY(readHost(host("C:\\long.txt")) ==
                    bytes.left(20) + lineEnd + bytes.mid(20 + selected) + "\r\n");
            m_drives->write("C:\\long.txt", bytes);
        }
    }

    // With the field focused, Delete, Ctrl+X, Ctrl+V and Return go through the editor's own
    // handlers: Delete at 2 takes the whole CR LF, Ctrl+X puts "ab" on the clipboard, the paste
    // goes to the end, and Return types CR LF, the text having no line end of its own.
    void menuShortcutsWinOverTheField()
    {
        pad().txtNote->setText("ab\r\ncd");
        pad().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&pad()));
        pad().txtNote->setFocus();
        pad().txtNote->setSelStart(2);
        QTest::keyClick(pad().txtNote, Qt::Key_Delete);
        QCOMPARE(pad().txtNote->Text(), QString("abcd"));
        pad().txtNote->setSelStart(0);
        pad().txtNote->setSelLength(2);
        QTest::keyClick(pad().txtNote, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(plat::clipboard::GetText(), QString("ab"));
        QCOMPARE(pad().txtNote->Text(), QString("cd"));
        QTest::keyClick(pad().txtNote, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(pad().txtNote, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(pad().txtNote->Text(), QString("cdab"));
        QTest::keyClicks(pad().txtNote, "!");
        QTest::keyClick(pad().txtNote, Qt::Key_Return);
        QCOMPARE(pad().txtNote->Text(), QString("cdab!\r\n"));
        QVERIFY(Module1::TextChanged);
    }

    // The pieces a text is shown in stay what a fresh look at the text finds,
    // edit after edit, line ends split and joined included.
    void fieldKeepsItsLinesThroughEdits()
    {
        // After each random replacement, the field's text, piece count and piece starts must match
        // a fresh field given the same text; the seed is fixed, so every run makes the same 400
        // edits.
        NoteField field(nullptr, "field");
        QString text = "start\r\nof it\n";
        field.setText(text);
        QRandomGenerator rng(7);
        // The inserts split and join line ends: lone CR and LF, CR LF, a CR inside text, a
        // 5000-character run, and the empty string, which only deletes.
        const QStringList inserts = {"\r", "\n", "\r\n", "ab", "x\ry", QString(5000, 'L'), ""};
        for (int step = 0; step < 400; ++step) {
            // pos is between 0 and the length inclusive, and len is at most 6 and never runs past
            // the end.
            const qsizetype pos = rng.bounded(int(text.size() + 1));
            const qsizetype len = rng.bounded(int(std::min<qsizetype>(text.size() - pos, 6) + 1));
            const QString with = inserts[rng.bounded(int(inserts.size()))];
            field.setSelStart(pos);
            field.setSelLength(len);
            field.setSelText(with);
            // The same replacement on a plain QString gives the expected text.
            text.replace(pos, len, with);
            NoteField fresh(nullptr, "fresh");
            fresh.setText(text);
            QCOMPARE(field.Text(), text);
            QCOMPARE(field.pieceCount(), fresh.pieceCount());
            for (qsizetype i = 0; i < fresh.pieceCount(); ++i)
                QCOMPARE(field.pieceStart(i), fresh.pieceStart(i));
        }
    }

    // Ctrl+Z takes edits back one by one (a run of typing as one step),
    // back to the text as loaded and no further.
    void undoTakesEditsBack()
    {
        // States are recorded only when an edit changed the text, so each Undo must step back
        // exactly one recorded state, and the last one must fail at the text as loaded; seed 11
        // makes the run repeat.
        NoteField field(nullptr, "field");
        const QString original = "one\r\ntwo\nthree";
        field.setText(original);
        QRandomGenerator rng(11);
        QStringList states{original};
        for (int step = 0; step < 200; ++step) {
            const QString text = field.Text();
            const qsizetype pos = rng.bounded(int(text.size() + 1));
            field.setSelStart(pos);
            field.setSelLength(rng.bounded(int(std::min<qsizetype>(text.size() - pos, 5) + 1)));
            field.setSelText(QStringList{"\r\n", "ab", "", "\n", "xyz"}[rng.bounded(5)]);
            if (field.Text() != states.last()) states << field.Text();
        }
        while (states.size() > 1) {
            QVERIFY(field.Undo());
            states.removeLast();
            QCOMPARE(field.Text(), states.last());
        }
        QVERIFY(!field.Undo());
        NoteField fresh(nullptr, "fresh");
        fresh.setText(original);
        // After undoing everything, the pieces must be as a fresh load of the original makes them.
        QCOMPARE(field.pieceCount(), fresh.pieceCount());

        pad().txtNote->setText("keep");
        pad().txtNote->setSelStart(4);
        pad().txtNote->setFocus();
        // " typed" is typed as a run of keys, which Undo takes back as one step.
        QTest::keyClicks(pad().txtNote, " typed");
        pad().txtNote->setSelStart(0);
        pad().txtNote->setSelLength(4);
        QTest::keyClick(pad().txtNote, Qt::Key_Delete);
        QCOMPARE(pad().txtNote->Text(), QString(" typed"));
        // The first Ctrl+Z restores the deleted "keep" and selects it; the second takes away the
        // whole typed run.
        QTest::keyClick(pad().txtNote, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(pad().txtNote->Text(), QString("keep typed"));
        QCOMPARE(pad().txtNote->SelText(), QString("keep"));
        QTest::keyClick(pad().txtNote, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(pad().txtNote->Text(), QString("keep"));
    }

    // --- find ---

    void find_data()
    {
        // found is the selection start after each press of Find; -1 means the press showed the
        // not-found box.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QList<int>>("found"); // selection after each press; -1 not found
        // A match at the caret itself is found first: 4, then 8, then none.
        QTest::newRow("starts at the caret, then moves on")
            << "abc abc abc" << 4 << "abc" << false << false << QList<int>{4, 8, -1};
        // Each search starts one past the last match's start, so overlapping matches at 0, 1 and 2
        // are all found.
        QTest::newRow("overlapping matches")
            << "aaaa" << 0 << "aa" << false << false << QList<int>{0, 1, 2, -1};
        QTest::newRow("up skips the one before the caret, a repeat does not")
            << "aaaa" << 4 << "a" << false << true << QList<int>{2, 1, 0, -1};
        // The only a is the one just before the caret, which the first search Up skips.
        QTest::newRow("up from position 1") << "ab" << 1 << "a" << false << true << QList<int>{-1};
        QTest::newRow("case ignored") << "xx abc" << 0 << "ABC" << false << false << QList<int>{3};
        QTest::newRow("case matched") << "xx abc" << 0 << "ABC" << true << false << QList<int>{-1};
        QTest::newRow("past 40,000") << QString(40000, 'x') + "needle" << 0 << "needle" << false
                                     << false << QList<int>{40000, -1};
        // Positions count CR LF as two characters: the b's are at 3 and 6.
        QTest::newRow("CR LF counts two")
            << "a\r\nb\r\nb" << 0 << "b" << false << false << QList<int>{3, 6};
    }
    // The modal hook runs in place of the dialog's loop: it checks that Find is disabled while the
    // box is empty, fills the dialog, and presses Find once for each expected result; a press that
    // added a message box counts as not found.
    void find()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, what);
        QFETCH(bool, matchCase);
        QFETCH(bool, up);
        QFETCH(QList<int>, found);
        pad().txtNote->setText(text);
        pad().txtNote->setSelStart(caret);
        QList<int> seen;
        ctl::VbForm::setModalHook([&](ctl::VbForm* w) {
            auto* f = qobject_cast<frmFind*>(w);
            QVERIFY(f);
            QVERIFY(!f->cmdFind->isEnabled());
            f->txtFind->setText(what);
            f->chkCase->setChecked(matchCase);
            // optDirection[0] is Up and optDirection[1] Down.
            f->optDirection[up ? 0 : 1]->setChecked(true);
            for (int i = 0; i < found.size(); ++i) {
                const qsizetype boxes = m_boxes->boxes.size();
                f->cmdFind->Press();
                const bool missed = m_boxes->boxes.size() > boxes;
                seen << (missed ? -1 : int(pad().txtNote->SelStart()));
                // A found match is selected at the length of the searched text.
                if (!missed) QCOMPARE(pad().txtNote->SelText().size(), what.size());
            }
            // Cancel closes the dialog, so mnuSearchFind_Click returns to the test.
            f->cmdcancel->Press();
        });
        pad().mnuSearchFind_Click();
        QCOMPARE(seen, found);
        if (found.contains(-1))
            QCOMPARE(m_boxes->boxes.last().prompt, "Cannot find \"" + what + "\"");
    }

    // The selected "two" presets the dialog's text, and Find Next with no search text opens the
    // dialog; its Cancel stores the text and direction without searching, while its close box
    // stores nothing.
    void findNextAndTheDialogsPresets()
    {
        pad().txtNote->setText("one two one two");
        pad().txtNote->setSelStart(4);
        pad().txtNote->setSelLength(3); // "two" selected
        int shown = 0;
        ctl::VbForm::setModalHook([&](ctl::VbForm* w) {
            auto* f = qobject_cast<frmFind*>(w);
            ++shown;
            QCOMPARE(f->txtFind->Text(), QString("two"));
            QVERIFY(f->cmdFind->isEnabled());
            f->optDirection[0]->setChecked(true);
            f->cmdcancel->Press(); // stores the text without searching
        });
        pad().mnuSearchFindNext_Click(); // no find text yet: the dialog
        QCOMPARE(shown, 1);
        QCOMPARE(Module1::FindText, QString("two"));
        QCOMPARE(Module1::FindDirection, 0);
        ctl::VbForm::setModalHook([&](ctl::VbForm* w) {
            auto* f = qobject_cast<frmFind*>(w);
            QVERIFY(f->optDirection[0]->isChecked()); // Up is kept for the next dialog
            w->close();                               // the close box stores nothing
        });
        // The second dialog is closed by its close box; FindText stays "two" for the Find Next
        // calls below.
        pad().txtNote->setSelStart(15);
        pad().mnuSearchFind_Click();
        // Direction 1 is Down; from 0, Find Next finds "two" at 4 and then at 12.
        Module1::FindDirection = 1;
        pad().txtNote->setSelStart(0);
        pad().mnuSearchFindNext_Click();
        QCOMPARE(pad().txtNote->SelStart(), qsizetype(4));
        pad().mnuSearchFindNext_Click();
        QCOMPARE(pad().txtNote->SelStart(), qsizetype(12));
    }

    // --- HTML ---

    void htmlEnding_data()
    {
        // The rows show that htm and html count in lower case, in capitals, or as "Htm" with only
        // its first letter capital, that mixed forms such as hTm do not, and that no dot is
        // needed.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("html");
        QTest::newRow("page.Htm") << "page.Htm" << true;
        QTest::newRow("page.hTm") << "page.hTm" << false;
        QTest::newRow("xhtm") << "xhtm" << true;
        QTest::newRow("INDEX.HTML") << "INDEX.HTML" << true;
        QTest::newRow("page.hTML") << "page.hTML" << false;
        QTest::newRow("page.htmx") << "page.htmx" << false;
        QTest::newRow("htm") << "htm" << true;
    }
    void htmlEnding()
    {
        QFETCH(QString, name);
        QFETCH(bool, html);
        QCOMPARE(suffixes::HasHtmlEnding(name), html);
    }

    // The preview is always temp.html in the document's own folder, at a root or deeper.
    void showChangesPreviewsBesideTheDocument_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("preview");
        QTest::newRow("at a root") << "C:\\Index.htm"
                                   << "C:\\temp.html";
        QTest::newRow("in a folder") << "C:\\Web\\Site\\Index.htm"
                                     << "C:\\Web\\Site\\temp.html";
    }
    // Show Changes writes the edited text, with the save's CR LF, to temp.html, leaves the
    // document and TextChanged as they were, and launches the browser on the preview's Windows
    // path, with the host path as its one argument.
    void showChangesPreviewsBesideTheDocument()
    {
        QFETCH(QString, document);
        QFETCH(QString, preview);
        m_drives->write(document, "<p>saved</p>");
        QVERIFY(Module2::LoadTextFile(document));
        pad().setHtmlMenuVisible(true); // as File > Open of the page leaves it
        pad().txtNote->setText("<p>edited</p>");
        pad().mnuHtmledit1_Click();
        QCOMPARE(readHost(host(preview)), QByteArray("<p>edited</p>\r\n"));
        QCOMPARE(readHost(host(document)), QByteArray("<p>saved</p>"));
        QVERIFY(Module1::TextChanged);
        QCOMPARE(m_processes->launches.size(), 1);
        const plat::ProcessLaunch& l = m_processes->launches[0];
        QCOMPARE(l.commandLine, plat::kBrowserCommand + preview);
        QCOMPARE(l.windowStyle, 1);
        QCOMPARE(l.arguments, QStringList{host(preview)});
        QVERIFY(pad().HtmlMenuVisible());
        // Show Changes opens only the browser; the HTML viewer is not loaded.
        QVERIFY(!Web1::IsLoaded());

        // View Html opens the document itself, as saved
        pad().mnuView_Click();
        QCOMPARE(m_processes->launches.size(), 2);
        QCOMPARE(m_processes->launches[1].commandLine, plat::kBrowserCommand + document);
    }

    // The viewer stays loaded while its browser is busy: Show Changes then
    // writes the preview and hides the HTML menu, but only brings the viewer
    // forward, and the menu stays hidden while the viewer stays. Once it is
    // closed, the next Show Changes opens the preview and shows the menu.
    void showChangesWithTheViewerHeldOpen()
    {
        // The page is selected in the main window's file list, which is the file the viewer's pane
        // job opens.
        m_drives->write("C:\\Site\\page.htm", "<p>saved</p>");
        Form1& main = Form1::get();
        main.DirBox2->setPath("C:\\Site");
        main.FileBox2->setListIndex(0);
        main.FileBox2->setSelected(0, true);
        QVERIFY(Module2::LoadTextFile("C:\\Site\\page.htm"));
        pad().setHtmlMenuVisible(true);
        // With the browser always busy, Web1 stays loaded after its Show, whose one launch is the
        // page.
        plat::setBrowserAutomationFactory([] { return std::make_unique<BusyBrowser>(); });
        Web1::get().Show(); // the pane job, held open by the busy browser
        QVERIFY(Web1::IsLoaded());
        QCOMPARE(m_processes->launches.size(), 1);

        pad().txtNote->setText("<p>edited</p>");
        // With the viewer loaded, Show Changes writes the preview and hides the HTML menu, but
        // launches nothing.
        pad().mnuHtmledit1_Click();
        QCOMPARE(readHost(host("C:\\Site\\temp.html")), QByteArray("<p>edited</p>\r\n"));
        QCOMPARE(m_processes->launches.size(), 1); // no browser: the viewer only came forward
        QVERIFY(!pad().HtmlMenuVisible());
        Web1::get().Show();
        QVERIFY(!pad().HtmlMenuVisible()); // still hidden while the viewer stays

        // The busy browser is removed and the viewer unloaded, its deferred delete delivered, so
        // the next Show Changes sees no viewer and opens the preview in the browser again.
        plat::setBrowserAutomationFactory({});
        Web1::get().Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        pad().mnuHtmledit1_Click();
        QCOMPARE(m_processes->launches.size(), 2);
        QCOMPARE(m_processes->launches[1].commandLine,
                 plat::kBrowserCommand + "C:\\Site\\temp.html");
        QVERIFY(pad().HtmlMenuVisible());
        QVERIFY(!Web1::IsLoaded());
    }

    // Show Changes writes a preview only where it is the user's own, with
    // the page's own bits; a link planted as the preview is never followed.
    void showChangesKeepsThePreviewOurs_data()
    {
        // planted says whether temp.html is a symbolic link to another user's file before Show
        // Changes.
        QTest::addColumn<bool>("planted");
        QTest::newRow("a private page") << false;
        QTest::newRow("a link planted as the preview") << true;
    }
    void showChangesKeepsThePreviewOurs()
    {
        QFETCH(bool, planted);
        m_drives->write("C:\\Team\\page.htm", "<p>saved</p>");
        // The page is given mode 0600, which the preview must copy.
        QCOMPARE(::chmod(QFile::encodeName(host("C:\\Team\\page.htm")).constData(), 0600), 0);
        m_drives->write("D:\\victim\\.profile", "the victim's own");
        if (planted)
            QVERIFY(QFile::link(host("D:\\victim\\.profile"), host("C:\\Team\\temp.html")));
        QVERIFY(Module2::LoadTextFile("C:\\Team\\page.htm"));
        pad().setHtmlMenuVisible(true);
        pad().txtNote->setText("<p>edited</p>");

        pad().mnuHtmledit1_Click();

        // In both rows the file the link points to keeps its contents.
        QCOMPARE(readHost(host("D:\\victim\\.profile")), QByteArray("the victim's own"));
        if (planted) {
            QCOMPARE(m_boxes->prompts(),
                     QStringList({"C:\\Team\\temp.html is not a file of yours; it was left as it "
                                  "is and nothing was written."}));
            // The link itself is left in place, and no browser is launched.
            QVERIFY(QFileInfo(host("C:\\Team\\temp.html")).isSymLink());
            // and the browser is not sent to whatever the preview's name holds
            QVERIFY(m_processes->launches.isEmpty());
        } else {
            QVERIFY(m_boxes->boxes.isEmpty());
            QCOMPARE(readHost(host("C:\\Team\\temp.html")), QByteArray("<p>edited</p>\r\n"));
            // The preview written carries the page's 0600 mode.
            struct stat st;
            QCOMPARE(::stat(QFile::encodeName(host("C:\\Team\\temp.html")).constData(), &st), 0);
            QCOMPARE(int(st.st_mode & 07777), 0600);
        }
    }

    // A .txt caption is not HTML, so Show Changes neither writes temp.html nor launches the
    // browser.
    void showChangesNeedsAnHtmlCaption()
    {
        m_drives->write("C:\\notes.txt", "x");
        QVERIFY(Module2::LoadTextFile("C:\\notes.txt"));
        pad().mnuHtmledit1_Click();
        QVERIFY(m_processes->launches.isEmpty());
        QVERIFY(!QFile::exists(host("C:\\temp.html")));
    }

    // A new document has no file, so View Html has nothing to open and launches nothing.
    void viewHtmlOfADocumentWithoutAFile()
    {
        pad().mnuFileNew_Click();
        pad().setHtmlMenuVisible(true);
        pad().mnuView_Click();
        QVERIFY(m_processes->launches.isEmpty());
    }

    // selected says whether a file in the main window's list is chosen; busy installs the
    // always-busy browser.
    void viewerPaneJob_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("busy");
        QTest::newRow("opens the pane's file") << true << false;
        QTest::newRow("browser busy: the viewer stays") << true << true;
        QTest::newRow("no selection") << false << false;
    }
    void viewerPaneJob()
    {
        QFETCH(bool, selected);
        QFETCH(bool, busy);
        m_drives->write("C:\\Site\\page.htm", "<p>");
        Form1& main = Form1::get();
        main.DirBox2->setPath("C:\\Site");
        if (selected) {
            main.FileBox2->setListIndex(0);
            main.FileBox2->setSelected(0, true);
        }
        if (busy) plat::setBrowserAutomationFactory([] { return std::make_unique<BusyBrowser>(); });
        pad().setHtmlMenuVisible(true);
        Web1::get().Show();
        // With no file chosen, the viewer asks for one, launches nothing and does not stay loaded.
        if (!selected) {
            QCOMPARE(m_boxes->prompts(), QStringList{"Please select a file first"});
            QVERIFY(m_processes->launches.isEmpty());
            QVERIFY(!Web1::IsLoaded());
            return;
        }
        QCOMPARE(m_processes->launches.size(), 1);
        QCOMPARE(m_processes->launches[0].commandLine,
                 plat::kBrowserCommand + "C:\\Site\\page.htm");
        // The viewer stays loaded only while the browser reports itself busy.
        QCOMPARE(Web1::IsLoaded(), busy);
        if (busy) {
            QVERIFY(Web1::get().isVisible());
            // a fixed window that covers the screen, its frame within it
            const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
            QCOMPARE(Web1::get().frameGeometry(), screen);
            QCOMPARE(Web1::get().minimumSize(), Web1::get().maximumSize());
            // A second Show while it is loaded only brings it forward and does not launch again.
            Web1::get().Show(); // only brings it forward
            QCOMPARE(m_processes->launches.size(), 1);
        }
    }

    // --- toolbar ---

    void toolbarHit_data()
    {
        // Rows trace the hit rule on a 375 × 330 area: x must be above 0 and at most 375, and y
        // from 0 to 330.
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<bool>("inside");
        QTest::newRow("x 0 is outside") << 0.0 << 10.0 << false;
        QTest::newRow("y 0 is inside") << 1.0 << 0.0 << true;
        QTest::newRow("far corner") << 375.0 << 330.0 << true;
        QTest::newRow("past the width") << 375.5 << 10.0 << false;
        QTest::newRow("past the height") << 10.0 << 330.5 << false;
        QTest::newRow("above") << 10.0 << -1.0 << false;
    }
    void toolbarHit()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(bool, inside);
        // The picture is swapped on a move only with button 1, the left button, held: down while
        // inside, up while outside; button 3, left and right together, changes nothing, and the
        // mouse up always restores the up picture.
        QCOMPARE(Textpad::ToolbarHit(x, y, 375, 330), inside);
        Textpad& t = pad();
        t.ToolbarMouseDown(t.imgCutButton);
        t.ToolbarMouseMove(t.imgCutButton, 1, x, y);
        // cacheKey() tells which of the two pixmaps the button shows.
        QCOMPARE(t.imgCutButton->Picture().cacheKey(),
                 (inside ? t.imgCutButtonDn : t.imgCutButtonUp).cacheKey());
        t.ToolbarMouseMove(t.imgCutButton, 3, 10, 10); // left and right held: no change
        QCOMPARE(t.imgCutButton->Picture().cacheKey(),
                 (inside ? t.imgCutButtonDn : t.imgCutButtonUp).cacheKey());
        t.ToolbarMouseUp(t.imgCutButton);
        QCOMPARE(t.imgCutButton->Picture().cacheKey(), t.imgCutButtonUp.cacheKey());
    }

    // A screen reader names each picture by its tool tip.
    void toolbarPicturesAreNamed()
    {
        // Each toolbar picture's accessible name must be its tool tip.
        Textpad& t = pad();
        QStringList names;
        for (ImageButton* b : {t.imgFileNewButton, t.imgFileOpenButton, t.imgCutButton,
                               t.imgCopyButton, t.imgPasteButton})
            names << QAccessible::queryAccessibleInterface(b)->text(QAccessible::Name);
        QCOMPARE(names, QStringList({"New File", "Open File", "Cut", "Copy", "Paste"}));
    }

    void loadHandlerSetsTheEditorUp()
    {
        // Set to 0 before the first pad() call, which loads the editor, so the load handler's
        // setting of Down (1) can be seen.
        Module1::FindDirection = 0;
        Textpad& t = pad();
        QVERIFY(t.isVisible());
        QVERIFY(!t.HtmlMenuVisible());
        QCOMPARE(Module1::FindDirection, 1);
        // There is always at least one font item, even when the system lists no fonts.
        QCOMPARE(t.mnuFontName.size(), std::max<qsizetype>(1, plat::fontNames().size()));
        // Each family once, by its name, sorted: Qt lists a family that
        // several foundries make once for each ("Nimbus Sans [URW ]").
        QStringList captions;
        for (const QAction* item : t.mnuFontName)
            captions << item->text();
        QStringList sorted = captions;
        sorted.sort(Qt::CaseInsensitive);
        QCOMPARE(captions, sorted);
        QCOMPARE(QSet<QString>(captions.cbegin(), captions.cend()).size(), captions.size());
        // A family listed with a foundry tag must appear only under its name without the tag.
        int tagged = 0;
        for (const QString& listed : QFontDatabase::families()) {
            const qsizetype tag = listed.lastIndexOf(" [");
            if (tag < 0 || !listed.endsWith(']')) continue;
            ++tagged;
            QVERIFY2(!captions.contains(listed), qPrintable(listed));
            QVERIFY2(captions.contains(listed.left(tag)), qPrintable(listed));
        }
        if (tagged == 0) qInfo("no family of several foundries here to list once");
        // The Options menu shows the toolbar as on; turning it off hides the toolbar, and the note
        // field's top is then 480 twips.
        t.mnuOptions_Click();
        QVERIFY(t.mnuOptionsToolbar->isChecked());
        t.mnuOptionsToolbar_Click();
        QVERIFY(t.picToolbar->isHidden());
        QCOMPARE(ctl::twips(t.txtNote).top, 480.0);
    }
};

// Makes the application object and runs every slot; the moc include is needed because the Q_OBJECT
// class is declared in this source file.
QTEST_MAIN(TstEditor)
#include "tst_editor.moc"
