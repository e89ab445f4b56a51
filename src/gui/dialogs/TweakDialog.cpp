/*
 * Varies part values with sliders or typed numbers while the document is recalculated. runTweak()
 * builds an entry for each tweakable part and the dialog gives each entry a row; a row writes its
 * part's text without solving and asks the shared RecalcCoalescer for the calculation, as a drag
 * step while the slider is held and in full otherwise. OK flushes what is outstanding; on Cancel
 * the pending step is dropped and runTweak() restores the initial texts. Rows point into the
 * entries vector, so it must not grow while the dialog exists.
 */
#include "TweakDialog.h"

#include "Document.h"
#include "PartDialog.h"
#include "SchematicEdits.h"
#include "PositiveNumber.h"
#include "SchematicItems.h"
#include "TweakValue.h"
#include "ui_TweakWidget.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <iterator>

namespace qb {

namespace {

// Wide enough for `chars` digits in the field's font, so that rows stay compact and still grow
// with larger fonts.
void fitWidth(QLineEdit& field, int chars)
{
    const QMargins m = field.textMargins();
    const int text = field.fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('0')));
    field.setFixedWidth(text + m.left() + m.right() + 12); // 12: frame and the style's inner margins
}

} // namespace

// Merges bursts of requests into one calculation. The zero-interval timer fires when the event
// loop gets back to it, so several slider steps handled before that cost one live run; now()
// bypasses the timer.
RecalcCoalescer::RecalcCoalescer(QObject* parent, std::function<void(bool live)> recalc)
    : QObject(parent)
    , m_recalc(std::move(recalc))
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(0);
    connect(m_timer, &QTimer::timeout, this, [this] { run(true); });
}

void RecalcCoalescer::run(bool live)
{
    m_lastLive = live;
    if (m_recalc)
        m_recalc(live);
}

void RecalcCoalescer::now()
{
    m_timer->stop();
    run(false);
}

void RecalcCoalescer::later()
{
    // A request already waiting serves this one too: the calculation reads the document when it
    // runs and so finds the newest value.
    if (!m_timer->isActive())
        m_timer->start();
}

void RecalcCoalescer::flush()
{
    // A last run that was live needs a full one even with nothing waiting; after a full run with
    // no request pending there is nothing to do.
    if (m_timer->isActive() || m_lastLive)
        now();
}

void RecalcCoalescer::cancel() { m_timer->stop(); }

TweakWidget::TweakWidget(QWidget* parent, TweakEntry* entry, Document& document, RecalcCoalescer* recalc)
    : QWidget(parent)
    , m_entry(entry)
    , m_document(document)
    , m_ui(std::make_unique<Ui::TweakWidget>())
    , m_recalc(recalc)
    , m_range(DefaultTweakRange)
{
    m_ui->setupUi(this);
    m_ui->name->setText(entry->part->label);
    fitWidth(*m_ui->name, 8);
    m_ui->value->setValidator(new PositiveNumberValidator(m_ui->value, NumberRange::NonNegative));
    m_ui->value->setMaxLength(MaxItemText);
    fitWidth(*m_ui->value, 9);
    m_ui->value->installEventFilter(this);
    for (const TweakRange& r : TweakRanges)
        m_ui->range->addItem(QString::fromUtf8(r.text));
    // Selected before the signal is connected, so setRange() is not called while the row is being
    // built.
    m_ui->range->setCurrentIndex(m_range);

    connect(m_ui->slider, &QSlider::valueChanged, this, &TweakWidget::updateValue);
    connect(m_ui->btn, &QToolButton::clicked, this, &TweakWidget::setRef);
    // The value the slider was released at is always computed and shown.
    connect(m_ui->slider, &QSlider::sliderReleased, m_recalc, &RecalcCoalescer::flush);
    connect(m_ui->value, &QLineEdit::textEdited, this, &TweakWidget::checkTyped);
    connect(m_ui->value, &QLineEdit::editingFinished, this, &TweakWidget::applyTypedValue);
    connect(m_ui->range, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &TweakWidget::setRange);
    m_ui->value->setText(tweakText(entry->value));
}

TweakWidget::~TweakWidget() = default;

// An empty field has no reason to show but holds no number either, so both tests are needed to
// keep OK disabled.
bool TweakWidget::acceptable() const
{
    const QLocale locale = m_ui->value->validator()->locale();
    return parseNumber(m_ui->value->text(), NumberRange::NonNegative, locale).has_value()
        && typedValueProblem(m_ui->value->text(), mainQuantity(m_entry->part->kind), locale).isEmpty();
}

// Runs at each edit by the user and leaves the part alone. The signal goes out even when the
// reason is unchanged, because emptying the field alters acceptable() without giving a reason.
void TweakWidget::checkTyped()
{
    const QString reason = valueProblem(*m_ui->value, mainQuantity(m_entry->part->kind));
    markRefused(*m_ui->value, !reason.isEmpty());
    m_problem = reason;
    Q_EMIT problemChanged();
}

void TweakWidget::writeValue(const QString& text)
{
    m_document.setPartValue(*m_entry->part, text, Solve::Later);
    if (m_ui->slider->isSliderDown())
        m_recalc->later();
    else
        m_recalc->now();
}

