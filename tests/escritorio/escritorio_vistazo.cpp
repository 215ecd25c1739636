// Shows one state of the desktop services' views in one theme, to look at it by eye:
//   escritorio_vistazo atajos|franja|marco|marco_maximizado|riel light|dark|high_contrast
// "franja" is the caption strip: the buttons as a focused window shows them, with the
// close button under the pointer on a maximised window, and in an unfocused window.
// "marco" is the program's window frame around a plain page, as a normal window (with the
// resize strip) and maximised; "riel" the navigation rail narrow and wide.
// Prints the window's size on stdout once it is shown. Not a test; run it under Xvfb and
// take a screenshot (scripts/screens does both).

#include "acciones_falsas.h"
#include "core/ui/theme/app_theme.h"
#include "features/escritorio/botones_de_ventana.h"
#include "features/escritorio/dialogo_de_atajos.h"
#include "features/escritorio/marco_de_ventana.h"
#include "features/workspace/presentation/views/desktop_workspace_navigation.h"
#include "support/revision_de_iconos.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <memory>

using namespace tolvan;

namespace {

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

// A page under the frame: the window's background with a line of text.
QWidget* pagina(const QString& texto) {
    auto* p = new QWidget;
    p->setAutoFillBackground(true);
    auto* capa = new QVBoxLayout(p);
    auto* etiqueta = new QLabel(texto, p);
    etiqueta->setProperty("estilo", QStringLiteral("secundario"));
    capa->addWidget(etiqueta, 0, Qt::AlignCenter);
    return p;
}

// One window frame of `ancho` × 160 in a row of its own.
QWidget* marco(QWidget* parent, bool maximizada, const QString& texto) {
    auto acciones = std::make_shared<AccionesFalsas>();
    acciones->maximizada = maximizada;
    auto* m = new MarcoDeVentana(pagina(texto), acciones, nullptr, parent);
    m->setFixedHeight(160);
    return m;
}

DesktopWorkspaceNavigation* riel(QWidget* parent, double ancho, int seccion, int noLeidos, bool equipos) {
    auto* r = new DesktopWorkspaceNavigation(parent);
    r->setAncho(ancho);
    r->setSeccion(seccion);
    r->setNoLeidos(noLeidos);
    r->setTieneEquipos(equipos);
    r->setUsuario({QStringLiteral("Renata P."), std::nullopt, QColor(0x2E, 0xB8, 0x72)});
    r->setFixedWidth(int(ancho) + 8);
    return r;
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
    AccionesFalsas acciones;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Tolvan"));
    window.setAutoFillBackground(true);
    window.resize(1000, 760);
    if (estado == QLatin1String("franja")) {
        window.resize(640, 180);
        auto* columna = new QVBoxLayout(&window);
        columna->setContentsMargins(0, 0, 0, 0);
        columna->setSpacing(24);
        columna->addWidget(banda(&window, acciones, QStringLiteral("Ventana enfocada"), false, true, false));
        columna->addWidget(
            banda(&window, acciones, QStringLiteral("Maximizada, puntero sobre Cerrar"), true, true, true));
        columna->addWidget(banda(&window, acciones, QStringLiteral("Ventana sin foco"), false, false, false));
        columna->addStretch();
    } else if (estado.startsWith(QLatin1String("marco"))) {
        const bool maximizada = estado == QLatin1String("marco_maximizado");
        window.resize(1000, 160);
        auto* columna = new QVBoxLayout(&window);
        columna->setContentsMargins(0, 0, 0, 0);
        columna->addWidget(marco(&window, maximizada,
                                 maximizada ? QStringLiteral("Ventana maximizada: sin franja para redimensionar")
                                            : QStringLiteral("Ventana normal")));
    } else if (estado == QLatin1String("riel")) {
        window.resize(520, 640);
        auto* fila = new QHBoxLayout(&window);
        fila->setContentsMargins(0, 0, 0, 0);
        fila->setSpacing(0);
        fila->addWidget(riel(&window, 64, 0, 7, false));
        fila->addWidget(riel(&window, 216, 1, 120, true));
        auto* resto = pagina(QStringLiteral("Angosta (64) y ancha (216)"));
        fila->addWidget(resto, 1);
    }
    window.move(0, 0);
    window.show();
    QCoro::Task<void> abierta;
    QTimer::singleShot(200, &window, [&] {
        if (estado == QLatin1String("atajos")) abierta = mostrarAtajos(&window);
        std::printf("%dx%d\n", window.width(), window.height());
        std::fflush(stdout);
    });
    tolvan::test::revisarIconosSiSePide(1200);
    return app.exec();
}
