// Fine listening: a view rebuilds only for the narrow signals of its own chat or user, and
// for the general change only when what it selects changed; a built value is reused while
// its inputs stay equal.

#include "features/workspace/presentation/controllers/aviso_fino.h"
#include "features/workspace/presentation/viewmodels/escucha_fina.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace tolvan::test {
namespace {

// The general notifier: an object with an argument-less change signal.
class Notificador : public QObject {
    Q_OBJECT
public:
    int valor = 0;
Q_SIGNALS:
    void cambiado();
};

class EscuchaFinaTest : public ::testing::Test {
protected:
    int turno() {
        QCoreApplication::processEvents();
        return std::exchange(reconstrucciones, 0);
    }
    AvisoFino escritura;
    AvisoFino presencia;
    int reconstrucciones = 0;
    EscuchaFina escucha{[this] { ++reconstrucciones; }};
};

TEST_F(EscuchaFinaTest, OnlySignalsForItsKeyOrWithoutKeyRebuildOncePerTurn) {
    QString chat = QStringLiteral("b");
    escucha.ponerCanales({{&escritura, [&] { return std::optional<QString>(chat); }}});
    escritura.avisar(QStringLiteral("a"));
    EXPECT_EQ(turno(), 0);
    escritura.avisar(QStringLiteral("b"));
    escritura.avisar(QStringLiteral("b"));
    escritura.avisar();  // without key: every listener
    EXPECT_EQ(turno(), 1);
    escritura.avisar();
    EXPECT_EQ(turno(), 1);
    presencia.avisar();  // a notifier it does not listen to
    EXPECT_EQ(turno(), 0);
}

TEST_F(EscuchaFinaTest, AKeylessViewHearsOnlyKeylessSignals) {
    escucha.ponerCanales({{&presencia, [] { return std::optional<QString>(); }}});
    presencia.avisar(QStringLiteral("u1"));
    EXPECT_EQ(turno(), 0);
    presencia.avisar();
    EXPECT_EQ(turno(), 1);
}

TEST_F(EscuchaFinaTest, SameNotifiersKeepTheSubscriptionsAndUseTheNewKeys) {
    escucha.ponerCanales({{&escritura, [] { return std::optional<QString>(QStringLiteral("a")); }}});
    EXPECT_EQ(escucha.suscripcionesHechas(), 1);
    escucha.ponerCanales({{&escritura, [] { return std::optional<QString>(QStringLiteral("b")); }}});
    EXPECT_EQ(escucha.suscripcionesHechas(), 1);
    escritura.avisar(QStringLiteral("a"));
    EXPECT_EQ(turno(), 0);
    escritura.avisar(QStringLiteral("b"));
    EXPECT_EQ(turno(), 1);
    escucha.ponerCanales({{&escritura, {}}, {&presencia, {}}});
    EXPECT_EQ(escucha.suscripcionesHechas(), 2);
}

TEST_F(EscuchaFinaTest, AGeneralChangeRebuildsOnlyWhenTheSelectedValueChanged) {
    Notificador general;
    escucha.ponerNotificador(&general, &Notificador::cambiado, [&] { return QVariant(general.valor); });
    escucha.construido();
    Q_EMIT general.cambiado();
    EXPECT_EQ(turno(), 0);
    general.valor = 3;
    Q_EMIT general.cambiado();
    Q_EMIT general.cambiado();
    EXPECT_EQ(turno(), 1);
    Q_EMIT general.cambiado();  // 3 again, taken at the rebuild
    EXPECT_EQ(turno(), 0);

    // Without a selector the general notifier never rebuilds the view.
    int otras = 0;
    EscuchaFina sinSelector([&] { ++otras; });
    sinSelector.ponerNotificador(&general, &Notificador::cambiado, {});
    general.valor = 4;
    Q_EMIT general.cambiado();
    EXPECT_EQ(turno(), 1);
    EXPECT_EQ(otras, 0);
}

TEST(SoloSiCambia, BuildsAgainOnlyForOtherInputsOrAfterAnInvalidation) {
    SoloSiCambia<QString> cache;
    int construidas = 0;
    const auto construir = [&] { return QStringLiteral("v%1").arg(++construidas); };
    EXPECT_EQ(cache.valor({1, QStringLiteral("x")}, construir), QStringLiteral("v1"));
    EXPECT_EQ(cache.valor({1, QStringLiteral("x")}, construir), QStringLiteral("v1"));
    EXPECT_EQ(cache.valor({QStringLiteral("x"), 1}, construir), QStringLiteral("v2"));
    cache.invalidar();  // a theme change
    EXPECT_EQ(cache.valor({QStringLiteral("x"), 1}, construir), QStringLiteral("v3"));
}

}  // namespace
}  // namespace tolvan::test

#include "escucha_fina_test.moc"
