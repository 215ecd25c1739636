/*
 * Turns each operation on the personal board into one HTTP request through the borrowed ApiClient,
 * and reads the answer where the caller needs it. No board state is kept between calls. Several
 * methods share an endpoint and differ in the body's keys or in whether they return the answer:
 * editar and pasarAEstado, ordenar and ordenarEstado, ubicar and moverA.
 */
#include "features/workspace/data/mi_tablero_repository.h"

#include "core/net/api_client.h"
#include "core/net/api_exception.h"
#include "features/workspace/data/rest_call.h"

#include <nlohmann/json.hpp>

namespace tolvan {

using rest::convertido;
using rest::segmento;

namespace {

const QString kColumnas = QStringLiteral("/api/me/tablero/columnas");

QString columnaPath(const QString& columnaId) { return kColumnas + u'/' + segmento(columnaId); }

QString ubicacionPath(const QString& taskId) {
    return QStringLiteral("/api/me/tablero/ubicaciones/") + segmento(taskId);
}

}  // namespace

QCoro::Task<std::optional<MiTablero>> MiTableroRepository::cargar() {
    std::optional<Json> answer;
    try {
        answer = co_await convertido(client_->get(QStringLiteral("/api/me/tablero")));
    } catch (const ApiException& error) {
        if (error.statusCode != 404) throw;
    }
    // Empty only after the 404 above; a 500, say, was rethrown and does not get here.
    if (!answer) co_return std::nullopt;
    co_return MiTablero::fromJson(rest::mapa(*answer, "tablero"));
}

QCoro::Task<ColumnaPropia> MiTableroRepository::crear(QString nombre, QString color) {
    Json cuerpo{{"nombre", nombre.toStdString()}, {"color", color.toStdString()}};
    const Json answer = co_await convertido(client_->post(kColumnas, std::move(cuerpo)));
    co_return ColumnaPropia::fromJson(rest::mapa(answer, "columna"));
}

QCoro::Task<ColumnaPropia> MiTableroRepository::crearEnEstado(QString nombre, TaskWorkflow estado) {
    Json cuerpo{{"nombre", nombre.toStdString()}, {"estado", estado.name().toStdString()}};
    const Json answer = co_await convertido(client_->post(kColumnas, std::move(cuerpo)));
    co_return ColumnaPropia::fromJson(rest::mapa(answer, "columna"));
}

QCoro::Task<void> MiTableroRepository::editar(QString columnaId, std::optional<QString> nombre,
                                              std::optional<QString> color) {
    // Starts as an object because a default Json is null: with neither field given, {} is sent. A
    // null argument leaves its key out, so passing just a color sends no "nombre" at all.
    Json body = Json::object();
    if (nombre) body["nombre"] = nombre->toStdString();
    if (color) body["color"] = color->toStdString();
    co_await convertido(client_->patch(columnaPath(columnaId), std::move(body)));
}

QCoro::Task<void> MiTableroRepository::pasarAEstado(QString columnaId, TaskWorkflow estado) {
    // Both brace levels matter: the inner pair makes an object with one key, while a single level
    // would make a two-element array.
    Json cuerpo{{"estado", estado.name().toStdString()}};
    co_await convertido(client_->patch(columnaPath(columnaId), std::move(cuerpo)));
}

QCoro::Task<void> MiTableroRepository::borrar(QString columnaId) {
    co_await convertido(client_->del(columnaPath(columnaId)));
}

QCoro::Task<void> MiTableroRepository::borrarHacia(QString columnaId, std::optional<QString> destino) {
    QString path = columnaPath(columnaId);
    // The destination travels in the query, not in a body; without one the request is the same as
    // borrar's.
    if (destino) path += QStringLiteral("?destino=") + segmento(*destino);
    co_await convertido(client_->del(path));
}

QCoro::Task<void> MiTableroRepository::ordenar(QStringList ids) {
    Json cuerpo{{"ids", rest::textos(ids)}};
    co_await convertido(client_->put(kColumnas + QStringLiteral("/orden"), std::move(cuerpo)));
}

QCoro::Task<void> MiTableroRepository::ordenarEstado(TaskWorkflow estado, QStringList ids) {
    // Same endpoint as ordenar; the "estado" key is what tells the two requests apart.
    Json cuerpo{{"estado", estado.name().toStdString()}, {"ids", rest::textos(ids)}};
    co_await convertido(client_->put(kColumnas + QStringLiteral("/orden"), std::move(cuerpo)));
}

QCoro::Task<void> MiTableroRepository::ubicar(QString taskId, std::optional<QString> columnaId) {
    // The key is in the body even when there is no column, unlike the fields editar leaves out.
    Json cuerpo{{"columnaId", rest::textoONull(columnaId)}};
    co_await convertido(client_->put(ubicacionPath(taskId), std::move(cuerpo)));
}

QCoro::Task<Json> MiTableroRepository::moverA(QString taskId, QString columnaId) {
    Json cuerpo{{"columnaId", columnaId.toStdString()}};
    // The same request as ubicar with a column given, but here the answer is kept for the caller.
    const Json answer = co_await convertido(client_->put(ubicacionPath(taskId), std::move(cuerpo)));
    co_return rest::mapaOVacio(answer);
}

}  // namespace tolvan
