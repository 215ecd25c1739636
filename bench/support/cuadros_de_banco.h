#pragma once

// The frame times of a benchmark's run, put out as its counters: the slowest, the 95th
// percentile, the median and how many frames there were.

#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace tolvan::banco {

inline double ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

struct Cuadros {
    std::vector<double> ms;
    void poner(benchmark::State& state) const {
        if (ms.empty()) return;
        std::vector<double> orden = ms;
        std::sort(orden.begin(), orden.end());
        state.counters["cuadro_mas_lento_ms"] = orden.back();
        state.counters["cuadro_p95_ms"] = orden[std::size_t(double(orden.size() - 1) * 0.95)];
        state.counters["cuadro_mediana_ms"] = orden[orden.size() / 2];
        state.counters["cuadros"] = double(orden.size());
    }
};

}  // namespace tolvan::banco
