#include "core/omocode.h"
#include "core/taxcode_check.h"

#include <QTest>

#include <map>
#include <string>

namespace {

struct Life {
    PlaceRegister::Place place;
    DateValue begin; // the first day it existed
    DateValue end;   // the first day it no longer did
};

bool before(const DateValue& a, const DateValue& b) {
    return a.year != b.year     ? a.year < b.year
           : a.month != b.month ? a.month < b.month
                                : a.day < b.day;
}

// A few places with the lives the registry gives them.
class FixtureRegister : public PlaceRegister {
public:
    FixtureRegister() {
        lives_["H501"] = {{"Roma", "RM", false}, {1884, 9, 11}, {9999, 12, 31}};
        lives_["M272"] = {{"Ciampino", "RM", false}, {1974, 10, 15}, {9999, 12, 31}};
        lives_["M420"] = {{"Lu e Cuccaro Monferrato", "AL", false}, {2019, 2, 1}, {9999, 12, 31}};
        lives_["Z118"] = {{"Jugoslavia", "EE", true}, {1861, 1, 1}, {2004, 1, 1}};
        lives_["A002"] = {{"Abbadia Sopra Adda", "CO", false}, {1863, 2, 23}, {1928, 3, 7}};
        // A code the agency holds for a state, with no dates.
        lives_["Z143"] = {{"Uzbekistan", "EE", true, true}, {1, 1, 1}, {9999, 12, 31}};
    }
    std::optional<Place> find(std::string_view code) const override {
        const auto found = lives_.find(std::string(code));
        if (found == lives_.end())
            return std::nullopt;
        return found->second.place;
    }
    bool existedOn(std::string_view code, const DateValue& date) const override {
        const Life& life = lives_.at(std::string(code));
        return !before(date, life.begin) && before(date, life.end);
    }
    bool existedAfter(std::string_view code, const DateValue& date,
                      const DateValue& today) const override {
        const Life& life = lives_.at(std::string(code));
        return before(date, life.begin) && !before(today, life.begin);
    }

private:
    std::map<std::string, Life> lives_;
};

QString dateText(const DateValue& date) {
    return QString::asprintf("%04d-%02d-%02d", date.year, date.month, date.day);
}

// The reason and the notes in brackets, then what the code says when its form is right: sex,
// birth dates, place, omocode level and plain code.
QString summary(const CodeCheck& check) {
    QString text = QString::fromLatin1(faultWord(check.fault));
    std::string notes;
    appendNoteWords(notes, check.notes);
    if (!notes.empty())
        text += " [" + QString::fromStdString(notes) + "]";
    if (check.provisional)
        return text + " " + QString::fromLatin1(check.plain.data(), 11);
    if (!check.read)
        return text;
    text += check.female ? " F" : " M";
    for (int i = 0; i < check.dateCount; ++i)
        text += " " + dateText(check.dates[static_cast<std::size_t>(i)]);
    text += " " + QString::fromLatin1(check.placeCode());
    if (check.place)
        text += " " + QString::fromUtf8(check.place->name) + " (" +
                QString::fromUtf8(check.place->province) + ")";
    text += QString(" level %1 ").arg(check.level);
    text += QString::fromLatin1(check.plain.data(), 16);
    return text;
}

DateValue readToday(const QString& text) {
    const QStringList parts = text.split('-');
    return {parts[0].toInt(), parts[1].toInt(), parts[2].toInt()};
}

} // namespace

class TestTaxCodeCheck : public QObject {
    Q_OBJECT

private slots:
    void reasons_data();
    void reasons();
    void omocodeLevels_data();
    void omocodeLevels();
    void everyOmocodeForm_data();
    void everyOmocodeForm();
    void rowFields_data();
    void rowFields();
    void rowDateShown_data();
    void rowDateShown();
};

