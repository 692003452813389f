#include "core/taxcode.h"

#include "core/ascii_case.h"
#include "core/decimal_text.h"
#include "core/unicode_tables.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace {

constexpr std::u16string_view kVocali = u"AEIOU";
constexpr std::u16string_view kConsonanti = u"BCDFGHJKLMNPQRSTVWXYZ";
constexpr char16_t kRiempi = u'X';
constexpr std::u16string_view kLettereMese = u"ABCDEHLMPRST";
constexpr std::u16string_view kFemmina = u"F";
constexpr std::u16string_view kTabellaDispari =
    u"B1A0KKPPLLC2QQD3RRE4VVOOSSF5TTG6UUH7MMI8NNJ9WWZZYYXX";
constexpr std::u16string_view kTabellaPari =
    u"A0B1C2D3E4F5G6H7I8J9KKLLMMNNOOPPQQRRSSTTUUVVWWXXYYZZ";
constexpr std::u16string_view kLettereControllo = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";

constexpr std::size_t kLunghezzaParteNome = 3;
constexpr std::size_t kPosizioniControllo = 15;
constexpr long long kAggiuntaFemmina = 40;

// The tables below are indexed by code unit and cover only units under 128: every unit above is
// left alone by upperAscii and occurs in none of the constant texts.
constexpr char16_t kUnitaTabellate = 128;

constexpr bool SoloUnitaTabellate(std::u16string_view text) {
    for (const char16_t c : text) {
        if (c >= kUnitaTabellate) {
            return false;
        }
    }
    return true;
}
static_assert(SoloUnitaTabellate(kVocali) && SoloUnitaTabellate(kConsonanti) &&
              SoloUnitaTabellate(kTabellaDispari) && SoloUnitaTabellate(kTabellaPari));

enum class Genere : std::uint8_t { Altro, Vocale, Consonante };

using Generi = std::array<Genere, kUnitaTabellate>;

constexpr Generi CostruisciGeneri() {
    Generi generi{};
    for (char16_t c = 0; c < kUnitaTabellate; ++c) {
        const char16_t m = upperAscii(c);
        if (kVocali.find(m) != std::u16string_view::npos) {
            generi[c] = Genere::Vocale;
        } else if (kConsonanti.find(m) != std::u16string_view::npos) {
            generi[c] = Genere::Consonante;
        } else {
            generi[c] = Genere::Altro;
        }
    }
    return generi;
}

constexpr Generi kGeneri = CostruisciGeneri();

Genere GenereDi(char16_t c) {
    return c < kUnitaTabellate ? kGeneri[c] : Genere::Altro;
}

// q is the 1-based place of the first occurrence in the table, 0 when absent. Clearing the low bit
// gives both units of pair k the value k; an absent unit wraps to 32766 and is worth 16383.
constexpr std::int32_t ValoreDaPosizione(std::int32_t q) {
    return ((q - 1) & 32766) / 2;
}

constexpr std::int32_t PosizioneInTabella(std::u16string_view tabella, char16_t c) {
    const std::size_t pos = tabella.find(c);
    return pos == std::u16string_view::npos ? 0 : static_cast<std::int32_t>(pos) + 1;
}

// The empty text is found at the first place of any text.
constexpr std::int32_t kValoreOltreLaFine = ValoreDaPosizione(1);
constexpr std::int32_t kValoreEstraneo = ValoreDaPosizione(0);

using Valori = std::array<std::int32_t, kUnitaTabellate>;

constexpr Valori CostruisciValori(std::u16string_view tabella) {
    Valori valori{};
    for (char16_t c = 0; c < kUnitaTabellate; ++c) {
        valori[c] = ValoreDaPosizione(PosizioneInTabella(tabella, c));
    }
    return valori;
}

constexpr Valori kValoriDispari = CostruisciValori(kTabellaDispari);
constexpr Valori kValoriPari = CostruisciValori(kTabellaPari);

std::int32_t Valore(const Valori& valori, char16_t c) {
    return c < kUnitaTabellate ? valori[c] : kValoreEstraneo;
}

// The consonants of a name (up to Tenute of them) and its first three vowels, upper-cased, in
// order.
template <std::size_t Tenute> struct LettereNome {
    char16_t consonanti[Tenute];
    char16_t vocali[kLunghezzaParteNome + 1];
    std::size_t numConsonanti = 0;
    std::size_t numVocali = 0;
};

// Stops at the Tenute-th consonant: the rest of the name cannot change the code. Every unit is
// stored into both lists and only the list it belongs to advances, which keeps the loop free of
// branches on the kind of letter.
template <std::size_t Tenute> LettereNome<Tenute> Scandisci(std::u16string_view nome) {
    LettereNome<Tenute> lettere;
    for (const char16_t c : nome) {
        const Genere genere = GenereDi(c);
        const char16_t maiuscola = upperAscii(c);
        lettere.consonanti[lettere.numConsonanti] = maiuscola;
        lettere.vocali[lettere.numVocali] = maiuscola;
        lettere.numConsonanti += genere == Genere::Consonante;
        // Vowels past the third can never reach the code.
        lettere.numVocali += genere == Genere::Vocale && lettere.numVocali < kLunghezzaParteNome;
        if (lettere.numConsonanti == Tenute) {
            break;
        }
    }
    return lettere;
}

