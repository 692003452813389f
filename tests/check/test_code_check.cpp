/*
 * Feeds tax codes and small input files through the checker and compares the bytes that come out
 * with expected bytes written by hand. One path goes from codes through checkTaxCode to a
 * CheckWriter, with a fixed date and a two-place register in place of the clock and the real
 * register. The other path goes from a temporary file's descriptor through InputBlocks to a
 * LineReader or a RowReader, and is walked twice, with large blocks and with tiny ones. RowReader
 * needs the columns that readHeader finds, so the row tests parse a header line first. The tests
 * share no state: each builds its own file, blocks and reader.
 */
#include "check/code_check.h"
#include "check/line_reader.h"
#include "check/row_reader.h"

#include <QTemporaryFile>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Two places, one with a name that csv must quote and json escape.
class TwoPlaces : public PlaceRegister {
public:
    // Knows two codes and answers nullopt for the rest. The row with Z999 relies on that: the
    // result becomes "place", with birthplace and province null, while the cadastral code itself
    // is still shown.
    std::optional<Place> find(std::string_view code) const override {
        if (code == "H501")
            return Place{"Roma", "RM", false};
        if (code == "A001")
            return Place{"Bova, \"Marina\"", "RC", false};
        return std::nullopt;
    }
    // Agrees to any place and date, so no expected value below depends on when a place existed.
    bool existedOn(std::string_view, const DateValue&) const override { return true; }
    bool existedAfter(std::string_view, const DateValue&, const DateValue&) const override {
        return false;
    }
};

// Runs the writer in the order it needs: prologue, one record per code, epilogue. The check date
// is fixed at 15 June 2026, so results do not change with the clock: year 77 can only be 1977,
// since 2077 lies ahead, while year 05 fits both 1905 and 2005.
QByteArray records(OutputFormat format, bool header, const QList<QByteArray>& codes) {
    const TwoPlaces places;
    CheckWriter writer(format);
    std::string out;
    writer.prologue(out, header);
    for (const QByteArray& code : codes) {
        // The explicit size keeps a NUL byte inside a code; a view built from the pointer alone
        // would stop there.
        const std::string_view input(code.constData(), std::size_t(code.size()));
        writer.record(out, input, checkTaxCode(input, {2026, 6, 15}, places));
    }
    writer.epilogue(out);
    return QByteArray::fromStdString(out);
}

// A file that holds bytes, open for reading, as standard input would be.
class InputFile {
public:
    // On failure fd_ stays -1, which the tests check before they build a reader. A short write
    // counts as a failure too, so a full disk cannot pass for shorter input.
    explicit InputFile(const QByteArray& bytes) {
        // The flush matters: the bytes are read back through another descriptor, which cannot see
        // what QTemporaryFile still holds in its buffer.
        if (!file_.open() || file_.write(bytes) != bytes.size() || !file_.flush())
            return;
        // A second descriptor has its own offset and starts at byte 0, whereas the one inside
        // file_ stands at the end after the write.
        fd_ = ::open(QFile::encodeName(file_.fileName()).constData(), O_RDONLY);
    }
    // Closes just the descriptor opened here. The body runs before file_ is destroyed, and file_
    // then closes its own handle and removes the temporary file. QTemporaryFile cannot be copied,
    // so neither can this class, and the descriptor is not closed twice.
    ~InputFile() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int fd() const { return fd_; }

private:
    QTemporaryFile file_;
    int fd_ = -1;
};

// Makes a deep copy of the exact length, NUL bytes included, so a collected result does not depend
// on the memory the view points into.
QByteArray bytesOf(std::string_view text) {
    return QByteArray(text.data(), qsizetype(text.size()));
}

} // namespace

// Qt Test pairs a slot with the one of the same name plus _data: the latter fills the table, the
// former runs once per row. The values streamed into a row must follow the order and types of the
// addColumn calls.
class TestCodeCheck : public QObject {
    Q_OBJECT

private slots:
    void formats_data();
    void formats();
    void codeAsRead_data();
    void codeAsRead();
    void lines_data();
    void lines();
    void header_data();
    void header();
    void rows_data();
    void rows();
};

