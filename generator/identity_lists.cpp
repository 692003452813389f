/*
 * Four fixed tables pair a text with a weight, for drawing streets, banks and mail domains at
 * random. Each is a compile-time array private to this translation unit, and a plain accessor
 * hands it out as a read-only span, so nothing is copied and no set-up must come before a call. A
 * weight has meaning only against the sum of its own table, and the sums differ, so weights must
 * not be compared across tables. A span carries no key besides the position: inserting or moving a
 * row changes which text a given position yields.
 */
#include "generator/identity_lists.h"

#include <array>

namespace {

// The kind of street is part of the text, so one name under several kinds makes separate entries
// with weights of their own: Via Roma 7300, Piazza Roma 1200, Viale Roma 700, Corso Roma 400. Via
// Roma is thus drawn about 49 times as often as Largo San Rocco at 150. The rows are not sorted by
// weight, and accented letters such as the one in Giosuè take more than one byte in UTF-8, so a
// text's size is not its count of letters.
constexpr std::array Streets = std::to_array<WeightedText>({
    {"Via Roma", 7300},
    {"Via Giuseppe Garibaldi", 5400},
    {"Via Giuseppe Mazzini", 4300},
    {"Via Dante Alighieri", 4000},
    {"Via Guglielmo Marconi", 3900},
    {"Via Giacomo Matteotti", 3700},
    {"Via Vittorio Emanuele II", 2600},
    {"Via Cavour", 2500},
    {"Via XX Settembre", 2200},
    {"Via IV Novembre", 2400},
    {"Via Antonio Gramsci", 2300},
    {"Via Aldo Moro", 2800},
    {"Via della Repubblica", 2000},
    {"Via Alessandro Manzoni", 2200},
    {"Via Giuseppe Verdi", 2600},
    {"Via Cesare Battisti", 2400},
    {"Via Umberto I", 2100},
    {"Via Papa Giovanni XXIII", 2300},
    {"Via Europa", 2200},
    {"Via Trieste", 2000},
    {"Via Trento", 1800},
    {"Via Milano", 1900},
    {"Via Torino", 1500},
    {"Via Venezia", 1500},
    {"Via Napoli", 1300},
    {"Via Firenze", 1400},
    {"Via John Fitzgerald Kennedy", 1800},
    {"Via Nazario Sauro", 1900},
    {"Via Goffredo Mameli", 1800},
    {"Via Alcide De Gasperi", 2200},
    {"Via Giosuè Carducci", 2000},
    {"Via Giovanni Pascoli", 2300},
    {"Via Giacomo Leopardi", 2000},
    {"Via Ugo Foscolo", 1700},
    {"Via Silvio Pellico", 1600},
    {"Via Enrico Fermi", 1900},
    {"Via Galileo Galilei", 2000},
    {"Via Leonardo da Vinci", 2100},
    {"Via Cristoforo Colombo", 1800},
    {"Via Michelangelo Buonarroti", 1200},
    {"Via Raffaello Sanzio", 1000},
    {"Via Vittorio Veneto", 2100},
    {"Via Piave", 1900},
    {"Via Monte Grappa", 1300},
    {"Via Isonzo", 1100},
    {"Via dei Mille", 1300},
    {"Via Fratelli Bandiera", 1200},
    {"Via Fratelli Rosselli", 1100},
    {"Via Giovanni Falcone", 1700},
    {"Via Paolo Borsellino", 1500},
    {"Via Sandro Pertini", 1500},
    {"Via Luigi Einaudi", 1400},
    {"Via Don Luigi Sturzo", 1400},
    {"Via Gabriele D'Annunzio", 1500},
    {"Via Luigi Pirandello", 900},
    {"Via Giovanni Verga", 1000},
    {"Via Vincenzo Bellini", 1400},
    {"Via Gioacchino Rossini", 1600},
    {"Via Giacomo Puccini", 1700},
    {"Via Pietro Mascagni", 1000},
    {"Via Salvo D'Acquisto", 1300},
    {"Via Carlo Alberto Dalla Chiesa", 1000},
    {"Via Bruno Buozzi", 1100},
    {"Via Filippo Turati", 1200},
    {"Via Giuseppe Di Vittorio", 1500},
    {"Via Enrico Berlinguer", 1200},
    {"Via della Libertà", 1500},
    {"Via Martiri della Libertà", 1300},
    {"Via Risorgimento", 1400},
    {"Via Indipendenza", 1100},
    {"Via Unità d'Italia", 1000},
    {"Via della Chiesa", 1900},
    {"Via della Stazione", 1600},
    {"Via del Lavoro", 1300},
    {"Via dell'Artigianato", 1400},
    {"Via dell'Industria", 1300},
    {"Via del Mulino", 1200},
    {"Via Nazionale", 1100},
    {"Via Provinciale", 1400},
    {"Via Circonvallazione", 900},
    {"Via San Rocco", 1300},
    {"Via Sant'Antonio", 1200},
    {"Via San Giovanni", 1000},
    {"Via San Martino", 1000},
    {"Via San Francesco d'Assisi", 1200},
    {"Via Santa Maria", 800},
    {"Via San Giuseppe", 900},
    {"Viale Europa", 900},
    {"Viale della Repubblica", 800},
    {"Viale Giuseppe Mazzini", 500},
    {"Viale Italia", 700},
    {"Viale della Vittoria", 600},
    {"Viale Roma", 700},
    {"Viale dei Tigli", 400},
    {"Viale Kennedy", 400},
    {"Piazza Roma", 1200},
    {"Piazza Giuseppe Garibaldi", 1700},
    {"Piazza della Repubblica", 1600},
    {"Piazza Vittorio Emanuele II", 1000},
    {"Piazza Umberto I", 1000},
    {"Piazza Dante Alighieri", 800},
    {"Piazza del Popolo", 700},
    {"Piazza Italia", 900},
    {"Piazza Municipio", 900},
    {"Piazza Aldo Moro", 800},
    {"Piazza della Libertà", 800},
    {"Piazza San Rocco", 400},
    {"Corso Italia", 700},
    {"Corso Vittorio Emanuele II", 800},
    {"Corso Giuseppe Garibaldi", 800},
    {"Corso Umberto I", 700},
    {"Corso Giacomo Matteotti", 500},
    {"Corso Roma", 400},
    {"Largo Giuseppe Garibaldi", 300},
    {"Largo della Repubblica", 200},
    {"Largo San Rocco", 150},
    {"Vicolo della Chiesa", 400},
    {"Vicolo del Forno", 350},
    {"Vicolo Stretto", 300},
    {"Vicolo Storto", 250},
    {"Strada Provinciale", 600},
    {"Strada Statale", 300},
    {"Strada Comunale", 300},
    {"Località Case Sparse", 300},
});

// The codes are text because their leading zeros count: an Italian IBAN holds the bank code as
// exactly five digits. The weights add up to 94, not 100, so 22 means a share of 22 / 94, about 23
// percent. A new row needs no change to the others, but it lowers the share of each.
constexpr std::array Banks = std::to_array<WeightedText>({
    {"03069", 22}, // Intesa Sanpaolo
    {"02008", 14}, // UniCredit
    {"07601", 12}, // Poste Italiane (BancoPosta)
    {"05034", 8},  // Banco BPM
    {"05387", 7},  // BPER Banca
    {"01030", 5},  // Banca Monte dei Paschi di Siena
    {"06230", 4},  // Crédit Agricole Italia
    {"01005", 4},  // Banca Nazionale del Lavoro
    {"03015", 3},  // FinecoBank
    {"03062", 3},  // Banca Mediolanum
    {"03032", 2},  // Credito Emiliano
    {"05696", 2},  // Banca Popolare di Sondrio
    {"03268", 1},  // Banca Sella
    {"03104", 1},  // Deutsche Bank
    {"03440", 1},  // Banco di Desio e della Brianza
    {"08327", 1},  // BCC di Roma
    {"03589", 1},  // Allianz Bank Financial Advisors
    {"03075", 1},  // Banca Generali
    {"05424", 1},  // Banca Popolare di Bari
    {"03599", 1},  // Cassa Centrale Banca
});

// These weights add up to 1000, so each reads as a share in thousandths: 380 is 38 percent.
// Keeping that sum when editing keeps them readable; a draw needs only their ratios.
constexpr std::array Mail = std::to_array<WeightedText>({
    {"gmail.com", 380},
    {"libero.it", 140},
    {"hotmail.it", 100},
    {"yahoo.it", 70},
    {"outlook.it", 60},
    {"virgilio.it", 50},
    {"alice.it", 40},
    {"tiscali.it", 30},
    {"live.it", 30},
    {"icloud.com", 30},
    {"hotmail.com", 30},
    {"yahoo.com", 20},
    {"tim.it", 10},
    {"fastwebnet.it", 10},
});

// Here the weights add up to 100 and read as percentages.
constexpr std::array CertifiedMail = std::to_array<WeightedText>({
    {"pec.it", 45},
    {"legalmail.it", 25},
    {"arubapec.it", 10},
    {"postecert.it", 10},
    {"pec.libero.it", 5},
    {"gigapec.it", 5},
});

} // namespace

// The span points into static storage, so it stays valid for the whole run and the caller has
// nothing to free. The same holds for the three accessors below.
std::span<const WeightedText> streetNames() {
    return Streets;
}
std::span<const WeightedText> bankCodes() {
    return Banks;
}
std::span<const WeightedText> mailDomains() {
    return Mail;
}
std::span<const WeightedText> certifiedMailDomains() {
    return CertifiedMail;
}
