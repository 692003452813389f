#include "check/code_check.h"

#include <QTemporaryFile>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Two places, one with a name that csv must quote and json escape.
class TwoPlaces : public PlaceRegister {
public:
    std::optional<Place> find(std::string_view code) const override {
        if (code == "H501")
            return Place{"Roma", "RM", false};
        if (code == "A001")
            return Place{"Bova, \"Marina\"", "RC", false};
        return std::nullopt;
    }
    bool existedOn(std::string_view, const DateValue&) const override { return true; }
};

QByteArray records(OutputFormat format, bool header, const QList<QByteArray>& codes) {
    const TwoPlaces places;
    CheckWriter writer(format);
    std::string out;
    writer.prologue(out, header);
    for (const QByteArray& code : codes) {
        const std::string_view input(code.constData(), std::size_t(code.size()));
        writer.record(out, input, checkTaxCode(input, {2026, 6, 15}, places));
    }
    writer.epilogue(out);
    return QByteArray::fromStdString(out);
}

} // namespace

class TestCodeCheck : public QObject {
    Q_OBJECT

private slots:
    void formats_data();
    void formats();
    void codeAsRead_data();
    void codeAsRead();
    void lines_data();
    void lines();
};

void TestCodeCheck::formats_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("header");
    QTest::addColumn<QList<QByteArray>>("codes");
    QTest::addColumn<QByteArray>("expected");

    const QList<QByteArray> one{"RSSMRC77C05H501S"};
    QTest::newRow("tsv") << int(OutputFormat::Tsv) << true << one
                         << QByteArray("tax_code\tresult\tsex\tbirth_date\tbirthplace\tprovince\t"
                                       "cadastral_code\tomocode_level\tplain_code\n"
                                       "RSSMRC77C05H501S\tvalid\tM\t1977-03-05\tRoma\tRM\tH501\t0\t"
                                       "RSSMRC77C05H501S\n");
    QTest::newRow("tsv without header, nothing told of a short code")
        << int(OutputFormat::Tsv) << false << QList<QByteArray>{"RSSMRC77"}
        << QByteArray("RSSMRC77\tlength\t\t\t\t\t\t\t\n");
    QTest::newRow("csv: two centuries, a name in quotes, an omocode")
        << int(OutputFormat::Csv) << false << QList<QByteArray>{"RSSMRC05C45A00MD"}
        << QByteArray("RSSMRC05C45A00MD,valid,F,1905-03-05 2005-03-05,\"Bova, \"\"Marina\"\"\",RC,"
                      "A001,1,RSSMRC05C45A001L\r\n");
    QTest::newRow("csv header") << int(OutputFormat::Csv) << true << QList<QByteArray>{}
                                << QByteArray("tax_code,result,sex,birth_date,birthplace,province,"
                                              "cadastral_code,omocode_level,plain_code\r\n");
    QTest::newRow("csv: a code as read that holds a comma")
        << int(OutputFormat::Csv) << false << QList<QByteArray>{"a,b"}
        << QByteArray("\"A,B\",length,,,,,,,\r\n");
    QTest::newRow("jsonl: null for what the code does not tell, a place it never named")
        << int(OutputFormat::Jsonl) << true << QList<QByteArray>{"RSSMRC77C05Z999W", "x\\y"}
        << QByteArray("{\"tax_code\":\"RSSMRC77C05Z999W\",\"result\":\"place\",\"sex\":\"M\","
                      "\"birth_date\":\"1977-03-05\",\"birthplace\":null,\"province\":null,"
                      "\"cadastral_code\":\"Z999\",\"omocode_level\":0,"
                      "\"plain_code\":\"RSSMRC77C05Z999W\"}\n"
                      "{\"tax_code\":\"X\\\\Y\",\"result\":\"length\",\"sex\":null,"
                      "\"birth_date\":null,\"birthplace\":null,\"province\":null,"
                      "\"cadastral_code\":null,\"omocode_level\":null,\"plain_code\":null}\n");
    QTest::newRow("json: an array, escaped quotes")
        << int(OutputFormat::Json) << true << QList<QByteArray>{"RSSMRC77C05A001A", "1"}
        << QByteArray("[\n{\"tax_code\":\"RSSMRC77C05A001A\",\"result\":\"check\",\"sex\":\"M\","
                      "\"birth_date\":\"1977-03-05\",\"birthplace\":\"Bova, \\\"Marina\\\"\","
                      "\"province\":\"RC\",\"cadastral_code\":\"A001\",\"omocode_level\":0,"
                      "\"plain_code\":\"RSSMRC77C05A001Z\"},\n"
                      "{\"tax_code\":\"1\",\"result\":\"length\",\"sex\":null,\"birth_date\":null,"
                      "\"birthplace\":null,\"province\":null,\"cadastral_code\":null,"
                      "\"omocode_level\":null,\"plain_code\":null}\n]\n");
    QTest::newRow("json: no codes")
        << int(OutputFormat::Json) << true << QList<QByteArray>{} << QByteArray("[\n]\n");
}

