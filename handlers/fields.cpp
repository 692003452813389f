#include "handlers/fields.h"

#include "core/birthdate.h"
#include "generator/draws.h"
#include "handlers/cycle.h"
#include "ui/frmMain.h"
#include "ui/limited_line_edit.h"
#include "ui/qt_text.h"

#include <QLineEdit>
#include <QTimer>

void fallo(frmMain& form) {
    const BirthDate date = drawBirthDate(form.Rnd);
    form.giorno = date.giorno;
    form.mese = date.mese;
    form.anno = date.anno;
    form.txtDataNascita->setText(fromU16(BirthDateText(form.giorno, form.mese, form.anno)));
}

void comunone(frmMain& form) {
    const BirthplaceLetters letters = drawBirthplaceLetters(form.Rnd);
    form.sceltaLettera1 = letters.sceltaLettera1;
    form.sceltaLettera2 = letters.sceltaLettera2;
    form.lettera1 = fromU16(letters.lettera1);
    form.lettera2 = fromU16(letters.lettera2);
    // The third slot is never drawn: its selector stays 0 and its letter empty.
    form.lettera3 = fromU16(letterAt(form.sceltaLettera3));

    form.txtComune->setText(QString());
    form.txtComune->setFocus(Qt::OtherFocusReason);
    // Letters of an earlier generation that still wait would make this one's birthplace from
    // three or four letters: they belong to a person no longer shown. These go to the birthplace
    // box wherever the focus is by the time they are typed.
    form.SendKeys.clear();
    form.SendKeys.send(form.lettera3 + form.lettera1 + form.lettera2, form.txtComune);
}

void cellulare(frmMain& form) {
    const MobileNumber mobile = drawMobileNumber(form.Rnd);
    form.numero = mobile.numero;
    form.cifra = mobile.cifra;
    form.conta = mobile.conta;
    form.appoggio = fromU16(mobile.text);
    form.txtcell->setText(form.appoggio);
}

void residente(frmMain& form) {
    const Residence residence = drawResidence(form.Rnd);
    form.scelta = residence.scelta;
    form.nomeVia = fromU16(residence.nomeVia);
    form.numero = residence.numero;
    form.appoggio = fromU16(
        residenceAddressText(u16view(form.txtComune->text()), residence.nomeVia, form.numero));
    form.txthome->setText(form.appoggio);
    form.appoggio = form.txtCodiceFiscale->text();
    // The watchdog ticks only while the captured tax code may carry the miss marker.
    if (form.appoggio.contains(MissMarker) && !form.Timer1->isActive())
        form.Timer1->start();
}
