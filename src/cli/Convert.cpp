#include "Convert.h"

#include "Converter.h"

#include <QSet>
#include <cstdio>

namespace qb {

int convertFiles(const QStringList& inputs, const QString& outDir, const ConvertOptions& options)
{
    QSet<QString> claimed;
    int status = 0;
    for (const QString& input : inputs) {
        ConversionReport report;
        if (!convertFile(input, outDir, options, report, &claimed)) {
            std::fprintf(stderr, "quillborne-cli: %s\n", report.problem.text().toLocal8Bit().constData());
            status = 1;
        }
        std::fputs(report.text().toLocal8Bit().constData(), stdout);
    }
    return status;
}

} // namespace qb
