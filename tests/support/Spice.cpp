/*
 * Solves a test circuit with ngspice, run as a separate process, and reads back complex node
 * voltages and the source current. spiceDeck turns the parts into a netlist driven by 1 V AC at
 * node 1, with a control block that sweeps and writes a data file; runNgspice runs it in a folder
 * and parses that file. The columns the deck writes and those the parser expects must change
 * together, and both rest on highestNode.
 */
#include "Spice.h"

#include "TestCircuit.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>
#include <algorithm>

namespace qb {
namespace test {

namespace {

QString number(double v) { return QString::number(v, 'g', 17); }

int highestNode(const TestCircuit& c)
{
    // Node 1 exists even without parts, since the source drives it.
    int highest = 1;
    for (const TestCircuit::Part& p : c.parts())
        highest = std::max({highest, p.a, p.b});
    return highest;
}

} // namespace

QString spiceDeck(const TestCircuit& c, const SpiceSweep& sweep, const QString& dataFile, double tieOhm)
{
    QString deck;
    QTextStream out(&deck);
    out << "* crossover network\n";
    out << "Vin 1 0 DC 0 AC 1\n";
    QString subcircuits;
    QTextStream subs(&subcircuits);
    int index = 0;
    for (const TestCircuit::Part& p : c.parts()) {
        ++index;
        const Element& e = *p.element;
        const QString ends = QStringLiteral("%1 %2").arg(p.a).arg(p.b);
        // A 0 V source serves as the exact short for zero resistance; the index keeps card names
        // distinct.
        const QString shortCard = QStringLiteral("V%1 %2 DC 0 AC 0\n").arg(index).arg(ends);
        switch (e.type) {
        case ElementType::Resistor:
            out << (e.R == 0.0 ? shortCard : QStringLiteral("R%1 %2 %3\n").arg(index).arg(ends, number(e.R)));
            break;
        case ElementType::Capacitor:
            // Zero capacitance is an open circuit, so no card is written.
            if (e.C != 0.0)
                out << QStringLiteral("C%1 %2 %3\n").arg(index).arg(ends, number(e.C));
            break;
        case ElementType::Inductor:
            // A zero L or R drops that half of the coil. With both present an inner node joins
            // them: part 3 from node 2 to 0 with 0.001 H and 0.5 ohm gives "L3 2 i3 0.001" and
            // "RL3 i3 0 0.5".
            if (e.L == 0.0 && e.R == 0.0)
                out << shortCard;
            else if (e.L == 0.0)
                out << QStringLiteral("R%1 %2 %3\n").arg(index).arg(ends, number(e.R));
            else if (e.R == 0.0)
                out << QStringLiteral("L%1 %2 %3\n").arg(index).arg(ends, number(e.L));
            else
                out << QStringLiteral("L%1 %2 i%1 %3\nRL%1 i%1 %4 %5\n")
                           .arg(index)
                           .arg(p.a)
                           .arg(number(e.L))
                           .arg(p.b)
                           .arg(number(e.R));
            break;
        case ElementType::Driver: {
            const DriverModel& m = p.model;
            // Re and Le in series feed Rms, Lms and Cms in parallel. SPICE takes the device kind
            // from a name's first letter, so these are plain resistors, inductors and a capacitor;
            // each driver has its own subcircuit for its own values.
            out << QStringLiteral("X%1 %2 drv%1\n").arg(index).arg(ends);
            subs << QStringLiteral(".subckt drv%1 p n\n").arg(index) << "Re p e1 " << number(m.Re) << "\n"
                 << "Le e1 e2 " << number(m.Le) << "\n"
                 << "Rms e2 n " << number(m.Rms) << "\n"
                 << "Lms e2 n " << number(m.Lms) << "\n"
                 << "Cms e2 n " << number(m.Cms) << "\n"
                 << ".ends\n";
            break;
        }
        default: break;
        }
    }
    const int highest = highestNode(c);
    // SPICE needs a DC path to ground from every node; these resistors give one to nodes reached
    // only through capacitors.
    if (tieOhm > 0.0) {
        for (int node = 1; node <= highest; ++node)
            out << QStringLiteral("Rtie%1 %1 0 %2\n").arg(node).arg(number(tieOhm));
    }
    out << subcircuits;
    // wr_singlescale writes the frequency once per row, which the parser's field count relies on;
    // wr_vecnames adds the header line it skips.
    out << ".control\n"
        << "set wr_singlescale\n"
        << "set wr_vecnames\n"
        << "option numdgt=15\n"
        << QStringLiteral("ac dec %1 %2 %3\n").arg(sweep.pointsPerDecade).arg(number(sweep.f0), number(sweep.f1))
        << "wrdata " << dataFile;
    for (int node = 1; node <= highest; ++node)
        out << " v(" << node << ")";
    out << " i(vin)\n"
        << ".endc\n"
        << ".end\n";
    out.flush();
    return deck;
}

QString ngspiceProgram() { return QStandardPaths::findExecutable(QStringLiteral("ngspice")); }

SpiceRun runNgspice(const TestCircuit& c, const QString& dir, const SpiceSweep& sweep, double tieOhm)
{
    SpiceRun run;
    const QString program = ngspiceProgram();
    if (program.isEmpty()) {
        run.error = QStringLiteral("ngspice is not on PATH");
        return run;
    }
    const QString deckPath = QDir(dir).filePath(QStringLiteral("circuit.cir"));
    const QString dataPath = QDir(dir).filePath(QStringLiteral("circuit.data"));
    // Otherwise a failed run could be read as the previous run's results.
    QFile::remove(dataPath);
    {
        // The inner scope closes the deck, flushing it to disk before ngspice starts.
        QFile deck(deckPath);
        if (!deck.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            run.error = QStringLiteral("cannot write ") + deckPath;
            return run;
        }
        deck.write(spiceDeck(c, sweep, QStringLiteral("circuit.data"), tieOhm).toUtf8());
    }

    QProcess process;
    process.setWorkingDirectory(dir);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, {QStringLiteral("-b"), deckPath});
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        run.error = QStringLiteral("ngspice did not finish: ") + QString::fromLocal8Bit(process.readAll());
        return run;
    }
    const QString log = QString::fromLocal8Bit(process.readAll());

