// The first window of the program against an empty Qt Widgets window started the same
// way in the same run: each is started as a new process and timed from the start until its
// event loop runs and until it says its window's first frame was painted whole. The program (a
// test build) prints those lines with TOLVAN_PRUEBA_PRIMER_CUADRO set; the empty window is
// this same executable run with --ventana-vacia. 15 starts of each, interleaved (each round
// starts them in another order) and each after the previous process has ended and a pause, so
// that neither starts while the system still tears the last one down; the medians are
// printed with their ratio beside the goal (at most 1.3), and the ratio taken within each round
// too (its median and quartiles), which the load's drift over the run moves less.
//
// A third window, the empty one with a single line of text (--ventana-con-texto), is started
// in the same rounds: the empty window draws no text, so it never loads the system's font
// configuration, which any window with words on it does. Its ratio is printed beside, so the
// share of the gap that is the fonts' own shows.
//
// Both are measured on Qt's offscreen platform, and also on the X display when there is one
// (DISPLAY set, e.g. under xvfb-run): there the windows are really mapped and exposed, as on a
// desktop, and the time each window was mapped is printed too, as the display server told this
// benchmark (it watches the root window for windows being mapped; only one program runs at a
// time, so the first map after a start is that program's window, or its frame under a window
// manager). QT_QPA_PLATFORM, when set, chooses the one platform measured.
//
// Run: build/bench/primera_ventana_bench [path of build/bin/tolvan]
//      xvfb-run -a build/bench/primera_ventana_bench

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kVueltas = 15;
constexpr int kPausaMs = 500;

using Reloj = std::chrono::steady_clock;

// The moments the display server reported a window mapped on the root window, on a thread of
// its own so that a map is timed when it comes, not when the measuring loop next looks.
class MapasDeVentanas {
public:
    // False when there is no display to watch.
    bool empezar() {
        conexion_ = xcb_connect(nullptr, nullptr);
        if (!conexion_ || xcb_connection_has_error(conexion_)) return false;
        const xcb_screen_t* pantalla = xcb_setup_roots_iterator(xcb_get_setup(conexion_)).data;
        if (!pantalla) return false;
        const uint32_t mascara = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_void_cookie_t pedido =
            xcb_change_window_attributes_checked(conexion_, pantalla->root, XCB_CW_EVENT_MASK, &mascara);
        if (xcb_generic_error_t* error = xcb_request_check(conexion_, pedido)) {
            std::free(error);
            return false;
        }
        hilo_ = std::thread([this] { escuchar(); });
        return true;
    }

    ~MapasDeVentanas() {
        parar_ = true;
        if (hilo_.joinable()) hilo_.join();
        if (conexion_) xcb_disconnect(conexion_);
    }

