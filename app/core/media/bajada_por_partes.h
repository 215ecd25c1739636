#pragma once

// One streamed GET of a media file: the body is handed over chunk by chunk as it arrives,
// the wait for each chunk (the first included) is limited, the body is limited in size, and
// the length received is compared with the answer's Content-Length. Used by the media
// download cache, the picture stores, saving and opening files and the clipboard helpers,
// so that none of them hangs on a stalled answer, keeps a short body or takes an endless
// one.

#include "core/net/api_config.h"
#include "core/net/input_limits.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>

class QNetworkAccessManager;

namespace tolvan {

enum class FalloDeBajada {
    ninguno,
    red,              // the connection failed or broke
    tiempoAgotado,    // no chunk arrived within the inactivity limit
    incompleta,       // fewer (or more) bytes than the Content-Length said
    destino,          // the receiver of the chunks refused one (a disk error)
    demasiadoGrande,  // the answer announced or brought more than the limit
};

struct OpcionesDeBajada {
    // Longest wait for the answer and for each further chunk.
    int64_t inactividadMs = 30000;
    // The most body bytes taken; a Content-Length above it ends the download before any
    // chunk is handed over, and so does the chunk that would pass it.
    int64_t maximoDeBytes = kMaxBytesDeArchivo;
    // Receives each chunk of a 200 answer; false ends the download with `destino`.
    std::function<bool(const QByteArray& parte)> alRecibir;
    // Called after each chunk with the bytes received so far and the expected total (-1
    // without Content-Length).
    std::function<void(int64_t recibido, int64_t esperado)> alAvanzar;
};

struct ResultadoDeBajada {
    int estado = 0;         // the HTTP status; 0 when no answer came
    int64_t esperado = -1;  // Content-Length; -1 without one
    int64_t recibido = 0;   // body bytes handed to alRecibir
    FalloDeBajada fallo = FalloDeBajada::ninguno;
    QString error;  // diagnostic text of the failure (never shown to the user)

    bool completa() const { return estado == 200 && fallo == FalloDeBajada::ninguno; }
};

// The GET carries exactly the given headers (the caller passes what
// ApiConfig::mediaHeadersFor allows for the address). Redirects are followed only within
// the same origin (pedidoConCredencial). The body of an answer other than 200 is read and
// dropped.
QCoro::Task<ResultadoDeBajada> bajarPorPartes(QNetworkAccessManager& red, QUrl direccion, HttpHeaders cabeceras,
                                              OpcionesDeBajada opciones);

// Percentage 0..100 of received over expected, or -1 when the total is unknown.
int porcentajeDe(int64_t recibido, int64_t esperado);

}  // namespace tolvan
