/*
 * Builds the TextPad editor window: a note field, a toolbar of five drawn picture buttons, and the
 * File, Edit, Search, Options and HTML menus. Most commands are handed on to Module1 (new, save,
 * clipboard, find) and Module2 (loading and saving files). The window keeps the document's path,
 * volume and format, set together through setDocument. Module1::TextChanged is shared state:
 * txtNote_Change sets it on any edit, and AskToSave or a load or save clears it. AskToSave is the
 * one save question used by closing, ending, new-file and opening paths. Each toolbar button swaps
 * between a raised and a pressed picture across MouseDown, MouseMove and MouseUp.
 */
#include "editor/textpad.h"

#include "controls/controls.h"
#include "controls/handlers.h"
#include "editor/frmfind.h"
#include "editor/module1.h"
#include "editor/web1.h"
#include "mainwindow/form1.h"
#include "openbytype/suffixes.h"
#include "platform/app.h"
#include "platform/drives.h"
#include "platform/fileerror.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/winpath.h"
#include "weblinks/openinbrowser.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QMenuBar>
#include <QPainter>
#include <QRegularExpression>

#include <utility>

namespace {

// Chooses which small drawing buttonPicture paints on a button face.
enum class Glyph { New, Open, Cut, Copy, Paste };

// The toolbar's pictures: a bevelled face with a small drawing, the pressed
// one sunk by a pixel.
QPixmap buttonPicture(Glyph g, int width, bool pressed)
{
    // Every face is 22 pixels tall; only the width differs per button (24 or 25).
    QPixmap pm(width, 22);
    pm.fill(QColor(192, 192, 192));
    QPainter p(&pm);
    // A raised face is lit at the top and left and dark at the bottom and right; the pressed face
    // swaps the two colours so it looks sunk.
    const QColor light = pressed ? QColor(128, 128, 128) : Qt::white;
    const QColor dark = pressed ? Qt::white : QColor(128, 128, 128);
    p.setPen(light);
    p.drawLine(0, 0, width - 1, 0);
    p.drawLine(0, 0, 0, 21);
    p.setPen(dark);
    p.drawLine(0, 21, width - 1, 21);
    p.drawLine(width - 1, 0, width - 1, 21);
    // Centres a 16-pixel drawing area. For width 24 the origin is (4, 3) raised and (5, 4)
    // pressed, so the drawing also moves one pixel right and down when pressed.
    p.translate(pressed ? (width - 16) / 2 + 1 : (width - 16) / 2, pressed ? 4 : 3);
    p.setRenderHint(QPainter::Antialiasing, false);
    // Draws a 10 by 12 sheet whose top-right corner is folded over by 3 pixels.
    auto page = [&](int x, int y) {
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygon({QPoint(x, y), QPoint(x + 7, y), QPoint(x + 10, y + 3),
                                QPoint(x + 10, y + 12), QPoint(x, y + 12)}));
        p.drawLine(x + 7, y, x + 7, y + 3);
        p.drawLine(x + 7, y + 3, x + 10, y + 3);
    };
    switch (g) {
    case Glyph::New:
        page(3, 1);
        break;
    // A folder: a yellow back with a tab, then a darker front flap drawn over it.
    case Glyph::Open:
        p.setPen(Qt::black);
        p.setBrush(QColor(255, 255, 0));
        p.drawPolygon(QPolygon({QPoint(1, 4), QPoint(5, 4), QPoint(6, 5), QPoint(12, 5),
                                QPoint(12, 13), QPoint(1, 13)}));
        p.setBrush(QColor(128, 128, 0));
        p.drawPolygon(QPolygon({QPoint(3, 8), QPoint(15, 8), QPoint(12, 13), QPoint(1, 13)}));
        break;
    case Glyph::Cut:
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(5, 1, 9, 9);
        p.drawLine(10, 1, 6, 9);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0, 0, 128), 1));
        p.drawEllipse(2, 9, 4, 4);
        p.drawEllipse(9, 9, 4, 4);
        break;
    // Two overlapping sheets; the second is drawn last, so it lies on top.
    case Glyph::Copy:
        page(1, 0);
        page(5, 3);
        break;
    // A clipboard board with its clip on top, and a sheet laid over the board.
    case Glyph::Paste:
        p.setPen(Qt::black);
        p.setBrush(QColor(128, 64, 0));
        p.drawRect(1, 2, 10, 12);
        p.setBrush(QColor(192, 192, 192));
        p.drawRect(4, 0, 4, 3);
        page(5, 4);
        break;
    }
    return pm;
}

