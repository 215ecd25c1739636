#pragma once

// The composer area of the open chat bound to the workspace controller: in a direct chat
// with a blocked person, the notice with "Desbloquear" instead of the composer; otherwise
// the @mention list above the composer. It sends the text (after the length prompt, with
// the ids of the mentions still in it), drives the own typing signal and the inline voice
// recording, and sends a pasted image through the send-image composer.

#include "features/workspace/presentation/widgets/composer/estado_del_compositor.h"
#include "features/workspace/presentation/widgets/composer/menciones.h"

#include <QWidget>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <memory>
#include <optional>

class QLabel;

namespace tolvan {

class AvisoDeBloqueo;
class BloqueoDelWorkspace;
class ChatInputArea;
class SugerenciasDeMencion;
class WorkspaceController;

class CompositorDelChat : public QWidget {
    Q_OBJECT
public:
    explicit CompositorDelChat(WorkspaceController& controller, QWidget* parent = nullptr);
    ~CompositorDelChat() override;

    ChatInputArea* area() const { return area_; }
    SugerenciasDeMencion* listaDeSugerencias() const { return lista_; }
    AvisoDeBloqueo* aviso() const { return aviso_; }
    const EstadoDeSugerencias& sugerencias() const { return sugerencias_; }
    const EstadoDelCompositor& estado() const { return estado_; }

    QString texto() const;
    // Puts a text (a draft) in the field without a typing signal.
    void setTextoYCaret(const QString& texto, int caret);
    void enfocar();
    // The attach button shows only once something serves it.
    void setAdjuntarDisponible(bool disponible);

    // Reads the controller again (chat, block, reply, recording).
    void refrescar();

    // The steps the composer's signals run; public so that the owner may call them too.
    QCoro::Task<void> _sendMessage();
    void _insertarMencion(const QString& nombre, const std::optional<QString>& id);
    void _teclaEnSugerencias(AccionDeTecla accion);
    void _stopInlineRecording();
    void _cancelInlineRecording();
    void _finishInlineRecording(std::optional<int> segundos, bool cancelado);
    void _confirmarImagenPegada(const ImagenPegada& imagen);
    // The microphone without a server: the demo's recording panel, whose seconds make a note.
    void _grabarNotaDeMuestra();

Q_SIGNALS:
    // A text left for the server (the owner forgets the chat's draft and follows the feed).
    void enviado();
    // The attach button was pressed; the menu is anchored to `ancla`.
    void adjuntar(QWidget* ancla);
    // The emoji button was pressed; the emoji and sticker sheet is anchored to `ancla`.
    void emojisPedidos(QWidget* ancla);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* objeto, QEvent* event) override;

private:
    void alCambiarTexto();
    void mostrarSugerencias(int salto = 0);
    void ocultarSugerencias();
    void limpiarTexto();

    WorkspaceController& c_;
    std::unique_ptr<BloqueoDelWorkspace> bloqueo_;
    EstadoDelCompositor estado_;
    EstadoDeSugerencias sugerencias_;
    MapaDeMenciones menciones_;
    bool sinEscritura_ = false;
    bool enviando_ = false;
    bool enfocarAlMostrar_ = false;

    AvisoDeBloqueo* aviso_ = nullptr;
    QWidget* margenLista_ = nullptr;
    SugerenciasDeMencion* lista_ = nullptr;
    ChatInputArea* area_ = nullptr;
};

// The notice shown instead of the composer in a direct chat with a blocked person.
class AvisoDeBloqueo : public QWidget {
    Q_OBJECT
public:
    explicit AvisoDeBloqueo(QWidget* parent = nullptr);
    void setNombre(const std::optional<QString>& nombre);
    QString texto() const;

Q_SIGNALS:
    void desbloquear();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void actualizarColores();
    QLabel* icono_ = nullptr;
    QLabel* texto_ = nullptr;
};

}  // namespace tolvan
