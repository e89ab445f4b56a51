/*
 * Puts the directivity plot, its toolbar switches and a read-only notes field into one window. Two
 * magnitude ranges exist at a time: the view holds that of the current mode, m_otherMin and
 * m_otherMax that of the other, and toggling Normalise exchanges them. Saving undoes that exchange
 * on a copy, so each range reaches its own settings keys in either mode.
 */
#include "DirectivityWindow.h"

#include "DirectivityView.h"
#include "SimSettings.h"
#include "Settings.h"
#include "Simulation.h"
#include "ViewSettings.h"

#include <QAction>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QSettings>
#include <QStringList>
#include <QToolBar>
#include <QVBoxLayout>

namespace qb {

namespace {

QSettings settingsStore() { return settings::store(); }

const QString NormMinKey = QStringLiteral("norm_amp_min");
const QString NormMaxKey = QStringLiteral("norm_amp_max");

} // namespace

DirectivityWindow::DirectivityWindow(const Simulation& sim, const QString& title)
    : PlotWindow(sim, title)
    , m_actBounces(new QAction(QStringLiteral("Bounces"), this))
    , m_actNormalise(new QAction(QStringLiteral("Normalise"), this))
    , m_notes(new QPlainTextEdit(this))
{
    auto* view = new DirectivityView(this, sim, sim.resultStore);
    loadRanges(view, title);
    {
        QSettings s = settingsStore();
        s.beginGroup(title);
        // Twelve curves, a legend and the notes need more room than the other windows' default.
        if (!s.contains(QStringLiteral("size")))
            resize(720, 480);
        // A missing key leaves the member's initial value in place.
        m_otherMin = s.value(NormMinKey, m_otherMin).toDouble();
        m_otherMax = s.value(NormMaxKey, m_otherMax).toDouble();
        s.endGroup();
    }
    m_actBounces->setObjectName(QStringLiteral("actBounces"));
    m_actBounces->setCheckable(true);
    m_actBounces->setToolTip(QStringLiteral("Show the floor, ceiling, front, side and rear wall bounces"));
    m_actNormalise->setObjectName(QStringLiteral("actNormalise"));
    m_actNormalise->setCheckable(true);
    m_actNormalise->setToolTip(QStringLiteral("Show every level relative to the on-axis response"));
    m_actLabels->setChecked(view->state().showLabels); // the legend is on from the start

    m_toolbar->addAction(m_actBounces);
    m_toolbar->addAction(m_actNormalise);
    m_toolbar->addSeparator();
    m_toolbar->addAction(m_actAxes);
    m_toolbar->addAction(m_actLabels);
    setView(view);
    m_notes->setObjectName(QStringLiteral("directivityNotes"));
    m_notes->setReadOnly(true);
    m_notes->setFrameShape(QFrame::NoFrame);
    m_notes->setBackgroundRole(QPalette::Window);
    m_notes->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Three lines: the plot keeps the room; the rest of a long report scrolls.
    const int lines = 3;
    // With a line spacing of 16 and a margin of 4 this gives 48 + 8 + 2 = 58 pixels.
    m_notes->setFixedHeight(QFontMetrics(m_notes->font()).lineSpacing() * lines
                            + 2 * static_cast<int>(m_notes->document()->documentMargin()) + 2);
    m_layout->addWidget(m_notes);
    connect(m_actAxes, &QAction::triggered, view, &PlotView::setAxis);
    // toggled also fires when code changes the check state, so view and button stay in step.
    connect(m_actBounces, &QAction::toggled, this, &DirectivityWindow::viewBounces);
    connect(m_actNormalise, &QAction::toggled, this, &DirectivityWindow::viewNormalised);
    updateNotes();
}

// The cast is unchecked and relies on the constructor handing setView a DirectivityView.
DirectivityView* DirectivityWindow::directivityView() const { return static_cast<DirectivityView*>(m_view); }

void DirectivityWindow::saveState()
{
    QSettings s = settingsStore();
    settings::writePlacement(s, m_title, {size(), pos()});
    PlotState absolute = m_view->unzoomedState();
    double normMin = m_otherMin;
    double normMax = m_otherMax;
    // While normalised, the view holds the relative range. With -30 to 10 in view and 50 to 100
    // set aside, the swaps put 50 to 100 into the ordinary range and -30 to 10 under the norm
    // keys.
    if (absolute.dir.normalise) {
        std::swap(normMin, absolute.ampMin);
        std::swap(normMax, absolute.ampMax);
    }
    settings::writeRanges(s, m_title, absolute);
    s.beginGroup(m_title);
    s.setValue(NormMinKey, normMin);
    s.setValue(NormMaxKey, normMax);
    s.endGroup();
}

void DirectivityWindow::refresh(bool rebuild)
{
    PlotWindow::refresh(rebuild);
    // The view collects its curves again at every repaint, but the notes change only here and in
    // the constructor.
    updateNotes();
}

void DirectivityWindow::viewBounces(bool on)
{
    m_view->state().dir.bounces = on;
    m_view->updateCurves(true);
}

void DirectivityWindow::viewNormalised(bool on)
{
    PlotState& s = m_view->state();
    // A repeated call with the same mode would otherwise exchange the ranges and leave each with
    // the wrong mode.
    if (s.dir.normalise == on)
        return;
    s.dir.normalise = on;
    // Each mode keeps its own range: levels near the reference, or around 0 dB.
    const double min = s.ampMin;
    // Both limits are copied before setAmpRange, because s refers to the view's live state.
    const double max = s.ampMax;
    m_view->setAmpRange(m_otherMin, m_otherMax, true);
    m_otherMin = min;
    m_otherMax = max;
}

void DirectivityWindow::updateNotes()
{
    QStringList lines;
    if (m_sim.solver.networkActive)
        for (const QString& note : m_sim.directivity.report().notes)
            lines << note;
    const QString text = lines.join(QLatin1Char('\n'));
    // Setting the text again would reset the scroll position, so an unchanged report is left
    // alone.
    if (m_notes->toPlainText() != text)
        m_notes->setPlainText(text);
    // With no active network or no notes the field is hidden, and the layout gives its height to
    // the plot.
    m_notes->setVisible(!text.isEmpty());
}

} // namespace qb