void TestTaxCodeCheck::reasons_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("today");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("strict"); // the result under judgeStrictly

    const QString today = "2026-06-15";
    // Without notes a code's result is the same under both levels.
    const auto row = [&](const char* name, const QByteArray& input, const QString& expected,
                         const QString& on = QString(), const QString& strict = QString()) {
        QTest::newRow(name) << input << (on.isEmpty() ? today : on) << expected
                            << (strict.isEmpty() ? expected.section(' ', 0, 0) : strict);
    };
    const auto noted = [&](const char* name, const QByteArray& input, const QString& expected,
                           const QString& strict, const QString& on = QString()) {
        row(name, input, expected, on, strict);
    };
    row("valid", "RSSMRC77C05H501S", "valid M 1977-03-05 H501 Roma (RM) level 0 RSSMRC77C05H501S");
    row("valid woman", "RSSMRC77C45H501W",
        "valid F 1977-03-05 H501 Roma (RM) level 0 RSSMRC77C45H501W");
    row("lower case and spaces around", "  rssmrc77c05h501s\t",
        "valid M 1977-03-05 H501 Roma (RM) level 0 RSSMRC77C05H501S");
    row("both centuries remain", "RSSMRC05C05H501A",
        "valid M 1905-03-05 2005-03-05 H501 Roma (RM) level 0 RSSMRC05C05H501A");
    row("the earlier century before the place", "BNCLCU05C05M272D",
        "valid M 2005-03-05 M272 Ciampino (RM) level 0 BNCLCU05C05M272D");
    row("the later century after today", "BNCLCU80C05M272Q",
        "valid M 1980-03-05 M272 Ciampino (RM) level 0 BNCLCU80C05M272Q");
    row("a state that ended", "RSSMRC10L44Z118S",
        "valid F 1910-07-04 Z118 Jugoslavia (EE) level 0 RSSMRC10L44Z118S");
    row("29 February of 2000, not 1900", "RSSMRC00B29H501A",
        "valid M 2000-02-29 H501 Roma (RM) level 0 RSSMRC00B29H501A");
    row("the later century kept once today is past it", "RSSMRC95C05H501U",
        "valid M 1995-03-05 2095-03-05 H501 Roma (RM) level 0 RSSMRC95C05H501U", "2100-01-01");
    // 2105 is before today too, but a two-digit year stands for 19yy and 20yy only.
    row("no third century", "RSSMRC05C05H501A",
        "valid M 1905-03-05 2005-03-05 H501 Roma (RM) level 0 RSSMRC05C05H501A", "2200-01-01");

    row("too-long", QByteArray(1025, 'A'), "too-long");
    row("too-long counts the spaces", "RSSMRC77C05H501S" + QByteArray(1009, ' '), "too-long");
    row("1024 bytes with spaces", "RSSMRC77C05H501S" + QByteArray(1008, ' '),
        "valid M 1977-03-05 H501 Roma (RM) level 0 RSSMRC77C05H501S");
    row("length: 15", "RSSMRC77C05H501", "length");
    row("length: 17", "RSSMRC77C05H501SS", "length");
    row("length: empty", "", "length");
    row("length: spaces only", "   ", "length");
    row("length: 15 characters in 16 bytes", "RSSMRC77C05H50\xc3\xa9", "length");
    row("character: 16 characters, one not ASCII", "RSSMRC77C05H501\xc3\xa9", "character");
    row("character: a byte of no UTF-8", "RSSMRC77C05H501\xff", "character");
    row("character: NUL", QByteArray("RSSMRC77C05H501\0", 16), "character");
    row("character: a digit in the surname", "R5SMRC77C05H501S", "character");
    row("character: a tab inside", "RSSMRC77\tC05H501", "character");
    row("character: a letter of no digit", "RSSMRC7AC05H501S", "character");
    row("character: a digit for the check letter", "RSSMRC77C05H5011", "character");
    noted("omocode-order: a letter left of a digit", "RSSMRCT7C05H501P",
          "valid [omocode-order] M 1977-03-05 H501 Roma (RM) level 1 RSSMRC77C05H501S",
          "omocode-order");
    noted("omocode-order: only the second digit from the right", "RSSMRC77C05H5L1D",
          "valid [omocode-order] M 1977-03-05 H501 Roma (RM) level 1 RSSMRC77C05H501S",
          "omocode-order");
    noted("omocode-order with a wrong check letter", "RSSMRCT7C05H501S",
          "check [omocode-order] M 1977-03-05 H501 Roma (RM) level 1 RSSMRC77C05H501S", "check");
    row("month", "RSSMRC77F05H501A", "month");
    row("day 32", "RSSMRC77C32H501N", "day");
    row("day 00", "RSSMRC77C00H501G", "day");
    row("day 40", "RSSMRC77C40H501K", "day");
    row("day 72", "RSSMRC77C72H501R", "day");
    row("date: 30 February", "RSSMRC77B30H501E", "date M H501 Roma (RM) level 0 RSSMRC77B30H501E");
    row("date: 29 February of 1901 and 2001", "RSSMRC01B29H501B",
        "date M H501 Roma (RM) level 0 RSSMRC01B29H501B");
    row("future", "RSSMRC95C05H501U", "future M H501 Roma (RM) level 0 RSSMRC95C05H501U",
        "1990-01-01");
    row("place never was", "RSSMRC77C05Z999W", "place M 1977-03-05 Z999 level 0 RSSMRC77C05Z999W");
    row("place: a letter no code has", "RSSMRC77C05Q501B",
        "place M 1977-03-05 Q501 level 0 RSSMRC77C05Q501B");
    noted("place-later: 1960 before it, 2060 after today", "BNCLCU60C05M272M",
          "valid [place-later] M 1960-03-05 M272 Ciampino (RM) level 0 BNCLCU60C05M272M",
          "place-later");
    row("place-date: before it, and it began only after today", "BNCLCU60C05M272M",
        "place-date M 1960-03-05 M272 Ciampino (RM) level 0 BNCLCU60C05M272M", "1970-01-01");
    row("place-date: ended before 1950, 2050 after today", "RSSMRC50C05A002T",
        "place-date M 1950-03-05 A002 Abbadia Sopra Adda (CO) level 0 RSSMRC50C05A002T");
    row("place-date: ended before 2010, existed in 1910", "RSSMRC10C05A002G",
        "valid M 1910-03-05 A002 Abbadia Sopra Adda (CO) level 0 RSSMRC10C05A002G");
    noted("agency-code: a state the register lacks", "RSSMRC77C05Z143I",
          "valid [agency-code] M 1977-03-05 Z143 Uzbekistan (EE) level 0 RSSMRC77C05Z143I",
          "agency-code");
    noted("agency-code and omocode-order", "RSSMRCT7C05Z143F",
          "valid [omocode-order agency-code] M 1977-03-05 Z143 Uzbekistan (EE) level 1 "
          "RSSMRC77C05Z143I",
          "omocode-order");
    noted("agency-code of an omocode", "RSSMRC77C05Z14PE",
          "valid [agency-code] M 1977-03-05 Z143 Uzbekistan (EE) level 1 RSSMRC77C05Z143I",
          "agency-code");
    noted("provisional", "12345670017", "valid [provisional] 12345670017", "provisional");
    noted("provisional: spaces around, an office of the agency", " 12345671205 ",
          "valid [provisional] 12345671205", "provisional");
    noted("provisional: a wrong check digit", "12345670018", "check [provisional] 12345670017",
          "check");
    noted("provisional: no office 101", "12345671015", "place [provisional] 12345671015", "place");
    noted("provisional: a serial number of zeros", "00000000018",
          "character [provisional] 00000000018", "character");
    row("length: 11 characters, one a letter", "1234567001A", "length");
    row("length: 12 digits", "123456700170", "length");
    row("place-date: begun in 2019, 19 is 2019", "BNCLCU19C05M420B",
        "valid M 2019-03-05 M420 Lu e Cuccaro Monferrato (AL) level 0 BNCLCU19C05M420B");
    row("place-date: begun in 2019, before it on that day", "BNCLCU19C05M420B",
        "place-date M 1919-03-05 M420 Lu e Cuccaro Monferrato (AL) level 0 BNCLCU19C05M420B",
        "2019-01-31");
    row("check", "RSSMRC77C05H501T", "check M 1977-03-05 H501 Roma (RM) level 0 RSSMRC77C05H501S");
    row("check of an omocode", "RSSMRC77C05H50MS",
        "check M 1977-03-05 H501 Roma (RM) level 1 RSSMRC77C05H501S");
    row("the first reason: day before check", "RSSMRC77C32H501A", "day");
    row("the first reason: place before check", "RSSMRC77C05Z999A",
        "place M 1977-03-05 Z999 level 0 RSSMRC77C05Z999W");
}