    // The first map at or after `desde`, in milliseconds after it; -1 when none came. On a
    // loaded machine this thread may read the map after the program has already said it
    // painted, so it is given half a second to catch up.
    double primeroDesde(Reloj::time_point desde) const {
        const Reloj::time_point limite = Reloj::now() + std::chrono::milliseconds(500);
        for (;;) {
            {
                std::lock_guard<std::mutex> cerrojo(mutex_);
                for (const Reloj::time_point t : mapas_) {
                    if (t >= desde) return std::chrono::duration<double, std::milli>(t - desde).count();
                }
            }
            if (Reloj::now() >= limite) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

private:
    void escuchar() {
        pollfd fd{xcb_get_file_descriptor(conexion_), POLLIN, 0};
        while (!parar_) {
            while (xcb_generic_event_t* evento = xcb_poll_for_event(conexion_)) {
                if ((evento->response_type & ~0x80) == XCB_MAP_NOTIFY) {
                    const Reloj::time_point ahora = Reloj::now();
                    std::lock_guard<std::mutex> cerrojo(mutex_);
                    mapas_.push_back(ahora);
                }
                std::free(evento);
            }
            if (xcb_connection_has_error(conexion_)) return;
            poll(&fd, 1, 50);
        }
    }

    xcb_connection_t* conexion_ = nullptr;
    std::thread hilo_;
    std::atomic<bool> parar_{false};
    mutable std::mutex mutex_;
    std::vector<Reloj::time_point> mapas_;
};

// Prints "primer-cuadro" once the window's first frame with the watched widget in it has been
// painted whole and handed to the platform, the point the program reports too: the window's
// frame events (an exposure or an update request) are handled here, so that the line can
// follow the painting they do, and the widget's paint event tells a frame with it in it.
class AvisoDePintura : public QObject {
public:
    AvisoDePintura(QWidget& pintado, QWindow& ventana) : pintado_(pintado), ventana_(ventana) {
        pintado_.installEventFilter(this);
        ventana_.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* observado, QEvent* e) override {
        if (observado == &pintado_) {
            if (e->type() == QEvent::Paint) visto_ = true;
            return false;
        }
        if (observado != &ventana_ || avisado_ || (e->type() != QEvent::Expose && e->type() != QEvent::UpdateRequest))
            return false;
        static_cast<QObject&>(ventana_).event(e);
        if (visto_) {
            avisado_ = true;
            std::fputs("primer-cuadro\n", stdout);
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return true;
    }

private:
    QWidget& pintado_;
    QWindow& ventana_;
    bool visto_ = false;
    bool avisado_ = false;
};

int ventanaVacia(int argc, char** argv, bool conTexto) {
    QApplication app(argc, argv);
    QTimer::singleShot(0, &app, [] {
        std::fputs("bucle\n", stdout);
        std::fflush(stdout);
    });
    QWidget ventana;
    ventana.setWindowTitle(QStringLiteral("Vacía"));
    ventana.resize(1280, 720);
    QWidget* pintado = &ventana;
    if (conTexto) {
        // Painted after its parent, so the first frame is the one with the text in it.
        auto* linea = new QLabel(QStringLiteral("Bienvenido a la ventana vacía"), &ventana);
        linea->move(24, 24);
        pintado = linea;
    }
    // Its surface, made before it shows so that the first frame event finds the notice.
    ventana.winId();
    AvisoDePintura aviso(*pintado, *ventana.windowHandle());
    ventana.show();
    return app.exec();
}

// Milliseconds from the start of the process to its event loop, to its window being mapped
// (on a display) and to its first frame; -1 for what never came. Returns once the process has
// ended.
struct Arranque {
    double bucle = -1;
    double mapa = -1;
    double cuadro = -1;
};

Arranque medir(const QString& programa, const QStringList& argumentos, const QProcessEnvironment& entorno,
               const MapasDeVentanas* mapas) {
    QProcess proceso;
    proceso.setProcessEnvironment(entorno);
    proceso.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer reloj;
    const Reloj::time_point inicio = Reloj::now();
    reloj.start();
    proceso.start(programa, argumentos);
    Arranque r;
    QByteArray salida;
    while (reloj.elapsed() < 20000) {
        if (!proceso.waitForReadyRead(20000 - static_cast<int>(reloj.elapsed()))) break;
        salida += proceso.readAllStandardOutput();
        const double ms = static_cast<double>(reloj.nsecsElapsed()) / 1e6;
        if (r.bucle < 0 && salida.contains("bucle")) r.bucle = ms;
        if (salida.contains("primer-cuadro")) {
            r.cuadro = ms;
            break;
        }
    }
    proceso.kill();
    proceso.waitForFinished(5000);
    if (mapas) r.mapa = mapas->primeroDesde(inicio);
    return r;
}

double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && QByteArray(argv[1]) == "--ventana-vacia") return ventanaVacia(argc, argv, false);
    if (argc > 1 && QByteArray(argv[1]) == "--ventana-con-texto") return ventanaVacia(argc, argv, true);
    QCoreApplication app(argc, argv);
    const QString tolvan = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/tolvan");
    QTemporaryDir datos;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    QStringList plataformas;
    if (entorno.contains(QStringLiteral("QT_QPA_PLATFORM"))) {
        plataformas << entorno.value(QStringLiteral("QT_QPA_PLATFORM"));
    } else {
        plataformas << QStringLiteral("offscreen");
        if (!entorno.value(QStringLiteral("DISPLAY")).isEmpty()) plataformas << QStringLiteral("xcb");
    }
    entorno.insert(QStringLiteral("XDG_RUNTIME_DIR"), datos.filePath(QStringLiteral("run")));
    entorno.insert(QStringLiteral("XDG_DATA_HOME"), datos.filePath(QStringLiteral("data")));
    entorno.insert(QStringLiteral("XDG_CONFIG_HOME"), datos.filePath(QStringLiteral("config")));
    entorno.insert(QStringLiteral("TOLVAN_PRUEBA_PRIMER_CUADRO"), QStringLiteral("1"));
    for (const QString& plataforma : plataformas) {
        entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), plataforma);
        // Only a display maps windows.
        std::unique_ptr<MapasDeVentanas> mapas;
        if (plataforma == QLatin1String("xcb")) {
            mapas = std::make_unique<MapasDeVentanas>();
            if (!mapas->empezar()) {
                std::printf("%s: no se pudo mirar la pantalla %s\n", qPrintable(plataforma),
                            qPrintable(entorno.value(QStringLiteral("DISPLAY"))));
                return 1;
            }
        }
        std::vector<Arranque> programa, vacia, conTexto;
        for (int i = 0; i < kVueltas; ++i) {
            // Each round starts the three in another order.
            for (int j = 0; j < 3; ++j) {
                QThread::msleep(kPausaMs);
                switch ((i + j) % 3) {
                    case 0:
                        programa.push_back(medir(tolvan, {}, entorno, mapas.get()));
                        break;
                    case 1:
                        vacia.push_back(medir(QCoreApplication::applicationFilePath(),
                                              {QStringLiteral("--ventana-vacia")}, entorno, mapas.get()));
                        break;
                    default:
                        conTexto.push_back(medir(QCoreApplication::applicationFilePath(),
                                                 {QStringLiteral("--ventana-con-texto")}, entorno, mapas.get()));
                }
            }
        }
        const auto falta = [](const std::vector<Arranque>& v, double Arranque::*campo) {
            return std::any_of(v.begin(), v.end(), [campo](const Arranque& a) { return a.*campo < 0; });
        };
        const auto faltaEnAlguna = [&](double Arranque::*campo) {
            return falta(programa, campo) || falta(vacia, campo) || falta(conTexto, campo);
        };
        if (faltaEnAlguna(&Arranque::cuadro)) {
            std::printf("%s: una ventana no avisó su primer cuadro (programa %s)\n", qPrintable(plataforma),
                        qPrintable(tolvan));
            return 1;
        }
        if (mapas && faltaEnAlguna(&Arranque::mapa)) {
            std::printf("%s: la pantalla no avisó que una ventana se mostrara\n", qPrintable(plataforma));
            return 1;
        }
        const auto de = [](const std::vector<Arranque>& v, double Arranque::*campo) {
            std::vector<double> r;
            for (const Arranque& a : v) r.push_back(a.*campo);
            return mediana(r);
        };
        // One line per moment: the program, the empty window, the window with one line of
        // text, and the program's ratio to each.
        const auto linea = [&](const char* momento, double Arranque::*campo) {
            const double p = de(programa, campo), v = de(vacia, campo), t = de(conTexto, campo);
            std::printf("  %s: programa %.1f ms, ventana vacía %.1f ms, con una línea de texto %.1f ms (razón %.2f; "
                        "frente a la de texto %.2f)\n",
                        momento, p, v, t, p / v, p / t);
        };
        std::printf("primera ventana (%s, medianas de %d, %d ms de pausa entre arranques):\n", qPrintable(plataforma),
                    kVueltas, kPausaMs);
        // A build of the program that does not say when its loop runs gives no figure.
        if (!faltaEnAlguna(&Arranque::bucle)) linea("bucle de eventos en marcha", &Arranque::bucle);
        if (mapas) linea("ventana mostrada", &Arranque::mapa);
        linea("primer cuadro", &Arranque::cuadro);
        const double p = de(programa, &Arranque::cuadro), v = de(vacia, &Arranque::cuadro),
                     t = de(conTexto, &Arranque::cuadro);
        std::printf("  la ventana con una línea de texto frente a la vacía: %.2f\n", t / v);
        // The same ratio taken in each round, between starts a second apart, so that the load
        // of the shared machine, which drifts over the run, weighs on both sides of it alike:
        // its median and its quartiles.
        std::vector<double> porVuelta;
        for (size_t i = 0; i < programa.size() && i < vacia.size(); ++i)
            porVuelta.push_back(programa[i].cuadro / vacia[i].cuadro);
        std::sort(porVuelta.begin(), porVuelta.end());
        std::printf("  razón en cada vuelta: mediana %.2f, cuartiles %.2f y %.2f\n", mediana(porVuelta),
                    porVuelta[porVuelta.size() / 4], porVuelta[porVuelta.size() * 3 / 4]);
        std::printf("razón %.2f (meta: a lo sumo 1.3)\n", p / v);
    }
    return 0;
}
