#include "bulk/person_format.h"

#include <QTest>

#include <cstring>
#include <vector>

namespace {

std::u16string u16(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), text.size());
}

// Rossi Marco, 5 March 1977, mobile 328-1234567, Via Praga 7, born where the pair "aa" leads.
Person fixturePerson(const BirthplaceTable& table, const QString& taxCode) {
    Person person;
    person.surname = {10, surnameAt(10)};
    person.givenName = {1, givenNameAt(1)};
    person.birthDate = {5, 3, 1977};
    person.letters.sceltaLettera1 = 1;
    person.letters.sceltaLettera2 = 1;
    person.birthplace = table.at(1, 1);
    person.mobile.text = u"328-1234567";
    person.residence = {3, streetAt(3), 7};
    person.taxCode = u16(taxCode);
    return person;
}

OutputFormat formatNamed(const QString& name) {
    return *parseFormat(name.toStdString());
}

} // namespace

class TestPersonFormat : public QObject {
    Q_OBJECT

private slots:
    void row_data();
    void row();
    void rowStaysWithinItsRoom_data();
    void rowStaysWithinItsRoom();
    void runFrame_data();
    void runFrame();
};

void TestPersonFormat::row_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("taxCode");
    QTest::addColumn<bool>("first");
    QTest::addColumn<QByteArray>("expected");

    const QString plainCode = "RSSMRC77C05A001Q";
    QTest::newRow("csv plain") << "csv"
                               << "Abano Terme"
                               << "A001" << plainCode << true
                               << QByteArray("Rossi,Marco,1977-03-05,M,Abano Terme,PD,A001,"
                                             "328-1234567,Abano Terme - Via Praga 7,"
                                             "RSSMRC77C05A001Q\r\n");
    QTest::newRow("csv comma quotes the name and the address")
        << "csv"
        << "Abano, Terme"
        << "A001" << plainCode << true
        << QByteArray("Rossi,Marco,1977-03-05,M,\"Abano, Terme\",PD,A001,328-1234567,"
                      "\"Abano, Terme - Via Praga 7\",RSSMRC77C05A001Q\r\n");
    QTest::newRow("csv quote doubled")
        << "csv"
        << "Abano \"Terme\""
        << "A001" << plainCode << true
        << QByteArray("Rossi,Marco,1977-03-05,M,\"Abano \"\"Terme\"\"\",PD,A001,328-1234567,"
                      "\"Abano \"\"Terme\"\" - Via Praga 7\",RSSMRC77C05A001Q\r\n");
    QTest::newRow("csv comma in the code quotes code and tax code")
        << "csv"
        << "Abano"
        << "A,01"
        << "RSSMRC77C05A,01X" << true
        << QByteArray("Rossi,Marco,1977-03-05,M,Abano,PD,\"A,01\",328-1234567,"
                      "Abano - Via Praga 7,\"RSSMRC77C05A,01X\"\r\n");
    QTest::newRow("csv non-ASCII as UTF-8")
        << "csv" << QString::fromUtf8("Agliè") << QString::fromUtf8("Ä074")
        << QString::fromUtf8("RSSMRC77C05Ä074X") << true
        << QByteArray("Rossi,Marco,1977-03-05,M,Agli\xc3\xa8,PD,\xc3\x84"
                      "074,328-1234567,Agli\xc3\xa8 - Via Praga 7,RSSMRC77C05\xc3\x84"
                      "074X\r\n");
    QTest::newRow("tsv") << "tsv"
                         << "Abano, Terme"
                         << "A001" << plainCode << true
                         << QByteArray("Rossi\tMarco\t1977-03-05\tM\tAbano, Terme\tPD\tA001\t"
                                       "328-1234567\tAbano, Terme - Via Praga 7\t"
                                       "RSSMRC77C05A001Q\n");
    QTest::newRow("jsonl escapes quote and backslash")
        << "jsonl"
        << "A\"b\\c"
        << "A001" << plainCode << true
        << QByteArray("{\"surname\":\"Rossi\",\"given_name\":\"Marco\",\"birth_date\":"
                      "\"1977-03-05\",\"sex\":\"M\",\"birthplace\":\"A\\\"b\\\\c\",\"province\":"
                      "\"PD\",\"cadastral_code\":\"A001\",\"mobile\":\"328-1234567\",\"address\":"
                      "\"A\\\"b\\\\c - Via Praga 7\",\"tax_code\":\"RSSMRC77C05A001Q\"}\n");
    const QByteArray object =
        "{\"surname\":\"Rossi\",\"given_name\":\"Marco\",\"birth_date\":\"1977-03-05\",\"sex\":"
        "\"M\",\"birthplace\":\"Abano\",\"province\":\"PD\",\"cadastral_code\":\"A001\","
        "\"mobile\":\"328-1234567\",\"address\":\"Abano - Via Praga 7\",\"tax_code\":"
        "\"RSSMRC77C05A001Q\"}";
    QTest::newRow("json first row") << "json"
                                    << "Abano"
                                    << "A001" << plainCode << true << object;
    QTest::newRow("json later row") << "json"
                                    << "Abano"
                                    << "A001" << plainCode << false << QByteArray(",\n" + object);
}