void TestTaxCodeCheck::reasons() {
    QFETCH(QByteArray, input);
    QFETCH(QString, today);
    QFETCH(QString, expected);
    QFETCH(QString, strict);
    const FixtureRegister places;
    CodeCheck check = checkTaxCode(std::string_view(input.constData(), std::size_t(input.size())),
                                   readToday(today), places);
    QCOMPARE(summary(check), expected);
    judgeStrictly(check);
    QCOMPARE(QString::fromLatin1(faultWord(check.fault)), strict);
}

void TestTaxCodeCheck::omocodeLevels_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("code");
    // Worked out by hand from the registry's rule: digits replaced from the right.
    const char* const codes[] = {"RSSMRC77C05H501S", "RSSMRC77C05H50MK", "RSSMRC77C05H5LMV",
                                 "RSSMRC77C05HRLMQ", "RSSMRC77C0RHRLML", "RSSMRC77CLRHRLMW",
                                 "RSSMRC7TCLRHRLMI", "RSSMRCTTCLRHRLMF"};
    for (int level = 0; level <= MaxOmocodeLevel; ++level)
        QTest::addRow("level %d", level) << level << QString::fromLatin1(codes[level]);
}

// Each level of one code, made and read back.
void TestTaxCodeCheck::omocodeLevels() {
    QFETCH(int, level);
    QFETCH(QString, code);
    TaxCodeBytes plain;
    std::copy_n("RSSMRC77C05H501S", 16, plain.begin());
    const TaxCodeBytes made = omocode(plain, level);
    QCOMPARE(QString::fromLatin1(made.data(), 16), code);

    const FixtureRegister places;
    const QByteArray bytes = code.toLatin1();
    const CodeCheck check =
        checkTaxCode(std::string_view(bytes.constData(), 16), {2026, 6, 15}, places);
    QCOMPARE(summary(check),
             QString("valid M 1977-03-05 H501 Roma (RM) level %1 RSSMRC77C05H501S").arg(level));
}

