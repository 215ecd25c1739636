// A bottom sheet that may grow: dragged up by its handle it grows up to its share of the
// window, dragged back down it stops at the height it opened at; a drag that starts on its
// content, or on a sheet that may not grow, leaves the height alone.

#include "core/ui/menus/capa_modal.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <optional>

namespace tolvan {
namespace {

struct HojaQueCreceAbierta {
    explicit HojaQueCreceAbierta(std::optional<double> crecerHasta) {
        ventana.resize(400, 800);
        ventana.show();
        CapaModal::Opciones o;
        o.forma = CapaModal::Forma::hoja;
        o.asa = true;
        o.altoCompleto = true;
        o.crecerHasta = crecerHasta;
        capa = CapaModal::abrir(&ventana, o, [](QWidget* tarjeta) {
            auto* contenido = new QWidget(tarjeta);
            contenido->setMinimumHeight(538);  // with the handle's 22: 70 % of 800
            return contenido;
        });
        QCoreApplication::processEvents();
    }
    ~HojaQueCreceAbierta() {
        if (capa) capa->cerrar();
        QCoreApplication::processEvents();
    }
    int alto() const { return capa->tarjeta()->height(); }
    // Presses at `desde` on the card (its coordinates), moves by `dy` in steps, lets go.
    void arrastrar(QPoint desde, int dy) {
        QWidget* t = capa->tarjeta();
        const QPoint global = t->mapToGlobal(desde);
        QTest::mousePress(t, Qt::LeftButton, {}, desde);
        for (int paso = 1; paso <= 4; ++paso) {
            const QPoint a = global + QPoint(0, dy * paso / 4);
            QMouseEvent mover(QEvent::MouseMove, t->mapFromGlobal(a), a, Qt::NoButton, Qt::LeftButton, {});
            QCoreApplication::sendEvent(t, &mover);
        }
        const QPoint fin = global + QPoint(0, dy);
        QTest::mouseRelease(t, Qt::LeftButton, {}, t->mapFromGlobal(fin));
        QCoreApplication::processEvents();
    }
    QWidget ventana;
    QPointer<CapaModal> capa;
};

TEST(HojaQueCrece, SuAsaLaEstiraHastaSuTopeYLaDevuelveASuAltoDeApertura) {
    HojaQueCreceAbierta hoja(0.95);
    ASSERT_TRUE(hoja.capa);
    EXPECT_EQ(hoja.alto(), 560);
    const QPoint asa(hoja.capa->tarjeta()->width() / 2, 10);
    const struct {
        const char* caso;
        int dy;
        int alto;
    } pasos[] = {
        {"up a little", -100, 660},
        {"up past the top", -400, 760},  // 95 % of 800
        {"down a little", 60, 700},
        {"down past where it opened", 500, 560},
    };
    for (const auto& p : pasos) {
        SCOPED_TRACE(p.caso);
        hoja.arrastrar(asa, p.dy);
        EXPECT_EQ(hoja.alto(), p.alto);
        EXPECT_EQ(hoja.capa->tarjeta()->geometry().bottom(), hoja.capa->height() - 1) << "the sheet leaves the bottom";
    }
}

TEST(HojaQueCrece, UnArrastreFueraDelAsaOEnUnaHojaFijaNoCambiaElAlto) {
    {
        HojaQueCreceAbierta hoja(0.95);
        hoja.arrastrar(QPoint(hoja.capa->tarjeta()->width() / 2, 200), -200);
        EXPECT_EQ(hoja.alto(), 560) << "a drag on the content";
    }
    {
        HojaQueCreceAbierta hoja(std::nullopt);
        hoja.arrastrar(QPoint(hoja.capa->tarjeta()->width() / 2, 10), -200);
        EXPECT_EQ(hoja.alto(), 560) << "a sheet that may not grow";
    }
}

// A card's controls disabled while it is busy leave the focus to the layer (Escape still
// reaches it), which draws no ring around the window; once they are enabled again, the one
// that had the focus takes it back, so typing goes on where it was.
TEST(CapaConElFoco, LoQueSeApagaMientrasEsperaRecuperaElFocoAlVolver) {
    QWidget ventana;
    ventana.resize(400, 600);
    auto* fondo = new QPushButton(QStringLiteral("fondo"), &ventana);
    ventana.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
    ventana.activateWindow();
    fondo->setFocus();
    QLineEdit* campo = nullptr;
    QPushButton* cancelar = nullptr;
    QPushButton* continuar = nullptr;
    CapaModal::Opciones o;
    CapaModal* capa = CapaModal::abrir(&ventana, o, [&](QWidget* tarjeta) {
        auto* contenido = new QWidget(tarjeta);
        auto* v = new QVBoxLayout(contenido);
        campo = new QLineEdit(contenido);
        cancelar = new QPushButton(QStringLiteral("Cancelar"), contenido);
        continuar = new QPushButton(QStringLiteral("Continuar"), contenido);
        v->addWidget(campo);
        v->addWidget(cancelar);
        v->addWidget(continuar);
        return contenido;
    });
    QCoreApplication::processEvents();
    campo->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(campo->hasFocus());

    // In the order a busy state turns them off: the focus passes down to each in turn.
    campo->setEnabled(false);
    cancelar->setEnabled(false);
    continuar->setEnabled(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), capa);

    campo->setEnabled(true);
    cancelar->setEnabled(true);
    continuar->setEnabled(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), campo);
    capa->cerrar();
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), fondo);
}

}  // namespace
}  // namespace tolvan
