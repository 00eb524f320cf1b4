#pragma once
// Message boxes and input boxes. Every prompt of the program goes through
// this seam, so a test answers it instead of a person.
#include <QPointer>
#include <QString>

#include <memory>

class QInputDialog;
class QMessageBox;
class QWidget;

namespace plat {

enum MsgBoxStyle {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton2 = 256, // the second button is the default
};

enum MsgBoxResult {
    vbOK = 1,
    vbCancel = 2,
    vbAbort = 3,
    vbRetry = 4,
    vbIgnore = 5,
    vbYes = 6,
    vbNo = 7
};

inline const QString kAppTitle = QStringLiteral("Quorbix");

class MessageBoxSeam {
  public:
    virtual ~MessageBoxSeam() = default;
    virtual int msgBox(const QString& prompt, int style, const QString& title) = 0;
    // Returns the typed text; a null QString when cancelled.
    virtual QString inputBox(const QString& prompt, const QString& title,
                             const QString& defaultText) = 0;
};

// nullptr restores the real boxes.
void setMessageBoxSeam(MessageBoxSeam* seam);

int MsgBox(const QString& prompt, int style = vbOKOnly, const QString& title = kAppTitle);
QString InputBox(const QString& prompt, const QString& title = kAppTitle,
                 const QString& defaultText = QString());

// Where the keyboard was when a box or dialog came up, given back when it
// closes: the window that raised it is active again, its focus on the
// control that had it. Some window managers hand the keyboard to another
// window when a box closes (openbox passes over tool windows), so it is
// asked for explicitly rather than left to their choice. Made before the
// box comes up, whichever seam answers it.
class KeyboardReturn {
  public:
    KeyboardReturn();
    ~KeyboardReturn();
    KeyboardReturn(const KeyboardReturn&) = delete;
    KeyboardReturn& operator=(const KeyboardReturn&) = delete;

  private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_focus;
};

// The real boxes as they are shown, before they are shown, so a test can
// look at them without one coming up. Prompts are plain text: a file name
// or a typed text is shown as its characters, never as markup.
// A message box opens over the window given (none: the screen's centre).
std::unique_ptr<QMessageBox> makeMessageBox(const QString& prompt, int style, const QString& title,
                                            QWidget* over = nullptr);
std::unique_ptr<QInputDialog> makeInputBox(const QString& prompt, const QString& title,
                                           const QString& defaultText);

// The window a box opens over: the program's active window, the one that
// raised the box. A box centred on the screen, far from where the user is
// working, goes unnoticed and takes the typing meant for the window.
QWidget* raisingWindow();

} // namespace plat
