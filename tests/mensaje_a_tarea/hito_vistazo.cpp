// Shows one state of the message-to-task sheet in one theme, to look at it by eye:
//   hito_vistazo <state> <light|dark|high_contrast>
// States, each as a dialog (…_ancha, a window 1000 wide) and as a bottom sheet (…_angosta,
// 420 wide): vacia (a new task from a chat, nothing chosen yet), cita (a message converted,
// with its text as title and description and its photo), fotos (the same with two photos
// added, scrolled to the photo strip), opciones (the same with the
// destination list open, options chosen and two subtasks), arrastre (four subtasks, the first
// held by its handle and dragged down a row and a half) and descartar (the question before
// discarding what was written); and the form that asks another team for a task from a message:
// equipo (another team chosen), lista (the list of teams unfolded) and persona (a person of two
// teams chosen, asked in which). Prints the window's size on stdout once it is shown. Not a
// test; run it under Xvfb (scripts/screens).

#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/mensaje_a_hito_sheet.h"
#include "support/revision_de_iconos.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <cstdio>

using namespace tolvan;

namespace {

QByteArray fotoDePrueba(QColor desde = QColor(0x2a, 0x6f, 0xdb), QColor hasta = QColor(0xf0, 0xa0, 0x30)) {
    QImage imagen(320, 240, QImage::Format_RGB32);
    QPainter p(&imagen);
    QLinearGradient g(0, 0, 320, 240);
    g.setColorAt(0, desde);
    g.setColorAt(1, hasta);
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

const PersonaDeEquipo kCarla{QStringLiteral("u-carla"), QStringLiteral("Carla Ruiz")};

EquipoDestino equipoDe(const char* id, const char* nombre, const char* color, std::vector<PersonaDeEquipo> personas,
                       bool mio) {
    EquipoDestino e;
    e.id = QString::fromLatin1(id);
    e.nombre = QString::fromUtf8(nombre);
    e.color = QString::fromLatin1(color);
    e.chatId = QStringLiteral("chat-") + e.id;
    e.personas = std::move(personas);
    e.soyMiembro = mio;
    return e;
}

// Asked from a message of the group of Producto, the user's team.
TareaParaEquipo pedidoDesdeUnMensaje() {
    TareaParaEquipo t;
    t.destinos = {
        equipoDe("producto", "Producto", "#3F51B5", {{QStringLiteral("u-ana"), QStringLiteral("Ana Paz")}, kCarla},
                 true),
        equipoDe("mantenimiento", "Mantenimiento del local", "#00897B",
                 {{QStringLiteral("u-beto"), QStringLiteral("Beto Vera")}, kCarla}, false),
        equipoDe("compras", "Compras", "#E65100", {{QStringLiteral("u-diego"), QStringLiteral("Diego Sosa")}}, false)};
    t.citado = MensajeCitado{QStringLiteral("Ana Paz"),
                             QStringLiteral("La lámpara del depósito parpadea desde el lunes y ya casi no alumbra; "
                                            "¿alguien puede pedir que la cambien antes del inventario del viernes? "
                                            "Hay que subir con la escalera grande."),
                             QStringLiteral("Equipo Producto"), QStringLiteral("10:42")};
    t.nombreDelChat = QStringLiteral("Equipo Producto");
    t.chatDeOrigen = QStringLiteral("chat-producto");
    t.equipoDeOrigen = EquipoRef{QStringLiteral("producto"), QStringLiteral("Producto"), QStringLiteral("#3F51B5")};
    t.equipoInicial = QStringLiteral("mantenimiento");
    return t;
}

ParametrosDeMensajeAHito hojaDe(const QString& estado) {
    ParametrosDeMensajeAHito h;
    h.miNombre = QStringLiteral("Renata P.");
    if (estado.startsWith(QLatin1String("equipo")) || estado.startsWith(QLatin1String("lista")) ||
        estado.startsWith(QLatin1String("persona"))) {
        h.tituloDeHoja = QStringLiteral("Crear tarea");
        h.tituloSugerido = QStringLiteral("Cambiar la lámpara del depósito");
        h.paraEquipo = pedidoDesdeUnMensaje();
        return h;
    }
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
        if (estado.startsWith(QLatin1String("arrastre"))) {
            for (const char* t : {"Pedir los números a Contaduría", "Armar la planilla", "Sumar la vidriera",
                                  "Mandarlo a dirección"}) {
                sheet->estado()._nuevaSubtarea = QString::fromUtf8(t);
                sheet->estado()._agregarSubtarea();
            }
            auto* nueva = sheet->findChild<QPlainTextEdit*>(QStringLiteral("nueva-subtarea-campo"));
            if (nueva) nueva->setPlainText({});
            sheet->refrescar();
            // Once laid out: the subtasks in view, the first row's handle pressed and the
            // pointer taken down a row and a half, still held.
            QTimer::singleShot(200, sheet, [sheet] {
                QWidget* asa = nullptr;
                for (auto* w : sheet->findChildren<QWidget*>(QStringLiteral("nueva-subtarea-mover-0")))
                    if (w->isVisible()) asa = w;
                if (!asa) return;
                for (auto* area : sheet->findChildren<QScrollArea*>())
                    if (area->isAncestorOf(asa)) area->ensureWidgetVisible(asa->parentWidget(), 0, 200);
                const QPointF dentro = QRectF(asa->rect()).center();
                const QPointF fuera = asa->mapToGlobal(dentro);
                QMouseEvent presion(QEvent::MouseButtonPress, dentro, fuera, Qt::LeftButton, Qt::LeftButton,
                                    Qt::NoModifier);
                QCoreApplication::sendEvent(asa, &presion);
                const QPointF destino = fuera + QPointF(0, asa->parentWidget()->height() * 1.5);
                QMouseEvent movida(QEvent::MouseMove, asa->mapFromGlobal(destino), destino, Qt::NoButton,
                                   Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(asa, &movida);
            });
        }
        if (estado.startsWith(QLatin1String("fotos"))) {
            // Two photos added to the message's one (a capture among them), the body scrolled
            // to its end, where the strip is.
            sheet->agregarImagen(fotoDePrueba(QColor(0x1b, 0x5e, 0x20), QColor(0xa5, 0xd6, 0xa7)),
                                 QStringLiteral("png"));
            sheet->agregarImagen(fotoDePrueba(QColor(0x4a, 0x14, 0x8c), QColor(0xf4, 0x8f, 0xb1)),
                                 QStringLiteral("png"), QStringLiteral("captura"));
            QTimer::singleShot(100, sheet, [sheet] {
                for (auto* area : sheet->findChildren<QScrollArea*>())
                    if (area->verticalScrollBar())
                        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
            });
        }
        if (estado.startsWith(QLatin1String("lista"))) {
            sheet->estado()._equiposAbiertos = true;
            sheet->refrescar();
        }
        if (estado.startsWith(QLatin1String("persona"))) {
            sheet->estado()._paraPersona = true;
            sheet->estado()._elegirPersona(kCarla);
            sheet->estado()._fecha = QStringLiteral("Mañana");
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
    tolvan::test::revisarIconosSiSePide(1200);
    return app.exec();
}
