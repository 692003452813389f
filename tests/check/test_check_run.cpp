#include "fixture_files.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Three municipalities (one from 1974 on) and a state that ended in 2004.
const QStringList directory{
    "CREATE TABLE Comuni (COMU_DESCR TEXT, COMU_PROV TEXT, COMU_COD TEXT)",
    "CREATE INDEX COMUNI2L ON Comuni(COMU_DESCR COLLATE NOCASE)",
    "INSERT INTO Comuni VALUES ('Ciampino', 'RM', 'M272'), ('Milano', 'MI', 'F205'), "
    "('Roma', 'RM', 'H501')",
    "CREATE TABLE Places (code TEXT, kind TEXT, name TEXT, province TEXT, \"begin\" TEXT, "
    "\"end\" TEXT)",
    "INSERT INTO Places VALUES ('M272', 'C', 'Ciampino', 'RM', '1974-10-15', '9999-12-31'), "
    "('F205', 'C', 'Milano', 'MI', '1861-03-17', '9999-12-31'), "
    "('H501', 'C', 'Roma', 'RM', '1884-09-11', '9999-12-31'), "
    "('Z118', 'S', 'Jugoslavia', 'EE', '1861-01-01', '2004-01-01')"};

struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

Run larvanto(const QStringList& arguments, const QByteArray& input = {},
             const QString& today = "2026-06-15") {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LARVANTO_TODAY", today);
    process.setProcessEnvironment(environment);
    process.start(LARVANTO_PROGRAM, arguments);
    Run run;
    if (!process.waitForStarted())
        return run;
    // Written a piece at a time, so that a large input does not wait on a full output pipe.
    for (qsizetype at = 0; at < input.size(); at += 1 << 16) {
        process.write(input.mid(at, 1 << 16));
        while (process.bytesToWrite() > 0 && process.waitForBytesWritten(60'000)) {
        }
    }
    process.closeWriteChannel();
    if (!process.waitForFinished(120'000))
        return run;
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// The result column of each record of a tsv check without its header.
QByteArrayList results(const QByteArray& tsv) {
    QByteArrayList words;
    for (const QByteArray& line : tsv.split('\n')) {
        if (!line.isEmpty())
            words << line.split('\t').value(1);
    }
    return words;
}

} // namespace

class TestCheckRun : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void argumentsOrLines();
    void strict();
    void theDayTheCenturiesAreHeldAgainst();
    void larvantosOwnRows_data();
    void larvantosOwnRows();
    void aFileOfOnesOwn();
    void hugeOrBinaryInput();
    void unusualButValidInput_data();
    void unusualButValidInput();
    void thePeriodOfTheBirthDate();
    void noPlacesLives();
    void closedStandardStreams_data();
    void closedStandardStreams();

private:
    QStringList check(const QStringList& more = {}) const {
        return QStringList{"--check", "--directory", directory_, "--no-header"} + more;
    }

    QTemporaryDir dir_;
    QString directory_;
};

void TestCheckRun::initTestCase() {
    directory_ = dir_.filePath("places.mdb");
    QVERIFY(makeDatabase(directory_, directory));
}

// The same records for codes given as arguments and as lines; exit 0 only when all are valid.
void TestCheckRun::argumentsOrLines() {
    const QStringList codes{"RSSMRC77C05H501S", " rssmrc77c05h50mk ", "RSSMRC10L44Z118S",
                            "BNCLCU60C05M272M", "RSSMRC77C05H501T"};
    const Run arguments = larvanto(check(codes));
    QCOMPARE(arguments.status, 1);
    QCOMPARE(results(arguments.out), (QByteArrayList{"valid", "valid", "valid", "valid", "check"}));
    QVERIFY2(arguments.out.contains("\nRSSMRC10L44Z118S\tvalid\t\tF\t1910-07-04\tJugoslavia\tEE\t"
                                    "Z118\t0\tRSSMRC10L44Z118S\n"),
             arguments.out.constData());
    QVERIFY2(arguments.out.contains("\nBNCLCU60C05M272M\tvalid\tplace-later\tM\t1960-03-05\t"),
             arguments.out.constData());
    const Run lines = larvanto(check(), codes.join('\n').toUtf8() + "\n");
    QCOMPARE(lines.status, 1);
    QCOMPARE(lines.out, arguments.out);

    const Run valid = larvanto(check(codes.mid(0, 4)));
    QCOMPARE(valid.status, 0);
    QCOMPARE(valid.err, QByteArray());
    const Run none = larvanto(check(), {});
    QCOMPARE(none.status, 0);
    QCOMPARE(none.out, QByteArray());
}

// --strict: a note is a reason, and only a code with notes changes.
void TestCheckRun::strict() {
    const QStringList codes{"RSSMRC77C05H501S", "RSSMRCT7C05H501P", "BNCLCU60C05M272M",
                            "RSSMRC77C05Z143I", "12345670017",      "RSSMRC77C05H501T"};
    const Run loose = larvanto(check(codes));
    QCOMPARE(loose.status, 1);
    QCOMPARE(results(loose.out),
             (QByteArrayList{"valid", "valid", "valid", "valid", "valid", "check"}));
    // The fixture directory lacks Z143: the agency's code, with the agency's name.
    QVERIFY2(loose.out.contains("\nRSSMRC77C05Z143I\tvalid\tagency-code\tM\t1977-03-05\t"
                                "UZBEKISTAN\tEE\tZ143\t0\tRSSMRC77C05Z143I\n"),
             loose.out.constData());
    const Run run = larvanto(check(QStringList{"--strict"} + codes));
    QCOMPARE(run.status, 1);
    QCOMPARE(results(run.out), (QByteArrayList{"valid", "omocode-order", "place-later",
                                               "agency-code", "provisional", "check"}));
    QVERIFY2(run.out.contains("\nRSSMRCT7C05H501P\tomocode-order\tomocode-order\tM\t"),
             run.out.constData());
    QCOMPARE(larvanto(check({"--strict", "RSSMRC77C05H50MK"})).status, 0);
    const Run bulk = larvanto({"--count", "1", "--strict"});
    QCOMPARE(bulk.status, 2);
    QCOMPARE(bulk.err, "larvanto: --strict needs --check. Try 'larvanto --help'.\n");
}

void TestCheckRun::theDayTheCenturiesAreHeldAgainst() {
    const Run now = larvanto(check({"RSSMRC20C05H501Z"}));
    QVERIFY2(now.out.contains("\t1920-03-05 2020-03-05\t"), now.out.constData());
    const Run then = larvanto(check({"RSSMRC20C05H501Z"}), {}, "2019-12-31");
    QVERIFY2(then.out.contains("\t1920-03-05\t"), then.out.constData());
    const Run wrong = larvanto(check({"RSSMRC20C05H501Z"}), {}, "31/12/2019");
    QCOMPARE(wrong.status, 1);
    QCOMPARE(wrong.err, "larvanto: LARVANTO_TODAY must be a date YYYY-MM-DD, not '31/12/2019'\n");
    QCOMPARE(wrong.out, QByteArray());
}

void TestCheckRun::larvantosOwnRows_data() {
    QTest::addColumn<QString>("format");
    QTest::newRow("csv") << "csv";
    QTest::newRow("tsv") << "tsv";
}

// The program's own output read back: each row's fields held against its code; a field changed
// is the row's reason.
void TestCheckRun::larvantosOwnRows() {
    QFETCH(QString, format);
    const Run made = larvanto({"--directory", directory_, "--count", "3000", "--seed", "9",
                               "--unique", "--format", format});
    QCOMPARE(made.status, 0);
    const Run whole = larvanto(check({"--strict"}), made.out);
    QCOMPARE(whole.status, 0);
    QCOMPARE(results(whole.out), QByteArrayList(3000, "valid"));

    const char separator = format == "csv" ? ',' : '\t';
    const QByteArray end = format == "csv" ? "\r" : "";
    QByteArrayList lines = made.out.split('\n'); // the header, then the rows
    const auto change = [&](int row, int field, const QByteArray& value) {
        QByteArrayList fields = lines[row].chopped(end.size()).split(separator);
        fields[field] = value;
        lines[row] = fields.join(separator) + end;
    };
    change(1, 0, "Zanzotto");
    change(2, 1, "Ugo");
    change(3, 2, "1899-02-03");
    change(4, 3, "F");
    change(5, 6, "A001");
    QByteArray code = lines[6].chopped(end.size()).split(separator)[9];
    code[15] = code[15] == 'A' ? 'B' : 'A';
    change(6, 9, code);
    const Run changed = larvanto(check(), lines.join('\n'));
    QCOMPARE(changed.status, 1);
    QCOMPARE(results(changed.out).mid(0, 7),
             (QByteArrayList{"surname", "given-name", "birth-date", "sex", "cadastral-code",
                             "check", "valid"}));
}

// A tsv of one's own: a byte order mark, names of any case, only some of the columns, in any
// order.
void TestCheckRun::aFileOfOnesOwn() {
    const QByteArray file = "\xEF\xBB\xBFSex\tnote\tTax_Code\n"
                            "M\tfine\tRSSMRC77C05H501S\n"
                            "F\the is a man\tRSSMRC77C05H501S\n"
                            "F\ttoo short\tRSSMRC\n";
    const Run run = larvanto(check(), file);
    QCOMPARE(run.status, 1);
    QCOMPARE(results(run.out), (QByteArrayList{"valid", "sex", "length"}));
}

// Any bytes come out as one record a line, and a line of megabytes as one too-long.
void TestCheckRun::hugeOrBinaryInput() {
    const QByteArray noise = randomBytes(4 << 20, 23);
    const Run binary = larvanto(check(), noise);
    QCOMPARE(binary.status, 1);
    const qsizetype lines = noise.count('\n') + (noise.endsWith('\n') ? 0 : 1);
    QCOMPARE(binary.out.count('\n'), lines);

    const Run json =
        larvanto(check({"--format", "json"}),
                 "RSSMRC77C05H501S\n" + QByteArray(8 << 20, '\0') + "\nRSSMRC77C05H501S");
    QCOMPARE(json.status, 1);
    QCOMPARE(json.out.count('\n'), 5);
    QVERIFY2(json.out.contains("\"tax_code\":\"" + QByteArray("\\\\x00").repeated(32) +
                               "...\",\"result\":\"too-long\""),
             json.out.left(400).constData());
}

void TestCheckRun::unusualButValidInput_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");

    const QByteArray rossi = "RSSMRC77C05H501S\tvalid\t\tM\t1977-03-05\tRoma\tRM\tH501\t0\t"
                             "RSSMRC77C05H501S\n";
    const auto valid = [](const QByteArray& code) {
        return code + "\tvalid\t\tM\t1977-03-05\tRoma\tRM\tH501\t0\t" + code + "\n";
    };
    QByteArrayList wide;
    for (int i = 0; i < 70; ++i)
        wide << "column_with_a_long_name_" + QByteArray::number(i);
    wide[50] = "tax_code";
    wide[3] = "sex";
    QByteArrayList man(70, "x");
    man[50] = "RSSMRC77C05H501S";
    man[3] = "M";
    QByteArrayList woman = man;
    woman[3] = "F";
    QTest::newRow("a header of 70 columns over 1 KiB")
        << wide.join(',') + "\r\n" + man.join(',') + "\r\n" + woman.join(',') + "\r\n"
        << 1
        << rossi + "RSSMRC77C05H501S\tsex\t\tM\t1977-03-05\tRoma\tRM\tH501\t0\tRSSMRC77C05H501S\n"
        << QByteArray();
    QTest::newRow("a row over 1 KiB: its code still found")
        << "note,tax_code\n" + QByteArray(5000, 'n') + ",RSSMRC77C05H501S\n"
        << 0 << rossi << QByteArray();
    QTest::newRow("a header over 1 MiB is refused")
        << "tax_code," + QByteArray(2 << 20, 'x') + "\nRSSMRC77C05H501S\n"
        << 1 << QByteArray()
        << QByteArray("larvanto: the header line of standard input is longer than 1 MiB\n");
    QTest::newRow("a first line over 1 MiB that is no header is a code too long")
        << QByteArray(2 << 20, 'x') + "\nRSSMRC77C05H501S\n"
        << 1 << QByteArray(32, 'X') + "...\ttoo-long\t\t\t\t\t\t\t\t\n" + rossi << QByteArray();
    QTest::newRow("csv: a line break in quotes is part of its record")
        << QByteArray("note,tax_code\r\n\"two\r\nlines\",RSSMRC77C05H501S\r\n\"x\ny\",,\r\n") << 1
        << rossi + "\tlength\t\t\t\t\t\t\t\t\n"
        << QByteArray();
    QTest::newRow("a byte order mark before the first code")
        << QByteArray("\xEF\xBB\xBFRSSMRC77C05H501S\nRSSMRC77C05H501S\n") << 0 << rossi + rossi
        << QByteArray();
    QTest::newRow("no-break spaces around a code are spaces")
        << QByteArray("\xC2\xA0RSSMRC77C05H501S\xC2\xA0\n") << 0 << rossi << QByteArray();
    QTest::newRow("invisible characters in a code are shown")
        << QByteArray("RSSMRC77C05H501S\xE2\x80\x8B\n\xE2\x81\xA0RSSMRC77C05H501S\n") << 1
        << QByteArray("RSSMRC77C05H501S\\xe2\\x80\\x8b\tlength\t\t\t\t\t\t\t\t\n"
                      "\\xe2\\x81\\xa0RSSMRC77C05H501S\tlength\t\t\t\t\t\t\t\t\n")
        << QByteArray();
    QTest::newRow("too-long: the line's first 32 bytes")
        << "   " + QByteArray(2000, 'a') + "\n" + QByteArray(1500, ' ') + "\n"
        << 1
        << "   " + QByteArray(29, 'A') + "...\ttoo-long\t\t\t\t\t\t\t\t\n" + QByteArray(32, ' ') +
               "...\ttoo-long\t\t\t\t\t\t\t\t\n"
        << QByteArray();
    QTest::newRow("letters with diacritics beyond Latin-1 count as their letter")
        << QByteArray("surname,given_name,tax_code\n"
                      "L\xC4\x83,Marco,LAXMRC77C05H501J\n"
                      "Mu\xC3\xB1oz,Jos\xC3\xA9,MNZJSO77C05H501V\n"
                      "Dvo\xC5\x99\xC3\xA1k,\xC5\x81ukasz,DVRLSZ77C05H501Q\n"
                      "\xC8\x98tef\xC4\x83nescu,Pavel,STFPVL77C05H501M\n")
        << 0
        << valid("LAXMRC77C05H501J") + valid("MNZJSO77C05H501V") + valid("DVRLSZ77C05H501Q") +
               valid("STFPVL77C05H501M")
        << QByteArray();
}

// Input that is valid though unusual: each is read as the user means it.
void TestCheckRun::unusualButValidInput() {
    QFETCH(QByteArray, input);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    const Run run = larvanto(check(), input);
    QCOMPARE(run.err, err);
    QCOMPARE(run.out, out);
    QCOMPARE(run.status, status);
}

// A code whose municipality changed its name and province: each birth date gets the period that
// holds it, and a code of two centuries the period of the later.
void TestCheckRun::thePeriodOfTheBirthDate() {
    const QString renamed = dir_.filePath("renamed.mdb");
    QStringList statements = directory.mid(0, 4);
    statements << "INSERT INTO Places VALUES "
                  "('B999', 'C', 'Vecchia', 'AA', '1861-03-17', '1950-01-01'), "
                  "('B999', 'C', 'Nuova', 'BB', '1950-01-01', '9999-12-31')";
    QVERIFY(makeDatabase(renamed, statements));
    const Run run = larvanto({"--check", "--directory", renamed, "--no-header", "RSSMRC40C05B999J",
                              "RSSMRC60C05B999P", "RSSMRC20C05B999F"});
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.out, QByteArray("RSSMRC40C05B999J\tvalid\t\tM\t1940-03-05\tVecchia\tAA\tB999\t0\t"
                                 "RSSMRC40C05B999J\n"
                                 "RSSMRC60C05B999P\tvalid\t\tM\t1960-03-05\tNuova\tBB\tB999\t0\t"
                                 "RSSMRC60C05B999P\n"
                                 "RSSMRC20C05B999F\tvalid\t\tM\t1920-03-05 2020-03-05\tNuova\tBB\t"
                                 "B999\t0\tRSSMRC20C05B999F\n"));
    QCOMPARE(run.status, 0);
}

