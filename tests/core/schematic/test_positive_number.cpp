/*
 * Checks how typed numbers are read, validated while typing, and stored as text. Each table pairs
 * a text with a locale, because the decimal comma is accepted only where the locale uses it, while
 * the point works in all the locales tried. parsePositiveNumber refuses 0, whereas parseNumber
 * with NumberRange::NonNegative takes it, and storedNumberText then gives the text in the form
 * that valueNumber reads.
 */
#include "SchematicItems.h"
#include "PositiveNumber.h"

#include <QLocale>
#include <QString>
#include <gtest/gtest.h>

using namespace qb;

TEST(PositiveNumber, ReadsPositiveNumbersOnly)
{
    const QLocale c = QLocale::c();
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    struct Case {
        const char* text;
        QLocale locale;
        double expected; // 0: rejected
    } cases[] = {
        {"8", c, 8.0},
        {" 3000 ", c, 3000.0},
        {"4.7", c, 4.7},
        {"1e3", c, 1000.0},
        {".5", c, 0.5},
        {"", c, 0.0},
        {"   ", c, 0.0},
        {"0", c, 0.0},
        {"0.0", c, 0.0},
        {"-8", c, 0.0},
        {"abc", c, 0.0},
        {"8ohm", c, 0.0},
        {"inf", c, 0.0},
        {"nan", c, 0.0},
        {"1e400", c, 0.0},
        {"8,2", c, 0.0},
        {"1,000", c, 0.0},
        // A locale's own decimal comma is read as well; '.' stays the decimal point.
        {"8,2", german, 8.2},
        {"4.7", german, 4.7},
        {"0,0", german, 0.0},
        {"-0,5", german, 0.0},
        // Group separators are refused everywhere, so "8,200" cannot silently become 8200.
        {"8,200", english, 0.0},
        {"1.000,5", german, 0.0},
    };
    // Since 0 is itself refused, it can mark the rejected texts in the table without hiding a
    // valid result.
    for (const Case& k : cases) {
        const std::optional<double> v = parsePositiveNumber(QString::fromLatin1(k.text), k.locale);
        if (k.expected == 0.0) {
            EXPECT_FALSE(v) << "'" << k.text << "' in " << k.locale.name().toStdString();
        } else {
            // Must be an ASSERT: the next line dereferences the optional, which needs a value.
            ASSERT_TRUE(v) << "'" << k.text << "' in " << k.locale.name().toStdString();
            EXPECT_DOUBLE_EQ(*v, k.expected) << k.text;
        }
    }
}

TEST(PositiveNumber, ValidatorUsesItsLocale)
{
    PositiveNumberValidator validator;
    validator.setLocale(QLocale::c());
    int pos = 0;
    QString text = "8,2";
    // Intermediate instead of Invalid lets typing go on, for a text such as "0" can still grow
    // into "0.5".
    EXPECT_EQ(validator.validate(text, pos), QValidator::Intermediate);
    text = "8.2";
    EXPECT_EQ(validator.validate(text, pos), QValidator::Acceptable);
    text = "0";
    EXPECT_EQ(validator.validate(text, pos), QValidator::Intermediate);

    // The same text changes from Intermediate to Acceptable through the locale alone.
    validator.setLocale(QLocale(QLocale::German, QLocale::Germany));
    text = "8,2";
    EXPECT_EQ(validator.validate(text, pos), QValidator::Acceptable);
}

TEST(PositiveNumber, PartValuesMayBe0AndAreStoredWithAPoint)
{
    const QLocale c = QLocale::c();
    const QLocale german(QLocale::German, QLocale::Germany);
    struct Case {
        const char* text;
        QLocale locale;
        // A text with a point is kept as typed apart from outer blanks, so "1e3" and ".5" stay.
        // One with a decimal comma may be written anew from its number, as "1,5e-3" becomes
        // 0.0015. "-0" is refused although it equals 0.
        const char* stored; // null: refused
    } cases[] = {
        {"0", c, "0"},
        {"4.7", c, "4.7"},
        {" 1e3 ", c, "1e3"},
        {".5", c, ".5"},
        {"4,7", german, "4.7"},
        {"4.7", german, "4.7"},
        {"1,5e-3", german, "0.0015"},
        {"0,0", german, "0"},
        {"-0", c, nullptr},
        {"-3", c, nullptr},
        {"", c, nullptr},
        {"2.2u", c, nullptr},
        {"4,7", c, nullptr},
        {"1.000,5", german, nullptr},
    };
    for (const Case& k : cases) {
        const QString text = QString::fromLatin1(k.text);
        const std::optional<double> v = parseNumber(text, NumberRange::NonNegative, k.locale);
        // Checks acceptance first, so that a null stored text is never used below: refused texts
        // leave the loop at the continue.
        ASSERT_EQ(v.has_value(), k.stored != nullptr) << "'" << k.text << "' in " << k.locale.name().toStdString();
        if (!v)
            continue;
        const QString stored = storedNumberText(text, k.locale);
        EXPECT_EQ(stored, QString::fromLatin1(k.stored)) << k.text;
        // What is stored reads as the same number where the netlist reads it.
        EXPECT_EQ(valueNumber(stored), *v) << k.text;
    }
}
