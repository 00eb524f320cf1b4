// How the editor keeps up with big files: loading beside a plain read of
// the same file, Find beside QString::indexOf on the same text, and typing
// in a big document, and a save in place of a file with two names beside
// cp. Prints a table; run by hand, not by ctest.
//   bench_editor [in-place-save-MB]
#include "editor/module1.h"
#include "editor/module2.h"
#include "editor/textpad.h"
#include "platform/drives.h"
#include "platform/filesys.h"
#include "platform/msgbox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

// Answers every message box with OK, so a run never waits for a person.
struct SilentBoxes : plat::MessageBoxSeam {
    int msgBox(const QString&, int, const QString&) override { return plat::vbOK; }
    QString inputBox(const QString&, const QString&, const QString& d) override { return d; }
};

double bestOf(int runs, const std::function<void()>& f)
{
    double best = 1e18;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

QByteArray makeText(qsizetype bytes, bool lines)
{
    QByteArray line = "The quick brown fox jumps over the lazy dog, again and again and again.";
    QByteArray out;
    out.reserve(bytes + 200);
    while (out.size() < bytes) {
        out += line;
        out += lines ? "\r\n" : " ";
    }
    out += "needleword";
    return out;
}

void row(const char* what, double ours, double reference, const char* refName)
{
    std::printf("| %-44s | %9.1f | %9.1f | %-22s | %5.2fx |\n", what, ours, reference, refName,
                ours / reference);
}

// The real key path: a key press and release sent through the field, as
// from the keyboard, and the paint that shows it. Half the keys type a
// letter and half take it back; the slowest key is what counts, beside the
// median of all.
void keyRow(const QByteArray& what, NoteField* note)
{
    auto key = [note](int k, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(note, &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
        QApplication::sendEvent(note, &release);
        note->viewport()->repaint();
    };
    key(Qt::Key_X, "x"); // the first paint lays the screen out
    key(Qt::Key_Backspace, QString());
    // The slowest key of a run of 20, best of 3 runs (the machine is shared).
    double worst = 1e18;
    std::vector<double> all;
    for (int run = 0; run < 3; ++run) {
        double slowest = 0;
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer t;
            t.start();
            if (i % 2 == 0)
                key(Qt::Key_X, "x");
            else
                key(Qt::Key_Backspace, QString());
            const double ms = t.nsecsElapsed() / 1e6;
            slowest = std::max(slowest, ms);
            all.push_back(ms);
        }
        worst = std::min(worst, slowest);
    }
    std::sort(all.begin(), all.end());
    const double median = all[all.size() / 2];
    std::printf("| %-44s | %9.2f | %9.2f | %-22s | %6s |\n", what.constData(), worst, median,
                "median; frame 16.7", "-");
}

// The process's resident memory now and at its peak, in bytes (Linux).
qint64 statusKb(const char* field)
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ')[0].toLongLong();
    return -1;
}

// Peak resident memory counts from now on (Linux); false where it cannot.
bool resetPeak()
{
    QFile clear("/proc/self/clear_refs");
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

void memoryLine(const QByteArray& what, qint64 before, qsizetype bytes)
{
    const qint64 peak = statusKb("VmHWM:");
    const qint64 after = statusKb("VmRSS:");
    std::printf("| %-44s | %9.2f | %9.2f | %-22s | %6s |\n", what.constData(),
                (peak - before) * 1024.0 / bytes, (after - before) * 1024.0 / bytes,
                "x file: peak, held", "-");
}

// The memory taken beyond what there was before, at its peak and once
// done, as multiples of the file's size, each in a process of its own (a
// process that had a text before keeps the memory it freed, and a new one
// would fill that unseen): "load", a whole load (the text as it is read
// in, the block being read, then the field's line index), or "field", the
// field alone taking a decoded text (the text and its line index).
int memoryMain(const QString& which, const QString& host, const QByteArray& name)
{
    NoteField* note = Textpad::get().txtNote;
    const qsizetype bytes = QFileInfo(host).size();
    if (!resetPeak()) return 1;
    const qint64 before = statusKb("VmRSS:");
    if (which == "load") {
        Module2::LoadTextFile(QStringLiteral("C:\\") + QFileInfo(host).fileName());
        memoryLine("memory of a load, " + name, before, bytes);
    } else {
        QString text;
        {
            QFile f(host);
            f.open(QIODevice::ReadOnly);
            Module2::FileFormat format;
            text = Module2::decodeText(f.readAll(), &format);
        }
        resetPeak();
        note->setText(text);
        text = QString(); // the field's now
        memoryLine("memory of the field, " + name, before, bytes);
    }
    Module1::TextChanged = false;
    return 0;
}

void memoryRows(const char* self, const QString& host, const char* name)
{
    std::fflush(stdout);
    for (const char* which : {"load", "field"}) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(QString::fromLocal8Bit(self), {"memory", which, host, name});
        p.waitForFinished(-1);
    }
}

} // namespace

