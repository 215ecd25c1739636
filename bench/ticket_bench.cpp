// The ticket page of a large task (300 subtasks, 50 other attachments, 40 photos), offscreen.
//
// Opening: the panel built on its edit session, shown, laid out for its width and painted
// once (first paint); `construcciones` is how many times the body was built on the way.
// Scrolling to the last subtask: the opened page scrolled down a wheel notch at a time to its
// end (past the last subtask), each step followed by the turn that paints what it uncovered;
// `turno_max_ms` is the slowest step, `filas_max` the most subtasks that had a row at once
// (only those near the view have one).
// A title keystroke in edit mode: one key typed into the title field and the events it posts
// handled; `construcciones` counts the body rebuilds the keystrokes caused and must stay 0, and
// `vueltas_de_la_marca` how often the unsaved flag flipped meanwhile (0: every key is a plain one).
// A newer version of the task from the host while the title is edited: the merge and the
// one rebuild it asks for, painted.
// Thumbnails decoding: the page opened on the 40 photos kept in the photos' disk store (camera
// sized JPEGs, none decoded in memory yet), until every thumbnail shows. A timer of 0 ms beats
// once per turn of the UI thread's event loop; between two beats `parada_max_ms` is the longest
// the UI thread worked (its own CPU time: what the program made it do), `hueco_max_ms` the
// longest wall-clock gap (that work plus any time the system gave its core to other threads,
// the decoders among them). `miniaturas` is how many thumbnails the page shows, and
// `llegadas_por_turno_max` the most of them that arrived between two beats.

#include "core/clock.h"
#include "core/json.h"
#include "core/media/almacen_de_imagenes.h"
#include "core/media/imagen_de_red.h"
#include "core/net/api_config.h"
#include "features/workspace/presentation/viewmodels/tarea/anfitrion_de_tarea.h"
#include "features/workspace/presentation/viewmodels/tarea/sesion_de_tarea.h"
#include "features/workspace/presentation/widgets/tableros/imagen_de_adjunto.h"
#include "features/workspace/presentation/widgets/tareas/milestone_details_widget.h"
#include "features/workspace/presentation/widgets/tareas/seccion_de_subtareas.h"
#include "support/tarea_grande.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>

namespace {

using tolvan::Json;

using tolvan::bench::AnfitrionQuieto;
using tolvan::bench::tareaGrande;

tolvan::FichaDeTicket fichaGrande(const Json& tarea) {
    tolvan::FichaDeTicket f;
    f.taskId = QStringLiteral("t-grande");
    f.grupo = QStringLiteral("Obra");
    f.teamMembers = {QStringLiteral("Ana"), QStringLiteral("Beto"), QStringLiteral("Caro")};
    f.adjuntos = tolvan::adjuntosDeTicket(tarea["attachments"]);
    return f;
}

void girar() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// The task's page on a new edit session, shown at 1366 × 820 and painted once: the body is
// laid out again for the width it got (two columns) before it paints.
std::unique_ptr<tolvan::MilestoneDetailsWidget> abrirPintado(const Json& tarea, const tolvan::FichaDeTicket& ficha,
                                                             const std::shared_ptr<AnfitrionQuieto>& host,
                                                             tolvan::Clock& clock) {
    auto sesion = tolvan::SesionDeTarea::crear(tarea, QStringLiteral("Ana"), host, clock);
    auto panel =
        std::make_unique<tolvan::MilestoneDetailsWidget>(sesion, ficha, tolvan::MilestoneDetailsWidget::Opciones{});
    panel->resize(1366, 820);
    panel->show();
    QApplication::processEvents();
    panel->repaint();
    return panel;
}

void BM_AbrirHastaPrimerCuadro(benchmark::State& state) {
    tolvan::ManualClock clock;
    const Json tarea = tareaGrande();
    const tolvan::FichaDeTicket ficha = fichaGrande(tarea);
    auto host = std::make_shared<AnfitrionQuieto>();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto panel = abrirPintado(tarea, ficha, host, clock);
        state.SetIterationTime(static_cast<double>(t.nsecsElapsed()) / 1e9);
        state.counters["construcciones"] = panel->construcciones();
        panel.reset();
        girar();
    }
}
BENCHMARK(BM_AbrirHastaPrimerCuadro)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// The page's scroll area around `w`.
QAbstractScrollArea* paginaDe(QWidget* w) {
    for (QWidget* p = w; p; p = p->parentWidget())
        if (auto* a = qobject_cast<QAbstractScrollArea*>(p)) return a;
    return nullptr;
}

