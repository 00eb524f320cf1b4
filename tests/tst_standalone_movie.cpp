// The multimedia command interpreter, the animation control and the two
// movie windows, over a recording player that never plays anything.
#include "testsupport.h"

#include "mainwindow/form1.h"
#include "platform/animation.h"
#include "platform/clipboard.h"
#include "platform/drives.h"
#include "platform/volumes.h"
#include "platform/hwnd.h"
#include "platform/mci.h"
#include "platform/media.h"
#include "standalone/aviplay.h"
#include "standalone/mavictrl.h"
#include "standalone/mmci.h"
#include "standalone/playavi.h"

#include <QFile>
#include <QPointer>
#include <QProcessEnvironment>
#include <QtTest>

#include <memory>

using testsupport::RecordingMessageBoxes;
using testsupport::TempDrives;

namespace {

// Stands in for the real player: records what it is asked and opens only
// the files whose names it is told to accept.
struct RecordingMedia {
    // Each open is logged by bare file name, so the expected lists read "open b.avi" whatever the
    // folder. A pending refusal is used up before the playable list is checked, so a refusal fails
    // even a playable file. The frame is always 160 by 120, and isPlaying always answers false.
    struct Player : plat::media::Player {
        RecordingMedia* owner;
        // One video widget per player. The QPointer turns null if the widget is destroyed
        // elsewhere, for instance with a parent it was moved into, and the destructor's delete of
        // null then does nothing.
        QPointer<QWidget> video = new QWidget;
        explicit Player(RecordingMedia* o) : owner(o) {}
        ~Player() override { delete video.data(); }
        bool open(const QString& hostPath) override
        {
            owner->calls.append("open " + QFileInfo(hostPath).fileName());
            if (owner->refusals > 0) {
                --owner->refusals;
                return false;
            }
            // Acceptance goes by file name alone, so any listed name opens from any folder, and
            // the file's bytes never matter.
            return owner->playable.contains(QFileInfo(hostPath).fileName());
        }
        QWidget* videoWidget() override { return video; }
        QSize frameSize() const override { return QSize(160, 120); }
        // A looping play is recorded apart from a single play, so the animation control's looping
        // shows up as "play loop".
        void play(bool loop) override { owner->calls.append(loop ? "play loop" : "play"); }
        void pause() override { owner->calls.append("pause"); }
        void seek(qint64 ms) override { owner->calls.append("seek " + QString::number(ms)); }
        void setMuted(bool m) override { owner->calls.append(m ? "mute" : "sound"); }
        bool isPlaying() const override { return false; }
    };

    // Both hooks capture this, so they must be removed before the object dies; the destructor does
    // that. Each logged command appends its string and its result together, which keeps commands
    // and results the same length for sent().
    RecordingMedia()
    {
        plat::media::setPlayerFactory([this] { return std::make_unique<Player>(this); });
        plat::mci::setCommandLog([this](const QString& c, int r) {
            commands.append(c);
            results.append(r);
        });
    }
    // Devices are closed while the log and the factory are still installed, so any players torn
    // down here still point at a live owner; only after that are both hooks removed.
    ~RecordingMedia()
    {
        plat::mci::closeAll();
        plat::mci::setCommandLog(nullptr);
        plat::media::setPlayerFactory(nullptr);
    }
    QStringList playable;
    int refusals = 0;     // so many next opens fail, whatever the file
    QStringList calls;    // what the player was asked
    QStringList commands; // every command string sent
    // The result code of each command, at the same index as its string in commands.
    QList<int> results;
};

using Commands = QList<QPair<QString, int>>;

// Pairs each command with its result by index; it relies on commands and results being appended
// together and cleared together.
Commands sent(const RecordingMedia& m)
{
    Commands out;
    for (int i = 0; i < m.commands.size(); ++i)
        out.append({m.commands.at(i), m.results.at(i)});
    return out;
}

} // namespace

