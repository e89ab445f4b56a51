/*
 * Runs the inputs through convertFile one after another and goes on after a refusal, which still
 * fixes the exit status at 1.
 */
#include "Convert.h"

#include "Converter.h"

#include <QSet>
#include <cstdio>

namespace qb {

int convertFiles(const QStringList& inputs, const QString& outDir, const ConvertOptions& options)
{
    // Declared outside the loop so that all inputs share one set.
    QSet<QString> claimed;
    int status = 0;
    for (const QString& input : inputs) {
        const Result<ConversionReport> conversion = convertFile(input, outDir, options, &claimed);
        for (const Problem& p : conversion.problems)
            std::fprintf(stderr, "quillborne-cli: %s\n", p.text().toLocal8Bit().constData());
        if (!conversion.ok())
            status = 1;
        std::fputs(conversionText(conversion).toLocal8Bit().constData(), stdout);
    }
    return status;
}

} // namespace qb
