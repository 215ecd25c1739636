// The profile and settings panels over the demo workspace: with no phone the phone card reads
// "Sin número" while its dialog starts empty with that hint, so saving it unchanged stores
// nothing; a typed number is saved trimmed; the settings tiles' subtitles follow the
// controller; a card's label is in the accent, and a value wider than its card ends in an
// ellipsis.

#include "core/ui/colores/contraste_de_formas.h"
#include "core/ui/controles/user_avatar.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/theme/app_theme.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/widgets/lista/paneles_de_ajustes.h"
#include "support/run_task.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

class PanelesDePerfil : public ::testing::Test {
protected:
    void SetUp() override {
        WorkspaceController::Opciones o;
        o.chatsDeMuestra = JsonList{Json{{"id", "a"}, {"name", "Ana"}}};
        o.contactosDeMuestra = JsonList{};
        c = std::make_unique<WorkspaceController>(std::move(o));
        ventana = std::make_unique<QWidget>();
        ventana->resize(1000, 800);
        ventana->show();
        QCoreApplication::processEvents();
    }
    QLineEdit* campo() {
        QCoreApplication::processEvents();
        return ventana->findChild<QLineEdit*>(QStringLiteral("perfil-campo"));
    }
    void guardar() { ventana->findChild<QPushButton*>(QStringLiteral("perfil-guardar"))->click(); }

    std::unique_ptr<WorkspaceController> c;
    std::unique_ptr<QWidget> ventana;
};

