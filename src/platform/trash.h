#pragma once
// Delete sends files to the freedesktop trash; nothing the user deletes is
// removed for good.
#include "platform/heldpath.h"

#include <QString>

namespace plat::trash {

// Moves a file or folder to the trash. On failure the item stays where it
// was and errorText, when given, says why. Its folder, once opened, must be
// on the held volume, and the path must still lead to the very item of
// that folder when the trash moves it, or nothing moves and errorText says
// which volume is there.
bool moveToTrash(const HeldPath& path, QString* errorText = nullptr);

// Tests replace the trash to see which paths were sent, and in what order,
// and to make a single one fail.
struct TrashSeam {
    virtual ~TrashSeam();
    // hostPath is in the drives layer's text form (drives::hostBytes gives
    // its exact bytes).
    virtual bool moveToTrash(const QString& hostPath, QString* err) = 0;
};
void setTrashSeam(TrashSeam* seam); // nullptr = the real trash

} // namespace plat::trash
