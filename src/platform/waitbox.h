#pragma once
// The box a step on a drive that stopped answering shows while it waits
// (stalls.h): a message box of the program's, over the window that asked,
// naming the drive, with one button, Stop. It blocks the other windows
// while it is up, as any message box does, and goes by itself once the
// drive answers.
#include "platform/stalls.h"

#include <QMessageBox>
#include <QPointer>

#include <memory>

namespace plat {

class KeyboardReturn;

class WaitBox : public stalls::Waiting {
  public:
    WaitBox();
    ~WaitBox() override;
    void runEvents(bool boxUp) override;
    void showBox(const QString& text) override;
    bool stopPressed() override;
    void closeBox() override;
    // The box while it is up (tests look at it); null otherwise.
    QMessageBox* box() const { return m_box.data(); }

  private:
    QPointer<QMessageBox> m_box;
    bool m_stopped = false;
    std::unique_ptr<KeyboardReturn> m_giveBack;
};

} // namespace plat
