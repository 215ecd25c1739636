/*
 * Carries an attachment from registration to the outgoing queue with two coroutines. The outer one
 * reserves the chat's turn and gives it back unless the envelope was queued; the inner one marks
 * the message pending, uploads, writes the media URL on the message and queues the envelope.
 * Progress flows from the upload's callback to the registry and the message. Both coroutines hold
 * weak copies of one life token and test them after a wait, before touching members again.
 */
#include "features/workspace/presentation/controllers/send/envios_de_adjuntos.h"

#include "core/log.h"
#include "core/texto_de_error.h"
#include "core/net/corte_de_subida.h"
#include "features/workspace/presentation/controllers/send/fallo_de_subida.h"
#include "features/workspace/presentation/controllers/send/cola_de_envios.h"
#include "features/workspace/presentation/controllers/send/progreso_de_subidas.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

namespace tolvan {
EnviosDeAdjuntos::EnviosDeAdjuntos(ColaDeEnvios& cola, ProgresoDeSubidas& progreso, ContextoDelControlador& contexto,
                                   Anfitrion& anfitrion)
    : cola_(cola), progreso_(progreso), contexto_(contexto), anfitrion_(anfitrion) {}

EnviosDeAdjuntos::~EnviosDeAdjuntos() { cerrar(); }

QCoro::Task<void> EnviosDeAdjuntos::enviar(std::shared_ptr<EnvioDeAdjunto> envio) {
    std::weak_ptr<int> vida = vida_;
    envios_[envio->id] = envio;
    // Reserved before the upload starts, so that a slow upload keeps its place in the chat.
    cola_.reservarTurno(envio->chatId, envio->id);
    bool enCola = false;
    std::exception_ptr error;
    try {
        auto subida = subirYMandar(envio);
        enCola = co_await std::move(subida);
    } catch (...) {
        error = std::current_exception();
    }
    // When the object is gone, the queue is not touched and a caught error is dropped.
    if (!vida.lock()) co_return;
    if (!enCola) cola_.soltarTurno(envio->chatId, envio->id);
    if (error) std::rethrow_exception(error);
}

// Upload errors are caught here, recorded on the message and returned as false, so `enviar` does
// not see them as exceptions.
QCoro::Task<bool> EnviosDeAdjuntos::subirYMandar(std::shared_ptr<EnvioDeAdjunto> envio) {
    std::weak_ptr<int> vida = vida_;
    const QString id = envio->id;
    const QString chatId = envio->chatId;
    const int64_t limite = anfitrion_.maxUploadBytes();

    // With a limit of 100, a size of 100 goes on and 101 fails. An unknown size passes, and a
    // known media URL skips the test since nothing will be uploaded.
    if (!envio->mediaUrl && envio->tamanio && *envio->tamanio > limite) {
        envios_.erase(id);
        anfitrion_.marcarFallido(chatId, id, FalloDeEnvio::muyGrande(limite, envio->tamanio));
        co_return false;
    }

    const bool conMensaje = anfitrion_.cambiarMensaje(chatId, id, [&](Json& message) {
        FalloDeEnvio::borrarDe(message);
        message["status"] = "pending";
        message["uploadProgress"] = envio->mediaUrl ? 1.0 : 0.0;
    });
    if (!conMensaje) {
        envios_.erase(id);
        co_return false;
    }
    anfitrion_.guardarNoEnviado(chatId, id);

    // A new handle for each attempt; its identity tells this attempt's callbacks and cleanup from
    // another's.
    auto corte = std::make_shared<CorteDeSubida>();
    bool enCola = false;
    std::exception_ptr error;
    try {
        if (!envio->mediaUrl) {
            envio->corte = corte;
            envio->progreso = 0;
            progreso_.poner(id, 0);
            contexto_.notificar();
            std::weak_ptr<EnvioDeAdjunto> debil = envio;
            // The weak pointer keeps a late report from prolonging the send's life, and the handle
            // comparison drops reports from an attempt that has ended or been replaced.
            EnvioDeAdjunto::AlAvanzar alAvanzar = [this, vida, debil, corte](double x) {
                auto e = debil.lock();
                if (!vida.lock() || !e || e->corte != corte) return;
                ponerProgreso(*e, x);
            };
            auto subida = envio->subir(std::move(alAvanzar), corte);
            QString url = co_await std::move(subida);
            // A cut by the user wins even over a finished upload: the URL is not stored, so a
            // retry uploads again.
            if (corte->cortadoPorUsuario()) throw std::runtime_error("cancelado");
            envio->mediaUrl = url;
        }
        if (!vida.lock()) co_return false;
        if (!contexto_.descartado()) {
            const QString url = *envio->mediaUrl;
            // The message may have been removed during the upload; then nothing is queued and the
            // caller releases the turn.
            const bool sigue = anfitrion_.cambiarMensaje(chatId, id, [&](Json& message) {
                message["uploadProgress"] = 1.0;
                message["mediaUrl"] = url.toStdString();
            });
            if (sigue) {
                anfitrion_.guardarNoEnviado(chatId, id);
                cola_.mandarEnOrden(chatId, id, envio->armarSobre(url));
                contexto_.notificar();
                enCola = true;
            }
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (!vida.lock()) co_return false;
    if (error) {
        logLine("adjunto", QStringLiteral("no salió ") + id + QStringLiteral(": ") + textoDeError(error));
        if (!contexto_.descartado())
            anfitrion_.marcarFallido(chatId, id,
                                     falloDeSubida(error, corte->cortadoPorUsuario(), anfitrion_.maxUploadBytes(),
                                                   envio->tamanio, envio->progreso));
    }
    // Leaves the handle of another attempt alone; `subiendo` reads a non-null handle as a running
    // upload.
    if (envio->corte == corte) envio->corte.reset();
    progreso_.terminar(id);
    co_return enCola;
}

void EnviosDeAdjuntos::ponerProgreso(EnvioDeAdjunto& envio, double x) {
    // NaN is tested first because std::clamp would let it through. A report of 1.0 stays 1.0 in
    // the registry but shows as 0.99 until the URL is known.
    const double v = std::isnan(x) ? 0.0 : std::clamp(x, 0.0, 1.0);
    envio.progreso = v;
    anfitrion_.cambiarMensaje(envio.chatId, envio.id,
                              [&](Json& message) { message["uploadProgress"] = std::min(v, 0.99); });
    progreso_.poner(envio.id, v);
}

std::shared_ptr<EnvioDeAdjunto> EnviosDeAdjuntos::de(const QString& id) const {
    const auto it = envios_.find(id);
    return it == envios_.end() ? nullptr : it->second;
}

bool EnviosDeAdjuntos::subiendo(const QString& id) const {
    const auto envio = de(id);
    return envio && envio->corte != nullptr;
}

void EnviosDeAdjuntos::olvidar(const QString& id) { envios_.erase(id); }

void EnviosDeAdjuntos::quitar(const QString& id) {
    const auto it = envios_.find(id);
    if (it == envios_.end()) return;
    auto envio = it->second;
    // Erased before the cut, so anything the cut sets off no longer finds the send; the local copy
    // keeps it alive meanwhile.
    envios_.erase(it);
    if (envio->corte) envio->corte->cortar();
}

void EnviosDeAdjuntos::cerrar() {
    // The map is emptied before cutting, so the loop cannot be disturbed by changes to `envios_`,
    // and a second call finds nothing to cut.
    auto envios = std::move(envios_);
    envios_.clear();
    for (auto& [id, envio] : envios)
        if (envio->corte) envio->corte->cortar();
}

}  // namespace tolvan
