#include "features/workspace/presentation/controllers/lista/perfil_y_contactos.h"

#include "core/lectura_de_mapas.h"
#include "core/log.h"
#include "core/texto_de_error.h"
#include "features/workspace/data/acceso_al_servidor.h"
#include "features/workspace/presentation/controllers/lista/elegidor_de_imagenes.h"
#include "features/workspace/presentation/controllers/lista/reglas_de_la_lista.h"

#include <nlohmann/json.hpp>

namespace tolvan {

void PerfilYContactos::ponerOcupado(bool ocupado) {
    ocupado_ = ocupado;
    contexto_.notificar();
}

void PerfilYContactos::ponerInfo(const QString& info) {
    info_ = info;
    contexto_.notificar();
}

void PerfilYContactos::ponerBusquedaDeContactos(const QString& texto) {
    busqueda_ = texto;
    contexto_.notificar();
}

void PerfilYContactos::aplicarUsuario(const Json& usuario) { ponerPerfil(conUsuario(perfil_, usuario)); }

QCoro::Task<std::optional<QString>> PerfilYContactos::guardarPerfil(std::optional<QString> nombre,
                                                                    std::optional<QString> telefono) {
    if (nombre) nombre = nombre->trimmed();
    if (telefono) telefono = telefono->trimmed();
    auto servidor = contexto_.servidorParaCambios();
    if (!servidor) {
        PerfilPropio perfil = perfil_;
        if (nombre && !nombre->isEmpty()) perfil.nombre = *nombre;
        if (telefono) perfil.telefono = *telefono;
        ponerPerfil(perfil);
        contexto_.notificar();
        co_return std::nullopt;
    }
    CambioDePerfil cambio;
    cambio.nombre = nombre;
    cambio.telefono = telefono;
    auto envio = enviarPerfil(servidor, std::move(cambio), QStringLiteral("No se pudo guardar el perfil"));
    co_return co_await envio;
}

QCoro::Task<std::optional<QString>> PerfilYContactos::subirFoto(bool desdeLaCamara) {
    auto servidor = contexto_.servidorParaCambios();
    ElegidorDeImagenes* elegidor = anfitrion_.elegidor();
    if (!servidor || !elegidor) co_return std::nullopt;
    const auto vida = contexto_.vida();
    auto eleccion = elegidor->elegirImagen(
        desdeLaCamara ? ElegidorDeImagenes::Origen::camara : ElegidorDeImagenes::Origen::galeria, 1024, 1024, 85);
    auto imagen = co_await eleccion;
    if (!imagen || !vivo(vida)) co_return std::nullopt;
    CambioDePerfil cambio;
    cambio.imagen = std::move(*imagen);
    auto envio = enviarPerfil(servidor, std::move(cambio), QStringLiteral("No se pudo subir la foto"));
    co_return co_await envio;
}

QCoro::Task<std::optional<QString>> PerfilYContactos::quitarFoto() {
    auto servidor = contexto_.servidorParaCambios();
    if (!servidor) {
        PerfilPropio perfil = perfil_;
        perfil.avatarUrl.reset();
        ponerPerfil(perfil);
        contexto_.notificar();
        co_return std::nullopt;
    }
    // An empty address is sent as nothing: the photo is removed.
    CambioDePerfil cambio;
    cambio.foto = QString();
    auto envio = enviarPerfil(servidor, std::move(cambio), QStringLiteral("No se pudo quitar la foto"));
    co_return co_await envio;
}

QCoro::Task<std::optional<QString>> PerfilYContactos::enviarPerfil(std::shared_ptr<AccesoAlServidor> servidor,
                                                                   CambioDePerfil cambio, QString textoDeFallo) {
    const auto vida = contexto_.vida();
    ponerOcupado(true);
    std::exception_ptr error;
    try {
        if (cambio.imagen) {
            // The upload answers the path relative to the API server, as the profile keeps it.
            auto subida = servidor->subirBytes(cambio.imagen->bytes, cambio.imagen->nombre, {}, nullptr);
            cambio.foto = co_await subida;
            if (!vivo(vida)) co_return std::nullopt;
        }
        auto pedido = servidor->patchMe(cambio.nombre, cambio.telefono, cambio.foto);
        const Json usuario = co_await pedido;
        if (!vivo(vida)) co_return std::nullopt;
        aplicarUsuario(usuario);
    } catch (...) {
        error = std::current_exception();
    }
    if (!vivo(vida)) co_return std::nullopt;
    ponerOcupado(false);
    if (error) co_return textoDeFalloDelServidor(error, textoDeFallo);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> PerfilYContactos::eliminarCuenta() {
    auto servidor = contexto_.servidorParaCambios();
    if (!servidor) co_return QStringLiteral("Sin conexión con el servidor");
    try {
        auto pedido = servidor->deleteAccount();
        co_await pedido;
    } catch (...) {
        co_return textoDeFalloDelServidor(std::current_exception(), QStringLiteral("No se pudo eliminar la cuenta"));
    }
    co_return std::nullopt;
}

QCoro::Task<void> PerfilYContactos::refrescarContactos() {
    auto servidor = contexto_.servidorParaCambios();
    if (!servidor) co_return;
    const auto vida = contexto_.vida();
    try {
        auto pedido = servidor->fetchContacts();
        JsonList contactos = co_await pedido;
        if (!vivo(vida)) co_return;
        anfitrion_.ponerContactos(std::move(contactos));
        contexto_.notificar();
    } catch (...) {}  // the list stays as it was
}

QCoro::Task<JsonList> PerfilYContactos::buscarPersonas(QString consulta) {
    auto servidor = contexto_.servidorParaCambios();
    if (!servidor || consulta.trimmed().size() < 2) co_return JsonList{};
    try {
        auto pedido = servidor->searchUsers(consulta.trimmed());
        co_return co_await pedido;
    } catch (...) {
        co_return JsonList{};
    }
}

QCoro::Task<void> PerfilYContactos::abrirChatPropio() {
    auto servidor = contexto_.servidorParaCambios();
    if (!servidor) co_return;
    const auto vida = contexto_.vida();
    try {
        auto pedido = servidor->openSelfChat();
        Json chat = co_await pedido;
        if (!vivo(vida)) co_return;
        if (!chat.contains("messages") || !chat["messages"].is_array()) chat["messages"] = Json::array();
        anfitrion_.abrirChatPropio(std::move(chat));
    } catch (...) {
        if (!vivo(vida)) co_return;
        logLine("chat propio", QStringLiteral("no se pudo abrir: ") + textoDeError(std::current_exception()));
        anfitrion_.ponerUltimoError(QStringLiteral("No se pudo abrir tu chat"));
        contexto_.notificar();
    }
}

}  // namespace tolvan
