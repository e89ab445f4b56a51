#include "TweakDialog.h"

#include "Netlist.h"

#include "SchematicItems.h"
#include "TweakValue.h"
#include "ui_TweakWidget.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace qb {

namespace {

// The text of the value a tweak changes; null for kinds that are not tweaked.
const QString* mainValue(const PartItem& part)
{
    switch (part.kind) {
    case ItemKind::Resistor: return &part.resistance;
    case ItemKind::Capacitor: return &part.capacitance;
    case ItemKind::Inductor: return &part.inductance;
    default: return nullptr;
    }
}

} // namespace

RecalcCoalescer::RecalcCoalescer(QObject* parent, std::function<void()> recalc)
    : QObject(parent), m_recalc(std::move(recalc)), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(0);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (m_recalc)
            m_recalc();
    });
}

void RecalcCoalescer::now()
{
    m_timer->stop();
    if (m_recalc)
        m_recalc();
}

void RecalcCoalescer::later()
{
    if (!m_timer->isActive())
        m_timer->start();
}

void RecalcCoalescer::flush()
{
    if (m_timer->isActive())
        now();
}

void RecalcCoalescer::cancel() { m_timer->stop(); }

TweakWidget::TweakWidget(QWidget* parent, TweakEntry* entry, const Netlist& netlist, RecalcCoalescer* recalc)
    : QWidget(parent), m_entry(entry), m_netlist(netlist), m_ui(std::make_unique<Ui::TweakWidget>()), m_recalc(recalc)
{
    m_ui->setupUi(this);
    m_ui->name->setText(entry->part->label);
    connect(m_ui->slider, &QSlider::valueChanged, this, &TweakWidget::updateValue);
    // The value the slider was released at is always computed and shown.
    connect(m_ui->slider, &QSlider::sliderReleased, m_recalc, &RecalcCoalescer::flush);
    connect(m_ui->btn, &QToolButton::clicked, this, &TweakWidget::setRef);
    m_ui->value->setText(tweakText(entry->value));
}

TweakWidget::~TweakWidget() = default;

void TweakWidget::updateValue(int i)
{
    m_entry->value = tweakedValue(m_entry->reference, i);
    // The part keeps the rounded text that is shown, not the exact number.
    const QString text = tweakText(m_entry->value);
    m_ui->value->setText(text);
    m_entry->part->setPrimaryValue(text);
    updateElementValues(m_netlist, *m_entry->part);
    if (m_ui->slider->isSliderDown())
        m_recalc->later();
    else
        m_recalc->now();
}

void TweakWidget::setRef()
{
    m_entry->reference = m_entry->value;
    m_ui->slider->setValue(0);
}

TweakDialog::TweakDialog(QWidget* parent, std::vector<TweakEntry>& entries, const Netlist& netlist,
                   const std::function<void()>& recalc)
    : QDialog(parent), m_recalc(new RecalcCoalescer(this, recalc))
{
    setWindowTitle(QStringLiteral("Tweak"));
    resize(345, 35 * static_cast<int>(entries.size()) + 60);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    for (TweakEntry& entry : entries)
        layout->addWidget(new TweakWidget(this, &entry, netlist, m_recalc));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TweakDialog::done(int result)
{
    // Cancel restores the values and recalculates afterwards: a pending step would be wasted.
    if (result == QDialog::Accepted)
        m_recalc->flush();
    else
        m_recalc->cancel();
    QDialog::done(result);
}

void runTweak(QWidget* parent, const std::vector<PartItem*>& parts, const Netlist& netlist,
              const std::function<void()>& recalc)
{
    std::vector<TweakEntry> entries;
    for (PartItem* part : parts) {
        const QString* text = part ? mainValue(*part) : nullptr;
        if (!text)
            continue;
        TweakEntry e;
        e.part = part;
        e.initialText = *text;
        e.value = e.reference = valueNumber(*text);
        entries.push_back(e);
    }
    if (entries.empty())
        return;

    TweakDialog dlg(parent, entries, netlist, recalc);
    dlg.setWindowModality(Qt::WindowModal);
    if (dlg.exec() == QDialog::Accepted)
        return;
    for (const TweakEntry& e : entries) {
        e.part->setPrimaryValue(e.initialText);
        updateElementValues(netlist, *e.part);
    }
    if (recalc)
        recalc();
}

} // namespace qb
