// Shows one state of the desktop services' views in one theme, to look at it by eye:
//   escritorio_vistazo atajos|franja light|dark|high_contrast
// "franja" is the caption strip: the buttons as a focused window shows them, with the
// close button under the pointer on a maximised window, and in an unfocused window.
// Prints the window's size on stdout once it is shown. Not a test; run it under Xvfb and
// take a screenshot (scripts/screens does both).

#include "core/ui/theme/app_theme.h"
#include "features/escritorio/botones_de_ventana.h"
#include "features/escritorio/dialogo_de_atajos.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

using namespace tolvan;

namespace {

class SinAcciones : public AccionesDeVentana {
public:
    void alternarMaximizado() override {}
    void cerrar() override {}
    void minimizar() override {}
    bool estaMaximizada() override { return false; }
    bool estaEnfocada() override { return true; }
};

// One caption band as wide as a window, with the buttons at its right end.
QWidget* banda(QWidget* parent, AccionesDeVentana& acciones, const QString& texto, bool maximizada, bool enfocada,
               bool cerrarEncima) {
    auto* fila = new QWidget(parent);
    fila->setFixedHeight(30);
    auto* botones = new BotonesDeVentana(acciones, fila);
    botones->setEstado(maximizada, enfocada);
    auto* etiqueta = new QLabel(texto, fila);
    etiqueta->setProperty("estilo", QStringLiteral("secundario"));
    etiqueta->move(16, 7);
    QTimer::singleShot(0, fila, [fila, botones, cerrarEncima] {
        botones->move(fila->width() - botones->width(), 0);
        if (cerrarEncima) {
            QWidget* cerrar = botones->findChild<QWidget*>(QStringLiteral("ventana-cerrar"));
            QEnterEvent entra(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QApplication::sendEvent(cerrar, &entra);
        }
    });
    return fila;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString estado = argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral("atajos");
    const QString tema = argc > 2 ? QString::fromUtf8(argv[2]) : QStringLiteral("light");
    (tema == QLatin1String("dark")            ? AppTheme::dark()
     : tema == QLatin1String("high_contrast") ? AppTheme::altoContraste()
                                              : AppTheme::light())
        .aplicar(app);
    SinAcciones acciones;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Tolvan"));
    window.setAutoFillBackground(true);
    const bool franja = estado == QLatin1String("franja");
    window.resize(franja ? 640 : 1000, franja ? 180 : 760);
    if (franja) {
        auto* columna = new QVBoxLayout(&window);
        columna->setContentsMargins(0, 0, 0, 0);
        columna->setSpacing(24);
        columna->addWidget(banda(&window, acciones, QStringLiteral("Ventana enfocada"), false, true, false));
        columna->addWidget(
            banda(&window, acciones, QStringLiteral("Maximizada, puntero sobre Cerrar"), true, true, true));
        columna->addWidget(banda(&window, acciones, QStringLiteral("Ventana sin foco"), false, false, false));
        columna->addStretch();
    }
    window.move(0, 0);
    window.show();
    QCoro::Task<void> abierta;
    QTimer::singleShot(200, &window, [&] {
        if (!franja) abierta = mostrarAtajos(&window);
        std::printf("%dx%d\n", window.width(), window.height());
        std::fflush(stdout);
    });
    return app.exec();
}
