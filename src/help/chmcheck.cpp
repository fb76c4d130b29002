#include "chmcheck.h"

#include <QFile>
#include <QSet>
#include <bit>
#include <functional>
#include <limits>
#include <optional>

namespace zarvo::helpfile {
namespace {

// A CHM file as chmlib reads it: a directory of blocks of a fixed length, listing blocks
// ("PMGL") linked one to the next and index blocks ("PMGI") pointing down to the blocks that
// hold a name; and the settings of the compressed section. chmlib follows the links without
// looking back, reads entries without looking at the block's end and divides by settings it
// has not checked: a file whose links go round in a circle would hold it (and the program) for
// ever, a broken entry would have it read past its buffer, and a zero in the settings would end
// the program. The file is checked here, as chmlib will read it, before chmlib sees it.
class FileCheck
{
public:
    explicit FileCheck(QFile &file)
        : m_file(file)
    {
    }

    bool isSound()
    {
        const QByteArray itsf = bytesAt(0, 0x60);
        if (!itsf.startsWith("ITSF"))
            return false;
        const quint32 version = le32(itsf, 0x04);
        const quint64 directory = le64(itsf, 0x48);
        m_data = version == 3 ? le64(itsf, 0x58) : directory + le64(itsf, 0x50);
        const QByteArray itsp = bytesAt(directory, 0x54);
        if (!itsp.startsWith("ITSP"))
            return false;
        m_blocks = directory + le32(itsp, 0x08);
        m_blockLength = le32(itsp, 0x10);
        if (m_blockLength < kListHeader || m_blockLength > kMaxBlockLength)
            return false;
        const qint32 head = qint32(le32(itsp, 0x20));
        m_root = qint32(le32(itsp, 0x1C)) <= -1 ? head : qint32(le32(itsp, 0x1C));
        return listChainEnds(head) && indexTreeEnds(m_root) && compressionSettingsHold();
    }

private:
    static constexpr quint32 kListHeader = 0x14;
    static constexpr quint32 kIndexHeader = 0x08;
    static constexpr quint32 kMaxBlockLength = 1024 * 1024;
    static constexpr quint64 kMaxPathLength = 512; // chmlib's limit of a name
    static constexpr int kMaxIndexDepth = 64;      // deeper than any real index

    // An entry of a directory block: its name (up to a zero byte, as chmlib compares it) and
    // its numbers: section, start and length in a listing block, the block below in an index.
    struct Entry
    {
        QByteArray name;
        quint64 numbers[3] = {};
    };

    static quint32 le32(const QByteArray &b, qsizetype at)
    {
        return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8 | quint32(uchar(b[at + 2])) << 16
            | quint32(uchar(b[at + 3])) << 24;
    }
    static quint64 le64(const QByteArray &b, qsizetype at) { return le32(b, at) | quint64(le32(b, at + 4)) << 32; }

    QByteArray bytesAt(quint64 offset, qint64 length)
    {
        if (offset > quint64(std::numeric_limits<qint64>::max()) || !m_file.seek(qint64(offset)))
            return {};
        const QByteArray b = m_file.read(length);
        return b.size() == length ? b : QByteArray();
    }

    // A block as chmlib reads it; empty when the file does not hold it whole.
    QByteArray block(qint32 page)
    {
        if (page < 0)
            return {};
        return bytesAt(m_blocks + quint64(page) * m_blockLength, m_blockLength);
    }

    // A number as the directory writes it: seven bits a byte, the high bit says more follow.
    static std::optional<quint64> number(const QByteArray &b, qsizetype &at, qsizetype end)
    {
        quint64 value = 0;
        for (int bytes = 0; at < end && bytes < 10; ++bytes) {
            const uchar c = uchar(b[at++]);
            value = (value << 7) | (c & 0x7F);
            if (c < 0x80)
                return value;
        }
        return std::nullopt;
    }

    // The entries of a listing or index block; nothing when one of them does not end inside
    // the space the block gives its entries.
    std::optional<QList<Entry>> entries(const QByteArray &b) const
    {
        const bool listing = b.startsWith("PMGL");
        const quint32 header = listing ? kListHeader : kIndexHeader;
        const quint32 free = le32(b, 4);
        if (free > m_blockLength - header)
            return std::nullopt;
        const qsizetype end = qsizetype(m_blockLength - free);
        QList<Entry> out;
        for (qsizetype at = header; at < end;) {
            const auto length = number(b, at, end);
            if (!length || *length > kMaxPathLength || qsizetype(*length) > end - at)
                return std::nullopt;
            Entry e;
            e.name = b.mid(at, qsizetype(*length));
            e.name.truncate(e.name.indexOf('\0') < 0 ? e.name.size() : e.name.indexOf('\0'));
            at += qsizetype(*length);
            for (int i = 0; i < (listing ? 3 : 1); ++i) {
                const auto n = number(b, at, end);
                if (!n)
                    return std::nullopt;
                e.numbers[i] = *n;
            }
            out.append(e);
        }
        return out;
    }

    // The listing blocks from the first on: each entry sound, no block twice.
    bool listChainEnds(qint32 page)
    {
        QSet<qint32> seen;
        while (page != -1) {
            if (seen.contains(page))
                return false;
            seen.insert(page);
            const QByteArray b = block(page);
            if (!b.startsWith("PMGL"))
                return true; // chmlib stops at a block that is not there or no listing
            if (!entries(b))
                return false;
            page = qint32(le32(b, 0x10));
        }
        return true;
    }

