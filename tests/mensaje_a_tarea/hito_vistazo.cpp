// Shows one state of the message-to-task sheet in one theme, to look at it by eye:
//   hito_vistazo <state> <light|dark|high_contrast>
// States, each as a dialog (…_ancha, a window 1000 wide) and as a bottom sheet (…_angosta,
// 420 wide): vacia (a new task from a chat, nothing chosen yet), cita (a message converted,
// with its text as title and description and its photo), opciones (the same with the
// destination list open, options chosen and two subtasks) and descartar (the question before
// discarding what was written). Prints the window's size on stdout once it is shown. Not a
// test; run it under Xvfb (scripts/screens).

#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/mensaje_a_hito_sheet.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTimer>

#include <cstdio>

using namespace tolvan;

namespace {

QByteArray fotoDePrueba() {
    QImage imagen(320, 240, QImage::Format_RGB32);
    QPainter p(&imagen);
    QLinearGradient g(0, 0, 320, 240);
    g.setColorAt(0, QColor(0x2a, 0x6f, 0xdb));
    g.setColorAt(1, QColor(0xf0, 0xa0, 0x30));
    p.fillRect(imagen.rect(), g);
    p.end();
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    imagen.save(&b, "PNG");
    return bytes;
}

std::vector<GrupoDestino> grupos() {
    return {
        {QStringLiteral("g1"),
         QStringLiteral("Equipo Producto"),
         {QStringLiteral("Renata P."), QStringLiteral("Ana Paz"), QStringLiteral("Beto Vera"),
          QStringLiteral("Carla Ruiz")},
         {},
         false},
        {QStringLiteral("g2"),
         QStringLiteral("Compras"),
         {QStringLiteral("Renata P."), QStringLiteral("Diego Sosa")},
         {},
         false},
        {QStringLiteral("g3"),
         QStringLiteral("Diseño y marca"),
         {QStringLiteral("Renata P."), QStringLiteral("Ana Paz")},
         {},
         false},
        {QStringLiteral("g4"), QStringLiteral("Mantenimiento del local"), {QStringLiteral("Renata P.")}, {}, false}};
}

ParametrosDeMensajeAHito hojaDe(const QString& estado) {
    ParametrosDeMensajeAHito h;
    h.miNombre = QStringLiteral("Renata P.");
    h.grupos = grupos();
    if (estado.startsWith(QLatin1String("vacia"))) {
        h.tituloDeHoja = QStringLiteral("Nueva tarea");
        h.elegirGrupo = true;
        return h;
    }
    h.tituloDeHoja = QStringLiteral("Convertir en tarea");
    h.tituloSugerido = QStringLiteral("Revisar el presupuesto del trimestre antes del viernes");
    h.descripcionInicial = QStringLiteral(
        "¿Pudieron revisar el presupuesto del trimestre? Lo necesito antes del viernes para mandarlo a dirección.\n"
        "Faltan los gastos de la vidriera.");
    h.fotoDelMensaje =
        FotoDeHito{QStringLiteral("foto"), QStringLiteral("Foto del mensaje"), std::nullopt, fotoDePrueba()};
    h.cambiarGrupo = true;
    h.responsablesIniciales = {QStringLiteral("Ana Paz")};
    return h;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString estado = argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral("cita_ancha");
    const QString tema = argc > 2 ? QString::fromUtf8(argv[2]) : QStringLiteral("light");
    (tema == QLatin1String("dark")            ? AppTheme::dark()
     : tema == QLatin1String("high_contrast") ? AppTheme::altoContraste()
                                              : AppTheme::light())
        .aplicar(app);
    const bool angosta = estado.endsWith(QLatin1String("_angosta"));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Tolvan"));
    window.setAutoFillBackground(true);
    window.resize(angosta ? 420 : 1000, 900);
    window.move(0, 0);
    window.show();
    auto hoja = mostrarMensajeAHito(&window, hojaDe(estado));
    QTimer::singleShot(150, &window, [&] {
        auto* sheet = window.findChild<MensajeAHitoSheet*>();
        if (!sheet) return;
        if (estado.startsWith(QLatin1String("opciones"))) {
            for (const char* t : {"Pedir los números a Contaduría", "Armar la planilla"}) {
                sheet->estado()._nuevaSubtarea = QString::fromUtf8(t);
                sheet->estado()._agregarSubtarea();
            }
            auto* nueva = sheet->findChild<QPlainTextEdit*>(QStringLiteral("nueva-subtarea-campo"));
            if (nueva) nueva->setPlainText({});
            sheet->estado()._alternar(QStringLiteral("Renata P."));
            sheet->estado()._fecha = QStringLiteral("Mañana");
            sheet->estado()._importante = true;
            sheet->estado()._gruposAbiertos = true;
            sheet->refrescar();
        }
        if (estado.startsWith(QLatin1String("descartar"))) {
            if (auto* t = sheet->findChild<QPlainTextEdit*>(QStringLiteral("hito-titulo")))
                t->setPlainText(QStringLiteral("Revisar el presupuesto"));
            sheet->pedirCierre();
        }
    });
    QTimer::singleShot(800, &window, [&window] {
        std::printf("%dx%d\n", window.width(), window.height());
        std::fflush(stdout);
    });
    return app.exec();
}