// The format travels as an int and is cast back in formats(). The expected text holds whole
// output, line ends included: LF for tsv and the json forms, CR LF for csv.
void TestCodeCheck::formats_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("header");
    QTest::addColumn<QList<QByteArray>>("codes");
    QTest::addColumn<QByteArray>("expected");

    const QList<QByteArray> one{"RSSMRC77C05H501S"};
    // Within the code, 77 is the year, C is March and 05 the day; a day of 31 or less means a man.
    QTest::newRow("tsv") << int(OutputFormat::Tsv) << true << one
                         << QByteArray(
                                "tax_code\tresult\tnotes\tsex\tbirth_date\tbirthplace\tprovince\t"
                                "cadastral_code\tomocode_level\tplain_code\n"
                                "RSSMRC77C05H501S\tvalid\t\tM\t1977-03-05\tRoma\tRM\tH501\t0\t"
                                "RSSMRC77C05H501S\n");
    // The unknown fields are left empty, not dropped: nine tabs still separate ten columns.
    QTest::newRow("tsv without header, nothing told of a short code")
        << int(OutputFormat::Tsv) << false << QList<QByteArray>{"RSSMRC77"}
        << QByteArray("RSSMRC77\tlength\t\t\t\t\t\t\t\t\n");
    // Day 45 means a woman born on the 5th (45 - 40). The M in A00M stands for the digit 1, so the
    // omocode level is 1 and the plain code has A001 again, with its own check letter L in place
    // of D. Both centuries are possible and share one field, parted by a space.
    QTest::newRow("csv: two centuries, a name in quotes, an omocode")
        << int(OutputFormat::Csv) << false << QList<QByteArray>{"RSSMRC05C45A00MD"}
        << QByteArray("RSSMRC05C45A00MD,valid,,F,1905-03-05 2005-03-05,\"Bova, \"\"Marina\"\"\",RC,"
                      "A001,1,RSSMRC05C45A001L\r\n");
    QTest::newRow("csv header") << int(OutputFormat::Csv) << true << QList<QByteArray>{}
                                << QByteArray(
                                       "tax_code,result,notes,sex,birth_date,birthplace,province,"
                                       "cadastral_code,omocode_level,plain_code\r\n");
    // The comma forces quotes around the field. The code comes out in upper case even though it is
    // invalid.
    QTest::newRow("csv: a code as read that holds a comma")
        << int(OutputFormat::Csv) << false << QList<QByteArray>{"a,b"}
        << QByteArray("\"A,B\",length,,,,,,,,\r\n");
    // The header flag is true here, yet no header line appears: it has no effect on the json
    // forms. The omocode level is a bare number, and 0 is a known level, unlike null. The
    // backslash of the second code is doubled, once more in the C++ literal.
    QTest::newRow("jsonl: null for what the code does not tell, a place it never named")
        << int(OutputFormat::Jsonl) << true << QList<QByteArray>{"RSSMRC77C05Z999W", "x\\y"}
        << QByteArray("{\"tax_code\":\"RSSMRC77C05Z999W\",\"result\":\"place\",\"notes\":\"\","
                      "\"sex\":\"M\","
                      "\"birth_date\":\"1977-03-05\",\"birthplace\":null,\"province\":null,"
                      "\"cadastral_code\":\"Z999\",\"omocode_level\":0,"
                      "\"plain_code\":\"RSSMRC77C05Z999W\"}\n"
                      "{\"tax_code\":\"X\\\\Y\",\"result\":\"length\",\"notes\":\"\",\"sex\":null,"
                      "\"birth_date\":null,\"birthplace\":null,\"province\":null,"
                      "\"cadastral_code\":null,\"omocode_level\":null,\"plain_code\":null}\n");
    // A wrong check letter, A for Z, still lets the other fields be told, and plain_code carries
    // the right letter. The comma stands between the two records and not after the last one, so
    // the array stays valid json.
    QTest::newRow("json: an array, escaped quotes")
        << int(OutputFormat::Json) << true << QList<QByteArray>{"RSSMRC77C05A001A", "1"}
        << QByteArray("[\n{\"tax_code\":\"RSSMRC77C05A001A\",\"result\":\"check\",\"notes\":\"\","
                      "\"sex\":\"M\","
                      "\"birth_date\":\"1977-03-05\",\"birthplace\":\"Bova, \\\"Marina\\\"\","
                      "\"province\":\"RC\",\"cadastral_code\":\"A001\",\"omocode_level\":0,"
                      "\"plain_code\":\"RSSMRC77C05A001Z\"},\n"
                      "{\"tax_code\":\"1\",\"result\":\"length\",\"notes\":\"\",\"sex\":null,"
                      "\"birth_date\":null,"
                      "\"birthplace\":null,\"province\":null,\"cadastral_code\":null,"
                      "\"omocode_level\":null,\"plain_code\":null}\n]\n");
    // T stands for 7, but it replaces an early digit while later ones are still digits. The code
    // is valid all the same and gets a note; the omocode above, with its last digit replaced, gets
    // none.
    QTest::newRow("tsv: a note")
        << int(OutputFormat::Tsv) << false << QList<QByteArray>{"RSSMRCT7C05H501P"}
        << QByteArray("RSSMRCT7C05H501P\tvalid\tomocode-order\tM\t1977-03-05\tRoma\tRM\tH501\t1\t"
                      "RSSMRC77C05H501S\n");
    QTest::newRow("csv: a note")
        << int(OutputFormat::Csv) << false << QList<QByteArray>{"RSSMRCT7C05H501P"}
        << QByteArray("RSSMRCT7C05H501P,valid,omocode-order,M,1977-03-05,Roma,RM,H501,1,"
                      "RSSMRC77C05H501S\r\n");
    // Eleven digits are checked by Luhn. For 1234567001 the odd places add up to 16 and the
    // doubled even places to 17, so 33 needs a 7 to reach 40; the code ends in 8, hence "check"
    // and a plain code ending in 7.
    QTest::newRow("jsonl: a provisional code tells only its plain code")
        << int(OutputFormat::Jsonl) << false << QList<QByteArray>{"12345670018"}
        << QByteArray("{\"tax_code\":\"12345670018\",\"result\":\"check\",\"notes\":"
                      "\"provisional\",\"sex\":null,\"birth_date\":null,\"birthplace\":null,"
                      "\"province\":null,\"cadastral_code\":null,\"omocode_level\":null,"
                      "\"plain_code\":\"12345670017\"}\n");
    // Prologue and epilogue alone must already form a valid empty array.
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