    // The index blocks from the root down: each entry sound, and no path through them that
    // comes back to a block on it.
    bool indexTreeEnds(qint32 root)
    {
        QSet<qint32> onPath;
        QSet<qint32> done;
        std::function<bool(qint32)> visit = [&](qint32 page) {
            if (page == -1 || done.contains(page))
                return true;
            if (onPath.contains(page) || onPath.size() > kMaxIndexDepth)
                return false;
            const QByteArray b = block(page);
            if (!b.startsWith("PMGL") && !b.startsWith("PMGI"))
                return true; // chmlib gives up there
            const auto found = entries(b);
            if (!found)
                return false;
            onPath.insert(page);
            if (b.startsWith("PMGI"))
                for (const Entry &e : *found)
                    if (!visit(qint32(e.numbers[0])))
                        return false;
            onPath.remove(page);
            done.insert(page);
            return true;
        };
        return visit(root);
    }

    // Names compared as chmlib compares them (strcasecmp): ASCII letters in either case alike.
    static int compareNames(const QByteArray &a, const QByteArray &b)
    {
        for (qsizetype i = 0;; ++i) {
            const int x = i < a.size() ? uchar(a[i]) : 0;
            const int y = i < b.size() ? uchar(b[i]) : 0;
            const int lx = x >= 'A' && x <= 'Z' ? x + 32 : x;
            const int ly = y >= 'A' && y <= 'Z' ? y + 32 : y;
            if (lx != ly || lx == 0)
                return lx - ly;
        }
    }

    // Where chmlib finds an object: down the index blocks to a listing block, then the first
    // entry there of that name.
    std::optional<Entry> resolve(const QByteArray &path)
    {
        qint32 page = m_root;
        for (int depth = 0; page != -1 && depth <= kMaxIndexDepth; ++depth) {
            const QByteArray b = block(page);
            if (!b.startsWith("PMGL") && !b.startsWith("PMGI"))
                return std::nullopt;
            const auto found = entries(b);
            if (!found)
                return std::nullopt;
            if (b.startsWith("PMGL")) {
                for (const Entry &e : *found)
                    if (compareNames(e.name, path) == 0)
                        return e;
                return std::nullopt;
            }
            qint32 below = -1;
            for (const Entry &e : *found) {
                if (compareNames(e.name, path) > 0)
                    break;
                below = qint32(e.numbers[0]);
            }
            page = below;
        }
        return std::nullopt;
    }

    // The first bytes of an uncompressed object, as many as it and the file hold.
    QByteArray uncompressed(const Entry &object, quint64 length)
    {
        length = qMin(length, object.numbers[2]);
        if (length > 4096)
            return {};
        return bytesAt(m_data + object.numbers[1], qint64(length));
    }

    // chmlib reads the reset table and the control data of the compressed section at opening,
    // and divides by what the control data say even when it found them wrong; a reset table
    // with a block length of zero has it divide by zero at the first read.
    bool compressionSettingsHold()
    {
        const auto table = resolve("::DataSpace/Storage/MSCompressed/Transform/{7FC28940-9D31-11D0-9B27-00A0C91E9C7C}/InstanceData/ResetTable");
        const auto content = resolve("::DataSpace/Storage/MSCompressed/Content");
        const auto control = resolve("::DataSpace/Storage/MSCompressed/ControlData");
        for (const auto &unit : {table, content, control})
            if (unit && int(unit->numbers[0]) != 0 && int(unit->numbers[0]) != 1)
                return false; // neither section: chmlib would read it as compressed before it can
        const auto plain = [](const std::optional<Entry> &unit) { return unit && int(unit->numbers[0]) == 0; };
        if (!plain(table) || !plain(content) || !plain(control))
            return true; // no compressed section
        // From here on chmlib may use the settings, whatever else it finds: they must hold.
        // chmlib keeps blocks of the length the reset table gives, in memory it asks for at once.
        const QByteArray t = uncompressed(*table, 0x28);
        if (t.size() == 0x28 && (le64(t, 0x20) == 0 || le64(t, 0x20) > kMaxBlockLength))
            return false;
        if (control->numbers[2] > 256)
            return false;
        const QByteArray c = uncompressed(*control, control->numbers[2]);
        if (c.size() != qsizetype(control->numbers[2]) || c.size() < 0x18)
            return false;
        quint32 resetInterval = le32(c, 0x0C);
        quint32 windowSize = le32(c, 0x10);
        const quint32 windowsPerReset = le32(c, 0x14);
        if (le32(c, 0x08) == 2) {
            resetInterval *= 0x8000;
            windowSize *= 0x8000;
        }
        if (c.mid(4, 4) != "LZXC" || windowSize < 2 || resetInterval == 0 || resetInterval % (windowSize / 2) != 0)
            return false;
        // The decompressor takes windows of 2^15 to 2^21 bytes; chmlib goes on without one.
        const int windowBits = std::countr_zero(windowSize);
        if (windowBits < 15 || windowBits > 21)
            return false;
        return resetInterval / (windowSize / 2) * windowsPerReset != 0;
    }

    QFile &m_file;
    quint64 m_data = 0;
    quint64 m_blocks = 0;
    quint32 m_blockLength = 0;
    qint32 m_root = -1;
};

} // namespace

bool isSoundChmFile(QFile &file)
{
    return FileCheck(file).isSound();
}

} // namespace zarvo::helpfile
