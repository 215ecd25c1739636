// Media services.
//
// BM_DecodificarPorBalde/<bucket>: a 4000 × 3000 JPEG decoded straight at each decode bucket
// (as the worker thread of a network image does); time per picture.
// BM_AciertosEnMemoria: a picture already decoded, asked again through cargarImagenDeRed (a
// feed scrolling back over its photos); hits per second.
// BM_AciertosEnDisco: a picture in a disk store, read back without the network; hits per
// second.
// BM_Bajada60MB: a 60 MB file from tolvan-devserver into the media download cache; prints
// how much the process's peak memory grew during the download (goal: far below 60 MB).

#include "core/clock.h"
#include "core/media/almacen_de_imagenes.h"
#include "core/media/imagen_de_red.h"
#include "core/media/media_cache.h"
#include "core/media/tamano_de_imagen.h"
#include "core/net/api_config.h"
#include "devserver/devserver_process.h"

#include <QBuffer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

namespace {

template <typename T>
T esperar(QCoro::Task<T> tarea) {
    std::optional<T> valor;
    QEventLoop bucle;
    auto envoltura = [](QCoro::Task<T> t, std::optional<T>& v, QEventLoop& b) -> QCoro::Task<void> {
        v.emplace(co_await std::move(t));
        b.quit();
    }(std::move(tarea), valor, bucle);
    if (!valor) bucle.exec();
    return std::move(*valor);
}

const QByteArray& jpegGrande() {
    static const QByteArray bytes = [] {
        QImage imagen(4000, 3000, QImage::Format_RGB32);
        for (int y = 0; y < 3000; ++y) {
            auto* linea = reinterpret_cast<QRgb*>(imagen.scanLine(y));
            for (int x = 0; x < 4000; ++x) linea[x] = qRgb((x * 7 + y) & 0xFF, (y * 3) & 0xFF, (x ^ y) & 0xFF);
        }
        QByteArray b;
        QBuffer buffer(&b);
        buffer.open(QIODevice::WriteOnly);
        imagen.save(&buffer, "jpeg", 90);
        return b;
    }();
    return bytes;
}

void BM_DecodificarPorBalde(benchmark::State& state) {
    const int balde = static_cast<int>(state.range(0));
    const QByteArray& bytes = jpegGrande();
    QSize tamano;
    for (auto _ : state) {
        const auto decodificada = tolvan::decodificarATamano(bytes, balde);
        tamano = decodificada->imagen.size();
        benchmark::DoNotOptimize(tamano);
    }
    state.SetLabel(std::to_string(tamano.width()) + "x" + std::to_string(tamano.height()));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodificarPorBalde)
    ->Arg(64)
    ->Arg(128)
    ->Arg(256)
    ->Arg(512)
    ->Arg(1024)
    ->Arg(2048)
    ->Unit(benchmark::kMillisecond);

// Serves a fixed picture without any network.
class BuscadorFijo : public tolvan::Buscador {
public:
    explicit BuscadorFijo(QByteArray bytes) : bytes_(std::move(bytes)) {}
    QCoro::Task<tolvan::RespuestaDeImagen> get(QString) override {
        ++pedidos;
        co_return tolvan::RespuestaDeImagen{200, bytes_, {}};
    }
    int pedidos = 0;

private:
    QByteArray bytes_;
};

void BM_AciertosEnMemoria(benchmark::State& state) {
    QTemporaryDir carpeta;
    auto buscador = std::make_unique<BuscadorFijo>(jpegGrande());
    tolvan::AlmacenDeImagenes almacen("banco", 100, 3600, std::move(buscador), carpeta.path(), tolvan::Clock::system());
    const tolvan::PedidoDeImagen pedido{
        "https://banco.test/foto.jpg", &almacen, "msg_1", 512, std::nullopt, std::nullopt};
    esperar(tolvan::cargarImagenDeRed(pedido));  // decoded once
    for (auto _ : state) benchmark::DoNotOptimize(esperar(tolvan::cargarImagenDeRed(pedido)).width());
    state.SetItemsProcessed(state.iterations());
    tolvan::vaciarImagenesEnMemoria();
}
BENCHMARK(BM_AciertosEnMemoria);

void BM_AciertosEnDisco(benchmark::State& state) {
    QTemporaryDir carpeta;
    auto buscador = std::make_unique<BuscadorFijo>(jpegGrande());
    BuscadorFijo* contador = buscador.get();
    tolvan::AlmacenDeImagenes almacen("banco", 100, 3600, std::move(buscador), carpeta.path(), tolvan::Clock::system());
    esperar(almacen.obtener("https://banco.test/foto.jpg", "msg_1"));
    for (auto _ : state) benchmark::DoNotOptimize(esperar(almacen.obtener("https://banco.test/foto.jpg", "msg_1")));
    state.SetItemsProcessed(state.iterations());
    state.counters["pedidos_a_la_red"] = contador->pedidos;
}
BENCHMARK(BM_AciertosEnDisco);

// Resident memory of the process (kB): "VmRSS" now, "VmHWM" its peak.
long memoria(const char* campo) {
    QFile estado(QStringLiteral("/proc/self/status"));
    if (!estado.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& linea : estado.readAll().split('\n')) {
        if (linea.startsWith(campo))
            return linea.mid(static_cast<int>(strlen(campo)) + 1).trimmed().split(' ')[0].toLong();
    }
    return -1;
}

void BM_Bajada60MB(benchmark::State& state) {
    tolvan::test::DevServer servidor;
    if (!servidor.start()) {
        state.SkipWithError("tolvan-devserver no arrancó");
        return;
    }
    tolvan::ApiConfig::setApiBaseForTesting(servidor.baseUrl());
    QTemporaryDir carpeta;
    tolvan::ajustesDeMediaCache().carpeta = carpeta.path();
    constexpr int64_t kBytes = 60LL * 1024 * 1024;
    long crecimientoKb = 0;
    int64_t tamano = 0;
    int vuelta = 0;
    for (auto _ : state) {
        const QString url =
            servidor.baseUrl() + QStringLiteral("/__control/media/generado/v%1.mp4?bytes=%2").arg(++vuelta).arg(kBytes);
        // The peak is reset so that it measures this download only.
        QFile reinicio(QStringLiteral("/proc/self/clear_refs"));
        if (reinicio.open(QIODevice::WriteOnly)) reinicio.write("5");
        reinicio.close();
        const long antes = memoria("VmRSS:");
        const auto ruta = esperar(tolvan::cachedMediaPath(url));
        crecimientoKb = std::max(crecimientoKb, memoria("VmHWM:") - antes);
        tamano = ruta ? QFileInfo(*ruta).size() : -1;
        if (ruta) QFile::remove(*ruta);
    }
    state.counters["archivo_MB"] = static_cast<double>(tamano) / (1024 * 1024);
    state.counters["crecimiento_MB"] = static_cast<double>(crecimientoKb) / 1024;
    state.SetBytesProcessed(state.iterations() * kBytes);
    tolvan::ajustesDeMediaCache() = tolvan::AjustesDeMediaCache{};
    tolvan::ApiConfig::setApiBaseForTesting(QString());
}
BENCHMARK(BM_Bajada60MB)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
