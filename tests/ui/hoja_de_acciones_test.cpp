/*
 * Opens the action sheet over a shown window and measures its painted rows, to check the height
 * and inset a caller may pass. For each case the test starts the choice, finds the rows by object
 * name, renders them into an image, then dismisses the sheet with a click outside. It waits for
 * the result before the next case reuses the same window.
 */
#include "core/ui/menus/capa_modal.h"
#include "core/ui/menus/menu_adaptativo.h"
#include "core/ui/theme/tolvan_colors.h"
#include "support/run_task.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace tolvan {
namespace {

// Turns an awaited choice into an optional that the test can poll. destino is written when the
// task ends, so it has to outlive it.
template <typename T>
QCoro::Task<void> guardarLaEleccion(QCoro::Task<T> tarea, std::optional<T>& destino) {
    destino = co_await tarea;
}

// A window to open the action sheet over.
class HojaDeAcciones : public ::testing::Test {
protected:
    void abrir(int ancho, int alto = 700) {
        ventana = std::make_unique<QWidget>();
        ventana->resize(ancho, alto);
        ventana->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ventana.get()));
    }
    void TearDown() override { ventana.reset(); }
    CapaModal* capa() const { return CapaModal::arriba(ventana.get()); }
    // Closed layers linger hidden until their deferred deletion: the shown one.
    QPushButton* hijo(const QString& clave) const {
        for (QPushButton* w : ventana->findChildren<QPushButton*>(clave))
            if (w->isVisible()) return w;
        return nullptr;
    }
    void clicFuera() {
        ASSERT_NE(capa(), nullptr);
        QTest::mouseClick(capa(), Qt::LeftButton, {}, QPoint(2, 2));
    }

    std::unique_ptr<QWidget> ventana;
};

// The sheet's rows take the height and the inset they are given; without them, 52 px and
// 20 px. The inset is read off the painted row: where the icon (painted in the accent
// colour) starts.
TEST_F(HojaDeAcciones, LasFilasTomanSuAltoYSuSangria) {
    struct Caso {
        // Empty means that the call is made without the argument, which exercises the defaults.
        std::optional<FilasDeAcciones> filas;
        int alto;
        int sangria;
    };
    const std::vector<Caso> casos = {{std::nullopt, 52, 20}, {FilasDeAcciones{.alto = 48, .sangria = 0}, 48, 0},
                                     {FilasDeAcciones{.alto = 60, .sangria = 8}, 60, 8}};
    abrir(500);
    // A fully opaque icon, so that its first column is already ink and no transparent border
    // shifts the measured inset.
    QPixmap lleno(24, 24);
    lleno.fill(Qt::black);
    const std::vector<AccionAdaptativa> acciones = {{QStringLiteral("nueva"), QStringLiteral("Nueva"), QIcon(lleno), false},
                                                    {QStringLiteral("otra"), QStringLiteral("Otra"), QIcon(lleno), false}};
    const QColor acento = TolvanColorsX::colors(ventana.get()).acento;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.alto);
        // The outer optional tells whether the sheet has closed, the inner one whether an action
        // was chosen.
        std::optional<std::optional<QVariant>> r;
        const QString titulo = QStringLiteral("Menú");
        auto tarea = caso.filas
                         ? guardarLaEleccion(elegirAccionAdaptativa(ventana.get(), acciones, titulo, {}, *caso.filas), r)
                         : guardarLaEleccion(elegirAccionAdaptativa(ventana.get(), acciones, titulo), r);
        QCoreApplication::processEvents();
        for (const QString& clave : {QStringLiteral("accion-0"), QStringLiteral("accion-1")}) {
            QPushButton* fila = hijo(clave);
            ASSERT_NE(fila, nullptr);
            EXPECT_EQ(fila->height(), caso.alto);
            // The image is sized in device pixels: at a ratio of 2, a 60 px row is 120 pixels tall
            // and its 8 px inset is expected at column 16.
            QImage imagen(fila->size() * fila->devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
            imagen.setDevicePixelRatio(fila->devicePixelRatioF());
            imagen.fill(Qt::transparent);
            fila->render(&imagen);
            const int y = int(imagen.height() / 2);
            // Stays at -1 if the accent colour is not found, which matches no expected inset.
            int inicio = -1;
            for (int x = 0; x < imagen.width() && inicio < 0; ++x)
                if (imagen.pixelColor(x, y).rgb() == acento.rgb()) inicio = x;
            EXPECT_EQ(inicio, int(caso.sangria * fila->devicePixelRatioF()));
        }
        clicFuera();
        ASSERT_TRUE(test::waitUntil([&] { return r.has_value(); }));
        // Deletes the closed layer now, before the next case opens another over the same window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
}  // namespace tolvan
