#pragma once
// The search window: a folder and a file name to look for, the result list
// of full paths with its hidden mirror, and the commands on the results.
// The file copy list reads and empties the result list.
#include "controls/controls.h"
#include "controls/vbform.h"
#include "filesearch/walkprogress.h"
#include "platform/commondialog.h"
#include "platform/drives.h"
#include "platform/folderobject.h"

#include <memory>
#include <vector>

class QCheckBox;

// Which walk listed each row of a result list: a walk, or the part of one
// in a mount beneath its start folder, each a volume of its own. A walk
// only appends, so its rows lie in a few runs however many they are (one
// more each time a walk started inside it takes turns with it, or it comes
// into a mount and out again), and a run costs the same for one row or a
// million. Rows the list takes otherwise were listed by no walk.
class RowWalks {
  public:
    static constexpr int kNoWalk = -1;
    // A row a walk gave the list, which the list may hold back until it
    // shows its rows.
    void appended(int walk);
    // What the list's model tells: rows it took (first those held back,
    // already counted), rows it dropped, and a reset to `rows` rows of no
    // walk (Clear).
    void inserted(int first, int count);
    void removed(int first, int count);
    void reset(int rows);
    int walkOf(int row) const; // kNoWalk for a row no walk listed
    bool lists(int walk) const;

  private:
    struct Run {
        int rows;
        int walk;
    };
    // The index of the run that starts at `row`, splitting the one it falls in.
    std::size_t splitAt(int row);
    std::vector<Run> m_runs; // every row, the list's and those it holds back, in order
    int m_heldBack = 0;      // appended rows the list has not taken yet
};

class Dig : public ctl::Form<Dig> {
    Q_OBJECT
  public:
    Dig();

    ctl::Label* Label1; // progress; hidden
    ctl::Label* Label2;
    ctl::TextBox* txtvalue; // the folder to search
    QCheckBox* Check1;      // include subfolders
    ctl::Label* Label3;
    ctl::TextBox* textval;        // the file-name pattern
    ctl::CommandButton* Command2; // Start Search
    ctl::CommandButton* Command3; // Stop Search; enabled while a search may go on
    ctl::CommandButton* Command1; // Clear Results
    ctl::ListBox* List1;          // the results: one full path per entry
    ctl::ListBox* List2;          // hidden mirror of List1
    ctl::TextBox* Text1;          // hidden
    ctl::CommandButton* Command4; // hidden
    QCheckBox* Check2;            // hidden
    ctl::Timer* Timer1;
    plat::CommonDialog CommonDialog1;

    QMenu* mnuFile;
    QAction *mnuSelectall, *mnuCopy, *mnuExecute, *mnuPrint, *mnuView, *mnuExit;
    QMenu* mnuPopup1;
    QAction *mnuUpCopy, *mnuUpSelectall, *mnuUpRun, *mnuUpView;

    plat::FileSystemObject FileSystem;

    void Command2_Click(); // Start Search
    void Command3_Click(); // Stop Search
    void Command1_Click(); // Clear Results
    void Command4_Click() { Unload(); }
    void List1_MouseUp(int button, int shift, double x, double y);

    void mnuSelectall_Click();
    void mnuCopy_Click();
    void mnuExecute_Click();
    void mnuPrint_Click();
    void mnuView_Click();
    void mnuExit_Click();
    void mnuUpCopy_Click() { mnuCopy_Click(); }
    void mnuUpSelectall_Click() { mnuSelectall_Click(); }
    void mnuUpRun_Click() { mnuExecute_Click(); }
    void mnuUpView_Click() { mnuView_Click(); }

    // Walks one folder and, while the subfolder box is ticked, its subtree;
    // the counters are shared by the whole walk.
    // The walk's start folder is opened from what the walk holds, and each
    // subfolder through the folder above it (`parent`).
    void SearchFolder(QString path, const QString& pattern, int& folders, int& files,
                      const plat::Folder* parent = nullptr);

    // The endings Run starts as programs, and the text-like endings View
    // Text opens, in the order they are tested.
    static const QStringList& RunSuffixes();
    // Result row `row` of List1 with the volume of the folder the walk
    // listed it from; a row no walk listed is read now.
    plat::HeldPath heldResult(int row) const;
    static const QStringList& ViewSuffixes();

  protected:
    void Form_Load() override;
    // The window has no close button; a close that comes all the same (a
    // window manager that draws one, Alt+F4) is File > Exit.
    void closeEvent(QCloseEvent* event) override;

  private:
    // One Start Search's walk. A press during a walk runs a whole walk of
    // its own inside it; each keeps its own record, so the outer one resumes
    // with its own depth and stop signal once the inner one has ended.
    struct Walk {
        bool stopAsked = false; // Stop was pressed while this walk ran
        bool closed = false;    // Exit closed the window while this walk ran
        int depth = 0;          // folders between the start folder and the one walked
        int id = RowWalks::kNoWalk; // of the part it is in: its start's, or a mount's
        plat::HeldPath start; // where that part began, with the volume it was opened on
        std::vector<int> parts; // the parts on its way down, the current one last
    };
    bool stopped() const;
    Walk& walk();
    // The files and subfolders of a folder SearchFolder opened.
    void walkFolder(const plat::Folder& folder, const QString& pattern, int& folders, int& files);
    std::vector<Walk*> m_walks; // the walks running, the innermost last
    Walk m_noWalk;              // for a walk called on its own
    std::unique_ptr<WalkProgress> m_progress;

    // The start of each walk, and of each mount a walk came into, that runs
    // or has rows listed, oldest first; one whose rows are all gone is
    // forgotten.
    struct WalkStart {
        int id;
        plat::HeldPath folder;
    };
    void forgetWalksWithoutRows();
    std::vector<WalkStart> m_starts;
    int m_nextWalk = 0;
    RowWalks m_listed;   // List1's rows
    RowWalks m_mirrored; // List2's, which Copy makes List1's again
};
