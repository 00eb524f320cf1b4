#pragma once
// Shared fixtures for the tests: temporary drives, a temporary settings
// store, and recording stand-ins for every side effect the program can have.
#include "platform/clipboard.h"
#include "platform/commondialog.h"
#include "platform/media.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/shellexec.h"
#include "platform/stalls.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <condition_variable>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <sys/types.h>
#include <thread>

class QAbstractItemView;
class QDialog;
class QWidget;

namespace testsupport {

// A file's bytes, or "<missing>" when there is no file.
QByteArray contents(const QString& hostPath);
// The entries of a list box, in order.
QStringList entries(const QAbstractItemView* list);
// Puts pane n of the main window on a folder, listing all its files.
void showFolder(int pane, const QString& winFolder);
// Selects the named entries of pane n's file list and moves the focus frame
// (the current entry) to `current` without selecting it; with no `current`
// the last named entry becomes the current one. Returns false when a name
// is not listed.
bool selectFiles(int pane, const QStringList& names, const QString& current = QString());
// Opens the folder in pane n and picks the named file as a user's click
// does: selected and current, the list's Click raised (so pane n becomes
// the active pane). False when the name is not listed.
bool pickFile(int pane, const QString& winFolder, const QString& name);

// Writes a w x h 24-bit bitmap file of one colour row by row, so that a
// picture far larger than Qt would take decoded costs no memory to make.
bool writeBitmap(const QString& hostPath, int w, int h, QRgb color);

// Points HOME, the settings store, the trash and the user's data folders at
// a fresh temporary folder, so no test ever sees the user's real settings.
// Call once, before anything touches the store (initTestCase).
void isolateEnvironment();

// Moves the test process into a mount namespace of its own (the superuser
// only), before the program has looked at the mount table: a test's own
// mounts then show to this process alone, and the mounts and unmounts of
// the other tests running meanwhile do not show to it. Call once, first
// thing in initTestCase; false (with why) where it cannot be had.
bool ownMountNamespace(QString* why = nullptr);

// What a child process started by inChild() left behind.
struct ChildResult {
    bool exited = false; // ended through _exit (not killed, not timed out)
    int signal = 0;      // the signal that ended it, when it did not exit
    bool timedOut = false;
    QByteArray output; // what the body returned, when it exited
};

// A forked copy of the test process running a body: its process and the
// end of the pipe its body's return value comes through.
struct Child {
    int pid = -1;
    int output = -1;
};
// Starts body in a forked copy of the test process; the caller may work
// beside it (as another program would) before waiting with finishChild.
Child startChild(const std::function<QByteArray()>& body);
// Waits for a child, at most timeoutSeconds (then kills it).
ChildResult finishChild(Child child, int timeoutSeconds = 60);
// Runs body in a forked copy of the test process and waits for it, at most
// timeoutSeconds (then kills it). The body's return value comes back as
// output.
ChildResult inChild(const std::function<QByteArray()>& body, int timeoutSeconds = 60);

// For its lifetime, some of the superuser's privileges (capabilities such
// as CAP_CHOWN) are taken out of this thread's effective set, and put back
// at the end; `what` names them for why(). For an ordinary user it does
// nothing. Construct it with QVERIFY(guard.active()) or skip with
// guard.why().
class WithoutCapabilities {
  public:
    WithoutCapabilities(std::initializer_list<unsigned> caps, const QString& what);
    ~WithoutCapabilities();
    WithoutCapabilities(const WithoutCapabilities&) = delete;
    WithoutCapabilities& operator=(const WithoutCapabilities&) = delete;
    bool active() const { return m_active; }
    QString why() const { return m_why; } // when not active

