#pragma once

// Opening a chat document in the computer's own application: a copy saved in this run, a
// copy left by an earlier opening, or a fresh download streamed into the private
// opened-files folder, then handed to the system's launcher. Programs and scripts are
// never handed over: the user is offered to save them instead.

#include "core/media/guardar_medio.h"
#include "core/ui/valor_observable.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

namespace tolvan {

enum class ResultadoDeApertura { abierto, sinApp, soloDescargado, fallo };

// The opening progress of every address: none when no opening runs, -1 while it is being
// prepared, the download fraction 0..1 while the file downloads.
class Aperturas {
public:
    static ValorObservable<std::optional<double>>& de(const QString& url);
};

// The replaceable steps of opening, with their defaults.
struct AbrirArchivo {
    // The download of a file, handed to `destino` chunk by chunk; fails with
    // FalloDeDescarga.
    using Bajar =
        std::function<QCoro::Task<void>(QString url, DestinoDeBajada destino, std::function<void(double)> alAvanzar)>;
    static Bajar& bajar();  // default bajarMedioA
    // The system's launcher for a file address: true when an application took it.
    static std::function<bool(const QUrl&)>& lanzador();
    // The private opened-files folder; empty: the user's cache folder + "/tolvan_abiertos".
    static QString& carpetaBase();
    static void restablecer();
};

// Opens a chat file with the system's application, downloading it when needed; none when
// an opening of that address is already running.
QCoro::Task<std::optional<ResultadoDeApertura>> abrirConAppDelSistema(QWidget* contexto, QString nombre, QString url);
// Opens bytes already in memory (the PDF viewer), stored under the key's folder.
QCoro::Task<ResultadoDeApertura> abrirBytesConAppDelSistema(QWidget* contexto, QByteArray bytes, QString clave,
                                                            QString nombre);
// The in-memory download for views that show a file inside the program (at most the
// upload limit).
QCoro::Task<QByteArray> bajarParaVer(QString url, std::function<void(double)> alAvanzar);

// Platform side.
// Where the area is (nothing is created).
QString rutaDeAbiertos();
// The private folder of the area (created 0700; none when it exists but is not the user's
// own or is open to others).
std::optional<QString> carpetaDeAbiertos();
// A private folder of the area for the program's own use (created 0700, owner checked).
std::optional<QString> carpetaPrivadaDe(const QString& subcarpeta);
// Writes the bytes into the key's folder (carpetaDeClave + "_" + a digest of the whole
// key) under the safe name, then opens that path.
ResultadoDeApertura abrirBytes(const QByteArray& bytes, const QString& nombre, const QString& clave);
// Downloads the file of the address straight into the key's folder under the safe name (the
// copy appears only once the whole body arrived), then opens that path. Fails with
// FalloDeDescarga, or another exception when the folder cannot be written.
QCoro::Task<ResultadoDeApertura> bajarYAbrir(QString url, QString nombre, std::function<void(double)> alAvanzar);
// Opens the copy of an earlier opening when one is there and not empty; none otherwise.
std::optional<ResultadoDeApertura> abrirSiYaEsta(const QString& clave, const QString& nombre);
// Hands a path to the launcher; programs and scripts give fallo without being handed over.
ResultadoDeApertura abrirRuta(const QString& ruta);

}  // namespace tolvan