// Pairs of raw input and the form shown to the user: trimmed, upper-cased in a-z, with bytes that
// would be invisible or broken written as \x and two lower-case hex digits.
void TestCodeCheck::codeAsRead_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("shown");
    QTest::newRow("spaces and tabs around, lower case")
        << QByteArray(" \trssmrc77c05h501s  ") << QByteArray("RSSMRC77C05H501S");
    // Written out, the tab cannot be taken for a column separator in tsv output.
    QTest::newRow("a tab inside") << QByteArray("RSS\tMRC") << QByteArray("RSS\\x09MRC");
    // The length 3 is given because the literal would otherwise end at its NUL.
    QTest::newRow("NUL") << QByteArray("A\0B", 3) << QByteArray("A\\x00B");
    QTest::newRow("not UTF-8") << QByteArray("caf\xe9") << QByteArray("CAF\\xe9");
    QTest::newRow("UTF-8 kept, only a-z upper-cased")
        << QByteArray("caf\xc3\xa9") << QByteArray("CAF\xc3\xa9");
    QTest::newRow("too long: its start") << QByteArray(2000, 'a') << QByteArray(32, 'A') + "...";
    // Input over the limit is not trimmed: two spaces and 30 letters make up the 32 bytes shown.
    QTest::newRow("too long: its first 32 bytes, spaces and all")
        << "  " + QByteArray(2000, 'a') + "  "
        << "  " + QByteArray(30, 'A') + "...";
    QTest::newRow("too long: spaces alone") << QByteArray(2000, ' ') << QByteArray(32, ' ') + "...";
    // Byte 32 is the first half of a two-byte character. Its second half is cut off, so the lone
    // \xc3 is escaped instead of leaving broken UTF-8 in the output.
    QTest::newRow("too long: cut in a character")
        << QByteArray(31, 'a') + QByteArray("\xc3\xa8").repeated(1000)
        << QByteArray(31, 'A') + "\\xc3...";
    // U+00A0 and U+202F are trimmed at the ends, also when mixed with plain spaces.
    QTest::newRow("no-break spaces around are spaces")
        << QByteArray("\xc2\xa0RSSMRC77C05H501S\xe2\x80\xaf \xc2\xa0")
        << QByteArray("RSSMRC77C05H501S");
    // The literal is split because a hex escape takes as many hex digits as follow: without the
    // split, C05 would be read as part of \xa0.
    QTest::newRow("a no-break space inside is shown") << QByteArray("RSSMRC77\xc2\xa0"
                                                                    "C05H501S")
                                                      << QByteArray("RSSMRC77\\xc2\\xa0C05H501S");
    // These characters are not spaces, so they end the trimming. The plain space between them is
    // therefore inside the text and stays as it is.
    QTest::newRow("a zero-width space, a word joiner, a soft hyphen")
        << QByteArray("RSSMRC77C05H501S\xe2\x80\x8b \xe2\x81\xa0\xc2\xad")
        << QByteArray("RSSMRC77C05H501S\\xe2\\x80\\x8b \\xe2\\x81\\xa0\\xc2\\xad");
    QTest::newRow("a variation selector: a mark that shows nothing")
        << QByteArray("RSSMRC77C05H501S\xef\xb8\x8f")
        << QByteArray("RSSMRC77C05H501S\\xef\\xb8\\x8f");
    QTest::newRow("a byte order mark inside, an ideographic space")
        << QByteArray("\xef\xbb\xbf"
                      "A\xe3\x80\x80"
                      "B")
        << QByteArray("\\xef\\xbb\\xbfA\\xe3\\x80\\x80B");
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

    // An overlong line comes back with one byte more than the limit, which lets a caller tell it
    // from a line that fills the limit exactly.
    const QByteArray cut(MaxCodeInput + 1, 'x');
    QTest::newRow("LF, CR LF, empty lines, no LF at the end")
        << QByteArray("A\nB\r\n\n\r\nC") << QList<QByteArray>{"A", "B", "", "", "C"};
    // Empty input has no line at all, while a single LF, in the next row, ends one empty line.
    QTest::newRow("nothing") << QByteArray() << QList<QByteArray>{};
    QTest::newRow("one LF") << QByteArray("\n") << QList<QByteArray>{""};
    QTest::newRow("NUL and bytes of no UTF-8 are bytes")
        << QByteArray("A\0B\xff\n", 5) << QList<QByteArray>{QByteArray("A\0B\xff", 4)};
    QTest::newRow("1024 bytes whole")
        << QByteArray(1024, 'x') + "\nB" << QList<QByteArray>{QByteArray(1024, 'x'), "B"};
    // The line spans several blocks of 1 MiB. After the cut, its remainder must be skipped, or the
    // next line would start with leftover x bytes instead of B.
    QTest::newRow("a line of 3 MiB, cut, then the next") << QByteArray(3 << 20, 'x') + "\nB\n"
                                                         << QList<QByteArray>{cut, "B"};
    QTest::newRow("a last line of 3 MiB without LF")
        << "A\n" + QByteArray(3 << 20, 'x') << QList<QByteArray>{"A", cut};
    QTest::newRow("a long line that ends in a CR")
        << QByteArray(5000, 'x') + "\r\nB" << QList<QByteArray>{cut, "B"};
}