// A save of a file with a second name is written in place, behind a synced
// copy of its old content; beside cp of the same file into a new name, and
// beside cp followed by sync(1) of what it wrote (the save syncs twice: the
// copy of the old content and the new content; cp alone not at all).
void inPlaceSaveRow(const QString& folder, qsizetype bytes)
{
    const QString file = folder + "/linked.txt";
    const QByteArray text = makeText(bytes, true);
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(text);
    }
    ::link(QFile::encodeName(file).constData(), QFile::encodeName(folder + "/second name.txt"));
    QProcess::execute("sync", {});
    // Each save changes the first byte, so that all of the file is new.
    QByteArray edited = text;
    double save = 1e18, cp = 1e18, cpSync = 1e18;
    for (int round = 0; round < 3; ++round) {
        edited[0] = char('A' + round);
        QProcess::execute("sync", {});
        save = std::min(save, bestOf(1, [&] {
                            plat::fs::writeFileAtomic(plat::unheld("C:\\linked.txt"), edited);
                        }));
        QFile::remove(folder + "/copy.txt");
        QProcess::execute("sync", {});
        cp = std::min(cp, bestOf(1, [&] {
                          QProcess::execute("cp", {file, folder + "/copy.txt"});
                      }));
        QFile::remove(folder + "/synced copy.txt");
        QProcess::execute("sync", {});
        cpSync = std::min(cpSync, bestOf(1, [&] {
                              QProcess::execute("cp", {file, folder + "/synced copy.txt"});
                              QProcess::execute("sync", {folder + "/synced copy.txt"});
                          }));
    }
    const QString what = QStringLiteral("save in place, %1 MB, two names").arg(bytes >> 20);
    row(what.toUtf8().constData(), save, cp, "cp of the file");
    row(what.toUtf8().constData(), save, cpSync, "cp + sync of the file");
    for (const char* name : {"/linked.txt", "/second name.txt", "/copy.txt", "/synced copy.txt"})
        QFile::remove(folder + name);
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int inPlaceMb = argc > 1 ? QByteArray(argv[1]).toInt() : 300;
    SilentBoxes boxes;
    plat::setMessageBoxSeam(&boxes);
    QTemporaryDir dir;
    const bool memory = argc == 5 && qstrcmp(argv[1], "memory") == 0;
    const QString folder = memory ? QFileInfo(QString::fromLocal8Bit(argv[3])).path() : dir.path();
    plat::drives::setTable({{QChar('C'), folder, QString()}});

    Textpad::get(); // the window's first load is not part of a file load
    if (memory) {
        const int rc =
            memoryMain(QString::fromLatin1(argv[2]), QString::fromLocal8Bit(argv[3]), argv[4]);
        Textpad::UnloadIfLoaded();
        plat::setMessageBoxSeam(nullptr);
        return rc;
    }
    std::printf("| %-44s | %9s | %9s | %-22s | %6s |\n", "operation", "ms", "ref ms", "reference",
                "ratio");
    std::printf("|%s|%s|%s|%s|%s|\n", QByteArray(46, '-').constData(),
                QByteArray(11, '-').constData(), QByteArray(11, '-').constData(),
                QByteArray(24, '-').constData(), QByteArray(8, '-').constData());

    struct Case {
        const char* name;
        qsizetype bytes;
        bool lines;
    };
    for (const Case& c :
         {Case{"10 MB", 10 << 20, true}, Case{"50 MB", 50 << 20, true},
          Case{"50 MB, one line", 50 << 20, false}, Case{"500 MB", qsizetype(500) << 20, true}}) {
        const QString win = QStringLiteral("C:\\big.txt");
        {
            QFile f(dir.path() + "/big.txt");
            f.open(QIODevice::WriteOnly);
            f.write(makeText(c.bytes, c.lines));
        }
        // Each read keeps its buffer, as the editor keeps its document, so
        // neither side gets memory already touched by the run before.
        QList<QByteArray> kept;
        const double plain = bestOf(3, [&] {
            QFile f(dir.path() + "/big.txt");
            f.open(QIODevice::ReadOnly);
            kept << f.readAll();
        });
        kept.clear();
        const double load = bestOf(3, [&] { Module2::LoadTextFile(win); });
        row(QByteArray("load " + QByteArray(c.name)).constData(), load, plain, "plain read");

        NoteField* note = Textpad::get().txtNote;
        const QString text = note->Text();
        for (int matchCase : {0, 1}) {
            Module1::FindText = QStringLiteral("needleword");
            Module1::FindMatchCase = matchCase;
            Module1::FindDirection = 1;
            const double find = bestOf(3, [&] {
                note->setSelStart(0);
                Module1::FindRestart = true;
                Module1::FindInText();
            });
            const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
            const double index = bestOf(3, [&] {
                volatile qsizetype q = text.indexOf(QStringLiteral("needleword"), 0, cs);
                (void)q;
            });
            row(QByteArray("find at the end, " + QByteArray(c.name) +
                           (matchCase ? ", case" : ", any case"))
                    .constData(),
                find, index, "QString::indexOf");
        }
        if (c.lines && c.bytes >= (50 << 20)) {
            Textpad::get().show();
            QApplication::processEvents(); // shown and laid out before the first key
            const qsizetype n = note->length();
            for (auto [where, at] : {std::pair{"start", qsizetype(0)}, std::pair{"middle", n / 2},
                                     std::pair{"end", n}}) {
                note->setSelStart(at);
                keyRow(QByteArray("key at the ") + where + ", " + c.name, note);
            }
            // Find again, the text now edited in three places.
            note->setSelStart(0);
            note->setSelText(QStringLiteral("x"));
            Module1::FindText = QStringLiteral("needleword");
            Module1::FindMatchCase = 1;
            Module1::FindDirection = 1;
            const QString edited = note->Text();
            note->setSelStart(n / 2);
            note->setSelText(QStringLiteral("y"));
            const double find = bestOf(3, [&] {
                note->setSelStart(0);
                Module1::FindRestart = true;
                Module1::FindInText();
            });
            const double index = bestOf(3, [&] {
                volatile qsizetype q = edited.indexOf(QStringLiteral("needleword"), 0);
                (void)q;
            });
            row(QByteArray("find at the end after edits, " + QByteArray(c.name) + ", case")
                    .constData(),
                find, index, "QString::indexOf");
            Module1::TextChanged = false;
            memoryRows(argv[0], dir.path() + "/big.txt", c.name);
        }
        if (!c.lines) {
            // a 5 MB single line, typed into in its middle
            Textpad::get().show();
            QApplication::processEvents(); // shown and laid out before the first key
            note->setText(QString::fromLatin1(makeText(5 << 20, false)));
            note->setSelStart(note->length() / 2);
            keyRow("key inside a 5 MB line", note);
        }
        Module1::TextChanged = false;
    }
    Module1::TextChanged = false;
    inPlaceSaveRow(dir.path(), qsizetype(inPlaceMb) << 20);
    Textpad::UnloadIfLoaded();
    plat::setMessageBoxSeam(nullptr);
    return 0;
}
