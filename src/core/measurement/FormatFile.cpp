/*
 * Converts a column format to text and back. The parser checks the count line, then each announced
 * entry, then whatever follows, and collects entries in a local vector that replaces the caller's
 * only at the end, so a failure leaves the caller's format untouched.
 */
#include "FormatFile.h"

#include <QList>
#include <cmath>

namespace qb {

namespace {

bool fail(QString* error, int line, const QString& why)
{
    if (error)
        *error = QStringLiteral("line %1: %2").arg(line).arg(why);
    return false;
}

} // namespace

QByteArray formatFileText(const std::vector<FormatEntry>& format)
{
    QByteArray out = QByteArray::number(static_cast<qulonglong>(format.size())) + '\n';
    for (const FormatEntry& e : format)
        out += QByteArray::number(e.type) + ' ' + QByteArray::number(e.value, 'f', 6) + '\n';
    return out;
}

bool parseFormatFile(const QByteArray& text, std::vector<FormatEntry>& format, QString* error)
{
    QByteArray normalised = text;
    normalised.replace("\r\n", "\n");
    const QList<QByteArray> lines = normalised.split('\n');

    bool ok = false;
    const int count = lines.value(0).trimmed().toInt(&ok);
    if (!ok || count < 0)
        return fail(error, 1, QStringLiteral("not an entry count"));
    if (count > lines.size() - 1)
        return fail(error, lines.size(), QStringLiteral("%1 entries announced, fewer found").arg(count));

    std::vector<FormatEntry> read;
    read.reserve(std::size_t(count));
    for (int i = 1; i <= count; ++i) {
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        FormatEntry e;
        bool typeOk = false;
        bool valueOk = false;
        // With any other number of fields both flags stay false, and the check below rejects the
        // line.
        if (fields.size() == 2) {
            e.type = fields[0].toInt(&typeOk);
            e.value = fields[1].toDouble(&valueOk);
        }
        if (!typeOk || !valueOk || !std::isfinite(e.value))
            return fail(error, i + 1, QStringLiteral("expected a type code and a value"));
        if (e.type < ColNone || e.type > ColImpMeasLoad)
            return fail(error, i + 1, QStringLiteral("unknown type code %1").arg(e.type));
        read.push_back(e);
    }
    // The line end after the last entry leaves an empty item in the split, so blank lines must
    // pass here.
    for (int i = count + 1; i < lines.size(); ++i) {
        if (!lines[i].trimmed().isEmpty())
            return fail(error, i + 1, QStringLiteral("text after the last entry"));
    }
    format = std::move(read);
    return true;
}

} // namespace qb