void TestTaxCodeCheck::everyOmocodeForm_data() {
    QTest::addColumn<int>("letters"); // bit i: place OmocodePlaces[i] holds its letter
    for (int letters = 0; letters < 1 << MaxOmocodeLevel; ++letters)
        QTest::addRow("letters %02x", letters) << letters;
}

// Each of the 128 ways to write some of the seven digits of one code as letters is valid, read
// back to the plain code; those that are not the usual right-to-left order carry the note
// omocode-order (and fail under --strict), and the same form with another check letter is check.
void TestTaxCodeCheck::everyOmocodeForm() {
    QFETCH(int, letters);
    TaxCodeBytes code;
    std::copy_n("RSSMRC77C05H501S", 16, code.begin());
    int level = 0;
    for (int i = 0; i < MaxOmocodeLevel; ++i) {
        if ((letters >> i & 1) != 0) {
            char& c = code[OmocodePlaces[static_cast<std::size_t>(i)]];
            c = OmocodeLetters[static_cast<std::size_t>(c - '0')];
            ++level;
        }
    }
    code[15] = checkLetterOf(code);
    // The usual order gives 0, 1, 3, 7, ...: the rightmost places first.
    const bool usual = (letters & (letters + 1)) == 0;

    const FixtureRegister places;
    CodeCheck check = checkTaxCode(std::string_view(code.data(), 16), {2026, 6, 15}, places);
    QCOMPARE(summary(check), QString("valid%1 M 1977-03-05 H501 Roma (RM) level %2 "
                                     "RSSMRC77C05H501S")
                                 .arg(usual ? "" : " [omocode-order]")
                                 .arg(level));
    judgeStrictly(check);
    QCOMPARE(QString::fromLatin1(faultWord(check.fault)), usual ? "valid" : "omocode-order");

    code[15] = code[15] == 'A' ? 'B' : 'A';
    QCOMPARE(
        faultWord(checkTaxCode(std::string_view(code.data(), 16), {2026, 6, 15}, places).fault),
        std::string_view("check"));
}

