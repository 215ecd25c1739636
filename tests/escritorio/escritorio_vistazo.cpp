// Shows one state of the desktop services' views in one theme, to look at it by eye:
//   escritorio_vistazo atajos light|dark|high_contrast
// Prints the window's size on stdout once it is shown. Not a test; run it under Xvfb and
// take a screenshot (scripts/screens does both).

#include "core/ui/theme/app_theme.h"
#include "features/escritorio/dialogo_de_atajos.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>

using namespace tolvan;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString tema = argc > 2 ? QString::fromUtf8(argv[2]) : QStringLiteral("light");
    (tema == QLatin1String("dark")            ? AppTheme::dark()
     : tema == QLatin1String("high_contrast") ? AppTheme::altoContraste()
                                              : AppTheme::light())
        .aplicar(app);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Tolvan"));
    window.setAutoFillBackground(true);
    window.resize(1000, 760);
    window.move(0, 0);
    window.show();
    QCoro::Task<void> abierta;
    QTimer::singleShot(200, &window, [&] {
        abierta = mostrarAtajos(&window);
        std::printf("%dx%d\n", window.width(), window.height());
        std::fflush(stdout);
    });
    return app.exec();
}