// Builds the text that Time / Date inserts, formatted by the system locale.
QString generalDateNow()
{
    // short date, a blank, long time (without a time zone name)
    const QLocale loc = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    QString timeFormat = loc.timeFormat(QLocale::LongFormat);
    // Strips every run of the time-zone letter t, together with the blanks before it, from the
    // long time format. For example "HH:mm:ss t" becomes "HH:mm:ss".
    timeFormat.remove(QRegularExpression(QStringLiteral("\\s*t+")));
    return loc.toString(now.date(), QLocale::ShortFormat) + ' ' +
           loc.toString(now.time(), timeFormat.trimmed());
}

} // namespace

// Creates the field, sets up the file dialog, builds the toolbar and menus, then locks the
// window's size.
Textpad::Textpad()
{
    setObjectName("Textpad");
    setCaption(QStringLiteral("TextPad "));
    setBorderStyle(ctl::BorderStyle::FixedSingle, ctl::CloseButton);

    txtNote = new NoteField(client(), "txtNote");
    // The field starts at 480, just below the toolbar, which is 405 high.
    ctl::Move(txtNote, 120, 480, 10695, 6135);
    ctl::onSignal(txtNote, &NoteField::Change, this, [this] { txtNote_Change(); });

    // With CancelError set, ChooseFile treats a plat::FileError thrown by the dialog as the user
    // backing out.
    CMDialog1.CancelError = true;
    CMDialog1.DialogTitle = QStringLiteral("TextPad");

    buildToolbar();
    buildMenus();
    setClientSizeTwips(10845, 6615);
    // Fixing the size once the client size is set means the window cannot be resized.
    setFixedSize(size());
    txtNote->setFocus();
}

void Textpad::buildToolbar()
{
    picToolbar = new QWidget(client());
    picToolbar->setObjectName("picToolbar");
    ctl::Move(picToolbar, 0, 0, 10845, 405);

    imgFileNewButtonUp = buttonPicture(Glyph::New, 24, false);
    imgFileNewButtonDn = buttonPicture(Glyph::New, 25, true);
    imgFileOpenButtonUp = buttonPicture(Glyph::Open, 24, false);
    imgFileOpenButtonDn = buttonPicture(Glyph::Open, 24, true);
    imgCutButtonUp = buttonPicture(Glyph::Cut, 25, false);
    imgCutButtonDn = buttonPicture(Glyph::Cut, 25, true);
    imgCopyButtonUp = buttonPicture(Glyph::Copy, 25, false);
    imgCopyButtonDn = buttonPicture(Glyph::Copy, 25, true);
    imgPasteButtonUp = buttonPicture(Glyph::Paste, 25, false);
    imgPasteButtonDn = buttonPicture(Glyph::Paste, 25, true);

    struct ButtonInfo {
        ImageButton** button;
        const char* name;
        double left, width;
        const char* tip;
        void (Textpad::*click)();
    };
    // Left and width are in the same units as ctl::Move. The gap between Open, which ends at 720,
    // and Cut at 840 separates the file buttons from the edit buttons.
    const ButtonInfo buttons[] = {
        {&imgFileNewButton, "imgFileNewButton", 0, 360, "New File",
         &Textpad::imgFileNewButton_Click},
        {&imgFileOpenButton, "imgFileOpenButton", 360, 360, "Open File",
         &Textpad::imgFileOpenButton_Click},
        {&imgCutButton, "imgCutButton", 840, 375, "Cut", &Textpad::imgCutButton_Click},
        {&imgCopyButton, "imgCopyButton", 1200, 375, "Copy", &Textpad::imgCopyButton_Click},
        {&imgPasteButton, "imgPasteButton", 1560, 375, "Paste", &Textpad::imgPasteButton_Click},
    };
    for (const ButtonInfo& s : buttons) {
        auto* b = new ImageButton(picToolbar, s.name, QString::fromLatin1(s.tip));
        *s.button = b;
        ctl::Move(b, s.left, 0, s.width, 330);
        // Each handler captures its own button, so a single set of toolbar methods serves all
        // five.
        ctl::onSignal(b, &ImageButton::MouseDown, this, [this, b] { ToolbarMouseDown(b); });
        ctl::onSignal(
            b, &ImageButton::MouseMove, this,
            [this, b](int button, int, double x, double y) { ToolbarMouseMove(b, button, x, y); });
        ctl::onSignal(b, &ImageButton::MouseUp, this, [this, b] { ToolbarMouseUp(b); });
        // Click calls the member function taken from the table, for example imgCutButton_Click for
        // the Cut button.
        ctl::onSignal(b, &ImageButton::Click, this, [this, c = s.click] { (this->*c)(); });
    }
    // raisedPicture finds a button's picture by comparing it with the fields, so all five pointers
    // are assigned before any picture is set.
    for (ImageButton* b :
         {imgFileNewButton, imgFileOpenButton, imgCutButton, imgCopyButton, imgPasteButton})
        b->setPicture(raisedPicture(b));
}

