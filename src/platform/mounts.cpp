#include "platform/mounts.h"

#include "platform/drives.h"
#include "platform/fileerror.h"
#include "platform/stalls.h"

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
    // The system's table as last read, and the count it was read at.
    QByteArray text;
    std::optional<quint64> textAt;
};

State& state()
{
    static State s;
    return s;
}

// While no change has come since the system's table was last read, that
// text is the table: the letters and the volumes learnt in one round share
// one read, which among thousands of mounts is most of a round's cost.
QByteArray systemText()
{
    State& s = state();
    const bool watched = !s.source;
    const quint64 now = watched ? generation() : 0;
    if (watched && s.fd >= 0 && s.textAt == now) return s.text;
    QFile f(QString::fromLatin1(kMountInfo));
    const QByteArray text = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    if (watched && s.fd >= 0) {
        // Polled before the read: a change during it counts at the next look.
        s.text = text;
        s.textAt = now;
    }
    return text;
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
    } catch (const FileError&) {
        // A folder no host name spells (a NUL in it) has nothing mounted
        // under it.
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

// The fields of a line: "36 35 98:0 /root /mount/point options [tags] -
// type source super". Empty when the line is not one.
std::optional<Mount> parseLine(QByteArrayView line)
{
    const QList<QByteArray> f = line.toByteArray().split(' ');
    if (f.size() < 10) return std::nullopt;
    qsizetype dash = -1;
    for (qsizetype i = 6; i < f.size(); ++i) {
        if (f[i] == "-") {
            dash = i;
            break;
        }
    }
    if (dash < 0 || dash + 2 >= f.size()) return std::nullopt;
    Mount m;
    bool ok = false;
    m.id = f[0].toULongLong(&ok);
    if (!ok) return std::nullopt;
    const QList<QByteArray> dev = f[2].split(':');
    if (dev.size() == 2) {
        m.major = dev[0].toUInt();
        m.minor = dev[1].toUInt();
    }
    m.root = drives::hostString(unescaped(f[3]));
    m.point = drives::hostString(unescaped(f[4]));
    m.type = unescaped(f[dash + 1]);
    m.source = drives::hostString(unescaped(f[dash + 2]));
    return m;
}

// Each line of the table in turn, until `take` says it has what it looked for.
template <class Take>
void eachLine(const QByteArray& mountinfo, Take take)
{
    const QByteArrayView text(mountinfo);
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = text.indexOf('\n', at);
        if (end < 0) end = text.size();
        if (take(text.sliced(at, end - at))) return;
        at = end + 1;
    }
}

} // namespace

std::optional<Mount> mountWithId(const QByteArray& mountinfo, quint64 id)
{
    const QByteArray lead = QByteArray::number(id) + ' ';
    std::optional<Mount> found;
    eachLine(mountinfo, [&](QByteArrayView line) {
        if (!line.startsWith(lead)) return false;
        found = parseLine(line);
        return true;
    });
    return found;
}

QList<Mount> mountsOfKinds(const QByteArray& mountinfo, bool (*keep)(const QByteArray& type))
{
    QList<Mount> out;
    eachLine(mountinfo, [&](QByteArrayView line) {
        // "... optional fields - type source super": the type follows " - ".
        const qsizetype dash = line.indexOf(" - ");
        if (dash < 0) return false;
        const qsizetype at = dash + 3;
        const qsizetype end = line.indexOf(' ', at);
        const QByteArray type =
            unescaped(line.sliced(at, (end < 0 ? line.size() : end) - at).toByteArray());
        if (!keep(type)) return false;
        if (auto m = parseLine(line)) out.append(*m);
        return false;
    });
    return out;
}

QList<quint64> mountIds(const QByteArray& mountinfo)
{
    QList<quint64> ids;
    eachLine(mountinfo, [&](QByteArrayView line) {
        const qsizetype blank = line.indexOf(' ');
        bool ok = false;
        const quint64 id = line.first(blank < 0 ? 0 : blank).toULongLong(&ok);
        if (ok) ids.append(id);
        return false;
    });
    return ids;
}

bool pointHolds(const QString& point, const QString& host)
{
    return point == QLatin1String("/") || host == point ||
           host.startsWith(point.endsWith('/') ? point : point + '/');
}

std::optional<Mount> mountHolding(const QByteArray& mountinfo, const QString& host)
{
    std::optional<Mount> best;
    eachLine(mountinfo, [&](QByteArrayView line) {
        const auto m = parseLine(line);
        if (!m) return false;
        // Later lines are later mounts: at one point the last one shows.
        if (pointHolds(m->point, host) && (!best || m->point.size() >= best->point.size())) best = m;
        return false;
    });
    return best;
}

QStringList pointsUnder(const QByteArray& mountinfo, const QStringList& folders)
{
    QList<QByteArray> prefixes;
    for (const QString& f : folders) {
        const QByteArray e = escaped(f);
        if (!e.isEmpty()) prefixes.append(e);
    }
    QStringList points;
    eachLine(mountinfo, [&](QByteArrayView line) {
        const QByteArrayView point = pointField(line);
        for (const QByteArray& prefix : prefixes) {
            if (point.size() > prefix.size() && point.startsWith(prefix)) {
                points.append(drives::hostString(unescaped(point.toByteArray())));
                break;
            }
        }
        return false;
    });
    points.sort();
    points.removeDuplicates();
    return points;
}

QByteArray tableText()
{
    if (stalls::detail::onWorker()) return stalls::onCaller([&] { return tableText(); });
    const State& s = state();
    return s.source ? s.source() : systemText();
}

QByteArray systemTableText()
{
    if (stalls::detail::onWorker()) return stalls::onCaller([&] { return systemTableText(); });
    return systemText();
}

bool fromSeam()
{
    return bool(state().source);
}

quint64 generation()
{
    if (stalls::detail::onWorker()) return stalls::onCaller([&] { return generation(); });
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
