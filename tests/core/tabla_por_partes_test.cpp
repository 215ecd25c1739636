#include "core/tabla_por_partes.h"

#include <QHashSeed>
#include <QString>
#include <gtest/gtest.h>

#include <map>
#include <random>

using tolvan::TablaPorPartes;

namespace {

// A random run of insertions, reads, removals and walks against std::map: the table holds
// what the map holds, and its size follows.
TEST(TablaPorPartes, SeComportaComoUnMapa) {
    std::mt19937 azar(57);
    TablaPorPartes<QString, int> tabla;
    std::map<QString, int> esperado;
    for (int paso = 0; paso < 20'000; ++paso) {
        const QString clave = QStringLiteral("m-%1").arg(azar() % 3000);
        switch (azar() % 6) {
            case 0:
            case 1:
                tabla.insert(clave, paso);
                esperado[clave] = paso;
                break;
            case 2:
                tabla[clave] += 1;  // made at 0 when absent, as a map does
                esperado[clave] += 1;
                break;
            case 3:
                EXPECT_EQ(tabla.remove(clave), esperado.erase(clave) == 1) << clave.toStdString();
                break;
            default: {
                const auto it = esperado.find(clave);
                EXPECT_EQ(tabla.contains(clave), it != esperado.end());
                EXPECT_EQ(tabla.value(clave, -1), it == esperado.end() ? -1 : it->second);
                const int* v = tabla.buscar(clave);
                ASSERT_EQ(v != nullptr, it != esperado.end());
                if (v) {
                    EXPECT_EQ(*v, it->second);
                }
            }
        }
        ASSERT_EQ(tabla.size(), static_cast<qsizetype>(esperado.size())) << "paso " << paso;
    }
    // A walk visits every entry once and may change the values.
    std::map<QString, int> vistas;
    tabla.paraCada([&](const QString& clave, int& valor) {
        EXPECT_TRUE(vistas.emplace(clave, valor).second) << clave.toStdString();
        valor += 1000;
    });
    EXPECT_EQ(vistas, esperado);
    for (const auto& [clave, valor] : esperado) EXPECT_EQ(tabla.value(clave), valor + 1000);
    // removeIf removes exactly what its predicate names, and says how many.
    qsizetype impares = 0;
    for (const auto& [clave, valor] : esperado) impares += valor % 2 != 0;
    EXPECT_EQ(tabla.removeIf([](const QString&, int valor) { return valor % 2 != 0; }), impares);
    EXPECT_EQ(tabla.size(), static_cast<qsizetype>(esperado.size()) - impares);
    for (const auto& [clave, valor] : esperado) EXPECT_EQ(tabla.contains(clave), valor % 2 == 0);
    tabla.clear();
    EXPECT_TRUE(tabla.isEmpty());
    EXPECT_FALSE(tabla.contains(esperado.begin()->first));
}

// The parts share the keys evenly, with the random seed and with the fixed one of
// reproducible runs. A skewed split would bring back the one big growth the parts exist
// to avoid.
TEST(TablaPorPartes, LasPartesSeRepartenLasClaves) {
    for (const bool fija : {false, true}) {
        if (fija)
            QHashSeed::setDeterministicGlobalSeed();
        else
            QHashSeed::resetRandomGlobalSeed();
        TablaPorPartes<QString, int> tabla;
        constexpr int kClaves = 64 * 1024;
        for (int i = 0; i < kClaves; ++i) tabla.insert(QStringLiteral("rafaga-%1").arg(i), i);
        // 1,024 a part on average; a binomial spread stays well within 1.5 times that.
        EXPECT_LE(tabla.mayorParte(), kClaves / 64 * 3 / 2) << (fija ? "semilla fija" : "semilla al azar");
        EXPECT_EQ(tabla.size(), kClaves);
    }
    QHashSeed::resetRandomGlobalSeed();
}

}  // namespace