void Textpad::buildMenus()
{
    mnuFile = topMenu("mnuFile", "&File");
    mnuOpen = item(mnuFile, "mnuOpen", "Open", [this] { mnuOpen_Click(); });
    mnuFileNew = item(mnuFile, "mnuFileNew", "&New", [this] { mnuFileNew_Click(); });
    mnuFileSave = item(mnuFile, "mnuFileSave", "&Save", [this] { mnuFileSave_Click(); });
    mnuFileSaveAs = item(mnuFile, "mnuFileSaveAs", "Save &As", [this] { mnuFileSaveAs_Click(); });
    mnuFile->addSeparator()->setObjectName("mnuFSep1");
    mnuFileExit = item(mnuFile, "mnuFileExit", "Exit", [this] { mnuFileExit_Click(); });

    mnuEdit = topMenu("mnuEdit", "&Edit");
    mnuEditCut =
        item(mnuEdit, "mnuEditCut", "Cut", QKeySequence("Ctrl+X"), [this] { mnuEditCut_Click(); });
    mnuEditCopy = item(mnuEdit, "mnuEditCopy", "&Copy", QKeySequence("Ctrl+C"),
                       [this] { mnuEditCopy_Click(); });
    mnuEditPaste = item(mnuEdit, "mnuEditPaste", "&Paste", QKeySequence("Ctrl+V"),
                        [this] { mnuEditPaste_Click(); });
    mnuEditDelete = item(mnuEdit, "mnuEditDelete", "Delete", QKeySequence(Qt::Key_Delete),
                         [this] { mnuEditDelete_Click(); });
    mnuEditSelectAll =
        item(mnuEdit, "mnuEditSelectAll", "Select All", [this] { mnuEditSelectAll_Click(); });
    mnuEditTime = item(mnuEdit, "mnuEditTime", "Time / &Date", [this] { mnuEditTime_Click(); });

    mnuSearch = topMenu("mnuSearch", "&Search");
    mnuSearchFind = item(mnuSearch, "mnuSearchFind", "&Find", [this] { mnuSearchFind_Click(); });
    mnuSearchFindNext = item(mnuSearch, "mnuSearchFindNext", "Find &Next", QKeySequence(Qt::Key_F3),
                             [this] { mnuSearchFindNext_Click(); });

    mnuOptions = topMenu("mnuOptions", "&Options");
    // The Toolbar tick is refreshed every time the Options menu opens, because the toolbar's
    // visibility may have changed since.
    ctl::onSignal(mnuOptions, &QMenu::aboutToShow, this, [this] { mnuOptions_Click(); });
    mnuOptionsToolbar =
        item(mnuOptions, "mnuOptionsToolbar", "&Toolbar", [this] { mnuOptionsToolbar_Click(); });
    mnuOptionsToolbar->setCheckable(true);
    mnuFonts = subMenu(mnuOptions, "mnuFonts", "&Fonts");
    // This item is a placeholder at index 0. Form_Load renames it to the first font and appends
    // the rest, and each item passes its own index to mnuFontName_Click.
    mnuFontName << item(mnuFonts, "mnuFontName", "FontName", [this] { mnuFontName_Click(0); });

    mnuHtmledit0 = topMenu("mnuHtmledit0", "HTML");
    mnuHtmledit1 =
        item(mnuHtmledit0, "mnuHtmledit1", "Show Changes", [this] { mnuHtmledit1_Click(); });
    mnuView = item(mnuHtmledit0, "mnuView", "View Html", [this] { mnuView_Click(); });
    // The HTML menu stays hidden until CheckHtml or CheckPaneHtml finds an HTML file.
    mnuHtmledit0->menuAction()->setVisible(false);
}

