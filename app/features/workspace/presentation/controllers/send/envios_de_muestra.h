#pragma once

#include "core/clock.h"
#include "core/json.h"
#include "features/workspace/presentation/controllers/send/subidas_simuladas.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace tolvan {

// The demo workspace's attachment sends, in one place: the message shows at once in the
// chat and its upload is simulated (SubidasSimuladas); nothing is uploaded and no envelope
// is queued. A video only shows. Server mode never builds one.
class EnviosDeMuestra {
public:
    // What the demo sends need of their owner, besides what the simulation needs.
    class Anfitrion : public SubidasSimuladas::Anfitrion {
    public:
        // Appends the message to the chat, marks the chat's activity with the preview,
        // notifies and scrolls the feed to the bottom; false when the chat is gone.
        virtual bool mostrar(const QString& chatId, const Json& mensaje, const QString& vistaPrevia) = 0;
        virtual QString nuevoIdDeTexto() = 0;
        virtual QString nuevoIdDeAdjunto() = 0;
    };

    // The owner outlives the sends.
    EnviosDeMuestra(Clock& clock, ContextoDelControlador& contexto, Anfitrion& anfitrion)
        : anfitrion_(anfitrion), subidas_(clock, contexto, anfitrion) {}

    void imagen(const QString& chatId, const QByteArray& bytes, const QString& fileName, const QString& caption);
    void captura(const QString& chatId, const QByteArray& png);
    void archivo(const QString& chatId, const QString& fileName, const QString& sizeLabel);
    void video(const QString& chatId, const QString& path, const QString& fileName, const QString& caption,
               std::optional<int64_t> desdeMs, std::optional<int64_t> hastaMs);
    void notaDeVoz(const QString& chatId, int seconds, const QString& label);

    size_t subidasActivas() const { return subidas_.activas(); }
    void cerrar() { subidas_.cerrar(); }

private:
    // Shows the message and simulates its upload, ending in `textoFinal`.
    void mostrarYSubir(const QString& chatId, Json mensaje, const QString& vistaPrevia, int64_t periodoMs,
                       const QString& textoFinal, double paso);

    Anfitrion& anfitrion_;
    SubidasSimuladas subidas_;
};

}  // namespace tolvan
