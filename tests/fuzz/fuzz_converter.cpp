// Feeds arbitrary bytes to the converter of measurement exports, with options taken from the
// first byte, and checks what it makes: a header line, then rows of three numbers in strictly
// ascending frequency, and file names whose angle the readers find.
#include "FuzzEntry.h"
#include "MeasurementFiles.h"
#include "Converter.h"
#include "TextTable.h"

#include <QByteArray>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const unsigned flags = data[0];
    qb::ConvertOptions options;
    if (flags & 1)
        options.kind = flags & 2 ? qb::DataKind::Impedance : qb::DataKind::Response;
    options.angleFromName = flags & 4;
    options.tailLow = (flags & 8) ? -6.0 : 12.0;
    options.tailHigh = (flags & 16) ? 0.0 : 24.0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));

    const qb::Result<qb::ConversionReport> conversion =
        qb::convertText(bytes, QStringLiteral("in/drv 2_30.txt"), options);
    const qb::ConversionReport& report = conversion.value;
    const std::vector<qb::ConvertedFile>& files = report.files;
    if (files.empty() != !conversion.ok())
        __builtin_trap();
    for (const qb::ConvertedFile& f : files) {
        // report.points is the most points of any output.
        if (!f.text.startsWith("* Converted from drv 2_30.txt") || f.text.count('\n') < 3
            || f.text.count('\n') > static_cast<int>(report.points) + 1
            || (report.curveSpans.isEmpty() && f.text.count('\n') != static_cast<int>(report.points) + 1))
            __builtin_trap();
        if (!f.angle.isEmpty() && qb::angleFromPath(f.fileName.toStdString()) != f.angle.toStdString())
            __builtin_trap();
        qb::TextTable table;
        qb::Problem problem;
        if (!qb::readTextTable(f.text, table, problem) || table.columns != 3
            || static_cast<int>(table.rows()) + 1 != f.text.count('\n') || table.format.separator != ' '
            || table.format.decimalMark != '.')
            __builtin_trap();
        for (std::size_t i = 1; i < table.rows(); ++i) {
            if (!(table.at(i, 0) > table.at(i - 1, 0)))
                __builtin_trap();
        }
    }
    return 0;
}