  private:
    QList<unsigned> m_caps;
    bool m_active = false;
    bool m_dropped = false;
    QString m_why;
};

// For its lifetime, file permissions bind this thread even when the tests
// run as root: the superuser's override of permission bits (CAP_DAC_OVERRIDE,
// CAP_DAC_READ_SEARCH, CAP_FOWNER) is out of the thread's effective set.
class PermissionsBind : public WithoutCapabilities {
  public:
    PermissionsBind();
};

// A drive of a test's own: a file system of `type` ("ext4", "btrfs", ...)
// made by mkfs.<type> in an image file of `megabytes` and mounted through a
// loop device for the object's lifetime, then unmounted (its loop device
// freed with it), also when the test ends half-way. Only the superuser
// mounts: where the test does not run as root, there is no loop device or
// no mkfs for the type, usable() is false and why() says why (a QSKIP).
class LoopDrive {
  public:
    LoopDrive(const QString& type, int megabytes, const QStringList& mkfsOptions = {});
    ~LoopDrive();
    LoopDrive(const LoopDrive&) = delete;
    LoopDrive& operator=(const LoopDrive&) = delete;
    bool usable() const { return m_mounted; }
    QString why() const { return m_why; }
    QString path() const { return m_point; } // where it is mounted
    // The drive's free blocks (statvfs f_bfree) once what it holds is
    // written back; -1 where it cannot tell.
    qint64 freeBlocks() const;
    // The size of those blocks.
    qint64 blockSize() const;

  private:
    QTemporaryDir m_dir; // the image and the mount point
    QString m_point;
    bool m_mounted = false;
    QString m_why;
};

// The program of the tests' FUSE drive (tests/latefs.c) mounted at a
// folder, found among the processes by its arguments; 0 when there is none.
pid_t latefsProgram(const QString& point);

// Stops a process (SIGSTOP) and waits until every thread of it is stopped,
// as the system shows them (at most 10 s): a signal is delivered as each
// thread next runs, and a drive's program that takes a request meanwhile
// would still answer it. False where it could not be stopped.
bool stopProcess(pid_t pid);
// Whether every thread of a process is stopped, as the system shows it.
bool isStopped(pid_t pid);

// What this process holds open on a folder or under it (its files and
// folders, by the paths the system names them with): a drive with any is
// busy, and cannot be unmounted.
QStringList openUnder(const QString& folder);

// How a step on a share ended: what it gave, "71 naming the share" where it
// was given up with a message that names the share (as `named`, the way
// the messages name it: "C:\\share", "Drive D: [share]"), or "error <number>:
// <message>" for any other failure.
QString stallVerdict(const std::function<QString()>& step, const QString& named);

// What a step gives with `program` stopped (as a StoppedProcess) and how
// long it took; then the program goes on and every worker the step left
// has ended (at most 30 s).
struct WhileStopped {
    bool stopped = false; // the stop took
    QString got;
    qint64 ms = 0;
};
WhileStopped takeWhileStopped(pid_t program, const std::function<QString()>& take);

// For its lifetime a process is stopped (SIGSTOP), as a drive's program is
// held up when the network under it goes. It goes on (SIGCONT) when the
// object goes or resume() is called, or at the latest once boundSeconds
// have passed: a step that waits on it then ends its test with a failure
// instead of holding the test up for good.
class StoppedProcess {
  public:
    explicit StoppedProcess(pid_t pid, int boundSeconds = 30);
    ~StoppedProcess();
    StoppedProcess(const StoppedProcess&) = delete;
    StoppedProcess& operator=(const StoppedProcess&) = delete;
    bool stopped() const { return m_stopped; } // the stop took
    void resume();

  private:
    pid_t m_pid;
    bool m_stopped = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_resumed = false;
    std::thread m_watch;
};

// Temporary folders mapped as drives C: and D: (and more when asked).
class TempDrives {
  public:
    explicit TempDrives(int count = 2);
    ~TempDrives();
    QString host(QChar letter) const;               // host root of a drive
    QString hostPath(const QString& winPath) const; // host path of a Windows path
    // Writes a file (creating folders) under a Windows path; returns it.
    QString write(const QString& winPath, const QByteArray& content = "x");
    QString mkdir(const QString& winPath);

