// The row diff of the id-keyed list models: the model signals it emits, replayed on a plain
// list, must give the wanted rows, with the fewest moves and nothing for unchanged rows.

#include "features/workspace/presentation/viewmodels/modelo_de_filas_con_id.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tolvan::test {
namespace {

// Rows are letters; a letter followed by ' is the same id with a new snapshot.
class ModeloDeLetras : public ModeloDeFilasConId {
public:
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || role != kRolId) return {};
        return filas()[static_cast<size_t>(index.row())].id;
    }
    void poner(const std::string& filas) {
        std::vector<Fila> nuevas;
        for (size_t i = 0; i < filas.size(); ++i) {
            if (filas[i] == '\'') continue;
            const QString id(QChar::fromLatin1(filas[i]));
            const bool nueva = i + 1 < filas.size() && filas[i + 1] == '\'';
            auto& objeto = objetos_[id];
            if (!objeto || nueva) objeto = std::make_shared<const int>(0);
            nuevas.push_back(Fila{id, objeto});
        }
        aplicar(std::move(nuevas));
    }
    // A new snapshot for each of these rows (a row named twice gets one).
    void renovar(const std::vector<int>& filasARenovar) {
        std::vector<std::pair<int, std::shared_ptr<const void>>> cambios;
        for (int f : filasARenovar) {
            auto& objeto = objetos_[filas()[static_cast<size_t>(f)].id];
            if (std::none_of(cambios.begin(), cambios.end(), [f](const auto& c) { return c.first == f; }))
                objeto = std::make_shared<const int>(0);
            cambios.emplace_back(f, objeto);
        }
        reemplazarInstantaneas(cambios);
    }
    void agregar(const std::string& ids) {
        std::vector<Fila> nuevas;
        for (const char letra : ids) {
            const QString id(QChar::fromLatin1(letra));
            auto& objeto = objetos_[id];
            objeto = std::make_shared<const int>(0);
            nuevas.push_back(Fila{id, objeto});
        }
        agregarAlFinal(std::move(nuevas));
    }

private:
    std::map<QString, std::shared_ptr<const int>> objetos_;
};

struct CasoDeDiferencia {
    const char* antes;
    const char* despues;
    int insertadas, quitadas, movidas, cambiadas;
};

class DiferenciaDeFilas : public ::testing::TestWithParam<CasoDeDiferencia> {};

TEST_P(DiferenciaDeFilas, ReplayingTheSignalsGivesTheWantedRows) {
    const auto& caso = GetParam();
    ModeloDeLetras modelo;
    QAbstractItemModelTester tester(&modelo);
    modelo.poner(caso.antes);
    // A copy of the rows kept only from the model signals, as a view would keep it.
    std::vector<QString> espejo;
    for (int i = 0; i < modelo.rowCount(); ++i)
        espejo.push_back(modelo.index(i).data(ModeloDeFilasConId::kRolId).toString());
    int insertadas = 0, quitadas = 0, movidas = 0, cambiadas = 0;
    QObject::connect(&modelo, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int a, int b) {
        for (int r = a; r <= b; ++r)
            espejo.insert(espejo.begin() + r, modelo.index(r).data(ModeloDeFilasConId::kRolId).toString());
        insertadas += b - a + 1;
    });
    QObject::connect(&modelo, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex&, int a, int b) {
        espejo.erase(espejo.begin() + a, espejo.begin() + b + 1);
        quitadas += b - a + 1;
    });
    QObject::connect(&modelo, &QAbstractItemModel::rowsMoved,
                     [&](const QModelIndex&, int a, int b, const QModelIndex&, int d) {
                         ASSERT_EQ(a, b);
                         QString id = espejo[static_cast<size_t>(a)];
                         espejo.erase(espejo.begin() + a);
                         espejo.insert(espejo.begin() + (d > a ? d - 1 : d), id);
                         ++movidas;
                     });
    QObject::connect(&modelo, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& a, const QModelIndex& b) { cambiadas += b.row() - a.row() + 1; });
    QStringList porId;
    QObject::connect(&modelo, &ModeloDeFilasConId::filasCambiadas,
                     [&](const QStringList& i, const QStringList& c, const QStringList& q, const QStringList& m) {
                         porId = i + c + q + m;
                     });
    modelo.poner(caso.despues);
    QStringList esperado;
    for (const char* p = caso.despues; *p; ++p)
        if (*p != '\'') esperado << QString(QChar::fromLatin1(*p));
    EXPECT_EQ(QStringList(espejo.begin(), espejo.end()), esperado);
    EXPECT_EQ(modelo.ids(), esperado);
    EXPECT_EQ(insertadas, caso.insertadas);
    EXPECT_EQ(quitadas, caso.quitadas);
    EXPECT_EQ(movidas, caso.movidas);
    EXPECT_EQ(cambiadas, caso.cambiadas);
    EXPECT_EQ(porId.size(), caso.insertadas + caso.quitadas + caso.movidas + caso.cambiadas);
}