void BM_BajarHastaLaUltimaSubtarea(benchmark::State& state) {
    tolvan::ManualClock clock;
    const Json tarea = tareaGrande();
    const tolvan::FichaDeTicket ficha = fichaGrande(tarea);
    auto host = std::make_shared<AnfitrionQuieto>();
    double turnoMaximo = 0;
    int filasMaximas = 0;
    for (auto _ : state) {
        auto panel = abrirPintado(tarea, ficha, host, clock);
        auto* subtareas = panel->findChild<tolvan::SeccionDeSubtareas*>(QStringLiteral("ticket-subtareas"));
        QAbstractScrollArea* pagina = subtareas ? paginaDe(subtareas) : nullptr;
        if (!pagina) {
            state.SkipWithError("no subtasks card in a scrolling page");
            return;
        }
        QScrollBar* barra = pagina->verticalScrollBar();
        QElapsedTimer t;
        t.start();
        bool ultimaVista = false;
        // A wheel notch at a time (120 px), each step painted, down to the page's end.
        while (barra->value() < barra->maximum()) {
            QElapsedTimer turno;
            turno.start();
            barra->setValue(barra->value() + 120);
            QApplication::processEvents();  // the window paints what the scroll uncovered
            turnoMaximo = std::max(turnoMaximo, static_cast<double>(turno.nsecsElapsed()) / 1e6);
            const std::vector<int> conFila = subtareas->indicesConFila();
            filasMaximas = std::max(filasMaximas, static_cast<int>(conFila.size()));
            ultimaVista = ultimaVista || (!conFila.empty() && conFila.back() == subtareas->cantidad() - 1);
        }
        state.SetIterationTime(static_cast<double>(t.nsecsElapsed()) / 1e9);
        if (!ultimaVista) {
            state.SkipWithError("the last subtask never had a row on the way down");
            return;
        }
        panel.reset();
        girar();
    }
    state.counters["turno_max_ms"] = turnoMaximo;
    state.counters["filas_max"] = filasMaximas;
}
BENCHMARK(BM_BajarHastaLaUltimaSubtarea)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_TeclaDelTitulo(benchmark::State& state) {
    tolvan::ManualClock clock;
    const Json tarea = tareaGrande();
    auto sesion =
        tolvan::SesionDeTarea::crear(tarea, QStringLiteral("Ana"), std::make_shared<AnfitrionQuieto>(), clock);
    tolvan::MilestoneDetailsWidget panel(sesion, fichaGrande(tarea), {});
    panel.resize(1366, 820);
    panel.show();
    sesion->entrarEnEdicion();
    girar();
    auto* titulo = panel.findChild<QPlainTextEdit*>(QStringLiteral("tarea-titulo-campo"));
    if (!titulo) {
        state.SkipWithError("no title field in edit mode");
        return;
    }
    titulo->setFocus();
    // The unsaved flag flips once, before the figure: a letter (a blank would be trimmed away
    // and leave the title unchanged, so that every key after it flipped the flag).
    QTest::keyClick(titulo, Qt::Key_X);
    girar();
    const int antes = panel.construcciones();
    int vueltasDeLaMarca = 0;
    QObject::connect(sesion.get(), &tolvan::SesionDeTarea::sucioCambio, &panel, [&] { ++vueltasDeLaMarca; });
    bool borrar = false;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QTest::keyClick(titulo, borrar ? Qt::Key_Backspace : Qt::Key_A);
        QApplication::processEvents();
        state.SetIterationTime(static_cast<double>(t.nsecsElapsed()) / 1e9);
        borrar = !borrar;
    }
    state.counters["construcciones"] = panel.construcciones() - antes;
    state.counters["vueltas_de_la_marca"] = vueltasDeLaMarca;
}
BENCHMARK(BM_TeclaDelTitulo)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(200);

