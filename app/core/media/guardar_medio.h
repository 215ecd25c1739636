#pragma once

// Saving a message's file to the computer: the download with progress, streamed into the
// file, the save dialog or a free name in the Downloads folder, the per-address save state that
// every view of the same file follows, and the toasts that tell the outcome.

#include "core/media/bajada_por_partes.h"
#include "core/ui/valor_observable.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <stdexcept>

class QNetworkAccessManager;
class QWidget;

namespace tolvan {

class Toaster;

// A failed download or save, with the Spanish reason the toasts show unchanged.
class FalloDeDescarga : public std::runtime_error {
public:
    explicit FalloDeDescarga(const QString& motivo);
    const QString& motivo() const { return motivo_; }

private:
    QString motivo_;
};

enum class FaseDeDescarga { sinBajar, bajando, lista };

struct EstadoDeDescarga {
    FaseDeDescarga fase = FaseDeDescarga::sinBajar;
    std::optional<double> progreso;  // 0..1 while bajando, once the size is known
    std::optional<QString> ruta;     // where the file was written, once lista
    bool operator==(const EstadoDeDescarga&) const = default;
};

enum class LugarDeGuardado { carpeta, galeria, descargasDelSistema };

struct Guardado {
    LugarDeGuardado lugar = LugarDeGuardado::carpeta;
    std::optional<QString> ruta;
};

// The save state of every media address for the run; relative and absolute forms of one
// address share one state.
class Descargas {
public:
    static ValorObservable<EstadoDeDescarga>& de(const QString& url);
    static std::optional<QString> rutaDe(const QString& url);
};

// Receives a download's body chunk by chunk; false stops it (the place it goes refused a
// chunk).
using DestinoDeBajada = std::function<bool(const QByteArray& parte)>;
// The download of a save, called once the place is known: the body goes to the place as it
// arrives. Fails with FalloDeDescarga.
using Bajador = std::function<QCoro::Task<void>(DestinoDeBajada destino)>;

// The replaceable steps of saving, with their defaults.
struct GuardarMedio {
    // The network access of downloads; none: one of the module's own.
    static QNetworkAccessManager*& red();
    // Longest wait for the answer and for each further chunk of a download.
    static int64_t& inactividadMs();
    // The save itself (default guardarEnDispositivo).
    static std::function<QCoro::Task<std::optional<Guardado>>(QString nombre, Bajador bajar)>& guardar();
    // Opens a file address with the system; true when the system took it.
    static std::function<bool(const QUrl&)>& abrirConElSistema();
    // The save-file dialog with a proposed name: the chosen path, or none when cancelled;
    // fails when no dialog can be shown.
    static std::function<QCoro::Task<std::optional<QString>>(QString nombre)>& dialogoGuardarComo();
    // The default of dialogoGuardarComo: the system's save dialog over the active window,
    // in the Downloads folder.
    static QCoro::Task<std::optional<QString>> dialogoDelSistema(QString nombre);
    // The Downloads folder, or none.
    static std::function<std::optional<QString>()>& carpetaDeDescargas();
    // Back to the defaults (for tests).
    static void restablecer();
};

// The file of a media address, with the media headers the address allows, handed to
// `destino` chunk by chunk as it arrives. Fails with FalloDeDescarga: invalid address, HTTP
// status, no connection, a stalled answer ("El servidor dejó de responder"), a body shorter
// than its Content-Length ("Descarga incompleta"), a file larger than the upload limit
// ("Supera el máximo de 60 MB") or a chunk that `destino` refused ("No se pudo escribir en
// esa carpeta").
QCoro::Task<void> bajarMedioA(QString url, DestinoDeBajada destino, std::function<void(double)> alAvanzar = {});

// The whole file of a media address in memory (bajarMedioA into a buffer), for the views
// that show a file inside the program.
QCoro::Task<QByteArray> bajarBytesDeMedia(QString url, std::function<void(double)> alAvanzar = {});

// The desktop save: the dialog (or a free name in Downloads when there is none), then the
// download straight into the file, which appears only once the whole body arrived (nothing
// is left of a failed one). None when cancelled.
QCoro::Task<std::optional<Guardado>> guardarEnDispositivo(QString nombre, Bajador bajar);

// Saves a media file and tells the outcome in the context's toasts; none when cancelled,
// already running for this address, or failed (the failure is toasted with "Reintentar").
QCoro::Task<std::optional<Guardado>> guardarMedio(QWidget* contexto, QString nombre, QString url,
                                                  bool avisarInicio = false);

// Opens a saved file with the system's application; says where it is when none opens it.
void abrirGuardado(QWidget* contexto, const QString& ruta);

// The reason for an HTTP status other than 200.
QString motivoDeEstado(int estado);
// The reason for a download that ended without an HTTP failure.
QString motivoDeBajada(FalloDeBajada fallo);
// The reason for a file larger than `limite` bytes.
QString motivoDeDemasiadoGrande(int64_t limite);

}  // namespace tolvan

Q_DECLARE_METATYPE(tolvan::EstadoDeDescarga)
