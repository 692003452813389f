#include "resting_person.h"

#include "core/birthdate.h"
#include "core/taxcode.h"
#include "ui/fore_color.h"
#include "ui/frmMain.h"
#include "ui/limited_line_edit.h"
#include "ui/locked_combo_box.h"
#include "ui/qt_text.h"

#include <QLineEdit>

#include <algorithm>

QString restingPersonFault(const frmMain& form, const QMultiHash<QString, Municipality>& rows,
                           bool* whole) {
    const QString comune = form.txtComune->text();
    const QString provincia = form.txtProvincia->text();
    const QString codice = form.txtCodice->text();
    const QString shown = QStringLiteral("'%1' (%2, %3), tax code %4")
                              .arg(comune, provincia, codice, form.txtCodiceFiscale->text());
    const QString marker = QStringLiteral("cocco");
    const int colour = ForeColor(form.txtComune);

    bool isWhole = false;
    if (colour == ColorBlack) {
        const QList<Municipality> records = rows.values(comune);
        isWhole = std::any_of(records.cbegin(), records.cend(), [&](const Municipality& m) {
            return m.province == provincia && m.code == codice;
        });
        if (!isWhole)
            return QStringLiteral("black birthplace %1 is no row of the directory").arg(shown);
    } else if (colour == ColorDarkRed) {
        if (provincia != marker || codice != marker)
            return QStringLiteral("dark red birthplace %1 without the marker").arg(shown);
    } else {
        return QStringLiteral("birthplace %1 in colour %2").arg(shown).arg(colour);
    }

    const QString date = form.txtDataNascita->text();
    if (!IsDate(u16view(date)))
        return QStringLiteral("birth date '%1' is no date").arg(date);
    const QString expected = fromU16(CalcoloCodFis(
        u16view(form.txtCognome->text()), u16view(form.txtNome->text()), ToDate(u16view(date)),
        u16view(form.cboSesso->currentText()), u16view(codice)));
    if (form.txtCodiceFiscale->text() != expected)
        return QStringLiteral("%1: expected tax code %2").arg(shown, expected);
    if (whole)
        *whole = isWhole;
    return {};
}
