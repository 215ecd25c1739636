#include "core/media/bajada_por_partes.h"

#include "core/media/resultado_compartido.h"
#include "core/net/pedido_con_credencial.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace tolvan {

int porcentajeDe(int64_t recibido, int64_t esperado) {
    if (esperado < 1) return -1;
    return static_cast<int>(std::clamp<int64_t>(recibido * 100 / esperado, 0, 100));
}

namespace {

constexpr qint64 kBufferDeLectura = 512 * 1024;

// Follows one reply to its end; everything lives in a shared object so that signals that
// arrive late find it still there.
struct Seguimiento {
    ResultadoDeBajada resultado;
    OpcionesDeBajada opciones;
    QPointer<QNetworkReply> reply;
    QTimer inactividad;
    ResultadoCompartido<bool> fin;
    bool estadoLeido = false;
    std::weak_ptr<Seguimiento> propio;

    void leerEstado() {
        if (estadoLeido || !reply) return;
        const QVariant codigo = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!codigo.isValid()) return;
        estadoLeido = true;
        resultado.estado = codigo.toInt();
        const QVariant largo = reply->header(QNetworkRequest::ContentLengthHeader);
        resultado.esperado = largo.isValid() ? largo.toLongLong() : -1;
        if (resultado.estado == 200 && resultado.esperado > opciones.maximoDeBytes)
            fallar(FalloDeBajada::demasiadoGrande, QStringLiteral("el archivo anuncia más bytes que el límite"));
    }

    void alLlegar() {
        if (!reply) return;
        inactividad.start();
        leerEstado();
        const QByteArray parte = reply->readAll();
        if (resultado.estado != 200 || parte.isEmpty() || resultado.fallo != FalloDeBajada::ninguno) return;
        if (resultado.recibido + parte.size() > opciones.maximoDeBytes) {
            fallar(FalloDeBajada::demasiadoGrande, QStringLiteral("el archivo pasa el límite de bytes"));
            return;
        }
        resultado.recibido += parte.size();
        if (opciones.alRecibir && !opciones.alRecibir(parte)) {
            fallar(FalloDeBajada::destino, QStringLiteral("no se pudo guardar lo recibido"));
            return;
        }
        if (opciones.alAvanzar) opciones.alAvanzar(resultado.recibido, resultado.esperado);
    }

    void fallar(FalloDeBajada fallo, const QString& error) {
        if (resultado.fallo != FalloDeBajada::ninguno) return;
        resultado.fallo = fallo;
        resultado.error = error;
        if (reply) reply->abort();
    }

    // `vivo` keeps this object alive until the waiter has been resumed on a later turn
    // of the loop, outside any signal of the reply or the timer.
    void alTerminar(std::shared_ptr<Seguimiento> vivo) {
        inactividad.stop();
        if (reply) {
            leerEstado();
            if (reply->bytesAvailable() > 0) alLlegar();
            const auto errorDeRed = reply->error();
            if (resultado.fallo == FalloDeBajada::ninguno && resultado.estado == 200) {
                const bool corta = resultado.esperado >= 1 && resultado.recibido != resultado.esperado;
                if (corta) {
                    resultado.fallo = FalloDeBajada::incompleta;
                    resultado.error = QStringLiteral("descarga incompleta");
                } else if (errorDeRed != QNetworkReply::NoError) {
                    resultado.fallo = FalloDeBajada::red;
                    resultado.error = reply->errorString();
                }
            } else if (resultado.fallo == FalloDeBajada::ninguno && resultado.estado == 0) {
                resultado.fallo = FalloDeBajada::red;
                resultado.error = reply->errorString();
            }
            // Only this download's own connections (their context is the reply): the reply's
            // connection to its transport must stay, or an abort made inside `finished`
            // (a stall, a body too big) never reaches the transport, and the connection stays
            // open, still filled by the server.
            reply->disconnect(reply);
            reply->deleteLater();
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [vivo] { vivo->fin.completar(true); }, Qt::QueuedConnection);
    }
};

}  // namespace

QCoro::Task<ResultadoDeBajada> bajarPorPartes(QNetworkAccessManager& red, QUrl direccion, HttpHeaders cabeceras,
                                              OpcionesDeBajada opciones) {
    auto seguimiento = std::make_shared<Seguimiento>();
    seguimiento->opciones = std::move(opciones);
    seguimiento->propio = seguimiento;
    QNetworkRequest pedido = pedidoConCredencial(direccion, cabeceras, "GET");
    // The length check compares raw bytes with Content-Length: no transparent decompression.
    pedido.setRawHeader("Accept-Encoding", "identity");

    QNetworkReply* reply = red.get(pedido);
    // The body waits in the socket, not in memory, until the receiver has taken the
    // previous chunk: a large file never piles up in the process.
    reply->setReadBufferSize(kBufferDeLectura);
    seguimiento->reply = reply;
    seguimiento->inactividad.setSingleShot(true);
    seguimiento->inactividad.setInterval(static_cast<int>(std::max<int64_t>(1, seguimiento->opciones.inactividadMs)));
    Seguimiento* s = seguimiento.get();
    QObject::connect(&s->inactividad, &QTimer::timeout, reply, [s] {
        s->fallar(FalloDeBajada::tiempoAgotado, QStringLiteral("el servidor dejó de enviar datos"));
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [s] { s->leerEstado(); });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [s] { s->alLlegar(); });
    QObject::connect(reply, &QNetworkReply::finished, reply, [s] { s->alTerminar(s->propio.lock()); });
    s->inactividad.start();

    auto espera = seguimiento->fin.esperar();
    co_await espera;
    ResultadoDeBajada resultado = seguimiento->resultado;
    co_return resultado;
}

}  // namespace tolvan
