/*
 * Paints map tiles and preview pictures in memory and returns them as PNG bytes. A tile request is
 * checked as text and against the range of its zoom, then recorded in one process-wide register,
 * then painted from world coordinates alone. The control route reads that register and
 * resetTeselas empties it, so the counts run from the last reset. Preview pictures depend on the
 * address and leave the register untouched.
 */
#include "teselas_handlers.h"
#include "handlers.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRegularExpression>
#include <nlohmann/json.hpp>

#include <cmath>
#include <map>

namespace tolvan::devserver {
namespace {

constexpr int kLado = 256;

struct Registro {
    std::map<QString, int> pedidos;
    std::map<QString, QString> agentes;
};

Registro& registro() {
    static Registro r;
    return r;
}

// The centre line of the river, in world pixels of the tile's zoom, at a world x.
double rioEn(double x) { return 2400.0 + 900.0 * std::sin(x / 1700.0); }

// The zoom is not passed in, so the same x and y give the same picture at each zoom that has them.
QByteArray dibujar(int64_t tx, int64_t ty) {
    QImage imagen(kLado, kLado, QImage::Format_RGB32);
    const double x0 = static_cast<double>(tx) * kLado;
    const double y0 = static_cast<double>(ty) * kLado;
    // Land and the river, pixel by pixel in world coordinates so that tiles join.
    for (int y = 0; y < kLado; ++y) {
        auto* fila = reinterpret_cast<QRgb*>(imagen.scanLine(y));
        for (int x = 0; x < kLado; ++x) {
            const double wx = x0 + x;
            // The land repeats every 6000 px downwards. The centre line stays between 1500 and
            // 3300, so the band of 70 px on either side never reaches the wrap and is not cut by
            // it.
            const double wy = std::fmod(y0 + y, 6000.0);
            const bool agua = std::abs(wy - rioEn(wx)) < 70;
            fila[x] = agua ? qRgb(170, 211, 223) : qRgb(242, 239, 233);
        }
    }
    QPainter p(&imagen);
    // A faint grid every 64 px.
    p.setPen(QPen(QColor(224, 220, 212), 1));
    for (int i = 0; i < kLado; i += 64) {
        p.drawLine(i, 0, i, kLado);
        p.drawLine(0, i, kLado, i);
    }
    // Streets: white with a grey casing, every 300 px across and 420 px down (world).
    auto calles = [&](double paso, double origen, bool vertical) {
        // Runs from the last street at or before the tile's edge to one step past the far edge, so
        // a street centred just outside still paints its half width here. For tile x 1, origin 256
        // and step 300 give w 0, 300 and 600, drawn at -256, 44 and 344.
        for (double w = std::floor(origen / paso) * paso; w < origen + kLado + paso; w += paso) {
            const double local = w - origen;
            // The grey goes first; the narrower white over it leaves 1.5 px of casing on each
            // side.
            for (const auto& [color, ancho] : {std::pair{QColor(200, 196, 188), 9.0}, {QColor(255, 255, 255), 6.0}}) {
                p.setPen(QPen(color, ancho));
                if (vertical)
                    p.drawLine(QPointF(local, 0), QPointF(local, kLado));
                else
                    p.drawLine(QPointF(0, local), QPointF(kLado, local));
            }
        }
    };
    calles(300, x0, true);
    calles(420, y0, false);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagen.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

void resetTeselas() { registro() = Registro{}; }

QByteArray imagenDeVistaPrevia(const QString& direccion) {
    // The hash is unsigned, so the hue falls in 0 to 359. The second hue wraps round the colour
    // circle: 330 is paired with 30.
    const int tono = static_cast<int>(qHash(direccion) % 360);
    QImage imagen(382, 200, QImage::Format_RGB32);
    QPainter p(&imagen);
    QLinearGradient fondo(0, 0, 382, 200);
    fondo.setColorAt(0, QColor::fromHsv(tono, 120, 230));
    fondo.setColorAt(1, QColor::fromHsv((tono + 60) % 360, 160, 170));
    p.fillRect(imagen.rect(), fondo);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 70));
    p.drawEllipse(QPointF(300, 60), 90, 90);
    p.drawRoundedRect(QRectF(30, 120, 180, 22), 11, 11);
    p.drawRoundedRect(QRectF(30, 154, 120, 16), 8, 8);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagen.save(&buffer, "PNG");
    return bytes;
}

namespace handlers {

// GET /tiles/<z>/<x>/<y>.png (anyone)
static Reply tile(ServerContext&, const Request& request) {
    static const QRegularExpression numero(QStringLiteral("^\\d{1,6}$"));
    static const QRegularExpression fila(QStringLiteral("^(\\d{1,6})\\.png$"));
    const QString z = QString::fromStdString(request.param("z"));
    const QString x = QString::fromStdString(request.param("x"));
    const auto y = fila.match(QString::fromStdString(request.param("y")));
    // The patterns run before any conversion, so the numbers below have at most six digits and
    // cannot overflow. Six are enough: zoom 19 has 524288 tiles a side.
    if (!numero.match(z).hasMatch() || !numero.match(x).hasMatch() || !y.hasMatch() || z.toInt() > 19) {
        return Reply::error(404, QStringLiteral("No existe esa tesela."));
    }
    const int64_t n = int64_t{1} << z.toInt();
    const int64_t tx = x.toLongLong();
    const int64_t ty = y.captured(1).toLongLong();
    if (tx >= n || ty >= n) return Reply::error(404, QStringLiteral("No existe esa tesela."));
    // Counted only after both checks, so a request answered with 404 leaves no entry.
    ++registro().pedidos[request.path];
    registro().agentes[request.path] = QString::fromUtf8(request.userAgent);
    Reply reply;
    reply.contentType = "image/png";
    reply.body = dibujar(tx, ty);
    return reply;
}

// GET /__control/teselas: {"pedidos": {path: n}, "agentes": {path: last User-Agent}}
static Reply controlTiles(ServerContext&, const Request&) {
    // Made as objects up front so that an empty register answers {} and not null.
    Json pedidos = Json::object();
    Json agentes = Json::object();
    for (const auto& [path, n] : registro().pedidos) pedidos[path.toStdString()] = n;
    for (const auto& [path, agente] : registro().agentes) agentes[path.toStdString()] = agente.toStdString();
    return Reply::json(200, Json{{"pedidos", pedidos}, {"agentes", agentes}});
}

// Map tiles drawn on the fly, and what tests read of their requests.
const Route kRutasDeTeselas[] = {
    {"GET", "/tiles/<z>/<x>/<y>", Access::Public, &tile},
    {"GET", "/__control/teselas", Access::Control, &controlTiles},
};

std::span<const Route> rutasDeTeselas() { return kRutasDeTeselas; }

}  // namespace handlers
}  // namespace tolvan::devserver
