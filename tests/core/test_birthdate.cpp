#include "core/birthdate.h"

#include <QDate>
#include <QTest>

namespace {

std::u16string ToU(const QString& text) {
    return text.toStdU16String();
}

QString ToQ(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

} // namespace

class TestBirthDate : public QObject {
    Q_OBJECT

private slots:
    void readDate_data();
    void readDate();
    void birthDateText_data();
    void birthDateText();
    void everyWrittenDateReadsBack();
    void calendarMatchesQDate();
};

void TestBirthDate::readDate_data() {
    QTest::addColumn<QString>("testo");
    QTest::addColumn<bool>("data");
    QTest::addColumn<int>("anno");
    QTest::addColumn<int>("mese");
    QTest::addColumn<int>("giorno");

    QTest::newRow("5/3/1977") << "5/3/1977" << true << 1977 << 3 << 5;
    QTest::newRow("25/12/1940") << "25/12/1940" << true << 1940 << 12 << 25;
    QTest::newRow("1/1/2000") << "1/1/2000" << true << 2000 << 1 << 1;
    QTest::newRow("1/10/2000") << "1/10/2000" << true << 2000 << 10 << 1;
    QTest::newRow("13/5/1977: day first") << "13/5/1977" << true << 1977 << 5 << 13;
    QTest::newRow("28/2/1999") << "28/2/1999" << true << 1999 << 2 << 28;
    QTest::newRow("29/2/2000: leap year by 400") << "29/2/2000" << true << 2000 << 2 << 29;
    QTest::newRow("29/2/2004") << "29/2/2004" << true << 2004 << 2 << 29;
    QTest::newRow("05/03/1977: leading zeros") << "05/03/1977" << true << 1977 << 3 << 5;
    QTest::newRow("31/12/9999") << "31/12/9999" << true << 9999 << 12 << 31;
    QTest::newRow("1/1/0100") << "1/1/0100" << true << 100 << 1 << 1;

    QTest::newRow("29/2/1999") << "29/2/1999" << false << 0 << 0 << 0;
    QTest::newRow("29/2/1900: century not leap") << "29/2/1900" << false << 0 << 0 << 0;
    QTest::newRow("31/4/1977") << "31/4/1977" << false << 0 << 0 << 0;
    QTest::newRow("32/1/1977") << "32/1/1977" << false << 0 << 0 << 0;
    QTest::newRow("0/3/1977") << "0/3/1977" << false << 0 << 0 << 0;
    QTest::newRow("5/0/1977") << "5/0/1977" << false << 0 << 0 << 0;
    QTest::newRow("5/13/1977: month first is not read") << "5/13/1977" << false << 0 << 0 << 0;
    QTest::newRow("1/1/0099") << "1/1/0099" << false << 0 << 0 << 0;
    QTest::newRow("empty") << "" << false << 0 << 0 << 0;
    QTest::newRow("letters") << "abc" << false << 0 << 0 << 0;
    QTest::newRow("5 marzo 1977") << "5 marzo 1977" << false << 0 << 0 << 0;
    QTest::newRow("5/3/77: two-digit year") << "5/3/77" << false << 0 << 0 << 0;
    QTest::newRow("5/3/01977") << "5/3/01977" << false << 0 << 0 << 0;
    QTest::newRow("005/3/1977") << "005/3/1977" << false << 0 << 0 << 0;
    QTest::newRow("5-3-1977") << "5-3-1977" << false << 0 << 0 << 0;
    QTest::newRow("5.3.1977") << "5.3.1977" << false << 0 << 0 << 0;
    QTest::newRow("space before") << " 5/3/1977" << false << 0 << 0 << 0;
    QTest::newRow("space after") << "5/3/1977 " << false << 0 << 0 << 0;
    QTest::newRow("5/3/1977/") << "5/3/1977/" << false << 0 << 0 << 0;
    QTest::newRow("5//1977") << "5//1977" << false << 0 << 0 << 0;
    QTest::newRow("5/3") << "5/3" << false << 0 << 0 << 0;
    QTest::newRow("5/3/1977 0:00: time of day") << "5/3/1977 0:00" << false << 0 << 0 << 0;
    QTest::newRow("full-width digit") << "５/3/1977" << false << 0 << 0 << 0;
}

void TestBirthDate::readDate() {
    QFETCH(QString, testo);
    QFETCH(bool, data);
    QFETCH(int, anno);
    QFETCH(int, mese);
    QFETCH(int, giorno);

    const std::u16string text = ToU(testo);
    QCOMPARE(IsDate(text), data);
    QCOMPARE(ReadDate(text).has_value(), data);
    if (data) {
        const DateValue value = ToDate(text);
        QCOMPARE(value.year, anno);
        QCOMPARE(value.month, mese);
        QCOMPARE(value.day, giorno);
    }
}

void TestBirthDate::birthDateText_data() {
    QTest::addColumn<int>("giorno");
    QTest::addColumn<int>("mese");
    QTest::addColumn<int>("anno");
    QTest::addColumn<QString>("atteso");

    QTest::newRow("5/3/1977") << 5 << 3 << 1977 << "5/3/1977";
    QTest::newRow("25/12/1940") << 25 << 12 << 1940 << "25/12/1940";
    QTest::newRow("1/10/2000") << 1 << 10 << 2000 << "1/10/2000";
    QTest::newRow("1/1/0100: year padded") << 1 << 1 << 100 << "1/1/0100";
}

void TestBirthDate::birthDateText() {
    QFETCH(int, giorno);
    QFETCH(int, mese);
    QFETCH(int, anno);
    QFETCH(QString, atteso);

    QCOMPARE(ToQ(BirthDateText(giorno, mese, anno)), atteso);
}

// What the generator relies on: the text it writes from d, m, y reads back as exactly d, m, y.
void TestBirthDate::everyWrittenDateReadsBack() {
    const QDate last(9999, 12, 31);
    for (QDate date(100, 1, 1); date <= last; date = date.addDays(1)) {
        const std::u16string text = BirthDateText(date.day(), date.month(), date.year());
        const std::optional<DateValue> value = ReadDate(text);
        if (!value || *value != DateValue{date.year(), date.month(), date.day()}) {
            QFAIL(qPrintable(ToQ(text) + QStringLiteral(" does not read back")));
        }
    }
}

// QDate's proleptic Gregorian calendar as an independent judge of which days exist.
void TestBirthDate::calendarMatchesQDate() {
    for (int year = 100; year <= 9999; ++year) {
        for (int month = 1; month <= 12; ++month) {
            for (int day = 28; day <= 31; ++day) {
                const std::u16string text = BirthDateText(day, month, year);
                if (IsDate(text) != QDate::isValid(year, month, day)) {
                    QFAIL(qPrintable(ToQ(text) + QStringLiteral(" disagrees with QDate")));
                }
            }
        }
    }
}

QTEST_GUILESS_MAIN(TestBirthDate)
#include "test_birthdate.moc"