  private:
    QList<QTemporaryDir*> m_dirs;
};

// A FUSE drive of the tests' own (tests/latefs.c) mounted at `point` over
// the files of `backing`: it takes every write, but a file that grows past
// `limit` bytes is refused only when it is closed, as a network or
// user-space drive with a full store refuses it; its names have inode
// numbers of their own (a link's new name is another number), and it has
// no RENAME_NOREPLACE and no unnamed files. With numbersFromNames a name's
// number comes from the name: any file there has it. `options` go to FUSE
// ("-o", "blkdev,..." mounts it as a disk's drive). Unmounted at the end.
// Needs the superuser and FUSE; why() says what was missing. A test stops
// the drive's program (SIGSTOP to program()) to stand for a share that no
// longer answers; tests/latefs.c tells what else its environment sets
// (slow answers, a stop or a read error at a given place).
class LateDrive {
  public:
    LateDrive(const QString& backing, const QString& point, qint64 limit,
              bool numbersFromNames = false, const QStringList& options = {});
    ~LateDrive();
    LateDrive(const LateDrive&) = delete;
    LateDrive& operator=(const LateDrive&) = delete;
    bool mounted() const { return m_mounted; }
    QString why() const { return m_why; }
    // The drive's program, found by its mount point among the processes;
    // 0 when there is none.
    int program() const;
    // Kills the drive's program, as a share's program that crashed or was
    // killed: the drive stays mounted and every call on it fails at once
    // (ENOTCONN). True once it does (within 10 s).
    bool killProgram();

  private:
    QString m_point;
    QString m_why;
    bool m_mounted = false;
};

// A stick mounted on a drive's folder, as the system's mount table and the
// volume's identity tell it (through the platform's seams); another stick
// put in is a new mount on the same folder, of another identity. Every
// other folder is on "uuid:c".
class StickInD {
  public:
    StickInD(const QString& hostRoot, const QByteArray& volume);
    ~StickInD();
    StickInD(const StickInD&) = delete;
    StickInD& operator=(const StickInD&) = delete;
    void put(const QByteArray& volume);

  private:
    QString m_root;
    QByteArray m_volume;
    QByteArray m_table;
    int m_id = 40;
};

// Records every message box and answers from a queue (default: the first
// button: OK, Yes, Abort or Retry).
class RecordingMessageBoxes : public plat::MessageBoxSeam {
  public:
    struct Box {
        QString prompt;
        int style;
        QString title;
    };
    RecordingMessageBoxes();
    ~RecordingMessageBoxes() override;
    int msgBox(const QString& prompt, int style, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title, const QString& def) override;
    QList<Box> boxes;
    QList<int> answers;          // consumed first to last
    QStringList inputAnswers;    // consumed first to last; a null QString cancels
    QStringList prompts() const; // the prompts shown, in order
    void clear() { boxes.clear(); }
};

// A movie player that plays nothing: only the movie's file is looked at.
class SilentPlayer : public plat::media::Player {
  public:
    bool open(const QString&) override { return true; }
    QWidget* videoWidget() override { return nullptr; }
    QSize frameSize() const override { return {320, 240}; }
    void play(bool) override {}
    void pause() override {}
    void seek(qint64) override {}
    void setMuted(bool) override {}
    bool isPlaying() const override { return false; }
};

// Stands in for the box a step shows while its drive does not answer
// (installed while it lives): it keeps what each box said, lets the events
// run as the program's wait does, and presses Stop once `stopWhen` says so
// (never, unless told). `onShow` runs as a box comes up.
class RecordingWaiting : public plat::stalls::Waiting {
  public:
    RecordingWaiting();
    ~RecordingWaiting() override;
    void showBox(const QString& text) override;
    bool stopPressed() override;
    void closeBox() override;
    QStringList shown;        // each box's text, in order
    int wentByThemselves = 0; // boxes that went without a Stop
    int stops = 0;            // boxes that went with one
    bool up = false;
    std::function<void()> onShow;
    std::function<bool()> stopWhen;

