#pragma once

// `SeccionDePregunta`: the block of a question ticket (key "seccion-pregunta"): answered, the
// answer and its author, with the task made from it; unanswered, the answer field with
// "Responder" and "Responder y crear tarea" when the user may answer. A task born from a
// question shows only the link to it. The typed text and the sending state live here, so the
// panel keeps this widget across its rebuilds.

#include "core/ui/iconos/icono.h"
#include "features/workspace/presentation/viewmodels/tarea/ficha_de_ticket.h"

#include <QString>
#include <QWidget>
#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers QCoro pulls in
#include <qcoro/qcorotask.h>
#endif

#include <optional>

class QPlainTextEdit;
class QPushButton;
class QLabel;
class QVBoxLayout;

namespace tolvan {

// Sends an answer; true when it was stored.
class RespondedorDePregunta {
public:
    virtual ~RespondedorDePregunta() = default;
    virtual QCoro::Task<bool> responder(QString texto, bool crearTarea) = 0;
};

class SeccionDePregunta : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaximoDeRespuesta = 4000;

    // Without `respondedor` nobody answers here; without `conAbrir` the links do nothing.
    SeccionDePregunta(PreguntaDeTicket datos, RespondedorDePregunta* respondedor, bool conAbrir,
                      QWidget* parent = nullptr);

    void ponerDatos(PreguntaDeTicket datos, RespondedorDePregunta* respondedor);
    // `_responder`.
    QCoro::Task<void> _responder(bool crearTarea);
    bool enviando() const { return enviando_; }
    const std::optional<QString>& error() const { return error_; }

Q_SIGNALS:
    void alAbrirTicket(const QString& id);

private:
    void construir();
    void refrescarBotones();
    QWidget* enlace(NombreDeIcono icono, const QString& texto, const EnlaceDeTicket& ticket, const char* clave);

    PreguntaDeTicket datos_;
    RespondedorDePregunta* respondedor_;
    bool conAbrir_;
    QString borrador_;
    bool enviando_ = false;
    std::optional<QString> error_;
    QVBoxLayout* col_ = nullptr;
    QPlainTextEdit* campo_ = nullptr;
    QPushButton* responder_ = nullptr;
    QPushButton* responderYCrear_ = nullptr;
};

}  // namespace tolvan
