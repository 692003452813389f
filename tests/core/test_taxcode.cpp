#include "core/taxcode.h"

#include <QFile>
#include <QStringList>
#include <QTest>

namespace {

constexpr DateValue k5Marzo1977{1977, 3, 5};

QString ToQ(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

std::u16string ToU(const QString& text) {
    return text.toStdU16String();
}

QString Codice(const QString& cognome, const QString& nome, const DateValue& data,
               const QString& sesso, const QString& provincia) {
    return ToQ(CalcoloCodFis(ToU(cognome), ToU(nome), data, ToU(sesso), ToU(provincia)));
}

// Long vector fields would drown the report, so only their start and length are shown.
QString Abbreviato(const QString& field) {
    constexpr qsizetype kShown = 40;
    if (field.size() <= kShown) {
        return QLatin1Char('"') + field + QLatin1Char('"');
    }
    return QStringLiteral("\"%1...\" (%2 units)").arg(field.left(kShown)).arg(field.size());
}

} // namespace

class TestTaxCode : public QObject {
    Q_OBJECT

private slots:
    void workedResults_data();
    void workedResults();
    void registryForms_data();
    void registryForms();
    void surnameCode_data();
    void surnameCode();
    void givenNameCode_data();
    void givenNameCode();
    void dateAndSex_data();
    void dateAndSex();
    void namesBeyond16BitPositions_data();
    void namesBeyond16BitPositions();
    void vectorFile();
};

// A person's five fields and the tax code expected of them.
void addCodeColumns() {
    QTest::addColumn<QString>("cognome");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<int>("anno");
    QTest::addColumn<int>("mese");
    QTest::addColumn<int>("giorno");
    QTest::addColumn<QString>("sesso");
    QTest::addColumn<QString>("provincia");
    QTest::addColumn<QString>("atteso");
}

void TestTaxCode::workedResults_data() {
    addCodeColumns();

    QTest::newRow("Rossi Marco 5/3/1977 M H501") << "Rossi"
                                                 << "Marco" << 1977 << 3 << 5 << "M"
                                                 << "H501"
                                                 << "RSSMRC77C05H501S";
    QTest::newRow("Rossi Marco 5/3/1977 F H501") << "Rossi"
                                                 << "Marco" << 1977 << 3 << 5 << "F"
                                                 << "H501"
                                                 << "RSSMRC77C45H501W";
    QTest::newRow("Macchiarelli Giuseppe 1/6/2000 M H501") << "Macchiarelli"
                                                           << "Giuseppe" << 2000 << 6 << 1 << "M"
                                                           << "H501"
                                                           << "MCCGPP00H01H501J";
    QTest::newRow("Fattori Federico 25/12/1985 F H501") << "Fattori"
                                                        << "Federico" << 1985 << 12 << 25 << "F"
                                                        << "H501"
                                                        << "FTTFRC85T65H501I";
    QTest::newRow("Fo Al 31/1/1940 M H501") << "Fo"
                                            << "Al" << 1940 << 1 << 31 << "M"
                                            << "H501"
                                            << "FOXLAX40A31H501Q";
    QTest::newRow("D'Amico Leopoldo 9/8/1963 M H501") << "D'Amico"
                                                      << "Leopoldo" << 1963 << 8 << 9 << "M"
                                                      << "H501"
                                                      << "DMCLLD63M09H501P";
    QTest::newRow("empty cadastral code") << "Rossi"
                                          << "Marco" << 1977 << 3 << 5 << "M"
                                          << ""
                                          << "RSSMRC77C05Y";
    QTest::newRow("three-character cadastral code H50") << "Rossi"
                                                        << "Marco" << 1977 << 3 << 5 << "M"
                                                        << "H50"
                                                        << "RSSMRC77C05H50S";
    QTest::newRow("directory-miss marker cocco") << "Rossi"
                                                 << "Marco" << 1977 << 3 << 5 << "M"
                                                 << "cocco"
                                                 << "RSSMRC77C05coccoK";
    QTest::newRow("lower-case cadastral code h501") << "Rossi"
                                                    << "Marco" << 1977 << 3 << 5 << "M"
                                                    << "h501"
                                                    << "RSSMRC77C05h501O";
    QTest::newRow("five-character cadastral code H501X") << "Rossi"
                                                         << "Marco" << 1977 << 3 << 5 << "M"
                                                         << "H501X"
                                                         << "RSSMRC77C05H501XS";
}

void TestTaxCode::workedResults() {
    QFETCH(QString, cognome);
    QFETCH(QString, nome);
    QFETCH(int, anno);
    QFETCH(int, mese);
    QFETCH(int, giorno);
    QFETCH(QString, sesso);
    QFETCH(QString, provincia);
    QFETCH(QString, atteso);

    const QString codice = Codice(cognome, nome, DateValue{anno, mese, giorno}, sesso, provincia);
    QCOMPARE(codice, atteso);
    QCOMPARE(codice.size(), 11 + provincia.size() + 1);
}

// The forms of names that the tax code's rules treat specially, as the registry reads them: a
// letter with a diacritic counts as its base letter (plainAccents), apostrophes and spaces are
// skipped, short names are padded with X, and a given name of four or more consonants takes the
// first, third and fourth.
void TestTaxCode::registryForms_data() {
    addCodeColumns();

    QTest::newRow("D'Angelo Nicolò: apostrophe in the surname, accented vowel past the code")
        << "D'Angelo"
        << "Nicolò" << 1961 << 2 << 14 << "M"
        << "F205"
        << "DNGNCL61B14F205J";
    QTest::newRow("De Luca Noè: space in the surname, accented vowel in the code")
        << "De Luca"
        << "Noè" << 1975 << 7 << 1 << "M"
        << "H501"
        << "DLCNOE75L01H501T";
    QTest::newRow("Dell'Acqua Francesca: apostrophe and double letters, four consonants, woman")
        << "Dell'Acqua"
        << "Francesca" << 1983 << 12 << 25 << "F"
        << "L219"
        << "DLLFNC83T65L219M";
    QTest::newRow("Giuffrè Mosè: accented vowel at the end of both names")
        << "Giuffrè"
        << "Mosè" << 1950 << 1 << 31 << "M"
        << "G273"
        << "GFFMSO50A31G273J";
    QTest::newRow("Fo Ida: fewer than three consonants in both, woman")
        << "Fo"
        << "Ida" << 1999 << 10 << 5 << "F"
        << "A662"
        << "FOXDIA99R45A662Z";
    QTest::newRow("Gioè ZOÈ: accented capitals, 29 February, woman")
        << "Gioè"
        << "ZOÈ" << 2000 << 2 << 29 << "F"
        << "H501"
        << "GIOZOE00B69H501S";
    QTest::newRow("Rossi Gianfranco: five consonants in the given name")
        << "Rossi"
        << "Gianfranco" << 1944 << 5 << 9 << "M"
        << "H501"
        << "RSSGFR44E09H501H";
    QTest::newRow("Hoxha Ilir: born abroad: a state's Z code") << "Hoxha"
                                                               << "Ilir" << 1970 << 3 << 3 << "M"
                                                               << "Z100"
                                                               << "HXHLRI70C03Z100J";
    QTest::newRow("D'Alessandro Maria Grazia: space in the given name")
        << "D'Alessandro"
        << "Maria Grazia" << 1966 << 11 << 30 << "F"
        << "A794"
        << "DLSMGR66S70A794U";
    QTest::newRow("Re Bò: one consonant each, accented vowel padded with X")
        << "Re"
        << "Bò" << 1941 << 6 << 1 << "M"
        << "E400"
        << "REXBOX41H01E400J";
    QTest::newRow("Dè Oè: no consonant in the given name, a ceased state")
        << "Dè"
        << "Oè" << 1990 << 8 << 20 << "F"
        << "Z118"
        << "DEXOEX90M60Z118R";
    QTest::newRow("Ștefănescu Ionuț: Romanian comma below and breve")
        << "Ștefănescu"
        << "Ionuț" << 1990 << 1 << 1 << "M"
        << "Z129"
        << "STFNTI90A01Z129T";
    QTest::newRow("Muñoz Íñigo: a tilde on a consonant") << "Muñoz"
                                                         << "Íñigo" << 1985 << 8 << 20 << "M"
                                                         << "Z131"
                                                         << "MNZNGI85M20Z131H";
    QTest::newRow("Wałęsa Paweł: Polish l with stroke, o gonek")
        << "Wałęsa"
        << "Paweł" << 1988 << 5 << 15 << "M"
        << "Z127"
        << "WLSPWL88E15Z127F";
    QTest::newRow("Dvořáková Kateřina: Czech caron, woman") << "Dvořáková"
                                                            << "Kateřina" << 1970 << 2 << 5 << "F"
                                                            << "Z156"
                                                            << "DVRKRN70B45Z156Q";
    QTest::newRow("Yıldız Işık: Turkish dotless i") << "Yıldız"
                                                    << "Işık" << 1980 << 4 << 10 << "M"
                                                    << "Z243"
                                                    << "YLDSKI80D10Z243J";
    QTest::newRow("Đurić Željko: Croatian d with stroke, capitals")
        << "ĐURIĆ"
        << "ŽELJKO" << 1975 << 6 << 5 << "M"
        << "Z149"
        << "DRCZJK75H05Z149F";
}

void TestTaxCode::registryForms() {
    QFETCH(QString, cognome);
    QFETCH(QString, nome);
    QFETCH(int, anno);
    QFETCH(int, mese);
    QFETCH(int, giorno);
    QFETCH(QString, sesso);
    QFETCH(QString, provincia);
    QFETCH(QString, atteso);

    const auto plain = [](const QString& name) {
        const std::u16string text = plainAccents(
            std::u16string_view(reinterpret_cast<const char16_t*>(name.utf16()), name.size()));
        return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
    };
    QCOMPARE(Codice(plain(cognome), plain(nome), DateValue{anno, mese, giorno}, sesso, provincia),
             atteso);
}

void TestTaxCode::surnameCode_data() {
    QTest::addColumn<QString>("cognome");
    QTest::addColumn<QString>("atteso");

    QTest::newRow("Macchiarelli: three consonants, vowels unused") << "Macchiarelli"
                                                                   << "MCC";
    QTest::newRow("Pari: two consonants then a vowel") << "Pari"
                                                       << "PRA";
    QTest::newRow("Fo: X filler") << "Fo"
                                  << "FOX";
    QTest::newRow("D'Amico: apostrophe skipped") << "D'Amico"
                                                 << "DMC";
    QTest::newRow("empty") << ""
                           << "XXX";
    QTest::newRow("rossi: lower case") << "rossi"
                                       << "RSS";
    QTest::newRow("De Luca: space skipped") << "De Luca"
                                            << "DLC";
    QTest::newRow("Bò: accented vowel skipped") << "Bò"
                                                << "BXX";
    QTest::newRow("Kyjw: J K W Y are consonants") << "Kyjw"
                                                  << "KYJ";
    QTest::newRow("Eo3a: vowels only, digit skipped") << "Eo3a"
                                                      << "EOA";
}

void TestTaxCode::surnameCode() {
    QFETCH(QString, cognome);
    QFETCH(QString, atteso);

    QCOMPARE(Codice(cognome, "Marco", k5Marzo1977, "M", "H501").left(3), atteso);
}

void TestTaxCode::givenNameCode_data() {
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("atteso");

    QTest::newRow("Federico: 1st, 3rd, 4th of four") << "Federico"
                                                     << "FRC";
    QTest::newRow("Giuseppe: GPP, not GSP") << "Giuseppe"
                                            << "GPP";
    QTest::newRow("Leopoldo") << "Leopoldo"
                              << "LLD";
    QTest::newRow("Riccardo") << "Riccardo"
                              << "RCR";
    QTest::newRow("Marco: exactly three") << "Marco"
                                          << "MRC";
    QTest::newRow("Luca: consonants then vowels") << "Luca"
                                                  << "LCU";
    QTest::newRow("Gino") << "Gino"
                          << "GNI";
    QTest::newRow("Al: X filler") << "Al"
                                  << "LAX";
    QTest::newRow("empty") << ""
                           << "XXX";
    QTest::newRow("Ugo: vowel before consonant") << "Ugo"
                                                 << "GUO";
    QTest::newRow("Gian Marco: five consonants across a space") << "Gian Marco"
                                                                << "GMR";
}

void TestTaxCode::givenNameCode() {
    QFETCH(QString, nome);
    QFETCH(QString, atteso);

    QCOMPARE(Codice("Rossi", nome, k5Marzo1977, "M", "H501").mid(3, 3), atteso);
}

void TestTaxCode::dateAndSex_data() {
    QTest::addColumn<int>("anno");
    QTest::addColumn<int>("mese");
    QTest::addColumn<int>("giorno");
    QTest::addColumn<QString>("sesso");
    QTest::addColumn<QString>("atteso");

    QTest::newRow("31/1/1940 M") << 1940 << 1 << 31 << "M"
                                 << "40A31";
    QTest::newRow("1/6/2000 M") << 2000 << 6 << 1 << "M"
                                << "00H01";
    QTest::newRow("31/5/1977 F") << 1977 << 5 << 31 << "F"
                                 << "77E71";
    QTest::newRow("9/12/9999 F") << 9999 << 12 << 9 << "F"
                                 << "99T49";
    QTest::newRow("5/3/0001 M: year padded") << 1 << 3 << 5 << "M"
                                             << "01C05";
    QTest::newRow("sex f") << 1977 << 3 << 5 << "f"
                           << "77C45";
    QTest::newRow("sex empty") << 1977 << 3 << 5 << ""
                               << "77C05";
    QTest::newRow("sex space F") << 1977 << 3 << 5 << " F"
                                 << "77C05";
    QTest::newRow("sex F space") << 1977 << 3 << 5 << "F "
                                 << "77C05";
    QTest::newRow("sex FF") << 1977 << 3 << 5 << "FF"
                            << "77C05";
    QTest::newRow("sex full-width F") << 1977 << 3 << 5 << "Ｆ"
                                      << "77C05";
}

void TestTaxCode::dateAndSex() {
    QFETCH(int, anno);
    QFETCH(int, mese);
    QFETCH(int, giorno);
    QFETCH(QString, sesso);
    QFETCH(QString, atteso);

    QCOMPARE(Codice("Rossi", "Marco", DateValue{anno, mese, giorno}, sesso, "H501").mid(6, 5),
             atteso);
}

// Names are scanned whole: letters past position 32767 count like any others.
void TestTaxCode::namesBeyond16BitPositions_data() {
    QTest::addColumn<QString>("cognome");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("atteso");

    QTest::newRow("consonants only after 40000 vowels")
        << QString(40000, u'A') + "RSS" << QString(40000, u'O') + "MRC"
        << "RSSMRC77C05H501S";
    QTest::newRow("vowels only, one consonant at the end")
        << QString(40000, u'A') << QString(40000, u'E') + "L"
        << "AAALEE77C05H501K";
    QTest::newRow("100000 non-letters")
        << QString(100000, u'\'') << QString(100000, u'.') << "XXXXXX77C05H501Y";
    QTest::newRow("40000 consonants")
        << QString(40000, u'B') << "GGG" + QString(40000, u'N') << "BBBGGN77C05H501T";
}

void TestTaxCode::namesBeyond16BitPositions() {
    QFETCH(QString, cognome);
    QFETCH(QString, nome);
    QFETCH(QString, atteso);

    QCOMPARE(Codice(cognome, nome, k5Marzo1977, "M", "H501"), atteso);
}

void TestTaxCode::vectorFile() {
    QFile file(QStringLiteral(LARVANTO_TEST_DATA "/taxcode.tsv"));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');

    int cases = 0;
    QStringList mismatches;
    // Line 1 is the header.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
        if (line.isEmpty() && i == lines.size() - 1) {
            break;
        }
        const qsizetype lineNumber = i + 1;
        const QStringList f = line.split(u'\t');
        if (f.size() != 8) {
            QFAIL(qPrintable(
                QStringLiteral("line %1: %2 fields, expected 8").arg(lineNumber).arg(f.size())));
        }
        bool anno = false;
        bool mese = false;
        bool giorno = false;
        const DateValue data{f[2].toInt(&anno), f[3].toInt(&mese), f[4].toInt(&giorno)};
        if (!anno || !mese || !giorno) {
            QFAIL(qPrintable(QStringLiteral("line %1: bad date fields").arg(lineNumber)));
        }
        ++cases;
        const QString codice = Codice(f[0], f[1], data, f[5], f[6]);
        if (codice != f[7]) {
            mismatches << QStringLiteral("line %1: surname %2, given name %3, date %4/%5/%6, "
                                         "sex %7, cadastral code %8: got %9, expected %10")
                              .arg(lineNumber)
                              .arg(Abbreviato(f[0]), Abbreviato(f[1]), f[4], f[3], f[2],
                                   Abbreviato(f[5]), Abbreviato(f[6]), Abbreviato(codice),
                                   Abbreviato(f[7]));
        }
    }
    QVERIFY2(cases > 0, "the vector file holds no cases");
    QVERIFY2(
        mismatches.isEmpty(),
        qPrintable(QStringLiteral("%1 of %2 cases differ:\n").arg(mismatches.size()).arg(cases) +
                   mismatches.join(u'\n')));
}

QTEST_GUILESS_MAIN(TestTaxCode)
#include "test_taxcode.moc"
