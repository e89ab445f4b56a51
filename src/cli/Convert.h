#pragma once

#include <QString>
#include <QStringList>

namespace qb {

struct ConvertOptions;

// Converts every input into outDir: each report goes to standard output, each refusal also to
// standard error. Returns 0 when every input was converted, 1 when any was refused (the
// others are still written).
int convertFiles(const QStringList& inputs, const QString& outDir, const ConvertOptions& options);

} // namespace qb