void TestTaxCodeCheck::rowFields_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>(
        "fields"); // surname, given name, birth date, sex, place; "-": no column
    QTest::addColumn<QString>("expected");

    const QString rossi = "RSSMRC77C05H501S";
    const auto row = [](const char* name, const QString& code, const QStringList& fields,
                        const char* expected) {
        QTest::newRow(name) << code << fields << QString(expected);
    };
    row("all fields agree", rossi, {"Rossi", "Marco", "1977-03-05", "M", "H501"}, "valid");
    row("day first, lower case, spaces", rossi, {"rossi", "marco", " 5/3/1977", "m ", " h501 "},
        "valid");
    row("an omocode agrees with its person", "RSSMRC77C05H50MK",
        {"Rossi", "Marco", "1977-03-05", "M", "H501"}, "valid");
    row("no columns but the code", rossi, {"-", "-", "-", "-", "-"}, "valid");
    row("one of two centuries", "RSSMRC05C05H501A", {"Rossi", "Marco", "1905-03-05", "M", "H501"},
        "valid");
    row("surname", rossi, {"Bianchi", "Marco", "1977-03-05", "M", "H501"}, "surname");
    row("given name", rossi, {"Rossi", "Mario", "1977-03-05", "M", "H501"}, "given-name");
    row("birth date: another day", rossi, {"Rossi", "Marco", "1977-03-06", "M", "H501"},
        "birth-date");
    row("birth date: another century", rossi, {"Rossi", "Marco", "2077-03-05", "M", "H501"},
        "birth-date");
    row("birth date: no date", rossi, {"Rossi", "Marco", "5 March 1977", "M", "H501"},
        "birth-date");
    row("sex", rossi, {"Rossi", "Marco", "1977-03-05", "F", "H501"}, "sex");
    row("sex: empty", rossi, {"Rossi", "Marco", "1977-03-05", "", "H501"}, "sex");
    row("cadastral code", rossi, {"Rossi", "Marco", "1977-03-05", "M", "F205"}, "cadastral-code");
    row("the first field that differs", rossi, {"Rossi", "Mario", "1977-03-05", "F", "H501"},
        "given-name");
    row("letters beyond Latin-1 count as their letter: Romanian breve", "LAXMRC77C05H501J",
        {"Lă", "Marco", "-", "-", "-"}, "valid");
    row("letters beyond Latin-1: the breve's letter is not the X of a short name",
        "LXXMRC77C05H501G", {"Lă", "Marco", "-", "-", "-"}, "surname");
    row("a tilde on a consonant, Polish l with stroke", "MNZLSZ77C05H501I",
        {"Muñoz", "Łukasz", "-", "-", "-"}, "valid");
    row("the code's own fault comes first", "RSSMRC77C05H501T",
        {"Bianchi", "Marco", "1977-03-05", "M", "H501"}, "check");
    // 05 is 1905, before Ciampino began, or 2005: the row's date tells which.
    row("birth date before the place began", "BNCLCU05C05M272D",
        {"Bianchi", "Luca", "1905-03-05", "M", "M272"}, "valid [place-later]");
    row("birth date on which the place existed", "BNCLCU05C05M272D",
        {"Bianchi", "Luca", "2005-03-05", "M", "M272"}, "valid");
    row("birth date after the place ended", "RSSMRC10L44Z118S",
        {"Rossi", "Marco", "2010-07-04", "F", "Z118"}, "place-date");
    row("a provisional code tells nothing to hold the fields against", "12345670017",
        {"Rossi", "Marco", "1977-03-05", "M", "H501"}, "valid [provisional]");
}