    QFile data(dataPath);
    if (!data.open(QIODevice::ReadOnly)) {
        run.error = QStringLiteral("ngspice wrote no data:\n") + log;
        return run;
    }
    const int highest = highestNode(c);
    run.nodeVoltages.assign(static_cast<std::size_t>(highest) + 1, {});
    QTextStream in(&data);
    QString line;
    while (in.readLineInto(&line)) {
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.isEmpty())
            continue;
        bool isNumber = false;
        fields[0].toDouble(&isNumber);
        if (!isNumber)
            continue; // the header line
        // Frequency, then a real and imaginary pair for each node and for the current: with
        // highest node 2 that is 7 fields, node 2 at 3 and 4, the current at 5 and 6.
        if (fields.size() != 1 + 2 * (highest + 1)) {
            run.error = QStringLiteral("unexpected data line: ") + line;
            return run;
        }
        run.frequencies.push_back(fields[0].toDouble());
        run.nodeVoltages[0].push_back(Complex());
        for (int node = 1; node <= highest; ++node)
            run.nodeVoltages[node].push_back(Complex(fields[2 * node - 1].toDouble(), fields[2 * node].toDouble()));
        // SPICE counts current into the source's positive terminal, so 10 ohms from node 1 to
        // ground reads as -0.1 A.
        const int last = 2 * highest + 1;
        run.sourceCurrent.push_back(Complex(fields[last].toDouble(), fields[last + 1].toDouble()));
    }
    if (run.frequencies.empty())
        run.error = QStringLiteral("no data rows:\n") + log;
    return run;
}

} // namespace test
} // namespace qb
