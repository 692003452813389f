#include "directory_files.h"
#include "running_window.h"

#include "core/birthdate.h"
#include "core/taxcode.h"
#include "generator/draws.h"
#include "ui/frmMain.h"
#include "ui/limited_line_edit.h"
#include "ui/locked_combo_box.h"
#include "ui/qt_text.h"

#include <algorithm>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>

namespace {

// The sanitizer run, several times slower a press, may ask for fewer through LARVANTO_SOAK_PRESSES.
int presses() {
    bool ok = false;
    const int asked = qEnvironmentVariableIntValue("LARVANTO_SOAK_PRESSES", &ok);
    return ok && asked > 0 ? asked : 10000;
}
constexpr int SettlingPresses = 100;
constexpr qint64 MostGrowthKiB = 2 * 1024;

// AddressSanitizer keeps freed blocks in quarantine, so there resident memory says nothing of
// leaks.
#if defined(__SANITIZE_ADDRESS__)
#define LARVANTO_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LARVANTO_UNDER_ASAN 1
#endif
#endif
#ifdef LARVANTO_UNDER_ASAN
constexpr bool ResidentMemoryCounts = false;
#else
constexpr bool ResidentMemoryCounts = true;
#endif

QString alternatives(const QStringList& texts) {
    QStringList escaped;
    for (const QString& text : texts) {
        escaped.append(QRegularExpression::escape(text));
    }
    return QStringLiteral("(?:") + escaped.join(u'|') + u')';
}

template <typename Pool> QStringList texts(const Pool& pool) {
    QStringList list;
    for (const auto& entry : pool) {
        list.append(fromU16(entry));
    }
    return list;
}

QStringList prefixes() {
    QStringList list;
    for (const std::int16_t prefix : mobilePrefixTable) {
        list.append(QString::number(prefix));
    }
    return list;
}

// What a person at rest must look like; the first thing wrong, or an empty text.
class RestingPerson {
public:
    explicit RestingPerson(QMultiHash<QString, Municipality> comuni)
        : comuni_(std::move(comuni)),
          mobile_(QStringLiteral("^") + alternatives(prefixes()) + QStringLiteral("-[0-8]{7}$")),
          street_(QStringLiteral("^ - Via ") + alternatives(texts(streetPool)) +
                  QStringLiteral(" ([1-9][0-9]{0,2})$")),
          surnames_(texts(surnamePool)), givenNames_(texts(givenNamePool)) {}

    QString fault(const frmMain& form) const {
        const QString comune = form.txtComune->text();
        const QList<Municipality> records = comuni_.values(comune);
        if (records.isEmpty()) {
            return QStringLiteral("birthplace \"%1\" is no municipality").arg(comune);
        }
        // Some names stand in two provinces (Peglio CO and PU): the box shows one of them.
        const auto municipality =
            std::find_if(records.cbegin(), records.cend(), [&form](const Municipality& m) {
                return form.txtProvincia->text() == m.province && form.txtCodice->text() == m.code;
            });
        if (municipality == records.cend()) {
            return QStringLiteral("%1 shows province %2 and code %3")
                .arg(comune, form.txtProvincia->text(), form.txtCodice->text());
        }
        if (!surnames_.contains(form.txtCognome->text()) ||
            !givenNames_.contains(form.txtNome->text())) {
            return QStringLiteral("names \"%1 %2\" are from no pool")
                .arg(form.txtNome->text(), form.txtCognome->text());
        }
        const QString date = form.txtDataNascita->text();
        if (!IsDate(u16view(date))) {
            return QStringLiteral("birth date \"%1\" is no date").arg(date);
        }
        const QString expected = fromU16(CalcoloCodFis(
            u16view(form.txtCognome->text()), u16view(form.txtNome->text()), ToDate(u16view(date)),
            u16view(form.cboSesso->currentText()), u16view(municipality->code)));
        if (form.txtCodiceFiscale->text() != expected || expected.size() != 16) {
            return QStringLiteral("tax code %1, expected %2")
                .arg(form.txtCodiceFiscale->text(), expected);
        }
        if (!mobile_.match(form.txtcell->text()).hasMatch()) {
            return QStringLiteral("mobile number \"%1\"").arg(form.txtcell->text());
        }
        const QString home = form.txthome->text();
        const auto street = home.startsWith(comune) ? street_.match(home.mid(comune.size()))
                                                    : QRegularExpressionMatch();
        if (!street.hasMatch() || street.captured(1).toInt() > 200) {
            return QStringLiteral("address \"%1\"").arg(home);
        }
        return {};
    }

private:
    QMultiHash<QString, Municipality> comuni_;
    QRegularExpression mobile_;
    QRegularExpression street_;
    QStringList surnames_;
    QStringList givenNames_;
};

} // namespace

class TestSoak : public QObject {
    Q_OBJECT

private slots:
    void tenThousandPresses();
};

void TestSoak::tenThousandPresses() {
    RestingPerson person(readComuni(shippedDirectoryFile()));
    RunningWindow window(QFileInfo(shippedDirectoryFile()).absolutePath());
    frmMain& form = window.form();
    QCOMPARE(window.boxes().size(), 0);

    QElapsedTimer clock;
    clock.start();
    qint64 settledKiB = -1;
    const int Presses = presses();
    for (int press = 1; press <= Presses; ++press) {
        window.pressEnter();
        QVERIFY2(window.waitForRest(5000), qPrintable(QStringLiteral("press %1").arg(press)));
        const QString fault = person.fault(form);
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("press %1: %2").arg(press).arg(fault)));
        if (press == SettlingPresses) {
            settledKiB = residentKiB();
            QVERIFY(settledKiB > 0);
        }
    }
    const qint64 finalKiB = residentKiB();
    qInfo("%d presses in %.1f s, %d generations; resident %lld KiB after %d presses, %lld KiB "
          "at the end",
          Presses, double(clock.elapsed()) / 1000, window.generations(), settledKiB,
          SettlingPresses, finalKiB);
    if (ResidentMemoryCounts) {
        QVERIFY2(finalKiB - settledKiB <= MostGrowthKiB,
                 qPrintable(QStringLiteral("grew by %1 KiB").arg(finalKiB - settledKiB)));
    } else {
        qInfo("resident memory not judged under AddressSanitizer");
    }
    QCOMPARE(window.boxes().size(), 0);
}

QTEST_MAIN(TestSoak)
#include "test_soak.moc"
