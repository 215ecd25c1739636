#pragma once

// Value holders that follow one message while a sheet shows it: the poll, the event or the
// reactions of the message, looked up again in the controller on every change notification
// (the batched one and the fine one of a chat's messages). The sheet rebuilds on `cambiado`
// and shows that the item is gone when the value is absent. Destroying the holder stops the
// listening.

#include "features/workspace/domain/models/encuesta.h"
#include "features/workspace/domain/models/evento.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace tolvan {

class WorkspaceController;

class AvisoEnVivo : public QObject {
    Q_OBJECT
public:
    AvisoEnVivo(WorkspaceController& controlador, QObject* parent);

Q_SIGNALS:
    // The value was looked up again (absent twice in a row does not count).
    void cambiado();

protected:
    virtual void refrescar() = 0;
};

template <class T>
class ValorEnVivo : public AvisoEnVivo {
public:
    using Buscar = std::function<std::optional<T>()>;
    ValorEnVivo(WorkspaceController& controlador, Buscar buscar, QObject* parent = nullptr)
        : AvisoEnVivo(controlador, parent), buscar_(std::move(buscar)), valor_(buscar_()) {}
    const std::optional<T>& valor() const { return valor_; }

protected:
    void refrescar() override {
        auto nuevo = buscar_();
        const bool habia = valor_.has_value();
        valor_ = std::move(nuevo);
        if (habia || valor_) Q_EMIT cambiado();
    }

private:
    Buscar buscar_;
    std::optional<T> valor_;
};

using EncuestaEnVivo = ValorEnVivo<Encuesta>;
using EventoEnVivo = ValorEnVivo<Evento>;

// The lookups the main screen hands the sheets: the message with that id in the chat with
// that id (the chat open when the sheet was opened), read as a poll or an event; nothing
// when the chat, the message or the part is missing, or the part does not read.
std::function<std::optional<Encuesta>()> buscarEncuesta(const WorkspaceController& controlador, QString chatId,
                                                        QString messageId);
std::function<std::optional<Evento>()> buscarEvento(const WorkspaceController& controlador, QString chatId,
                                                    QString messageId);

}  // namespace tolvan