void TestCheckRun::noPlacesLives() {
    const QString bare = dir_.filePath("bare.mdb");
    QVERIFY(makeDatabase(bare, directory.mid(0, 3)));
    const Run run = larvanto({"--check", "--directory", bare, "RSSMRC77C05H501S"});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err, "larvanto: cannot use the directory " + bare.toUtf8() +
                          ": it has no table Places, the places' lives that --check needs\n");
    QCOMPARE(run.out, QByteArray());
}

void TestCheckRun::closedStandardStreams_data() {
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("redirection");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("error");
    QTest::addColumn<bool>("records");
    const QByteArray noInput = "larvanto: cannot read standard input: it is closed\n";
    const QByteArray noOutput = "larvanto: cannot write standard output: it is closed\n";
    QTest::newRow("codes from a closed standard input") << ""
                                                        << "<&-" << 1 << noInput << false;
    QTest::newRow("codes given, standard input closed") << "RSSMRC77C05H501S"
                                                        << "<&-" << 0 << QByteArray() << true;
    QTest::newRow("records to a closed standard output") << "RSSMRC77C05H501S"
                                                         << ">&-" << 1 << noOutput << false;
    QTest::newRow("records to FILE, standard output closed") << "--output \"$1\" RSSMRC77C05H501S"
                                                             << ">&-" << 0 << QByteArray() << true;
    QTest::newRow("persons to a closed standard output") << "--count 5"
                                                         << ">&-" << 1 << noOutput << false;
}

