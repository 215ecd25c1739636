// Shows one state of the location sheet in one theme, to look at it by eye:
//   ubicacion_vistazo <state> <light|dark|high_contrast>
// States: buscando (the position request runs), permiso (a problem without an action
// button), apagado (a problem with its action button), direccion (found: the map, the
// address line, the coordinates and the accuracy), sin_direccion (found, no address),
// buscando_direccion (found, the address lookup runs), angosta (found, in a narrow window).
// A source of our own answers at once (this machine has no positioning service); the map's
// tiles come from a tolvan-devserver started on loopback. Prints the window's size on
// stdout once it is shown. Not a test; run it under Xvfb (scripts/screens).

#include "core/media/almacen_de_imagenes.h"
#include "core/media/resultado_compartido.h"
#include "core/media/servidor_de_teselas.h"
#include "core/ui/theme/app_theme.h"
#include "devserver/devserver_process.h"
#include "features/workspace/presentation/widgets/ubicacion/enviar_ubicacion.h"
#include "support/revision_de_iconos.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace tolvan;

namespace {

// Answers with what the state shows; a request that the state keeps running never ends.
class FuenteDeMuestra : public FuenteDeUbicacion {
public:
    explicit FuenteDeMuestra(QString estado) : estado_(std::move(estado)) {}

    QCoro::Task<ResultadoDeUbicacion> obtener() override {
        if (estado_ == QLatin1String("buscando")) {
            auto espera = nunca_.esperar();
            co_return co_await espera;
        }
        if (estado_ == QLatin1String("permiso"))
            co_return ResultadoDeUbicacion::con(ProblemaDeUbicacion::permisoNegado);
        if (estado_ == QLatin1String("apagado")) co_return ResultadoDeUbicacion::con(ProblemaDeUbicacion::gpsApagado);
        Ubicacion u;
        u.lat = -34.603722;
        u.lng = -58.381592;
        u.accuracy = 35.4;
        co_return ResultadoDeUbicacion::con(u);
    }
    QCoro::Task<std::optional<QString>> direccionDe(Ubicacion) override {
        if (estado_ == QLatin1String("buscando_direccion")) {
            auto espera = nuncaDireccion_.esperar();
            co_return co_await espera;
        }
        if (estado_ == QLatin1String("sin_direccion")) co_return std::nullopt;
        co_return QStringLiteral("Avenida Corrientes 1234, San Nicolás, Ciudad Autónoma de Buenos Aires");
    }
    QCoro::Task<void> resolver(ProblemaDeUbicacion) override { co_return; }

private:
    QString estado_;
    ResultadoCompartido<ResultadoDeUbicacion> nunca_;
    ResultadoCompartido<std::optional<QString>> nuncaDireccion_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString estado = argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral("direccion");
    const QString tema = argc > 2 ? QString::fromUtf8(argv[2]) : QStringLiteral("light");
    (tema == QLatin1String("dark")            ? AppTheme::dark()
     : tema == QLatin1String("high_contrast") ? AppTheme::altoContraste()
                                              : AppTheme::light())
        .aplicar(app);

    // The tiles: drawn by the dev server, kept in a store of this run only.
    QTemporaryDir carpeta;
    MediaCache::carpetaRaiz() = carpeta.path();
    test::DevServer servidor;
    if (!servidor.start()) return 2;
    ServidorDeTeselas::setBaseParaPruebas(servidor.baseUrl() + QStringLiteral("/tiles"));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Tolvan"));
    window.resize(estado == QLatin1String("angosta") ? 420 : 1000, 760);
    window.move(0, 0);
    window.show();
    FuenteDeMuestra fuente(estado);
    std::vector<QCoro::Task<std::optional<Ubicacion>>> abiertas;
    QTimer::singleShot(100, &window, [&] { abiertas.push_back(mostrarEnviarUbicacion(&window, &fuente)); });
    QTimer::singleShot(900, &window, [&window] {
        std::printf("%dx%d\n", window.width(), window.height());
        std::fflush(stdout);
    });
    tolvan::test::revisarIconosSiSePide(1200);
    return app.exec();
}
