#pragma once

#include <QLocale>
#include <QValidator>
#include <optional>

class QString;

namespace qb {

// Which numbers a field takes: stock section parameters must be above 0, part values may be 0
// too (a 0 ohm resistor is a short).
enum class NumberRange { Positive, NonNegative };

// A finite number as typed by the user. '.' is always the decimal point (C locale); text that
// does not read so is tried in `locale`, so a user whose locale writes "8,2" may type that too.
// Group separators are refused in both; blanks around the number are ignored. Nothing for
// empty text, infinite or not-a-number input.
std::optional<double> parseNumber(const QString& text, const QLocale& locale = QLocale());
// parseNumber within range; a negative zero ("-0") counts as negative.
std::optional<double> parseNumber(const QString& text, NumberRange range, const QLocale& locale = QLocale());
// parseNumber above 0.
std::optional<double> parsePositiveNumber(const QString& text, const QLocale& locale = QLocale());

// The text a number typed as text (read by parseNumber) is stored as: trimmed and as typed when
// it reads with '.' as the decimal point, else the number written with '.' ("4,7" becomes
// "4.7"), so that stored values read the same in every locale. Empty when text is no number.
QString storedNumberText(const QString& text, const QLocale& locale = QLocale());

// Accepts what parseNumber reads within its range in the validator's locale; anything else is
// Intermediate, so it can be typed but leaves hasAcceptableInput() false.
class PositiveNumberValidator : public QValidator {
    Q_OBJECT
public:
    explicit PositiveNumberValidator(QObject* parent = nullptr, NumberRange range = NumberRange::Positive);
    State validate(QString& input, int& pos) const override;

private:
    NumberRange m_range;
};

} // namespace qb