void TweakWidget::updateValue(int i)
{
    // Calculated from the reference, not from the last value, so rounding does not build up over a
    // drag.
    m_entry->value = tweakedValue(m_entry->reference, i, TweakRanges[m_range]);
    // The part keeps the rounded text that is shown, not the exact number.
    const QString text = tweakText(m_entry->value);
    // setText() also clears the field's modified flag, so leaving the field later does not apply
    // this text as a typed one.
    m_ui->value->setText(text);
    checkTyped(); // a refused text may have been replaced
    writeValue(text);
}

void TweakWidget::applyTypedValue()
{
    if (!m_ui->value->isModified())
        return; // focus left without an edit
    const QLocale locale = m_ui->value->validator()->locale();
    const auto typed = parseNumber(m_ui->value->text(), NumberRange::NonNegative, locale);
    // The modified flag is still set on this way out, so a later call tries the text again.
    if (!typed || !acceptable())
        return; // refused: stays marked, with its reason shown, until corrected
    m_ui->value->setModified(false);
    m_entry->value = *typed;
    // If the reference is 10 and a typed 100 lies outside the chosen span, no position comes back:
    // the reference becomes 100 and the slider goes to 0.
    std::optional<int> position = tweakPosition(m_entry->reference, m_entry->value, TweakRanges[m_range]);
    if (!position) {
        // Beyond the slider's span: the value becomes its middle.
        m_entry->reference = m_entry->value;
        position = 0;
    }
    {
        const QSignalBlocker blocker(m_ui->slider); // the exact typed value stays, not the slider's
        m_ui->slider->setValue(*position);
    }
    writeValue(storedNumberText(m_ui->value->text(), locale));
}

void TweakWidget::setRange(int index)
{
    if (index < 0 || index >= static_cast<int>(std::size(TweakRanges)))
        return;
    m_range = index;
    // The value stays and becomes the middle of the new span.
    m_entry->reference = m_entry->value;
    // Blocked because value and part are unchanged: updateValue() would replace an exact typed
    // value with rounded text and calculate for nothing.
    const QSignalBlocker blocker(m_ui->slider);
    m_ui->slider->setValue(0);
}

void TweakWidget::setRef()
{
    m_entry->reference = m_entry->value;
    // The signal is not blocked here: a slider that was off the middle runs updateValue(), which
    // writes the rounded value and calculates; one already at 0 emits nothing.
    m_ui->slider->setValue(0);
}

bool TweakWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Return in the value field takes the value; it does not close the dialog.
    if (watched == m_ui->value && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The line edit does not get to see this key and so emits no editingFinished; the
            // value has to be taken here.
            applyTypedValue();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

TweakDialog::TweakDialog(QWidget* parent, std::vector<TweakEntry>& entries, Document& document)
    : QDialog(parent)
    , m_recalc(
          new RecalcCoalescer(this, [&document](bool live) { document.refresh(live ? Solve::DragStep : Solve::Now); }))
{
    setWindowTitle(QStringLiteral("Tweak"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    for (TweakEntry& entry : entries) {
        auto* row = new TweakWidget(this, &entry, document, m_recalc);
        m_rows.push_back(row);
        layout->addWidget(row);
        connect(row, &TweakWidget::problemChanged, this, &TweakDialog::updateOk);
    }
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("lblProblem"));
    m_problem->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_problem->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(m_problem);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    layout->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(sizeHint());
}

// Both accept() and reject() end here. Flushing before QDialog::done() means the full calculation
// for the last value has been asked for when exec() returns.
void TweakDialog::done(int result)
{
    // Cancel restores the values and recalculates afterwards: a pending step would be wasted.
    if (result == QDialog::Accepted)
        m_recalc->flush();
    else
        m_recalc->cancel();
    QDialog::done(result);
}

void TweakDialog::updateOk()
{
    bool ok = true;
    QString problem;
    for (const TweakWidget* row : m_rows) {
        // A row with an empty field clears ok without a reason, so the loop goes on and a later
        // row's reason can still be shown.
        ok = ok && row->acceptable();
        if (problem.isEmpty())
            problem = row->problem();
    }
    m_problem->setText(problem);
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(ok);
}

void runTweak(QWidget* parent, Document& document, const std::vector<PartItem*>& parts)
{
    std::vector<TweakEntry> entries;
    for (PartItem* part : parts) {
        if (!part || !isTweakable(part->kind))
            continue;
        TweakEntry e;
        e.part = part;
        // Kept as text, so Cancel writes back the same characters: 4.70 does not turn into 4.7.
        e.initialText = primaryValue(*part);
        e.value = e.reference = valueNumber(e.initialText);
        entries.push_back(e);
    }
    if (entries.empty())
        return;

    TweakDialog dlg(parent, entries, document);
    dlg.setWindowModality(Qt::WindowModal);
    if (dlg.exec() != QDialog::Accepted) {
        for (const TweakEntry& e : entries)
            document.setPartValue(*e.part, e.initialText, Solve::Later);
        document.refresh();
    }
    // The whole session is one step; after Cancel nothing changed and nothing is recorded.
    document.recordStep(QCoreApplication::translate("SchematicEditor", "Tweak"));
}

} // namespace qb
