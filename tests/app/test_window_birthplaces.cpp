#include "core/date_value.h"
#include "generator/birthplace_source.h"
#include "places_list.h"
#include "ui/fore_color.h"
#include "ui/frmMain.h"
#include "ui/limited_line_edit.h"
#include "ui/message_box.h"
#include "window/startup.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTest>

namespace {

QString fromU16(std::u16string_view text) {
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

// Every day the birth date draw makes: 1940 to 2000, but 29 February.
QList<QDate> birthDays() {
    QList<QDate> days;
    for (QDate day(1940, 1, 1); day.year() <= 2000; day = day.addDays(1)) {
        if (day.month() != 2 || day.day() != 29)
            days.append(day);
    }
    return days;
}

} // namespace

class TestWindowBirthplaces : public QObject {
    Q_OBJECT

private slots:
    void everyPairLandsWhereTheWindowLands();
    void everyBirthplaceAgainstEveryBirthYear();
};

void TestWindowBirthplaces::everyPairLandsWhereTheWindowLands() {
    // Each pair of letters is drawn with the same chance by the window and by a bulk run, so the
    // two reach the same birthplaces with the same frequencies when every pair completes alike.
    const QString directoryFile = QStringLiteral(LARVANTO_DIRECTORY_FILE);
    const auto loaded = loadBirthplaces(QFile::encodeName(directoryFile).toStdString());
    const auto* bulk = std::get_if<BirthplaceTable>(&loaded);
    QVERIFY(bulk);

    setMessageBoxAnswerer([](const MessageBoxCall&) { return MsgAnswer::Ok; });
    frmMain form(QFileInfo(directoryFile).absolutePath());
    startProgram(form);
    QVERIFY(form.Comuni.isOpen());

    int hits = 0;
    for (int first = 1; first <= BirthplaceTable::Letters; ++first) {
        for (int second = 1; second <= BirthplaceTable::Letters; ++second) {
            // As a generation after the first leaves the box: emptied, black, unlocked, with
            // the two letters of the last one in Tag; then the new letters typed one by one.
            form.txtComune->setReadOnly(false);
            setForeColor(form.txtComune, ColorBlack);
            form.txtComune->Tag = QStringLiteral("zz");
            form.txtComune->clear();
            form.txtProvincia->clear();
            form.txtCodice->clear();
            const std::u16string typed = BirthplaceTable::typedText(first, second);
            QTest::keyClick(form.txtComune, char(typed[0]));
            QTest::keyClick(form.txtComune, char(typed[1]));

            const bool windowHit = form.txtCodice->text() != u"cocco";
            const larvanto::MunicipalityRecord* record = bulk->at(first, second);
            const QString pair = fromU16(typed);
            QVERIFY2(windowHit == (record != nullptr), qPrintable(pair));
            if (!record)
                continue;
            ++hits;
            QCOMPARE(form.txtComune->text(), fromU16(record->name));
            QCOMPARE(form.txtProvincia->text(), fromU16(record->province));
            QCOMPARE(form.txtCodice->text(), fromU16(record->code));
        }
    }
    QVERIFY(hits > 0);
    setMessageBoxAnswerer({});
}

// Each of the birthplaces two letters reach, against birth dates of every year from 1940 to 2000 in
// the window (the first, middle and last day of each year, and the days on each side of the
// place's beginning and end) and against every day in bulk: both reject exactly the pairs of place
// and day on which data/places.tsv says the place did not exist.
void TestWindowBirthplaces::everyBirthplaceAgainstEveryBirthYear() {
    const PlacesList lives = readPlacesList(QStringLiteral(LARVANTO_PLACES_LIST));
    QVERIFY(lives.size() > 10000);
    const QString directoryFile = QStringLiteral(LARVANTO_DIRECTORY_FILE);
    const auto loaded = loadBirthplaces(QFile::encodeName(directoryFile).toStdString());
    const auto* bulk = std::get_if<BirthplaceTable>(&loaded);
    QVERIFY(bulk);
    QVERIFY(bulk->checksDates());

    setMessageBoxAnswerer([](const MessageBoxCall&) { return MsgAnswer::Ok; });
    frmMain form(QFileInfo(directoryFile).absolutePath());
    startProgram(form);
    QVERIFY(form.placeLives);

    const QList<QDate> everyDay = birthDays();
    QSet<QString> places;
    int pairs = 0;
    int windowCases = 0;
    int windowRejected = 0;
    int bulkRejected = 0;
    QStringList impossible;
    for (int first = 1; first <= BirthplaceTable::Letters; ++first) {
        for (int second = 1; second <= BirthplaceTable::Letters; ++second) {
            const larvanto::MunicipalityRecord* record = bulk->at(first, second);
            if (!record)
                continue;
            ++pairs;
            const int pair = BirthplaceTable::pairIndex(first, second);
            const QString code = fromU16(record->code);
            const std::u16string typed = BirthplaceTable::typedText(first, second);
            const QString where = fromU16(typed) + u' ' + code;
            places.insert(code);

            int rejectedDays = 0;
            for (const QDate& day : everyDay) {
                const bool expected = existedByList(lives, code, day);
                rejectedDays += expected ? 0 : 1;
                QVERIFY2(bulk->existedOn(pair, DayKey(day.year(), day.month(), day.day())) ==
                             expected,
                         qPrintable(where + u' ' + day.toString(Qt::ISODate)));
            }
            bulkRejected += rejectedDays;
            if (rejectedDays > 0)
                impossible << where;

            QList<QDate> sampled;
            for (int year = 1940; year <= 2000; ++year)
                sampled << QDate(year, 1, 1) << QDate(year, 6, 30) << QDate(year, 12, 31);
            for (const auto& span : lives.value(code)) {
                for (const QString& edge : {span.first, span.second}) {
                    const QDate day = QDate::fromString(edge, Qt::ISODate);
                    sampled << day << day.addDays(-1);
                }
            }
            for (const QDate& day : sampled) {
                if (day.year() < 1940 || day.year() > 2000 || (day.month() == 2 && day.day() == 29))
                    continue;
                // As a generation after the first leaves the box, with this birth date drawn and
                // no letter of another generation waiting; then the two letters typed.
                form.SendKeys.clear();
                form.missRunsInARow = 0;
                form.txtComune->setReadOnly(false);
                setForeColor(form.txtComune, ColorBlack);
                form.txtComune->Tag = QStringLiteral("zz");
                form.txtComune->clear();
                form.txtProvincia->clear();
                form.txtCodice->clear();
                form.txtDataNascita->setText(
                    QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year()));
                QTest::keyClick(form.txtComune, char(typed[0]));
                QTest::keyClick(form.txtComune, char(typed[1]));

                const bool expected = existedByList(lives, code, day);
                const bool kept = form.txtCodice->text() == code;
                QVERIFY2(kept || form.txtCodice->text() == u"cocco", qPrintable(where));
                QVERIFY2(kept == expected, qPrintable(where + u' ' + day.toString(Qt::ISODate)));
                ++windowCases;
                windowRejected += kept ? 0 : 1;
            }
        }
    }
    QCOMPARE(pairs, 158);
    // The pairs whose birthplace began after 1 January 1940, as the list has them.
    impossible.sort();
    const QStringList began = {"ci M272", "da D244", "in E292", "lu M420", "ma M339", "sc I482"};
    QCOMPARE(impossible, began);
    qInfo("%d pairs, %lld birthplaces; bulk: %lld pairs of pair and day, %d rejected; window: %d "
          "cases, %d rejected",
          pairs, qint64(places.size()), qint64(pairs) * everyDay.size(), bulkRejected, windowCases,
          windowRejected);
    setMessageBoxAnswerer({});
}

QTEST_MAIN(TestWindowBirthplaces)
#include "test_window_birthplaces.moc"
