// The pure rules of the identity's fields, each against values from outside the program: the
// IBAN registry's Italian example, and check characters computed by python3-stdnum (IBAN and VAT
// check digits) and by an implementation of the published CIN rule
// (tests/system/fields_reference.py); the documents' dates by the law's validity, worked out by
// hand.
#include "core/document_dates.h"
#include "core/iban.h"
#include "core/keyed_permutation.h"
#include "core/mail_letters.h"
#include "core/vat_number.h"

#include <QTest>

#include <string>
#include <vector>

Q_DECLARE_METATYPE(std::string)

namespace {

// Pads to ISO form, so dates compare as strings and a failed test prints them in a readable way.
QString text(DateValue date) {
    return QString::asprintf("%04d-%02d-%02d", date.year, date.month, date.day);
}

// Dereferences without a check, so it takes well-formed dates only, such as the literals in the
// tables below.
DateValue day(const char* iso) {
    return *ReadIsoDate(iso);
}

} // namespace

class TestIdentityRules : public QObject {
    Q_OBJECT

private slots:
    // The bban column holds 22 characters: five for the bank, five for the branch and twelve for
    // the account. The CIN, which comes before them in a full IBAN, has its own column because it
    // is computed.
    void iban_data() {
        QTest::addColumn<QString>("bban");
        QTest::addColumn<QString>("cin");
        QTest::addColumn<int>("check");
        // The registry's example, IT60X0542811101000000123456.
        QTest::newRow("registry example") << "0542811101000000123456"
                                          << "X" << 60;
        QTest::newRow("Intesa Sanpaolo") << "0306909606100000063339"
                                         << "X" << 41;
        QTest::newRow("UniCredit") << "0200805364000104428964"
                                   << "U" << 83;
        QTest::newRow("BancoPosta") << "0760101000000000000010"
                                    << "D" << 45;
        QTest::newRow("letters in the account") << "03069096061000000ABC12"
                                                << "V" << 56;
    }
    void iban() {
        QFETCH(QString, bban);
        QFETCH(QString, cin);
        QFETCH(int, check);
        const std::string digits = bban.toStdString();
        // The CIN depends on the 22 characters alone, so it can be worked out before the check
        // digits.
        QCOMPARE(QString(QChar(italianCin(digits))), cin);
        // The check digits cover the CIN too, so it goes in front. The expected CIN is used, not
        // the computed one, which keeps a wrong CIN from also upsetting this comparison.
        QCOMPARE(ibanCheckDigits("IT", cin.toStdString() + digits), check);
    }