// The reader over a real file, in its own blocks of 1 MiB and in tiny ones.
void TestCodeCheck::lines() {
    QFETCH(QByteArray, input);
    QFETCH(QList<QByteArray>, expected);
    for (const std::size_t blockBytes : {InputBlocks::BlockBytes, std::size_t(5)}) {
        // Made anew for each block size, since the pass before has read its descriptor to the end.
        const InputFile file(input);
        QVERIFY(file.fd() >= 0);
        InputBlocks blocks(file.fd(), blockBytes);
        LineReader reader(blocks);
        QList<QByteArray> got;
        // An empty line is an optional that holds an empty view, so it does not stop the loop;
        // just the end of the input does, or a failed read, which the check of error() below tells
        // apart.
        while (const auto line = reader.next(MaxCodeInput))
            got << bytesOf(*line);
        QCOMPARE(blocks.error(), 0);
        QCOMPARE(got.size(), expected.size());
        QCOMPARE(got, expected);
    }
}

void TestCodeCheck::header_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QList<int>>("index"); // of tax_code, surname, given_name, birth_date, sex,
                                           // cadastral_code; an empty list: no header
    QByteArrayList wide;
    // The names are 27 or 28 bytes long; with 69 commas and the two replaced names the line comes
    // to 1981 bytes.
    for (int i = 0; i < 70; ++i)
        wide << "a_rather_long_column_name_" + QByteArray::number(i);
    wide[50] = "tax_code";
    // Spaces around a name and its case must not matter: column 3 is still found as surname.
    wide[3] = " Surname ";
    const QByteArray wideLine = wide.join(',');
    // Guards the row itself: if the limit for codes grew past this line, the case would no longer
    // show that a header may be longer than a code.
    QVERIFY(wideLine.size() > qsizetype(MaxCodeInput));
    QTest::newRow("larvanto's own csv")
        << QByteArray("surname,given_name,birth_date,sex,birthplace,province,cadastral_code,"
                      "mobile,address,tax_code")
        << QList<int>{9, 0, 1, 2, 3, 6};
    // The tab is recognised as the separator here. Names that are not known, such as note, still
    // take up a position, and known ones that do not occur get -1.
    QTest::newRow("tsv of one's own, any case")
        << QByteArray("Sex\tnote\tTAX_CODE") << QList<int>{2, -1, -1, -1, 0, -1};
    QTest::newRow("a wide csv: 70 columns over 1 KiB")
        << wideLine << QList<int>{50, 3, -1, -1, -1, -1};
    QTest::newRow("a name in quotes")
        << QByteArray("\"tax_code\",\"a, b\"") << QList<int>{0, -1, -1, -1, -1, -1};
    QTest::newRow("a code is no header") << QByteArray("RSSMRC77C05H501S") << QList<int>{};
    QTest::newRow("cut past 1 MiB: the name it was cut in is not read")
        << "x," + QByteArray(MaxHeaderBytes, 'y') + "tax_code" << QList<int>{};
}

