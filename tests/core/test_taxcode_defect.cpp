/*
 * Spoils correct tax codes in one chosen way at a time and demands that the checker names that
 * very fault. Each data row pairs a defect with one of three persons; the test computes the
 * person's code, passes it through withDefect for 2000 draws, and judges each result with
 * checkTaxCode, compareFields and judgeStrictly, in that order. A small register answers the
 * checker's questions about places, and two switch functions give the place code and the fault
 * that belong to a defect. A second test holds the words for defects and faults equal.
 */
#include "core/taxcode.h"
#include "core/taxcode_check.h"
#include "core/taxcode_defect.h"

#include <QTest>

#include <map>
#include <string>

namespace {

// Places whose lives put each place defect within reach of the persons below.
class FixtureRegister : public PlaceRegister {
public:
    FixtureRegister() {
        lives_["H501"] = {{"Roma", "RM", false}, DayKey(1884, 9, 11), DayKey(9999, 12, 31)};
        // This life ended in 1880, before the earliest birth below (1964), so existedOn and
        // existedAfter are both false for these persons: the place-date case.
        lives_["A002"] = {{"Abbadia", "CO", false}, DayKey(1863, 2, 23), DayKey(1880, 3, 7)};
        // This life began on 2019-02-01, after the three births and before the test's today of
        // 2027-01-04. So existedOn is false and existedAfter true: the place-later case.
        lives_["M420"] = {
            {"Lu e Cuccaro Monferrato", "AL", false}, DayKey(2019, 2, 1), DayKey(9999, 12, 31)};
    }
    std::optional<Place> find(std::string_view code) const override {
        const auto found = lives_.find(std::string(code));
        if (found == lives_.end())
            return std::nullopt;
        return found->second.place;
    }
    bool existedOn(std::string_view code, const DateValue& date) const override {
        // at() throws for a code the register lacks, so a caller must have had a place from find()
        // first.
        const Life& life = lives_.at(std::string(code));
        // The span is half open: the begin day counts, the end day does not.
        return life.begin <= DayKey(date) && DayKey(date) < life.end;
    }
    bool existedAfter(std::string_view code, const DateValue& date,
                      const DateValue& today) const override {
        const Life& life = lives_.at(std::string(code));
        return life.begin <= DayKey(today) && DayKey(date) < life.end - 1;
    }

private:
    struct Life {
        Place place;
        std::int32_t begin;
        std::int32_t end;
    };
    std::map<std::string, Life> lives_;
};

struct Person {
    const char* surname;
    const char* givenName;
    DateValue birth;
    const char* sex;
};

TaxCodeBytes codeOf(const Person& person) {
    const std::u16string code =
        CalcoloCodFis(plainAccents(QString::fromUtf8(person.surname).toStdU16String()),
                      plainAccents(QString::fromUtf8(person.givenName).toStdU16String()),
                      person.birth, QString::fromLatin1(person.sex).toStdU16String(), u"H501");
    TaxCodeBytes bytes{};
    // Reads bytes.size() units of code, which must be at least that long. The cast to char loses
    // nothing as long as the code is ASCII letters and digits.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(code[i]);
    return bytes;
}

// The place code each place defect carries for these persons.
std::string_view placeFor(CodeDefect defect) {
    switch (defect) {
    case CodeDefect::Place:
        // The fixture register has no N123, so find() returns nullopt for it.
        return "N123";
    case CodeDefect::PlaceDate:
        return "A002";
    case CodeDefect::PlaceLater:
        return "M420";
    default:
        return {};
    }
}

// What --check --strict reads back: every defect its own reason.
CodeFault faultFor(CodeDefect defect) {
    // There is no default, so a compiler that warns about unhandled enumerators points here when a
    // defect is added without its fault.
    switch (defect) {
    case CodeDefect::None:
        return CodeFault::None;
    case CodeDefect::Check:
        return CodeFault::Check;
    case CodeDefect::Month:
        return CodeFault::Month;
    case CodeDefect::Day:
        return CodeFault::Day;
    case CodeDefect::Date:
        return CodeFault::Date;
    case CodeDefect::Place:
        return CodeFault::Place;
    case CodeDefect::PlaceDate:
        return CodeFault::PlaceDate;
    case CodeDefect::PlaceLater:
        return CodeFault::PlaceLater;
    case CodeDefect::Surname:
        return CodeFault::Surname;
    case CodeDefect::GivenName:
        return CodeFault::GivenName;
    case CodeDefect::Sex:
        return CodeFault::Sex;
    case CodeDefect::Length:
        return CodeFault::Length;
    case CodeDefect::Character:
        return CodeFault::Character;
    }
    return CodeFault::None;
}

// xorshift64: draws that reach every choice a defect has.
std::uint64_t nextBits(std::uint64_t& state) {
    // The state is changed in place and must not start at zero: shifts and exclusive ors of zero
    // give zero for ever.
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

} // namespace

class TestTaxCodeDefect : public QObject {
    Q_OBJECT

private slots:
    void readBack_data();
    void readBack();
    void wordsAreTheCheckersReasons();
};

void TestTaxCodeDefect::readBack_data() {
    QTest::addColumn<int>("defect");
    QTest::addColumn<int>("person");
    const char* const persons[] = {"a man", "a woman", "a woman of both centuries"};
    for (int kind = 0; kind <= CodeDefectKinds; ++kind) {
        for (int person = 0; person < 3; ++person) {
            // The copy gives %s a terminated string, which a string_view does not promise.
            const std::string word(defectWord(static_cast<CodeDefect>(kind)));
            QTest::addRow("%s, %s", kind == 0 ? "none" : word.c_str(), persons[person])
                << kind << person;
        }
    }
}

// Each defect, over many draws, is read back with its own reason and no other, the row's other
// fields being its person's; and it changes the code only where its reason looks.
void TestTaxCodeDefect::readBack() {
    QFETCH(int, defect);
    QFETCH(int, person);
    // The order must match the names in readBack_data(). A tax code writes a woman's day of birth
    // plus 40, so the two women's days read 70 and 50 while the man's reads 05. The second person
    // also brings an apostrophe and an accent.
    const Person persons[] = {{"Rossi", "Mario", {1977, 3, 5}, "M"},
                              {"D'Angelo", "Noè", {1964, 11, 30}, "F"},
                              {"Re", "Anna Maria", {2004, 2, 10}, "F"}};
    const Person& who = persons[person];
    const auto kind = static_cast<CodeDefect>(defect);
    const TaxCodeBytes plain = codeOf(who);
    const FixtureRegister places;
    const DateValue today{2027, 1, 4};
    // Ten characters of yyyy-mm-dd and the terminating null.
    char birth[11];
    std::snprintf(birth, sizeof birth, "%04d-%02d-%02d", who.birth.year, who.birth.month,
                  who.birth.day);

    // With person below 3, defect * 3 + person differs for each row: defect 2 with person 1 adds
    // 7. Each row thus has its own draws, the same on every run.
    std::uint64_t state = 0x9e3779b97f4a7c15ULL + static_cast<std::uint64_t>(defect * 3 + person);
    for (int draw = 0; draw < 2000; ++draw) {
        const std::string_view place = placeFor(kind);
        const DefectiveCode code = withDefect(plain, kind, nextBits(state), place);
        const std::string text(code.view());
        // The row shows the place a place-date or place-later code names, as bulk rows do.
        const bool rowPlace = kind == CodeDefect::PlaceDate || kind == CodeDefect::PlaceLater;
        CodeCheck check = checkTaxCode(text, today, places);
        compareFields(check, RowFields{who.surname, who.givenName, birth, who.sex,
                                       rowPlace ? place : std::string_view("H501")});
        // Without --strict, a place that began after the birth date is valid, with its note.
        const bool later = kind == CodeDefect::PlaceLater;
        // Notes and fault are compared before judgeStrictly(), because that call turns the
        // place-later note into a fault.
        QCOMPARE(check.notes, std::uint8_t(later ? NotePlaceLater : 0));
        QCOMPARE(check.fault, later ? CodeFault::None : faultFor(kind));
        judgeStrictly(check);
        QVERIFY2(check.fault == faultFor(kind),
                 qPrintable(QString::fromStdString(text) + " is " +
                            QString::fromLatin1(faultWord(check.fault))));

        for (const char c : text)
            QVERIFY((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
        if (kind == CodeDefect::Length) {
            // A code of 15 or 17 characters has no fixed position for its check letter, so the
            // comparisons below do not apply to it.
            QVERIFY(code.size == 15 || code.size == 17);
            continue;
        }
        QCOMPARE(code.size, 16);
        int changed = 0;
        for (std::size_t i = 0; i < 15; ++i)
            changed += text[i] != plain[i] ? 1 : 0;
        if (kind == CodeDefect::Check) {
            QCOMPARE(changed, 0);
            QVERIFY(text[15] != plain[15]);
        } else {
            // The check letter is the first 15's own: the defect is the code's one fault.
            TaxCodeBytes bytes{};
            // The copy fits because the size was compared with 16 above.
            std::copy(text.begin(), text.end(), bytes.begin());
            QCOMPARE(text[15], checkLetterOf(bytes));
            QCOMPARE(changed > 0, kind != CodeDefect::None);
        }
    }
}

void TestTaxCodeDefect::wordsAreTheCheckersReasons() {
    for (int kind = 1; kind <= CodeDefectKinds; ++kind) {
        const auto defect = static_cast<CodeDefect>(kind);
        QCOMPARE(defectWord(defect), faultWord(faultFor(defect)));
    }
    QCOMPARE(defectWord(CodeDefect::None), std::string_view());
}

QTEST_APPLESS_MAIN(TestTaxCodeDefect)
#include "test_taxcode_defect.moc"
