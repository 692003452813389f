#include "core/omocode.h"
#include "fixture_files.h"

#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QStringList comuni{"CREATE TABLE Comuni (COMU_DESCR TEXT, COMU_PROV TEXT, COMU_COD TEXT)",
                         "CREATE INDEX COMUNI2L ON Comuni(COMU_DESCR COLLATE NOCASE)"};

// Three birthplaces only, so that the same codes come again within a few hundred thousand persons.
const QStringList threePlaces =
    comuni +
    QStringList{"INSERT INTO Comuni VALUES ('Ciampino', 'RM', 'M272'), ('Milano', 'MI', 'F205'), "
                "('Roma', 'RM', 'H501')",
                "CREATE TABLE Places (code TEXT, kind TEXT, name TEXT, province TEXT, \"begin\" "
                "TEXT, \"end\" TEXT)",
                "INSERT INTO Places VALUES ('M272', 'C', 'Ciampino', 'RM', '1974-10-15', "
                "'9999-12-31'), ('F205', 'C', 'Milano', 'MI', '1861-03-17', '9999-12-31'), "
                "('H501', 'C', 'Roma', 'RM', '1884-09-11', '9999-12-31')"};

constexpr int Persons = 300'000;
constexpr int TaxCode = 9; // the tsv column

struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

Run larvanto(const QStringList& arguments) {
    QProcess process;
    process.start(LARVANTO_PROGRAM, arguments);
    Run run;
    if (!process.waitForFinished(120'000))
        return run;
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

QList<QByteArrayList> rowsOf(const QByteArray& tsv) {
    QList<QByteArrayList> rows;
    for (const QByteArray& line : tsv.split('\n')) {
        if (!line.isEmpty())
            rows << line.split('\t');
    }
    return rows;
}

} // namespace

class TestUniqueRun : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void repeatsBecomeOmocodes();
    void theSameBytesForAnyJobs();
    void aShardIsUniqueOnItsOwn();
    void aCodeWithoutOmocodes();

private:
    QStringList runOf(int count, const QStringList& more = {}) const {
        return QStringList{"--directory", directory_, "--count", QString::number(count), "--seed",
                           "5",           "--format", "tsv",     "--no-header"} +
               more;
    }

    QTemporaryDir dir_;
    QString directory_;
    Run plain_;
    Run unique_;
};

void TestUniqueRun::initTestCase() {
    directory_ = dir_.filePath("three.mdb");
    QVERIFY(makeDatabase(directory_, threePlaces));
    plain_ = larvanto(runOf(Persons));
    QCOMPARE(plain_.status, 0);
    unique_ = larvanto(runOf(Persons, {"--unique", "--jobs", "1"}));
    QCOMPARE(unique_.status, 0);
    QCOMPARE(unique_.err, QByteArray());
}

// Each person as without --unique but for the code: the n-th comer of a plain code (from 0, in
// output order) has omocode n of it, and no code is there twice.
void TestUniqueRun::repeatsBecomeOmocodes() {
    const QList<QByteArrayList> plain = rowsOf(plain_.out);
    const QList<QByteArrayList> unique = rowsOf(unique_.out);
    QCOMPARE(unique.size(), Persons);
    QCOMPARE(plain.size(), Persons);
    QHash<QByteArray, int> comers;
    QSet<QByteArray> given;
    int repeats = 0;
    int mostComers = 0;
    for (int i = 0; i < Persons; ++i) {
        QByteArrayList expected = plain[i];
        const int comer = comers[expected[TaxCode]]++;
        repeats += comer > 0;
        mostComers = std::max(mostComers, comer + 1);
        TaxCodeBytes code;
        std::copy_n(expected[TaxCode].constData(), 16, code.begin());
        const TaxCodeBytes omocodeOf = omocode(code, comer);
        expected[TaxCode] = QByteArray(omocodeOf.data(), 16);
        QCOMPARE(unique[i], expected);
        QVERIFY2(!given.contains(unique[i][TaxCode]), unique[i][TaxCode].constData());
        given.insert(unique[i][TaxCode]);
    }
    // The directory does make codes repeat, some more than twice.
    QVERIFY2(repeats > 100, qPrintable(QString::number(repeats)));
    QVERIFY2(mostComers >= 3, qPrintable(QString::number(mostComers)));
}

void TestUniqueRun::theSameBytesForAnyJobs() {
    for (const char* jobs : {"2", "8"}) {
        const Run run = larvanto(runOf(Persons, {"--unique", "--jobs", jobs}));
        QCOMPARE(run.status, 0);
        QVERIFY2(run.out == unique_.out, jobs);
    }
}

// A run that starts at --skip K has a set of its own: its first person keeps the plain code,
// though it has an omocode in the whole run.
void TestUniqueRun::aShardIsUniqueOnItsOwn() {
    const QList<QByteArrayList> plain = rowsOf(plain_.out);
    const QList<QByteArrayList> unique = rowsOf(unique_.out);
    int repeated = -1;
    for (int i = 0; i < Persons && repeated < 0; ++i) {
        if (unique[i][TaxCode] != plain[i][TaxCode])
            repeated = i;
    }
    QVERIFY(repeated > 0);
    const Run shard = larvanto(runOf(3, {"--unique", "--skip", QString::number(repeated)}));
    QCOMPARE(shard.status, 0);
    QCOMPARE(rowsOf(shard.out).first(), plain[repeated]);
}

// A cadastral code of letters would give a tax code that has no omocodes: the directory check
// refuses such a code before the first person, so the run stops at once with one line, and
// --output FILE stays as it was.
void TestUniqueRun::aCodeWithoutOmocodes() {
    const QString odd = dir_.filePath("odd.mdb");
    QVERIFY(makeDatabase(odd, comuni + QStringList{"INSERT INTO Comuni VALUES ('Roma', 'RM', "
                                                   "'ROMA')"}));
    const QString output = dir_.filePath("kept.tsv");
    QVERIFY(makeFile(output, "what was there\n"));
    const QByteArray before = pathState(output);
    const Run run = larvanto(
        {"--directory", odd, "--count", "10", "--seed", "5", "--unique", "--output", output});
    QCOMPARE(run.status, 1);
    const QByteArrayList lines = run.err.split('\n');
    QVERIFY2(lines.size() == 2 && lines[0].startsWith("larvanto: cannot use the directory ") &&
                 lines[0].endsWith(": the cadastral code \"ROMA\" is not a letter and three "
                                   "digits"),
             run.err.constData());
    QCOMPARE(pathState(output), before);
    QCOMPARE(QDir(dir_.path()).entryList(QDir::Files).size(), 3);
}

QTEST_GUILESS_MAIN(TestUniqueRun)
#include "test_unique_run.moc"