INSTANTIATE_TEST_SUITE_P(Casos, DiferenciaDeFilas,
                         ::testing::Values(CasoDeDiferencia{"abcd", "abcd", 0, 0, 0, 0},   // nothing
                                           CasoDeDiferencia{"abcd", "dabc", 0, 0, 1, 0},   // the last to the top
                                           CasoDeDiferencia{"abcd", "bcda", 0, 0, 1, 0},   // the first to the bottom
                                           CasoDeDiferencia{"abcd", "dcba", 0, 0, 3, 0},   // reversed
                                           CasoDeDiferencia{"abcd", "ab'cd", 0, 0, 0, 1},  // one snapshot replaced
                                           CasoDeDiferencia{"abcd", "c'abd", 0, 0, 1, 1},  // changed and moved
                                           CasoDeDiferencia{"abcd", "xabyd", 2, 1, 0, 0},  // inserted around a removal
                                           CasoDeDiferencia{"abcdef", "fbdace", 0, 0, 3, 0},  // mixed
                                           CasoDeDiferencia{"", "abc", 3, 0, 0, 0},           // from empty
                                           CasoDeDiferencia{"abc", "", 0, 3, 0, 0},           // to empty
                                           CasoDeDiferencia{"abcde", "e'xdcb", 1, 1, 3, 1},   // all at once
                                           CasoDeDiferencia{"abcd", "xyabcd", 2, 0, 0, 0},    // an older page
                                           CasoDeDiferencia{"abcd", "abcdxy", 2, 0, 0, 0},    // new at the end
                                           CasoDeDiferencia{"abcd", "xab'cd", 1, 0, 0, 1},    // page and a change
                                           CasoDeDiferencia{"abcd", "xbcda", 1, 0, 1, 0}),    // not only a page
                         [](const auto& info) { return "caso" + std::to_string(info.index); });

// Rows changed in place or added at the end without a diff: the signals name exactly them,
// and the index follows.
TEST(FilasSinDiferencia, ReplacingAndAppendingSignalOnlyTheirRows) {
    ModeloDeLetras modelo;
    QAbstractItemModelTester tester(&modelo);
    modelo.poner("abcd");
    QStringList senales;
    QObject::connect(&modelo, &QAbstractItemModel::dataChanged, [&](const QModelIndex& a, const QModelIndex& b) {
        senales << QStringLiteral("~%1..%2").arg(a.row()).arg(b.row());
    });
    QObject::connect(&modelo, &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex&, int a, int b) { senales << QStringLiteral("+%1..%2").arg(a).arg(b); });
    std::vector<QStringList> porId;
    QObject::connect(&modelo, &ModeloDeFilasConId::filasCambiadas,
                     [&](const QStringList& i, const QStringList& c, const QStringList& q, const QStringList& m) {
                         porId.push_back({i.join(','), c.join(','), q.join(','), m.join(',')});
                     });
    modelo.renovar({2, 0, 2});
    modelo.agregar("xy");
    modelo.renovar({});
    EXPECT_EQ(senales, (QStringList{"~2..2", "~0..0", "+4..5"}));
    EXPECT_EQ(porId, (std::vector<QStringList>{{"", "c,a", "", ""}, {"x,y", "", "", ""}}));
    EXPECT_EQ(modelo.ids(), (QStringList{"a", "b", "c", "d", "x", "y"}));
    for (const char* id : {"a", "d", "x", "y"}) EXPECT_EQ(modelo.ids().indexOf(id), modelo.filaDe(id)) << id;
    // A diff after them starts from the rows as they are.
    modelo.poner("yabcdx");
    EXPECT_EQ(modelo.ids(), (QStringList{"y", "a", "b", "c", "d", "x"}));
}

}  // namespace
}  // namespace tolvan::test
