#pragma once
// What the window manager is told of a window's frame beyond the flags Qt
// turns into Motif hints.
class QWidget;

namespace plat {

// Asks for a title bar without minimise and maximise buttons, for a window
// that keeps out of the task bar (a tool window, a message box). Some window
// managers draw those two buttons on every window whatever the Motif hints
// say and take them away only from a window of the toolbar kind, so the
// window is declared one, ahead of the kinds its flags give it (a window
// manager takes the first kind it knows). Call it before the window is
// shown; it makes the native window if there is none yet, without marking
// the window (or, through it, its owner's controls) native.
void keepOffMinimizeAndMaximize(QWidget* window);
// True once keepOffMinimizeAndMaximize was applied to the window.
bool minimizeAndMaximizeKeptOff(const QWidget* window);

// True where the window manager tells the frame it puts around a window,
// once it has framed it (X11): until then a frame may be counted for it.
// Elsewhere the platform knows at once all it will ever tell, which may be
// no frame at all: a Wayland compositor draws its decorations outside the
// window and places the window itself, so no frame is guessed there.
bool frameToldLater();
// True where the platform tells nothing, now or later, of a frame around
// the window though it has one (Wayland, the compositor's decorations).
// Makes the native window if there is none yet, as above.
bool frameNeverTold(QWidget* window);

} // namespace plat
