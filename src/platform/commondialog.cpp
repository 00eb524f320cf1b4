#include "platform/commondialog.h"

#include "platform/app.h"
#include "platform/colors.h"
#include "platform/filedialog.h"
#include "platform/fileerror.h"
#include "platform/msgbox.h"
#include "platform/winpath.h"

#include <QApplication>
#include <QColorDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <utility>

namespace plat {

// The real dialogs: the desktop's colour and printer dialogs, the program's
// own Open and Save (filedialog.h). A friend of the dialog control, whose
// print-to-file choice it notes.
class RealDialogs : public DialogSeam {
  public:
    bool showColor(CommonDialog& dlg) override
    {
        const QColor initial = (dlg.Flags & cdlCCRGBInit) ? toQColor(dlg.Color) : QColor(Qt::white);
        const QColor c =
            QColorDialog::getColor(initial, QApplication::activeWindow(), dlg.DialogTitle);
        if (!c.isValid()) return false;
        dlg.Color = fromQColor(c);
        return true;
    }
    bool showFile(CommonDialog& dlg, bool save)
    {
        FileDialog fd(dlg, save, QApplication::activeWindow());
        if (fileDialogHook())
            fileDialogHook()(fd);
        else
            fd.exec();
        if (fd.result() != QDialog::Accepted || fd.choice().isEmpty()) return false;
        dlg.FileName = fd.choice();
        dlg.FilterIndex = fd.filterIndex();
        return true;
    }
    bool showOpen(CommonDialog& dlg) override { return showFile(dlg, false); }
    bool showSave(CommonDialog& dlg) override { return showFile(dlg, true); }
    bool showPrinter(CommonDialog& dlg) override
    {
        QPrinter printer;
        QPrintDialog pd(&printer, QApplication::activeWindow());
        pd.setOption(QAbstractPrintDialog::PrintSelection, !(dlg.Flags & cdlPDNoSelection));
        // The hide-print-to-file flag has nothing to hide here: the desktop's
        // dialog has no such box, and its "Print to File (PDF)" is a printer
        // of its own, the only one on a machine without printers. It stays.
        pd.setOption(QAbstractPrintDialog::PrintToFile, true);
        const bool ok = printDialogHook() ? printDialogHook()(pd) : pd.exec() == QDialog::Accepted;
        if (!ok) return false;
        dlg.Copies = printer.copyCount();
        dlg.PrintToFile = printer.outputFormat() == QPrinter::PdfFormat;
        dlg.m_printFile = dlg.PrintToFile ? printer.outputFileName() : QString();
        dlg.PrinterName = dlg.PrintToFile ? QString() : printer.printerName();
        return true;
    }

    static std::function<bool(QPrintDialog&)>& printDialogHook()
    {
        static std::function<bool(QPrintDialog&)> hook;
        return hook;
    }
    static std::function<void(FileDialog&)>& fileDialogHook()
    {
        static std::function<void(FileDialog&)> hook;
        return hook;
    }
};

namespace {

DialogSeam* realSeam()
{
    static RealDialogs real;
    return &real;
}
DialogSeam*& current()
{
    static DialogSeam* seam = realSeam();
    return seam;
}

} // namespace

void setDialogSeam(DialogSeam* seam)
{
    current() = seam ? seam : realSeam();
}

void setPrintDialogHook(std::function<bool(QPrintDialog&)> hook)
{
    RealDialogs::printDialogHook() = std::move(hook);
}

void setFileDialogHook(std::function<void(FileDialog&)> hook)
{
    RealDialogs::fileDialogHook() = std::move(hook);
}

void CommonDialog::finish(bool ok)
{
    if (ok) {
        FileTitle = winpath::fileName(FileName);
        return;
    }
    if (!CancelError) return;
    raise(ErrCancel, QStringLiteral("Cancel was selected."));
}

void CommonDialog::show(bool (DialogSeam::*kind)(CommonDialog&))
{
    bool ok = false;
    {
        EventNesting nested;
        const KeyboardReturn giveBack;
        ok = (current()->*kind)(*this);
    }
    finish(ok);
}
void CommonDialog::ShowColor()
{
    show(&DialogSeam::showColor);
}
void CommonDialog::ShowOpen()
{
    show(&DialogSeam::showOpen);
}
void CommonDialog::ShowSave()
{
    show(&DialogSeam::showSave);
}
void CommonDialog::ShowPrinter()
{
    show(&DialogSeam::showPrinter);
}

} // namespace plat
