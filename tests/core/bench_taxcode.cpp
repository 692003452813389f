#include "core/taxcode.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>

namespace {

struct Persona {
    std::u16string_view cognome;
    std::u16string_view nome;
    DateValue data;
    std::u16string_view sesso;
    std::u16string_view provincia;
};

constexpr std::array<Persona, 8> kPersone{{
    {u"Rossi", u"Marco", {1977, 3, 5}, u"M", u"H501"},
    {u"Macchiarelli", u"Giuseppe", {2000, 6, 1}, u"M", u"H501"},
    {u"Bianchi", u"Luca", {1963, 8, 9}, u"M", u"F205"},
    {u"Esposito", u"Federico", {1985, 12, 25}, u"M", u"F839"},
    {u"Ferrari", u"Riccardo", {1940, 1, 31}, u"M", u"L219"},
    {u"Romano", u"Leopoldo", {1999, 10, 14}, u"M", u"A662"},
    {u"Colombo", u"Gino", {1952, 4, 28}, u"M", u"cocco"},
    {u"Ricci", u"Francesco", {1971, 7, 3}, u"M", u"D612"},
}};

void BM_CalcoloCodFis(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        const Persona& p = kPersone[i];
        std::u16string codice = CalcoloCodFis(p.cognome, p.nome, p.data, p.sesso, p.provincia);
        benchmark::DoNotOptimize(codice.data());
        benchmark::ClobberMemory();
        i = (i + 1) % kPersone.size();
    }
}
BENCHMARK(BM_CalcoloCodFis);

} // namespace

BENCHMARK_MAIN();
