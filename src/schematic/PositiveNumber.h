#pragma once

#include <QLocale>
#include <QValidator>
#include <optional>

class QString;

namespace qb {

// A strictly positive, finite number as typed by the user. '.' is always the decimal point
// (C locale); text that does not read so is tried in `locale`, so a user whose locale writes
// "8,2" may type that too. Group separators are refused in both; blanks around the number are
// ignored. Nothing for empty text, zero, negative, infinite or not-a-number input.
std::optional<double> parsePositiveNumber(const QString& text, const QLocale& locale = QLocale());

// Accepts what parsePositiveNumber reads in the validator's locale; anything else is
// Intermediate, so it can be typed but leaves hasAcceptableInput() false.
class PositiveNumberValidator : public QValidator {
    Q_OBJECT
public:
    explicit PositiveNumberValidator(QObject* parent = nullptr);
    State validate(QString& input, int& pos) const override;
};

} // namespace qb
