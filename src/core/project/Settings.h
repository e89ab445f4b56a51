#pragma once

#include "SimSettings.h"

#include <QByteArray>
#include <QPoint>
#include <QSettings>
#include <QSize>
#include <QString>
#include <QStringList>

namespace qb {

struct IrImportParams;
struct PlotState;

// The result windows open when the program closed, opened again at the next start: "showFRH",
// "showFRV", "showGain", "showImp", "showDirectivity", and the response windows' modes "modeFRH",
// "modeFRV" (0 chart, 1 polar map).
struct OpenResultWindows {
    bool responseH = false;
    bool responseV = false;
    bool gain = false;
    bool impedance = false;
    bool directivity = false;
    int modeH = 0;
    int modeV = 0;
};

// The main window's place on screen and its toolbar layout, in the settings group
// "MainWindow" ("size", "pos", "state").
struct MainWindowGeometry {
    QSize size{650, 450};
    QPoint pos{200, 200};
    QByteArray state; // as saved by QMainWindow::saveState; empty when none was stored
    bool stored = false; // false on a first start: size and pos are only the defaults
};

// Size and position of a plot window (defaults 600 x 250 at 20, 20).
struct WindowPlacement {
    QSize size{600, 250};
    QPoint pos{20, 20};
};

// The one typed way to the settings: every key the programs read or write is read and written
// here, over the settings object store() gives.
namespace settings {

inline const char* organisation() { return "Orrindale"; }
inline const char* application() { return "Vexmere"; }

// The settings object: the platform's store under the organisation and application, or the INI
// file given to useFile (tests point it at a temporary file).
QSettings store();
// Settings from path instead of the platform's store from now on; empty: the platform's store.
void useFile(const QString& path);

// Reads Freq0, Freq1, FreqPoints, SPLref, OptimizeCircuit and PolarMapAnglePoints with their
// defaults and adjustments. A value that does not convert reads as 0 (or false).
// `note` receives the adjustment note of SimSettings::adjust().
SimSettings readSimSettings(QSettings& store, QString* note = nullptr);
// "Threads": how many threads the live path works on; 0 (the default) for as many as the CPUs
// the process may use. Values outside 0 to 256 read as 0.
int readThreads(QSettings& store);
// The same values before their adjustments, for callers that override some of them first.
SimSettings readRawSimSettings(QSettings& store);

MainWindowGeometry readMainWindowGeometry(QSettings& store);
void writeMainWindowGeometry(QSettings& store, const MainWindowGeometry& geometry);
// "showFRH" and "showFRV": whether each response window was visible when the program closed.
void writeResponseWindowsShown(QSettings& store, bool horizontal, bool vertical);
OpenResultWindows readOpenResultWindows(QSettings& store);
void writeOpenResultWindows(QSettings& store, const OpenResultWindows& open);

// The projects opened or saved last, newest first: "recentProjects" in the group "MainWindow".
constexpr int MaxRecentProjects = 8;
QStringList readRecentProjects(QSettings& store);
void writeRecentProjects(QSettings& store, const QStringList& paths);

// The folder a kind of file dialog ("projects", "data", "results") last chose in, from the
// group "FileDialogs"; empty when none was stored.
QString readDialogFolder(QSettings& store, const QString& kind);
void writeDialogFolder(QSettings& store, const QString& kind, const QString& folder);

// A plot window's ranges in the group named after its title: amp_max and amp_min and, unless
// the view is a time view, freq_max and freq_min into the state. Missing keys take the
// defaults of ViewSettings.h.
void readRanges(QSettings& store, const QString& group, PlotState& s);
// amp_min, amp_max, freq_min, freq_max, time_min and time_max into the group.
void writeRanges(QSettings& store, const QString& group, const PlotState& s);
WindowPlacement readPlacement(QSettings& store, const QString& group);
void writePlacement(QSettings& store, const QString& group, const WindowPlacement& placement);

// The import settings of a driver that has not been imported yet, from the group
// "DriverFileImport": SamplingFreq, the Format array (Type, Val; the default format when
// empty), hSmoothing and vSmoothing. Read only.
void readImportDefaults(QSettings& store, IrImportParams& params);

} // namespace settings

// The list with path put first (absolute, named once) and cut to MaxRecentProjects.
QStringList withRecentProject(QStringList recent, const QString& path);

} // namespace qb
