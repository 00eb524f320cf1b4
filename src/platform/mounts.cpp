#include "platform/mounts.h"

#include "platform/drives.h"

#include <QByteArrayView>
#include <QFile>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace plat::mounts {

namespace {

constexpr char kMountInfo[] = "/proc/self/mountinfo";

struct State {
    bool opened = false;
    int fd = -1;         // polled for changes by generation()
    QByteArray seamText; // the seam's text at the last look
    quint64 count = 0;
    std::function<QByteArray()> source;
};

State& state()
{
    static State s;
    return s;
}

QByteArray systemText()
{
    QFile f(QString::fromLatin1(kMountInfo));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A field of mountinfo with its octal escapes ("\040") undone.
QByteArray unescaped(const QByteArray& in)
{
    QByteArray raw;
    raw.reserve(in.size());
    const auto octal = [&](qsizetype k) { return in[k] >= '0' && in[k] <= '7'; };
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == '\\' && i + 3 < in.size() && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
            raw.append(char(in.mid(i + 1, 3).toInt(nullptr, 8)));
            i += 3;
        } else {
            raw.append(in[i]);
        }
    }
    return raw;
}

// A host folder as mountinfo writes it: blanks, tabs, line breaks and
// backslashes as octal escapes.
QByteArray escaped(const QString& hostFolder)
{
    QByteArray raw;
    try {
        raw = drives::hostBytes(hostFolder);
    } catch (...) {
        return {};
    }
    QByteArray out;
    for (const char c : raw) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\\')
            out += '\\' + QByteArray::number(uchar(c), 8).rightJustified(3, '0');
        else
            out += c;
    }
    return out;
}

// The fifth field of a line (the mount point, still escaped); empty when
// the line has fewer fields.
// "36 35 98:0 /root /mount/point options ... - type source super"
QByteArrayView pointField(QByteArrayView line)
{
    qsizetype at = 0;
    for (int field = 0; field < 4; ++field) {
        const qsizetype blank = line.indexOf(' ', at);
        if (blank < 0) return {};
        at = blank + 1;
    }
    const qsizetype end = line.indexOf(' ', at);
    return line.sliced(at, (end < 0 ? line.size() : end) - at);
}

} // namespace

QStringList pointsUnder(const QByteArray& mountinfo, const QStringList& folders)
{
    QList<QByteArray> prefixes;
    for (const QString& f : folders) {
        const QByteArray e = escaped(f);
        if (!e.isEmpty()) prefixes.append(e);
    }
    QStringList points;
    const QByteArrayView text(mountinfo);
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = text.indexOf('\n', at);
        if (end < 0) end = text.size();
        const QByteArrayView point = pointField(text.sliced(at, end - at));
        at = end + 1;
        for (const QByteArray& prefix : prefixes) {
            if (point.size() > prefix.size() && point.startsWith(prefix)) {
                points.append(drives::hostString(unescaped(point.toByteArray())));
                break;
            }
        }
    }
    points.sort();
    points.removeDuplicates();
    return points;
}

QByteArray tableText()
{
    const State& s = state();
    return s.source ? s.source() : systemText();
}

quint64 generation()
{
    State& s = state();
    if (s.source) {
        const QByteArray text = s.source();
        if (text != s.seamText) {
            s.seamText = text;
            ++s.count;
        }
        return s.count;
    }
    if (!s.opened) {
        // From here on every change shows; what came before is the start.
        s.opened = true;
        s.fd = ::open(kMountInfo, O_RDONLY | O_CLOEXEC);
        return s.count;
    }
    if (s.fd < 0) return s.count;
    // Every change counts, also one that leaves the text as it was: a stick
    // swapped for another of the same label may be given the same mount
    // number, device number and options.
    pollfd p{s.fd, POLLPRI, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLPRI | POLLERR))) ++s.count;
    return s.count;
}

int openWatch()
{
    if (state().source) return -1;
    return ::open(kMountInfo, O_RDONLY | O_CLOEXEC);
}

void setTableSource(std::function<QByteArray()> source)
{
    State& s = state();
    s.source = std::move(source);
    s.seamText = s.source ? s.source() : QByteArray();
    ++s.count; // another table altogether
}

} // namespace plat::mounts
