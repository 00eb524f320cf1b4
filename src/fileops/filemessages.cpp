#include "fileops/filemessages.h"

#include "platform/drives.h"
#include "platform/fileerror.h"
#include "platform/winpath.h"

namespace fileops {

QString messageFor(int number, std::initializer_list<ErrorText> table)
{
    for (const ErrorText& t : table)
        if (t.number == number) return QString::fromUtf8(t.message);
    return QString();
}

QString messageFor(const plat::FileError& e, std::initializer_list<ErrorText> table)
{
    const QString text = messageFor(e.number(), table);
    return text.isEmpty() ? text : text + plat::otherVolumeLine(e);
}

bool isSingleName(const QString& name)
{
    if (name == u"." || name == u"..") return false;
    return !name.contains('\\') && !name.contains('/') && !name.contains(':');
}

QString unreadReason(const plat::FileError& e)
{
    QString why;
    if (e.explained())
        why = e.detail();
    else if (e.number() == plat::ErrDeviceUnavailable)
        why = plat::kDeviceNotAvailable + plat::otherVolumeLine(e);
    if (!why.isEmpty() && !why.endsWith('.')) why += '.'; // a sentence of its own keeps its stop
    return why;
}

QString copyCauseMessage(const plat::FileError& e, const QString& source,
                         const QString& destination)
{
    // The platform's own sentence, where the number alone would mislead (a
    // pipe or a device given as a file, a save behind a kept copy).
    if (!e.message().isEmpty()) return e.message();
    if (e.number() == plat::ErrNameTooLong)
        return "File name or path too long: " + (e.onSource() ? source : destination);
    if (!e.onSource()) return QString();
    switch (e.cause()) {
    case plat::FileCause::ReadPermission:
        return "Can't copy: no permission to read " + source;
    case plat::FileCause::SearchPermission:
        return "Can't copy: no permission to open the folder of " + source;
    default:
        break;
    }
    if (e.number() == plat::ErrPathNotFound)
        return "The folder to copy from is not found: " + plat::winpath::parent(source);
    if (e.number() == plat::ErrFileNotFound) return "File not found: " + source;
    // The number's own message would blame the destination.
    if (e.number() == plat::ErrPathFileAccess) {
        const QString why = e.detail().isEmpty() ? QString() : " (" + e.detail() + ")";
        return "Can't copy: " + source + " could not be read" + why;
    }
    return QString();
}

bool targetFolderWentAway(const plat::FileError& e)
{
    return e.number() == plat::ErrPathNotFound && !e.onSource() &&
           e.cause() == plat::FileCause::FolderMissing;
}

namespace {

QString namesText(const QString& heading, const QStringList& names)
{
    if (names.isEmpty()) return QString();
    constexpr int kShown = 10;
    QStringList shown;
    for (qsizetype i = 0; i < names.size() && i < kShown; ++i)
        shown.append(plat::drives::displayName(names.at(i)));
    QString text = QStringLiteral("\n\n") + heading + QStringLiteral(":\n") + shown.join('\n');
    if (names.size() > kShown)
        text += QStringLiteral("\n... and %1 more").arg(names.size() - kShown);
    return text;
}

} // namespace

QString notCopiedText(const QStringList& names)
{
    return namesText(QStringLiteral("Not copied"), names);
}

QString stoppedPasteText(const plat::FileError& e, bool targetHeld, const QStringList& copied,
                         const QStringList& notCopied)
{
    if (targetHeld && targetFolderWentAway(e)) return notCopiedText(notCopied);
    // A drive that stopped answering, or whose program or server is gone
    // (its message came first): what was copied stays, and the rest waits
    // for the drive.
    if (e.cause() == plat::FileCause::NotAnswering || e.cause() == plat::FileCause::NotConnected)
        return namesText(QStringLiteral("Copied"), copied) + notCopiedText(notCopied);
    if (e.number() != plat::ErrDeviceUnavailable || copied.isEmpty()) return QString();
    // A stick swapped on the way: what came from it stays.
    const QString cause = e.detail().isEmpty() ? QString() : "\n" + e.detail();
    return cause + namesText(QStringLiteral("Copied"), copied) + notCopiedText(notCopied);
}

} // namespace fileops
