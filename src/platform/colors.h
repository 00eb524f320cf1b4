#pragma once
// The program's colours are integers with red in the low byte; values from
// &H80000000 up name the system's colours, which map to the palette's roles.
#include <QColor>

namespace plat {

constexpr int vbBlue = 16711680;  // &H00FF0000&
constexpr int vbWhite = 16777215; // &H00FFFFFF&
constexpr int vbWindowBackground = static_cast<int>(0x80000005u);
constexpr int vbHighlight = static_cast<int>(0x8000000Du);
constexpr int vbButtonFace = static_cast<int>(0x8000000Fu);
constexpr int vbWindowText = static_cast<int>(0x80000008u);
constexpr int vbMenuText = static_cast<int>(0x80000007u);
constexpr int vbWindowFrame = static_cast<int>(0x80000006u);
constexpr int vbHighlightText = static_cast<int>(0x8000000Eu);
constexpr int vbButtonText = static_cast<int>(0x80000012u);
constexpr int vb3DHighlight = static_cast<int>(0x80000014u);

QColor toQColor(int vbColor);
int fromQColor(const QColor& c);

// Text that must be read on a background whose colour the program sets (a
// window's design or the user's colour choice), while the text's own colour
// is left to the desktop. The contrast is the WCAG ratio, from 1 (the same
// luminance) to 21 (black on white); 4.5 is what small text needs to read.
double contrastRatio(const QColor& a, const QColor& b);
constexpr double kReadableContrast = 4.5;
// A selected row's colours are the desktop's own pair, chosen to go
// together (many desktops' highlights reach only about 3 with white): it is
// changed only where it would not even reach what large text needs.
constexpr double kReadableSelection = 3.0;
// The desktop's text colour where it reaches `least` on the background,
// else black or white, whichever stands out more on it.
QColor readableText(const QColor& background, const QColor& desktopText,
                    double least = kReadableContrast);

} // namespace plat