void BM_VersionNuevaMientrasSeEdita(benchmark::State& state) {
    tolvan::ManualClock clock;
    const Json tarea = tareaGrande();
    auto sesion =
        tolvan::SesionDeTarea::crear(tarea, QStringLiteral("Ana"), std::make_shared<AnfitrionQuieto>(), clock);
    tolvan::MilestoneDetailsWidget panel(sesion, fichaGrande(tarea), {});
    panel.resize(1366, 820);
    panel.show();
    sesion->entrarEnEdicion();
    sesion->ponerTitulo(QStringLiteral("Título editado"));
    girar();
    Json versiones[2] = {tarea, tarea};
    versiones[0]["notes"] = "Versión A del servidor";
    versiones[1]["notes"] = "Versión B del servidor";
    int i = 0;
    for (auto _ : state) {
        Json nueva = versiones[i++ % 2];
        QElapsedTimer t;
        t.start();
        sesion->ponerTarea(std::move(nueva));
        girar();
        panel.repaint();
        state.SetIterationTime(static_cast<double>(t.nsecsElapsed()) / 1e9);
    }
    if (sesion->titulo() != QStringLiteral("Título editado")) state.SkipWithError("the user's title was lost");
}
BENCHMARK(BM_VersionNuevaMientrasSeEdita)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// A camera-sized JPEG (4000 × 3000): a gradient under fine noise, so that it weighs and
// decodes as a photo does rather than as a flat picture.
QByteArray fotoDeCamara() {
    QImage imagen(4000, 3000, QImage::Format_RGB32);
    uint32_t semilla = 2463534242u;
    for (int y = 0; y < imagen.height(); ++y) {
        auto* fila = reinterpret_cast<QRgb*>(imagen.scanLine(y));
        for (int x = 0; x < imagen.width(); ++x) {
            semilla ^= semilla << 13;
            semilla ^= semilla >> 17;
            semilla ^= semilla << 5;
            const int ruido = static_cast<int>(semilla % 48);
            fila[x] = qRgb((x / 16 + ruido) % 256, (y / 12 + ruido) % 256, ((x + y) / 28 + ruido) % 256);
        }
    }
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    imagen.save(&b, "JPG", 88);
    return bytes;
}

// The CPU time the calling thread has used, in ms.
double cpuDelHilo() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The large task whose photos are kept in the photos' store (addresses of their own, so that
// the other benchmarks open the task as before, with photos that cannot be had).
Json tareaConFotosGuardadas() {
    Json tarea = tareaGrande();
    for (Json& a : tarea["attachments"])
        if (a.value("type", std::string()) == "foto" || a.value("type", std::string()) == "captura")
            a["mediaUrl"] = "/uploads/guardada_" + a.value("id", std::string()) + ".jpg";
    return tarea;
}

// Leaves those photos in the store as an earlier opening would: one file per address, named by
// the address's SHA-1, as the store names what it keeps. Done before any store opens its index.
void guardarFotosDeLaTarea() {
    const QByteArray foto = fotoDeCamara();
    const QDir almacen(QDir(tolvan::MediaCache::carpetaRaiz()).filePath(QStringLiteral("tolvan_imagenes")));
    QDir().mkpath(almacen.path());
    const Json tarea = tareaConFotosGuardadas();
    for (const Json& a : tarea["attachments"]) {
        if (a.value("type", std::string()) != "foto" && a.value("type", std::string()) != "captura") continue;
        const auto url = tolvan::ApiConfig::mediaUrl(QString::fromStdString(a.value("mediaUrl", std::string())));
        if (!url) continue;
        QFile archivo(almacen.filePath(
            QString::fromLatin1(QCryptographicHash::hash(url->toUtf8(), QCryptographicHash::Sha1).toHex())));
        if (archivo.open(QIODevice::WriteOnly)) archivo.write(foto);
    }
}

