#include "platform/windowframe.h"

#include <QGuiApplication>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace plat {

namespace {

// Qt's X11 platform adds the window kinds named in this property of the
// window ahead of those of its flags (_NET_WM_WINDOW_TYPE), each time it
// applies the flags; 0x8 is its value for a toolbar.
constexpr const char* kWindowKinds = "_q_xcb_wm_window_type";
constexpr int kToolbar = 0x8;

// QWidget::create() is for the widget's own class; this names it from here.
struct WindowMaker : QWidget {
    static void make(QWidget* window)
    {
        void (QWidget::*create)(WId, bool, bool) = &WindowMaker::create;
        (window->*create)(0, true, true);
    }
};

} // namespace

void keepOffMinimizeAndMaximize(QWidget* window)
{
    // create(), not winId(): winId() marks the window native, and Qt then
    // makes the children of its owner native windows too. On Wayland those
    // become subsurfaces, and repaints inside them are reported to the
    // compositor at the wrong place: a field the user types into stays
    // unchanged on screen until something repaints the whole window.
    WindowMaker::make(window);
    QWindow* native = window->windowHandle();
    if (!native || minimizeAndMaximizeKeptOff(window)) return;
    native->setProperty(kWindowKinds, kToolbar);
    // The kinds are read when the flags change: a change there and back, of
    // a flag no window manager here looks at.
    const Qt::WindowFlags flags = native->flags();
    native->setFlags(flags ^ Qt::WindowContextHelpButtonHint);
    native->setFlags(flags);
}

bool frameToldLater()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

bool frameNeverTold(QWidget* window)
{
    if (frameToldLater() || (window->windowFlags() & Qt::FramelessWindowHint)) return false;
    WindowMaker::make(window);
    const QWindow* native = window->windowHandle();
    return native && native->frameMargins().isNull();
}

bool minimizeAndMaximizeKeptOff(const QWidget* window)
{
    const QWindow* native = window->windowHandle();
    return native && native->property(kWindowKinds).toInt() == kToolbar;
}

} // namespace plat
