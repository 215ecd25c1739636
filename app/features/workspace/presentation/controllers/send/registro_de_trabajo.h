#pragma once

// A work-log entry with attachments: the attachments not uploaded yet are uploaded in
// order, with the overall progress counted in bytes, then the entry is posted.

#include "core/json.h"
#include "features/workspace/domain/models/entrada_de_historial.h"

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tolvan {

// One attachment of an entry; keeps its media URL once uploaded, so that a second call
// after a failure uploads only what is still missing.
struct AdjuntoParaSubir {
    QByteArray bytes;
    QString nombre;
    QString tipo;  // "foto", "video", "audio" or "archivo"
    std::optional<QString> mediaUrl;
};

// The server calls of a work-log entry (the repository in the program).
class AccesoAlRegistro {
public:
    virtual ~AccesoAlRegistro() = default;
    // Uploads bytes under a name, reporting the fraction of this file; gives the media URL.
    virtual QCoro::Task<QString> subirBytes(QByteArray bytes, QString nombre,
                                            std::function<void(double)> alAvanzar) = 0;
    // Posts the entry; gives the server's entry map.
    virtual QCoro::Task<Json> registrarTrabajo(QString taskId, std::vector<Json> adjuntos, QString texto) = 0;
};

// Without access (demo mode) fails with "Registrar trabajo necesita el server". Upload and
// post failures reach the caller unchanged.
QCoro::Task<EntradaDeHistorial> registrarTrabajo(AccesoAlRegistro* acceso, QString taskId,
                                                 std::vector<std::shared_ptr<AdjuntoParaSubir>> adjuntos,
                                                 std::function<void(double)> progreso, QString texto);

}  // namespace tolvan
