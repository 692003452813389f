#include "bulk/bulk_directory.h"
#include "window/startup.h"
#include "ui/fore_color.h"
#include "ui/frmMain.h"
#include "ui/limited_line_edit.h"
#include "ui/message_box.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

QString fromU16(std::u16string_view text) {
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

} // namespace

class TestWindowBirthplaces : public QObject {
    Q_OBJECT

private slots:
    void everyPairLandsWhereTheWindowLands();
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

QTEST_MAIN(TestWindowBirthplaces)
#include "test_window_birthplaces.moc"