// --- the document ---

void Textpad::setDocument(const QString& caption, const QString& path, Module2::FileFormat format,
                          const QByteArray& volume)
{
    // A document's caption is its path, shown as the lists show names.
    if (path.isEmpty())
        setCaption(caption);
    else
        setCaption(caption, plat::drives::displayName(caption));
    // The path is kept exactly as given; only the caption may be shown in another form.
    m_path = path;
    // A volume passed in wins. An empty one is taken from the path now, and mnuHtmledit1_Click
    // later writes the preview on that volume.
    m_volume = volume.isEmpty() ? plat::HeldPath(path).volume() : volume;
    m_format = format;
}

bool Textpad::NeedsName() const
{
    // A document counts as unnamed when its caption begins with "New" or it has no path.
    return Caption().left(3) == QLatin1String("New") || m_path.isEmpty();
}

QString Textpad::PreviewPath() const
{
    const QString doc = m_path.isEmpty() ? Caption() : m_path;
    return plat::winpath::join(plat::winpath::parent(doc), QStringLiteral("temp.html"));
}

bool Textpad::HtmlMenuVisible() const
{
    return mnuHtmledit0->menuAction()->isVisible();
}
void Textpad::setHtmlMenuVisible(bool on)
{
    mnuHtmledit0->menuAction()->setVisible(on);
}

// --- load and close ---

void Textpad::Form_Load()
{
    // The HTML menu is shown at once when the main window's active pane holds an HTML file.
    CheckPaneHtml();
    // Centres the window by comparing screen and window sizes in twips, then moves it in pixels.
    const int left = plat::screenWidthTwips() / 2 - (width() * plat::twipsPerPixel) / 2;
    const int top = plat::screenHeightTwips() / 2 - (height() * plat::twipsPerPixel) / 2;
    move(plat::px(left), plat::px(top));
    Show();
    // Makes the program's own folder current when it has a drive form. A failure is ignored, and
    // the previous current folder stays.
    try {
        const QString own = plat::drives::toWindows(QCoreApplication::applicationDirPath());
        if (!own.isEmpty()) plat::drives::setCurrentFolder(own);
    } catch (const plat::FileError&) {
    }
    // A fresh window starts unchanged, with FindDirection set back to 1.
    Module1::TextChanged = false;
    Module1::FindDirection = 1;
    // Fills the Fonts menu: the placeholder becomes the first font, and each further font gets its
    // own item.
    const QStringList fonts = plat::fontNames();
    for (int i = 0; i < fonts.size(); ++i) {
        if (i == 0) {
            mnuFontName[0]->setText(fonts[0]);
            continue;
        }
        mnuFontName << item(mnuFonts, "mnuFontName", fonts[i], [this, i] { mnuFontName_Click(i); });
    }
}

