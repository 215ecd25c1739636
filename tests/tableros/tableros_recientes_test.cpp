// The recent boards: registering puts an id first without repeats and keeps 8; the list is
// stored in the preferences and read back once per process.

#include "core/preferences.h"
#include "features/workspace/presentation/widgets/tableros/tableros_recientes.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace tolvan {
namespace {

class Recientes : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        preferencias = std::make_unique<Preferences>(dir.filePath(QStringLiteral("prefs.ini")));
    }
    QStringList guardada() const {
        return preferencias->getStringList(QString::fromLatin1(TablerosRecientes::kClave)).value_or(QStringList{"-"});
    }

    QTemporaryDir dir;
    std::unique_ptr<Preferences> preferencias;
};

TEST_F(Recientes, RegistrarPoneAdelanteSinRepetirYGuardaOcho) {
    TablerosRecientes r(preferencias.get());
    for (const char* id : {"C", "A", "B"}) r.registrar(QString::fromLatin1(id));
    EXPECT_EQ(r.valor(), QStringList({"B", "A", "C"}));
    r.registrar(QStringLiteral("A"));
    EXPECT_EQ(r.valor(), QStringList({"A", "B", "C"}));
    EXPECT_EQ(guardada(), r.valor());
    for (int i = 1; i <= 5; ++i) r.registrar(QStringLiteral("g%1").arg(i));
    ASSERT_EQ(r.valor().size(), 8);
    EXPECT_EQ(r.valor().last(), QStringLiteral("C"));
    // A ninth distinct id drops the oldest.
    r.registrar(QStringLiteral("nuevo"));
    EXPECT_EQ(r.valor().size(), 8);
    EXPECT_EQ(r.valor().first(), QStringLiteral("nuevo"));
    EXPECT_FALSE(r.valor().contains(QStringLiteral("C")));
    EXPECT_EQ(guardada(), r.valor());
}

TEST_F(Recientes, CargarLeeUnaVezYRegistrarNoPisaLoGuardado) {
    preferencias->setStringList(QString::fromLatin1(TablerosRecientes::kClave), {"A", "B", "A", "C"});
    TablerosRecientes r(preferencias.get());
    EXPECT_FALSE(r.cargado());
    QSignalSpy cambios(&r, &AvisoDeValor::cambiado);
    r.cargar();
    EXPECT_TRUE(r.cargado());
    EXPECT_EQ(r.valor(), QStringList({"A", "B", "C"}));
    EXPECT_EQ(cambios.count(), 1);
    r.cargar();
    EXPECT_EQ(cambios.count(), 1);
    r.registrar(QStringLiteral("C"));
    // The next start finds the list as it was left.
    TablerosRecientes siguiente(preferencias.get());
    siguiente.cargar();
    EXPECT_EQ(siguiente.valor(), QStringList({"C", "A", "B"}));
    // A board opened before anything read the list goes in front of the stored ones.
    TablerosRecientes otra(preferencias.get());
    otra.registrar(QStringLiteral("N"));
    EXPECT_EQ(otra.valor(), QStringList({"N", "C", "A", "B"}));
    EXPECT_EQ(guardada(), otra.valor());
}

TEST_F(Recientes, UnaLecturaFallidaNoSeReintenta) {
    // Not a list of texts: the read gives nothing.
    preferencias->setString(QString::fromLatin1(TablerosRecientes::kClave), QStringLiteral("roto"));
    TablerosRecientes r(preferencias.get());
    r.cargar();
    EXPECT_TRUE(r.cargado());
    EXPECT_TRUE(r.valor().isEmpty());
    preferencias->setStringList(QString::fromLatin1(TablerosRecientes::kClave), {"A"});
    r.cargar();
    EXPECT_TRUE(r.valor().isEmpty());
    // Registering still works in memory and writes the whole list.
    r.registrar(QStringLiteral("Z"));
    EXPECT_EQ(r.valor(), QStringList({"Z"}));
    EXPECT_EQ(guardada(), QStringList({"Z"}));
}

}  // namespace
}  // namespace tolvan