    // The first ten digits of a VAT number, of which the last three name the office, as the row
    // names show, and the eleventh, which is computed.
    void vat_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("check");
        // Check digits by stdnum's Luhn, each number valid by stdnum.it.iva.
        QTest::newRow("Milano office") << "0074311015"
                                       << "7";
        QTest::newRow("office 012") << "1234567012"
                                    << "4";
        QTest::newRow("office 058, Roma") << "0000001058"
                                          << "7";
        QTest::newRow("office 100") << "9999999100"
                                    << "5";
        QTest::newRow("office 092") << "1357913092"
                                    << "6";
    }
    // Luhn, traced for 0074311015: the odd places add up to 12; the even ones 0, 4, 1, 0, 5 double
    // to 0, 8, 2, 0, 10, and 10 counts as 1, which makes 11. The total of 23 needs a 7 to reach
    // the next ten.
    void vat() {
        QFETCH(QString, first);
        QFETCH(QString, check);
        QCOMPARE(QString(QChar(vatCheckDigit(first.toStdString()))), check);
    }

    // The rows bear out two steps. A term is added to the issue date: 3 years under the age of 3,
    // 5 years under 18, otherwise 10. The card then expires on the first birthday on or after that
    // term, so it can last almost a year longer.
    void identityCardExpiry_data() {
        QTest::addColumn<QString>("birth");
        QTest::addColumn<QString>("issue");
        QTest::addColumn<QString>("expiry");
        QTest::newRow("adult, birthday after the term") << "1980-09-29"
                                                        << "2024-06-29"
                                                        << "2034-09-29";
        // The term ends on 2034-06-29, when that year's birthday in March has passed, so the card
        // runs on to March 2035.
        QTest::newRow("adult, birthday before the term: the next year's") << "1980-03-10"
                                                                          << "2024-06-29"
                                                                          << "2035-03-10";
        QTest::newRow("adult, birthday on the term") << "1980-06-29"
                                                     << "2024-06-29"
                                                     << "2034-06-29";
        QTest::newRow("17 at issue: 5 years") << "2007-01-10"
                                              << "2024-06-01"
                                              << "2030-01-10";
        // The age counts from the birthday itself: someone who turns 18 on the day of issue is an
        // adult.
        QTest::newRow("18 on the day of issue: 10 years") << "2006-06-01"
                                                          << "2024-06-01"
                                                          << "2034-06-01";
        // The term ends on 2027-06-01, a month after the birthday in May, hence 2028.
        QTest::newRow("2 at issue: 3 years") << "2022-05-01"
                                             << "2024-06-01"
                                             << "2028-05-01";
        QTest::newRow("3 at issue: 5 years") << "2021-05-01"
                                             << "2024-06-01"
                                             << "2030-05-01";
        QTest::newRow("born 29 February, common year: the 28th") << "1996-02-29"
                                                                 << "2024-06-01"
                                                                 << "2035-02-28";
        // The term ends on 2032-06-01, past 29 February of that leap year. The next birthday falls
        // in 2033, a common year, and so on the 28th.
        QTest::newRow("born 29 February, leap year") << "1996-02-29"
                                                     << "2022-06-01"
                                                     << "2033-02-28";
    }
    // The leading :: is needed, because inside the class the plain name means this slot and hides
    // the function under test.
    void identityCardExpiry() {
        QFETCH(QString, birth);
        QFETCH(QString, issue);
        QFETCH(QString, expiry);
        QCOMPARE(text(::identityCardExpiry(day(qPrintable(birth)), day(qPrintable(issue)))),
                 expiry);
    }

    // A passport ends on the day of its term and ignores the birthday: the first row has the dates
    // of the first identity card row but ends in June, not September. The birth date just decides
    // between 5 and 10 years.
    void passportExpiry_data() {
        QTest::addColumn<QString>("birth");
        QTest::addColumn<QString>("issue");
        QTest::addColumn<QString>("expiry");
        QTest::newRow("adult: 10 years to the day") << "1980-09-29"
                                                    << "2024-06-29"
                                                    << "2034-06-29";
        QTest::newRow("child of 10: 5 years") << "2014-01-01"
                                              << "2024-06-29"
                                              << "2029-06-29";
        // 2034 has no 29 February, so the date moves back to the 28th and not on to 1 March.
        QTest::newRow("issued 29 February") << "1970-01-01"
                                            << "2024-02-29"
                                            << "2034-02-28";
    }
    void passportExpiry() {
        QFETCH(QString, birth);
        QFETCH(QString, issue);
        QFETCH(QString, expiry);
        QCOMPARE(text(::passportExpiry(day(qPrintable(birth)), day(qPrintable(issue)))), expiry);
    }

    // Names are reduced to lower-case a-z for use in a mail address. Apostrophes, spaces and
    // hyphens vanish without leaving a separator, so the parts of a name run together.
    void mailLetters_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("letters");
        QTest::newRow("apostrophe") << "D'Angelo"
                                    << "dangelo";
        QTest::newRow("space") << "Anna Maria"
                               << "annamaria";
        QTest::newRow("grave accent") << "Noè"
                                      << "noe";
        QTest::newRow("acute and grave") << "Nicolò Perché"
                                         << "nicoloperche";
        // Ł has no Unicode decomposition into a letter and a mark, so stripping marks alone would
        // not give l.
        QTest::newRow("Latin Extended-A") << "Łukasz Dvořák"
                                          << "lukaszdvorak";
        // One letter becomes two, so the result can have more letters than the name.
        QTest::newRow("sharp s") << "Strauß"
                                 << "strauss";
        QTest::newRow("Latin Extended Additional") << "Nguyễn Thị"
                                                   << "nguyenthi";
        QTest::newRow("Latin Extended-B") << "Ştefan Ţurcanu"
                                          << "stefanturcanu";
        QTest::newRow("hyphen") << "Rossi-Bianchi"
                                << "rossibianchi";
        // A name with no Latin letter adds nothing at all, a case that callers must expect.
        QTest::newRow("no Latin letter") << "Юрий"
                                         << "";
    }
    void mailLetters() {
        QFETCH(QString, name);
        QFETCH(QString, letters);
        std::string out;
        appendMailLetters(out, name.toStdString());
        QCOMPARE(QString::fromStdString(out), letters);
    }

    // Every value of the range once, for sizes on and off a square, and another key another order.
    void permutation_data() {
        QTest::addColumn<quint64>("size");
        // Size 1 has a single possible order; 99, 100 and 101 lie around 10 squared, 4097 is one
        // past 64 squared, and 70000 is more than 16 bits can hold.
        for (const quint64 size :
             {1ULL, 2ULL, 3ULL, 10ULL, 99ULL, 100ULL, 101ULL, 4097ULL, 70000ULL})
            QTest::newRow(qPrintable(QString::number(size))) << size;
    }
    void permutation() {
        QFETCH(quint64, size);
        const KeyedPermutation permutation(size, 42);
        // One flag per value. If size inputs give size different results, all below size, then
        // every value has occurred, so no second pass over the flags is needed.
        std::vector<bool> seen(size, false);
        for (quint64 x = 0; x < size; ++x) {
            const quint64 y = permutation(x);
            // Must come before the flag is read, since an index past the end of the vector is
            // undefined behaviour.
            QVERIFY(y < size);
            QVERIFY2(!seen[y], qPrintable(QString("%1 twice").arg(y)));
            seen[y] = true;
        }
        // Small ranges are left out, since two keys can easily give the same order there, and for
        // size 1 they must.
        if (size >= 100) {
            const KeyedPermutation other(size, 43);
            int moved = 0;
            for (quint64 x = 0; x < size; ++x)
                moved += other(x) != permutation(x) ? 1 : 0;
            // Two unrelated orders agree in about one place on average, so asking for more than
            // half to differ leaves a wide margin and still catches a key that is ignored.
            QVERIFY(moved > static_cast<int>(size / 2));
        }
    }
};

QTEST_APPLESS_MAIN(TestIdentityRules)
#include "test_identity_rules.moc"