// Returns true, keeping the window open, only when the text changed, the user answered Yes, and
// the save did not happen; the question offers no Cancel.
bool Textpad::Form_QueryUnload()
{
    // A cancelled Save dialog or a failed save keeps the window and its text.
    return Module1::TextChanged && AskToSave(false) == SaveOutcome::Kept;
}

// --- File ---

void Textpad::mnuFileNew_Click()
{
    Module1::NewDocument();
}
void Textpad::mnuFileSave_Click()
{
    Module1::SaveDocument();
}

// Yes saves, giving Saved or Kept depending on the outcome. No discards by clearing the change
// flag and gives Dropped. Cancel, or any other answer, gives Kept.
Textpad::SaveOutcome Textpad::AskToSave(bool offerCancel)
{
    // The document as its title bar shows it.
    const int answer = plat::MsgBox("Save changes to " + windowTitle() + "?",
                                    offerCancel ? plat::vbYesNoCancel : plat::vbYesNo,
                                    QStringLiteral("Save Changes"));
    if (answer == plat::vbYes)
        return Module1::SaveDocument() ? SaveOutcome::Saved : SaveOutcome::Kept;
    if (answer != plat::vbNo) return SaveOutcome::Kept;
    Module1::TextChanged = false;
    return SaveOutcome::Dropped;
}

// Opens the Save or Open dialog; false when the dialog throws, as it does on Cancel.
bool Textpad::ChooseFile(bool save)
{
    try {
        if (save)
            CMDialog1.ShowSave();
        else
            CMDialog1.ShowOpen();
        return true;
    } catch (const plat::FileError&) {
        return false;
    }
}

// Asks without Cancel; true unless the user chose Yes and the save failed.
bool Textpad::Createfile()
{
    return AskToSave(false) != SaveOutcome::Kept;
}

// The program may end when no window is loaded or nothing changed. Otherwise it asks, and only
// Kept, from Cancel or a failed save, stops the end.
bool Textpad::ReadyToEnd()
{
    Textpad* pad = instanceIfLoaded();
    return !pad || !Module1::TextChanged || pad->AskToSave(true) != SaveOutcome::Kept;
}

// The new path becomes the document with its current format; its volume is taken from the new
// name.
void Textpad::mnuFileSaveAs_Click()
{
    if (!ChooseFile(true)) return;
    const QString name = CMDialog1.FileName;
    // The file just written is the document from now on; the old one stays as it was.
    if (Module2::SaveTextFile(name)) setDocument(name, name, m_format);
}

// A named document asks about its changes and then opens from a filtered dialog. A document
// captioned "New" offers the Save dialog for changed text instead of a message box.
void Textpad::FileOpenProc()
{
    if (Caption() != QLatin1String("New")) {
        if (Module1::TextChanged && !Createfile()) return;
        CMDialog1.Flags = 0x201100;
        CMDialog1.Filter =
            QStringLiteral("Html Files(*.HTM;*.Html)|*.HTM;*.Html|Text Files (*.Txt)|*.Txt|") +
            QStringLiteral("All Files (*.*)|*.*");
        // Starts the dialog on the first filter pair, the HTML files.
        CMDialog1.FilterIndex = 1;
        if (!ChooseFile(false)) return;
        if (Module2::LoadAndReport(CMDialog1.FileName)) CheckOpenHtml();
        return;
    }
    // Clearing the name means the Save dialog opens with no name filled in.
    CMDialog1.FileName.clear();
    if (Module1::TextChanged && ChooseFile(true)) {
        const QString name = CMDialog1.FileName;
        if (!Module2::SaveTextFile(name))
            return; // the text was not saved: it stays, and nothing replaces it
        setDocument(name, name, m_format);
        Module1::TextChanged = false;
    }
    if (!ChooseFile(false)) return;
    const QString path = CMDialog1.FileName;
    // The Save dialog was this road's question: a Cancel there was the
    // answer, and the load asks nothing more. A load that fails leaves the
    // text, and with it its change flag, as they were.
    const bool changed = std::exchange(Module1::TextChanged, false);
    if (!Module2::LoadAndReport(path)) {
        Module1::TextChanged = changed;
        return;
    }
    CheckOpenHtml();
    setCaption(path, plat::drives::displayName(path));
}