void BM_MiniaturasSinTrabarLaInterfaz(benchmark::State& state) {
    const Json tarea = tareaConFotosGuardadas();
    if (tolvan::MediaCache::imagenes().nombre() != QLatin1String("tolvan_imagenes")) {
        state.SkipWithError("the photos' store has another folder");
        return;
    }
    tolvan::ManualClock clock;
    const tolvan::FichaDeTicket ficha = fichaGrande(tarea);
    auto host = std::make_shared<AnfitrionQuieto>();
    double paradaMaxima = 0;
    double huecoMaximo = 0;
    int llegadasMaximas = 0;
    int miniaturas = 0;
    for (auto _ : state) {
        tolvan::vaciarImagenesEnMemoria();  // every thumbnail decodes again, from disk
        QElapsedTimer t;
        t.start();
        auto panel = abrirPintado(tarea, ficha, host, clock);
        std::vector<tolvan::ImagenDeAdjunto*> imagenes;
        for (auto* i : panel->findChildren<tolvan::ImagenDeAdjunto*>())
            if (i->parentWidget() && i->parentWidget()->objectName() == QLatin1String("tarea-foto"))
                imagenes.push_back(i);
        miniaturas = static_cast<int>(imagenes.size());
        const auto todas = [&] {
            return std::all_of(imagenes.begin(), imagenes.end(),
                               [](auto* i) { return !i->imagen().isNull() || i->rota(); });
        };
        QEventLoop bucle;
        QElapsedTimer latido;
        latido.start();
        double cpuAntes = cpuDelHilo();
        QTimer pulso;
        pulso.setInterval(0);
        int listasAntes = 0;
        QObject::connect(&pulso, &QTimer::timeout, &bucle, [&] {
            const double cpu = cpuDelHilo();
            paradaMaxima = std::max(paradaMaxima, cpu - cpuAntes);
            huecoMaximo = std::max(huecoMaximo, static_cast<double>(latido.nsecsElapsed()) / 1e6);
            const int listas = static_cast<int>(
                std::count_if(imagenes.begin(), imagenes.end(), [](auto* i) { return !i->imagen().isNull(); }));
            llegadasMaximas = std::max(llegadasMaximas, listas - listasAntes);
            listasAntes = listas;
            cpuAntes = cpuDelHilo();  // the count above is not the program's work
            latido.restart();
            if (todas() || t.elapsed() > 20000) bucle.quit();
        });
        pulso.start();
        bucle.exec();
        pulso.stop();
        const bool rotas =
            std::any_of(imagenes.begin(), imagenes.end(), [](auto* i) { return i->rota() || i->imagen().isNull(); });
        state.SetIterationTime(static_cast<double>(t.nsecsElapsed()) / 1e9);
        panel.reset();
        girar();
        if (imagenes.empty() || rotas) {
            state.SkipWithError("the thumbnails did not load from the store");
            break;
        }
    }
    state.counters["parada_max_ms"] = paradaMaxima;
    state.counters["hueco_max_ms"] = huecoMaximo;
    state.counters["miniaturas"] = miniaturas;
    state.counters["llegadas_por_turno_max"] = llegadasMaximas;
    tolvan::vaciarImagenesEnMemoria();
}
BENCHMARK(BM_MiniaturasSinTrabarLaInterfaz)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The photos' store of every benchmark lives in a folder of the run: the thumbnails' one
    // fills it, and nothing is left in the user's cache. Set before any store is made (a store
    // outlives the fetches it started, so it is never dropped while the benchmarks run).
    QTemporaryDir almacenes;
    tolvan::MediaCache::carpetaRaiz() = almacenes.path();
    guardarFotosDeLaTarea();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