TEST_F(PanelesDePerfil, SinTelefonoElDialogoEmpiezaVacioConLaPista) {
    auto* perfil = new PanelDePerfil(*c, ventana.get());
    perfil->show();
    ASSERT_TRUE(c->profilePhone().isEmpty());
    ProfileEditCard* tarjeta = perfil->tarjetaDeTelefono();
    EXPECT_EQ(tarjeta->textoMostrado(), QStringLiteral("Sin número"));
    QSignalSpy guardados(tarjeta, &ProfileEditCard::guardado);

    // Saving unchanged stores nothing, and never "Sin número".
    auto edicion = tarjeta->editar();
    ASSERT_TRUE(campo());
    EXPECT_EQ(campo()->text(), QString());
    EXPECT_EQ(campo()->placeholderText(), QStringLiteral("Sin número"));
    guardar();
    runTask(std::move(edicion));
    EXPECT_EQ(guardados.count(), 0);
    EXPECT_TRUE(c->profilePhone().isEmpty());

    // A typed number is saved, trimmed by the controller.
    auto otra = tarjeta->editar();
    ASSERT_TRUE(campo());
    campo()->setText(QStringLiteral(" +54 9 11 5555 0000 "));
    guardar();
    runTask(std::move(otra));
    ASSERT_EQ(guardados.count(), 1);
    EXPECT_EQ(guardados.at(0).at(0).toString(), QStringLiteral(" +54 9 11 5555 0000 "));
    ASSERT_TRUE(waitUntil([&] { return c->profilePhone() == QStringLiteral("+54 9 11 5555 0000"); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(tarjeta->textoMostrado(), QStringLiteral("+54 9 11 5555 0000"));
    // The demo workspace has no account to delete.
    EXPECT_FALSE(perfil->findChild<QPushButton*>(QStringLiteral("perfil-eliminar-cuenta"))->isVisible());
}

TEST_F(PanelesDePerfil, LosSubtitulosDeLosAjustes) {
    auto* ajustes = new PanelDeAjustes(*c, ventana.get());
    ajustes->show();
    auto* fondo = ajustes->findChild<SettingsTile*>(QStringLiteral("ajustes-fondo"));
    ASSERT_TRUE(fondo);
    EXPECT_EQ(fondo->subtitulo(), QStringLiteral("Fondo predeterminado"));
    runTask(c->setChatWallpaper(QStringLiteral("a"), true, Json{{"type", "color"}, {"value", "verde"}}));
    QCoreApplication::processEvents();
    EXPECT_EQ(fondo->subtitulo(), QStringLiteral("Personalizado (verde)"));
    c->setProfileInfo(QStringLiteral("En la obra"));
    QCoreApplication::processEvents();
    const auto etiquetas = ajustes->findChild<QPushButton*>(QStringLiteral("ajustes-perfil"))->findChildren<QLabel*>();
    QStringList textos;
    for (auto* l : etiquetas) textos << l->text();
    EXPECT_TRUE(textos.contains(QStringLiteral("En la obra"))) << textos.join(u'|').toStdString();
}

// The settings card and the profile panel show my photo through the shared avatar (its
// address, my letter for the fallback), not a letter typed on a disc; the card at radius 26.
TEST_F(PanelesDePerfil, LaTarjetaYElPerfilMuestranMiFoto) {
    auto* ajustes = new PanelDeAjustes(*c, ventana.get());
    auto* perfil = new PanelDePerfil(*c, ventana.get());
    c->_applyMeUpdate(Json{{"name", "Renata"}, {"avatarUrl", "https://cdn.example/yo.png"}, {"avatarChar", "R"}});
    ajustes->actualizar();
    perfil->actualizar();
    struct Caso {
        const char* donde;
        UserAvatar* avatar;
        double radio;
    };
    for (const Caso& k : {Caso{"ajustes", ajustes->avatar(), 26}, Caso{"perfil", perfil->foto(), 62}}) {
        SCOPED_TRACE(k.donde);
        ASSERT_NE(k.avatar, nullptr);
        EXPECT_EQ(k.avatar->datos().imageUrl, std::optional<QString>(QStringLiteral("https://cdn.example/yo.png")));
        EXPECT_EQ(k.avatar->datos().inicial, std::optional<QString>(QStringLiteral("R")));
        EXPECT_EQ(k.avatar->contenido(), UserAvatar::Contenido::foto);
        EXPECT_EQ(k.avatar->size(), QSize(int(2 * k.radio), int(2 * k.radio)));
    }
    EXPECT_TRUE(ajustes->findChild<QPushButton*>(QStringLiteral("ajustes-perfil"))->isAncestorOf(ajustes->avatar()));
    // The profile panel's photo keeps its accent ring.
    ASSERT_TRUE(perfil->foto()->datos().statusColor);
    EXPECT_EQ(perfil->foto()->datos().statusColor->rgb(), TolvanColorsX::colors(perfil).acento.rgb());
    // No label anywhere stands in for the photo with my letter.
    for (QWidget* panel : {static_cast<QWidget*>(ajustes), static_cast<QWidget*>(perfil)})
        for (const QLabel* l : panel->findChildren<QLabel*>()) EXPECT_NE(l->text(), QStringLiteral("R"));
}

// A name wider than its card shows cut with an ellipsis inside the card, not cut off at the
// edge mid-letter; the card keeps the whole value, and a short one shows as it is.
TEST_F(PanelesDePerfil, UnValorLargoTerminaEnPuntosSuspensivosDentroDeLaTarjeta) {
    ProfileEditCard tarjeta(QStringLiteral("Tu nombre"), QStringLiteral("Editar tu nombre"),
                            QStringLiteral("Tu nombre"), ventana.get());
    tarjeta.resize(314, 64);
    tarjeta.show();
    const QString largo = QStringLiteral("Usuario Demo con un nombre bastante largo de verdad");
    struct Caso {
        QString valor;
        bool cortado;
    };
    for (const Caso& caso : {Caso{largo, true}, Caso{QStringLiteral("Usuario Demo"), false}}) {
        SCOPED_TRACE(caso.valor.toStdString());
        tarjeta.setValue(caso.valor);
        QCoreApplication::processEvents();
        EXPECT_EQ(tarjeta.value(), caso.valor);
        const QLabel* valor = nullptr;
        for (const QLabel* l : tarjeta.findChildren<QLabel*>())
            if (l->text() != QStringLiteral("Tu nombre")) valor = l;
        ASSERT_NE(valor, nullptr);
        EXPECT_LE(QFontMetrics(valor->font()).horizontalAdvance(valor->text()), valor->contentsRect().width());
        EXPECT_LE(valor->mapTo(&tarjeta, QPoint(valor->width(), 0)).x(), tarjeta.width());
        if (caso.cortado) {
            EXPECT_TRUE(valor->text().endsWith(QChar(0x2026))) << valor->text().toStdString();
            EXPECT_TRUE(largo.startsWith(valor->text().chopped(1))) << valor->text().toStdString();
        } else {
            EXPECT_EQ(valor->text(), caso.valor);
        }
    }
}

// The card's label is in the theme's accent colour, in every theme, the value in the text
// colour.
TEST_F(PanelesDePerfil, LaEtiquetaDeLaTarjetaVaEnElAcento) {
    for (const AppTheme& tema : {AppTheme::light(), AppTheme::dark(), AppTheme::altoContraste()}) {
        tema.aplicar(*qApp);
        SCOPED_TRACE(tema.colors().acento.name().toStdString());
        ProfileEditCard tarjeta(QStringLiteral("Tu nombre"), QStringLiteral("Editar tu nombre"),
                                QStringLiteral("Tu nombre"), ventana.get());
        tarjeta.setValue(QStringLiteral("Usuario Demo"));
        tarjeta.show();
        QCoreApplication::processEvents();
        for (const QLabel* l : tarjeta.findChildren<QLabel*>()) {
            const bool esEtiqueta = l->text() == QStringLiteral("Tu nombre");
            const QColor esperado = esEtiqueta ? tema.colors().acento : tema.colors().texto;
            EXPECT_EQ(l->palette().color(QPalette::WindowText).rgb(), esperado.rgb()) << l->text().toStdString();
        }
    }
    AppTheme::light().aplicar(*qApp);
}

// The settings tiles and the profile card are outlined in the high-contrast theme (their edge,
// halfway down the left side, in the outline colour); in the dark theme a tile stands on its
// fill alone and the profile card keeps its faint accent border.
TEST_F(PanelesDePerfil, LasTarjetasDeLosAjustesSeVenEnAltoContraste) {
    struct Caso {
        AppTheme tema;
        bool contorno;
    };
    for (const Caso& k : {Caso{AppTheme::altoContraste(), true}, Caso{AppTheme::dark(), false}}) {
        SCOPED_TRACE(k.contorno ? "high contrast" : "dark");
        k.tema.aplicar(*qApp);
        auto ajustes = std::make_unique<PanelDeAjustes>(*c, ventana.get());
        ajustes->resize(360, 600);
        ajustes->show();
        QCoreApplication::processEvents();
        const QColor esperado = bordeDeBurbujaAjena(k.tema.colors()).value_or(k.tema.colors().superficieAlta);
        for (const char* clave : {"ajustes-fondo", "ajustes-perfil"}) {
            SCOPED_TRACE(clave);
            QWidget* t = ajustes->findChild<QWidget*>(QString::fromLatin1(clave));
            ASSERT_NE(t, nullptr);
            const QImage imagen = t->grab().toImage();
            // The outline on the first column of pixels; a bare tile's fill from the second.
            const QColor borde = imagen.pixelColor(k.contorno ? 0 : 1, imagen.height() / 2);
            const bool igual = qAbs(borde.red() - esperado.red()) <= 12 &&
                               qAbs(borde.green() - esperado.green()) <= 12 &&
                               qAbs(borde.blue() - esperado.blue()) <= 12;
            if (k.contorno || QByteArray(clave) == "ajustes-fondo") {
                EXPECT_TRUE(igual) << borde.name().toStdString() << " where " << esperado.name().toStdString();
            }
        }
    }
    AppTheme::light().aplicar(*qApp);
}

}  // namespace
}  // namespace tolvan::test