void TestTaxCodeCheck::rowFields() {
    QFETCH(QString, code);
    QFETCH(QStringList, fields);
    QFETCH(QString, expected);
    std::vector<QByteArray> bytes;
    for (const QString& field : fields)
        bytes.push_back(field.toUtf8());
    const auto field = [&](std::size_t i) -> std::optional<std::string_view> {
        if (bytes[i] == "-")
            return std::nullopt;
        return std::string_view(bytes[i].constData(), std::size_t(bytes[i].size()));
    };
    const RowFields row{field(0), field(1), field(2), field(3), field(4)};
    const FixtureRegister places;
    const QByteArray codeBytes = code.toLatin1();
    CodeCheck check =
        checkTaxCode(std::string_view(codeBytes.constData(), std::size_t(codeBytes.size())),
                     {2026, 6, 15}, places);
    compareFields(check, row);
    QCOMPARE(summary(check).section(' ', 0, check.notes != 0 ? 1 : 0), expected);
    // Under --strict a row's note is its reason: "valid [place-later]" is place-later.
    judgeStrictly(check);
    const QString strict = expected.contains('[') ? expected.section('[', 1).chopped(1) : expected;
    QCOMPARE(QString::fromLatin1(faultWord(check.fault)), strict);
}

void TestTaxCodeCheck::rowDateShown_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("birthDate");
    QTest::addColumn<QString>("expected");
    QTest::newRow("both centuries stay shown")
        << "RSSMRC05C05H501A"
        << "1905-03-05"
        << "valid M 1905-03-05 2005-03-05 H501 Roma (RM) level 0 RSSMRC05C05H501A";
    QTest::newRow("the row's date before the place began is shown")
        << "BNCLCU05C05M272D"
        << "1905-03-05"
        << "valid [place-later] M 1905-03-05 M272 Ciampino (RM) level 0 BNCLCU05C05M272D";
    QTest::newRow("the date the place existed on")
        << "BNCLCU05C05M272D"
        << "2005-03-05"
        << "valid M 2005-03-05 M272 Ciampino (RM) level 0 BNCLCU05C05M272D";
}

// What a record shows of a row whose birth date is one of its code's.
void TestTaxCodeCheck::rowDateShown() {
    QFETCH(QString, code);
    QFETCH(QString, birthDate);
    QFETCH(QString, expected);
    const QByteArray codeBytes = code.toLatin1();
    const QByteArray dateBytes = birthDate.toLatin1();
    const FixtureRegister places;
    CodeCheck check =
        checkTaxCode(std::string_view(codeBytes.constData(), 16), {2026, 6, 15}, places);
    compareFields(check,
                  RowFields{std::nullopt, std::nullopt, std::string_view(dateBytes.constData(), 10),
                            std::nullopt, std::nullopt});
    QCOMPARE(summary(check), expected);
}

QTEST_APPLESS_MAIN(TestTaxCodeCheck)
#include "test_taxcode_check.moc"
