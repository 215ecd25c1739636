#pragma once

#include <QHash>
#include <QHashFunctions>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstddef>

namespace tolvan {

// A hash table kept as kPartes QHashes, each holding the keys whose hash falls in it.
// A QHash doubles its buckets in one step when it fills and moves every entry then: with
// tens of thousands of keys that one insertion takes tens of milliseconds, a whole loop
// turn. Here each part fills and grows on its own, at another insertion than the others,
// and moves only its own entries, so an insertion costs at most the growth of one part.
// The part is chosen by the top bits of the key's hash and a part's buckets by its low
// bits, so the keys of one part still spread over all its buckets. The order of a walk is
// unspecified.
template <typename K, typename V, int kPartes = 64>
class TablaPorPartes {
    static_assert(kPartes > 1 && (kPartes & (kPartes - 1)) == 0, "kPartes is a power of two");

public:
    qsizetype size() const { return tamano_; }
    bool isEmpty() const { return tamano_ == 0; }

    bool contains(const K& clave) const { return parte(clave).contains(clave); }
    // The value under that key, or `porDefecto`.
    V value(const K& clave, const V& porDefecto = V()) const { return parte(clave).value(clave, porDefecto); }
    // The value under that key, or null.
    const V* buscar(const K& clave) const {
        const QHash<K, V>& p = parte(clave);
        const auto it = p.constFind(clave);
        return it == p.cend() ? nullptr : &it.value();
    }
    // The value under that key, made (a default value) when there is none.
    V& operator[](const K& clave) {
        QHash<K, V>& p = parte(clave);
        const qsizetype antes = p.size();
        V& v = p[clave];
        tamano_ += p.size() - antes;
        return v;
    }
    void insert(const K& clave, const V& valor) { (*this)[clave] = valor; }
    bool remove(const K& clave) {
        if (!parte(clave).remove(clave)) return false;
        --tamano_;
        return true;
    }
    // Removes the entries for which `quitar(clave, valor)` is true; how many it removed.
    template <typename F>
    qsizetype removeIf(F quitar) {
        qsizetype quitadas = 0;
        for (QHash<K, V>& p : partes_)
            quitadas += p.removeIf([&](const auto& e) { return quitar(e.key(), e.value()); });
        tamano_ -= quitadas;
        return quitadas;
    }
    void clear() {
        for (QHash<K, V>& p : partes_) p.clear();
        tamano_ = 0;
    }
    // Room for `n` keys in all, spread evenly over the parts.
    void reserve(qsizetype n) {
        if (n <= 0) return;
        for (QHash<K, V>& p : partes_) p.reserve(n / kPartes + 1);
    }
    // Calls `f(clave, valor)` for every entry; `valor` may be changed.
    template <typename F>
    void paraCada(F f) {
        for (QHash<K, V>& p : partes_)
            for (auto it = p.begin(); it != p.end(); ++it) f(it.key(), it.value());
    }

    // How many keys the fullest part holds (for tests of the spread).
    qsizetype mayorParte() const {
        qsizetype r = 0;
        for (const QHash<K, V>& p : partes_) r = std::max(r, p.size());
        return r;
    }

private:
    // The part is chosen with the seed of when the table was made, so that a later change of
    // the global seed cannot send a key to another part.
    size_t indiceDe(const K& clave) const {
        constexpr int kBits = std::countr_zero(static_cast<unsigned>(kPartes));
        return qHash(clave, semilla_) >> (sizeof(size_t) * CHAR_BIT - kBits);
    }
    QHash<K, V>& parte(const K& clave) { return partes_[indiceDe(clave)]; }
    const QHash<K, V>& parte(const K& clave) const { return partes_[indiceDe(clave)]; }

    std::array<QHash<K, V>, kPartes> partes_;
    qsizetype tamano_ = 0;
    size_t semilla_ = QHashSeed::globalSeed();
};

}  // namespace tolvan
