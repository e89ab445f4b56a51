/*
 * Maps typed values to keys in a QSettings object, which the caller obtains from store() and hands
 * to the readers and writers. Keys are relative to the store's current group, so these functions
 * expect the store at its root; those that enter a group leave it again before returning. Missing
 * keys yield defaults, so reading works on an empty store. The recent list is updated in three
 * steps: read it, pass it through withRecentProject, which touches no settings, and write it back.
 */
#include "Settings.h"

#include "IrImportParams.h"
#include "PlotState.h"
#include "ViewSettings.h"

#include <QFileInfo>

namespace qb {

namespace settings {

namespace {

// Holds the path that useFile sets and store() reads. Being a local static, it is constructed on
// first use and does not depend on the initialisation order of other globals.
QString& settingsFile()
{
    static QString path;
    return path;
}

} // namespace

// QSettings cannot be copied, so each branch returns a temporary that is built directly in the
// caller's object; returning a named local would not compile.
QSettings store()
{
    if (!settingsFile().isEmpty())
        return QSettings(settingsFile(), QSettings::IniFormat);
    return QSettings(QString::fromLatin1(organisation()), QString::fromLatin1(application()));
}

// Affects later store() calls only; a QSettings object that already exists keeps its location.
void useFile(const QString& path) { settingsFile() = path; }

SimSettings readSimSettings(QSettings& store, QString* note)
{
    SimSettings s = readRawSimSettings(store);
    const QString n = s.adjust();
    // The caller's string is overwritten on each call, so no note from an earlier read survives.
    if (note)
        *note = n;
    return s;
}

// Does not call adjust(), so a caller that overrides values here has to call it afterwards, when
// the final combination is known.
SimSettings readRawSimSettings(QSettings& store)
{
    SimSettings s;
    s.freq0 = store.value(QStringLiteral("Freq0"), 20).toDouble();
    s.freq1 = store.value(QStringLiteral("Freq1"), 20000).toDouble();
    s.freqPoints = store.value(QStringLiteral("FreqPoints"), 400).toInt();
    s.splRef = store.value(QStringLiteral("SPLref"), 80.0).toDouble();
    s.optimizeCircuit = store.value(QStringLiteral("OptimizeCircuit"), true).toBool();
    s.polarMapAnglePoints = store.value(QStringLiteral("PolarMapAnglePoints"), 120).toInt();
    return s;
}

namespace {

// Shared by the window geometry and the recent projects, which must agree on the group to stay
// side by side in it.
const QString& mainWindowGroup()
{
    static const QString group = QStringLiteral("MainWindow");
    return group;
}

} // namespace

MainWindowGeometry readMainWindowGeometry(QSettings& store)
{
    MainWindowGeometry g;
    store.beginGroup(mainWindowGroup());
    // The struct's own initial values serve as the defaults, so they are defined in one place
    // only.
    g.size = store.value(QStringLiteral("size"), g.size).toSize();
    g.pos = store.value(QStringLiteral("pos"), g.pos).toPoint();
    g.state = store.value(QStringLiteral("state")).toByteArray();
    // The size key alone decides: a stored position without a size still counts as a first start.
    // The test has to come before endGroup, since contains() looks in the current group.
    g.stored = store.contains(QStringLiteral("size"));
    store.endGroup();
    return g;
}

// Writing the size is also what makes the next read report the geometry as stored.
void writeMainWindowGeometry(QSettings& store, const MainWindowGeometry& geometry)
{
    store.beginGroup(mainWindowGroup());
    store.setValue(QStringLiteral("size"), geometry.size);
    store.setValue(QStringLiteral("pos"), geometry.pos);
    store.setValue(QStringLiteral("state"), geometry.state);
    store.endGroup();
}

void writeResponseWindowsShown(QSettings& store, bool horizontal, bool vertical)
{
    // Written as 1 or 0 because the reader uses toInt(): a bool would come back from an INI file
    // as the text "true", which converts to 0.
    store.setValue(QStringLiteral("showFRH"), horizontal ? 1 : 0);
    store.setValue(QStringLiteral("showFRV"), vertical ? 1 : 0);
}

OpenResultWindows readOpenResultWindows(QSettings& store)
{
    OpenResultWindows open;
    const auto shown = [&store](const char* key) { return store.value(QLatin1String(key), 0).toInt() != 0; };
    // Only the two known modes: anything else from an edited file is the chart.
    const auto mode = [&store](const char* key) { return store.value(QLatin1String(key), 0).toInt() == 1 ? 1 : 0; };
    open.responseH = shown("showFRH");
    open.responseV = shown("showFRV");
    open.gain = shown("showGain");
    open.impedance = shown("showImp");
    open.directivity = shown("showDirectivity");
    open.modeH = mode("modeFRH");
    open.modeV = mode("modeFRV");
    return open;
}

// The modes are written as given; the reader maps values other than 1 to the chart.
void writeOpenResultWindows(QSettings& store, const OpenResultWindows& open)
{
    writeResponseWindowsShown(store, open.responseH, open.responseV);
    store.setValue(QStringLiteral("showGain"), open.gain ? 1 : 0);
    store.setValue(QStringLiteral("showImp"), open.impedance ? 1 : 0);
    store.setValue(QStringLiteral("showDirectivity"), open.directivity ? 1 : 0);
    store.setValue(QStringLiteral("modeFRH"), open.modeH);
    store.setValue(QStringLiteral("modeFRV"), open.modeV);
}

QStringList readRecentProjects(QSettings& store)
{
    QStringList paths = store.value(mainWindowGroup() + QStringLiteral("/recentProjects")).toStringList();
    // Empty entries go before the cut, so they do not use up any of the eight places.
    paths.removeAll(QString());
    return paths.mid(0, MaxRecentProjects);
}

void writeRecentProjects(QSettings& store, const QStringList& paths)
{
    // Spells the group in the key instead of entering it, which addresses the same entry as
    // beginGroup would.
    store.setValue(mainWindowGroup() + QStringLiteral("/recentProjects"), QStringList(paths.mid(0, MaxRecentProjects)));
}

int readThreads(QSettings& store)
{
    bool ok = false;
    const int n = store.value(QStringLiteral("Threads"), 0).toInt(&ok);
    // Text that does not convert falls back to 0 just like -1 or 300, so the caller gets either a
    // usable count or the automatic choice.
    return ok && n >= 0 && n <= 256 ? n : 0;
}

// The kind becomes the last part of the key, so each kind keeps its own folder; reader and writer
// must be given the same spelling.
QString readDialogFolder(QSettings& store, const QString& kind)
{
    return store.value(QStringLiteral("FileDialogs/") + kind).toString();
}

void writeDialogFolder(QSettings& store, const QString& kind, const QString& folder)
{
    store.setValue(QStringLiteral("FileDialogs/") + kind, folder);
}

// The caller must set viewKind first: it selects the amplitude defaults and whether frequencies
// are read. For a time view freqMin and freqMax keep the values they had.
void readRanges(QSettings& store, const QString& group, PlotState& s)
{
    store.beginGroup(group);
    s.ampMax = store.value(QStringLiteral("amp_max"), defaultStoredAmpMax(s.viewKind)).toDouble();
    s.ampMin = store.value(QStringLiteral("amp_min"), defaultStoredAmpMin(s.viewKind)).toDouble();
    if (s.viewKind != ViewKind::Time) {
        s.freqMax = store.value(QStringLiteral("freq_max"), DefaultStoredFreqMax).toDouble();
        s.freqMin = store.value(QStringLiteral("freq_min"), DefaultStoredFreqMin).toDouble();
    }
    store.endGroup();
}

// Stores all six limits whatever the view kind is, so the state should hold sensible values even
// for the axes its view does not show.
void writeRanges(QSettings& store, const QString& group, const PlotState& s)
{
    store.beginGroup(group);
    store.setValue(QStringLiteral("amp_min"), s.ampMin);
    store.setValue(QStringLiteral("amp_max"), s.ampMax);
    store.setValue(QStringLiteral("freq_min"), s.freqMin);
    store.setValue(QStringLiteral("freq_max"), s.freqMax);
    store.setValue(QStringLiteral("time_min"), s.timeMin);
    store.setValue(QStringLiteral("time_max"), s.timeMax);
    store.endGroup();
}

WindowPlacement readPlacement(QSettings& store, const QString& group)
{
    WindowPlacement p;
    store.beginGroup(group);
    p.size = store.value(QStringLiteral("size"), p.size).toSize();
    p.pos = store.value(QStringLiteral("pos"), p.pos).toPoint();
    store.endGroup();
    return p;
}

// These keys differ from those of writeRanges, so one group can hold both the placement and the
// ranges of a window.
void writePlacement(QSettings& store, const QString& group, const WindowPlacement& placement)
{
    store.beginGroup(group);
    store.setValue(QStringLiteral("size"), placement.size);
    store.setValue(QStringLiteral("pos"), placement.pos);
    store.endGroup();
}

void readImportDefaults(QSettings& store, IrImportParams& params)
{
    store.beginGroup(QStringLiteral("DriverFileImport"));
    params.sampleRate = store.value(QStringLiteral("SamplingFreq"), QStringLiteral("48000")).toDouble();
    // Cleared first so that the stored entries replace the caller's format instead of being
    // appended to it.
    params.format.clear();
    // Returns 0 when no array is stored, which skips the loop and leads to the default format. An
    // entry lacking Type or Val reads as 0 for that part.
    const int n = store.beginReadArray(QStringLiteral("Format"));
    for (int i = 0; i < n; ++i) {
        store.setArrayIndex(i);
        params.format.push_back(
            {store.value(QStringLiteral("Type")).toInt(), store.value(QStringLiteral("Val")).toDouble()});
    }
    // Has to come before the smoothing keys are read, which lie in the group itself and not in the
    // array.
    store.endArray();
    if (params.format.empty())
        params.format = defaultFormat();
    params.smoothingH = store.value(QStringLiteral("hSmoothing"), QStringLiteral("2")).toInt();
    params.smoothingV = store.value(QStringLiteral("vSmoothing"), QStringLiteral("2")).toInt();
    store.endGroup();
}

} // namespace settings

QStringList withRecentProject(QStringList recent, const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Compares exact text, so older entries are recognised only in the same absolute spelling.
    // Reopening the third of eight projects moves it to the front and keeps eight; a new one drops
    // the oldest.
    recent.removeAll(absolute);
    recent.prepend(absolute);
    return recent.mid(0, settings::MaxRecentProjects);
}
} // namespace qb