// The three units of a name's code from at most three consonants: the consonants, then the
// vowels, then X.
template <std::size_t Tenute> void Componi(const LettereNome<Tenute>& lettere, char16_t* out) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < lettere.numConsonanti; ++i) {
        out[n++] = lettere.consonanti[i];
    }
    for (std::size_t i = 0; i < lettere.numVocali && n < kLunghezzaParteNome; ++i) {
        out[n++] = lettere.vocali[i];
    }
    while (n < kLunghezzaParteNome) {
        out[n++] = kRiempi;
    }
}

// Writes the three units of the surname code to out.
void CodiceCognome(std::u16string_view cognome, char16_t* out) {
    Componi(Scandisci<kLunghezzaParteNome>(cognome), out);
}

// Writes the three units of the given-name code to out: from four consonants on, the first, the
// third and the fourth.
void CodiceNome(std::u16string_view nome, char16_t* out) {
    constexpr std::size_t kMolteConsonanti = 4;
    const auto lettere = Scandisci<kMolteConsonanti>(nome);
    if (lettere.numConsonanti == kMolteConsonanti) {
        out[0] = lettere.consonanti[0];
        out[1] = lettere.consonanti[2];
        out[2] = lettere.consonanti[3];
        return;
    }
    Componi(lettere, out);
}

bool Femmina(std::u16string_view sesso) {
    if (sesso.size() != kFemmina.size()) {
        return false;
    }
    for (std::size_t i = 0; i < sesso.size(); ++i) {
        if (upperAscii(sesso[i]) != kFemmina[i]) {
            return false;
        }
    }
    return true;
}

std::size_t ScriviDueCifre(char16_t* out, long long valore) {
    out[0] = static_cast<char16_t>(u'0' + valore / 10);
    out[1] = static_cast<char16_t>(u'0' + valore % 10);
    return 2;
}

// The year written with at least four digits ends in the tens and units of its magnitude.
std::size_t ScriviAnno(char16_t* out, int anno) {
    const long long grandezza = anno < 0 ? -static_cast<long long>(anno) : anno;
    return ScriviDueCifre(out, grandezza % 100);
}

// A month outside 1-12 names no place of the month letters and adds nothing.
std::size_t ScriviMese(char16_t* out, int mese) {
    if (mese < 1 || static_cast<std::size_t>(mese) > kLettereMese.size()) {
        return 0;
    }
    out[0] = kLettereMese[static_cast<std::size_t>(mese) - 1];
    return 1;
}

// A day with 40 added, written with at least two digits.
std::size_t ScriviGiorno(char16_t* out, long long giorno) {
    return giorno >= 0 && giorno <= 99 ? ScriviDueCifre(out, giorno) : WriteDecimal(out, giorno, 2);
}

} // namespace

char16_t LetteraControllo(std::u16string_view codice) {
    std::int32_t somma = 0;
    for (std::size_t p = 1; p <= kPosizioniControllo; ++p) {
        const Valori& valori = p % 2 == 1 ? kValoriDispari : kValoriPari;
        somma += p <= codice.size() ? Valore(valori, codice[p - 1]) : kValoreOltreLaFine;
    }
    const auto lettere = static_cast<std::int32_t>(kLettereControllo.size());
    return kLettereControllo[static_cast<std::size_t>(somma % lettere)];
}

std::u16string CalcoloCodFis(std::u16string_view Cognome, std::u16string_view Nome,
                             const DateValue& DataNascita, std::u16string_view Sesso,
                             std::u16string_view Provincia) {
    char16_t testa[2 * kLunghezzaParteNome + 2 + 1 + kMaxDecimalUnits];
    static_assert(std::size(testa) >= kPosizioniControllo);
    CodiceCognome(Cognome, testa);
    CodiceNome(Nome, testa + kLunghezzaParteNome);
    std::size_t n = 2 * kLunghezzaParteNome;
    n += ScriviAnno(testa + n, DataNascita.year);
    n += ScriviMese(testa + n, DataNascita.month);
    n += ScriviGiorno(testa + n, DataNascita.day + (Femmina(Sesso) ? kAggiuntaFemmina : 0));

    // Only positions 1 to 15 enter the check letter: gather them here, then write the result once.
    const std::size_t daProvincia =
        std::min(Provincia.size(), kPosizioniControllo - std::min(n, kPosizioniControllo));
    std::copy_n(Provincia.begin(), daProvincia, testa + n);
    const char16_t controllo = LetteraControllo(std::u16string_view(testa, n + daProvincia));

    std::u16string codice;
    codice.reserve(n + Provincia.size() + 1);
    codice.append(testa, n).append(Provincia).push_back(controllo);
    return codice;
}

std::u16string plainAccents(std::u16string_view name) {
    constexpr auto& letters = unicode_tables::LatinBaseLetters;
    std::u16string plain(name);
    for (char16_t& c : plain) {
        if (c < letters[0].letter)
            continue;
        const auto* found = std::lower_bound(std::begin(letters), std::end(letters), c,
                                             [](const unicode_tables::BaseLetter& entry,
                                                char16_t unit) { return entry.letter < unit; });
        if (found != std::end(letters) && found->letter == c)
            c = static_cast<char16_t>(found->base);
    }
    return plain;
}