void TestPersonFormat::row() {
    QFETCH(QString, format);
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(QString, taxCode);
    QFETCH(bool, first);
    QFETCH(QByteArray, expected);

    BirthplaceTable table;
    table.set(1, 1, larvanto::MunicipalityRecord{u16(name), u"PD", u16(code)});
    const PersonFormatter formatter(formatNamed(format), table);
    std::string out;
    formatter.appendRow(out, fixturePerson(table, taxCode), first);
    QCOMPARE(QByteArray::fromStdString(out), expected);
}

void TestPersonFormat::rowStaysWithinItsRoom_data() {
    QTest::addColumn<QString>("format");
    for (const char* format : {"csv", "tsv", "json", "jsonl"}) {
        QTest::newRow(format) << format;
    }
}

void TestPersonFormat::rowStaysWithinItsRoom() {
    // The longest fields the directory check lets through, made of the character each format
    // escapes most, and the longest pool entries: no byte may land past the row's room.
    QFETCH(QString, format);
    const std::u16string quotes(256, u'"');
    BirthplaceTable table;
    table.set(1, 1, larvanto::MunicipalityRecord{quotes, quotes, quotes});
    const PersonFormatter formatter(formatNamed(format), table);
    Person person = fixturePerson(table, QString(12 + 256, u'"'));
    person.surname = {9, surnameAt(9)};     // Macchiarelli
    person.givenName = {4, givenNameAt(4)}; // Giuseppe
    person.residence = {14, streetAt(14), 200};

    constexpr char guard = '\x5a';
    std::vector<char> buffer(formatter.rowRoom() + 64, guard);
    char* end = formatter.writeRow(buffer.data(), person, false);
    QVERIFY(end > buffer.data());
    QVERIFY(std::size_t(end - buffer.data()) <= formatter.rowRoom());
    for (std::size_t i = formatter.rowRoom(); i < buffer.size(); ++i) {
        QCOMPARE(buffer[i], guard);
    }
}

void TestPersonFormat::runFrame_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("header");
    QTest::addColumn<QByteArray>("prologue");
    QTest::addColumn<QByteArray>("epilogue");
    const QByteArray names =
        "surname,given_name,birth_date,sex,birthplace,province,cadastral_code,mobile,address,"
        "tax_code";
    QTest::newRow("csv") << "csv" << true << QByteArray(names + "\r\n") << QByteArray();
    QTest::newRow("csv --no-header") << "csv" << false << QByteArray() << QByteArray();
    QTest::newRow("tsv") << "tsv" << true << QByteArray(QByteArray(names).replace(',', '\t') + "\n")
                         << QByteArray();
    QTest::newRow("tsv --no-header") << "tsv" << false << QByteArray() << QByteArray();
    QTest::newRow("json") << "json" << true << QByteArray("[\n") << QByteArray("\n]\n");
    QTest::newRow("json --no-header")
        << "json" << false << QByteArray("[\n") << QByteArray("\n]\n");
    QTest::newRow("jsonl") << "jsonl" << true << QByteArray() << QByteArray();
}

void TestPersonFormat::runFrame() {
    QFETCH(QString, format);
    QFETCH(bool, header);
    QFETCH(QByteArray, prologue);
    QFETCH(QByteArray, epilogue);
    const PersonFormatter formatter(formatNamed(format), BirthplaceTable{});
    QCOMPARE(QByteArray::fromStdString(formatter.prologue(header)), prologue);
    QCOMPARE(QByteArray::fromStdString(formatter.epilogue()), epilogue);
}

QTEST_APPLESS_MAIN(TestPersonFormat)
#include "test_person_format.moc"