void TestCodeCheck::formats() {
    QFETCH(int, format);
    QFETCH(bool, header);
    QFETCH(QList<QByteArray>, codes);
    QFETCH(QByteArray, expected);
    QCOMPARE(records(OutputFormat(format), header, codes), expected);
}

void TestCodeCheck::codeAsRead_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("shown");
    QTest::newRow("spaces and tabs around, lower case")
        << QByteArray(" \trssmrc77c05h501s  ") << QByteArray("RSSMRC77C05H501S");
    QTest::newRow("a tab inside") << QByteArray("RSS\tMRC") << QByteArray("RSS\\x09MRC");
    QTest::newRow("NUL") << QByteArray("A\0B", 3) << QByteArray("A\\x00B");
    QTest::newRow("not UTF-8") << QByteArray("caf\xe9") << QByteArray("CAF\\xe9");
    QTest::newRow("UTF-8 kept, only a-z upper-cased")
        << QByteArray("caf\xc3\xa9") << QByteArray("CAF\xc3\xa9");
    QTest::newRow("too long: its start") << QByteArray(2000, 'a') << QByteArray(32, 'A') + "...";
}

void TestCodeCheck::codeAsRead() {
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, shown);
    std::string out;
    appendCodeAsRead(out, std::string_view(input.constData(), std::size_t(input.size())));
    QCOMPARE(QByteArray::fromStdString(out), shown);
}

void TestCodeCheck::lines_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QList<QByteArray>>("expected");

    const QByteArray cut(MaxCodeInput + 1, 'x');
    QTest::newRow("LF, CR LF, empty lines, no LF at the end")
        << QByteArray("A\nB\r\n\n\r\nC") << QList<QByteArray>{"A", "B", "", "", "C"};
    QTest::newRow("nothing") << QByteArray() << QList<QByteArray>{};
    QTest::newRow("one LF") << QByteArray("\n") << QList<QByteArray>{""};
    QTest::newRow("NUL and bytes of no UTF-8 are bytes")
        << QByteArray("A\0B\xff\n", 5) << QList<QByteArray>{QByteArray("A\0B\xff", 4)};
    QTest::newRow("1024 bytes whole")
        << QByteArray(1024, 'x') + "\nB" << QList<QByteArray>{QByteArray(1024, 'x'), "B"};
    QTest::newRow("a line of 3 MiB, cut, then the next") << QByteArray(3 << 20, 'x') + "\nB\n"
                                                         << QList<QByteArray>{cut, "B"};
    QTest::newRow("a last line of 3 MiB without LF")
        << "A\n" + QByteArray(3 << 20, 'x') << QList<QByteArray>{"A", cut};
    QTest::newRow("a long line that ends in a CR")
        << QByteArray(5000, 'x') + "\r\nB" << QList<QByteArray>{cut, "B"};
}

// The reader over a real file, in its own blocks of 1 MiB.
void TestCodeCheck::lines() {
    QFETCH(QByteArray, input);
    QFETCH(QList<QByteArray>, expected);
    QTemporaryFile file;
    QVERIFY(file.open());
    QCOMPARE(file.write(input), input.size());
    QVERIFY(file.flush());
    const int fd = ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY);
    QVERIFY(fd >= 0);
    LineReader reader(fd);
    QList<QByteArray> got;
    while (const auto line = reader.next())
        got << QByteArray(line->data(), qsizetype(line->size()));
    ::close(fd);
    QCOMPARE(reader.error(), 0);
    QCOMPARE(got.size(), expected.size());
    QCOMPARE(got, expected);
}

QTEST_APPLESS_MAIN(TestCodeCheck)
#include "test_code_check.moc"