// init rebuilds the drives, the message-box recorder and the media recorder before every test, and
// cleanup destroys them after it, so no recording carries over from one test to the next.
class TstStandaloneMovie : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDrives> m_drives;
    std::unique_ptr<RecordingMessageBoxes> m_boxes;
    // Destroyed in cleanup before the boxes and the drives, after the windows have unloaded.
    std::unique_ptr<RecordingMedia> m_media;

    // Every test works on the same main form; only its panes and Text7 are reset between tests.
    Form1& f() { return Form1::get(); }

    // Makes pane n show the folder with the file as its current entry and
    // the pane the active one.
    void activate(int n, const QString& folder, const QString& name)
    {
        // The drive is refreshed before the paths are set, so the file list reads what the test
        // just wrote.
        DriveView& p = f().Pane(n);
        p.drive->Refresh();
        p.dir->setPath(folder);
        p.file->setPath(folder);
        p.file->setPattern("*.*");
        // Every row equal to the name is selected, not just the first. If the name is not listed,
        // nothing is selected and the current row stays as it was; aviPlayFailures adds such names
        // by hand.
        for (int i = 0; i < p.file->ListCount(); ++i)
            if (p.file->List(i) == name) {
                p.file->setSelected(i, true);
                // NoUpdate moves the current row without touching the selection made on the line
                // above.
                p.file->setCurrentRow(i, QItemSelectionModel::NoUpdate);
            }
        // The windows read the active pane number from this text. aviPlayFailures shows that an
        // empty text, or "2 " with a trailing blank, leads to nothing being opened.
        f().Text7->setText(QString::number(n));
    }
    // Delivers deferred deletions, so a window whose unload was posted is really gone before
    // IsLoaded is checked.
    void finishUnloads() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  private slots:
    // Runs once before all tests, not before each one.
    void initTestCase() { testsupport::isolateEnvironment(); }

    void init()
    {
        // Two temporary drives; the tests write to C: and D:.
        m_drives = std::make_unique<TempDrives>(2);
        m_boxes = std::make_unique<RecordingMessageBoxes>();
        m_media = std::make_unique<RecordingMedia>();
        // No pane is active until a test calls activate.
        f().Text7->setText(QString());
        for (int n = 1; n <= 5; ++n) {
            f().Pane(n).dir->setPath("C:\\");
            f().Pane(n).file->setPath("C:\\");
        }
    }

    // The windows unload first, while the media recorder still logs their closing commands. Then
    // the recorder goes, closing every device and removing its hooks, and only then the boxes and
    // the drives.
    void cleanup()
    {
        AviPlay::UnloadIfLoaded();
        PlayAvi::UnloadIfLoaded();
        finishUnloads();
        m_media.reset();
        m_boxes.reset();
        m_drives.reset();
        // One test installs a volume source whose lambda captures a local by reference; leaving it
        // installed would leave it pointing at a dead stack frame.
        plat::volumes::setSource(nullptr);
    }

    // --- the command interpreter ---

    void commandResults_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("result");

        using namespace plat::mci;
        // Quoting keeps "My Clips" as one path, so the open succeeds with result 0.
        QTest::newRow("quoted path with a blank")
            << "open \"D:\\My Clips\\a.avi\" alias m type AVIVideo" << 0;
        // Without quotes the path splits at the blank, and the piece after it is read as an
        // unknown keyword. "Type" and "Alias" in mixed case are not what fails here.
        QTest::newRow("unquoted path with a blank")
            << "open D:\\My Clips\\a.avi Type avivideo Alias m" << int(MCIERR_UNRECOGNIZED_KEYWORD);
        QTest::newRow("no closing quote")
            << "open \"D:\\My Clips\\a.avi alias m" << int(MCIERR_NO_CLOSING_QUOTE);
        // No such file on D:, so the player is never asked.
        QTest::newRow("missing file") << "open D:\\none.avi alias m" << int(MCIERR_FILE_NOT_FOUND);
        // The file exists, but its name is not in the playable list, so the player refuses it.
        QTest::newRow("not a movie") << "open D:\\text.avi alias m" << int(MCIERR_INVALID_FILE);
        // 7 names no window, so the open fails before any player is used.
        QTest::newRow("no such window")
            << "open D:\\b.avi alias m parent 7 style child" << int(MCIERR_NO_WINDOW);
        QTest::newRow("unknown verb") << "jump m" << int(MCIERR_UNRECOGNIZED_COMMAND);
        // Device commands need an alias that an open created; "nothing" was never opened.
        QTest::newRow("unknown alias") << "play nothing" << int(MCIERR_INVALID_DEVICE_NAME);
        QTest::newRow("close unknown") << "close video" << int(MCIERR_INVALID_DEVICE_NAME);
    }

    // Each row gets fresh drives from init, so these files are written again every time.
    void commandResults()
    {
        QFETCH(QString, command);
        QFETCH(int, result);
        m_drives->write("D:\\My Clips\\a.avi", "movie");
        m_drives->write("D:\\b.avi", "movie");
        m_drives->write("D:\\text.avi", "text");
        m_media->playable = QStringList{"a.avi", "b.avi"};
        QCOMPARE(plat::mci::mciSendString(command), result);
    }

    void deviceCommandsDriveThePlayer()
    {
        using namespace plat::mci;
        m_drives->write("D:\\b.avi", "movie");
        m_media->playable = QStringList{"b.avi"};
        QWidget parent;
        const int h = plat::win::handleOf(&parent);
        // Opens with a parent window handle and the child style, so the video widget becomes a
        // child of parent.
        QCOMPARE(mciSendString("open D:\\b.avi Type avivideo Alias video parent " +
                               QString::number(h) + " Style child"),
                 0);
        // Aliases compare without regard to case: VIDEO collides with the open alias video.
        QCOMPARE(mciSendString("open D:\\b.avi alias VIDEO"), int(MCIERR_DUPLICATE_ALIAS));
        QString reply;
        // The reply is the video widget's handle as decimal text, and 511 is the room given for
        // it.
        QCOMPARE(mciSendString("status video window handle", &reply, 511), 0);
        QWidget* video = plat::win::widgetOf(reply.toInt());
        QVERIFY(video);
        // Child style placed the widget inside parent, at 0,0 and the player's 160 by 120 frame
        // size.
        QCOMPARE(video->parentWidget(), &parent);
        QCOMPARE(video->geometry(), QRect(0, 0, 160, 120));
        // A buffer of 3 is too small for the handle text, so the command fails with a parameter
        // overflow.
        QCOMPARE(mciSendString("status video window handle", &reply, 3),
                 int(MCIERR_PARAM_OVERFLOW));
        // Every one of the four numbers must be an integer; "x" rejects the whole command.
        QCOMPARE(mciSendString("put video destination at 10 20 x 40"), int(MCIERR_BAD_INTEGER));
        // The numbers are x, y, width and height: 10 20 30 40 gives QRect(10, 20, 30, 40).
        QCOMPARE(mciSendString("put video destination at 10 20 30 40"), 0);
        QCOMPARE(video->geometry(), QRect(10, 20, 30, 40));
        // "from 0" becomes a seek to 0 followed by a play; the trailing blank is accepted.
        QCOMPARE(mciSendString("play video from 0 "), 0);
        QCOMPARE(mciSendString("set video audio all off "), 0);
        QCOMPARE(mciSendString("pause video"), 0);
        // Resume is sent to the player as a plain play, without looping.
        QCOMPARE(mciSendString("resume video"), 0);
        QCOMPARE(mciSendString("close video"), 0);
        QCOMPARE(m_media->calls,
                 (QStringList{"open b.avi", "seek 0", "play", "mute", "pause", "play"}));
        // After close the handle no longer resolves to a widget.
        QVERIFY(!plat::win::widgetOf(reply.toInt()));
        QCOMPARE(mciSendString("close video"), int(MCIERR_INVALID_DEVICE_NAME));
    }

    // --- the movie window ---

    void aviPlayOpensAndPlays_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");

        // A file at the drive root joins the folder and the name without a doubled backslash.
        QTest::newRow("drive root") << "C:\\"
                                    << "intro.avi"
                                    << "C:\\intro.avi";
        QTest::newRow("folder with a blank") << "D:\\My Clips"
                                             << "intro.avi"
                                             << "D:\\My Clips\\intro.avi";
    }

    void aviPlayOpensAndPlays()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, path);
        m_drives->write(path, "movie");
        m_media->playable = QStringList{name};
        // AviPlay reads pane 3, since activate also made it the active pane.
        activate(3, folder, name);

        // Getting the window loads it, and loading opens and plays the active pane's file; no
        // button is pressed.
        AviPlay& w = AviPlay::get();
        const QString h = QString::number(w.hWnd());
        QCOMPARE(w.Caption(), "Quorbix Playing " + name);
        QCOMPARE(w.MoviePath, path);
        // Exactly four commands, all succeeding. The path is quoted, the window handle is passed
        // by number, and the destination is the fixed rectangle 198 60 400 400.
        QCOMPARE(sent(*m_media),
                 (Commands{{"open \"" + path + "\" alias AVIvideo type AVIVideo", 0},
                           {"window AVIvideo handle " + h, 0},
                           {"put AVIvideo destination at 198 60 400 400", 0},
                           {"play AVIvideo", 0}}));
        QString reply;
        plat::mci::mciSendString("status AVIvideo window handle", &reply, 512);
        QWidget* video = plat::win::widgetOf(reply.toInt());
        QVERIFY(video);
        // The video ends up in the window's client area at that same rectangle.
        QCOMPARE(video->parentWidget(), w.client());
        QCOMPARE(video->geometry(), QRect(198, 60, 400, 400));
        QVERIFY(m_boxes->boxes.isEmpty());
    }

    void aviPlayFailures_data()
    {
        QTest::addColumn<QString>("active");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("prompts");
        QTest::addColumn<Commands>("commands");

        // With no active pane the window loads without playing: the caption keeps "Form4" and no
        // command is sent.
        QTest::newRow("no active pane") << ""
                                        << "m.avi"
                                        << "Form4" << QStringList{} << Commands{};
        QTest::newRow("active pane text not a digit") << "2 "
                                                      << "m.avi"
                                                      << "Form4" << QStringList{} << Commands{};
        // A file not on the drive brings one box with the full path, and nothing is sent to the
        // device.
        QTest::newRow("missing file")
            << "2"
            << "gone.avi"
            << "Quorbix Playing gone.avi"
            << QStringList{"cant find the requested avi video C:\\gone.avi"} << Commands{};
        // The file exists and its name is playable, yet it is reported as not found, so the
        // existence check rejects hidden files.
        QTest::newRow("hidden file counts as missing")
            << "2"
            << ".hidden.avi"
            << "Quorbix Playing .hidden.avi"
            << QStringList{"cant find the requested avi video C:\\.hidden.avi"} << Commands{};
        using namespace plat::mci;
        // The open fails, no window command follows, yet put and play are still sent and fail
        // because the alias was never made.
        QTest::newRow("not a movie")
            << "2"
            << "m.avi"
            << "Quorbix Playing m.avi" << QStringList{"Error opening the file: C:\\m.avi"}
            << Commands{{"open \"C:\\m.avi\" alias AVIvideo type AVIVideo", MCIERR_INVALID_FILE},
                        {"put AVIvideo destination at 198 60 400 400", MCIERR_INVALID_DEVICE_NAME},
                        {"play AVIvideo", MCIERR_INVALID_DEVICE_NAME}};
    }

    void aviPlayFailures()
    {
        QFETCH(QString, active);
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QStringList, prompts);
        QFETCH(Commands, commands);
        // m.avi exists but is not playable, which makes the "not a movie" row fail at the open.
        m_drives->write("C:\\m.avi", "not a movie");
        m_drives->write("C:\\.hidden.avi", "movie");
        // Only .hidden.avi is playable, so only the existence check can turn it down.
        m_media->playable = QStringList{".hidden.avi"};
        activate(2, "C:\\", name);
        f().Text7->setText(active);
        f().Pane(2).file->setPath("C:\\"); // drops the entry when it is missing
        // The list does not show these names, so activate cannot make them current.
        if (name == ".hidden.avi" || name == "gone.avi") {
            // a name the list does not show: make it the current one by hand
            f().Pane(2).file->AddItem(name);
            // The added item is the last row, and it becomes current without being selected.
            f().Pane(2).file->setCurrentRow(f().Pane(2).file->count() - 1,
                                            QItemSelectionModel::NoUpdate);
        } else {
            // setPath above reset the list, so the entry is found and made current again.
            activate(2, "C:\\", name);
            // activate overwrote Text7 with "2", so the row's own text is put back.
            f().Text7->setText(active);
        }

        AviPlay& w = AviPlay::get();
        QCOMPARE(w.Caption(), caption);
        QCOMPARE(m_boxes->prompts(), prompts);
        // Every box, whatever its message, carries the title Quorbix.
        for (const auto& b : m_boxes->boxes)
            QCOMPARE(b.title, QString("Quorbix"));
        // Only the not-found message is checked for the critical style.
        if (name == "gone.avi") QCOMPARE(m_boxes->boxes.first().style, int(plat::vbCritical));
        QCOMPARE(sent(*m_media), commands);
    }

    void aviPlayButtons()
    {
        m_drives->write("D:\\Clips\\intro.avi", "movie");
        m_media->playable = QStringList{"intro.avi"};
        activate(1, "D:\\Clips", "intro.avi");
        AviPlay& w = AviPlay::get();
        // Drops the open, window, put and play commands sent when the window loaded, so each step
        // sees only its own commands.
        m_media->commands.clear();
        m_media->results.clear();

        // A button to press, the exact commands it must send, and the captions the pause and mute
        // buttons must show afterwards.
        struct Step {
            ctl::CommandButton* button;
            QStringList commands;
            QString pauseCaption, muteCaption;
        };
        // Restart stops and plays from 0 but leaves the pause caption at "Resume". Command2 flips
        // between pause and resume, Command4 between mute and sound, each caption naming the next
        // action.
        const QList<Step> steps = {
            {w.Command2, {"pause AVIvideo"}, "Resume", "Mute"},
            {w.Command3, {"stop AVIvideo", "play AVIvideo from 0 "}, "Resume", "Mute"},
            {w.Command2, {"resume AVIvideo"}, "Pause", "Mute"},
            {w.Command4, {"set AVIvideo audio all off "}, "Pause", "Sound"},
            {w.Command4, {"set AVIvideo audio all on "}, "Pause", "Mute"},
        };
        for (const Step& s : steps) {
            m_media->commands.clear();
            s.button->Press();
            QCOMPARE(m_media->commands, s.commands);
            QCOMPARE(w.Command2->text(), s.pauseCaption);
            QCOMPARE(w.Command4->text(), s.muteCaption);
        }
        QVERIFY(!m_media->results.contains(-1));
        // Every command in the sequence succeeded.
        for (int r : m_media->results)
            QCOMPARE(r, 0);

        m_media->commands.clear();
        m_media->results.clear();
        w.Command1->Press();
        finishUnloads();
        QVERIFY(!AviPlay::IsLoaded());
        using namespace plat::mci;
        // Closing pauses and closes the device. The unload then sends stop and close again, and
        // those fail because the alias is already gone.
        QCOMPARE(sent(*m_media), (Commands{{"pause AVIvideo", 0},
                                           {"close AVIvideo", 0},
                                           {"stop AVIvideo", MCIERR_INVALID_DEVICE_NAME},
                                           {"close AVIvideo", MCIERR_INVALID_DEVICE_NAME}}));
    }

    // --- the picture-box movie window ---

    void centring_data()
    {
        // Halves that end in .5 go to the even neighbour: 5 gives 2.5, which rounds to 2; 7 gives
        // 3.5, which rounds to 4; -3 gives -1.5, which rounds to -2.
        QTest::addColumn<int>("difference");
        QTest::addColumn<int>("half");
        QTest::newRow("5") << 5 << 2;
        QTest::newRow("7") << 7 << 4;
        QTest::newRow("4") << 4 << 2;
        QTest::newRow("-3") << -3 << -2;
        QTest::newRow("0") << 0 << 0;
    }
    void centring()
    {
        QFETCH(int, difference);
        QFETCH(int, half);
        QCOMPARE(mMCI::HalfRoundedToEven(difference), half);
    }

    // With no active pane, Play disables itself, both stop buttons stay hidden, and no command is
    // sent.
    void playAviWithoutActivePane()
    {
        PlayAvi& w = PlayAvi::get();
        w.Command1->Press();
        QVERIFY(!w.Command1->isEnabled());
        QVERIFY(!w.Command2->isVisibleTo(&w));
        QVERIFY(!w.Command3->isVisibleTo(&w));
        QVERIFY(m_media->commands.isEmpty());
    }

    // The path is quoted in the open command, so one with blanks plays too.
    void playAviPlaysVideo()
    {
        // The folder name has a blank, so the path needs the quotes in the open command.
        m_drives->write("C:\\My Clips\\clip.avi", "movie");
        m_media->playable = QStringList{"clip.avi"};
        activate(2, "C:\\My Clips", "clip.avi");
        PlayAvi& w = PlayAvi::get();
        w.Command1->Press();
        const QString h = QString::number(w.Picture1->hWnd());
        // A close is always sent first, even with nothing open; then the open, the status query
        // for the window handle, and the play.
        QCOMPARE(m_media->commands,
                 (QStringList{"close video",
                              "open \"C:\\My Clips\\clip.avi\" Type avivideo Alias video parent " +
                                  h + " Style child",
                              "status video window handle", "play video "}));
        // Only the open's result is checked; the first close had no device to close.
        QCOMPARE(m_media->results.at(1), 0);
        // While the video plays, Play stays enabled and Command2 offers stop; Command3 is for the
        // animation only.
        QVERIFY(w.Command1->isEnabled());
        QVERIFY(w.Command2->isVisibleTo(&w));
        QVERIFY(!w.Command3->isVisibleTo(&w));
        QVERIFY(m_media->calls.contains("play"));

        // centred in the picture box, the halves rounded to even
        QString reply;
        plat::mci::mciSendString("status video window handle", &reply, 511);
        QWidget* video = plat::win::widgetOf(reply.toInt());
        QVERIFY(video);
        QCOMPARE(video->parentWidget(), w.Picture1);
        // Centring splits the spare width evenly. With a width of 325 the spare is 165, half is
        // 82.5, and the video sits at x 82.
        QCOMPARE(video->x(), mMCI::HalfRoundedToEven(w.Picture1->width() - 160));
        QCOMPARE(video->y(), mMCI::HalfRoundedToEven(w.Picture1->height() - 120));

        // Play again: the first video is closed before the second opens
        m_media->commands.clear();
        w.Command1->Press();
        QCOMPARE(m_media->commands.first(), QString("close video"));
        // Each Play sends four commands, so the fourth from the end is this press's close, which
        // now closes the first video and returns 0.
        QCOMPARE(m_media->results.at(m_media->results.size() - 4), 0);
        QVERIFY(w.Command1->isEnabled());

        // Command2 closes the video: it hides itself and the widget's handle stops resolving.
        w.Command2->Press();
        QVERIFY(!w.Command2->isVisibleTo(&w));
        QVERIFY(w.Command1->isEnabled());
        QVERIFY(!plat::win::widgetOf(reply.toInt()));
    }

    void playAviFallsBackToAnimation()
    {
        // the device refuses the video, and the animation control gets the
        // path whole
        m_drives->write("D:\\My Clips\\clip.avi", "movie");
        m_media->playable = QStringList{"clip.avi"};
        // The first open is refused even though the name is playable, so the command interpreter
        // fails and the animation control takes over.
        m_media->refusals = 1;
        activate(4, "D:\\My Clips", "clip.avi");
        PlayAvi& w = PlayAvi::get();
        w.Command1->Press();
        using namespace plat::mci;
        QCOMPARE(m_media->results.at(1), int(MCIERR_INVALID_FILE));
        // The animation class was registered and a window was made for it inside the picture box,
        // at the frame size.
        QVERIFY(mAVICtrl::ClassReady);
        QVERIFY(mAVICtrl::AnimationWindow != 0);
        QWidget* anim = plat::win::widgetOf(mAVICtrl::AnimationWindow);
        QVERIFY(anim);
        QCOMPARE(anim->parentWidget(), w.Picture1);
        QCOMPARE(anim->size(), QSize(160, 120));
        // The first open is the refused device open, the second is the animation control's; the
        // control then mutes and plays looping.
        QCOMPARE(m_media->calls,
                 (QStringList{"open clip.avi", "open clip.avi", "mute", "play loop", "play loop"}));
        // While the animation runs, Play is disabled and only Command3, which stops it, is shown.
        QVERIFY(!w.Command1->isEnabled());
        QVERIFY(!w.Command2->isVisibleTo(&w));
        QVERIFY(w.Command3->isVisibleTo(&w));

        w.Command3->Press();
        // Stopping the animation clears the window handle to 0 and enables Play again.
        QCOMPARE(mAVICtrl::AnimationWindow, 0);
        QVERIFY(w.Command1->isEnabled());
        QVERIFY(!w.Command3->isVisibleTo(&w));
        mAVICtrl::CloseAnimation(); // a second close does nothing
        QCOMPARE(mAVICtrl::AnimationWindow, 0);
    }

    void playAviUnableToPlay()
    {
        // No name is playable, so both the device and the animation control refuse the file.
        m_drives->write("C:\\broken.avi", "not a movie");
        activate(1, "C:\\", "broken.avi");
        PlayAvi& w = PlayAvi::get();
        // A copy of the picture box's pixels from before the press, to compare with afterwards.
        const QImage before = w.Picture1->surface();
        w.Command1->Press();
        QCOMPARE(mAVICtrl::AnimationWindow, 0);
        QVERIFY(!w.Command1->isEnabled());
        QVERIFY(!w.Command2->isVisibleTo(&w));
        QVERIFY(!w.Command3->isVisibleTo(&w));
        QVERIFY(w.Picture1->surface() != before); // the text is printed
        // a resource clip is no way out either: this platform has no modules
        QVERIFY(
            !mAVICtrl::ShowAnimation(w.Picture1->hWnd(), "C:\\module.dll", 7, true, true, true));
        // A failed resource load leaves no module recorded.
        QCOMPARE(mAVICtrl::ResourceModule, 0);
        QVERIFY(!mMCI::OpenVideo(w.Picture1->hWnd(), "C:\\module.dll", 7, true, true));
    }

    void temporaryFileOfTheUserStays()
    {
        // A user file named tempfile.avi must come through every step below unchanged.
        m_drives->write("C:\\tempfile.avi", "users own file");
        m_drives->write("C:\\clip.avi", "movie");
        m_media->playable = QStringList{"clip.avi"};
        activate(1, "C:\\", "clip.avi");
        PlayAvi& w = PlayAvi::get();
        w.Command1->Press();
        w.Command2->Press();
        // a clip taken from a module that has none never plays that file instead
        m_media->playable.append("tempfile.avi");
        QVERIFY(!mMCI::OpenVideo(w.Picture1->hWnd(), "C:\\module.dll", 7, true, true));
        QVERIFY(!m_media->calls.contains("open tempfile.avi"));
        PlayAvi::UnloadIfLoaded();
        finishUnloads();
        // The user's file was neither deleted nor overwritten, even after the window unloaded.
        QFile file(m_drives->hostPath("C:\\tempfile.avi"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("users own file"));
    }

    void unloadClosesVideo()
    {
        m_drives->write("C:\\clip.avi", "movie");
        m_media->playable = QStringList{"clip.avi"};
        activate(1, "C:\\", "clip.avi");
        PlayAvi::get().Command1->Press();
        m_media->commands.clear();
        m_media->results.clear();
        PlayAvi::UnloadIfLoaded();
        // Unloading sends exactly one close, and it succeeds because a video was open.
        QCOMPARE(m_media->commands, QStringList{"close video"});
        QCOMPARE(m_media->results, QList<int>{0});
    }

    // The media backend is ours: the first real player is made on the FFmpeg
    // backend, and the environment every started program inherits holds no
    // QT_MEDIA_BACKEND, before or after. (The tests run without the caller's
    // QT_MEDIA_BACKEND: see tests/CMakeLists.txt.)
    void mediaBackendNotInherited()
    {
        QVERIFY(!QProcessEnvironment::systemEnvironment().contains("QT_MEDIA_BACKEND"));
        // Without the recording factory, createPlayer builds a real player.
        plat::media::setPlayerFactory(nullptr);
        {
            // The inner scope destroys the player before the environment is checked again.
            const auto player = plat::media::createPlayer();
            QVERIFY(player);
        }
        QVERIFY(!QProcessEnvironment::systemEnvironment().contains("QT_MEDIA_BACKEND"));
        // On Linux this lists every mapped library, so a loaded media plugin shows up by its file
        // name.
        QFile maps("/proc/self/maps");
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray loaded = maps.readAll();
        QVERIFY(loaded.contains("libffmpegmediaplugin"));
        QVERIFY(!loaded.contains("libgstreamermediaplugin"));
    }

    void copyToTempAvi()
    {
        m_drives->write("D:\\films\\clip.avi", "clip bytes");
        // Temp.avi already exists, to show the copy replaces it.
        m_drives->write("C:\\Temp.avi", "old");
        activate(3, "D:\\films", "clip.avi");
        // An old entry, to show the list is cleared before the name goes in.
        f().List2->AddItem("earlier");
        PlayAvi::get().CopyToTempAvi();
        // The clipboard gets the pane's folder, not the file's full path.
        QCOMPARE(plat::clipboard::GetText(), QString("D:\\films"));
        QCOMPARE(f().List2->ListCount(), 1);
        QCOMPARE(f().List2->List(0), QString("clip.avi"));
        QFile file(m_drives->hostPath("C:\\Temp.avi"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Temp.avi now holds the clip's bytes in place of "old".
        QCOMPARE(file.readAll(), QByteArray("clip bytes"));
    }

    // A pane read from one stick, and another stick under its letter by the
    // time the window uses the pane's file: nothing of the other stick is
    // played or copied.
    void aPaneOnAnotherVolumeReachesNothing_data()
    {
        QTest::addColumn<bool>("play"); // Play, or the copy to Temp.avi
        QTest::newRow("Play") << true;
        QTest::newRow("copy to Temp.avi") << false;
    }

    void aPaneOnAnotherVolumeReachesNothing()
    {
        QFETCH(bool, play);
        // The D: root's host path, which is the root the source below answers for.
        const QString stick = m_drives->hostPath("D:\\");
        // Captured by reference, so changing it changes what the source reports for D:.
        QByteArray inD = "uuid:a";
        plat::volumes::setSource(
            [&](const QString& root) { return root == stick ? inD : QByteArray("uuid:c"); });
        m_drives->write("D:\\films\\clip.avi", "clip bytes");
        m_drives->write("C:\\Temp.avi", "old");
        m_media->playable = QStringList{"clip.avi"};
        // The pane reads D: while D: reports uuid:a.
        activate(3, "D:\\films", "clip.avi");
        // From here D: reports a different identifier, as if another stick sat under the same
        // letter.
        inD = "uuid:b";
        plat::volumes::setSource(
            [&](const QString& root) { return root == stick ? inD : QByteArray("uuid:c"); });
        if (play)
            PlayAvi::get().Command1_Click();
        else
            PlayAvi::get().CopyToTempAvi();
        // Not even the close that Play normally sends first goes out, so the volume check comes
        // before any command.
        QCOMPARE(m_media->commands, QStringList());
        QFile file(m_drives->hostPath("C:\\Temp.avi"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The copy never happened: Temp.avi still holds "old".
        QCOMPARE(file.readAll(), QByteArray("old"));
    }
};

// Creates the application object and runs every private slot in declaration order, with init and
// cleanup around each one.
QTEST_MAIN(TstStandaloneMovie)
#include "tst_standalone_movie.moc"