void TestCodeCheck::header() {
    QFETCH(QByteArray, line);
    QFETCH(QList<int>, index);
    const std::optional<RowColumns> columns =
        readHeader(std::string_view(line.constData(), std::size_t(line.size())));
    // An empty index list stands for "no header", so presence is compared first and the array is
    // looked at only if there is one.
    QCOMPARE(columns.has_value(), !index.isEmpty());
    if (columns)
        QCOMPARE(QList<int>(columns->index.begin(), columns->index.end()), index);
}

// The surname is the first column but comes second in the expected text, so a reader that went by
// position instead of by header name would fail.
void TestCodeCheck::rows_data() {
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<QByteArrayList>("expected"); // each row's tax_code, a space, its surname

    const QByteArray csv = "surname,tax_code";
    const QByteArray tsv = "surname\ttax_code";
    // The empty line counts as a row with two empty fields, which gives the single space, and the
    // last row needs no line end.
    QTest::newRow("csv rows, CR LF, no line end at the end")
        << csv << QByteArray("Rossi,A\r\nBianchi,B\r\n\r\nVerdi,C")
        << QByteArrayList{"A Rossi", "B Bianchi", " ", "C Verdi"};
    QTest::newRow("csv: a line break in quotes is part of the field")
        << csv << QByteArray("\"De\nLuca\",A\n\"x\r\n\",B\r\n")
        << QByteArrayList{"A De\nLuca", "B x\r\n"};
    // Doubled quotes become one and text after the closing quote is joined on: a"b and c give
    // a"bc. The row "only" ends before its code, which then reads as empty, not as an absent
    // column.
    QTest::newRow("csv: quotes doubled, text after the closing quote, a short row")
        << csv << QByteArray("\"a\"\"b\"c,\"A,1\"\nonly\n") << QByteArrayList{"A,1 a\"bc", " only"};
    QTest::newRow("csv: a CR in quotes before the line end is the field's")
        << csv << QByteArray("\"a\r\",A\nb,\"B\r\"\r\n") << QByteArrayList{"A a\r", "B\r b"};
    // Separators and line ends after the open quote belong to the field, so one row comes out,
    // with no code.
    QTest::newRow("csv: a quote left open takes the rest")
        << csv << QByteArray("\"open,A\nB,C\n") << QByteArrayList{" open,A\nB,C\n"};
    QTest::newRow("tsv: quotes are text, a comma too")
        << tsv << QByteArray("\"a\tB,C\r\nx\ty\n") << QByteArrayList{"B,C \"a", "y x"};
    // The long field is kept up to MaxRowFieldBytes, but the reader must go through all of it to
    // find the closing quote and the code behind it.
    QTest::newRow("a row of 3 MiB: its code found after a long field")
        << csv << "\"" + QByteArray(3 << 20, 'x') + "\",A\nb,B\n"
        << QByteArrayList{"A " + QByteArray(RowReader::MaxRowFieldBytes, 'x'), "B b"};
    // The code column has a smaller cap than other fields, one byte over MaxCodeInput, as for
    // lines.
    QTest::newRow("a code of 2 KiB: cut after 1,025 bytes")
        << csv << "a," + QByteArray(2048, 'C') + "\r\nb,B\n"
        << QByteArrayList{QByteArray(MaxCodeInput + 1, 'C') + " a", "B b"};
    // The CR arrives as byte 1,025. It must not count as part of the code, or a code of exactly
    // the limit would look too long.
    QTest::newRow("a code of 1,024 bytes and a CR") << csv << "a," + QByteArray(1024, 'C') + "\r\n"
                                                    << QByteArrayList{QByteArray(1024, 'C') + " a"};
}

