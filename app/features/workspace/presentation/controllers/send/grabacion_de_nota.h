#pragma once

#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
#include "core/clock.h"
#include "core/net/broadcast.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <coroutine>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace tolvan {

class AudioService;

// What a release of the record button gave: the seconds to send, or none; and whether the
// user cancelled.
struct ResultadoDeSoltar {
    std::optional<int> segundos;
    bool cancelado = false;
    friend bool operator==(const ResultadoDeSoltar&, const ResultadoDeSoltar&) = default;
};

// A finished recording ready to be sent as a voice note.
struct NotaGrabada {
    QString ruta;
    int segundos = 0;
};

// The hold-to-record voice note of the composer: recording (with its seconds, drag
// offsets and live levels), locked hands-free recording, the preview, and the recorder
// start that runs while the user still holds the button. Sending the file is the
// controller's: this class hands it the finished recording.
class GrabacionDeNota {
public:
    static constexpr int kMaxNiveles = 48;
    static constexpr int kArrastreMinimo = 80;
    // The smallest file that is sent (the recorder leaves a header-only file otherwise).
    static constexpr int64_t kTamanioMinimo = 256;

    // What the recording needs of its owner.
    class Anfitrion {
    public:
        virtual ~Anfitrion() = default;
        // A recording failed (no permission, recorder busy); the text is for a toast.
        virtual void alFallarGrabacion(const QString& texto) = 0;
    };

    // The owner outlives the recording.
    // The context hears when something shown changed: the state, the seconds, the levels or
    // the preview.
    GrabacionDeNota(Clock& clock, AudioService& audio, ContextoDelControlador& contexto, Anfitrion& anfitrion);
    ~GrabacionDeNota();
    GrabacionDeNota(const GrabacionDeNota&) = delete;
    GrabacionDeNota& operator=(const GrabacionDeNota&) = delete;

    // The button was pressed: recording starts; the recorder starts in the background
    // after asking for permission.
    void startInlineRecording();
    void updateInlineRecordingDrag(double dx);
    void updateInlineRecordingDragY(double dy);
    // The button was released. Under 1 s nothing is sent, and the recorder start (still
    // pending or not) is cancelled and its file deleted.
    ResultadoDeSoltar stopInlineRecording();
    ResultadoDeSoltar cancelInlineRecording();
    // After a release with seconds: waits for the recorder start, stops it and gives the
    // file when it holds at least 256 bytes.
    QCoro::Task<std::optional<NotaGrabada>> terminarParaEnviar(int segundos);
    // After a cancelled release: forgets the recording and cancels the recorder (after a
    // start still pending), deleting its file.
    QCoro::Task<void> discardRecording();
    // A locked recording was stopped: the preview, when the file holds at least 256 bytes.
    QCoro::Task<void> stopLockedToPreview();
    // A locked recording or its preview was discarded.
    QCoro::Task<void> cancelLockedRecording();
    QCoro::Task<void> playPreview();
    // The preview's send button: the file and length to send, and the preview is closed.
    std::optional<NotaGrabada> tomarPreview();
    QCoro::Task<void> discardPreview();

    bool isRecordingInline() const { return grabando_; }
    bool isRecordingLocked() const { return bloqueada_; }
    bool recordingCancelled() const { return cancelada_; }
    bool isRecordingPreview() const { return enVistaPrevia_; }
    int inlineRecordingSeconds() const { return segundos_; }
    double inlineRecordingDrag() const { return arrastreX_; }
    double inlineRecordingDragY() const { return arrastreY_; }
    const std::optional<QString>& previewPath() const { return rutaDeVistaPrevia_; }
    int previewSeconds() const { return segundosDeVistaPrevia_; }
    const std::optional<QString>& rutaDeGrabacion() const { return rutaDeGrabacion_; }
    std::vector<double> liveAmplitudes() const { return {niveles_.begin(), niveles_.end()}; }
    bool inicioPendiente() const { return inicio_ != nullptr; }

private:
    // The outcome of one recorder start, awaited by whoever needs the recorder next.
    struct Inicio {
        bool listo = false;
        std::optional<QString> ruta;
        std::vector<std::coroutine_handle<>> esperas;
        void resolver(std::optional<QString> r);
    };
    struct EsperaDeInicio {
        std::shared_ptr<Inicio> inicio;
        bool await_ready() const noexcept { return inicio->listo; }
        void await_suspend(std::coroutine_handle<> h) { inicio->esperas.push_back(h); }
        std::optional<QString> await_resume() const { return inicio->ruta; }
    };

    QCoro::Task<void> arrancar(std::shared_ptr<Inicio> inicio, uint64_t generacion);
    QCoro::Task<void> cancelarTrasInicio(std::shared_ptr<Inicio> inicio, uint64_t generacion);
    // Waits for the pending start, if any, and forgets it.
    QCoro::Task<void> esperarInicio();
    void _abortarGrabacion(const QString& texto);
    void notificar() { contexto_.notificar(); }

    Clock& clock_;
    AudioService& audio_;
    ContextoDelControlador& contexto_;
    Anfitrion& anfitrion_;
    bool grabando_ = false;
    bool bloqueada_ = false;
    bool cancelada_ = false;
    bool enVistaPrevia_ = false;
    int segundos_ = 0;
    double arrastreX_ = 0;
    double arrastreY_ = 0;
    std::optional<QString> rutaDeGrabacion_;
    std::optional<QString> rutaDeVistaPrevia_;
    int segundosDeVistaPrevia_ = 0;
    std::deque<double> niveles_;
    Timer tic_;
    Subscription subNiveles_;
    std::shared_ptr<Inicio> inicio_;
    uint64_t generacion_ = 0;
    std::shared_ptr<int> vida_ = std::make_shared<int>(0);
};

}  // namespace tolvan
