#include "platform/waitbox.h"

#include "platform/app.h"
#include "platform/drives.h"
#include "platform/msgbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace plat {

WaitBox::WaitBox() = default;

WaitBox::~WaitBox()
{
    closeBox();
}

void WaitBox::runEvents(bool boxUp)
{
    // A window unloaded meanwhile stays until the step below is done with it.
    EventNesting nested;
    stalls::Waiting::runEvents(boxUp);
}

void WaitBox::showBox(const QString& text)
{
    closeBox();
    m_stopped = false;
    m_giveBack = std::make_unique<KeyboardReturn>();
    // As every message box of the program: its frame and its words, a
    // name in the text shown as the lists show it. Its one button is its
    // escape: Esc and the frame's close stop too.
    std::unique_ptr<QMessageBox> made = makeMessageBox(
        drives::displayText(text), vbOKOnly | vbExclamation, kAppTitle, raisingWindow());
    QMessageBox* box = made.release();
    box->setStandardButtons(QMessageBox::NoButton);
    QPushButton* stop = box->addButton(QStringLiteral("Stop"), QMessageBox::RejectRole);
    box->setDefaultButton(stop);
    box->setEscapeButton(stop);
    QObject::connect(stop, &QAbstractButton::clicked, box, [this] { m_stopped = true; });
    // Shown without a loop of its own: the step's wait runs the events,
    // and the other windows take no input while it is up.
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
    box->raise();
    box->activateWindow();
    m_box = box;
}

bool WaitBox::stopPressed()
{
    return m_stopped;
}

void WaitBox::closeBox()
{
    delete m_box.data();
    m_box = nullptr;
    m_giveBack.reset(); // the keyboard goes back where it was
}

} // namespace plat