// Any edit in the field marks the document as changed.
void Textpad::txtNote_Change()
{
    Module1::TextChanged = true;
}

// --- Edit ---

void Textpad::mnuEditCut_Click()
{
    Module1::CutSelection();
}
void Textpad::mnuEditCopy_Click()
{
    Module1::CopySelection();
}
void Textpad::mnuEditPaste_Click()
{
    Module1::PasteText();
}

void Textpad::mnuEditDelete_Click()
{
    // With the caret at the end there is nothing after it to delete.
    if (txtNote->SelStart() == txtNote->length()) return;
    if (txtNote->SelLength() == 0) {
        // one whole character: a CR LF line end, a letter with its marks,
        // an emoji sequence; a lone CR alone
        const qsizetype at = txtNote->SelStart();
        // Extends the empty selection to the end of the character at the caret. For example, at
        // the CR of a CR LF the selection length becomes 2.
        txtNote->setSelLength(txtNote->nextCharacter(at) - at);
    }
    txtNote->setSelText(QString());
}

void Textpad::mnuEditSelectAll_Click()
{
    // Selects everything from the first character to the end of the field.
    txtNote->setSelStart(0);
    txtNote->setSelLength(txtNote->length());
}

void Textpad::mnuEditTime_Click()
{
    // Replaces the selection, or inserts at the caret when nothing is selected.
    txtNote->setSelText(generalDateNow());
}

// --- Search ---

void Textpad::mnuSearchFind_Click()
{
    // Selected text is preferred as the search term; otherwise the last search text is offered
    // again.
    const QString selected = txtNote->SelText();
    frmFind& find = frmFind::get();
    find.txtFind->setText(!selected.isEmpty() ? selected : Module1::FindText);
    // Setting FindRestart makes the next search start over.
    Module1::FindRestart = true;
    // The Match Case box is only ticked here, never unticked.
    if (Module1::FindMatchCase != 0) find.chkCase->setChecked(true);
    find.Show(1);
}

void Textpad::mnuSearchFindNext_Click()
{
    // With no search text yet, Find Next opens the Find dialog instead.
    if (Module1::FindText.size() < 1)
        mnuSearchFind_Click();
    else
        Module1::FindInText();
}

// --- Options ---

void Textpad::mnuOptions_Click()
{
    // The tick reflects the toolbar's actual visibility.
    mnuOptionsToolbar->setChecked(!picToolbar->isHidden());
}

void Textpad::mnuOptionsToolbar_Click()
{
    // Flips the toolbar's visibility, then makes the tick match it.
    picToolbar->setVisible(picToolbar->isHidden());
    mnuOptionsToolbar->setChecked(!picToolbar->isHidden());
}

void Textpad::mnuFontName_Click(int index)
{
    // Indexes outside the menu's items are ignored.
    if (index >= 0 && index < mnuFontName.size()) txtNote->setFontName(mnuFontName[index]->text());
}

// --- HTML ---

void Textpad::CheckPaneHtml()
{
    // Nothing happens without the main window or when its active pane number is 0.
    Form1* main = Form1::instanceIfLoaded();
    if (!main) return;
    const int n = main->ActivePane();
    if (n == 0) return;
    if (suffixes::HasHtmlEnding(main->Pane(n).file->FileName())) setHtmlMenuVisible(true);
}

void Textpad::CheckOpenHtml()
{
    // Uses the name the file dialog last returned.
    CheckHtml(CMDialog1.FileName);
}