// The reader over a real file after its header line, in its own blocks of 1 MiB and in tiny
// ones.
void TestCodeCheck::rows() {
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, rows);
    QFETCH(QByteArrayList, expected);
    // The reader is given nothing but these columns, so they also tell it whether rows are split
    // at commas with quotes or at tabs.
    const auto columns =
        readHeader(std::string_view(header.constData(), std::size_t(header.size())));
    QVERIFY(columns);
    // Blocks of 5 bytes put a block's end inside every field, quote and line end.
    for (const std::size_t blockBytes : {InputBlocks::BlockBytes, std::size_t(5)}) {
        const InputFile file(rows);
        QVERIFY(file.fd() >= 0);
        InputBlocks blocks(file.fd(), blockBytes);
        RowReader reader(blocks, *columns);
        QByteArrayList got;
        // Fields belong to the current row and are copied before the next call to next().
        while (reader.next())
            got << bytesOf(*reader.field(RowColumn::TaxCode)) + " " +
                       bytesOf(*reader.field(RowColumn::Surname));
        QCOMPARE(blocks.error(), 0);
        // A column that the header does not name gives nullopt, which is distinct from the empty
        // field of a short row.
        QVERIFY(!reader.field(RowColumn::Sex));
        QCOMPARE(got.size(), expected.size());
        QCOMPARE(got, expected);
    }
}

QTEST_APPLESS_MAIN(TestCodeCheck)
#include "test_code_check.moc"
