#pragma once

// The composer at the bottom of the open chat: the bar that quotes the message being
// answered, the growing text field with its attach button, the round send/microphone
// button, and the controls of an inline voice recording (the recording row; in touch mode
// also the lock hint, the locked bar and the preview bar). It keeps no state of the
// session: whoever owns it hands it the recording state and the reply, and every action
// leaves it as a signal.

#include "core/ui/portapapeles/portapapeles.h"
#include "features/workspace/presentation/widgets/composer/reglas_del_compositor.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QStackedLayout;
class QToolButton;

namespace tolvan {

class BotonRedondo;
class CajaDeEntrada;
class CampoDeMensaje;
class LiveWaveform;
class PulsingRedDot;

// The recording state the composer shows (the workspace controller's).
struct EstadoDeGrabacionMostrado {
    bool isRecording = false;
    bool isCancelled = false;
    int recordingSeconds = 0;
    double dragX = 0;
    double dragY = 0;
    std::vector<double> liveAmplitudes;
    bool isRecordingLocked = false;
    bool isRecordingPreview = false;
    int previewSeconds = 0;
    friend bool operator==(const EstadoDeGrabacionMostrado&, const EstadoDeGrabacionMostrado&) = default;
};

// The message being answered as the reply bar shows it.
struct RespuestaMostrada {
    QString autor;    // "Respondiendo" when the sender is empty
    QString resumen;  // one preview line
    friend bool operator==(const RespuestaMostrada&, const RespuestaMostrada&) = default;
};

class ChatInputArea : public QWidget {
    Q_OBJECT
public:
    explicit ChatInputArea(QWidget* parent = nullptr);
    ~ChatInputArea() override;

    CampoDeMensaje* campo() const { return campo_; }
    QString texto() const;
    QToolButton* botonAdjuntar() const { return adjuntar_; }
    // The emoji button ("boton-emojis"), the anchor of the emoji and sticker sheet.
    QToolButton* botonEmojis() const { return emoji_; }
    BotonRedondo* botonRedondo() const { return boton_; }

    void setDesktopMode(bool desktopMode);
    bool desktopMode() const { return desktopMode_; }
    void setNarrow(bool narrow);
    bool narrow() const { return narrow_; }
    // The attach button shows only once something serves it.
    void setAdjuntarVisible(bool visible);
    void setGrabacion(const EstadoDeGrabacionMostrado& estado);
    const EstadoDeGrabacionMostrado& grabacion() const { return grabacion_; }
    void setRespondiendoA(const std::optional<RespuestaMostrada>& respuesta);
    // The mention list shows with entries: its keys (arrows, Tab, Escape) leave as
    // `teclaDeSugerencias` instead of reaching the field.
    void setSugerenciasVisibles(bool visibles) { sugerenciasVisibles_ = visibles; }

    // What the writing row shows now: "entrada", "grabando", "bloqueada" or "vista-previa".
    QString filaVisible() const;

Q_SIGNALS:
    void onCancelReply();
    void onAttach();
    void onEmoji();
    void onPasteImage(const tolvan::ImagenPegada& imagen);
    void onSend();
    void onRecordNote();
    void onStartRecording();
    void onDragX(double dx);
    void onDragY(double dy);
    void onStopRecording();
    void onCancelRecording();
    void onStopLocked();
    void onPlayPreview();
    void onSendPreview();
    void onDiscardPreview();
    // A key of the mention list (arrows, Tab, Escape) while it shows.
    void teclaDeSugerencias(tolvan::AccionDeTecla accion);
    // The text or the caret changed.
    void textoOCaretCambiado();

protected:
    bool eventFilter(QObject* objeto, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void armarBarraDeRespuesta();
    void armarFilaDeEntrada();
    // The recording row, inside the input box (filaGrabando_).
    void armarFilaGrabando();
    QWidget* armarBarraBloqueada();
    QWidget* armarBarraDeVistaPrevia();
    void alTocarBoton();
    void ajustarMargenDelTexto();
    void actualizar();
    void actualizarColores();
    void colocarCandado();
    void buscarImagenPegada();

    bool desktopMode_ = true;
    bool narrow_ = false;
    bool sugerenciasVisibles_ = false;
    bool adjuntarVisible_ = true;
    EstadoDeGrabacionMostrado grabacion_;
    std::optional<RespuestaMostrada> respuesta_;

    QWidget* barraRespuesta_ = nullptr;
    QWidget* citaRespuesta_ = nullptr;
    QWidget* filaEscribir_ = nullptr;
    QStackedLayout* pilaDeFilas_ = nullptr;
    QWidget* filaEntrada_ = nullptr;
    CajaDeEntrada* caja_ = nullptr;
    QWidget* filaTexto_ = nullptr;
    QToolButton* adjuntar_ = nullptr;
    QToolButton* emoji_ = nullptr;
    CampoDeMensaje* campo_ = nullptr;
    QWidget* filaGrabando_ = nullptr;
    QLabel* tiempo_ = nullptr;
    LiveWaveform* onda_ = nullptr;
    QPushButton* cancelarEscritorio_ = nullptr;
    QLabel* cancelarTactil_ = nullptr;
    BotonRedondo* boton_ = nullptr;
    QWidget* barraBloqueada_ = nullptr;
    QLabel* tiempoBloqueada_ = nullptr;
    LiveWaveform* ondaBloqueada_ = nullptr;
    QWidget* barraVistaPrevia_ = nullptr;
    QLabel* tiempoVistaPrevia_ = nullptr;
    QPointer<QWidget> candado_;
};

}  // namespace tolvan
