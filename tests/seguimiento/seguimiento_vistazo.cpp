// Shows one state of a task's follow-up in one theme, to look at it by eye:
//   seguimiento_vistazo <state> <light|dark|high_contrast>
// States: vacio (the work form empty), adjuntos (text and attachments: two photos and two
// files), enviando (the same while the uploads run), fallo (after a failed send); the history
// under the form: historial (every entry), historial_trabajo and historial_cambios (under those
// filters), historial_editando (one's own entry being edited); each with the suffix "_angosto"
// in a narrow window.
// Prints the window's size on stdout once it is shown. Not a test; run it under Xvfb
// (scripts/screens).

#include "core/media/resultado_compartido.h"
#include "core/net/api_exception.h"
#include "core/ui/theme/app_theme.h"
#include "features/workspace/presentation/widgets/seguimiento/historial_de_trabajo.h"
#include "features/workspace/presentation/widgets/seguimiento/registrar_trabajo.h"
#include "features/workspace/presentation/widgets/seguimiento/tarjeta_de_trabajo.h"
#include "support/revision_de_iconos.h"

#include <QApplication>
#include <QDateTime>
#include <QScrollArea>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

using namespace tolvan;

namespace {

// Sends that wait, or fail as a closed task does.
class DestinoDeMuestra : public DestinoDelRegistro {
public:
    // Main sets it before the form sends. When true the send ends in a 409 ApiException, otherwise
    // it waits for good.
    bool fallar = false;
    // The callback of the latest send, kept so that main can report progress from outside. It is
    // empty until alRegistrar has run.
    std::function<void(double)> progreso;
    // Nothing here gives it a result, so a send that awaits it stays suspended and the form keeps
    // its sending look.
    ResultadoCompartido<bool> nunca;
    QCoro::Task<void> alRegistrar(QString, AdjuntosParaSubir, std::function<void(double)> p) override {
        // Stored before either outcome. A QCoro task runs at once up to its first suspension, so
        // the callback is already here when the call returns.
        progreso = p;
        // Thrown inside a coroutine, it is held by the task and reaches whoever awaits it, not the
        // plain caller.
        if (fallar) throw ApiException(409, QStringLiteral("cerrada"));
        auto espera = nunca.esperar();
        co_await espera;
    }
};

// Paints a 400x300 diagonal gradient from a to b and encodes it as PNG in memory, so that the
// sample photos carry real image bytes and need no file on disk.
QByteArray fotoDeMuestra(QColor a, QColor b) {
    QImage img(400, 300, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 400, 300);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(img.rect(), g);
    // Painting has to finish before the image is read for encoding.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

std::shared_ptr<AdjuntoParaSubir> adjunto(QByteArray bytes, const char* nombre, const char* tipo) {
    auto a = std::make_shared<AdjuntoParaSubir>();
    a->bytes = std::move(bytes);
    a->nombre = QString::fromUtf8(nombre);
    a->tipo = QString::fromUtf8(tipo);
    return a;
}

// Edits and deletions that never answer; Ana ("u-yo") edits her own.
class AccionesDeMuestra : public AccionesDelHistorial {
public:
    // Among the sample entries only t1 is written by "u-yo", so it is the one that can be edited.
    bool puedeEditar(const EntradaDeHistorial& e) const override { return e.userId == QStringLiteral("u-yo"); }
    // Both actions finish at once with false and leave the sample entries untouched.
    QCoro::Task<bool> alEditar(EntradaDeHistorial, QString) override { co_return false; }
    QCoro::Task<bool> alBorrar(EntradaDeHistorial) override { co_return false; }
};

// Builds six entries from newest to oldest: two of kind "trabajo" and four of kind "evento". Their
// times count back from now, so their ages are the same in every run.
std::vector<EntradaDeHistorial> historialDeMuestra() {
    const int64_t ahora = QDateTime::currentMSecsSinceEpoch();
    // hace is the entry's age in milliseconds: 20 * 60000 is 20 minutes, 26 * 3600000 is 26 hours.
    const auto entrada = [&](const char* id, const char* kind, const char* quien, const char* nombre, const char* texto,
                             int64_t hace) {
        EntradaDeHistorial e;
        e.id = QString::fromUtf8(id);
        // The kind also picks where texto goes: "trabajo" fills text, any other kind fills
        // details.
        e.kind = QString::fromUtf8(kind);
        e.userId = QString::fromUtf8(quien);
        e.userName = QString::fromUtf8(nombre);
        (e.kind == QLatin1String("trabajo") ? e.text : e.details) = QString::fromUtf8(texto);
        e.createdAt = ahora - hace;
        return e;
    };
    std::vector<EntradaDeHistorial> v;
    v.push_back(entrada("t1", "trabajo", "u-yo", "Ana Gómez",
                        "Renové los certificados de staging y dejé el procedimiento en https://wiki.example/certs. "
                        "Falta probar el balanceador.",
                        20 * 60000));
    // back() is t1 only until the next push_back, so its edit time and attachments are set here.
    // Created 20 minutes ago and edited 5 minutes ago, it counts as changed after 15.
    v.back().editedAt = ahora - 5 * 60000;
    AdjuntoDeEntrada pdf;
    pdf.id = QStringLiteral("pdf");
    pdf.name = QStringLiteral("procedimiento-de-renovacion.pdf");
    pdf.mediaUrl = QStringLiteral("/media/procedimiento.pdf");
    pdf.size = 284 * 1024;
    AdjuntoDeEntrada foto;
    foto.id = QStringLiteral("foto");
    foto.name = QStringLiteral("balanceador.png");
    foto.type = QStringLiteral("foto");
    v.back().adjuntos = {pdf, foto};
    v.push_back(entrada("e1", "evento", "u-beto", "Beto", "movió la tarea a la columna En curso", 60 * 60000));
    v.push_back(entrada("t2", "trabajo", "u-beto", "Beto Ruiz", "Probé el despliegue en una máquina limpia: anda.",
                        3 * 3600000));
    v.push_back(entrada("e2", "evento", "u-ana", "Ana", "asignó a Beto como responsable", 26 * 3600000));
    v.push_back(entrada("e3", "evento", "u-ana", "Ana", "cambió la fecha de entrega al viernes", 27 * 3600000));
    v.push_back(entrada("e4", "evento", "u-ana", "Ana", "creó la tarea", 28 * 3600000));
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Without arguments the state is "vacio" and the theme light; an unknown theme name also gives
    // light.
    QString estado = argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral("vacio");
    const QString tema = argc > 2 ? QString::fromUtf8(argv[2]) : QStringLiteral("light");
    (tema == QLatin1String("dark")            ? AppTheme::dark()
     : tema == QLatin1String("high_contrast") ? AppTheme::altoContraste()
                                              : AppTheme::light())
        .aplicar(app);
    const bool angosto = estado.endsWith(QLatin1String("_angosto"));
    // "_angosto" has 8 characters: "historial_trabajo_angosto" becomes "historial_trabajo". This
    // must come before the comparisons below, which expect the bare state.
    if (angosto) estado.chop(8);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Tolvan"));
    window.resize(angosto ? 420 : 760, 520);
    auto* col = new QVBoxLayout(&window);
    col->setContentsMargins(20, 20, 20, 20);
    DestinoDeMuestra destino;
    destino.fallar = estado == QLatin1String("fallo");
    const bool conHistorial = estado.startsWith(QLatin1String("historial"));
    auto* desplazable = new QScrollArea(&window);
    // The page follows the width of the viewport, so the narrow window reflows the content.
    desplazable->setWidgetResizable(true);
    desplazable->setFrameShape(QFrame::NoFrame);
    auto* pagina = new QWidget;
    auto* columna = new QVBoxLayout(pagina);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(16);
    auto* form = new RegistrarTrabajo(destino, nullptr, pagina);
    columna->addWidget(form);
    AccionesDeMuestra acciones;
    if (conHistorial) {
        auto* historial = new HistorialDeTrabajo(acciones, pagina);
        historial->mostrar(historialDeMuestra(), true, false, std::nullopt);
        // Filters are set after mostrar, once the history has its entries.
        if (estado == QLatin1String("historial_trabajo")) historial->ponerFiltro(FiltroDeHistorial::trabajo);
        if (estado == QLatin1String("historial_cambios")) historial->ponerFiltro(FiltroDeHistorial::cambios);
        if (estado == QLatin1String("historial_editando")) {
            // The row is found by object name. t1 is used because puedeEditar accepts its author;
            // if the row or its card is not found, the history stays out of editing.
            auto* fila = historial->findChild<QWidget*>(QStringLiteral("entrada-t1"));
            if (auto* t = fila ? fila->findChild<TarjetaDeTrabajo*>() : nullptr) t->empezarEdicion();
        }
        columna->addWidget(historial);
        window.resize(window.width(), 900);
    }
    // Takes up the spare height, keeping the form and the history at the top.
    columna->addStretch(1);
    // The scroll area takes ownership of the page, which had no parent until now.
    desplazable->setWidget(pagina);
    col->addWidget(desplazable);
    // Holds for "adjuntos", "enviando" and "fallo", and also for any state name not recognised.
    if (estado != QLatin1String("vacio") && !conHistorial) {
        form->findChild<QPlainTextEdit*>(QStringLiteral("registrar-texto"))
            ->setPlainText(QStringLiteral("Revisé los certificados de staging: dos vencían el lunes y los renové. "
                                          "Falta probar el balanceador."));
        // Two real PNGs and two fillers of 48 KiB and 2 MiB, whose content is just repeated
        // letters.
        form->sumar(
            {adjunto(fotoDeMuestra(QColor(0x2E, 0x7D, 0x9A), QColor(0xE8, 0xC1, 0x7A)), "balanceador.png", "foto"),
             adjunto(fotoDeMuestra(QColor(0x8E, 0x5B, 0x3A), QColor(0xD9, 0xA4, 0x6B)), "captura.png", "captura"),
             adjunto(QByteArray(48 * 1024, 'x'), "registro-del-servidor-de-staging-completo.log", "archivo"),
             adjunto(QByteArray(2 * 1024 * 1024, 'x'), "certificados.zip", "archivo")});
    }
    window.move(0, 0);
    window.show();
    // Waits until the event loop runs and the window is up. Capturing by reference works because
    // main's locals live until exec returns.
    QTimer::singleShot(100, &window, [&] {
        if (estado == QLatin1String("enviando") || estado == QLatin1String("fallo")) {
            form->registrar();
            // The callback exists only if registrar() reached alRegistrar. A single report of 0.42
            // leaves the progress still, as the send never ends.
            if (destino.progreso && estado == QLatin1String("enviando")) destino.progreso(0.42);
        }
    });
    // Runs 500 ms after the send is started, so the size printed is that of the state on show.
    QTimer::singleShot(600, &window, [&window] {
        std::printf("%dx%d\n", window.width(), window.height());
        // The program keeps running, and output to a pipe is buffered, so without the flush a
        // waiting script would not see the line.
        std::fflush(stdout);
    });
    tolvan::test::revisarIconosSiSePide(1200);
    return app.exec();
}