// A closed standard stream is an error where the run uses it, never an empty input or an output
// that goes nowhere: files the run opens would take its number.
void TestCheckRun::closedStandardStreams() {
    QFETCH(QString, arguments);
    QFETCH(QString, redirection);
    QFETCH(int, status);
    QFETCH(QByteArray, error);
    QFETCH(bool, records);
    const QString file = dir_.filePath("records.tsv");
    QFile::remove(file);
    const bool bulk = arguments.startsWith("--count");
    const QString command =
        QString("exec '%1' %2 --directory '%3' %4 %5")
            .arg(LARVANTO_PROGRAM, bulk ? "" : "--check", directory_, arguments, redirection);
    QProcess shell;
    shell.start("/bin/sh", {"-c", command, "sh", file});
    QVERIFY(shell.waitForFinished(60'000));
    QCOMPARE(shell.exitCode(), status);
    QCOMPARE(shell.readAllStandardError(), error);
    QFile written(file);
    const QByteArray out = shell.readAllStandardOutput() +
                           (written.open(QIODevice::ReadOnly) ? written.readAll() : "");
    QCOMPARE(out.contains("RSSMRC77C05H501S\tvalid\t"), records);
    if (!records)
        QCOMPARE(out, QByteArray());
}

QTEST_GUILESS_MAIN(TestCheckRun)
#include "test_check_run.moc"
