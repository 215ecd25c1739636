// Shows one state of a task's ticket page in one theme, to look at it by eye:
//   ticket_vistazo <state> <light|dark|high_contrast>
// States: salida (the title changed in edit mode, then Esc: the leave prompt over the page),
// pregunta (a question ticket waiting for its answer), respondida (the same question
// answered), audio (the attachments with an audio note playing), edicion (edit mode with
// unsaved changes: a new title, a due date with its time, two photos waiting for the save),
// menu (reading mode with the task actions menu open);
// each with the suffix
// "_angosto" in a narrow window.
// Prints the window's size on stdout once it is shown. Not a test; run it under Xvfb
// (scripts/screens).

#include "core/clock.h"
#include "core/ui/theme/app_theme.h"
#include "features/workspace/presentation/viewmodels/tarea/anfitrion_de_tarea.h"
#include "features/workspace/presentation/viewmodels/tarea/audio_de_adjuntos.h"
#include "features/workspace/presentation/viewmodels/tarea/sesion_de_tarea.h"
#include "features/workspace/presentation/widgets/tareas/milestone_actions_menu.h"
#include "features/workspace/presentation/widgets/tareas/milestone_details_widget.h"
#include "support/revision_de_iconos.h"

#include "anfitrion_quieto.h"

#include <nlohmann/json.hpp>

#include <QApplication>
#include <QBuffer>
#include <QMenu>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

using namespace tolvan;

class RespondedorDeMuestra : public RespondedorDePregunta {
public:
    QCoro::Task<bool> responder(QString, bool) override { co_return true; }
};

Json tareaDeMuestra(bool pregunta) {
    Json t{
        {"id", "t1"},
        {"title", pregunta ? "¿Migramos el staging a la región nueva antes del viernes?" : "Renovar los certificados"},
        {"notes", "Los certificados de staging vencen el lunes. Ver https://intranet.example/certificados"},
        {"assignees", {"Ana", "Beto"}},
        {"checklist",
         {{{"title", "Renovar el del balanceador"}, {"isDone", true}},
          {{"title", "Probar la API"}, {"isDone", false}}}}};
    if (pregunta) t["kind"] = "pregunta";
    return t;
}

// A photo of a colour, as a camera would hand it over (PNG bytes).
QByteArray fotoDeMuestra(QColor color) {
    QImage img(640, 480, QImage::Format_RGB32);
    img.fill(color);
    QPainter p(&img);
    p.setBrush(color.lighter(150));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(320, 240), 160, 160);
    p.end();
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return bytes;
}

AdjuntoDeTicket adjunto(const char* tipo, const char* nombre, int duracion = 10) {
    AdjuntoDeTicket a;
    a.type = QString::fromUtf8(tipo);
    a.name = QString::fromUtf8(nombre);
    a.date = QStringLiteral("Ayer");
    a.duration = duracion;
    return a;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString estado = args.value(1, QStringLiteral("salida"));
    const QString tema = args.value(2, QStringLiteral("light"));
    (tema == QLatin1String("dark")            ? AppTheme::dark()
     : tema == QLatin1String("high_contrast") ? AppTheme::altoContraste()
                                              : AppTheme::light())
        .aplicar(app);
    const bool angosto = estado.endsWith(QLatin1String("_angosto"));
    if (angosto) estado.chop(8);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Tolvan"));
    window.resize(angosto ? 420 : 1100, 820);
    auto* col = new QVBoxLayout(&window);
    col->setContentsMargins(0, 0, 0, 0);

    const bool conPregunta = estado == QLatin1String("pregunta") || estado == QLatin1String("respondida");
    ManualClock clock;
    auto sesion = SesionDeTarea::crear(tareaDeMuestra(conPregunta), QStringLiteral("Ana"),
                                       std::make_shared<tolvan::test::AnfitrionQuieto>(), clock);
    FichaDeTicket ficha;
    ficha.taskId = QStringLiteral("t1");
    ficha.grupo = QStringLiteral("Infraestructura");
    ficha.teamMembers = {QStringLiteral("Ana"), QStringLiteral("Beto")};
    if (conPregunta) {
        PreguntaDeTicket p;
        p.esPregunta = true;
        if (estado == QLatin1String("respondida")) {
            p.respuesta = QStringLiteral("Sí: el jueves a la noche, con la ventana de mantenimiento.");
            p.respondio = QStringLiteral("Beto");
        }
        ficha.pregunta = p;
        ficha.puedeResponder = true;
        ficha.esPregunta = true;
        ficha.respondida = p.respuesta.has_value();
    }
    if (estado == QLatin1String("audio"))
        ficha.adjuntos = {adjunto("audio", "nota-de-obra.m4a", 75), adjunto("archivo", "plano-del-rack.pdf")};
    RespondedorDeMuestra respondedor;
    AudioDeAdjuntos audio(nullptr, clock);
    MilestoneDetailsWidget::Opciones o;
    o.protegerSalida = true;
    o.respondedor = &respondedor;
    o.audio = &audio;
    auto* panel = new MilestoneDetailsWidget(sesion, ficha, o, &window);
    col->addWidget(panel);
    if (estado == QLatin1String("salida")) {
        sesion->entrarEnEdicion();
        sesion->ponerTitulo(QStringLiteral("Renovar los certificados de staging"));
    }
    if (estado == QLatin1String("edicion")) {
        sesion->entrarEnEdicion();
        sesion->ponerTitulo(QStringLiteral("Renovar los certificados de staging"));
        sesion->elegirDia(QDate(2027, 3, 5));
        sesion->alternarHora();
        sesion->ponerHora(9, 30);
        sesion->_agregarFotoAlBorrador(fotoDeMuestra(QColor(0x2E, 0x7D, 0x9A)), QStringLiteral("foto_1.png"),
                                       QStringLiteral("foto"));
        sesion->_agregarFotoAlBorrador(fotoDeMuestra(QColor(0xC0, 0x6A, 0x2B)), QStringLiteral("captura_2.png"),
                                       QStringLiteral("captura"));
    }
    if (estado == QLatin1String("audio")) {
        audio.reproducir(0, 75, QString());
        for (int i = 0; i < 31; ++i) clock.advance(1000);
    }
    window.move(0, 0);
    window.show();
    QTimer::singleShot(150, &window, [&] {
        if (estado == QLatin1String("edicion")) {
            // Scrolled down to the photos waiting, the due date and its time still above them.
            auto* fotos = panel->findChild<QWidget*>(QStringLiteral("ticket-editar-fotos"));
            auto* desplazable = panel->findChild<QScrollArea*>();
            if (fotos && desplazable) desplazable->ensureWidgetVisible(fotos, 0, 24);
            return;
        }
        if (estado.startsWith(QLatin1String("menu"))) {
            // The task actions menu open under its three dots.
            auto* boton = panel->findChild<MilestoneActionsMenu*>();
            if (!boton) return;
            QMenu* menu = boton->construirMenu();
            menu->popup(boton->mapToGlobal(QPoint(boton->width() - menu->sizeHint().width(), boton->height())));
            return;
        }
        if (estado != QLatin1String("salida")) return;
        panel->setFocus();
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(panel, &esc);
    });
    QTimer::singleShot(700, &window, [&window] {
        std::printf("%dx%d\n", window.width(), window.height());
        std::fflush(stdout);
    });
    tolvan::test::revisarIconosSiSePide(1200);
    return app.exec();
}