  private:
    bool m_stopped = false;
};

// Lets the program's real message and input boxes come up and answers each
// one as soon as it is shown, from inside its own wait, so a test never
// blocks on a box. Keeps what each box said and the window it opened over.
class AnsweredRealBoxes : public QObject {
  public:
    AnsweredRealBoxes();
    ~AnsweredRealBoxes() override;
    // How a box is answered; by default its default button (an input box:
    // OK) is pressed.
    std::function<void(QDialog* box)> answer;
    // Once a box is answered, the keyboard goes to this window, as a window
    // manager may hand it to any window when a box closes.
    QPointer<QWidget> keyboardAfterAnswer;
    QStringList prompts;
    QList<QPointer<QWidget>> over; // the window each box opened over

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Records every program start instead of starting it.
class RecordingProcesses : public plat::ProcessSeam {
  public:
    RecordingProcesses();
    ~RecordingProcesses() override;
    bool start(const plat::ProcessLaunch& launch) override;
    QList<plat::ProcessLaunch> launches;
    bool succeed = true;
};

// Holds the primary selection in place of the system's: text() is what
// another program's middle click would paste now.
class RecordingSelection : public plat::clipboard::SelectionSeam {
  public:
    RecordingSelection();
    ~RecordingSelection() override;
    void offer(std::function<QString()> text) override { m_offered = std::move(text); }
    void withdraw() override { m_offered = {}; }
    QString text() override { return m_offered ? m_offered() : QString(); }

  private:
    std::function<QString()> m_offered;
};

// Records every shell open instead of opening.
class RecordingShellOpen : public plat::ShellOpenSeam {
  public:
    RecordingShellOpen();
    ~RecordingShellOpen() override;
    bool open(const QString& verb, const QString& hostPath, int showCmd) override;
    struct Call {
        QString verb, hostPath;
        int showCmd;
    };
    QList<Call> calls;
};

// Answers the common dialogs from scripts; a dialog with no script is
// cancelled.
class ScriptedDialogs : public plat::DialogSeam {
  public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;
    bool showColor(plat::CommonDialog& dlg) override;
    bool showOpen(plat::CommonDialog& dlg) override;
    bool showSave(plat::CommonDialog& dlg) override;
    bool showPrinter(plat::CommonDialog& dlg) override;
    QList<int> colors; // each colour dialog takes the next; none left: cancel
    // Windows paths; empty string: cancel.
    QStringList openFiles;
    QStringList saveFiles;
    int printerAnswers = 0;         // how many printer dialogs to accept
    QStringList shown;              // "color", "open", "save", "printer" in order
    QList<plat::CommonDialog> seen; // the dialog's properties as each was shown

  private:
    static bool choose(plat::CommonDialog& dlg, const QString& script);
};

// The program's own Open and Save dialogs, set up as for the user, with the
// user's answer taken from a queue in place of exec.
class InspectedFileDialogs {
  public:
    struct Seen {
        bool save = false;
        QString title;
        QStringList drives;     // the drive list's rows
        QStringList drivesRead; // what a screen reader says of each
        QString folder;         // the folder it opened on (Windows path)
        QString fileName;       // what its file name field offered
        QStringList names;      // the folder's rows
        QString message;        // why the folder shows nothing
    };
    InspectedFileDialogs();
    ~InspectedFileDialogs();
    // Runs first in each dialog, as the user's steps before the answer.
    std::function<void(plat::FileDialog&)> before;
    // Each dialog takes the next: typed in its file name field and taken
    // as its Open (Save) button takes it; an empty one, or none left,
    // cancels.
    QStringList answers;
    QList<Seen> seen;
};

} // namespace testsupport