void Textpad::CheckHtml(const QString& path)
{
    if (suffixes::HasHtmlEnding(path)) {
        setHtmlMenuVisible(true);
        // Repaints so the newly shown menu appears at once.
        repaint();
    }
}

void Textpad::mnuHtmledit1_Click()
{
    // Runs only when the caption names an HTML file.
    if (!suffixes::HasHtmlEnding(Caption())) return;
    // The viewer is asked for the preview outright, so a viewer shown by
    // anything else opens the page itself. The menu is hidden until the
    // viewer has started the browser on the preview: a viewer that stays
    // loaded only comes forward, and the menu stays hidden while it does.
    // A preview that could not be written (its message is shown) has no
    // page for the browser: the one there may be stale or not ours.
    // The preview goes beside the document, on the volume it was read from.
    if (!Module2::SaveTempHtml(plat::HeldPath(PreviewPath(), m_volume),
                               m_path.isEmpty() ? Caption() : m_path))
        return;
    // m_previewAsked is true only while Web1's Show runs.
    m_previewAsked = true;
    setHtmlMenuVisible(false);
    Web1::get().Show();
    m_previewAsked = false;
}

void Textpad::mnuView_Click()
{
    // No page exists without a file of its own.
    if (NeedsName()) return; // no file of its own: there is no page to show
    // The object is made as the browser expects it, and released unasked.
    auto browser = weblinks::OpenBrowserObject();
    try {
        weblinks::StartBrowser(Document().use(), plat::vbNormalFocus);
    } catch (const plat::FileError&) {
        // another volume in the document's drive: no page, as for no drive
    }
}

// --- toolbar ---

bool Textpad::ToolbarHit(double x, double y, double width, double height)
{
    // The left edge, x = 0, counts as outside, while the top edge, y = 0, counts as inside. With
    // width 375, x = 375 is a hit.
    return x > 0 && x <= width && y >= 0 && y <= height;
}

const QPixmap& Textpad::raisedPicture(ImageButton* b) const
{
    // Any button other than the first four gets the Paste picture.
    if (b == imgFileNewButton) return imgFileNewButtonUp;
    if (b == imgFileOpenButton) return imgFileOpenButtonUp;
    if (b == imgCutButton) return imgCutButtonUp;
    if (b == imgCopyButton) return imgCopyButtonUp;
    return imgPasteButtonUp;
}

const QPixmap& Textpad::pressedPicture(ImageButton* b) const
{
    if (b == imgFileNewButton) return imgFileNewButtonDn;
    if (b == imgFileOpenButton) return imgFileOpenButtonDn;
    if (b == imgCutButton) return imgCutButtonDn;
    if (b == imgCopyButton) return imgCopyButtonDn;
    return imgPasteButtonDn;
}

void Textpad::ToolbarMouseDown(ImageButton* b)
{
    b->setPicture(pressedPicture(b));
}

void Textpad::ToolbarMouseMove(ImageButton* b, int button, double x, double y)
{
    // Reacts only while button 1 is held.
    if (button != 1) return;
    const ctl::TwipsRect r = ctl::twips(b);
    // Shows the pressed picture while the pointer is over the button and the raised one when it is
    // dragged off, so releasing outside looks like no press.
    b->setPicture(ToolbarHit(x, y, r.width, r.height) ? pressedPicture(b) : raisedPicture(b));
}

void Textpad::ToolbarMouseUp(ImageButton* b)
{
    // A release always restores the raised picture.
    b->setPicture(raisedPicture(b));
}

void Textpad::ToolbarClick(ImageButton* b)
{
    // Repaints first, so the button's current picture shows before the command runs.
    b->repaint();
    if (b == imgFileNewButton)
        Module1::NewDocument();
    else if (b == imgFileOpenButton)
        FileOpenProc();
    else if (b == imgCutButton)
        Module1::CutSelection();
    else if (b == imgCopyButton)
        Module1::CopySelection();
    else if (b == imgPasteButton)
        Module1::PasteText();
}
