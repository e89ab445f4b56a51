#pragma once

#include <QDialog>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QDialogButtonBox;
class QLabel;

namespace Ui {
class TweakWidget;
}

namespace qb {

class Document;
class PartItem;

// Runs the tweak dialog for the resistors, capacitors and inductors among parts (others are
// passed over; with none, no dialog opens). Every value change goes to the document
// (Document::setPartValue), which solves it without a new netlist; Cancel restores the texts
// the parts had and solves once more. The whole session is one undo step, "Tweak".
void runTweak(QWidget* parent, Document& document, const std::vector<PartItem*>& parts);

// One tweaked component. The value is the part's main one: resistance (ohm) of a resistor,
// capacitance (microfarad) of a capacitor, inductance (millihenry, not the DC resistance) of
// an inductor.
struct TweakEntry {
    PartItem* part = nullptr; // not owned; must outlive the dialog
    QString initialText; // the main value text when the dialog opened
    double value = 0.0; // current value
    double reference = 0.0; // the value slider position 0 stands for
};

// Runs a recalculation now, or once the event loop has shown the previous one: while a slider
// is dragged, steps that arrive before then replace each other instead of queueing (the values
// are already in the elements; one recalculation reads the latest). Those are a drag's steps,
// recalc(true); the others are recalc(false).
class RecalcCoalescer : public QObject {
    Q_OBJECT
public:
    RecalcCoalescer(QObject* parent, std::function<void(bool live)> recalc);

    // Recalculates at once, after any pending recalculation has been dropped.
    void now();
    // Recalculates when the event loop next runs its timers, once however often asked before.
    void later();
    // Ends a drag: recalculates now when a step is pending or the last one was a drag's, so
    // that the value it ends at is computed as any other.
    void flush();
    // Drops a pending recalculation.
    void cancel();

private:
    void run(bool live);

    std::function<void(bool live)> m_recalc;
    QTimer* m_timer;
    bool m_lastLive = false;
};

// One row: label, slider, the value (shown and typed), the slider's span and a button that makes
// the current value the reference. Every slider move or typed value gives the value to the
// document and asks for a recalculation: at once from the keyboard or a typed value,
// coalesced while the slider is dragged, and the last one run when the slider is released. A
// typed value is checked as the part dialogs check theirs and moves the slider to it; one beyond
// the slider's span becomes its middle. Choosing another span keeps the value and makes it the
// middle.
class TweakWidget : public QWidget {
    Q_OBJECT
public:
    // entry, document and recalc are not owned and must outlive the row.
    TweakWidget(QWidget* parent, TweakEntry* entry, Document& document, RecalcCoalescer* recalc);
    ~TweakWidget() override;

    // Why the typed text cannot be taken (empty when it can, or when the field is empty).
    QString problem() const { return m_problem; }
    // The value field holds a value that can be taken.
    bool acceptable() const;

public Q_SLOTS:
    void updateValue(int i);
    void setRef();
    void applyTypedValue();
    void setRange(int index);

Q_SIGNALS:
    // The typed text became acceptable or refused, or its reason changed.
    void problemChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void checkTyped();
    void writeValue(const QString& text);

    TweakEntry* m_entry;
    Document& m_document;
    std::unique_ptr<Ui::TweakWidget> m_ui;
    RecalcCoalescer* m_recalc;
    int m_range;
    QString m_problem;
};

// The dialog: one row per entry (entries are owned by the caller), the reason a typed value is
// refused, OK and Cancel. OK is disabled while a typed value is refused. A recalculation still
// pending when the dialog closes runs first.
class TweakDialog : public QDialog {
    Q_OBJECT
public:
    TweakDialog(QWidget* parent, std::vector<TweakEntry>& entries, Document& document);

    void done(int result) override;

private:
    void updateOk();

    std::vector<TweakWidget*> m_rows;
    QLabel* m_problem = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    RecalcCoalescer* m_recalc;
};

} // namespace qb
