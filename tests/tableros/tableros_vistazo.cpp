// Shows one state of the board picker in one theme, to look at it by eye:
//   tableros_vistazo desplegable|busqueda|hoja|titulos light|dark|high_contrast
// "desplegable" is the dropdown under a board title with the keyboard on the second row;
// "busqueda" the dropdown with a search that finds nothing; "hoja" the sheet of a narrow
// window; "titulos" the board title control of a group and of My board.
// Prints the window's size on stdout once it is shown. Not a test; run it under Xvfb and
// take a screenshot (scripts/screens does both).

#include "core/preferences.h"
#include "core/ui/theme/app_theme.h"
#include "features/workspace/presentation/widgets/tableros/selector_de_tableros.h"
#include "features/workspace/presentation/widgets/tableros/tableros_recientes.h"
#include "features/workspace/presentation/widgets/tableros/titulo_selector_de_tablero.h"
#include "support/revision_de_iconos.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

using namespace tolvan;

namespace {

std::vector<GroupBoardSummary> grupos() {
    return {{QStringLiteral("g1"), QStringLiteral("Logística del depósito norte"), 3, std::nullopt},
            {QStringLiteral("g2"), QStringLiteral("Administración"), 1, std::nullopt},
            {QStringLiteral("g3"), QStringLiteral("Ventas"), 0, std::nullopt},
            {QStringLiteral("g4"), QStringLiteral("Minería"), 12, std::nullopt},
            {QStringLiteral("g5"), QStringLiteral("Éxito del cliente"), 2, std::nullopt}};
}

TituloSelectorDeTablero* titulo(QWidget* parent, const QString& texto, bool mio, std::optional<QString> abiertas) {
    QFont estilo = parent->font();
    estilo.setPixelSize(17);
    estilo.setWeight(QFont::Bold);
    estilo.setLetterSpacing(QFont::AbsoluteSpacing, -0.2);
    return new TituloSelectorDeTablero(
        {texto, std::move(abiertas), mio, std::nullopt, estilo, std::nullopt, QStringLiteral("titulo-del-tablero")},
        parent);
}

void teclear(QWidget* ventana, int tecla) {
    auto* campo = ventana->findChild<QLineEdit*>(QStringLiteral("selector-de-tableros-buscar"));
    if (!campo) return;
    QKeyEvent e(QEvent::KeyPress, tecla, Qt::NoModifier);
    QApplication::sendEvent(campo, &e);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString estado = argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral("desplegable");
    const QString tema = argc > 2 ? QString::fromUtf8(argv[2]) : QStringLiteral("light");
    (tema == QLatin1String("dark")            ? AppTheme::dark()
     : tema == QLatin1String("high_contrast") ? AppTheme::altoContraste()
                                              : AppTheme::light())
        .aplicar(app);
    // The recent boards of this look only, never the user's.
    QTemporaryDir carpeta;
    Preferences preferencias(carpeta.filePath(QStringLiteral("prefs.ini")));
    TablerosRecientes recientes(&preferencias);
    recientes.registrar(QStringLiteral("g5"));
    recientes.registrar(QStringLiteral("g3"));
    QWidget window;
    window.setWindowTitle(QStringLiteral("Tolvan"));
    window.setAutoFillBackground(true);
    const bool hoja = estado == QLatin1String("hoja");
    window.resize(hoja ? 420 : 1000, hoja ? 760 : 640);
    auto* columna = new QVBoxLayout(&window);
    columna->setContentsMargins(24, 16, 24, 16);
    columna->addWidget(titulo(&window, QStringLiteral("Tablero de Administración"), false, QStringLiteral("1 abierta")),
                       0, Qt::AlignLeft);
    if (estado == QLatin1String("titulos"))
        columna->addWidget(titulo(&window, QStringLiteral("Mi tablero"), true, QStringLiteral("2 tuyas abiertas")), 0,
                           Qt::AlignLeft);
    columna->addStretch();
    window.move(0, 0);
    window.show();
    QCoro::Task<std::optional<TableroElegido>> abierto;
    QTimer::singleShot(200, &window, [&] {
        if (estado != QLatin1String("titulos")) {
            abierto = mostrarSelectorDeTableros(&window, QStringLiteral("g2"),
                                                rectDe(QStringLiteral("titulo-del-tablero"), &window), grupos(), 2,
                                                &recientes);
            if (estado == QLatin1String("desplegable")) teclear(&window, Qt::Key_Down);
            if (estado == QLatin1String("busqueda")) {
                auto* campo = window.findChild<QLineEdit*>(QStringLiteral("selector-de-tableros-buscar"));
                if (campo) campo->setText(QStringLiteral("zzz"));
            }
        }
        std::printf("%dx%d\n", window.width(), window.height());
        std::fflush(stdout);
    });
    tolvan::test::revisarIconosSiSePide(1200);
    return app.exec();
}
